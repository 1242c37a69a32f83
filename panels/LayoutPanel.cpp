/*
 * Offers the standing book's templates as clickable thumbnails and passes the chosen one to the
 * editor. Two single-shot timers end in LoadTemplateData, which asks the editor for the book,
 * fills m_templates and has CreateTemplateImageList draw the pictures and fill the count box. A
 * click is traced back from the row through m_thumbs.index to m_templates.Pages, so templates,
 * thumbnails and shown list have to change together. Nothing loads until SetEditCommands has
 * supplied the editor.
 */
#include "panels/LayoutPanel.h"

#include "model/page/CartItem.h"
#include "panels/PanelCommon.h"
#include "panels/TemplateListCtrl.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/DefaultParam.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>

namespace {
// The layouts of the book's size cannot be had (Error212).
constexpr int kTextNoLayouts = 9430;
}  // namespace

CSubViewLayout::CSubViewLayout(QWidget* parent) : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewLayout"));
  m_lblCount = new QLabel(QStringLiteral("写真カット数選択"), this);
  m_cmbCount = new QComboBox(this);
  m_cmbCount->setObjectName(QStringLiteral("1097"));
  m_chkAll = new QCheckBox(QStringLiteral("全ページ適用"), this);
  m_chkAll->setObjectName(QStringLiteral("1142"));
  m_lstTemplate = new CTemplateListCtrl(this);
  m_lstTemplate->setObjectName(QStringLiteral("1141"));
  m_lstTemplate->setStyleSheet(QStringLiteral("QListWidget { background: rgb(242,242,242); border: none; }"));
  m_strCatalogueUrl = LoadFormatString(471);
  const QString xmlFolder = GetDataPath(12);
  if (!xmlFolder.isEmpty()) m_strLocalCopy = xmlFolder + QStringLiteral("/Layout/") + LoadFormatString(367);
  connect(m_cmbCount, &QComboBox::activated, this, [this](int entry) { SelectCount(entry); });
  // the click arrives after the list's own handling, as the posted notice did
  connect(m_lstTemplate, &CTemplateListCtrl::TemplateClicked, this, [this](int row) {
    QMetaObject::invokeMethod(this, [this, row] { OnUserSelectedItemChanged(row); }, Qt::QueuedConnection);
  });
  m_loadTimer.setSingleShot(true);
  connect(&m_loadTimer, &QTimer::timeout, this, [this] { LoadTemplateData(); });
  m_initTimer.setSingleShot(true);
  // Looks every 100 ms until the panel is visible, loads once and then stays stopped.
  connect(&m_initTimer, &QTimer::timeout, this, [this] {
    if (isVisible()) LoadTemplateData();
    else m_initTimer.start(100);
  });
  m_initTimer.start(100);
  RecalcLayout();
}

CSubViewLayout::~CSubViewLayout() { ReleaseLayoutData(); }

// m_thumbs.index refers to m_templates by position, so both are dropped together with the list.
// Setting m_nShown to -1 lets the next ShowList fill the list even for the number shown last.
void CSubViewLayout::ReleaseLayoutData() {
  m_lstTemplate->clear();
  ReleaseTemplateData(&m_templates);
  m_thumbs = ac::TemplateThumbs();
  m_nShown = -1;
}

// The book given here only decides whether to arm the timer; LoadTemplateData asks the editor
// again when it fires. Calls in quick succession restart the timer and end in one load.
void CSubViewLayout::SetBook(const ac::PanelBook& book) {
  if (book == m_loadedFor) return;
  ArmLoadTimer();
}

void CSubViewLayout::LoadTemplateData() {
  const std::optional<ac::PanelBook> book = m_pEditor ? ac::StandingBook(*m_pEditor) : std::nullopt;
  if (!book || *book == m_loadedFor) return;
  const int bookType = book->kind;
  // Taken before loading, as the type is: a failing catalogue is not read
  // again until another book stands.
  m_loadedFor = *book;
  // The type is recorded even when its load failed, so a matching type alone does not mean there
  // are templates to draw; m_lastSource tells.
  if (bookType == m_nLoadedBookType) {
    // the same layouts for pages of another size: their pictures drawn again
    if (m_lastSource == ac::LayoutSource::None) return;
    // Without this ShowList would take list 0 as already shown and keep the old pictures.
    m_nShown = -1;
    CreateTemplateImageList();
    return;
  }
  ReleaseLayoutData();
  m_cmbCount->clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool online = m_isOnline ? m_isOnline() : InternetConnected() != 0;
  // the string table holds the service's own host; the request goes to the configured service
  const QString url = m_strCatalogueUrl.isEmpty() ? QString() : ac::RebaseServiceUrl(m_strCatalogueUrl);
  const ac::LayoutLoad load = ac::LoadLayoutCatalogue(bookType, &m_nLoadedBookType, url, m_strLocalCopy, online, &m_templates);
  m_lastSource = load.source;
  if (load.source != ac::LayoutSource::None) CreateTemplateImageList();
  // Restored before the message below, so that the wait cursor does not stand over it.
  QApplication::restoreOverrideCursor();
  // With no answer from the service and no local copy, readFailed is false and the panel stays
  // empty without a message.
  if (load.source == ac::LayoutSource::None && load.readFailed)
    ac::ShowMessage(LoadFormatString(kTextNoLayouts), ac::MB_OK | ac::MB_TOPMOST);
}

void CSubViewLayout::CreateTemplateImageList() {
  int pw = m_nPageWidth, ph = m_nPageHeight;
  // A size from SetPageSize wins. If either side is missing, both are taken from the editor, so
  // the two never mix.
  if ((pw <= 0 || ph <= 0) && m_pEditor && m_pEditor->IsEditor()) {
    const QSize book = m_pEditor->BookPageSize();
    pw = book.width();
    ph = book.height();
  }
  const int bookType = m_pEditor && m_pEditor->DefaultParam() ? int(m_pEditor->DefaultParam()->m_dwBookType) : 0;
  // The pictures are sized for the viewport as it is now, so the list needs its geometry before
  // this.
  m_thumbs = ac::BuildTemplateThumbs(m_templates, pw, ph, bookType, m_lstTemplate->viewport()->size(),
                                     ac::PanelVertical());
  m_cmbCount->clear();
  // No lists at all means that the page or the viewport gave no usable cell; the count box then
  // stays empty and clicks return -1.
  if (m_thumbs.images.empty()) return;
  m_cmbCount->addItem(LoadFormatString(210), 0);
  // The count travels as item data, because position and count differ: with templates of 1, 2 and
  // 4 frames, entry 3 stands for 4.
  for (int n : m_thumbs.Counts()) m_cmbCount->addItem(QString::number(n), n);
  // Setting the index in code does not emit activated, so the list is shown by a direct call.
  m_cmbCount->setCurrentIndex(0);
  ShowList(0);
}

void CSubViewLayout::ShowList(int n) {
  if (n < 0 || size_t(n) >= m_thumbs.images.size() || n == m_nShown) return;
  m_lstTemplate->clear();
  const std::vector<QImage>& images = m_thumbs.images[size_t(n)];
  for (std::size_t i = 0; i < images.size(); ++i) m_lstTemplate->addItem(new QListWidgetItem());
  const QSize picture = images.empty() || images.front().isNull() ? m_thumbs.cell : images.front().size();
  m_lstTemplate->SetThumbnails(picture.width(), picture.height(), images);
  m_nShown = n;
}

void CSubViewLayout::SelectCount(int entry) {
  if (entry < 0 || entry >= m_cmbCount->count()) return;
  ShowList(m_cmbCount->itemData(entry).toInt());
}

// Each index is checked because the click arrives queued and the lists may have changed since. If
// templates 0, 1 and 2 have 2, 1 and 2 frames, row 1 under count 2 is index[2][1], template 2.
// Cancelling either question returns -1 before the editor is called.
int CSubViewLayout::OnUserSelectedItemChanged(int item) {
  if (m_cmbCount->currentIndex() < 0 || !m_pEditor) return -1;
  const int n = m_cmbCount->currentData().toInt();
  if (n < 0 || size_t(n) >= m_thumbs.index.size()) return -1;
  const std::vector<int>& index = m_thumbs.index[size_t(n)];
  if (item < 0 || size_t(item) >= index.size()) return -1;
  const int k = index[size_t(item)];
  if (k < 0 || size_t(k) >= m_templates.Pages.size()) return -1;
  const ST_XML_PAGEDATA& page = m_templates.Pages[size_t(k)];
  const bool all = m_chkAll->isChecked();
  if (all) {
    const QString text = LoadFormatString(183);
    if (ac::Prompter().MessageBox(text, QString(), ac::MB_OKCANCEL | ac::MB_ICONWARNING) != ac::IDOK) {
      AC_LOG("%s\nClicked Cancel", text);
      return -1;
    }
  } else if (CCartItem* current = m_pEditor->EditCartItem()) {
    // Only image objects with a path hold a photo. Three placed photos raise the question for a
    // template of two frames, but not for one of three.
    int placed = 0;
    for (const auto& obj : current->m_ImageObjList)
      if (obj && !obj->m_strPath.isEmpty()) ++placed;
    if (ac::FrameCount(page) < placed) {
      const QString text = LoadFormatString(551);
      if (ac::Prompter().MessageBox(text, QString(), ac::MB_OKCANCEL | ac::MB_ICONWARNING) != ac::IDOK) {
        AC_LOG("%s\nClicked Cancel", text);
        return -1;
      }
    }
  }
  // The pointer leads into m_templates and is good only until the next ReleaseLayoutData.
  return m_pEditor->ReplaceTemplate(all ? 1 : 0, &page);
}

void CSubViewLayout::RecalcLayout() {
  if (!m_cmbCount || width() <= 0 || height() <= 0) return;
  const bool v = ac::PanelVertical();
  const int dx = v ? 0 : 6;
  m_lblCount->setGeometry(20 + dx, 21, 130, 20);
  m_cmbCount->setGeometry(20 + dx, 41, 130, 20);
  m_chkAll->setGeometry(30 + dx, 69, 130, 20);
  // The list takes what the fixed controls leave, never below 0: a vertical panel 400 high gives
  // it 282, a horizontal one 900 wide gives it 713.
  if (v) m_lstTemplate->setGeometry(11, 102, 137, std::max(0, height() - 118));
  else m_lstTemplate->setGeometry(171, 11, std::max(0, width() - 187), 70);
  m_lstTemplate->ReplaceStyle(v ? 1 : 0);
}

void CSubViewLayout::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  RecalcLayout();
}

void CSubViewLayout::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  const bool v = ac::PanelVertical();
  ac::DrawGroupBox(p, v ? QRect(QPoint(10, 11), QPoint(width() - 11, 93)) : QRect(QPoint(16, 11), QPoint(165, 93)));
  const QRect list = m_lstTemplate->geometry();
  p.setPen(QColor(217, 217, 217));
  // The border lies one pixel outside the list, but 13 pixels out on the right of a vertical list
  // and below a horizontal one.
  p.drawRect(QRect(QPoint(list.left() - 1, list.top() - 1),
                   QPoint(v ? list.right() + 13 : list.right() + 1, v ? list.bottom() + 1 : list.bottom() + 13)));
}
