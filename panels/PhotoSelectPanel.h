#pragma once
// CSubViewPhotoSelect: the photo selection panel. Its list shows the photos
// of one source (a local folder, the service's free materials, a shared
// album folder of the member), from which photos are dragged onto the page;
// the browse button opens the photo picker, the add-frame button puts an
// empty frame on the page, and the sort box orders the list. The panel keeps
// the use counts the list shows as badges.
#include "editor/PhotoSelectCommands.h"
#include "panels/PhotoSelectCore.h"
#include "photos/FolderLister.h"
#include "ui/skin/SkinView.h"

#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CLoginDlg;
class CPhotoListCtrl;
class CxSkinButton;
class QComboBox;

namespace ac {
class EditorCopyLimits;
class IPhotoPlacer;
}  // namespace ac

class CSubViewPhotoSelect : public CxSkinView {
  Q_OBJECT
public:
  explicit CSubViewPhotoSelect(QWidget* parent = nullptr);
  ~CSubViewPhotoSelect() override;

  void SetEditCommands(ac::IPhotoSelectCommands* editor) { m_pEditor = editor; }
  // Where the list's photos go when dropped on the page or double-clicked.
  void SetPhotoPlacer(ac::IPhotoPlacer* placer);
  // Arms one of the panel's timers (1 show again, 2 local folder, 3 shared
  // album, 4 service materials, 5 use counts back to 0).
  void ArmTimer(int id, int ms = 100);
  // What the timer does (tests call it directly).
  void OnTimer(int id);
  void UpdateUseCount(const CObjControl* obj, bool add);
  int RecountUseCounts();
  int GetServerImageList();
  int SetMYAlbumImageInfo();

  // Tests and the program: the online answer; how the login dialog runs
  // (null: modally); the folders.
  std::function<bool()> m_isOnline;
  std::function<int(CLoginDlg&)> m_runLogin;
  QString m_strImagesFolder;  // data folder 6
  QString m_strXmlFolder;     // data folder 12

  const std::vector<CPhotoItem>& Items() const { return m_items; }
  std::vector<CPhotoItem>& Items() { return m_items; }
  QComboBox* SortBox() const { return m_cmbSort; }
  CxSkinButton* BrowseButton() const { return m_btnBrowse; }
  CxSkinButton* AddFrameButton() const { return m_btnAddFrame; }
  // The photo list: thumbnails, use-count badges, drags onto the page.
  CPhotoListCtrl* PhotoList() const { return m_lstPhoto; }
  int LastSource() const { return m_nLastSource; }
  bool IsListing() const { return m_lister.IsRunning(); }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void OnBrowse();
  void OnSort(int entry);
  void SortStep();
  // Puts the items into the photo list and starts their thumbnails.
  void FillList(std::vector<CPhotoItem> items);
  void FillLocal(const QString& folder);

  ac::IPhotoSelectCommands* m_pEditor = nullptr;
  CxSkinButton* m_btnBrowse = nullptr;
  CxSkinButton* m_btnAddFrame = nullptr;
  QComboBox* m_cmbSort = nullptr;
  CPhotoListCtrl* m_lstPhoto = nullptr;
  ServerImageList m_lstServerImage;
  std::vector<CPhotoItem> m_items;
  std::array<QTimer, 6> m_timers;
  ac::CFolderLister m_lister;  // a local folder is listed off the GUI thread
  int m_nLastSource = 0;
};
