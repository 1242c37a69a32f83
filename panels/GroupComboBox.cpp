/*
 * An editable font box whose rows mirror the rows of m_groups: group titles drawn as pictures, and
 * faces drawn in their own font. Rebuild copies the rows from m_groups, the delegate reads the
 * roles set there, and OnSelChange moves a selection off a title. PickRow records a face as
 * recently used and rebuilds. m_bTyping is set by key and input method events and holds back
 * ShowFaceFromStart, so the caret is not moved while someone types.
 */
#include "panels/GroupComboBox.h"

#include "platform/Art.h"
#include "platform/Fonts.h"
#include "services/core/StringTable.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

constexpr int kTitleHeight = 35;
constexpr int kFaceHeight = 20;
// Set per row in Rebuild and read by the delegate for row height and drawing.
constexpr int kRoleTitle = Qt::UserRole + 1;
constexpr int kRoleTrueType = Qt::UserRole + 2;

class FontRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {option.rect.width(), index.data(kRoleTitle).toBool() ? kTitleHeight : kFaceHeight};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    p->fillRect(r, Qt::white);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.data(kRoleTitle).toBool()) {
      // A title row's text is the name of its picture, not words to show.
      const QImage title = ac::art::Image(text);
      p->drawImage(QPoint(r.left(), r.top() + 7), title);
      return;
    }
    if (index.data(kRoleTrueType).toBool())
      p->drawImage(QRect(r.left() + 10, r.top() + (r.height() - 16) / 2, 16, 16), ac::art::Bitmap(731));
    const bool selected = option.state & QStyle::State_Selected;
    QFont f = ac::FaceFont(text);
    f.setPixelSize(12);
    f.setBold(selected);
    p->setFont(f);
    p->setPen(selected ? QColor(150, 0, 0) : Qt::black);
    // Text starts at 30 with or without the icon, which ends at 26, so the names line up.
    p->drawText(QRect(r.left() + 30, r.top(), r.width() - 30, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
};

}  // namespace

CGroupComboBox::CGroupComboBox(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("1035"));
  setEditable(true);
  // Typed text must not become a row, as that would break the match between box rows and m_groups
  // rows.
  setInsertPolicy(QComboBox::NoInsert);
  setItemDelegate(new FontRowDelegate(this));
  connect(this, &QComboBox::editTextChanged, this, &CGroupComboBox::ShowFaceFromStart);
  // A face chosen ends the typing.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
    m_bTyping = false;
    ShowFaceFromStart();
  });
  if (lineEdit()) lineEdit()->installEventFilter(this);
  connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &CGroupComboBox::OnSelChange);
  m_groups.mayList = [this](ST_FONT_INFO* f) { return m_resources.AddResource(true, f); };
}

void CGroupComboBox::FillFontList(const QString& catalogueUrl) {
  // Stored before filling, since the mayList check goes through m_resources.
  m_resources.m_strCatalogueUrl = catalogueUrl;
  FillFrom(ac::LoadRecentlyUsedFonts(), FontTable(), ac::InstalledFaces());
}

void CGroupComboBox::FillFrom(const FontInfoList& recent, const FontInfoList& table,
                              const std::vector<ac::InstalledFace>& installed) {
  m_groups = ac::FontGroups{};
  // The fresh FontGroups has lost the function set in the constructor, so it is set again before
  // Fill.
  m_groups.mayList = [this](ST_FONT_INFO* f) { return m_resources.AddResource(true, f); };
  m_groups.Fill(recent, table, installed);
  Rebuild();
}

void CGroupComboBox::Rebuild() {
  // clear() and addItem() change the current index; the flag keeps OnSelChange from acting on a
  // half-filled box. The typed text is saved and put back for the same reason.
  m_bRebuilding = true;
  const QString current = currentText();
  clear();
  for (int row = 0; row < m_groups.RowCount(); ++row) {
    addItem(m_groups.RowText(row));
    const ST_FONT_INFO* f = m_groups.GetFontInfoAt(row);
    // A row without font info is a title.
    setItemData(row, f == nullptr, kRoleTitle);
    setItemData(row, f && f->dwFontType == 4, kRoleTrueType);
  }
  setEditText(current);
  m_bRebuilding = false;
}

void CGroupComboBox::OnSelChange(int row) {
  if (m_bRebuilding || row < 0 || !m_groups.GetGroupAt(row)) return;
  // The last arrow key gives the direction, so moving up passes a title upwards. setCurrentIndex
  // enters this slot again, and it ends once SkipTitle returns the row it was given.
  const int to = m_groups.SkipTitle(row, m_nDirection);
  if (to != row) setCurrentIndex(to);
}

// Returns false, with the recent list unchanged, for a title row or when AddResource refuses.
// After success the rows have been rebuilt, so the caller's row number may mean another face.
bool CGroupComboBox::PickRow(int row) {
  ST_FONT_INFO* f = m_groups.GetFontInfoAt(row);
  if (!f) return false;
  if (!m_resources.AddResource(false, f)) return false;
  // f points into m_groups, which the next call changes, so a copy is passed.
  const ST_FONT_INFO copy = *f;
  m_groups.AddRecentlyItem(copy);
  ac::SaveRecentlyUsedFonts(m_groups.RecentList());
  Rebuild();
  setCurrentIndex(1);
  return true;
}

void CGroupComboBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      m_nDirection = event->key() == Qt::Key_Up ? -1 : 1;
      // With the list closed, an arrow opens it and leaves the face as it is.
      if (!view()->isVisible()) {
        showPopup();
        return;
      }
      break;
    case Qt::Key_PageUp:
    case Qt::Key_End:
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (view()->isVisible()) {
        // Closing also ends the typing state, so the text set next is shown from its start. With
        // no face matching the prefix, the index stays.
        hidePopup();
        const int row = m_groups.FindPrefix(currentText());
        if (row >= 0) setCurrentIndex(row);
        // setCurrentIndex does not emit activated, so it is emitted here for those waiting on a
        // choice.
        emit activated(currentIndex());
        return;
      }
      break;
    default:
      // The field is the box's focus proxy: a key goes to the box, which
      // hands it on to the field past the field's own event filters.
      m_bTyping = true;
      break;
  }
  QComboBox::keyPressEvent(event);
}

void CGroupComboBox::inputMethodEvent(QInputMethodEvent* event) {
  m_bTyping = true;  // a face composed with the input method (handed on to the field as a key is)
  QComboBox::inputMethodEvent(event);
}

void CGroupComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Left (not for its own list), the box shows its face from the start again.
  if (!m_bTyping || event->reason() == Qt::PopupFocusReason) return;
  m_bTyping = false;
  ShowFaceFromStart();
}

void CGroupComboBox::wheelEvent(QWheelEvent* event) {
  // A closed box does not change its face under a passing wheel.
  if (!view()->isVisible()) {
    // An ignored wheel event goes on to the parent, which can scroll with it.
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

void CGroupComboBox::ShowFaceFromStart() {
  QLineEdit* edit = lineEdit();
  if (!edit || m_bTyping) return;  // the caret stays where the customer types
  const int length = int(edit->text().size());
  // A chosen name stays selected, to be typed over, with the caret at its start.
  if (edit->hasSelectedText() && edit->selectionLength() == length) edit->setSelection(length, -length);
  else edit->setCursorPosition(0);
}

void CGroupComboBox::hidePopup() {
  QComboBox::hidePopup();
  m_bTyping = false;
  ShowFaceFromStart();
}

// Just notes the typing state; the event itself goes on to QComboBox.
bool CGroupComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit()) {
    // A key or a composition sent to the field itself (not through the box).
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) m_bTyping = true;
    else if (event->type() == QEvent::FocusOut) m_bTyping = false;
  }
  return QComboBox::eventFilter(watched, event);
}

void CGroupComboBox::showPopup() {
  // The list may be twice as wide as the box but stops at the parent's right edge: a box 120 wide
  // at x 100 in a parent of 300 gets min(240, 200) = 200.
  if (parentWidget()) view()->setMinimumWidth(std::min(2 * width(), parentWidget()->width() - x()));
  QComboBox::showPopup();
}
