/*
 * Shows the selected photo's size, effect and six adjustments and turns the user's input into
 * editor commands. SetAdjust carries values from the photo to the widgets; the signals and
 * eventFilter carry them back through m_pEditor, slider input by way of m_drag. Once the signals
 * are connected, code that sets a slider itself raises the slider's programmatic property around
 * setValue, or the valueChanged handler would take the change for a user's step and send it to the
 * editor. The widget arrays follow the order of Adjustments(). RecalcLayout places the widgets and
 * OnDraw draws the group boxes from where they stand.
 */
#include "panels/PhotoEditPanel.h"

#include "model/page/ImageObj.h"
#include "panels/PanelCommon.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>

namespace {
// Titles of the adjustments in Adjustments() order.
const char16_t* const kTitles[6] = {u"明るさ", u"コントラスト", u"色温度", u"彩度", u"透明度", u"水平"};
}  // namespace

CSubViewPhotoEdit::CSubViewPhotoEdit(QWidget* parent) : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewPhotoEdit"));
  auto label = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    return l;
  };
  m_lblSize = {label(QStringLiteral("横")), label(QStringLiteral("px")), label(QStringLiteral("縦")),
               label(QStringLiteral("px"))};
  m_edWidth = new QLineEdit(this);
  m_edWidth->setObjectName(QStringLiteral("1074"));
  m_edHeight = new QLineEdit(this);
  m_edHeight->setObjectName(QStringLiteral("1075"));
  m_btnResize = new CxSkinButton(this);
  m_btnResize->SetSkin(615, 614, 616, 613, 0, 1, 4);
  m_btnRotate = new CxSkinButton(this);
  m_btnRotate->SetSkin(611, 610, 612, 0, 0, 1, 4);
  m_btnFlipH = new CxSkinButton(this);
  m_btnFlipH->SetSkin(601, 600, 602, 0, 0, 1, 4);
  m_btnFlipV = new CxSkinButton(this);
  m_btnFlipV->SetSkin(604, 603, 605, 0, 0, 1, 4);
  m_btnCrop = new CxSkinButton(this);
  m_btnCrop->setObjectName(QStringLiteral("crop"));
  m_btnCrop->SetSkin(598, 597, 599, 0, 0, 1, 4);
  const char16_t* const effects[3] = {u"オリジナル", u"白黒", u"セピア"};
  for (int i = 0; i < 3; ++i) {
    m_radEffect[size_t(i)] = new QRadioButton(QString::fromUtf16(effects[i]), this);
    // The radio's index is the effect number sent to the editor. clicked, unlike toggled, is not
    // emitted by setChecked, so SetAdjust can mark a radio without applying an effect.
    connect(m_radEffect[size_t(i)], &QRadioButton::clicked, this, [this, i] { OnEffect(i); });
  }
  m_radEffect[0]->setChecked(true);
  for (size_t i = 0; i < 6; ++i) {
    // Refers into the static table, so the lambdas below may hold it by reference after the loop
    // has ended.
    const ac::Adjustment& a = ac::Adjustments()[i];
    m_titles[i] = label(QString::fromUtf16(kTitles[i]));
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::number(a.slider));
    // The range has to come before the value: a new slider runs from 0 to 99 and would cut a reset
    // value of 100 to 99. Both are set before valueChanged is connected, so nothing is sent to the
    // editor.
    slider->setRange(a.minimum, a.maximum);
    slider->setPageStep(10);
    slider->setValue(a.reset);
    // The filter swallows arrow keys on a focused slider, so they do not step the value.
    slider->installEventFilter(this);
    m_sliders[i] = slider;
    auto* edit = new QLineEdit(QString::number(a.reset), this);
    edit->setObjectName(QString::number(a.edit));
    edit->installEventFilter(this);
    m_edits[i] = edit;
    auto* reset = new CxSkinButton(this);
    reset->setObjectName(QString::number(a.resetButton));
    reset->SetSkin(608, 607, 609, 606, 0, 1, 4);
    m_resets[i] = reset;
    connect(slider, &QSlider::sliderMoved, this, [this, &a] { ApplySlider(a, false); });
    connect(slider, &QSlider::sliderReleased, this, [this, &a] { ApplySlider(a, true); });
    // a step that is not a drag (page click, wheel) is final at once
    connect(slider, &QSlider::valueChanged, this, [this, &a, slider] {
      // A thumb held down leaves the work to sliderMoved and sliderReleased. Without this test a
      // drag would send a final call, and so an undo step, for each change of value.
      if (!slider->isSliderDown() && !slider->signalsBlocked() && slider->property("programmatic").toBool() == false)
        ApplySlider(a, true);
    });
    connect(reset, &QAbstractButton::clicked, this, [this, &a] { OnReset(a); });
  }
  // The picture buttons say what they do.
  m_btnResize->setToolTip(LoadFormatString(64500));
  m_btnRotate->setToolTip(LoadFormatString(227));
  m_btnFlipH->setToolTip(LoadFormatString(64501));
  m_btnFlipV->setToolTip(LoadFormatString(64502));
  m_btnCrop->setToolTip(LoadFormatString(64503));
  for (CxSkinButton* reset : m_resets) reset->setToolTip(LoadFormatString(64504));
  m_edWidth->installEventFilter(this);
  m_edHeight->installEventFilter(this);
  for (QWidget* w : std::initializer_list<QWidget*>{m_btnResize, m_btnRotate, m_btnFlipH, m_btnFlipV, m_btnCrop})
    w->installEventFilter(this);
  connect(m_btnResize, &QAbstractButton::clicked, this, [this] { OnResize(); });
  connect(m_btnRotate, &QAbstractButton::clicked, this, [this] { OnPhotoCommand(&ac::IPhotoEditCommands::RotateImage); });
  connect(m_btnFlipH, &QAbstractButton::clicked, this, [this] { OnPhotoCommand(&ac::IPhotoEditCommands::FlipImageH); });
  connect(m_btnFlipV, &QAbstractButton::clicked, this, [this] { OnPhotoCommand(&ac::IPhotoEditCommands::FlipImageV); });
  connect(m_btnCrop, &QAbstractButton::clicked, this, [this] { OnPhotoCommand(&ac::IPhotoEditCommands::Crop); });
  m_showTimer.setSingleShot(true);
  // Waits for the panel to be visible, asking again after 100 ms while it is not; then the null
  // argument makes SetAdjust read the selected photo.
  connect(&m_showTimer, &QTimer::timeout, this, [this] {
    if (!isVisible()) {
      m_showTimer.start(100);
      return;
    }
    SetAdjust(nullptr);
  });
  m_edWidth->setText(QString::number(m_nWidth));
  m_edHeight->setText(QString::number(m_nHeight));
  UpdateResetButtons();
  RecalcLayout();
}

CSubViewPhotoEdit::~CSubViewPhotoEdit() = default;

// The three lookups turn a control id into the widget at the same index as its table row; an id
// outside the table gives null.
QSlider* CSubViewPhotoEdit::Slider(int id) const {
  for (size_t i = 0; i < 6; ++i)
    if (ac::Adjustments()[i].slider == id) return m_sliders[i];
  return nullptr;
}
QLineEdit* CSubViewPhotoEdit::ValueEdit(int id) const {
  for (size_t i = 0; i < 6; ++i)
    if (ac::Adjustments()[i].edit == id) return m_edits[i];
  return nullptr;
}
CxSkinButton* CSubViewPhotoEdit::ResetButton(int id) const {
  for (size_t i = 0; i < 6; ++i)
    if (ac::Adjustments()[i].resetButton == id) return m_resets[i];
  return nullptr;
}

void CSubViewPhotoEdit::SetAdjust(CImageObj* obj) {
  // Null stands for the photo selected in the editor. With none selected the widgets keep what
  // they show.
  if (!obj && m_pEditor) obj = m_pEditor->SelectedPhoto();
  if (!obj) {
    AC_LOG("Invalidate Parameter");
    return;
  }
  const ac::PhotoValues v = ac::ReadPhotoValues(*obj);
  m_nWidth = v.width;
  m_nHeight = v.height;
  // Used as an index into the three radios, so a stored 5 is shown as 2 and a negative effect as
  // 0.
  m_nEffect = std::clamp(v.effect, 0, 2);
  m_edWidth->setText(QString::number(m_nWidth));
  m_edHeight->setText(QString::number(m_nHeight));
  m_radEffect[size_t(m_nEffect)]->setChecked(true);
  for (size_t i = 0; i < 6; ++i) {
    m_sliders[i]->setProperty("programmatic", true);
    m_sliders[i]->setValue(v.adjust[i]);
    m_sliders[i]->setProperty("programmatic", false);
    m_edits[i]->setText(QString::number(v.adjust[i]));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{m_radEffect[0], m_radEffect[1], m_radEffect[2], m_btnRotate,
                                                    m_btnFlipH, m_btnFlipV})
    w->setEnabled(v.hasPicture);
  m_btnCrop->setEnabled(v.hasPhoto);
  for (QSlider* s : m_sliders) s->setEnabled(v.hasPicture);
  UpdateResetButtons();
}

void CSubViewPhotoEdit::UpdateResetButtons() {
  std::array<int, 6> values{};
  for (size_t i = 0; i < 6; ++i) values[i] = m_sliders[i]->value();
  const std::array<bool, 6> live = ac::ResetButtonsEnabled(values);
  for (size_t i = 0; i < 6; ++i) m_resets[i]->setEnabled(live[i]);
}

// The adjustment must be a row of Adjustments(): the widgets found by its ids are used without a
// null test. Drags, single steps and resets all end here; a final call closes the drag.
void CSubViewPhotoEdit::ApplySlider(const ac::Adjustment& a, bool final) {
  if (!m_pEditor) return;
  QSlider* slider = Slider(a.slider);
  m_drag.Apply(a, slider->value(), final);
  UpdateResetButtons();
  ValueEdit(a.edit)->setText(QString::number(slider->value()));
  update();
}

// Tells the user when there is nothing to work on and returns true. A missing editor counts as no
// selection, so after false the callers may use m_pEditor without testing it.
bool CSubViewPhotoEdit::NoSelection() {
  if (m_pEditor && m_pEditor->SelectedPhoto()) return false;
  ac::Prompter().MessageBox(LoadFormatString(475), QString(), ac::MB_OK);
  return true;
}

void CSubViewPhotoEdit::OnPhotoCommand(void (ac::IPhotoEditCommands::*command)()) {
  if (NoSelection()) return;
  (m_pEditor->*command)();
}

void CSubViewPhotoEdit::OnReset(const ac::Adjustment& a) {
  if (NoSelection()) return;
  QSlider* slider = Slider(a.slider);
  // Holds back the valueChanged handler; the ApplySlider call below then sends the reset once.
  // Contrast at 130 goes to 100 with a single final SetCorrect.
  slider->setProperty("programmatic", true);
  slider->setValue(a.reset);
  slider->setProperty("programmatic", false);
  ApplySlider(a, true);
}

void CSubViewPhotoEdit::OnResize() {
  if (!m_pEditor || !m_pEditor->EditCartItem()) return;
  // a size that is not a whole number from 10 to 9999 stops the resize
  const std::optional<int> w = ac::ParseSize(m_edWidth->text());
  const std::optional<int> h = ac::ParseSize(m_edHeight->text());
  if (!w || !h) {
    // The width is dealt with first when both are bad. Typing 5 over a width of 300 shows the
    // message, puts 300 back and selects it for a new entry.
    QLineEdit* bad = !w ? m_edWidth : m_edHeight;
    ac::Prompter().MessageBox(LoadFormatString(355, 10, 9999), QString(), ac::MB_OK | ac::MB_TOPMOST);
    bad->setText(QString::number(!w ? m_nWidth : m_nHeight));
    bad->selectAll();
    bad->setFocus();
    return;
  }
  if (NoSelection()) return;
  CImageObj* obj = m_pEditor->SelectedPhoto();
  if (!m_pEditor->ResizeImage(*w, obj, *h)) {  // the editor records the step
    AC_LOG("Resize Failed");
    return;
  }
  m_nWidth = obj->m_rtLayout.right - obj->m_rtLayout.left;
  m_nHeight = obj->m_rtLayout.bottom - obj->m_rtLayout.top;
}

void CSubViewPhotoEdit::OnEffect(int effect) {
  if (!m_pEditor || !m_pEditor->EditCartItem()) return;
  m_nEffect = effect;
  AC_LOG("m_nEffect : %d", m_nEffect);
  if (NoSelection()) return;
  CImageObj* obj = m_pEditor->SelectedPhoto();
  if (!m_pEditor->SetEffect(obj, m_nEffect)) {  // the editor records the step
    AC_LOG("SetEffect Failed");
    return;
  }
}

void CSubViewPhotoEdit::OnEnterInValueEdit(const ac::Adjustment& a) {
  QLineEdit* edit = ValueEdit(a.edit);
  QSlider* slider = Slider(a.slider);
  bool ok = false;
  const int value = edit->text().trimmed().toInt(&ok);
  // Text that is no number is checked as one past the maximum, 151 for contrast, which must fail
  // and so yields the same range message.
  const std::optional<QString> message = ok ? ac::CheckAdjustValue(a, value) : ac::CheckAdjustValue(a, a.maximum + 1);
  if (message) {
    ac::Prompter().MessageBox(*message, QString(), ac::MB_OK | ac::MB_TOPMOST);
    edit->setText(QString::number(slider->value()));
    edit->selectAll();
    edit->setFocus();
    return;
  }
  slider->setProperty("programmatic", true);
  slider->setValue(value);
  slider->setProperty("programmatic", false);
  // Sent directly, since setValue emits nothing when the value is unchanged and the property holds
  // back the handler when it is not. The 1 marks the call as final.
  if (m_pEditor) m_pEditor->SetCorrect(value, a.correction, 1);
  UpdateResetButtons();
}

bool CSubViewPhotoEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return CxSkinView::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  AC_LOG("nID : %s", watched->objectName());
  switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
      return edit == nullptr;  // only the edits take them
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (edit == m_edWidth) {
        // Focus moves on before OnResize, which may take it back to a width that is bad; the other
        // way round the height would steal it.
        m_edHeight->setFocus();
        m_edHeight->selectAll();
        OnResize();
      } else if (edit == m_edHeight) {
        OnResize();
      } else if (edit) {
        if (const ac::Adjustment* a = ac::AdjustmentByEdit(edit->objectName().toInt())) OnEnterInValueEdit(*a);
      }
      return true;
    default:
      return CxSkinView::eventFilter(watched, event);
  }
}

void CSubViewPhotoEdit::RecalcLayout() {
  // A layout requested before the widgets are built ends here; the constructor asks for one itself
  // at its end.
  if (!m_sliders[5]) return;
  const int w = width();
  // The edits and titles grow from their laid-out widths to what they show
  // whole: a four-digit size, the longest value of each slider, the title.
  const int sizeEdit = ac::EditWidthFor(*m_edWidth, QStringLiteral("9999"), 30);
  const int px = ac::TextWidthFor(*m_lblSize[1], m_lblSize[1]->text(), 15);
  const int side = ac::TextWidthFor(*m_lblSize[0], m_lblSize[0]->text(), 15);
  // Each result is the floor for the next, so the edits share the width of the longest text, such
  // as -100, and never fall below 30.
  int valueEdit = 30;
  for (size_t i = 0; i < 6; ++i) {
    const ac::Adjustment& a = ac::Adjustments()[i];
    for (int v : {a.minimum, a.maximum}) valueEdit = ac::EditWidthFor(*m_edits[i], QString::number(v), valueEdit);
  }
  // the effect buttons: their mark and their word
  const int designedEffects[3] = {82, 43, 60};
  int effectWidth[3];
  for (size_t i = 0; i < 3; ++i)
    effectWidth[i] = std::max(designedEffects[i], m_radEffect[i]->sizeHint().width());
  auto titleWidth = [this](std::initializer_list<size_t> rows, int designed) {
    for (size_t i : rows) designed = ac::TextWidthFor(*m_titles[i], m_titles[i]->text(), designed);
    return designed;
  };
  // index in Adjustments(): 0 brightness, 1 contrast, 2 temperature, 3 saturation, 4 transparency, 5 straighten
  if (ac::PanelVertical()) {
    const int a = 11;
    const int pxLeft = 43 + sizeEdit + 2;
    m_lblSize[0]->setGeometry(26, a + 10, side, 20);
    m_edWidth->setGeometry(43, a + 10, sizeEdit, 20);
    m_lblSize[1]->setGeometry(pxLeft, a + 10, px, 20);
    m_lblSize[2]->setGeometry(26, a + 35, side, 20);
    m_edHeight->setGeometry(43, a + 35, sizeEdit, 20);
    m_lblSize[3]->setGeometry(pxLeft, a + 35, px, 20);
    // At the laid-out widths pxLeft is 43 + 30 + 2 = 75 and 75 + 15 + 9 = 99, the fixed place; an
    // edit of 40 moves the button to 109.
    m_btnResize->setGeometry(std::max(99, pxLeft + px + 9), a + 26, 36, 19);
    m_btnRotate->setGeometry(26, a + 66, 26, 26);
    m_btnFlipH->setGeometry(57, a + 66, 26, 26);
    m_btnFlipV->setGeometry(88, a + 66, 26, 26);
    m_btnCrop->setGeometry(119, a + 66, 26, 26);
    m_radEffect[0]->setGeometry(26, a + 112, effectWidth[0], 20);
    m_radEffect[1]->setGeometry(26, a + 137, effectWidth[1], 20);
    m_radEffect[2]->setGeometry(26 + effectWidth[1] + 2, a + 137, effectWidth[2], 20);
    // Screen order from the top: transparency (index 4) comes first, under the effects, and
    // straighten last. At k = 0 the row starts at 11 + 162 = 173.
    const int order[6] = {4, 0, 1, 2, 3, 5};
    const int rows[6] = {162, 221, 273, 325, 377, 429};
    for (int k = 0; k < 6; ++k) {
      const size_t i = size_t(order[k]);
      const int y = a + rows[k];
      // the title has its own line, up to the reset button
      m_titles[i]->setGeometry(26, y, std::max(55, w - 52 - 4 - 26), 20);
      m_resets[i]->setGeometry(w - 52, y + 2, 36, 17);
      m_edits[i]->setGeometry(w - 16 - valueEdit, y + 22, valueEdit, 17);
      // Runs from 16 to 4 pixels before the edit: a width of 200 with an edit of 30 leaves 134. A
      // panel too narrow gets 0, not a negative width.
      m_sliders[i]->setGeometry(16, y + 22, std::max(0, w - 16 - valueEdit - 4 - 16), 17);
    }
  } else {
    const int y0 = 24;
    int x = 26;
    auto next = [&x](QWidget* control, int width, int height, int gap) {
      control->setGeometry(x, y0, width, height);
      x += width + gap;
    };
    next(m_lblSize[0], side, 20, 2);
    next(m_edWidth, sizeEdit, 20, 2);
    next(m_lblSize[1], px, 20, 5);
    next(m_lblSize[2], side, 20, 2);
    next(m_edHeight, sizeEdit, 20, 2);
    next(m_lblSize[3], px, 20, 9);
    next(m_btnResize, 36, 19, 0);
    m_btnRotate->setGeometry(26, y0 + 35, 26, 26);
    m_btnFlipH->setGeometry(57, y0 + 35, 26, 26);
    m_btnFlipV->setGeometry(88, y0 + 35, 26, 26);
    m_btnCrop->setGeometry(119, y0 + 35, 26, 26);
    // With the laid-out widths x ends at 204, and 204 + 12 stays below 243; wider texts push the
    // effects to the right.
    const int effects = std::max(243, x + 12);
    m_radEffect[0]->setGeometry(effects, 23, effectWidth[0], 20);
    m_radEffect[1]->setGeometry(effects + effectWidth[0] + 2, 23, effectWidth[1], 20);
    m_radEffect[2]->setGeometry(effects + effectWidth[0] + effectWidth[1] + 4, 23, effectWidth[2], 20);
    // one row: title, slider, value, reset; its right end
    auto row = [&](size_t i, int left, int y, int labelWidth) {
      m_titles[i]->setGeometry(left, y, labelWidth, 20);
      m_sliders[i]->setGeometry(left + labelWidth, y, 90, 20);
      m_edits[i]->setGeometry(left + labelWidth + 90, y, valueEdit, 20);
      m_resets[i]->setGeometry(left + labelWidth + 95 + valueEdit, y + 2, 36, 17);
      return left + labelWidth + 95 + valueEdit + 36;
    };
    const int first = row(4, effects, 58, titleWidth({4}, 40));
    // A title of 40 and an edit of 30 end the transparency row at 243 + 40 + 95 + 30 + 36 = 444,
    // so 466 holds; a longer row pushes the column on, 12 pixels behind it.
    const int second = std::max(466, first + 12);
    const int secondWidth = titleWidth({0, 1, 2}, 55);
    int end = 0;
    // The three rows share left edge and title width, so they end at the same place and the last
    // end serves for all. With 55 and 30 that is 682, and the third column stays at 706.
    for (size_t i : {0, 1, 2}) end = row(i, second, 21 + 21 * int(i), secondWidth);
    const int third = std::max(706, end + 8);
    const int thirdWidth = titleWidth({3, 5}, 40);
    row(3, third, 21, thirdWidth);
    row(5, third, 42, thirdWidth);
  }
  update();
}

void CSubViewPhotoEdit::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  if (width() > 0 && height() > 0) RecalcLayout();
}

void CSubViewPhotoEdit::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  const int right = width();
  if (ac::PanelVertical()) {
    // The boxes are measured from the widgets, so RecalcLayout must have run for the present
    // orientation.
    const QRect rot = m_btnRotate->geometry();
    ac::DrawGroupBox(p, QRect(QPoint(10, 11), QPoint(right - 11, rot.bottom() + 5)));
    ac::DrawHorzSeparator(p, 11, rot.top() - 7, right - 12);
    ac::DrawGroupBox(p, QRect(QPoint(10, m_radEffect[0]->y() - 5), QPoint(right - 11, m_sliders[4]->geometry().bottom() + 5)));
    ac::DrawGroupBox(p, QRect(QPoint(10, m_titles[0]->y() - 5), QPoint(right - 11, m_sliders[5]->geometry().bottom() + 5)));
  } else {
    ac::DrawGroupBox(p, QRect(QPoint(16, 11), QPoint(m_btnResize->geometry().right() + 10, 93)));
    ac::DrawGroupBox(p, QRect(QPoint(m_radEffect[0]->x() - 10, 11), QPoint(right - 17, 93)));
    // Index 4 is transparency: the line falls between its reset button and the second column.
    ac::DrawVertSeparator(p, m_resets[4]->geometry().right() + 10, 11, 93);
  }
}
