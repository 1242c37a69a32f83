/*
 * Runs the gallery window: it posts the search, appends the reply to m_stAlbums, hands that to the
 * thumbnail column and previews the clicked album in the web view. m_stAlbums owns the albums
 * while the column's rows hold plain pointers into it, so rows must go before entries are
 * destroyed. A refresh starts over at page 1, listing bookmarks first if asked; scrolling past the
 * end appends the next page. Thumbnails are loaded by the column in the background, and that run
 * is stopped before the rows change or the dialog closes.
 */
#include "panels/OpenAlbumDlg.h"

#include "panels/OpenAlbumListCtrl.h"
#include "panels/WebView.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/MultipartPost.h"
#include "services/net/UrlEncode.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int kTextNoData = 476;
constexpr int kTextWordPrompt = 514;
constexpr int kTextNoWord = 515;
constexpr int kTimeoutSeconds = 20;

void FillList(QComboBox* box, const std::vector<int>& texts) {
  for (int t : texts) box->addItem(LoadFormatString(t));
  // Setting the index from code does not emit activated, so filling a list starts no request.
  box->setCurrentIndex(0);
}
}  // namespace

COpenAlbumDlg::COpenAlbumDlg(QWidget* parent, int bookType, QChar mainCode, QSize pageSize)
    : QDialog(parent), m_nBookType(bookType), m_chMainCode(mainCode), m_szPage(pageSize) {
  setObjectName(QStringLiteral("COpenAlbumDlg"));
  setFixedSize(kSize);
  m_strXmlFolder = GetDataPath(12);
  m_strBookmarkFile = ac::BookmarkFilePath();
  m_bmpBack = ac::art::Image(QStringLiteral("IDR_PNG_OPENALBUM"));
  m_cmbCategory = new QComboBox(this);
  m_cmbCategory->setObjectName(QStringLiteral("combo1172"));
  m_cmbSort = new QComboBox(this);
  m_cmbSort->setObjectName(QStringLiteral("combo1037"));
  m_cmbField = new QComboBox(this);
  m_cmbField->setObjectName(QStringLiteral("combo1098"));
  m_edtWord = new QLineEdit(this);
  m_edtWord->setObjectName(QStringLiteral("edit1170"));
  m_pList = new COpenAlbumListCtrl(this);
  m_pPreview = ac::CreateWebView(this);
  m_pPreview->setObjectName(QStringLiteral("browser1094"));
  auto skin = [this](const char* name, std::array<unsigned, 4> f) {
    auto* b = new CxSkinButton(this);
    b->setObjectName(QLatin1String(name));
    b->SetSkin(f[0], f[1], f[2], f[3], 0, 1, 4);
    return b;
  };
  m_btnSearch = skin("button1169", {442, 441, 443, 440});
  m_btnCancel = skin("button2", {434, 433, 435, 432});
  m_btnOK = skin("button1", {438, 437, 439, 436});
  FillList(m_cmbField, ac::GalleryFieldTexts());
  FillList(m_cmbCategory, ac::GalleryCategoryTexts());
  FillList(m_cmbSort, ac::GallerySortTexts());
  m_pList->SetSkinScrollBars(CxSkinListCtrl::kBarVertical);
  m_pList->SetBackgroundBrush(Qt::white);
  // The lists have to be filled first: the layout ends in ApplyWordRule, which reads the field
  // index, and an empty combo box reports -1 instead of 0.
  RecalcLayout();

  connect(m_cmbField, &QComboBox::activated, this, [this] { ApplyWordRule(true); });
  connect(m_cmbCategory, &QComboBox::activated, this, [this] { RefreshAlbumList(false); });
  connect(m_cmbSort, &QComboBox::activated, this, [this] { RefreshAlbumList(false); });
  connect(m_btnSearch, &QAbstractButton::clicked, this, [this] { OnSearch(); });
  connect(m_btnOK, &QAbstractButton::clicked, this, [this] { OnOK(); });
  connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
  connect(m_pList, &COpenAlbumListCtrl::AlbumClicked, this, [this](auto* e) { OnUserSetOpenalbumData(e); });
  connect(m_pList, &COpenAlbumListCtrl::BookmarkToggled, this, [this] { OnUserSaveBookmark(); });
  connect(m_pList, &COpenAlbumListCtrl::NextPage, this, [this] {
    // Fetch after the scroll that asked has been handled.
    QMetaObject::invokeMethod(this, [this] { OnUserNextPage(); }, Qt::QueuedConnection);
  });
  // The first fill waits for the event loop, so the constructor does no network work. FirstFill
  // starts the timer again every 100 ms until the dialog is visible.
  m_timerFill.setSingleShot(true);
  connect(&m_timerFill, &QTimer::timeout, this, [this] { FirstFill(); });
  m_timerFill.start(100);
}

// m_stAlbums is destroyed before the base class deletes the child widgets, so the thumbnail run
// and the rows pointing into it are ended here, while the albums still exist.
COpenAlbumDlg::~COpenAlbumDlg() { m_pList->RemoveAll(); }

void COpenAlbumDlg::RecalcLayout() {
  m_cmbCategory->setGeometry(29, 35, 150, 20);
  m_cmbSort->setGeometry(29, 60, 150, 20);
  m_pList->setGeometry(25, 85, 147, 339);
  m_cmbField->setGeometry(25, 456, 155, 21);
  m_edtWord->setGeometry(25, 481, 110, 21);
  m_btnSearch->setGeometry(140, 481, 34, 19);
  m_pPreview->setGeometry(208, 15, 740, 460);
  m_btnCancel->setGeometry(705, 485, 80, 26);
  m_btnOK->setGeometry(795, 485, 150, 26);
  ApplyWordRule(false);
}

// The prompt doubles as a marker: it fills the disabled edit, and it is cleared only if the edit
// still holds exactly that text. A typed word thus survives a change from one field to another,
// but choosing index 0 overwrites it.
void COpenAlbumDlg::ApplyWordRule(bool focus) {
  const QString prompt = LoadFormatString(kTextWordPrompt);
  if (m_cmbField->currentIndex() == 0) {
    m_edtWord->setEnabled(false);
    m_edtWord->setText(prompt);
    return;
  }
  m_edtWord->setEnabled(true);
  if (m_edtWord->text() == prompt) m_edtWord->clear();
  if (focus) m_edtWord->setFocus();
}

void COpenAlbumDlg::showEvent(QShowEvent* event) { QDialog::showEvent(event); }

void COpenAlbumDlg::FirstFill() {
  if (!isVisible()) {
    m_timerFill.start(100);
    return;
  }
  ApplyWordRule(false);
  RefreshAlbumList(true);
}

void COpenAlbumDlg::RefreshAlbumList(bool withBookmarks) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Rows and thumbnail jobs point at the entries, so they are removed before the entries are
  // freed.
  m_pList->RemoveAll();
  m_stAlbums.entries.clear();
  m_stAlbums.nCurPage = 1;
  m_stAlbums.nPageCount = 0;
  if (withBookmarks) {
    ST_XML_OPENALBUM_LIST marks;
    if (ac::ReadAlbumList(m_strBookmarkFile, 1, marks) && !marks.entries.empty()) {
      m_stAlbums.entries = std::move(marks.entries);
      RequestBookmarkList();
    }
    // Bookmarked albums are listed before the search result arrives. When the search returns one
    // of them again, the column skips the repeated id and the first row keeps its flag of 1.
    if (!m_stAlbums.entries.empty()) m_pList->SetOpenAlbumFileInfo(&m_stAlbums, 1);
  }
  RequestAlbumPage();
  // This sets the thumbnail box for the page proportions and scrolls to the top.
  m_pList->SetIcon(m_szPage.width(), m_szPage.height());
  if (!m_stAlbums.entries.empty() && m_pList->count() > 0) {
    // RemoveAll left row 0 selected, so the preview is made to show that album.
    OnUserSetOpenalbumData(m_pList->Entry(0));
    m_pList->InitPhotoList();
  }
  QApplication::restoreOverrideCursor();
}

bool COpenAlbumDlg::RequestAlbumPage() {
  ac::GallerySearch s;
  s.bookType = m_nBookType;
  s.mainCode = m_chMainCode;
  s.sortIndex = m_cmbSort->currentIndex();
  s.fieldIndex = m_cmbField->currentIndex();
  // With index 0 the edit holds the prompt, which must not go out as a search word.
  s.word = s.fieldIndex == 0 ? QString() : m_edtWord->text();
  s.categoryIndex = m_cmbCategory->currentIndex();
  s.page = m_stAlbums.nCurPage;
  const std::optional<QString> body = ac::BuildAlbumPageBody(s);
  const size_t before = m_stAlbums.entries.size();
  if (!body) {
    AC_LOG("search word refused: it holds the form boundary");
  } else {
    const QString reply = m_strXmlFolder + QStringLiteral("/OpenAlbumData.xml");
    if (GetXMLDataToPost(ac::AlbumPageUrl(), reply, *body, CP_UTF8, kTimeoutSeconds) == 1) {
      // The reply is read into a list of its own, so a failed read leaves the albums and page
      // numbers already held untouched. The counters are copied in first, which keeps the current
      // values where the reader sets none.
      ST_XML_OPENALBUM_LIST page;
      page.nCurPage = m_stAlbums.nCurPage;
      page.nPageCount = m_stAlbums.nPageCount;
      if (ac::ReadAlbumList(reply, 0, page)) {
        m_stAlbums.nCurPage = page.nCurPage;
        m_stAlbums.nPageCount = page.nPageCount;
        // Only the owning pointers move; the albums keep their addresses, so the pointers held by
        // existing rows stay valid when the vector grows.
        for (auto& e : page.entries) m_stAlbums.entries.push_back(std::move(e));
      }
    }
  }
  // This tests the whole list, not the new page: if bookmarks or earlier pages are present, a
  // failed request shows no message and the result is still true.
  if (m_stAlbums.entries.empty()) {
    ac::ShowMessage(LoadFormatString(kTextNoData), ac::MB_OK);
    OnUserSetOpenalbumData(nullptr);
    return false;
  }
  if (m_stAlbums.entries.size() > before) m_pList->SetOpenAlbumFileInfo(&m_stAlbums, 0);
  return true;
}

void COpenAlbumDlg::RequestBookmarkList() {
  QStringList ids;
  for (const auto& e : m_stAlbums.entries) ids << e->strAlbumID;
  // The local file gives only ids, so these entries are dropped once the ids are copied and
  // replaced by the service's full records. No row may point at them yet. If the request fails the
  // list stays empty.
  m_stAlbums.entries.clear();
  const std::optional<QString> body = ac::BuildBookmarkBody(ids);
  if (!body) return;
  const QString reply = m_strXmlFolder + QStringLiteral("/BookMarkData.xml");
  if (GetXMLDataToPost(ac::BookmarkUrl(m_nBookType), reply, *body, CP_UTF8, kTimeoutSeconds) == 1)
    ac::ReadAlbumList(reply, 0, m_stAlbums);
}

void COpenAlbumDlg::OnUserSetOpenalbumData(ST_XML_OPENALBUM_DATA* entry) {
  // An album without an id leaves the preview as it is, whereas a null entry blanks it through
  // about:blank.
  if (entry && entry->strAlbumID.isEmpty()) return;
  const QString address = ac::PreviewUrl(entry ? entry->strAlbumID : QString());
  AC_LOG("%s", address);
  if (!m_pPreview->Navigate(address)) {
    AC_LOG("Navigate Failed");
    ac::ShowMessage(LoadFormatString(322), ac::MB_OK);
  }
}

void COpenAlbumDlg::OnUserSaveBookmark() {
  // With nothing loaded the file is left alone, as writing an empty list would replace the stored
  // bookmarks.
  if (m_stAlbums.entries.empty()) return;
  std::vector<const ST_XML_OPENALBUM_DATA*> all;
  for (const auto& e : m_stAlbums.entries) all.push_back(e.get());
  if (!ac::WriteBookmarks(m_strBookmarkFile, all)) AC_LOG("bookmark file not written: %s", m_strBookmarkFile);
}

void COpenAlbumDlg::OnUserNextPage() {
  // The count is 0 until a reply supplies it, so nothing is fetched before that; on page 3 of 3 it
  // stops too.
  if (m_stAlbums.nCurPage >= m_stAlbums.nPageCount) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The running thumbnails are stopped before rows are added. InitPhotoList below starts a new run
  // over the rows that still lack an image, which includes those cut off here.
  m_pList->EndThread();
  m_pList->SetNoScroll(true);
  ++m_stAlbums.nCurPage;
  RequestAlbumPage();
  m_pList->SetNoScroll(false);
  if (!m_stAlbums.entries.empty() && m_pList->count() > 0) m_pList->InitPhotoList();
  QApplication::restoreOverrideCursor();
}

void COpenAlbumDlg::OnSearch() {
  // Index 0 searches without a word, so only a chosen field needs one. The category and sort lists
  // refresh without this check; the form then leaves the field name empty if there is no word.
  if (m_cmbField->currentIndex() != 0 && m_edtWord->text().isEmpty()) {
    ac::ShowMessage(LoadFormatString(kTextNoWord), ac::MB_OK);
    return;
  }
  RefreshAlbumList(false);
}

void COpenAlbumDlg::OnOK() {
  AC_LOG("OnBnClickedOk");
  m_pList->EndThread();
  // If the selected index has no row, the reference is not set and the dialog is still accepted.
  if (const ST_XML_OPENALBUM_DATA* e = m_pList->Entry(m_pList->SelectedIndex())) m_strAlbumReference = e->strPictureURL;
  accept();
}

void COpenAlbumDlg::OnCancel() {
  AC_LOG("OnBnClickedCancel");
  m_pList->EndThread();
  reject();
}

// QDialog would reject on Esc and press the default button on Enter, so these keys are not passed
// on.
void COpenAlbumDlg::keyPressEvent(QKeyEvent* event) {
  // Neither Enter nor Esc closes the gallery.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

void COpenAlbumDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!m_bmpBack.isNull()) p.drawImage(0, 0, m_bmpBack);
}
