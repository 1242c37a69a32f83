/*
 * Lays out and paints the page column and passes its button clicks on as editor commands. The
 * summary setters store their value and, where it matters, call InvalidateInfo, which lays the
 * column out again and repaints the area below the list. Layout and painting both build on
 * SummaryLines, so the room kept for the summary matches the lines drawn in it. A list that
 * implements IPageThumbList looks after its own items; for any other list the thumbnail methods
 * here fill, select and clear them.
 */
#include "panels/PagePanel.h"

#include "editor/BookKinds.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCommon.h"
#include "ui/skin/SkinListCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

CSubViewPage::CSubViewPage(QWidget* parent, const ac::PageThumbListMaker& makeList) : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewPage"));
  m_fntInfo = ac::skin::UiFont(12);
  m_btnPin = new CxSkinButton(this, CxSkinButton::Check);
  m_btnPin->setObjectName(QStringLiteral("IDC_CHECK_PIN"));
  m_btnPin->SetSkin(968, 967, 0, 968, 0, 1, 4);
  m_btnAdd = new CxSkinButton(this);
  m_btnAdd->setObjectName(QStringLiteral("IDC_BUTTON_ADD"));
  m_btnAdd->SetSkin(587, 586, 588, 585, 0, 1, 4);
  m_btnDelete = new CxSkinButton(this);
  m_btnDelete->setObjectName(QStringLiteral("IDC_BUTTON_DELETE"));
  m_btnDelete->SetSkin(591, 590, 592, 589, 0, 1, 4);
  // A maker that returns null, or a list that is no IPageThumbList, leaves m_pPageList null, and
  // the panel then manages the items itself.
  m_lstThumb = makeList ? makeList(this) : nullptr;
  m_pPageList = dynamic_cast<ac::IPageThumbList*>(m_lstThumb);
  if (!m_lstThumb) m_lstThumb = new CxSkinListCtrl(this);
  m_lstThumb->setObjectName(QStringLiteral("IDC_LIST_THUMB"));
  m_lstThumb->setViewMode(QListView::IconMode);
  m_lstThumb->setMovement(QListView::Static);
  m_lstThumb->setResizeMode(QListView::Adjust);
  m_lstThumb->setFlow(QListView::LeftToRight);
  m_lstThumb->setWrapping(true);
  m_lstThumb->setStyleSheet(QStringLiteral("QListWidget { background: rgb(222,222,222); border: none; }"));
  m_lstThumb->SetSkinScrollBars(CxSkinListCtrl::kBarVertical);  // the column scrolls up and down
  // Checked before the first RecalcLayout, which places the add and delete buttons only while the
  // pin is down.
  m_btnPin->SetCheck(1);
  connect(m_btnAdd, &QAbstractButton::clicked, this, [this] { OnAdd(); });
  connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(m_btnPin, &QAbstractButton::clicked, this, [this] { OnPin(); });
  // The editor's list opens the pages itself.
  if (!m_pPageList) connect(m_lstThumb, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means that no item is current, so there is no page to open.
    if (!m_pEditor || row < 0) return;
    m_pEditor->ShowThumbPage(row);
  });
  setMouseTracking(true);
  RecalcLayout();
}

CSubViewPage::~CSubViewPage() = default;

void CSubViewPage::SetBookType(int bookType) {
  m_strBookSize = ac::PageBookSizeText(bookType);
  InvalidateInfo();
}

void CSubViewPage::SetCoverType(QChar coverCode, const QString& coverName, int bookType, int colorId,
                                const PriceKindList& kinds) {
  const ac::CoverTexts texts =
      ac::CoverTextsFor(coverCode, coverName, bookType, colorId, kinds);
  m_strCover = texts.cover;
  m_strColour = texts.colour;
  InvalidateInfo();
}

// PriceLineFor hands the current colour back when the page count is 0 or nothing matches; the text
// is then empty and SummaryLines drops the price line. An unchanged result costs no layout or
// repaint.
void CSubViewPage::SetPrice(const QString& coverName, int pageCount, const PriceKindList& kinds, int bookType) {
  const ac::PriceLine line = ac::PriceLineFor(coverName, pageCount, kinds, bookType, {m_strPrice, m_crPrice});
  const bool changed = line.text != m_strPrice || line.colour != m_crPrice;
  m_strPrice = line.text;
  m_crPrice = line.colour;
  if (changed) InvalidateInfo();
}

void CSubViewPage::SetPageCount(int pages) {
  if (pages == m_dwPageCount) return;
  m_dwPageCount = pages;
  InvalidateInfo();
}

void CSubViewPage::InvalidateInfo() {
  RecalcLayout();  // the list makes room for as many lines as the summary has
  // Read after the layout, which may move the list's end. QRect::bottom() is the last row inside,
  // so a list at y 100 with height 400 ends at 499 and the repaint starts at 500.
  const int top = m_lstThumb ? m_lstThumb->geometry().bottom() + 1 : 0;
  update(QRect(0, top, width(), height() - top));
}

namespace {
// The summary under the list: its first line 13 pixels below the list, 5
// pixels between lines, 8 pixels above the panel's bottom edge.
constexpr int kSummaryGap = 13;
constexpr int kSummaryLineGap = 5;
constexpr int kSummaryBottom = 8;
// The band below the list at the least (the list ends 100 pixels above the bottom).
constexpr int kFixedBottomBand = 100;
// What a cover order orders (two short lines for the narrow column).
constexpr unsigned kTextCoverOrder = 64680;
}  // namespace

QStringList CSubViewPage::SummaryLines() const {
  QStringList out;
  // A text with line breaks becomes several lines, each with a rectangle of its own.
  auto add = [&out](const QString& s) { out += s.split(QLatin1Char('\n')); };
  // A cover order orders the earlier book again with its cover made anew:
  // the summary says so before its pages and price, which are that book's.
  if (m_pEditor && (m_pEditor->RunType() & ac::kRunTypePcid) && m_dwPageCount) add(LoadFormatString(kTextCoverOrder));
  if (!m_strBookSize.isEmpty()) add(LoadFormatString(250, m_strBookSize));
  if (!m_strCover.isEmpty()) add(LoadFormatString(113, m_strCover));
  if (!m_strColour.isEmpty()) add(LoadFormatString(332, m_strColour));
  if (m_dwPageCount) add(LoadFormatString(114, long(m_dwPageCount)));
  // Added unsplit and last: OnDraw takes the final line for the price, so a line added after it
  // would get the price colour.
  if (!m_strPrice.isEmpty()) out += LoadFormatString(251, m_strPrice);
  return out;
}

// Measured from the list's present geometry, so RecalcLayout must run first after a text changes.
// With the list ending at 499 and a line height of 15, the lines start at 512, 532, 552.
std::vector<QRect> CSubViewPage::SummaryRects() const {
  std::vector<QRect> out;
  if (!m_lstThumb) return out;
  const QRect list = m_lstThumb->geometry();
  const int lineHeight = QFontMetrics(m_fntInfo).height();
  int top = list.bottom() + kSummaryGap;
  for (qsizetype i = 0; i < SummaryLines().size(); ++i) {
    out.emplace_back(list.left() - 1, top, list.width() + 14, lineHeight);
    top += lineHeight + kSummaryLineGap;
  }
  return out;
}

// A valid m_thumbSize blocks further calls until RemoveAllThumb resets it. A size that is not
// positive also returns 0 but stores nothing, so a later call can still succeed. Here bookType
// comes before pageHeight; PageThumbSize takes them the other way round.
int CSubViewPage::SetThumbSize(int pageWidth, int bookType, int pageHeight) {
  if (m_thumbSize.isValid()) return 0;
  const QSize size = ac::PageThumbSize(pageWidth, pageHeight, bookType, m_lstThumb->viewport()->size());
  if (size.width() <= 0 || size.height() <= 0) return 0;
  m_thumbSize = size;
  if (m_pPageList) {
    m_pPageList->InitThumbList(size.width(), size.height());
    return 1;
  }
  m_lstThumb->setIconSize(size);
  m_lstThumb->setGridSize(size + QSize(8, 8));
  m_lstThumb->show();
  return 1;
}

void CSubViewPage::RemoveAllThumb() {
  if (!m_pPageList) m_lstThumb->clear();
  // A default QSize is invalid, which lets SetThumbSize compute afresh, also for the editor's
  // list.
  m_thumbSize = QSize();
}

void CSubViewPage::SetThumb(int index, const QImage& image, bool insert) {
  if (index < 0 || m_pPageList) return;
  // 160 x 80 serves until a size is set. The proportions are kept: a 400 x 400 image becomes 80 x
  // 80.
  const QSize size = m_thumbSize.isValid() ? m_thumbSize : QSize(160, 80);
  const QIcon icon(QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  if (insert || index >= m_lstThumb->count()) {
    auto* item = new QListWidgetItem(icon, QString());
    // An index past the end appends: 7 in a list of 3 goes in at row 3. The list owns the item.
    m_lstThumb->insertItem(std::min(index, m_lstThumb->count()), item);
  } else if (QListWidgetItem* item = m_lstThumb->item(index)) {
    item->setIcon(icon);
  }
}

void CSubViewPage::RemoveThumb(int index) {
  // takeItem gives up the list's ownership, hence the delete; for a row that does not exist it
  // returns null, which delete ignores.
  if (!m_pPageList) delete m_lstThumb->takeItem(index);
}

void CSubViewPage::SelectThumb(int index) {
  if (m_pPageList) return;
  // Otherwise setCurrentRow would emit currentRowChanged and the panel would ask the editor to
  // open that page.
  const QSignalBlocker block(m_lstThumb);
  m_lstThumb->setCurrentRow(index);
  if (QListWidgetItem* item = m_lstThumb->item(index)) m_lstThumb->scrollToItem(item);
}

void CSubViewPage::RecalcLayout() {
  if (!m_lstThumb) return;
  const bool fixed = m_pEditor && (m_pEditor->RunType() & ac::kRunTypePcid);
  // The enabled state is refreshed only here, so a new editor or run type shows at the next
  // layout.
  m_btnAdd->setEnabled(!fixed);
  m_btnDelete->setEnabled(!fixed);
  const int w = width(), h = height();
  m_btnPin->setGeometry(0, 0, 26, 133);
  if (m_btnPin->GetCheck()) {
    // For a width of 200, c is 87: add covers x 46 to 111 and delete starts at 114. OnDraw puts
    // its two separator lines into the gap at 112 and 113.
    const int c = (w - 26) / 2;
    m_btnAdd->setGeometry(c - 41, 10, 66, 83);
    m_btnDelete->setGeometry(c + 27, 10, 67, 83);
  }
  // The summary's lines below the list, never fewer pixels than the fixed layout gives.
  const int lines = int(SummaryLines().size());
  const int lineHeight = QFontMetrics(m_fntInfo).height();
  // With a line height of 15, four lines need 13 + 80 - 5 + 8 = 96 and the band stays 100; five
  // need 116 and the list gets 16 pixels shorter.
  const int summary = kSummaryGap + lines * (lineHeight + kSummaryLineGap) - (lines ? kSummaryLineGap : 0) + kSummaryBottom;
  const int band = std::max(kFixedBottomBand, summary);
  const QRect list(37, 100, 137, std::max(0, h - 100 - band));
  if (m_lstThumb->geometry() != list) m_lstThumb->setGeometry(list);
}

void CSubViewPage::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  if (width() > 0 && height() > 0) RecalcLayout();
}

void CSubViewPage::OnAdd() {
  // Checked again at the click, since the button's enabled state dates from the last layout.
  if (!m_pEditor || (m_pEditor->RunType() & ac::kRunTypePcid) || !m_pEditor->IsBookOpen()) return;
  m_pEditor->AddPage();
}

void CSubViewPage::OnDelete() {
  if (!m_pEditor || (m_pEditor->RunType() & ac::kRunTypePcid) || !m_pEditor->IsBookOpen()) return;
  m_pEditor->DeletePage();
}

void CSubViewPage::OnPin() {
  // The editor is told first, so RecalcLayout reads whatever width the column has after that call.
  if (m_pEditor) m_pEditor->ShowPagePanel(m_btnPin->GetCheck() != 0);
  RecalcLayout();
}

void CSubViewPage::OnDraw(QPainter& p) {
  const QRect r = rect();
  p.fillRect(r, QColor(222, 222, 222));
  p.fillRect(QRect(0, 0, 26, r.height()), QColor(255, 190, 190));
  p.setPen(QColor(66, 66, 66));
  p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
  p.drawLine(r.width() - 1, r.height() - 1, r.width() - 1, 0);
  const QRect add = m_btnAdd->geometry();
  const QRect box(QPoint(36, add.top() - 1), QPoint(r.width() - 11, add.bottom()));
  p.fillRect(box, QColor(242, 242, 242));
  p.setPen(QColor(180, 180, 180));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.setPen(QColor(198, 198, 198));
  p.drawLine(add.right() + 1, add.top(), add.right() + 1, add.bottom());
  p.setPen(Qt::white);
  p.drawLine(add.right() + 2, add.top(), add.right() + 2, add.bottom());
  const QRect list = m_lstThumb->geometry();
  p.setPen(QColor(180, 180, 180));
  p.drawRect(QRect(QPoint(list.left() - 1, list.top() - 1), QPoint(list.right() + 13, list.bottom())));

  // the order summary: the price line in the price list's colour
  p.setFont(m_fntInfo);
  const QStringList lines = SummaryLines();
  const std::vector<QRect> places = SummaryRects();
  const bool priced = !m_strPrice.isEmpty();
  for (qsizetype i = 0; i < lines.size() && std::size_t(i) < places.size(); ++i) {
    // SummaryLines puts a price last, so the last line is the price whenever there is one.
    const bool price = priced && i == lines.size() - 1;
    // COLORREF keeps red in the low byte: 0x0000FF gives QColor(255, 0, 0).
    p.setPen(price ? QColor(int(m_crPrice & 0xFF), int((m_crPrice >> 8) & 0xFF), int((m_crPrice >> 16) & 0xFF))
                   : QColor(Qt::black));
    p.drawText(places[std::size_t(i)], Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  }
}

void CSubViewPage::mouseMoveEvent(QMouseEvent* event) {
  const bool maximised = window() && window()->isMaximized();
  // Mouse tracking, set in the constructor, brings these moves without a pressed button.
  setCursor(GripRect().contains(event->position().toPoint()) && !maximised ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
  CxSkinView::mouseMoveEvent(event);
}

void CSubViewPage::mousePressEvent(QMouseEvent* event) {
  const bool maximised = window() && window()->isMaximized();
  if (event->button() == Qt::LeftButton && !maximised && GripRect().contains(event->position().toPoint())) {
    // The window system takes over the drag of the top-level window, moving its bottom and right
    // edges; the press ends here and does not reach the base class.
    if (QWindow* handle = window()->windowHandle()) handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    return;
  }
  CxSkinView::mousePressEvent(event);
}
