// The album editor view's side of the photo picker: the placer's picker
// road runs CAddImageDlg with the editor's limits, the downloader window and
// the login dialog; what the picker chose comes back ordered for the
// placer. Also the page thumbnail list's dimming while a photo is cropped
// and the selection panel's photos dropped on the page.
#include "keepsake/KeepsakeEditView.h"

#include "editor/Autosave.h"
#include "model/page/ImageObj.h"
#include "keepsake/ThumbListCtrl.h"
#include "photos/window/AddImageDlg.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Log.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FolderSize.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/xml/DefaultParam.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "ui/dialogs/LoginDlg.h"

#include <QDir>
#include <cstdlib>
#include <QDropEvent>
#include <QMimeData>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int kTextMoveTitle = 257;    // "編集画面に移動します。"
constexpr int kTextMoveMessage = 192;  // "編集画面に移動します。\n少々お待ち下さいませ。"
// A silent login that never answers is given up after this long.
constexpr int kSilentLoginLimitMs = 120000;

// Waits for the outcome of a login started without its window.
class LoginWaiter : public ILoginNotify {
public:
  void OnLoginChkstatus(int wParam) override {
    m_status = wParam;
    m_loop.quit();
  }
  int Wait() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &m_loop, [this] { m_loop.quit(); });
    guard.start(kSilentLoginLimitMs);
    if (m_status == 0) m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_status;
  }

private:
  QEventLoop m_loop;
  int m_status = 0;
};

}  // namespace

ac::PickerResult CKeepsakeEditView::RunPhotoPicker(const ac::PickerRequest& request) {
  ac::PickerResult result;
  result.source = request.lastSource;
  result.sharedFolder = request.lastSharedFolder;
  const ST_DEFAULT_PARAM* param = m_Editor.m_pDefaultParam;
  CAddImageDlg dlg(this, param ? param->m_strURL_Image : QString(), m_Editor.BookType());
  dlg.m_nCurrentSource = request.lastSource;
  dlg.m_nPageFreeFrames = request.pageSlots;
  dlg.m_nPageLimit = request.pageCapacity;
  dlg.m_nAlbumLimit = request.bookCapacity;
  dlg.m_strAlbumName = request.lastSharedFolder;
  // The shared albums are offered unless a repeat order runs without a member logged in.
  const bool repeatOrder = (m_Editor.m_dwRunType & ac::kRunTypePcid) != 0;
  dlg.m_pAlbumList = repeatOrder && !m_pSession->m_bLogin ? nullptr : &m_pSession->m_lstAlbumData;
  const ac::PhotoPlacer& placer = m_pSession->Placer();
  const QString images =
      placer.imagesFolder.isEmpty() ? GetDataPath(2) + QStringLiteral("/images") : placer.imagesFolder;
  dlg.SetImagesFolder(images);
  dlg.SetOnline(InternetConnected() != 0);
  const ac::EditorCopyLimits albumLimits(m_Editor);  // the work copies' size, as the placer's own
  dlg.SetCopyLimits(placer.copyLimits ? placer.copyLimits : &albumLimits);
  dlg.SetMaterialSource(GetDataPath(12), GetDataPath(7));
  dlg.SetAlbumCacheRoot(GetDataPath(6));
  // How often the album uses a photo already (the used-photo question).
  dlg.SetUseCount([this](const CPhotoItem& item) {
    ac::PhotoUseItem use;
    use.kind = item.m_dwFlags == CPhotoItem::kLocal ? 1u : 0u;
    use.path = item.m_szFilePath;
    use.serverRef = item.m_szServerURL;
    const ac::EditorPageList pages(m_Editor);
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
  dlg.SetLoginHook([this, &dlg] {
    CLoginDlg login(&dlg);
    login.m_pEditView = m_pSession.get();
    login.m_pAlbumList = &m_pSession->m_lstAlbumData;
    login.m_bAlbumMode = 1;
    if (m_runLogin) return m_runLogin(login) == QDialog::Accepted;
    // Logged in already: the albums are fetched without asking again.
    const int loggedIn = m_pSession->m_bLogin;
    if (loggedIn && m_Editor.m_pDefaultParam && !m_Editor.m_pDefaultParam->m_strMemberID.isEmpty()) {
      AC_LOG("m_bLogin : %d / strMemberID : %s", loggedIn, m_Editor.m_pDefaultParam->m_strMemberID);
      LoginWaiter waiter;
      login.m_pNotifyWnd = &waiter;
      if (login.OpenThread() && waiter.Wait() == 1) return true;
      login.m_pNotifyWnd = nullptr;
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

void CKeepsakeEditView::DimThumbList(bool dim) {
  if (m_pThumbList) {
    m_pThumbList->SetBackgroundBrush(dim ? QColor(6, 6, 6) : QColor(242, 242, 242));
    m_pThumbList->viewport()->update();
  }
  update();
}

bool CKeepsakeEditView::AcceptPhotoRows(QDropEvent* event) {
  if (!event->mimeData()->hasFormat(QString::fromLatin1(CPhotoListCtrl::kMimeType)) ||
      !qobject_cast<CPhotoListCtrl*>(event->source()))
    return false;
  event->acceptProposedAction();
  return true;
}

bool CKeepsakeEditView::DropPhotoRows(QDropEvent* event) {
  if (!AcceptPhotoRows(event)) return false;
  // The list hands its selected photos over itself: the editor's limit, the
  // used-photo question and the downloads are its business.
  auto* list = qobject_cast<CPhotoListCtrl*>(event->source());
  const QPoint at = event->position().toPoint();
  QMetaObject::invokeMethod(list, [list, at] { list->AddPhoto(at); }, Qt::QueuedConnection);
  update();
  return true;
}
