/*
 * Builds the retouching dialog in code, passes each tool click to the canvas view and writes the
 * result back to disk. Create has to succeed first: it fills m_controls, the id-to-widget map that
 * the other methods index without checking. A tool click runs OnTool, which asks the view for the
 * mode and then opens the matching panel through SetToolPanel; ApplyTool or CancelTool ends the
 * tool and panel 0 closes the row. Both save paths apply the open tool before WritePhoto encodes
 * and replaces the file. The dialog ends with result 1 after a save and 2 when closed without one.
 */
#include "retoucher/RetouchPreviewDlg.h"

#include "retoucher/RetouchControls.h"
#include "retoucher/RetouchPhoto.h"
#include "retoucher/RetouchPrompts.h"
#include "retoucher/RetouchRules.h"
#include "retoucher/RetouchTexts.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

using namespace ac::retouch;

namespace {
// Shared by the top strip, the painted labels, the slider and paintEvent, so that their edges do
// not show against the dialog; change it here only.
const QColor kBackground(0xE8, 0xE8, 0xE8);

// The background strip under the top-row buttons (660 x 70) with the
// painted names of the tool groups.
QImage MakeBackground() {
  // The grey line at y 66 with the white one right below it gives an engraved separator between
  // the tool row and the panels.
  QImage img(660, 70, QImage::Format_RGB32);
  img.fill(kBackground);
  QPainter p(&img);
  p.setPen(QColor(198, 198, 198));
  p.drawLine(0, 66, 659, 66);
  p.setPen(Qt::white);
  p.drawLine(0, 67, 659, 67);
  QFont font(RetoucherText(kTextDefaultFace));
  font.setPixelSize(9);
  p.setFont(font);
  p.setPen(QColor(90, 90, 90));
  // Centred under the buttons of each group.
  const struct {
    int centre;
    QString name;
  } names[] = {{40, RetoucherLabel(Label::Trim)},     {89, RetoucherLabel(Label::Color)},
               {149, RetoucherLabel(Label::Date)},    {208, RetoucherLabel(Label::Text)},
               {252, RetoucherLabel(Label::RedEye)},  {300, RetoucherLabel(Label::Straight)},
               {354, QStringLiteral("回転")},          {415, QStringLiteral("拡大・縮小")}};
  // Each name gets a box 52 wide around its centre. Trim, for example, has its button at x 30 with
  // width 20, so its centre is 40 and the box starts at 14. Moving a button in Create means
  // changing its centre here too.
  for (const auto& n : names) p.drawText(QRect(n.centre - 26, 46, 52, 12), Qt::AlignCenter, n.name);
  return img;
}

// Paints either a scale or a line of text; text is ignored when ticks is set.
QImage MakePicture(QSize size, const QString& text, bool ticks = false) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(kBackground);
  QPainter p(&img);
  p.setPen(QColor(90, 90, 90));
  if (ticks) {
    for (int k = 0; k <= 20; ++k) {
      // Multiplying before dividing spreads the rounding over the whole width: at 383 pixels k =
      // 10 gives 191 and k = 20 gives 382, the last column. Those two and k = 0 are drawn at full
      // height, the others at half.
      const int x = k * (size.width() - 1) / 20;
      p.drawLine(x, 0, x, k % 10 == 0 ? size.height() - 1 : size.height() / 2);
    }
  } else {
    QFont font(RetoucherText(kTextDefaultFace));
    font.setPixelSize(std::min(11, size.height()));
    p.setFont(font);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  return img;
}

// The label belongs to parent, which deletes it; callers keep the pointer only in m_controls.
QLabel* PictureLabel(QWidget* parent, QRect rect, const QImage& img) {
  auto* label = new QLabel(parent);
  label->setGeometry(rect);
  label->setPixmap(QPixmap::fromImage(img));
  return label;
}
}  // namespace

// imageName has to be the file name within imagePath: the photo is read from m_strPath, but OnSave
// writes to m_strFolder joined with m_strName.
CRetouchPreviewDlg::CRetouchPreviewDlg(QWidget* parent, const QString& imagePath, const QString& imageName, int screenHeight)
    : QDialog(parent), m_strFolder(FolderOfPath(imagePath)), m_strName(imageName), m_strPath(imagePath),
      m_nScreenHeight(screenHeight) {
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Applies to the whole process, and takes effect only where the default face is not installed.
  QFont::insertSubstitution(RetoucherText(kTextDefaultFace), QStringLiteral("Noto Sans CJK JP"));
  // what an earlier run, ended while saving, left beside the photo
  RemoveReplacementLeftovers(m_strFolder);
}

// Has no effect when Create returned early, before the filter was installed.
CRetouchPreviewDlg::~CRetouchPreviewDlg() { qApp->removeEventFilter(this); }

// Makes a button, registers it under id and names the object by the number, so it can be found
// either way. A tooltip is set only when the face is an icon, as a text face already shows its
// label. The dialog owns the button.
CRetouchButton* CRetouchPreviewDlg::AddButton(int id, Label label, QRect rect, bool toggle) {
  auto* button = new CRetouchButton(this, toggle);
  button->setObjectName(QString::number(id));
  button->setGeometry(rect);
  const QImage icon = ToolIcon(RetoucherIconName(label));
  button->SetSkin(MakeButtonFaces(RetoucherGlyph(label), rect.size(), icon));
  if (!icon.isNull()) button->setToolTip(RetoucherLabel(label));
  m_controls[id] = button;
  return button;
}

// Builds all controls, then loads the photo, then opens panel 0. The order matters: SetToolPanel
// dereferences every control it lists, and the print size can be read from the view only once it
// exists. On false the dialog must not be shown.
bool CRetouchPreviewDlg::Create() {
  m_bmpBackground = MakeBackground();
  if (m_bmpBackground.isNull()) return false;

  // Date picker, hidden until the date tool; the shooting date decides the date flag.
  m_pDatePicker = new QDateEdit(this);
  m_pDatePicker->setObjectName(QString::number(IDC_DATEPICKER));
  m_pDatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  m_pDatePicker->setGeometry(17, 74, 140, 20);
  m_pDatePicker->hide();
  m_controls[IDC_DATEPICKER] = m_pDatePicker;
  const QString date = GetExifDateText(m_strPath);
  m_bDate = !date.isEmpty();
  // Cuts the fixed-width text by position: "2021.03.09 14:05:00" gives 2021, 03 and 09. The
  // dateChanged handler is connected further down, so this does not call the view, which does not
  // exist yet.
  if (m_bDate) m_pDatePicker->setDate(QDate(date.left(4).toInt(), date.mid(5, 2).toInt(), date.mid(8, 2).toInt()));

  // The host frame and the canvas.
  m_pFrame = new QWidget(this);
  m_pFrame->setObjectName(RetoucherLabel(Label::FrameTitle));
  m_pView = new CRetoucherView(m_pFrame);
  m_pView->SetDialog(this);

  setWindowTitle(m_strName);
  int screenHeight = m_nScreenHeight;
  // Without a height from the caller the dialog's own screen decides, or 1080 when there is none.
  if (screenHeight <= 0) screenHeight = screen() ? screen()->geometry().height() : 1080;
  m_nCanvas = CanvasSizeFor(screenHeight);
  const int s = m_nCanvas;
  // Centres a 560 canvas in the dialog's width of 660: 50 + 560 + 50. The margin of 10 does the
  // same for a canvas of 640.
  m_pFrame->setGeometry(s == 560 ? 50 : 10, 105, s, s);
  m_pView->setGeometry(0, 0, s, s);

  // Print sizes; an entry's index is the size's number (OnPrintSize), so their order is fixed.
  m_pPrintSize = new QComboBox(this);
  m_pPrintSize->setObjectName(QString::number(IDC_PRINTSIZE));
  for (int id : {kTextPrintKG, kTextPrint2L, kTextPrintSQ15, kTextPrintSQ21, kTextPrintSQ25, kTextPrintA4,
                 kTextPrintB5, kTextPrintFree, kTextPrintA5})
    m_pPrintSize->addItem(RetoucherText(id));
  m_pPrintSize->setGeometry(17, 74, 80, 22);
  m_controls[IDC_PRINTSIZE] = m_pPrintSize;
  // activated is sent for the user's choice only, so setCurrentIndex in code does not run
  // OnPrintSize.
  connect(m_pPrintSize, &QComboBox::activated, this, &CRetouchPreviewDlg::OnPrintSize);
  m_controls[IDC_TRIMHINT] = PictureLabel(this, QRect(104, 77, 546, 15), MakePicture(QSize(546, 15), RetoucherLabel(Label::TrimHint)));

  // Top row.
  const struct {
    int id;
    Label label;
    QRect rect;
  } tools[] = {{IDC_TRIM, Label::Trim, {30, 18, 20, 23}},         {IDC_COLOR, Label::Color, {79, 17, 20, 28}},
               {IDC_DATE, Label::Date, {119, 18, 60, 23}},        {IDC_TEXT, Label::Text, {198, 18, 20, 23}},
               {IDC_REDEYE, Label::RedEye, {241, 18, 22, 23}},    {IDC_STRAIGHT, Label::Straight, {287, 18, 27, 23}},
               {IDC_ROTLEFT, Label::RotLeft, {333, 18, 20, 23}},  {IDC_ROTRIGHT, Label::RotRight, {355, 18, 20, 23}},
               {IDC_ZOOMIN, Label::ZoomIn, {395, 18, 20, 23}},    {IDC_ZOOMOUT, Label::ZoomOut, {416, 18, 20, 23}},
               {IDC_VFLIP, Label::VFlip, {450, 18, 20, 23}},      {IDC_ROTFLIP, Label::RotFlip, {470, 18, 21, 23}},
               {IDC_SAVEAS, Label::SaveAs, {534, 22, 43, 28}},    {IDC_CLOSE, Label::Close, {588, 22, 43, 28}},
               {IDC_SAVE, Label::Save, {216, s + 111, 109, 28}},  {IDC_APPLY, Label::Apply, {481, 74, 52, 22}},
               {IDC_INIT, Label::Init, {591, 74, 59, 22}},        {IDC_LEFT, Label::Left, {218, 74, 24, 22}},
               {IDC_CENTER, Label::Center, {242, 74, 24, 22}},    {IDC_RIGHT, Label::Right, {266, 74, 24, 22}},
               {IDC_TOP, Label::Top, {218, 50, 24, 22}},          {IDC_VCENTER, Label::VCenter, {242, 50, 24, 22}},
               {IDC_BOTTOM, Label::Bottom, {266, 50, 24, 22}},    {IDC_TEXTCOLOR, Label::TextColour, {298, 74, 24, 22}},
               {IDC_RED, Label::Red, {303, 74, 24, 22}},          {IDC_WHITE, Label::White, {327, 74, 24, 22}},
               {IDC_BLACK, Label::Black, {351, 74, 24, 22}}};
  for (const auto& t : tools) AddButton(t.id, t.label, t.rect);
  AddButton(IDC_BOLD, Label::Bold, {322, 74, 24, 22}, true);
  AddButton(IDC_ITALIC, Label::Italic, {346, 74, 24, 22}, true);
  AddButton(IDC_ULINE, Label::Underline, {368, 74, 24, 22}, true);
  for (int id : {IDC_VFLIP, IDC_ROTFLIP}) m_controls[id]->setEnabled(false);
  for (int id : {IDC_VFLIP, IDC_ROTFLIP, IDC_SAVE, IDC_APPLY, IDC_INIT, IDC_TOP, IDC_VCENTER, IDC_BOTTOM})
    m_controls[id]->hide();
  for (int id : {IDC_SAVE, IDC_SAVEAS}) m_controls[id]->setEnabled(false);
  // Red begins as the disabled one of the three, the state dateColour gives to the chosen colour.
  m_controls[IDC_RED]->setEnabled(false);

  for (int id : {IDC_TRIM, IDC_COLOR, IDC_DATE, IDC_TEXT, IDC_REDEYE, IDC_STRAIGHT, IDC_ZOOMIN, IDC_ZOOMOUT})
    connect(static_cast<CRetouchButton*>(m_controls[id]), &QAbstractButton::clicked, this, [this, id] { OnTool(id); });
  for (int id : {IDC_ROTLEFT, IDC_ROTRIGHT, IDC_VFLIP, IDC_ROTFLIP})
    connect(static_cast<CRetouchButton*>(m_controls[id]), &QAbstractButton::clicked, this, [this, id] { OnRotate(id); });
  // The cast is unchecked: id must already have been registered by AddButton, not as a combo box
  // or label.
  auto onClick = [this](int id, auto fn) {
    connect(static_cast<CRetouchButton*>(m_controls[id]), &QAbstractButton::clicked, this, fn);
  };
  onClick(IDC_APPLY, [this] { OnApply(); });
  onClick(IDC_INIT, [this] { OnInit(); });
  onClick(IDC_CLOSE, [this] { done(2); });
  onClick(IDC_SAVE, [this] { OnSave(); });
  onClick(IDC_SAVEAS, [this] { OnSaveAs(); });
  onClick(IDC_LEFT, [this] { m_pView->SetTextAlign(0); });
  onClick(IDC_CENTER, [this] { m_pView->SetTextAlign(1); });
  onClick(IDC_RIGHT, [this] { m_pView->SetTextAlign(2); });
  onClick(IDC_TOP, [this] { m_pView->SetTextAlign(3); });
  onClick(IDC_VCENTER, [this] { m_pView->SetTextAlign(4); });
  onClick(IDC_BOTTOM, [this] { m_pView->SetTextAlign(5); });
  // clicked arrives after a toggle button has changed, so isChecked is already the new state here
  // and in the two handlers below.
  onClick(IDC_BOLD, [this] { m_pView->SetTextBold(static_cast<CRetouchButton*>(m_controls[IDC_BOLD])->isChecked()); });
  onClick(IDC_ITALIC, [this] { m_pView->SetTextItalic(static_cast<CRetouchButton*>(m_controls[IDC_ITALIC])->isChecked()); });
  onClick(IDC_ULINE, [this] { m_pView->SetTextUnderline(static_cast<CRetouchButton*>(m_controls[IDC_ULINE])->isChecked()); });
  onClick(IDC_TEXTCOLOR, [this] {
    const QColor c = QColorDialog::getColor(m_pView->TextColour(), this);
    // An invalid colour means the user cancelled; the text keeps the one it had.
    if (c.isValid()) m_pView->SetTextColor(c);
  });
  // Disables the chosen colour's button and enables the other two, so the row itself shows the
  // choice. The handlers copy this lambda because the local one is gone once Create returns; it
  // captures only this.
  auto dateColour = [this](int chosen, QColor colour) {
    m_pView->SetDateColor(colour);
    for (int id : {IDC_RED, IDC_WHITE, IDC_BLACK}) m_controls[id]->setEnabled(id != chosen);
  };
  onClick(IDC_RED, [dateColour] { dateColour(IDC_RED, QColor(255, 0, 0)); });
  onClick(IDC_WHITE, [dateColour] { dateColour(IDC_WHITE, QColor(255, 255, 255)); });
  onClick(IDC_BLACK, [dateColour] { dateColour(IDC_BLACK, QColor(0, 0, 0)); });

  // Text options.
  m_pFace = new QComboBox(this);
  m_pFace->setObjectName(QString::number(IDC_FACE));
  QStringList faces;
  for (const QString& f : QFontDatabase::families())
    if (!f.startsWith(QLatin1Char('@')) && QFontDatabase::isScalable(f)) faces << f;
  // Added even when not installed, since setCurrentText on this list can select only an entry that
  // is in it. removeDuplicates drops the second copy where the font is installed.
  faces << RetoucherText(kTextDefaultFace);
  faces.removeDuplicates();
  faces.sort();
  m_pFace->addItems(faces);
  m_pFace->setCurrentText(RetoucherText(kTextDefaultFace));
  m_controls[IDC_FACE] = m_pFace;
  connect(m_pFace, &QComboBox::activated, this, [this] { m_pView->SetTextFace(m_pFace->currentText()); });
  m_pSize = new QComboBox(this);
  m_pSize->setObjectName(QString::number(IDC_SIZE));
  for (int i = 1; i <= 5; ++i) m_pSize->addItem(QString::number(i));
  m_controls[IDC_SIZE] = m_pSize;
  connect(m_pSize, &QComboBox::activated, this, [this] { m_pView->SetTextSize(m_pSize->currentText().toInt()); });
  connect(m_pDatePicker, &QDateEdit::dateChanged, this,
          [this](QDate d) { m_pView->SetDateText(d.toString(QStringLiteral("yyyy-MM-dd"))); });

  // The adjust slider with its buddy and pictures.
  m_pSlider = new CCustomDrawSliderCtrl(this);
  m_pSlider->setObjectName(QString::number(IDC_SLIDER));
  m_pSlider->setGeometry(126, 70, 398, 26);
  m_controls[IDC_SLIDER] = m_pSlider;
  connect(m_pSlider, &QSlider::valueChanged, this, &CRetouchPreviewDlg::OnSlider);
  m_pBuddy = new QLabel(QStringLiteral("0"), this);
  m_pBuddy->setObjectName(QString::number(IDC_BUDDY));
  m_pBuddy->setGeometry(528, 74, 30, 16);
  m_pBuddy->hide();
  m_controls[IDC_BUDDY] = m_pBuddy;
  m_controls[IDC_TICKS] = PictureLabel(this, QRect(134, 93, 383, 6), MakePicture(QSize(383, 6), {}, true));
  m_controls[IDC_WARMER] = PictureLabel(this, QRect(86, 73, 41, 11), MakePicture(QSize(41, 11), RetoucherLabel(Label::Warmer)));
  m_controls[IDC_COOLER] = PictureLabel(this, QRect(524, 73, 36, 11), MakePicture(QSize(36, 11), RetoucherLabel(Label::Cooler)));

  // A photo that cannot be read opens no dialog: the customer is told which
  // photo, and the file stays as it was.
  QString failure;
  if (!m_pView->LoadPicture(m_strPath, &failure)) {
    // (over the window that asked: this dialog is never shown)
    ShowRetoucherMessage(parentWidget() ? parentWidget() : this, RetoucherText(kTextCannotRetouch).arg(m_strName));
    return false;
  }
  m_pPrintSize->setCurrentIndex(m_pView->PrintSize());
  SetToolPanel(0);
  // The width is that of the strip from MakeBackground; the height leaves 5 pixels below the
  // canvas, which starts at y 105.
  setFixedSize(660, s + 110);
  // Installed on the application because key events go to whichever child has the focus. It comes
  // last, so a failed Create leaves no filter behind.
  qApp->installEventFilter(this);
  return true;
}

// Looks up with find, as operator[] would add a null entry for an unknown id; such an id gives
// null.
QWidget* CRetouchPreviewDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void CRetouchPreviewDlg::SetModified(bool modified) {
  if (modified == m_bModified) return;
  m_bModified = modified;
  m_controls[IDC_SAVE]->setEnabled(modified);
  m_controls[IDC_SAVEAS]->setEnabled(modified);
}

// Closes whatever panel is open and shows the one for state: 3 trim, 4 text, 5 date, 6 colour, 7
// straighten, anything else none. It also enables all tool buttons again, so a caller that wants
// the active tool's button disabled must do that afterwards.
void CRetouchPreviewDlg::SetToolPanel(int state) {
  for (int id : {IDC_PRINTSIZE, IDC_TRIMHINT, IDC_FACE, IDC_SIZE, IDC_BOLD, IDC_ITALIC, IDC_ULINE, IDC_TEXTCOLOR,
                 IDC_LEFT, IDC_CENTER, IDC_RIGHT, IDC_TOP, IDC_VCENTER, IDC_BOTTOM, IDC_DATEPICKER, IDC_BLACK,
                 IDC_RED, IDC_WHITE, IDC_SLIDER, IDC_TICKS, IDC_COOLER, IDC_WARMER})
    m_controls[id]->hide();
  // Disabled as well as hidden; the show helper below enables those that the new panel uses.
  for (int id : {IDC_PRINTSIZE, IDC_FACE, IDC_SIZE, IDC_DATEPICKER}) m_controls[id]->setEnabled(false);
  for (int id : {IDC_TRIM, IDC_REDEYE, IDC_ZOOMIN, IDC_ZOOMOUT, IDC_COLOR, IDC_TEXT, IDC_DATE, IDC_STRAIGHT})
    m_controls[id]->setEnabled(true);
  auto show = [this](int id) {
    m_controls[id]->setEnabled(true);
    m_controls[id]->show();
  };
  // Text and date share these two boxes, so each panel places them anew and fills them from the
  // view, which holds the current face and size. Setting them in code sends no activated signal,
  // so nothing is written back.
  auto showSettings = [&](int faceX, int sizeX) {
    m_pFace->setGeometry(faceX, 74, 150, 22);
    m_pSize->setGeometry(sizeX, 74, 40, 22);
    m_pFace->setCurrentText(m_pView->TextFace());
    m_pSize->setCurrentText(QString::number(m_pView->TextSizeStep()));
    show(IDC_FACE);
    show(IDC_SIZE);
  };
  m_nPanel = state;
  switch (state) {
    case 3:
      show(IDC_PRINTSIZE);
      m_controls[IDC_TRIMHINT]->show();
      break;
    case 4:
      showSettings(17, 170);
      for (int id : {IDC_BOLD, IDC_ITALIC, IDC_ULINE, IDC_TEXTCOLOR, IDC_LEFT, IDC_CENTER, IDC_RIGHT})
        m_controls[id]->show();
      break;
    case 5:
      show(IDC_DATEPICKER);
      showSettings(165, 318);
      // The colour buttons follow the size box: it ends at 318 + 40 = 358, and they start at 363
      // in steps of 24.
      m_controls[IDC_RED]->move(363, 74);
      m_controls[IDC_WHITE]->move(387, 74);
      m_controls[IDC_BLACK]->move(411, 74);
      // Shown directly and not through the show helper, which would enable the chosen colour's
      // button and lose the mark of the choice.
      for (int id : {IDC_RED, IDC_WHITE, IDC_BLACK}) m_controls[id]->show();
      break;
    case 6:
      for (int id : {IDC_SLIDER, IDC_TICKS, IDC_WARMER, IDC_COOLER}) show(id);
      break;
    case 7:
      for (int id : {IDC_SLIDER, IDC_TICKS}) show(id);
      break;
    default: break;
  }
}

// Resets the slider to 0 without sending valueChanged, so OnSlider does not run and the number
// beside it has to be set here. A caller that needs the view adjusted to 0 must call OnAdjust
// itself.
void CRetouchPreviewDlg::SetupSlider() {
  const QSignalBlocker block(m_pSlider);
  m_pSlider->setRange(-100, 100);
  m_pSlider->setPageStep(5);
  m_pSlider->setTickInterval(10);
  m_pSlider->setValue(0);
  m_pSlider->SetColors(kBackground);
  m_pBuddy->setText(QStringLiteral("0"));
}

void CRetouchPreviewDlg::OnTool(int id) {
  // Button id to the view's mode and the panel number for SetToolPanel; 0 stands for a tool
  // without a panel.
  static const std::map<int, std::pair<int, int>> modes = {
      {IDC_TRIM, {kTrim, 3}},      {IDC_ZOOMIN, {kZoomIn, 0}}, {IDC_ZOOMOUT, {kZoomOut, 0}},
      {IDC_DRAG, {kDrag, 0}},      {IDC_REDEYE, {kRedEye, 0}}, {IDC_TEXT, {kText, 4}},
      {IDC_DATE, {kDate, 5}},      {IDC_COLOR, {kColour, 6}},  {IDC_STRAIGHT, {kStraighten, 7}}};
  const auto it = modes.find(id);
  if (it == modes.end()) return;
  const auto [mode, panel] = it->second;
  if (id == IDC_COLOR) ShowRetoucherMessage(this, RetoucherText(kTextMonitorNote));
  // Refused before the mode changes, so the tool in use and its panel stay open.
  if (id == IDC_DATE && !m_bDate) {
    ShowRetoucherMessage(this, RetoucherText(kTextNoExifDate));
    return;
  }
  // Set only after the messages and early returns above: each override cursor needs exactly one
  // restore, and a return past this point would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (id == IDC_DATE && m_pDatePicker->date().isValid())
    m_pView->SetDateText(m_pDatePicker->date().toString(QStringLiteral("yyyy-MM-dd")));
  if (id == IDC_TRIM) m_pView->SetPrintSize(m_pPrintSize->currentIndex(), false);
  // The view may answer with another mode than the one asked for; then the panel and the buttons
  // stay as they were.
  const bool entered = m_pView->SetToolMode(mode) == mode;
  if (entered) {
    SetToolPanel(panel);
    // Has to follow SetToolPanel, which enables all tool buttons. Drag has no button in
    // m_controls, so indexing it would insert a null pointer and dereference it.
    if (id != IDC_DRAG) m_controls[id]->setEnabled(false);
    if (id == IDC_TRIM) m_pView->PlaceTrimFrame();
    if (id == IDC_COLOR || id == IDC_STRAIGHT) SetupSlider();
    if (id == IDC_STRAIGHT && m_pView->HasPhoto()) {
      SetPending(false);
      // SetupSlider sent no signal, so the view is given the starting angle here.
      m_pView->OnAdjust(0);
    }
    if (id == IDC_DATE && m_pDatePicker->date().isValid())
      m_pView->SetDateText(m_pDatePicker->date().toString(QStringLiteral("yyyy-MM-dd")));
    // repaint draws at once, while the wait cursor is still up; update would only queue it.
    m_pView->viewport()->repaint();
  }
  QApplication::restoreOverrideCursor();
}

void CRetouchPreviewDlg::OnRotate(int id) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (m_pView->SetToolMode(kNone) == kNone) {
    // The numbers are those of CRetouchPhoto::RotateFlip; any id not named here falls through to
    // 6, top-bottom.
    const int type = id == IDC_ROTRIGHT ? 1 : id == IDC_ROTLEFT ? 3 : id == IDC_ROTFLIP ? 4 : 6;
    m_pView->RotateFlip(type);
    SetToolPanel(0);
  }
  QApplication::restoreOverrideCursor();
}

void CRetouchPreviewDlg::OnApply() {
  if (m_pView->ApplyTool()) {
    SetPending(false);
    SetToolPanel(0);
  }
}

// Throws away all changes since the last save by reading the file again. The tool is cancelled
// first, so that it does not act on the reloaded picture.
void CRetouchPreviewDlg::OnInit() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_pView->CancelTool();
  SetToolPanel(0);
  m_pView->LoadPicture(m_strPath);
  m_pView->viewport()->update();
  SetPending(false);
  SetModified(false);
  QApplication::restoreOverrideCursor();
}

// Setting the index again changes nothing after a user's choice, but keeps the box in step when
// this is called directly.
void CRetouchPreviewDlg::OnPrintSize(int index) {
  m_pPrintSize->setCurrentIndex(index);
  m_pView->SetPrintSize(index, true);
  m_pView->PlaceTrimFrame();
}

void CRetouchPreviewDlg::OnSlider(int value) {
  m_pBuddy->setText(QString::number(value));
  m_pView->OnAdjust(value);
}

// Encodes the whole JPEG in memory before the disk is touched; an empty result skips the
// replacement altogether. The beforeReplace prompt hook, when set, can still stop it just before
// the rename. Returns true only once the new file is in place.
bool CRetouchPreviewDlg::WritePhoto(const QString& path) {
  QString reason;
  const QByteArray jpeg = m_pView->EncodePhoto(&reason);
  if (jpeg.isEmpty() || !ReplaceFileContents(path, jpeg, &reason, CurrentPrompts().beforeReplace)) {
    // The photo on disk is untouched: the new one never replaced it.
    ShowRetoucherMessage(this, RetoucherText(kTextSaveFailed));
    return false;
  }
  ShowRetoucherMessage(this, SavedText(path));
  return true;
}

void CRetouchPreviewDlg::OnSave() {
  // When the open tool cannot be applied, nothing is written and its panel stays.
  if (!m_pView->ApplyTool()) return;
  const QString path = JoinFolderName(m_strFolder, m_strName);
  const QFileInfo info(path);
  // Save only replaces a photo that is still there; one deleted or moved meanwhile is not created
  // anew.
  if (!info.exists()) {
    ShowRetoucherMessage(this, RetoucherText(kTextCannotOpen));
    return;
  }
  // Checked explicitly because the replacement is a rename, which on POSIX systems needs write
  // permission on the folder, not on the file. A photo with mode 0444 in a writable folder would
  // otherwise be overwritten without complaint.
  if (!(info.permissions() & QFileDevice::WriteOwner)) {
    ShowRetoucherMessage(this, RetoucherText(kTextReadOnly));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = WritePhoto(path);
  QApplication::restoreOverrideCursor();
  if (!ok) return;
  SetPending(false);
  SetToolPanel(0);
  SetModified(false);
  // JPEG is lossy, so after this the view holds the pixels as stored, not those from before the
  // save.
  m_pView->LoadPicture(m_strPath);
  done(1);
}

// Applies the open tool and closes its panel before asking for a name, so a cancelled prompt
// leaves the tool's change in the picture, still unsaved.
void CRetouchPreviewDlg::OnSaveAs() {
  if (!m_pView->ApplyTool()) return;
  SetPending(false);
  SetToolPanel(0);
  const QString proposed =
      ProposeSaveAsName(m_strName, [this](const QString& n) { return FileExists(JoinFolderName(m_strFolder, n)); });
  if (!CurrentPrompts().saveAs) return;
  QString chosen = CurrentPrompts().saveAs(this, m_strFolder, proposed);
  if (chosen.isEmpty()) return;
  const QString chosenFolder = FolderOfPath(chosen);
  // The + 1 skips the separator: with the folder "/p/a", "/p/a/b.jpg" is cut at 5 and leaves
  // "b.jpg". Without a folder the whole text is the name. The path is joined again below because
  // the extension may have changed.
  const QString chosenName = WithJpegExtension(chosen.mid(chosenFolder.isEmpty() ? 0 : chosenFolder.size() + 1));
  chosen = JoinFolderName(chosenFolder, chosenName);
  // Choosing the open photo goes through OnSave, so that its checks for a missing or read-only
  // file apply here too.
  if (IsSamePhoto(chosenFolder, chosenName, m_strFolder, m_strName)) {
    OnSave();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = WritePhoto(chosen);
  QApplication::restoreOverrideCursor();
  if (!ok) return;
  // From here the dialog belongs to the new file. The names change only after a successful write,
  // so a failed one leaves it on the old photo, and m_strPath must be set before the reload.
  SetModified(false);
  m_strName = chosenName;
  m_strFolder = chosenFolder;
  m_strPath = chosen;
  m_pView->LoadPicture(m_strPath);
  setWindowTitle(m_strName);
  done(1);
}

void CRetouchPreviewDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  p.drawImage(0, 0, m_bmpBackground);
}

// Escape cancels the tool and any other key passed in applies it. If applying fails, the panel
// stays open for another try.
void CRetouchPreviewDlg::HandleKey(int key) {
  if (key == Qt::Key_Escape) m_pView->CancelTool();
  else if (!m_pView->ApplyTool()) return;
  SetPending(false);
  SetToolPanel(0);
}

// Takes Enter and Escape from the dialog's widgets, which would otherwise press a default button
// or close the dialog. ShortcutOverride is accepted so that Qt delivers the key as a KeyPress and
// not as a shortcut; only the KeyPress acts, so one press is handled once.
bool CRetouchPreviewDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Message boxes, the colour dialog and combo box popups are windows of their own and keep
    // their keys. The text editor is left out so that Enter and Escape reach it.
    const bool ours = widget && widget->window() == this && widget != static_cast<QWidget*>(m_pView->TextEditor());
    if (ours && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
      if (event->type() == QEvent::KeyPress) HandleKey(key);
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Qt calls this when the title bar's close button is used; the result is then 2, as for the Close
// button, not QDialog's 0.
void CRetouchPreviewDlg::reject() { done(2); }
