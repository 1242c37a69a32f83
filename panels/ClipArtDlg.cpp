/*
 * Runs the stamp picker: two tick lists, the catalogue above and the stamps used in the book
 * below, or an address page in their place. The lists are filled once, at the first show at the
 * latest; after that a change of ticks in either one refreshes the shared counter and the insert
 * button. m_nQRPage holds the current page, and RecalcLayout turns it into visible widgets. The
 * dialog is accepted either with stamps gathered in m_lstResult or with an address in
 * m_strQRCodeURL that passed its check.
 */
#include "panels/ClipArtDlg.h"

#include "panels/ListBoxEx.h"
#include "panels/ListCtrlClipArt.h"
#include "photos/window/QRCodeView.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/HttpClient.h"
#include "ui/skin/SkinButton.h"

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

namespace {
constexpr int kClipArtsFolder = 4;
constexpr int kTabHeight = 34;

XmlFileList BookmarkEntries(const ClipArtFolderList& catalogue) {
  for (const auto& f : catalogue) {
    // Only the first favourites folder counts; its files are read in at this point, so the
    // catalogue's own folder object is filled as well.
    if (!f || f->dwKind != CLIPART_KIND_FAVORITE) continue;
    GetBookmarkClipArtData(f.get());
    return f->files;
  }
  return {};
}

XmlFileList RecentEntries() {
  ST_XML_CLIPART_FOLDER folder;
  GetRecentlyClipArtData(&folder);
  return folder.files;
}

void AppendChecked(const CListCtrlClipArt* list, ClipDataList* out) {
  for (auto& r : list->Model().CheckedRecords()) out->push_back(std::move(r));
}
}  // namespace

CClipArtDlg::CClipArtDlg(QWidget* parent, const ClipArtFolderList* catalogue, const QString& catalogueUrl, int item)
    : QDialog(parent), m_nItem(item), m_pCatalogue(catalogue), m_strCatalogueUrl(catalogueUrl) {
  setWindowTitle(LoadFormatString(9363));
  setObjectName(QStringLiteral("CClipArtDlg"));
  // Held as a replaceable function, so a caller can put another check in place before the button
  // is used.
  m_checkUrl = [](const QString& url, QString* error) { return IsValideURL(url, error) == 1; };
  m_pCategory = new CListBoxEx(this);
  m_pCategory->setObjectName(QStringLiteral("1173"));
  m_pSplitter = new QSplitter(Qt::Vertical, this);
  m_pList = new CListCtrlClipArt(false, m_pSplitter);
  m_pRecent = new CListCtrlClipArt(true, m_pSplitter);
  // Spare height is shared three to one in favour of the catalogue list.
  m_pSplitter->setStretchFactor(0, 3);
  m_pSplitter->setStretchFactor(1, 1);
  m_pCategory->SetCatalogueList(m_pList);
  // The hover preview stands over the lower part of the category list.
  m_pList->SetPreviewAnchor(m_pCategory);
  m_pRecent->SetPreviewAnchor(m_pCategory);
  m_pQRView = new CQRCodeView(this);
  m_pQRView->hide();

  m_btnClear = new CxSkinButton(this);
  m_btnInsert = new CxSkinButton(this);
  m_btnQRCode = new CxSkinButton(this);
  m_btnClear->setObjectName(QStringLiteral("1039"));
  m_btnInsert->setObjectName(QStringLiteral("1092"));
  m_btnQRCode->setObjectName(QStringLiteral("1093"));
  m_btnClear->SetSkin(377, 376, 378, 375, 0, 1, 0);
  m_btnInsert->SetSkin(381, 380, 382, 379, 0, 1, 0);
  m_btnQRCode->SetSkin(514, 513, 515, 512, 0, 1, 0);
  // Both start disabled: nothing is ticked yet and no address has been typed.
  m_btnInsert->setEnabled(false);
  m_btnQRCode->setEnabled(false);
  connect(m_btnInsert, &QAbstractButton::clicked, this, [this] { OnBnClickedInsertStamp(); });
  connect(m_btnClear, &QAbstractButton::clicked, this, [this] { OnBnClickedClearSelection(); });
  connect(m_btnQRCode, &QAbstractButton::clicked, this, [this] { OnBnClickedInsertQRCode(); });
  // The QR-code page enables its button while an address is typed.
  m_pQRView->SetOwnerButton(m_btnQRCode);
  connect(m_pList, &CListCtrlClipArt::ticksChanged, this, [this] { OnUserUpdateSelectCount(); });
  connect(m_pRecent, &CListCtrlClipArt::ticksChanged, this, [this] { OnUserUpdateSelectCount(); });
  connect(m_pList, &CListCtrlClipArt::categoryVisible, m_pCategory, &CListBoxEx::FollowCategory);
  connect(m_pList, &CListCtrlClipArt::thumbnailsDone, m_pCategory, qOverload<>(&QWidget::update));
  connect(m_pCategory, &CListBoxEx::pageRequested, this, &CClipArtDlg::SwitchView);
  resize(900, 580);
}

CClipArtDlg::~CClipArtDlg() = default;

void CClipArtDlg::InitClipArtView() {
  // Set first, so a direct call before the dialog is shown keeps showEvent from filling the lists
  // a second time.
  m_bFilled = true;
  const QString clipFolder = GetDataPath(kClipArtsFolder);
  // The pictures' base is the catalogue address without its last segment: x/y/list.xml gives x/y.
  // Without a slash the base stays empty.
  const qsizetype cut = m_strCatalogueUrl.lastIndexOf(u'/');
  const QString base = cut < 0 ? QString() : m_strCatalogueUrl.left(cut);
  // Stands in for a missing catalogue; it is static because the reference below may be bound to
  // it.
  static const ClipArtFolderList kNone;
  const ClipArtFolderList& catalogue = m_pCatalogue ? *m_pCatalogue : kNone;
  m_pList->FillCatalogue(catalogue, BookmarkEntries(catalogue), clipFolder, base);
  m_pRecent->FillRecently(RecentEntries(), clipFolder, base);
  QStringList rows;
  for (const auto& f : catalogue)
    if (f && !f->strCategory.isEmpty()) rows << f->strCategory;
  m_pCategory->SetRows(rows);
  // The lists must have their items before this starts work on the thumbnails.
  m_pList->InitPhotoList();
  m_pRecent->InitPhotoList();
  // The caller may have set m_nQRPage before the run, so the starting page is applied here.
  SwitchView(m_nQRPage == 1);
}

void CClipArtDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_bFilled) InitClipArtView();
}

int CClipArtDlg::TickCount() const { return m_pList->TickCount() + m_pRecent->TickCount(); }

// The counter lies between the two buttons of RecalcLayout. At a width of 900 the clear button
// covers x 530 to 606, the counter 623 to 721, and the insert button starts at 736.
QRect CClipArtDlg::CounterRect() const { return QRect(width() - 277, height() - 37, 99, 27); }

void CClipArtDlg::RecalcLayout() {
  const QRect c = rect();
  m_pCategory->setGeometry(c.left() + 10, c.top() + 49, 200, c.height() - 59);
  // Both pages share this area. At 900 x 580 it is 673 x 515, which leaves 10 pixels at the right
  // and 50 below for the buttons.
  const QRect right(c.left() + 217, c.top() + 15, c.width() - 227, c.height() - 65);
  m_pSplitter->setGeometry(right);
  m_pQRView->setGeometry(right);
  m_pSplitter->setVisible(m_nQRPage != 1);
  m_pQRView->setVisible(m_nQRPage == 1);
  if (m_nQRPage == 1) {
    m_btnClear->hide();
    m_btnInsert->hide();
    m_btnQRCode->setGeometry(c.right() - 193, c.bottom() - 39, 183, 30);
    m_btnQRCode->show();
    // The focus is set with the layout, so a resize also moves it back to the address field, or to
    // the catalogue list on the other page.
    m_pQRView->Edit()->setFocus();
  } else {
    m_btnClear->setGeometry(c.right() - 369, c.bottom() - 37, 77, 27);
    m_btnInsert->setGeometry(c.right() - 163, c.bottom() - 37, 153, 27);
    m_btnClear->show();
    m_btnInsert->show();
    m_btnQRCode->hide();
    m_pList->setFocus();
  }
  // The counter, the frame and the tab picture are painted by the dialog itself, so moving the
  // child widgets does not refresh them.
  update();
}

void CClipArtDlg::SwitchView(bool qrPage) {
  m_nQRPage = qrPage ? 1 : 0;
  RecalcLayout();
}

void CClipArtDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The layout subtracts fixed margins, so an empty size would give negative widths.
  if (!size().isEmpty()) RecalcLayout();
}

void CClipArtDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(242, 242, 242));
  if (m_nQRPage != 1) {
    const QRect counter = CounterRect();
    p.drawImage(counter, ac::art::Bitmap(383));
    QFont bold(LoadFormatString(102));
    bold.setPixelSize(14);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    // The number is centred in the right 43 pixels of the 99 pixel wide counter picture.
    p.drawText(QRect(counter.right() - 42, counter.top(), 43, counter.height()), Qt::AlignCenter,
               LoadFormatString(185, TickCount()));
  }
  const QRect box = m_pCategory->geometry().adjusted(-1, -1, 0, 0);
  p.setPen(QColor(217, 217, 217));
  p.drawRect(box);
  // The tab strip is no widget: it is painted directly above the category list, and
  // mousePressEvent works out its place from the same list geometry.
  const QRect tab(box.left(), box.top() - kTabHeight, box.width(), kTabHeight);
  p.drawImage(tab, ac::art::Image(m_nTab == 1 ? QStringLiteral("IDR_PNG_TEXT") : QStringLiteral("IDR_PNG_ILLUST")));
}

void CClipArtDlg::mousePressEvent(QMouseEvent* event) {
  const QRect box = m_pCategory->geometry();
  const QRect tab(box.left(), box.top() - kTabHeight, box.width(), kTabHeight);
  const QPoint p = event->position().toPoint();
  if (tab.contains(p)) {
    // The category list is 200 wide, so 100 splits the strip into an illustration half and a text
    // half.
    if (p.x() < tab.left() + 100) {
      m_nTab = 0;
      m_pCategory->ResetCategory();
    } else {
      m_nTab = 1;
      m_pCategory->ShowTextsCategory();
    }
    const QString current = m_pCategory->CurrentCategory();
    if (!current.isEmpty()) m_pCategory->SelectCategory(false, current);
    update();
  }
  QDialog::mousePressEvent(event);
}

void CClipArtDlg::OnUserUpdateSelectCount() {
  // Only the counter is repainted; the rest of the dialog does not depend on the ticks.
  update(CounterRect());
  m_btnInsert->setEnabled(TickCount() != 0);
}

void CClipArtDlg::OnBnClickedInsertStamp() {
  // Emptied first, so stamps of an earlier run are not handed over again.
  m_lstResult.clear();
  AppendChecked(m_pList, &m_lstResult);
  // Kept for the caller to pass to the next picker; it is -1 when no item is the anchor.
  m_nItem = m_pList->Model().ShiftAnchor();
  // Must run while the result holds only the catalogue's stamps. The lower list adds its own
  // stored names after them, so its ticked stamps would be saved twice if they were appended
  // before this.
  ClipDataList recent = m_pRecent->Model().RecentRecords(m_lstResult);
  const QString xmlFolder = GetDataPath(12);
  // The folder is made only when there is something to save.
  if (!recent.empty() && !xmlFolder.isEmpty()) QDir().mkpath(xmlFolder);
  SaveRecentlyClipArtData(&recent);
  AppendChecked(m_pRecent, &m_lstResult);
  accept();
}

void CClipArtDlg::OnBnClickedClearSelection() {
  m_pList->ClearCheckedItems();
  m_pRecent->ClearCheckedItems();
}

void CClipArtDlg::OnBnClickedInsertQRCode() {
  // An empty address has been asked for by the page already.
  m_strQRCodeURL = m_pQRView->GetQRCodeURL();
  if (m_strQRCodeURL.isEmpty()) return;
  QString error;
  // A refused address leaves the dialog open, so the user can correct it after reading the reason.
  if (m_checkUrl && m_checkUrl(m_strQRCodeURL, &error)) {
    accept();
    return;
  }
  ac::ShowMessage(LoadFormatString(422, error), ac::MB_OK);
}
