#include "keepsake/EditorDialogs.h"

#include "editor/Autosave.h"
#include "editor/EditSession.h"
#include "keepsake/EditViewOwner.h"
#include "panels/ClipArtDlg.h"
#include "panels/CropDlg.h"
#include "photos/window/AddImageDlg.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "preview/window/PreviewDlg.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FolderSize.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/xml/DefaultParam.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "ui/dialogs/LoginDlg.h"
#include "ui/skin/TransparentDlg.h"

namespace {

constexpr int kTextMoveTitle = 257;    // "編集画面に移動します。"
constexpr int kTextMoveMessage = 192;  // "編集画面に移動します。\n少々お待ち下さいませ。"
constexpr int kTextCannotTrim = 64131;  // "写真「%s」を読み込めないため、トリミングできません。…"
// A silent login that never answers is given up after this long.
constexpr int kSilentLoginLimitMs = 120000;

}  // namespace

CEditorDialogs::CEditorDialogs(QWidget* view, ac::EditSession& session, ac::IEditViewOwner* outer)
    : m_view(view), m_session(session), m_outer(outer) {}

ac::PickerResult CEditorDialogs::RunPhotoPicker(const ac::PickerRequest& request) {
  ac::PickerResult result;
  result.source = request.lastSource;
  result.sharedFolder = request.lastSharedFolder;
  const ac::EditorState& editor = m_session.Editor();
  const ST_DEFAULT_PARAM* param = editor.DefaultParam();
  CAddImageDlg dlg(m_view, param ? param->m_strURL_Image : QString(), editor.BookType());
  dlg.m_nCurrentSource = request.lastSource;
  dlg.m_nPageFreeFrames = request.pageSlots;
  dlg.m_nPageLimit = request.pageCapacity;
  dlg.m_bPageLocked = request.pageLocked;
  dlg.m_nAlbumLimit = request.bookCapacity;
  dlg.m_strAlbumName = request.lastSharedFolder;
  // The shared albums are offered unless a repeat order runs without a member logged in.
  const bool repeatOrder = (editor.RunType() & ac::kRunTypePcid) != 0;
  dlg.m_pAlbumList = repeatOrder && !m_session.Login().IsLoggedIn() ? nullptr : &m_session.m_lstAlbumData;
  const ac::PhotoPlacer& placer = m_session.Placer();
  const QString images =
      placer.imagesFolder.isEmpty() ? GetDataPath(2) + QStringLiteral("/images") : placer.imagesFolder;
  dlg.SetImagesFolder(images);
  dlg.SetOnline(InternetConnected() != 0);
  const ac::EditorCopyLimits albumLimits(editor);  // the work copies' size, as the placer's own
  dlg.SetCopyLimits(placer.copyLimits ? placer.copyLimits : &albumLimits);
  dlg.SetMaterialSource(GetDataPath(12), GetDataPath(7));
  dlg.SetAlbumCacheRoot(GetDataPath(6));
  // How often the album uses a photo already (the used-photo question).
  dlg.SetUseCount([&editor](const CPhotoItem& item) {
    ac::PhotoUseItem use;
    use.kind = item.m_dwFlags == CPhotoItem::kLocal ? 1u : 0u;
    use.path = item.m_szFilePath;
    use.serverRef = item.m_szServerURL;
    const ac::EditorPageList pages(editor);
    return IsDuplicated(&use, &pages) ? use.useCount : 0;
  });
  dlg.SetDownloadFactory([](QWidget* parent) -> std::unique_ptr<ac::IDownloadQueue> {
    auto downloads = std::make_unique<CDownLoadDlg>(parent, QString(), 1);
    downloads->SetText(LoadFormatString(kTextMoveTitle), LoadFormatString(kTextMoveMessage));
    return downloads;
  });
  // The service's sizes of the photos to fetch count in the free-space check.
  dlg.SetRemoteSize([](const QString& url) -> qint64 {
    uint64_t length = 0;
    return GetServerFileLength(url, &length) ? qint64(length) : 0;
  });
  dlg.SetLoginHook([this, &dlg, &editor] {
    CLoginDlg login(&dlg);
    login.m_pEditView = &m_session;
    login.m_pAlbumList = &m_session.m_lstAlbumData;
    login.m_bAlbumMode = 1;
    if (m_runLogin) return m_runLogin(login) == QDialog::Accepted;
    // Logged in already: the albums are fetched without asking again.
    const int loggedIn = m_session.Login().IsLoggedIn() ? 1 : 0;
    if (loggedIn && editor.DefaultParam() && !editor.DefaultParam()->m_strMemberID.isEmpty()) {
      AC_LOG("m_bLogin : %d / strMemberID : %s", loggedIn, editor.DefaultParam()->m_strMemberID);
      if (login.RunSilent(kSilentLoginLimitMs) == 1) return true;
    }
    return login.DoModal() == QDialog::Accepted;
  });
  if (!dlg.InitDialog()) {
    AC_LOG("SetAlbumListData is failed");
    return result;
  }
  if (m_onPickerShown) m_onPickerShown(dlg);
  const int answer = dlg.exec();
  result.source = dlg.m_nCurrentSource;
  result.sharedFolder = dlg.m_strAlbumName;
  if (answer != QDialog::Accepted) return result;
  result.ok = true;
  result.applyToPage = dlg.Result().applyMode == 1;
  result.photos = dlg.Result().records;
  return result;
}

std::optional<RECT> CEditorDialogs::RunCropDialog(const ac::CropRequest& request,
                                                  const std::function<void(bool)>& dimStrip) {
  CCropDlg crop;
  crop.m_strPath = request.path;
  crop.m_rtCrop = request.crop;
  crop.m_nFrameWidth = request.frameWidth;
  crop.m_nFrameHeight = request.frameHeight;
  const QSize size = crop.InitCropImage();
  if (size.isEmpty()) {
    // Nothing to trim: no dialog, the photo keeps its trimming, and the
    // customer is told which photo (each time it is asked for); the strip
    // stays lit, as nothing covers the window.
    ac::ShowMessage(LoadFormatString(kTextCannotTrim, request.name), ac::MB_OK | ac::MB_TOPMOST);
    return std::nullopt;
  }
  CTransparentDlg host(m_view->window());
  host.m_pChildDlg = &crop;
  host.m_nChildID = CCropDlg::IDD;
  host.m_nChildWidth = size.width();
  host.m_nChildHeight = size.height();
  dimStrip(true);
  const int answer = host.exec();
  dimStrip(false);
  if (answer != QDialog::Accepted) return std::nullopt;
  return crop.m_rtCrop;
}

ac::ClipArtPick CEditorDialogs::RunClipArtPicker(int qrMode, int category) {
  ac::ClipArtPick pick;
  if (!m_outer) return pick;
  CClipArtDlg dlg(m_view, &m_outer->ClipArtCatalogue(), m_outer->ClipArtAddress(), category);
  dlg.m_nQRPage = qrMode;
  pick.ok = dlg.exec() == QDialog::Accepted;
  pick.qrPage = dlg.m_nQRPage == 1;
  pick.qrUrl = dlg.m_strQRCodeURL;
  pick.items = std::move(dlg.m_lstResult);
  pick.category = dlg.m_nItem;
  return pick;
}

void CEditorDialogs::Preview() {
  const ac::EditorState& editor = m_session.Editor();
  CCartItem* page = editor.EditCartItem();
  if (!page) return;
  if (editor.CoverType() == ac::kCoverLeather && page->m_PageType == PAGETYPE_FRONT_COVER) {
    ac::ShowMessage(ac::LoadStringResource(435));
    return;
  }
  // The book is shown as it stands: in-place editing ends with the selection,
  // the words typed an edit the preview shows.
  m_session.ReleaseSelection();
  CPreviewDlg dlg(&editor, m_view);
  dlg.exec();
}
