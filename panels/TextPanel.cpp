/*
 * Lets the user set the attributes of a text and keeps the controls in step with the text being
 * edited. User actions go from the widgets into m_core, which holds the current face, size,
 * alignment, colour and the editor; changes on the editor's side come back through OnTextChanged
 * and OnCaretFormat, which refill the field and the controls. SetEditCommands ties the panel to an
 * editor as its observer, and the tie must be undone before the panel goes. The font and size
 * boxes are filled once, normally by the first OnShown, and InitControl then resets the rest.
 */
#include "panels/TextPanel.h"

#include "editor/FontCatalogue.h"
#include "model/page/TextObj.h"
#include "panels/GroupComboBox.h"
#include "panels/PanelCommon.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "model/text/RichEditCtrlEx.h"
#include "services/xml/DefaultParam.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

// ---- the size box -----------------------------------------------------------------------

CxComboBox::CxComboBox(QWidget* parent) : QComboBox(parent) {
  // lineEdit() is null until the box is editable, so this has to come before the filter is
  // installed below.
  setEditable(true);
  // Typed sizes are not added as rows, which keeps row numbers equal to the indices of
  // ac::TextSizes().
  setInsertPolicy(QComboBox::NoInsert);
  // Without a completer a typed 1 is not extended to a listed size that begins with 1.
  setCompleter(nullptr);
  // Enter reaches the box before its field completes the text from the list.
  lineEdit()->installEventFilter(this);
}

// The parse only picks the callback; the accepted text is read from the box again by the panel's
// handler. 12 goes to m_onEnter, 1000 to m_onRefused. The result is true either way, and
// eventFilter passes it on to swallow the key.
bool CxComboBox::OnEnter() {
  if (ac::ParseTypedSize(currentText())) {
    if (m_onEnter) m_onEnter();
  } else if (m_onRefused) {
    m_onRefused();
  }
  return true;
}

void CxComboBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnEnter();
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

bool CxComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // While the list is open, Enter belongs to the list and must not be taken as a typed size.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view()->isVisible()) return OnEnter();
  }
  return QComboBox::eventFilter(watched, event);
}

void CxComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && !isEnabled() && lineEdit()) lineEdit()->deselect();
}

// ---- the panel ----------------------------------------------------------------------------

namespace {

// One row for each button id: the constructor's helper finds the row and hands its four numbers to
// SetSkin in this order. A button whose id has no row gets no skin.
struct ButtonSkin {
  int id;
  unsigned normal, pressed, hover, disabled;
};
constexpr ButtonSkin kSkins[] = {
    {ac::kTextColour, 643, 642, 644, 896},      {ac::kTextShadow, 656, 655, 657, 654},
    {ac::kTextBold, 640, 639, 641, 897},        {ac::kTextItalic, 649, 648, 650, 898},
    {ac::kTextUnderline, 660, 659, 661, 899},   {ac::kTextAlignLeft, 633, 632, 634, 900},
    {ac::kTextAlignCentre, 630, 629, 631, 901}, {ac::kTextAlignRight, 636, 635, 637, 902},
    {ac::kTextDelete, 646, 645, 647, 903},      {ac::kTextRotate, 652, 651, 653, 904},
    {ac::kTextAdd, 627, 626, 628, 625},
};

bool IsEnterKey(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

CSubViewTextEdit::CSubViewTextEdit(QWidget* parent) : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewTextEdit"));
  // The id is stored as the object name. Control(id) finds the widget by it, and the click
  // handlers below turn it back into a number, so the name must stay a plain decimal id.
  auto button = [this](int id, CxSkinButton::Kind kind) {
    auto* b = new CxSkinButton(this, kind);
    b->setObjectName(QString::number(id));
    for (const ButtonSkin& s : kSkins)
      if (s.id == id) b->SetSkin(s.normal, s.pressed, s.hover, s.disabled, 0, 1, 4);
    return b;
  };
  m_btnRotate = button(ac::kTextRotate, CxSkinButton::Push);
  m_btnDelete = button(ac::kTextDelete, CxSkinButton::Push);
  m_btnAdd = button(ac::kTextAdd, CxSkinButton::Push);
  m_btnColour = button(ac::kTextColour, CxSkinButton::Push);
  m_btnBold = button(ac::kTextBold, CxSkinButton::Check);
  m_btnItalic = button(ac::kTextItalic, CxSkinButton::Check);
  m_btnUnderline = button(ac::kTextUnderline, CxSkinButton::Check);
  m_btnShadow = button(ac::kTextShadow, CxSkinButton::Check);
  // The array follows the order on screen, which is not the order of the alignment numbers;
  // SetFontStyle maps one to the other.
  m_btnAlign = {button(ac::kTextAlignLeft, CxSkinButton::Radio), button(ac::kTextAlignCentre, CxSkinButton::Radio),
                button(ac::kTextAlignRight, CxSkinButton::Radio)};
  for (CxSkinButton* b : m_btnAlign) b->SetGroup(1);
  m_btnAlign[0]->SetCheck(1);

  m_cbFont = new CGroupComboBox(this);
  m_cbSize = new CxComboBox(this);
  m_cbSize->setObjectName(QString::number(ac::kTextSizeCombo));
  m_lblSize = new QLabel(QString::fromUtf16(u"サイズ"), this);
  m_lblSize->setObjectName(QString::number(ac::kTextSizeLabel));
  m_lblColour = new QLabel(QString::fromUtf16(u"カラー"), this);
  m_lblColour->setObjectName(QString::number(ac::kTextColourLabel));
  m_edColour = new QLineEdit(ac::ColourText(m_core.m_crColor), this);
  m_edColour->setObjectName(QString::number(ac::kTextColourValue));
  m_edText = new QPlainTextEdit(this);
  m_edText->setObjectName(QString::number(ac::kTextField));
  m_edText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  connect(m_btnRotate, &QAbstractButton::clicked, this, [this] { m_core.Rotate(); });
  // The reset after the deletion also empties the field, so the deleted text does not stay behind
  // as the next text to add.
  connect(m_btnDelete, &QAbstractButton::clicked, this, [this] {
    m_core.Delete();
    InitControl();
  });
  connect(m_btnAdd, &QAbstractButton::clicked, this, [this] { OnAdd(); });
  connect(m_btnColour, &QAbstractButton::clicked, this, [this] { OnColourButton(); });
  for (CxSkinButton* b : {m_btnBold, m_btnItalic, m_btnUnderline, m_btnShadow}) {
    const int id = b->objectName().toInt();
    // The check state is read when the click arrives, not captured with the id, so the core gets
    // the state of that moment.
    connect(b, &QAbstractButton::clicked, this, [this, b, id] { m_core.EffectClicked(id, b->GetCheck() != 0); });
  }
  for (CxSkinButton* b : m_btnAlign) {
    const int id = b->objectName().toInt();
    connect(b, &QAbstractButton::clicked, this, [this, id] { m_core.AlignmentClicked(id); });
  }
  // Qt sends activated for a user's choice and not for setCurrentIndex. SetFontStyle and
  // InitControl can therefore move the rows without applying anything to the text.
  connect(m_cbFont, qOverload<int>(&QComboBox::activated), this, [this](int row) { OnFontChosen(row); });
  // Keys and focus may land on the box or on its inner field, so both are watched.
  m_cbFont->installEventFilter(this);
  if (m_cbFont->lineEdit()) m_cbFont->lineEdit()->installEventFilter(this);
  connect(m_cbSize, qOverload<int>(&QComboBox::activated), this, [this] { OnSizeChosen(true); });
  m_cbSize->m_onEnter = [this] { OnSizeChosen(false); };
  // A size outside the box's range is said so; the size in use comes back, selected for typing anew.
  m_cbSize->m_onRefused = [this] {
    ac::Prompter().MessageBox(LoadFormatString(355, ac::kTypedSizeMin, ac::kTypedSizeMax), QString(),
                              ac::MB_OK | ac::MB_TOPMOST);
    SelectSize(m_core.m_nFontSize);
    m_cbSize->setEditText(QString::number(m_core.m_nFontSize));  // also when its entry was already current
    m_cbSize->setFocus();
    if (QLineEdit* edit = m_cbSize->lineEdit()) edit->selectAll();
  };
  connect(m_cbSize, &QComboBox::editTextChanged, this, [this] { OnSizeTextChanged(); });
  // The colour field writes capitals.
  connect(m_edColour, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText puts the cursor at the end, so the position is saved and put back for typing in the
    // middle. It sends no textEdited, so this handler does not call itself.
    const int pos = m_edColour->cursorPosition();
    const QString upper = text.toUpper();
    if (upper != text) {
      m_edColour->setText(upper);
      m_edColour->setCursorPosition(pos);
    }
  });
  m_edColour->installEventFilter(this);
  m_chooseColour = [this](COLORREF initial) -> std::optional<COLORREF> {
    const QColor c = QColorDialog::getColor(ToQColor(initial), this, QString(), QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    // COLORREF keeps red in the lowest byte: red 254, green 83, blue 101 gives 0x6553FE.
    return COLORREF(c.red() | (c.green() << 8) | (c.blue() << 16));
  };
  EnableControls(1);
  RecalcLayout();
}

CSubViewTextEdit::~CSubViewTextEdit() {
  // The editor must forget the panel first, or it would report to a destroyed observer. The child
  // widgets are deleted later still, by the base class, when m_core no longer exists; that is why
  // the font box's signals and filters are cut here as well.
  if (m_core.Editor()) m_core.Editor()->RemoveTextObserver(this);
  // A face being typed into the font box is taken as the box loses its focus,
  // which it does as it goes with the panel: not by a panel already gone.
  m_cbFont->disconnect(this);
  m_cbFont->removeEventFilter(this);
  if (m_cbFont->lineEdit()) m_cbFont->lineEdit()->removeEventFilter(this);
}

// The old editor is left before the core takes the new one, because afterwards Editor() no longer
// returns it. Null just detaches the panel.
void CSubViewTextEdit::SetEditCommands(ac::ITextCommands* editor) {
  if (m_core.Editor()) m_core.Editor()->RemoveTextObserver(this);
  m_core.SetEditCommands(editor);
  if (editor) editor->AddTextObserver(this);
}

// The editor is going away itself, so the pointer is dropped without deregistering; the destructor
// then finds no editor to call.
void CSubViewTextEdit::OnTextEditorGone() { m_core.SetEditCommands(nullptr); }

QWidget* CSubViewTextEdit::Control(int id) const {
  // Gives null for an unknown id. The search stays with direct children, so a widget nested in one
  // of the controls cannot be taken for a control of the same name.
  return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

CxSkinButton* CSubViewTextEdit::Button(int id) const { return qobject_cast<CxSkinButton*>(Control(id)); }

// ---- filling and resetting ----------------------------------------------------------------

void CSubViewTextEdit::InitFontControls(const QString& catalogueUrl) {
  if (m_core.m_bFontInit) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The flag makes OnFontChosen ignore any activation that comes while rows are being added.
  m_bFilling = true;
  m_cbFont->FillFontList(catalogueUrl);
  m_bFilling = false;
  QApplication::restoreOverrideCursor();
  // The font box is already filled, so the lists are empty on purpose: InitFontControlsFrom then
  // skips its own filling and goes on to the size box, the reset and the once-only flag.
  InitFontControlsFrom({}, {}, {});
}

void CSubViewTextEdit::OnShown() {
  ac::ITextCommands* editor = m_core.Editor();
  if (!m_core.m_bFontInit) {
    const ST_DEFAULT_PARAM* param = editor ? editor->DefaultParam() : nullptr;
    const QString url = param ? param->m_strURL_Font : QString();
    // The table is asked for before InitFontControls because the box gets a single filling. A
    // table that already has entries is not requested again.
    if (FontTable().empty() && !url.isEmpty()) GetFontList(url);
    InitFontControls(url);
  }
  // Switched on at every showing; hideEvent is the counterpart that ends it.
  if (editor) editor->SetTextMode(true);
  const CTextObj* selected = editor ? editor->SelectedText() : nullptr;
  if (selected) {
    if (!selected->m_strRTF.isEmpty()) SetRichText(selected->m_strRTF, 0);
    EnableControls(0);
  } else {
    // With nothing selected, an open in-place editor still calls for the formatting state. Without
    // one, or without any editor, the panel is ready for a new text.
    EnableControls(editor && editor->IsTextEditorVisible() ? 0 : 1);
  }
}

void CSubViewTextEdit::InitFontControlsFrom(const FontInfoList& recent, const FontInfoList& table,
                                            const std::vector<ac::InstalledFace>& installed) {
  if (m_core.m_bFontInit) return;
  if (!recent.empty() || !table.empty() || !installed.empty()) {
    m_bFilling = true;
    m_cbFont->FillFrom(recent, table, installed);
    m_bFilling = false;
  }
  m_cbSize->clear();
  // Rows go in the order of ac::TextSizes(), so an index from ac::SizeIndex can be used directly
  // as a row.
  for (int size : ac::TextSizes()) m_cbSize->addItem(QString::asprintf("%d", size));
  InitControl();
  m_core.m_bFontInit = 1;
}

// A size the list lacks is written as text, which leaves the current row where it was. That is why
// OnSizeChosen compares the row's text with the box's before it trusts the row.
void CSubViewTextEdit::SelectSize(int points) {
  const int index = ac::SizeIndex(points);
  if (index >= 0) m_cbSize->setCurrentIndex(index);
  else m_cbSize->setEditText(QString::number(points));
}

// Size and colour in m_core are left alone, so the next text starts from the ones last used; the
// face changes only if the font box cannot offer it.
void CSubViewTextEdit::InitControl() {
  for (CxSkinButton* b : {m_btnUnderline, m_btnBold, m_btnItalic, m_btnShadow}) b->SetCheck(0);
  m_btnAlign[0]->SetCheck(1);
  // The saved face, else the installed Japanese face new texts take, else nothing.
  int row = m_cbFont->findText(m_core.m_strFaceName, Qt::MatchFixedString);
  // A row without font info does not count as a match, even when its text equals the face name.
  if (row < 0 || !m_cbFont->GetFontInfoAt(row)) {
    AC_LOG("m_strFaceName : %s", m_core.m_strFaceName);
    m_core.m_strFaceName = ac::DefaultTextFace();
    row = m_cbFont->findText(m_core.m_strFaceName, Qt::MatchFixedString);
    if (row >= 0 && !m_cbFont->GetFontInfoAt(row)) row = -1;
  }
  m_cbFont->setCurrentIndex(row);
  // Only a usable row is remembered, because OnFontChosen returns to it when a choice fails. With
  // -1 the box shows no row and the older one is kept.
  if (row >= 0) m_nLastFontRow = row;
  const int sizeIndex = ac::SizeIndex(m_core.m_nFontSize);
  m_cbSize->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : 4);
  m_core.m_nAlignment = 1;
  ClearText();
}

void CSubViewTextEdit::ClearText() { m_edText->clear(); }

// The engine is a local helper that turns the RTF into plain text; its formatting is dropped when
// the method ends.
void CSubViewTextEdit::SetRichText(const QString& rtf, std::uint32_t caret) {
  CRichEditCtrlEx engine;
  engine.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  engine.SetRTF(rtf);
  ShowPlainText(engine.GetRTF(SF_TEXT), caret);
}

void CSubViewTextEdit::OnTextChanged(const CTextObj& /*text*/, const QString& plain, std::uint32_t caret) {
  ShowPlainText(plain, caret);
}

void CSubViewTextEdit::OnCaretFormat(const ac::TextPanelState& state) { SetFontStyle(state); }

void CSubViewTextEdit::ShowPlainText(const QString& plain, std::uint32_t caret) {
  m_edText->setPlainText(plain);
  // The block count is read after the new text is in place, and the scroll position is set last
  // because setPlainText resets it. QPlainTextEdit's vertical bar counts lines, not pixels, so the
  // line number can serve as its value.
  const int line = ac::MirrorScrollLine(caret, m_edText->blockCount());
  m_edText->verticalScrollBar()->setValue(line);
  m_edText->viewport()->repaint();
}

void CSubViewTextEdit::EnableControls(int on) {
  ac::ITextCommands* editor = m_core.Editor();
  // An editor that is missing counts as having no in-place editor open, so this can run in the
  // constructor before SetEditCommands.
  const ac::TextPanelEnable e = ac::EnableStates(on == 1, editor && editor->IsTextEditorVisible());
  m_edText->setEnabled(e.textField);
  m_btnAdd->setEnabled(e.add);
  m_cbFont->setEnabled(e.font);
  m_cbSize->setEnabled(e.size);
  m_btnColour->setEnabled(e.colour);
  m_edColour->setEnabled(e.colourValue);
  m_btnBold->setEnabled(e.bold);
  m_btnItalic->setEnabled(e.italic);
  m_btnUnderline->setEnabled(e.underline);
  for (CxSkinButton* b : m_btnAlign) b->setEnabled(e.align);
  m_btnDelete->setEnabled(e.del);
  m_btnShadow->setEnabled(e.shadow);
  m_btnRotate->setEnabled(e.rotate);
  if (on != 1) {
    if (m_cbFont->lineEdit()) m_cbFont->lineEdit()->deselect();
    if (m_cbSize->lineEdit()) m_cbSize->lineEdit()->deselect();
  }
}

// EnableControls sets these three buttons too, so whichever of the two methods is called last
// decides.
void CSubViewTextEdit::EnableObjectButtons(bool on) {
  m_btnDelete->setEnabled(on);
  m_btnShadow->setEnabled(on);
  m_btnRotate->setEnabled(on);
}

void CSubViewTextEdit::SetFontStyle(const ac::TextPanelState& s) {
  // What the controls show is what a text added next takes: the current
  // face, size, alignment and colour follow them.
  if (s.faceName.isEmpty()) {
    // Row 1 is taken if the box has at least two rows, else row 0. The current face changes only
    // when that row has font info behind it.
    const int row = m_cbFont->count() > 1 ? 1 : 0;
    m_cbFont->setCurrentIndex(row);
    if (m_cbFont->GetFontInfoAt(row)) {
      m_core.m_strFaceName = m_cbFont->itemText(row);
      m_nLastFontRow = row;
    }
  } else {
    // A face the list lacks and this machine too is drawn with the default
    // face: the box names that one, never a face that is not in use.
    QString face = s.faceName;
    int row = m_cbFont->findText(face, Qt::MatchFixedString);
    if (row < 0 || !m_cbFont->GetFontInfoAt(row)) {
      face = ac::FaceShown(s.faceName);
      AC_LOG("pcf->szFaceName : %s (shown as %s)", s.faceName, face);
      row = m_cbFont->findText(face, Qt::MatchFixedString);
    }
    if (row >= 0 && m_cbFont->GetFontInfoAt(row)) {
      m_cbFont->setCurrentIndex(row);
      m_nLastFontRow = row;
      // MatchFixedString ignores case, so the list's own spelling is taken over: a text that says
      // "arial" is kept as "Arial" if the row reads so.
      face = m_cbFont->itemText(row);
    } else {
      // Without a usable row the name is shown as plain text, and m_nLastFontRow keeps the last
      // row that can be returned to.
      m_cbFont->setEditText(face);
    }
    m_core.m_strFaceName = face;
  }
  if (s.sizeIndex >= 0) m_cbSize->setCurrentIndex(s.sizeIndex);
  else m_cbSize->setEditText(s.sizeText);
  const bool listed = s.sizeIndex >= 0 && s.sizeIndex < int(ac::TextSizes().size());
  // An index within the list gives its size; otherwise the text is read as a number. Index -1 with
  // "37" gives 37 points. Text that is empty or no whole number gives 0, and the current size then
  // stays.
  const int points = listed ? ac::TextSizes()[size_t(s.sizeIndex)] : s.sizeText.toInt();
  if (points > 0) m_core.m_nFontSize = points;
  m_btnBold->SetCheck(s.bold);
  m_btnItalic->SetCheck(s.italic);
  m_btnUnderline->SetCheck(s.underline);
  m_btnShadow->SetCheck(s.shadow);
  for (CxSkinButton* b : m_btnAlign) b->SetCheck(0);
  m_core.m_nAlignment = s.alignment == 2 || s.alignment == 3 ? s.alignment : 1;
  // Alignment 1 is left, 2 right and 3 centre, while the buttons stand left, centre, right: 2
  // picks button 2 and 3 picks button 1. Any other number has become 1 above and picks button 0.
  m_btnAlign[m_core.m_nAlignment == 2 ? 2 : m_core.m_nAlignment == 3 ? 1 : 0]->SetCheck(1);
  m_core.m_crColor = s.color;
  m_edColour->setText(ac::ColourText(s.color));
}

ac::TextAttributes CSubViewTextEdit::Attributes() const {
  ac::TextAttributes a;
  a.face = m_core.m_strFaceName;
  a.points = m_core.m_nFontSize;
  a.alignment = m_core.m_nAlignment;
  a.colour = m_core.m_crColor;
  a.bold = m_btnBold->GetCheck();
  a.italic = m_btnItalic->GetCheck();
  a.underline = m_btnUnderline->GetCheck();
  a.shadow = m_btnShadow->GetCheck();
  return a;
}

// ---- commands ---------------------------------------------------------------------------

void CSubViewTextEdit::OnAdd() {
  const ac::TextAttributes a = Attributes();
  // If the core adds nothing, the focus goes to the field so the user can go on typing; the
  // balloon is shown after a successful addition.
  if (!m_core.Add(m_edText->toPlainText(), {a.bold, a.italic, a.underline, a.shadow})) {
    m_edText->setFocus();
    return;
  }
  ShowBalloonMsg(LoadFormatString(530), QStringLiteral("IDC_CHECK_BOLD"), m_btnBold, this, ac::PanelVertical());
}

void CSubViewTextEdit::OnColourButton() {
  if (!m_chooseColour) return;
  const std::optional<COLORREF> chosen = m_chooseColour(m_core.m_crColor);
  // On cancel neither the colour nor the field changes.
  if (chosen) m_edColour->setText(m_core.ColourChosen(*chosen));
}

void CSubViewTextEdit::OnColourEnter() {
  const std::optional<QString> shown = m_core.ColourEntered(m_edColour->text());
  // When the core gives nothing back for the entered text, the field is emptied.
  m_edColour->setText(shown ? *shown : QString());
}

// Enter passes false, so the text alone counts. For a choice from the list the row counts only
// while the box still shows its text: with row "12" current but "37" in the field, the core gets
// -1 and "37".
void CSubViewTextEdit::OnSizeChosen(bool fromList) {
  const int index = fromList ? m_cbSize->currentIndex() : -1;
  const bool listed = index >= 0 && m_cbSize->itemText(index) == m_cbSize->currentText();
  m_core.SizeChosen(listed ? index : -1, m_cbSize->currentText());
}

void CSubViewTextEdit::OnSizeTextChanged() {
  QLineEdit* edit = m_cbSize->lineEdit();
  // SetFontStyle and SelectSize also change this text. Without focus it is not the user typing,
  // and it is left as written.
  if (!edit || !edit->hasFocus()) return;
  const QString text = edit->text();
  const QString normal = ac::NormalisedSizeText(text);
  if (normal == text) return;
  // Blocks the box's signals so that writing the corrected text does not bring this handler up
  // again.
  const QSignalBlocker block(m_cbSize);
  edit->setText(normal);
  edit->end(false);
}

// Handed to the core as a callback by OnFontChosen and OnFaceTyped, so the core decides whether a
// row needs picking and which one. False means the face could not be had.
bool CSubViewTextEdit::MakeFontAvailable(int row) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = m_cbFont->PickRow(row);
  QApplication::restoreOverrideCursor();
  return ok;
}

void CSubViewTextEdit::OnFontChosen(int row) {
  if (m_bFilling) return;
  if (m_core.FontChosen(row, m_cbFont->Groups(), [this](int r) { return MakeFontAvailable(r); })) {
    m_nLastFontRow = m_cbFont->currentIndex();
    return;
  }
  // A refused choice puts the box back on the last accepted row; setCurrentIndex sends no
  // activated, so this does not start another choice.
  m_cbFont->setCurrentIndex(m_nLastFontRow);
}

void CSubViewTextEdit::OnFaceTyped() {
  const int row = m_cbFont->currentIndex();
  const QString text = m_cbFont->currentText();
  // Only a face typed beside the list: a listed selection was handled when chosen.
  if (row >= 0 && m_cbFont->itemText(row) == text) return;
  // The remembered row moves only when the core accepts the face, so it stays one that
  // OnFontChosen can fall back to.
  if (m_core.FaceTyped(text, m_cbFont->Groups(), [this](int r) { return MakeFontAvailable(r); }))
    m_nLastFontRow = m_cbFont->currentIndex();
}

bool CSubViewTextEdit::eventFilter(QObject* watched, QEvent* event) {
  const bool fontBox = watched == m_cbFont || (m_cbFont->lineEdit() && watched == m_cbFont->lineEdit());
  // Leaving the box completes a typed face just as Enter does. Opening the list takes the focus
  // away too, hence the check that it is not showing. The event itself still goes on to the base
  // class.
  if (event->type() == QEvent::FocusOut && fontBox && !m_cbFont->view()->isVisible()) OnFaceTyped();
  if (event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    // Escape goes no further from the font box or the colour field, so neither they nor their
    // parents act on it.
    if (k->key() == Qt::Key_Escape) return true;
    if (watched == m_edColour && IsEnterKey(k)) {
      OnColourEnter();
      return true;
    }
    if (fontBox && IsEnterKey(k) && !m_cbFont->view()->isVisible()) {
      OnFaceTyped();
      return true;
    }
  }
  return CxSkinView::eventFilter(watched, event);
}

// ---- layout and decoration ----------------------------------------------------------------

void CSubViewTextEdit::hideEvent(QHideEvent* event) {
  CxSkinView::hideEvent(event);
  // Another panel took the slot: text mode ends.
  if (!event->spontaneous() && m_core.Editor()) m_core.Editor()->SetTextMode(false);
}

void CSubViewTextEdit::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  if (width() > 0 && height() > 0) RecalcLayout();
}

void CSubViewTextEdit::RecalcLayout() {
  const int W = width();
  if (W <= 0 || height() <= 0) return;
  QRect field;
  // The bottom placement uses fixed coordinates throughout; in the side column the positions and
  // widths follow the panel's width.
  if (!ac::PanelVertical()) {
    m_btnRotate->setGeometry(16, 11, 66, 33);
    m_btnDelete->setGeometry(83, 11, 65, 33);
    field = QRect(166, 19, 340, 65);
    m_btnAdd->setGeometry(508, 64, 40, 21);
    m_cbFont->setGeometry(576, 23, 145, 20);
    m_lblSize->setGeometry(731, 23, 45, 20);
    m_cbSize->setGeometry(776, 23, 60, 20);
    const int x[] = {576, 610, 644, 678};
    CxSkinButton* effects[] = {m_btnBold, m_btnItalic, m_btnUnderline, m_btnShadow};
    for (int i = 0; i < 4; ++i) effects[i]->setGeometry(x[i], 53, 26, 26);
    const int ax[] = {712, 746, 780};
    for (int i = 0; i < 3; ++i) m_btnAlign[size_t(i)]->setGeometry(ax[i], 53, 26, 26);
    m_lblColour->setGeometry(866, 23, 35, 20);
    m_btnColour->setGeometry(903, 23, 20, 20);
    m_edColour->setGeometry(925, 23, 65, 20);
  } else {
    // M is half of the box that runs from 10 to W - 10, and each button is centred in its half.
    // With W = 220, M is 100, rotate starts at 27 and delete at 127.
    const int M = (W - 20) / 2;
    m_btnRotate->setGeometry((M - 66) / 2 + 10, 11, 66, 33);
    m_btnDelete->setGeometry(M + (M - 65) / 2 + 10, 11, 65, 33);
    m_cbFont->setGeometry(15, 103, W - 30, 20);
    m_lblSize->setGeometry(W - 125, 133, 45, 20);
    m_cbSize->setGeometry(W - 75, 133, 60, 25);
    m_lblColour->setGeometry(15, 158, 35, 20);
    m_btnColour->setGeometry(55, 158, 20, 20);
    m_edColour->setGeometry(80, 158, W - 95, 20);
    const int x[] = {15, 51, 87, 123};
    CxSkinButton* effects[] = {m_btnBold, m_btnItalic, m_btnUnderline, m_btnShadow};
    for (int i = 0; i < 4; ++i) effects[i]->setGeometry(x[i], 183, 26, 26);
    // The alignment buttons reuse the first three columns of the effects, so they stand exactly
    // below bold, italic and underline.
    for (int i = 0; i < 3; ++i) m_btnAlign[size_t(i)]->setGeometry(x[i], 214, 26, 26);
    field = QRect(15, 248, W - 30, 210);
    m_btnAdd->setGeometry(W - 55, 466, 40, 21);
  }
  m_edText->setGeometry(field);
  m_edText->show();
  update();
}

void CSubViewTextEdit::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  // Frames and separators are placed from the controls' geometry, so RecalcLayout must have run
  // for the present placement before this draws.
  const QRect R = m_btnRotate->geometry();
  const int W = width();
  // QRect::right() is the last pixel inside, so one is added to get the edge after it: a button at
  // 16 that is 66 wide has right() 81 and edge 82.
  const int deleteRight = m_btnDelete->geometry().right() + 1;
  const int rLeft = R.left(), rTop = R.top(), rRight = R.right() + 1, rBottom = R.bottom() + 1;
  QFont font(ac::LoadStringResource(102));
  font.setPixelSize(12);
  // If the named font is not installed, the hint lets Qt choose a sans-serif one in its place.
  font.setStyleHint(QFont::SansSerif);
  p.setFont(font);
  const QString hint = LoadFormatString(419);
  auto drawHint = [&](int left) {
    // The measuring rectangle is so large that a hint of ordinary length breaks only at its own
    // line breaks.
    const QRect calc = p.fontMetrics().boundingRect(QRect(0, 0, 4096, 4096), Qt::TextWordWrap, hint);
    // Centres the hint between the buttons and the box's lower edge. With rTop 11 and rBottom 44
    // the space runs from 44 to 94, so a hint 30 pixels high starts at 54.
    const int top = rBottom + (rTop + 83 - rBottom - calc.height()) / 2;
    p.setPen(Qt::black);
    p.drawText(QRect(left, top, calc.width(), calc.height()), Qt::TextWordWrap, hint);
  };
  if (!ac::PanelVertical()) {
    // A QRect made from two points includes both of them, so the right and bottom edges are given
    // one less.
    ac::DrawGroupBox(p, QRect(QPoint(rLeft - 1, rTop - 1), QPoint(deleteRight - 1, rTop + 82)));
    ac::DrawVertSeparator(p, rRight, rTop, rBottom);
    ac::DrawHorzSeparator(p, rLeft, rBottom + 1, deleteRight);
    drawHint(rLeft + 5);
    ac::DrawGroupBox(p, QRect(QPoint(deleteRight + 5, rTop - 1), QPoint(W - 17, rTop + 82)));
    // Stands in the gap between the add button, which ends at 548, and the font box, which starts
    // at 576; moving either in RecalcLayout means moving this too.
    ac::DrawVertSeparator(p, 560, rTop - 1, rTop + 83);
    const QRect f = m_edText->geometry();
    p.setPen(QColor(217, 217, 217));
    // Only left and top are moved out, because drawRect already reaches one pixel past the right
    // and bottom. The frame thus runs just outside the field on all four sides.
    p.drawRect(f.adjusted(-1, -1, 0, 0));
  } else {
    ac::DrawGroupBox(p, QRect(QPoint(10, 11), QPoint(W - 11, 93)));
    ac::DrawVertSeparator(p, W / 2, rTop, rBottom);
    ac::DrawHorzSeparator(p, 10, rBottom + 1, W - 10);
    drawHint(rLeft + 5);
    const int top = m_cbFont->geometry().top() - 5;
    // The lower box wraps everything from the font box down to the add button with a margin of 5.
    // The button ends at 487, so the box's edge is 492 and its last pixel 491.
    const int bottom = m_btnAdd->geometry().bottom() + 1 + 5;
    ac::DrawGroupBox(p, QRect(QPoint(10, top), QPoint(W - 11, bottom - 1)));
  }
}
