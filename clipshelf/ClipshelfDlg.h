#pragma once
// CClipshelfDlg: the modeless clip-art picker. It reads the catalogue once,
// lists the folders with a title in a combo box with "◀" and "▶" beside it,
// and shows up to 24 items of the chosen folder as a 6-column grid of
// CSkinButton cells, fetched off the GUI thread (ClipFiller.h). A click on
// a filled cell sends the host CSelectClipArtEvent.
#include "clipshelf/core/ClipCache.h"
#include "clipshelf/core/ClipFiller.h"
#include "clipshelf/core/ClipXML.h"

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <array>
#include <vector>

class CClipPrevDlg;
class CSkinButton;
class CxSkinButton;
class QComboBox;

class CClipshelfDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kButtons = 24;
  static constexpr int kColumns = 6;
  enum ControlId { IDC_PREV = 5002, IDC_NEXT = 5003, IDC_FOLDER = 5005, IDC_ITEM_FIRST = 6000 };

  // host: the widget told of clicked items (and the owner of the window);
  // place: the picker's rectangle on the screen; url: the catalogue, already
  // read into count and folders (LoadClipArtList) with a titled folder.
  CClipshelfDlg(QWidget* host, const QRect& place, const QString& url, int count, std::vector<CXMLFolder> folders);
  ~CClipshelfDlg() override;

  // Reads the catalogue at url into count and folders. False when the
  // address is empty, the catalogue cannot be loaded or holds no folder;
  // the user has been told why (in boxes owned by host). Waits for the
  // transfer in a local event loop that keeps user input queued.
  static bool LoadClipArtList(const QString& url, QWidget* host, int& count, std::vector<CXMLFolder>& folders);
  // True when some folder has a title (an entry of the combo box).
  static bool HasTitledFolder(const std::vector<CXMLFolder>& folders);
  // Shows a message of the library in a top-most box.
  static void ShowError(QWidget* parent, const QString& text);

  // Lays the window out, fills the combo box and starts showing the first
  // folder.
  void Create();

  // Shows folder index (of the catalogue): empties the cells and starts
  // filling them. 0 when there is no such folder.
  int ShowFolder(int index);

  CClipPrevDlg* PreviewWindow() const { return m_pPrevDlg; }
  CSkinButton* ItemButton(int i) const { return m_btnItems[size_t(i)]; }
  bool IsFilling() const { return m_filler.Busy(); }

signals:
  // The current folder's fill has ended (every usable item is on a cell).
  void FolderFilled();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

private:
  void OnSelChangeFolder(int entry);
  void OnPrev();
  void OnNext();
  void OnItemClicked(int i);
  void OnItemReady(const ac::ClipReady& item);
  void OnFillFinished();
  void UpdateArrows();
  void PlacePreview();

  QString m_strCacheFolder;
  QString m_strURL;
  QRect m_rcPlace;
  QPointer<QWidget> m_pHost;
  int m_nFolderCount = 0;
  std::vector<CXMLFolder> m_folders;
  CClipPrevDlg* m_pPrevDlg = nullptr;
  std::array<CSkinButton*, kButtons> m_btnItems{};
  CxSkinButton* m_btnPrev = nullptr;
  CxSkinButton* m_btnNext = nullptr;
  QComboBox* m_cmbFolder = nullptr;
  ac::ClipFolderFiller m_filler;
  int m_nNextSlot = 0;
};
