/*
 * Shows either a mask list with turn and mirror buttons or the outline controls, and passes the
 * user's choices to the editor. The entry in m_pGroup decides which set is visible, so a change of
 * entry needs RecalcLayout and UpdateControlState after it. Outline input first updates the m_line
 * members and the paired controls, then SetOutline gathers them through Outline() and sends them
 * to the scope in force at that moment. SetLineInfo runs the other way, from given values into the
 * members and controls, without calling the editor.
 */
#include "panels/FrameSubViewMask.h"

#include "panels/MaskListCtrl.h"
#include "panels/PanelCommon.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>

namespace {

// Both sliders use this range, and QSlider cuts values set on it to fit.
constexpr int kSliderMin = 5;
constexpr int kSliderMax = 300;

// Draws a line style item: its name and its picture at (57, 8 or 5).
class LineStyleDelegate : public QStyledItemDelegate {
public:
  explicit LineStyleDelegate(CImageCombobox* box) : QStyledItemDelegate(box), m_box(box) {}
  // Takes text and pictures from Items() by row number, not from the model, so rows must be added
  // with AddItem to keep the two in step. A row without an entry is left undrawn.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& items = m_box->Items();
    if (index.row() < 0 || std::size_t(index.row()) >= items.size()) return;
    const CImageCombobox::ComboData& d = items[std::size_t(index.row())];
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, Qt::white);
    QFont font(d.text);
    font.setPixelSize(12);
    p->setFont(font);
    p->setPen(selected ? QColor(150, 0, 0) : Qt::black);
    p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, d.text);
    // A selected row without a picture of its own for that state falls back to the normal one; 0
    // in both draws text alone.
    const int id = selected && d.selectedPicture ? d.selectedPicture : d.picture;
    if (id) {
      const QImage picture = ac::art::Bitmap(id);
      // The offset depends on d.picture, not on the id drawn, so the line does not jump when row
      // 963 changes to its selected picture. The width is stretched to 150 while the height stays
      // the picture's own.
      p->drawImage(QRect(option.rect.left() + 57, option.rect.top() + (d.picture == 963 ? 8 : 5), 150,
                         picture.height()),
                   picture);
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(230, 18); }

private:
  CImageCombobox* m_box;
};

}  // namespace

CImageCombobox::CImageCombobox(QWidget* parent) : QComboBox(parent) { setItemDelegate(new LineStyleDelegate(this)); }

// Empty text is refused with -1 before either store is touched; otherwise one entry goes into the
// box and one into m_items, and the shared row number is returned.
int CImageCombobox::AddItem(const QString& text, int picture, int selectedPicture) {
  if (text.isEmpty()) return -1;
  addItem(text.left(23));
  m_items.push_back({text.left(23), picture, selectedPicture});
  return count() - 1;
}

CFrameSubViewMask::CFrameSubViewMask(QWidget* parent, ac::IMaskPanelEditor* editor,
                                     std::function<ac::ApplyScope()> scope)
    : CxSkinView(parent), m_pEditor(editor), m_scope(std::move(scope)) {
  setObjectName(QStringLiteral("CFrameSubViewMask"));
  // The id becomes the object name, which is how Control(id) finds the widget.
  auto button = [this](int id, unsigned n, unsigned pr, unsigned h, unsigned d) {
    auto* b = new CxSkinButton(this);
    b->setObjectName(QString::number(id));
    b->SetSkin(n, pr, h, d, 0, 1, 4);
    return b;
  };
  m_pGroup = new QComboBox(this);
  m_pGroup->setObjectName(QStringLiteral("1097"));
  m_pList = new CFrameMaskListCtrl(this);
  m_pRotate = button(1150, 611, 610, 612, 0);
  m_pFlipH = button(1151, 601, 600, 602, 0);
  m_pFlipV = button(1152, 604, 603, 605, 0);
  m_pLineStyle = new CImageCombobox(this);
  m_pLineStyle->setObjectName(QStringLiteral("1209"));
  m_pLineStyle->AddItem(LoadFormatString(549), 0, 0);
  m_pLineStyle->AddItem(LoadFormatString(469), 963, 964);
  m_pLineStyle->AddItem(LoadFormatString(470), 965, 966);
  m_pLineStyle->setCurrentIndex(0);
  m_pOutside = button(1205, 990, 991, 992, 993);
  m_pInside = button(1206, 986, 987, 988, 989);
  // Matches the initial m_linePos of 0; 1 stands for outside.
  m_pInside->SetCheck(1);
  m_pColourButton = button(1026, 643, 642, 644, 896);
  m_pColour = new QLineEdit(ac::FormatColourText(m_lineColor), this);
  m_pColour->setObjectName(QStringLiteral("1157"));
  auto slider = [this](int id, float value) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QString::number(id));
    s->setRange(kSliderMin, kSliderMax);
    s->setPageStep(10);
    s->setValue(int(value));
    return s;
  };
  m_pWidth = slider(1233, m_lineDepth);
  m_pSpacing = slider(1234, m_linePadding);
  m_pWidthEdit = new QLineEdit(QString::number(int(m_lineDepth)), this);
  m_pWidthEdit->setObjectName(QStringLiteral("1207"));
  m_pSpacingEdit = new QLineEdit(QString::number(int(m_linePadding)), this);
  m_pSpacingEdit->setObjectName(QStringLiteral("1212"));
  m_pWidthReset = button(1235, 608, 607, 609, 606);
  m_pSpacingReset = button(1236, 608, 607, 609, 606);
  // The picture buttons say what they do.
  m_pRotate->setToolTip(LoadFormatString(227));
  m_pFlipH->setToolTip(LoadFormatString(64501));
  m_pFlipV->setToolTip(LoadFormatString(64502));
  m_pOutside->setToolTip(LoadFormatString(64505));
  m_pInside->setToolTip(LoadFormatString(64506));
  m_pColourButton->setToolTip(LoadFormatString(64507));
  m_pWidthReset->setToolTip(LoadFormatString(64504));
  m_pSpacingReset->setToolTip(LoadFormatString(64504));
  m_pColourLabel = new QLabel(QStringLiteral("色"), this);
  m_pWidthLabel = new QLabel(QStringLiteral("太さ"), this);
  m_pSpacingLabel = new QLabel(QStringLiteral("間隔"), this);
  // Enter in these three fields is caught by eventFilter, which calls the matching handler.
  for (QLineEdit* e : {m_pColour, m_pWidthEdit, m_pSpacingEdit}) e->installEventFilter(this);

  // activated comes from a user's choice and not from setCurrentIndex, so SetMaskGroups has to do
  // the same steps itself.
  connect(m_pGroup, &QComboBox::activated, this, [this](int index) {
    if (!IsOutlinePage() && index >= 0) SetMaskImageList(index);
    RecalcLayout();
    UpdateControlState();
    if (parentWidget()) parentWidget()->update();
  });
  connect(m_pRotate, &QAbstractButton::clicked, this, [this] { OnTurnButton(1150); });
  connect(m_pFlipH, &QAbstractButton::clicked, this, [this] { OnTurnButton(1151); });
  connect(m_pFlipV, &QAbstractButton::clicked, this, [this] { OnTurnButton(1152); });
  connect(m_pList, &CFrameMaskListCtrl::MaskChosen, this, [this](const ac::MaskItem& item) { OnUserSetMask(item); });
  connect(m_pLineStyle, &QComboBox::activated, this, [this](int) {
    SetOutline(true);
    UpdateControlState();
  });
  // The pair is set by hand so that exactly one button stays down, even when the pressed one is
  // clicked again.
  connect(m_pOutside, &QAbstractButton::clicked, this, [this] {
    m_pOutside->SetCheck(1);
    m_pInside->SetCheck(0);
    m_linePos = 1;
    SetOutline(true);
  });
  connect(m_pInside, &QAbstractButton::clicked, this, [this] {
    m_pInside->SetCheck(1);
    m_pOutside->SetCheck(0);
    m_linePos = 0;
    SetOutline(true);
  });
  connect(m_pColourButton, &QAbstractButton::clicked, this, [this] {
    // COLORREF keeps red in the lowest byte. The initial 0x8186F4 gives red 0xF4 (244), green 0x86
    // (134) and blue 0x81 (129); the chosen colour is packed back in the same order.
    const QColor start(int(m_lineColor & 0xFF), int((m_lineColor >> 8) & 0xFF), int((m_lineColor >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, this);
    if (!chosen.isValid()) return;
    m_lineColor = COLORREF(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    m_pColour->setText(ac::FormatColourText(m_lineColor));
    SetOutline(true);
  });
  for (bool width : {true, false}) {
    QSlider* s = width ? m_pWidth : m_pSpacing;
    // Steps of a drag are sent with record false and its release with true.
    connect(s, &QSlider::sliderMoved, this, [this, width] { OnSlider(width, false); });
    connect(s, &QSlider::sliderReleased, this, [this, width] { OnSlider(width, true); });
    // Covers steps made without dragging, such as arrow keys and page steps. Qt emits
    // actionTriggered before value() is updated, so the call is queued; made directly, OnSlider
    // would read the old value.
    connect(s, &QSlider::actionTriggered, this, [this, s, width](int action) {
      if (action != QAbstractSlider::SliderMove && !s->isSliderDown())
        QMetaObject::invokeMethod(this, [this, width] { OnSlider(width, true); }, Qt::QueuedConnection);
    });
  }
  connect(m_pWidthReset, &QAbstractButton::clicked, this, [this] { OnResetButton(true); });
  connect(m_pSpacingReset, &QAbstractButton::clicked, this, [this] { OnResetButton(false); });
  // Until groups arrive this is the sole entry, so the panel starts with the outline controls
  // showing.
  m_pGroup->addItem(LoadFormatString(357));
  RecalcLayout();
  UpdateControlState();
}

CFrameSubViewMask::~CFrameSubViewMask() = default;

// Null when no child carries that id as its name.
QWidget* CFrameSubViewMask::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

// Compares the entry's text, not its position, so it holds with any number of groups before it.
bool CFrameSubViewMask::IsOutlinePage() const { return m_pGroup->currentText() == LoadFormatString(357); }

int CFrameSubViewMask::GetMaskData(bool online, const QString& urlMask) {
  if (m_bGroupsLoaded) return 1;
  // Set before loading, so a load that yields no groups is not repeated on the next call.
  m_bGroupsLoaded = true;
  const QString copy = GetDataPath(12) + u'/' + LoadFormatString(403);
  SetMaskGroups(ac::LoadMaskGroups(online, urlMask, copy));
  return 1;
}

// Replaces the catalogue and refills the box. With no groups, the outline entry is alone and
// becomes current, so the panel shows the outline controls.
void CFrameSubViewMask::SetMaskGroups(std::vector<ST_XML_MASK_GROUP> groups) {
  m_groups = std::move(groups);
  m_pGroup->clear();
  // Groups are added in order and the outline entry after them, so an index in the box is also an
  // index in m_groups; the activated handler relies on this.
  for (const auto& g : m_groups) m_pGroup->addItem(QString::fromUtf16(g.szTitle));
  m_pGroup->addItem(LoadFormatString(357));
  if (!m_groups.empty()) {
    m_pGroup->setCurrentIndex(0);
    SetMaskImageList(0);
  }
  RecalcLayout();
  UpdateControlState();
}

void CFrameSubViewMask::SetMaskImageList(int group) {
  // A group out of range or without masks leaves the list as it was.
  if (group < 0 || std::size_t(group) >= m_groups.size() || m_groups[std::size_t(group)].masks.empty()) return;
  // The old entries go before the list is pointed at another group. What it receives is the
  // address of an element of m_groups, not a copy.
  m_pList->RemoveAll();
  m_pList->SetMaskFileInfo(&m_groups[std::size_t(group)]);
  m_pList->ReplaceStyle(m_nSide);
  m_pList->InitPhotoList();
}

void CFrameSubViewMask::SetPanelLayout(int sideColumn) {
  // Any value other than 0 counts as the side column.
  m_nSide = sideColumn ? 1 : 0;
  RecalcLayout();
}

void CFrameSubViewMask::resizeEvent(QResizeEvent*) {
  if (width() > 0 && height() > 0) RecalcLayout();
}

// Sets visibility as well as positions. The turn and mirror buttons stay visible on both pages;
// the list and the outline controls take turns.
void CFrameSubViewMask::RecalcLayout() {
  const QRect c = rect();
  if (c.isEmpty()) return;
  // QRect::right() and bottom() name the last pixel inside, so one is added to get edges from
  // which widths can be subtracted: a page 200 wide has R = 200, not 199.
  const int L = c.left(), T = c.top(), R = c.right() + 1, B = c.bottom() + 1;
  m_pGroup->setGeometry(L + 10, T + 10, 120, 22);
  m_pRotate->setGeometry(L + 10, T + 40, 26, 26);
  m_pFlipH->setGeometry(L + 42, T + 40, 26, 26);
  m_pFlipV->setGeometry(L + 74, T + 40, 26, 26);
  const bool outline = IsOutlinePage();
  const std::vector<QWidget*> outlineControls = {m_pLineStyle, m_pOutside,  m_pInside,     m_pColourLabel,
                                                 m_pColourButton, m_pColour, m_pWidthLabel, m_pWidth,
                                                 m_pWidthEdit, m_pWidthReset, m_pSpacingLabel, m_pSpacing,
                                                 m_pSpacingEdit, m_pSpacingReset};
  for (QWidget* w : outlineControls) w->setVisible(outline);
  m_pList->setVisible(!outline);
  // In the side column the list lies below the buttons from y 76; in the bottom row it lies to
  // their right from x 150.
  if (!outline) {
    if (m_nSide)
      m_pList->setGeometry(L, T + 76, R - L - 13, B - T - 76);
    else
      m_pList->setGeometry(L + 150, T, R - L - 150, B - T - 13);
    m_pList->ReplaceStyle(m_nSide);
    return;
  }
  struct Place {
    QWidget* w;
    QRect side, bottom;
  };
  // Each control has a rectangle for the side column and one for the bottom row. Side sliders
  // stretch with the panel and end where their number field begins: at width 200, the slider
  // starts at 10, is 150 wide and ends at 160, which is R - 40.
  const std::vector<Place> places = {
      {m_pLineStyle, {L + 10, T + 86, 120, 22}, {L + 160, T + 6, 120, 22}},
      {m_pOutside, {L + 10, T + 119, 110, 23}, {L + 160, T + 33, 110, 23}},
      {m_pInside, {L + 10, T + 150, 110, 23}, {L + 160, T + 58, 110, 23}},
      {m_pColourLabel, {L + 10, T + 193, 25, 20}, {L + 300, T + 6, 25, 20}},
      {m_pColourButton, {L + 37, T + 193, 20, 20}, {L + 327, T + 6, 20, 20}},
      {m_pColour, {L + 59, T + 193, 65, 20}, {L + 349, T + 6, 65, 20}},
      {m_pWidthLabel, {L + 10, T + 223, 25, 20}, {L + 300, T + 30, 25, 20}},
      {m_pWidth, {L + 10, T + 244, R - L - 50, 17}, {L + 327, T + 30, 87, 20}},
      {m_pWidthEdit, {R - 40, T + 244, 30, 17}, {L + 416, T + 30, 30, 20}},
      {m_pWidthReset, {R - 46, T + 225, 36, 17}, {L + 448, T + 32, 36, 17}},
      {m_pSpacingLabel, {L + 10, T + 271, 25, 17}, {L + 300, T + 51, 25, 17}},
      {m_pSpacing, {L + 10, T + 292, R - L - 50, 17}, {L + 327, T + 51, 87, 17}},
      {m_pSpacingEdit, {R - 40, T + 292, 30, 17}, {L + 416, T + 51, 30, 17}},
      {m_pSpacingReset, {R - 46, T + 273, 36, 17}, {L + 448, T + 53, 36, 17}},
  };
  // Comes before the labels are resized, since that step starts from the width given here.
  for (const Place& p : places) p.w->setGeometry(m_nSide ? p.side : p.bottom);
  // The titles keep their words whole in the interface font.
  for (QLabel* label : {m_pColourLabel, m_pWidthLabel, m_pSpacingLabel})
    label->resize(ac::TextWidthFor(*label, label->text(), label->width()), label->height());
}

// Must follow a change of group entry or line style, as ac::ControlState decides from these two
// alone which controls are enabled.
void CFrameSubViewMask::UpdateControlState() {
  const ac::MaskPanelState s = ac::ControlState(IsOutlinePage(), m_pLineStyle->currentIndex());
  for (QWidget* w : {static_cast<QWidget*>(m_pRotate), static_cast<QWidget*>(m_pFlipH), static_cast<QWidget*>(m_pFlipV)})
    w->setEnabled(s.maskButtons);
  m_pLineStyle->setEnabled(s.lineStyle);
  m_pOutside->setEnabled(s.position);
  m_pInside->setEnabled(s.position);
  m_pColourButton->setEnabled(s.colour);
  m_pWidth->setEnabled(s.width);
  m_pSpacing->setEnabled(s.spacing);
}

// Fills the panel without sending anything back: setCurrentIndex and setValue do not emit the
// signals connected to SetOutline. Values are clamped first, so the members and controls start
// from the same set.
void CFrameSubViewMask::SetLineInfo(const ac::OutlineValues& given) {
  const ac::OutlineValues v = ac::ClampOutline(given);
  m_pLineStyle->setCurrentIndex(v.lineStyle);
  m_linePos = v.linePos;
  m_pOutside->SetCheck(v.linePos == 1);
  m_pInside->SetCheck(v.linePos == 0);
  m_lineColor = v.lineColor;
  m_pColour->setText(ac::FormatColourText(v.lineColor));
  m_lineDepth = v.lineDepth;
  m_linePadding = v.linePadding;
  // The controls show whole numbers while the members keep the fraction: a clamped depth of 12.5
  // appears as 12, and Outline() still starts from 12.5.
  m_pWidth->setValue(int(v.lineDepth));
  m_pSpacing->setValue(int(v.linePadding));
  m_pWidthEdit->setText(QString::number(int(v.lineDepth)));
  m_pSpacingEdit->setText(QString::number(int(v.linePadding)));
  UpdateControlState();
}

// Reads width and spacing from the members rather than the sliders, which would lose fractions. An
// index of -1, meaning no current item, becomes style 0.
ac::OutlineValues CFrameSubViewMask::Outline() const {
  ac::OutlineValues v;
  v.lineStyle = std::max(0, m_pLineStyle->currentIndex());
  v.linePos = m_linePos;
  v.lineColor = m_lineColor;
  v.lineDepth = m_lineDepth;
  v.linePadding = m_linePadding;
  return ac::ClampOutline(v);
}

// The scope is asked for at each choice, so the check boxes count as they stand now; without a
// scope function the selected photo is meant. The two wide scopes need no selected photo. The
// choice is noted in m_nLastMask even when it ends in the message.
void CFrameSubViewMask::OnUserSetMask(const ac::MaskItem& item) {
  if (!m_pEditor) return;
  m_nLastMask = item.nResourceID;
  const ac::ApplyScope scope = m_scope ? m_scope() : ac::ApplyScope::Selected;
  if (scope == ac::ApplyScope::AllPages)
    m_pEditor->SetMaskAll(true, item.nResourceID, item.strType, item.rtMask);
  else if (scope == ac::ApplyScope::Spread)
    m_pEditor->SetMaskAll(false, item.nResourceID, item.strType, item.rtMask);
  else if (m_pEditor->HasSelectedPhoto())
    m_pEditor->SetMask(item.nResourceID, item.strType, item.rtMask);
  else
    ac::ShowMessage(LoadFormatString(526), ac::MB_OK);
}

// Works on the selected photo and does not look at the scope. A selected photo is required, and
// mask index 0 is refused with a message; an id other than 1150 and 1151 mirrors vertically.
void CFrameSubViewMask::OnTurnButton(int id) {
  if (!m_pEditor || !m_pEditor->HasSelectedPhoto()) {
    ac::ShowMessage(LoadFormatString(526), ac::MB_OK);
    return;
  }
  if (m_pEditor->SelectedMaskIndex() == 0) {
    ac::ShowMessage(LoadFormatString(519), ac::MB_OK);
    return;
  }
  if (id == 1150) m_pEditor->RotateMask();
  else if (id == 1151) m_pEditor->FlipMaskH();
  else m_pEditor->FlipMaskV();
}

void CFrameSubViewMask::OnColourEntered() {
  const std::optional<COLORREF> colour = ac::ParseColourText(m_pColour->text());
  // Text that does not parse is cleared away, while m_lineColor keeps the colour in use.
  if (!colour) {
    ac::ShowMessage(LoadFormatString(478), ac::MB_OK);
    m_pColour->clear();
    return;
  }
  m_lineColor = *colour;
  m_pColour->setText(ac::FormatColourText(m_lineColor, true));
  SetOutline(true);
}

void CFrameSubViewMask::OnNumberEntered(bool width) {
  QLineEdit* edit = width ? m_pWidthEdit : m_pSpacingEdit;
  // Enter in an empty field does nothing and shows no message.
  if (edit->text().isEmpty()) return;
  const std::optional<float> value = ac::ParseOutlineNumber(edit->text());
  // A number outside the slider's range, or none, is said so; the value in use comes back.
  bool number = false;
  const double typed = edit->text().trimmed().toDouble(&number);
  if (!value || !number || typed < double(ac::kMinOutlineValue) || typed > double(ac::kMaxOutlineValue)) {
    ac::ShowMessage(LoadFormatString(355, int(ac::kMinOutlineValue), int(ac::kMaxOutlineValue)), ac::MB_OK | ac::MB_TOPMOST);
    // Puts back the value in use and selects it, so the next typing replaces it.
    edit->setText(QString::number(int(width ? m_lineDepth : m_linePadding)));
    edit->selectAll();
    edit->setFocus();
    return;
  }
  (width ? m_lineDepth : m_linePadding) = *value;
  (width ? m_pWidth : m_pSpacing)->setValue(int(*value));
  SetOutline(true);
}

void CFrameSubViewMask::OnSlider(bool width, bool finished) {
  QSlider* s = width ? m_pWidth : m_pSpacing;
  // During a drag, sliderMoved is emitted before value() has followed, so the position is read
  // instead; once the slider is released, value() is current.
  const int value = s->isSliderDown() ? s->sliderPosition() : s->value();
  (width ? m_lineDepth : m_linePadding) = float(value);
  (width ? m_pWidthEdit : m_pSpacingEdit)->setText(QString::number(value));
  SetOutline(finished);
}

void CFrameSubViewMask::OnResetButton(bool width) {
  // The same 10 and 20 that the members start with.
  const float value = width ? 10.0f : 20.0f;
  (width ? m_lineDepth : m_linePadding) = value;
  (width ? m_pWidth : m_pSpacing)->setValue(int(value));
  (width ? m_pWidthEdit : m_pSpacingEdit)->setText(QString::number(int(value)));
  SetOutline(true);
}

// Sends the whole outline, not just the value that changed. The arguments differ from SetMaskAll:
// here record comes first and the flag for all pages second. With the scope on the selected photo
// and none selected, a message is shown instead.
void CFrameSubViewMask::SetOutline(bool record) {
  if (!m_pEditor) {
    AC_LOG("Invalide Parameter");
    return;
  }
  const ac::OutlineValues v = Outline();
  const ac::ApplyScope scope = m_scope ? m_scope() : ac::ApplyScope::Selected;
  if (scope == ac::ApplyScope::AllPages)
    m_pEditor->SetOutlineAll(record, true, v);
  else if (scope == ac::ApplyScope::Spread)
    m_pEditor->SetOutlineAll(record, false, v);
  else if (m_pEditor->HasSelectedPhoto())
    m_pEditor->SetOutline(record, v);
  else
    ac::ShowMessage(LoadFormatString(440), ac::MB_OK);
}

bool CFrameSubViewMask::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt has separate codes for the main key (Return) and the keypad key (Enter). Returning true
    // keeps the key from going on to the field; other keys pass through.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == m_pColour) {
        OnColourEntered();
        return true;
      }
      if (watched == m_pWidthEdit || watched == m_pSpacingEdit) {
        OnNumberEntered(watched == m_pWidthEdit);
        return true;
      }
    }
  }
  return CxSkinView::eventFilter(watched, event);
}

void CFrameSubViewMask::OnDraw(QPainter& painter) {
  CxSkinView::OnDraw(painter);
  const QColor grey(0xC6, 0xC6, 0xC6);
  // A grey line with a white one below it reads as a groove. Both lie just above y: for y 76 they
  // are drawn at 74 and 75.
  auto horizontal = [&](int y) {
    painter.setPen(grey);
    painter.drawLine(0, y - 2, width(), y - 2);
    painter.setPen(Qt::white);
    painter.drawLine(0, y - 1, width(), y - 1);
  };
  auto vertical = [&](int x) {
    painter.setPen(grey);
    painter.drawLine(x, 0, x, height());
    painter.setPen(Qt::white);
    painter.drawLine(x + 1, 0, x + 1, height());
  };
  if (m_nSide) {
    // On the outline page the list is hidden, and the fixed 76 keeps the groove at the height
    // where the list would begin.
    horizontal(m_pList->isVisible() ? m_pList->y() : 76);
    if (m_pColourButton->isVisible()) horizontal(m_pColourButton->y() - 9);
  } else {
    // With the list at x 150, grey falls on 148 and white on 149. On the outline page the style
    // box ends at 279, so the second groove lies at 290 and 291, before the colour label at 300.
    vertical((m_pList->isVisible() ? m_pList->x() : 150) - 2);
    if (m_pLineStyle->isVisible()) vertical(m_pLineStyle->geometry().right() + 11);
  }
}
