/*
 * Fills the selection list from one of three sources and keeps its order and badges in step with
 * the album. A timer or a direct call enters OnTimer, which saves the source in the settings and
 * gathers the items; FillList then puts them into both m_items and m_lstPhoto. The two share their
 * indexes, so a change of order in one needs a refill of the other. A local folder arrives later
 * through the lister's Listed signal, while the other sources are filled within the call.
 */
#include "panels/PhotoSelectPanel.h"

#include "model/page/ImageObj.h"
#include "panels/PanelCommon.h"
#include "photos/PhotoList.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Log.h"
#include "services/catalog/ServerImageList.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/Connectivity.h"
#include "services/xml/DefaultParam.h"
#include "services/xml/XML.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "ui/dialogs/LoginDlg.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>

namespace {
const QString kSection = QStringLiteral("PhotoSelect");
// A silent login that never answers is given up after this long.
constexpr int kSilentLoginLimitMs = 120000;
}  // namespace

CSubViewPhotoSelect::CSubViewPhotoSelect(QWidget* parent)
    : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewPhotoSelect"));
  m_btnBrowse = new CxSkinButton(this);
  m_btnBrowse->SetSkin(619, 618, 620, 617, 0, 0, 0);
  m_btnAddFrame = new CxSkinButton(this);
  m_btnAddFrame->SetSkin(674, 675, 676, 677, 0, 0, 0);
  m_cmbSort = new QComboBox(this);
  for (unsigned text : {522u, 197u, 196u, 195u, 194u}) m_cmbSort->addItem(LoadFormatString(text));
  // The box entry is the saved sort plus 1: the default 2 selects entry 3, and a saved -1 selects
  // entry 0. The clamp keeps a damaged setting within the five entries.
  m_cmbSort->setCurrentIndex(std::clamp(GetINIInt(kSection, QStringLiteral("Sort"), 2) + 1, 0, 4));
  // the selection panel's photo list
  m_lstPhoto = new CPhotoListCtrl(this);
  m_lstPhoto->setObjectName(QStringLiteral("IDC_LIST_PHOTO"));
  m_lstPhoto->SetDestFolder(GetDataPath(2) + QStringLiteral("/images"));
  m_lstPhoto->SetDownloadFactory([](QWidget* parent) -> std::unique_ptr<ac::IDownloadQueue> {
    auto downloads = std::make_unique<CDownLoadDlg>(parent, QString(), 1);
    downloads->SetText(LoadFormatString(257), LoadFormatString(192));
    return downloads;
  });
  m_strImagesFolder = GetDataPath(6);
  m_strXmlFolder = GetDataPath(12);
  connect(m_btnBrowse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
  connect(m_btnAddFrame, &QAbstractButton::clicked, this, [this] {
    if (m_pEditor && m_pEditor->IsBookOpen()) m_pEditor->AddFrame();
  });
  connect(m_cmbSort, &QComboBox::activated, this, [this](int entry) { OnSort(entry); });
  // The timer id is also the array index, so slot 0 is left unused.
  for (int id = 1; id <= 5; ++id) {
    QTimer& t = m_timers[size_t(id)];
    t.setSingleShot(true);
    connect(&t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
  }
  connect(&m_lister, &ac::CFolderLister::Listed, this,
          [this](const QString&, const std::vector<CPhotoItem>& items) { FillList(items); });
  RecalcLayout();
}

CSubViewPhotoSelect::~CSubViewPhotoSelect() {
  // Both background jobs end here, while the panel's members still exist. The list is a child
  // widget, which QWidget deletes only after those members are gone.
  m_lister.Stop();
  m_lstPhoto->TerminateChangeIconThread();
}

void CSubViewPhotoSelect::SetPhotoPlacer(ac::IPhotoPlacer* placer) {
  m_lstPhoto->SetPlacer(placer);
  // The copy limits are read from the editor now, so SetEditCommands has to come first; otherwise
  // the list gets null.
  m_lstPhoto->SetCopyLimits(m_pEditor ? m_pEditor->CopyLimits() : nullptr);
}

void CSubViewPhotoSelect::ArmTimer(int id, int ms) {
  if (id >= 1 && id <= 5) m_timers[size_t(id)].start(ms);
}

void CSubViewPhotoSelect::OnTimer(int id) {
  // A direct call can come while the same timer is still pending; stopping it keeps the work from
  // running a second time.
  m_timers[size_t(std::clamp(id, 0, 5))].stop();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so each set needs one restore. The destructor gives it on the
  // early return as well as after the switch.
  struct Restore {
    bool on = true;
    ~Restore() {
      if (on) QApplication::restoreOverrideCursor();
    }
  } restore;
  // The source the customer chose (the picker's, the panel's own timers),
  // or the one an earlier run left, taken up again as the panel shows.
  bool chosen = true;
  // Showing the panel again keeps a filled list as it is. An empty one takes up the saved source,
  // 2 (local folder) when none was saved, and chosen then stays false so that no login dialog
  // appears.
  if (id == 1) {
    if (!m_items.empty()) return;
    id = GetINIInt(kSection, QStringLiteral("IDEvent"), 2);
    chosen = false;
  }
  switch (id) {
    case ac::kSourceTimerLocal: {
      SetINIInt(kSection, QStringLiteral("IDEvent"), 2);
      m_nLastSource = 2;
      const QString last = GetINIString(kSection, QStringLiteral("LastDIR"));
      if (!last.isEmpty()) {
        FillLocal(last);
      } else {
        OnBrowse();
      }
      break;
    }
    case ac::kSourceTimerShared: {
      SetINIInt(kSection, QStringLiteral("IDEvent"), 3);
      m_nLastSource = 3;
      if (!m_pEditor) break;
      // The run's login counts wherever it was made (at the order too): a
      // member logged in whose albums were never fetched has them fetched
      // without being asked again; only a failure of that asks.
      const AlbumDataList* known = m_pEditor->SharedAlbums();
      const bool loggedIn = m_pEditor->IsLoggedIn();
      // A null album list is not treated as an empty one: for a logged-in member only an existing,
      // empty list leads to a fetch.
      if (!loggedIn || (known && known->empty())) {
        auto albumLogin = [this](CLoginDlg& dlg) {
          dlg.m_pEditView = m_pEditor->LoginEditor();
          dlg.m_pAlbumList = m_pEditor->SharedAlbums();
          dlg.m_bAlbumMode = 1;
        };
        int result = QDialog::Rejected;
        ILoginEditor* login = m_pEditor->LoginEditor();
        // The silent attempt needs a member ID in the login parameters. Only a return of 1 counts
        // as success; with any other result the visible dialog may still follow.
        if (loggedIn && login && login->DefaultParam() && !login->DefaultParam()->m_strMemberID.isEmpty()) {
          CLoginDlg silent(this);
          albumLogin(silent);
          if (silent.RunSilent(kSilentLoginLimitMs) == 1) result = QDialog::Accepted;
        }
        // The login is asked for only when the customer chooses the shared
        // albums: the shared albums an earlier run left are not worth a
        // login nobody asked for as the panel shows (the cover order's start
        // among others); the local folder is listed instead.
        if (result != QDialog::Accepted && chosen) {
          CLoginDlg dlg(this);
          albumLogin(dlg);
          // Without a login editor the dialog is not run at all and the attempt counts as
          // rejected.
          result = dlg.m_pEditView ? (m_runLogin ? m_runLogin(dlg) : dlg.DoModal()) : QDialog::Rejected;
        }
        if (result != QDialog::Accepted) {
          if (chosen) AC_LOG("Login Cancel");
          else AC_LOG("the shared albums of an earlier run: no member logged in, the local folder instead");
          // The local source starts from its own timer, after this call has ended and restored the
          // cursor. That run saves 2 over the 3 written above, so the next start begins with the
          // local folder.
          ArmTimer(ac::kSourceTimerLocal, 10);
          break;
        }
        // After a successful login the folder name saved by an earlier run takes precedence over
        // the editor's current one. The first bMyAlbum folder is used only when both are empty.
        const QString name = GetINIString(kSection, QStringLiteral("FolderName"));
        if (!name.isEmpty()) {
          m_pEditor->SetSharedFolderName(name);
          m_pEditor->SetPhotoSource(2);
        } else if (m_pEditor->SharedFolderName().isEmpty()) {
          // the first "myalbum" folder of the reply when none was chosen before
          if (AlbumDataList* albums = m_pEditor->SharedAlbums())
            for (const auto& a : *albums)
              if (a && a->bMyAlbum) {
                m_pEditor->SetSharedFolderName(a->strFolderName);
                m_pEditor->SetPhotoSource(2);
                break;
              }
        }
      }
      // This fills the list in the reply's order; SortStep then applies the saved sort.
      SetMYAlbumImageInfo();
      SortStep();
      break;
    }
    case ac::kSourceTimerService:
      SetINIInt(kSection, QStringLiteral("IDEvent"), 4);
      m_nLastSource = 4;
      // When the material list cannot be had, the photos of the previous source stay in the list.
      if (GetServerImageList()) {
        const ST_DEFAULT_PARAM* param = m_pEditor ? m_pEditor->DefaultParam() : nullptr;
        FillList(ac::ServerMaterialItems(m_lstServerImage, QDir(m_strImagesFolder).filePath(QStringLiteral("fgimage")),
                                         param ? param->m_strURL_Image : QString()));
      }
      break;
    case 5:
      for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i].m_nUseCount = 0;
        m_lstPhoto->SetUseCount(int(i), 0);
      }
      break;
    default:
      break;
  }
}

void CSubViewPhotoSelect::FillLocal(const QString& folder) {
  const int sort = GetINIInt(kSection, QStringLiteral("Sort"), 2);
  // setCurrentIndex does not emit activated, so showing the saved sort here does not run OnSort. A
  // saved -1 is listed with sort 0 and shown as entry 1.
  m_cmbSort->setCurrentIndex(std::clamp(sort, 0, 3) + 1);
  m_lister.Start(folder, std::clamp(sort, 0, 3));  // sorted by the listing; Listed fills the list
}

// The parameter is taken by value on purpose: callers pass std::move(m_items), and the copy holds
// the items while m_items is replaced.
void CSubViewPhotoSelect::FillList(std::vector<CPhotoItem> items) {
  m_lister.Stop();  // a newer fill replaces a listing still under way
  m_lstPhoto->RemoveAll();
  m_items = std::move(items);
  // Counting comes before the insertion, so each item is handed to the list with its count already
  // set.
  RecountUseCounts();  // the badges of photos the album uses already
  bool server = false;
  // One item that is not local is enough to start the whole list in server mode (1).
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    m_lstPhoto->InsertPhotoItem(m_items[i], int(i));
    server = server || m_items[i].m_dwFlags != CPhotoItem::kLocal;
  }
  if (!m_items.empty()) m_lstPhoto->InitPhotoList(server ? 1 : 0);
}

int CSubViewPhotoSelect::GetServerImageList() {
  // A list once loaded is kept for the panel's lifetime, so later calls neither download nor parse
  // again.
  if (!m_lstServerImage.empty()) return 1;
  const ST_DEFAULT_PARAM* param = m_pEditor ? m_pEditor->DefaultParam() : nullptr;
  const QString url = param ? param->m_strURL_Image : QString();
  const QString local = QDir(m_strXmlFolder).filePath(LoadFormatString(366));
  // The online answer picks one source: the service's address, or the copy saved by an earlier
  // online load. A failed download returns 0 and does not fall back to that copy.
  const bool online = m_isOnline ? m_isOnline() : InternetConnected() != 0;
  if (online && url.isEmpty()) {
    AC_LOG("strImageURL : %s", url);
    return 0;
  }
  if (!online && (m_strXmlFolder.isEmpty() || !IsExistFile(local))) {
    AC_LOG("local file is not exist");
    return 0;
  }
  CXML xml(online ? ac::JoinUrl(url, LoadFormatString(366)) : local, 1);
  if (!xml.m_bLoadStatus) {
    AC_LOG("xml load failed");
    return 0;
  }
  if (!::GetServerImageList(xml, &m_lstServerImage)) {
    AC_LOG("ERROR");
    return 0;
  }
  // Saved only after the list was read successfully, so a reply that could not be used does not
  // replace the offline copy.
  if (online && !m_strXmlFolder.isEmpty()) xml.SaveXML(local);
  return 1;
}

int CSubViewPhotoSelect::SetMYAlbumImageInfo() {
  if (!m_pEditor || !m_pEditor->IsBookOpen()) return 0;
  const QString name = m_pEditor->SharedFolderName();
  // Emptied before the checks, so that a missing album list or folder name leaves an empty list
  // and not the previous source's photos.
  m_lstPhoto->RemoveAll();
  m_items.clear();
  AlbumDataList* albums = m_pEditor->SharedAlbums();
  if (albums && !albums->empty() && !name.isEmpty()) {
    // Timer 3 reads this name back after a login in a later run.
    SetINIString(kSection, QStringLiteral("FolderName"), name);
    ac::SharedAlbumItems shared = ac::SharedAlbumItemsFor(*albums, name, m_strImagesFolder);
    QDir().mkpath(shared.cacheFolder);
    FillList(std::move(shared.items));
  }
  return 1;
}

void CSubViewPhotoSelect::UpdateUseCount(const CObjControl* obj, bool add) {
  if (!obj) return;
  // Changes one count by one and repaints only that badge; RecountUseCounts asks the editor for
  // every total instead.
  const int index =
      ac::UpdateUseCount(m_items, *obj, add, GetINIString(kSection, QStringLiteral("LastDIR")));
  if (index >= 0) m_lstPhoto->SetUseCount(index, m_items[std::size_t(index)].m_nUseCount);
}

int CSubViewPhotoSelect::RecountUseCounts() {
  for (CPhotoItem& item : m_items) {
    item.m_nUseCount = 0;
    // An item without a file path keeps the count 0 set just above, as does every item while there
    // is no editor.
    if (!m_pEditor || item.m_szFilePath.isEmpty()) continue;
    const bool local = item.m_dwFlags == CPhotoItem::kLocal;
    item.m_nUseCount = m_pEditor->PhotoUseCount(local, local ? item.m_szFilePath : item.m_szServerURL);
  }
  for (std::size_t i = 0; i < m_items.size(); ++i) m_lstPhoto->SetUseCount(int(i), m_items[i].m_nUseCount);
  return 1;
}

void CSubViewPhotoSelect::OnBrowse() {
  if (!m_pEditor || !m_pEditor->IsBookOpen()) return;
  CImageObj* selected = m_pEditor->SelectedPhoto();
  // Only a selected photo object that has no source bitmap yet is offered to the picker as its
  // target; with a filled one selected, the target is null.
  CObjControl* target = selected && !selected->m_pbmSrc ? selected : nullptr;
  m_pEditor->PhotoSelect(target);
  ShowBalloonMsg(LoadFormatString(527), QStringLiteral("IDC_LIST_PHOTO"), m_lstPhoto, this, ac::PanelVertical());
}

void CSubViewPhotoSelect::OnSort(int entry) {
  // Entry 0 stands for no sorting: it is saved as -1 and leaves the present order alone. Entries 1
  // to 4 give sorts 0 to 3.
  const int sort = entry - 1;
  SetINIInt(kSection, QStringLiteral("Sort"), sort);
  if (sort < 0 || sort > 3 || m_items.empty()) return;
  ac::SortPhotoItems(m_items, sort);
  FillList(std::move(m_items));
}

void CSubViewPhotoSelect::SortStep() {
  // Lists of one or two photos keep the order they came in, and the sort box is not updated for
  // them.
  if (m_items.size() <= 2) return;
  const int sort = std::clamp(GetINIInt(kSection, QStringLiteral("Sort"), 2), 0, 3);
  m_cmbSort->setCurrentIndex(sort + 1);
  ac::SortPhotoItems(m_items, sort);
  FillList(std::move(m_items));
}

void CSubViewPhotoSelect::RecalcLayout() {
  // The constructor and each resize come through here; without a usable size nothing is placed.
  if (!m_cmbSort || width() <= 0 || height() <= 0) return;
  const int w = width(), h = height();
  if (ac::PanelVertical()) {
    m_btnBrowse->setGeometry((w - 121) / 2, 16, 121, 24);
    m_cmbSort->setGeometry((w - 121) / 2, 45, 121, 18);
    m_btnAddFrame->setGeometry((w - 78) / 2, 83, 78, 73);
    // The list starts at x 10 and is w - 33 wide, so 23 px stay free on its right; std::max keeps
    // a small panel from giving a negative size.
    m_lstPhoto->setGeometry(10, 161, std::max(0, w - 33), std::max(0, h - 177));
    m_lstPhoto->ReplaceStyle(1);
  } else {
    m_btnBrowse->setGeometry(21, 16, 121, 24);
    m_cmbSort->setGeometry(21, 45, 121, 18);
    m_btnAddFrame->setGeometry(157, 16, 78, 73);
    m_lstPhoto->setGeometry(242, 11, std::max(0, w - 258), 70);
    m_lstPhoto->ReplaceStyle(0);
  }
}

void CSubViewPhotoSelect::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  RecalcLayout();
}

void CSubViewPhotoSelect::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  // The frames are derived from the children's geometry, so they follow RecalcLayout without
  // repeating its numbers. In the vertical layout the sort box ends at 62 and the upper frame at
  // 67, clear of the lower frame, which starts at 78.
  const QRect list = m_lstPhoto->geometry();
  if (ac::PanelVertical()) {
    ac::DrawGroupBox(p, QRect(QPoint(10, 11), QPoint(width() - 11, m_cmbSort->geometry().bottom() + 5)));
    ac::DrawGroupBox(p, QRect(QPoint(10, m_btnAddFrame->y() - 5), QPoint(width() - 11, list.bottom())));
    ac::DrawHorzSeparator(p, 10, list.top() - 2, width() - 11);
  } else {
    const QRect b = m_btnBrowse->geometry();
    ac::DrawGroupBox(p, QRect(QPoint(b.left() - 5, list.top() - 1), QPoint(b.right() + 5, list.bottom() + 13)));
    ac::DrawGroupBox(p, QRect(QPoint(m_btnAddFrame->x() - 5, list.top() - 1), QPoint(list.right(), list.bottom() + 13)));
    ac::DrawVertSeparator(p, list.left() - 2, list.top() - 1, list.bottom() + 13);
  }
}
