/*
 * Paints a column of category rows, the QrRow text last, and steers the linked picture list
 * m_pList from it. Hovering scrolls that list to a category; clicking also confines it to the
 * category until the row is clicked again or ResetCategory runs. In return FollowCategory moves
 * the column to a category named by the caller. m_strCategory holds the category last reached,
 * which spares repeated scrolling, and a selected row suspends both hovering and following.
 */
#include "panels/ListBoxEx.h"

#include "panels/ListCtrlClipArt.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {
QFont CategoryFont(int px) {
  QFont f(LoadFormatString(102));
  f.setPixelSize(px);
  f.setBold(true);
  return f;
}
// Centres the picture at the largest size that keeps its proportions: 100 x 50 in a box of 30 x 30
// becomes 30 x 15, set 7 pixels down.
QRect Fit(const QRect& box, QSize picture) {
  const QSize s = picture.scaled(box.size(), Qt::KeepAspectRatio);
  return QRect(box.left() + (box.width() - s.width()) / 2, box.top() + (box.height() - s.height()) / 2, s.width(),
               s.height());
}
}  // namespace

CListBoxEx::CListBoxEx(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

QString CListBoxEx::QrRow() const { return LoadFormatString(426); }

// Row numbers of the old list mean nothing in the new one, so selection, hover and scroll position
// start over. The QrRow text is added even to an empty list.
void CListBoxEx::SetRows(const QStringList& categories) {
  m_rows.clear();
  for (const QString& c : categories)
    if (!c.isEmpty()) m_rows << c;
  m_rows << QrRow();
  m_nSelected = m_nHover = -1;
  m_nTop = 0;
  update();
}

int CListBoxEx::RowHeight() const { return 3 * QFontMetrics(CategoryFont(13)).height(); }

// With rows 60 high and m_nTop at 2, y = 130 is row 4. The sign test is needed because a small
// negative y divides to 0 and would hit the top row.
int CListBoxEx::HitTestItem(const QPoint& p) const {
  if (m_rows.isEmpty()) return -1;
  const int row = m_nTop + p.y() / RowHeight();
  return (p.y() >= 0 && row < m_rows.size()) ? row : -1;
}

// Lifts the scroll range that SelectCategory set.
void CListBoxEx::Release() {
  if (!m_pList) return;
  m_pList->SetCategoryScrollRange(QString());
  m_pList->m_bCategorySync = true;
}

// The QR row only requests its page and is not kept as selected. A range left by an earlier
// selection is lifted when the pointer leaves.
void CListBoxEx::SelectCategory(bool qr, const QString& text) {
  if (qr) {
    m_nSelected = -1;
    emit pageRequested(true);
    update();
    return;
  }
  // Refused before the selection changes: with no bookmarks there is nothing to scroll to, so the
  // former selection and range stay.
  if (text == LoadFormatString(464) && m_pList && m_pList->Model().GetBookmarkCount() == 0) {
    ac::ShowMessage(LoadFormatString(463), ac::MB_OK);
    return;
  }
  m_nSelected = int(m_rows.indexOf(text));
  m_nHover = m_nSelected;
  emit pageRequested(false);
  if (m_pList) {
    m_pList->ScrollToCategory(text, false);
    m_pList->SetCategoryScrollRange(text);
  }
  m_strCategory = text;
  update();
}

void CListBoxEx::ResetCategory() {
  m_nTop = 0;
  m_strCategory.clear();
  m_nSelected = -1;
  Release();
  // Gives an empty name instead of failing when there are no rows yet.
  if (m_pList) m_pList->ScrollToCategory(m_rows.value(0), true);
  update();
}

void CListBoxEx::ShowTextsCategory() {
  const QString texts = LoadFormatString(503);
  // Takes the first row that begins with the text, in any case; without a match the result equals
  // the row count.
  const int row = int(std::find_if(m_rows.begin(), m_rows.end(),
                                   [&](const QString& r) { return r.startsWith(texts, Qt::CaseInsensitive); }) -
                      m_rows.begin());
  if (row >= m_rows.size()) {
    m_strCategory.clear();
    return;
  }
  m_strCategory = m_rows[row];
  m_nTop = row;
  if (m_pList) m_pList->ScrollToCategory(m_strCategory, false);
  update();
}

// Takes over the name without scrolling m_pList, so the call does not echo back to it. With room
// for 5 rows and m_nTop at 2, rows 2 to 6 stay put, while row 7 becomes the top row.
void CListBoxEx::FollowCategory(const QString& name) {
  if (m_nSelected >= 0) return;
  const int row = int(m_rows.indexOf(name));
  if (row < 0) return;
  m_strCategory = name;
  const int visible = std::max(1, height() / RowHeight());
  if (row < m_nTop || row >= m_nTop + visible) m_nTop = row;
  update();
}

void CListBoxEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const int h = RowHeight();
  for (int row = m_nTop; row < m_rows.size(); ++row) {
    const QRect r(0, (row - m_nTop) * h, width(), h);
    if (r.top() > height()) break;
    const QString& text = m_rows[row];
    const bool qr = text == QrRow();
    const bool selected = row == m_nSelected, hovered = row == m_nHover && !selected;
    if (selected) p.fillRect(r, QColor(143, 214, 172));
    else if (hovered) p.fillRect(r, QColor(214, 235, 218));
    p.setPen(selected ? Qt::white : Qt::black);
    p.setFont(CategoryFont(13));
    p.drawText(QRect(r.left() + h, r.top(), r.width() - h - 20, h), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - h - 20));
    if (qr || !selected) {
      p.setFont(CategoryFont(8));
      p.setPen((hovered || selected) ? Qt::black : QColor(182, 182, 182));
      p.drawText(QRect(r.right() - 20, r.top(), 10, h), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("▶"));
    } else {
      p.drawImage(QRect(r.right() - 18, r.top() + (h - 18) / 2, 12, 18), ac::art::Image(QStringLiteral("IDR_PNG_CHECK")));
    }
    const QRect icon(r.left() + 10, r.top() + 10, h - 20, h - 20);
    QImage img;
    if (qr) img = ac::art::Bitmap(493);
    else if (text == LoadFormatString(464)) img = ac::art::Image(QStringLiteral("IDR_PNG_BOOKMARK"));
    else if (text == LoadFormatString(407)) img = ac::art::Image(QStringLiteral("IDR_PNG_HOT"));
    else if (text == LoadFormatString(408)) img = ac::art::Image(QStringLiteral("IDR_PNG_NEW"));
    else if (m_pList) {
      // Other categories show the first picture of their group; an unknown group, or one whose
      // first is negative, leaves the icon blank.
      const ac::ClipListGroup* g = m_pList->Model().GroupByCategory(text);
      if (g && g->first >= 0) img = m_pList->Thumbnail(g->first);
    }
    if (!img.isNull()) p.drawImage(Fit(icon, img.size()), img);
    if (!selected && !hovered) {
      p.setPen(QColor(219, 219, 219));
      p.drawLine(r.left() + 5, r.bottom(), r.right() - 5, r.bottom());
    }
  }
}

// Moves arrive without a pressed button because the constructor turns mouse tracking on. Comparing
// with m_strCategory makes the list scroll once on entering a row, not on each move within it.
void CListBoxEx::mouseMoveEvent(QMouseEvent* event) {
  const int row = HitTestItem(event->position().toPoint());
  if (m_nSelected < 0 && row >= 0) {
    const QString& text = m_rows[row];
    if (text != QrRow() && text != m_strCategory) {
      if (m_pList) m_pList->ScrollToCategory(text, false);
      AC_LOG("nItem : %d / strCategory : %s / m_strCategory : %s", row, text, m_strCategory);
      m_strCategory = text;
    }
  }
  if (row != m_nHover) {
    m_nHover = row;
    update();
  }
}

void CListBoxEx::mousePressEvent(QMouseEvent* event) {
  const int row = HitTestItem(event->position().toPoint());
  m_nHover = row;
  if (row < 0) {
    update();
  } else if (row == m_nSelected) {
    // A second click takes the selection back, and hovering scrolls again.
    m_nSelected = -1;
    Release();
    update();
  } else {
    SelectCategory(m_rows[row] == QrRow(), m_rows[row]);
  }
}

void CListBoxEx::leaveEvent(QEvent*) {
  m_nHover = -1;
  // A selection keeps its range after the pointer has left; a range without one ends here.
  if (m_nSelected < 0) Release();
  update();
}

void CListBoxEx::wheelEvent(QWheelEvent* event) {
  // One step is 120 units, and turning up lowers m_nTop: 240 takes it from 5 to 3. The limit is
  // the last row, which can thus stand at the top.
  const int steps = event->angleDelta().y() / 120;
  m_nTop = std::clamp(m_nTop - steps, 0, std::max(0, int(m_rows.size()) - 1));
  update();
}
