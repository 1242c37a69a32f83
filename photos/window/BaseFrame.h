#pragma once
// One source of the photo picker in its own frame: the local folder (folder
// tree and preview pane on the left, 200 pixels wide with a 170 pixel high
// preview, the thumbnail list on the right), the shared family albums or
// the service's free materials (the list alone). The local frame lists the
// folder chosen in the tree and remembers it in the settings file.
#include "photos/ThumbList.h"

#include <QString>
#include <QWidget>

class CEditPreView;
class CListCtrlEx;
class CShellTree;
class QSplitter;

class CBaseFrame : public QWidget {
  Q_OBJECT
public:
  // Kind bits.
  static constexpr int kLocal = 1;
  static constexpr int kSharedAlbum = 2;
  static constexpr int kFreeMaterial = 4;

  // serviceUrl: the free materials' address; bookType: the album's book type.
  CBaseFrame(QWidget* owner, int kind, const QString& serviceUrl, int bookType, int pendingIndex = -1);
  ~CBaseFrame() override;

  int Kind() const { return m_nKind; }
  CListCtrlEx* PhotoList() const { return m_pPhotoList; }
  CShellTree* FolderTree() const { return m_pFolderTree; }
  CEditPreView* PreviewPane() const { return m_pPreview; }
  QString CurrentFolder() const { return m_strCurrentFolder; }
  QString ServiceUrl() const { return m_strServiceUrl; }
  int BookType() const { return m_nBookType; }

  // The folder tree chose a folder: the list shows it (local kind only).
  void OnSelChanged(const QString& path);
  // The free-material frame fills its list from records read by the caller.
  void SetMaterials(const DownloadDataList& records, const QString& cacheFolder);
  // The free-material frame reads the service's list itself (once), online
  // from the service, offline from its local copy in xmlFolder.
  bool LoadMaterials(bool online, const QString& xmlFolder, const QString& cacheFolder);

private:
  // After a listing: scroll to the photo placed last when it is in this folder.
  void scrollToRemembered();

  int m_nKind;
  QString m_strServiceUrl;
  int m_nBookType;
  int m_nPendingIndex;
  QSplitter* m_pOuter = nullptr;
  QSplitter* m_pInner = nullptr;
  CShellTree* m_pFolderTree = nullptr;
  CEditPreView* m_pPreview = nullptr;
  CListCtrlEx* m_pPhotoList = nullptr;
  QString m_strCurrentFolder;
  QString m_strPathLabel;
  DownloadDataList m_materials;
};
