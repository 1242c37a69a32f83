#pragma once
// The modal photo picker: photos from a folder of the computer, the
// service's free materials and the member's shared family albums, each in
// its own collapsible section. Ticks of the active source collect in the
// chosen strip (ac::CChosenStrip); the two apply buttons turn them into the
// ordered records the editor places (ac::ApplyPickerChoice), handed over
// through Result() and the result hook.
#include "photos/ChosenStrip.h"
#include "services/catalog/Catalog.h"

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QImage>
#include <functional>
#include <memory>

class CBaseFrame;
class CListCtrlVertical;
class CxSkinButton;
class QComboBox;

namespace ac {
class IDownloadQueue;
}  // namespace ac

class CAddImageDlg : public QDialog {
  Q_OBJECT
public:
  // Sources.
  static constexpr int kSourceLocal = 0;
  static constexpr int kSourceMaterial = 1;
  static constexpr int kSourceShared = 2;

  CAddImageDlg(QWidget* parent, const QString& materialBaseUrl, int bookType);
  ~CAddImageDlg() override;

  // Set by the editor before the dialog is shown.
  int m_nCurrentSource = kSourceLocal;  // in, out
  int m_nPageFreeFrames = 0;
  int m_nPageLimit = -1;
  // The page being edited takes no photo (a leather cover): このページに入れる
  // says text 435 and leaves the picker open, before any question is asked.
  bool m_bPageLocked = false;
  int m_nAlbumLimit = -1;
  QString m_strAlbumName;  // in, out: the shared album shown last
  const AlbumDataList* m_pAlbumList = nullptr;
  int m_nApplyMode = 1;  // out: 1 the page being edited, 0 all pages

  // The work folder's images folder the chosen photos are copied into.
  void SetImagesFolder(const QString& folder) { m_strImagesFolder = folder; }
  void SetOnline(bool online);
  void SetCopyLimits(const IPhotoCopyLimits* limits) { m_pCopyLimits = limits; }
  // The free materials, read from the service's list by the caller, and
  // the folder their thumbnails are kept in.
  void SetMaterials(const DownloadDataList* records, const QString& cacheFolder);
  // Or: the frame reads the service's list itself (local copy in xmlFolder).
  void SetMaterialSource(const QString& xmlFolder, const QString& cacheFolder) {
    m_strMaterialXml = xmlFolder;
    m_strMaterialCache = cacheFolder;
  }
  // The folder the shared albums' photos are kept in.
  void SetAlbumCacheRoot(const QString& folder) { m_strAlbumCacheRoot = folder; }
  // How often the album uses a photo already (the duplicate check).
  void SetUseCount(std::function<int(const CPhotoItem&)> useCount) { m_useCount = std::move(useCount); }
  // Makes the downloader of service photos (the modal downloader dialog in
  // the program; a fake in tests).
  using DownloadFactory = std::function<std::unique_ptr<ac::IDownloadQueue>(QWidget* parent)>;
  void SetDownloadFactory(DownloadFactory factory) { m_downloadFactory = std::move(factory); }
  using RemoteSize = std::function<qint64(const QString& url)>;
  void SetRemoteSize(RemoteSize remoteSize) { m_remoteSize = std::move(remoteSize); }
  // Runs the login that fills the album list (the login dialog or its
  // thread); false when it failed or was cancelled.
  void SetLoginHook(std::function<bool()> login) { m_login = std::move(login); }
  // Called with the result when an apply succeeded, before the dialog ends.
  void SetResultHook(ac::PickerChoiceHook hook) { m_resultHook = std::move(hook); }

  // Fills the sources and lays the dialog out; false when the current
  // source cannot be prepared (the dialog then ends with IDCANCEL).
  bool InitDialog();

  const ac::PickerChoice& Result() const { return m_result; }
  const ac::CChosenStrip& Strip() const { return m_strip; }
  CBaseFrame* Frame(int source) const;
  CListCtrlVertical* StripWindow() const { return m_pStrip; }
  int SortMode() const { return m_nSortMode; }

  // The dialog's actions (buttons, combo, headers), also for tests.
  bool Apply(int applyMode);
  bool SwitchSource(int source);
  void SetSortMode(int mode);
  void SelectAll();
  void DeselectAll();
  // The strip's close mark: removes the photo and unticks it in the lists.
  void RemoveStripItem(int index);
  bool AllPagesEnabled() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void onItemReported(CBaseFrame* frame, int index);
  void removeAllChosen();
  void layoutControls();
  void updateTitle();
  void updateButtons();
  bool albumListMode() const;

  CBaseFrame* m_frames[3] = {};
  CxSkinButton* m_headers[3] = {};
  QComboBox* m_pSort;
  CxSkinButton* m_btnSelectAll;
  CxSkinButton* m_btnDeselectAll;
  CxSkinButton* m_btnApplyPage;
  CxSkinButton* m_btnApplyAll;
  QFont m_boldFont;
  QFont m_countFont;
  QRect m_rcCount;
  int m_nSortMode = 2;
  bool m_bOnline = true;
  QString m_strMaterialBaseUrl;
  QString m_strImagesFolder;
  QString m_strAlbumCacheRoot;
  const DownloadDataList* m_pMaterials = nullptr;
  QString m_strMaterialCache;
  QString m_strMaterialXml;
  const IPhotoCopyLimits* m_pCopyLimits = nullptr;
  std::function<int(const CPhotoItem&)> m_useCount;
  DownloadFactory m_downloadFactory;
  RemoteSize m_remoteSize;
  ac::PickerChoiceHook m_resultHook;
  std::function<bool()> m_login;
  // Shows the member's albums (after a login when there are none yet).
  bool prepareSharedAlbums();
  ac::CChosenStrip m_strip;
  CListCtrlVertical* m_pStrip;  // hidden: the ordered store of the chosen photos
  QHash<QString, QImage> m_stripPictures;  // by file path
  void updateStrip();
  ac::PickerChoice m_result;
};
