/*
 * Sets up one picker frame around a thumbnail list and, for the local kind, joins the list to a
 * folder tree and a preview pane. A tree selection runs OnSelChanged, which empties the list,
 * stores the folder in the settings and starts a new listing; the list's listFilled then leads to
 * scrollToRemembered, and its previewRequested feeds the preview. For the other kinds the list
 * fills the frame alone, and the tree, preview and splitter pointers stay null.
 */
#include "photos/window/BaseFrame.h"

#include "photos/PhotoList.h"
#include "photos/window/EditPreView.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/ShellTree.h"
#include "services/core/Settings.h"
#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSplitter>

namespace {

constexpr int kTreeWidth = 200;
constexpr int kPreviewHeight = 170;

}  // namespace

CBaseFrame::CBaseFrame(QWidget* owner, int kind, const QString& serviceUrl, int bookType, int pendingIndex)
    : QWidget(owner),
      m_nKind(kind),
      m_strServiceUrl(serviceUrl),
      m_nBookType(bookType),
      m_nPendingIndex(pendingIndex),
      m_strCurrentFolder(GetINIString(ac::ini::kPhotoSelect, ac::ini::kLastDir)),
      m_strPathLabel(GetINIString(ac::ini::kPhotoSelect, ac::ini::kPathLabel)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The bits are tested in this order, so a kind of 5 (kLocal and kFreeMaterial) gives a Local
  // list.
  const ac::ThumbListKind listKind = (kind & kLocal)          ? ac::ThumbListKind::Local
                                     : (kind & kFreeMaterial) ? ac::ThumbListKind::FreeMaterial
                                                              : ac::ThumbListKind::SharedAlbum;
  m_pPhotoList = new CListCtrlEx(listKind);
  m_pPhotoList->setObjectName(QStringLiteral("photoList"));
  if (kind & kLocal) {
    // Fixed panes: the tree above the preview on the left, the list on the right.
    m_pOuter = new QSplitter(Qt::Horizontal, this);
    // A widget created with a splitter as its parent joins it at once, so the tree takes index 0
    // and the preview index 1. The handle(1) calls below need two widgets in both splitters.
    m_pInner = new QSplitter(Qt::Vertical, m_pOuter);
    m_pFolderTree = new CShellTree(m_pInner);
    m_pPreview = new CEditPreView(m_pInner);
    m_pOuter->addWidget(m_pInner);
    m_pOuter->addWidget(m_pPhotoList);
    for (QSplitter* s : {m_pOuter, m_pInner}) {
      s->setChildrenCollapsible(false);
      s->handle(1)->setEnabled(false);
      s->setHandleWidth(2);
    }
    m_pOuter->setStretchFactor(0, 0);
    m_pOuter->setStretchFactor(1, 1);
    m_pInner->setStretchFactor(0, 1);
    m_pInner->setStretchFactor(1, 0);
    m_pInner->setMinimumWidth(kTreeWidth);
    m_pInner->setMaximumWidth(kTreeWidth);
    m_pPreview->setMinimumHeight(kPreviewHeight);
    m_pPreview->setMaximumHeight(kPreviewHeight);
    layout->addWidget(m_pOuter);
    connect(m_pFolderTree, &CShellTree::folderSelected, this, &CBaseFrame::OnSelChanged);
    connect(m_pPhotoList, &CListCtrlEx::previewRequested, this, [this](const QString& path, const QString& name, bool jpeg) {
      m_pPreview->SetPreviewImage(path, name);
      m_pPreview->EnableRetouch(jpeg);
    });
    connect(m_pPreview, &CEditPreView::photoRewritten, this, [this](const QString&) {
      if (!m_strCurrentFolder.isEmpty()) m_pPhotoList->SetLocalFileInfo(m_strCurrentFolder);
    });
    connect(m_pPhotoList, &CListCtrlEx::listFilled, this, &CBaseFrame::scrollToRemembered);
    // the remembered folder is listed as the tree selects it: in the remembered order
    m_pPhotoList->SetSortMode(ac::StoredPhotoSortMode());
    // Comes last: a folderSelected sent while the tree fills reaches OnSelChanged only through the
    // connection made above.
    m_pFolderTree->FillTree();
  } else {
    layout->addWidget(m_pPhotoList);
  }
}

CBaseFrame::~CBaseFrame() {
  // The list's workers end before the panes go.
  m_pPhotoList->TerminateChangeIconThread();
}

void CBaseFrame::OnSelChanged(const QString& path) {
  if (!(m_nKind & kLocal) || path.isEmpty() || !QFileInfo(path).isDir()) return;
  QString folder = QDir::cleanPath(path);
  m_strCurrentFolder = folder;
  AC_LOG("Call TerminateChangeIconThread");
  m_pPhotoList->TerminateChangeIconThread();
  m_pPhotoList->DeselectAll();
  // DeselectAll has just emitted listCleared, so this call stays quiet; SetLocalFileInfo below
  // emits it once more.
  m_pPhotoList->RemoveAll(false);
  SetINIString(ac::ini::kPhotoSelect, ac::ini::kLastDir, folder);
  QString labels;
  // Without a label path the label stored earlier stays in the settings.
  if (m_pFolderTree && m_pFolderTree->GetSelectedLabelPath(&labels)) {
    m_strPathLabel = labels;
    SetINIString(ac::ini::kPhotoSelect, ac::ini::kPathLabel, labels);
  }
  m_pPhotoList->SetLocalFileInfo(folder);
}

void CBaseFrame::SetMaterials(const DownloadDataList& records, const QString& cacheFolder) {
  m_pPhotoList->SetServerImageInfo(records, m_strServiceUrl, cacheFolder);
}

bool CBaseFrame::LoadMaterials(bool online, const QString& xmlFolder, const QString& cacheFolder) {
  if (!(m_nKind & kFreeMaterial)) return false;
  // Set before loading, so that an empty list shows the picture for the right state even when the
  // load fails.
  m_pPhotoList->SetOnline(online);
  // Records once read are kept and serve later calls; an empty result is not remembered, so the
  // next call reads again.
  if (m_materials.empty() && !ac::LoadMaterialList(m_strServiceUrl, online, xmlFolder, m_nBookType, &m_materials))
    return false;
  SetMaterials(m_materials, cacheFolder);
  return true;
}

void CBaseFrame::scrollToRemembered() {
  const QString name = GetINIString(ac::ini::kPhotoSelect, ac::ini::kSelectedFileName);
  if (name.isEmpty() || m_strCurrentFolder.isEmpty()) return;
  const QString path = QDir(m_strCurrentFolder).filePath(name);
  AC_LOG("SelectedImage : %s", path);
  // The settings hold a bare file name, and EnsureVisibleByName goes to the first item for a name
  // it cannot find, so the file must exist in this folder first.
  if (QFileInfo::exists(path)) m_pPhotoList->EnsureVisibleByName(name);
}
