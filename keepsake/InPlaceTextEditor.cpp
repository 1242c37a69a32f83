#include "keepsake/InPlaceTextEditor.h"

#include "editor/EditSession.h"
#include "editor/FontCatalogue.h"
#include "keepsake/TextKeyWatch.h"
#include "ui/richedit/RichEditWnd.h"

namespace {
constexpr int kInPlaceEditorId = 1001;
}

CInPlaceTextEditor::CInPlaceTextEditor(QWidget* view, ac::EditSession& session) : m_view(view), m_session(session) {
  // The session, and its texts, go before this editor (the view ends the session first).
  m_session.Texts().SetEditControl(this);
}

CInPlaceTextEditor::~CInPlaceTextEditor() = default;

void CInPlaceTextEditor::WatchKeys() {
  if (!m_keyWatch && IsVisible()) m_keyWatch = std::make_unique<CTextKeyWatch>(m_control);
}

CRichEditCtrlExWnd* CInPlaceTextEditor::Control() {
  if (m_control) return m_control;
  m_control = new CRichEditCtrlExWnd(m_view);
  // Opaque: the page's own drawing of the text stays beneath it.
  m_control->CreateRichEdit(m_view, false, QRect(), kInPlaceEditorId);
  m_control->InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  QObject::connect(m_control, &CRichEditCtrlExWnd::endEditRequested, m_view, [this] { End(); });
  QObject::connect(m_control, &CRichEditCtrlExWnd::requestResize, m_view, [this](const QSize& s) { OnResize(s); });
  // Each edit goes to the text being edited; the panel and the view observe it there.
  ac::TextEditing& texts = m_session.Texts();
  QObject::connect(m_control, &CRichEditCtrlExWnd::fontStyleChanged, m_view,
                   [&texts](int align, const CharFormat& cf) { texts.ApplyCaretFormat(align, cf); });
  QObject::connect(m_control, &CRichEditCtrlExWnd::textChangedAt, m_view, [this, &texts](std::uint32_t caret) {
    texts.ApplyChange({m_control->Engine().Document(), caret});
  });
  return m_control;
}

bool CInPlaceTextEditor::IsVisible() const { return m_control && m_control->isVisible(); }

std::optional<QRect> CInPlaceTextEditor::Window() const {
  if (!IsVisible()) return std::nullopt;
  return m_control->geometry();
}

bool CInPlaceTextEditor::InputFull() const { return m_control && m_control->IsInputFull(); }

void CInPlaceTextEditor::SetCharColor(COLORREF color) { Control()->SetCharColor(color); }

void CInPlaceTextEditor::SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on) {
  Control()->SetCharEffect(effects, mask, on);
}

void CInPlaceTextEditor::SetAlignment(int alignment) { Control()->SetAlignment(alignment); }

void CInPlaceTextEditor::SetCharSize(int points) { Control()->SetCharSize(CRichEditCtrlEx::kLogPixels, points); }

void CInPlaceTextEditor::SetCharName(const QString& face) { Control()->SetCharName(face); }

void CInPlaceTextEditor::TakeFocus() { Control()->setFocus(); }

// The spine title is typed down the narrow spine, one character under
// another as it reads along the spine: every character has a line of its own
// (digits and Latin letters too, which would otherwise sit side by side
// wherever two fit the spine's width). Other texts keep their own lines.
void CInPlaceTextEditor::SetTitleLayout(CRichEditCtrlExWnd* editor, bool title) {
  if (title) {
    editor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    editor->setLineWrapColumnOrWidth(1);
    editor->setWordWrapMode(QTextOption::WrapAnywhere);
  } else {
    editor->setLineWrapMode(QTextEdit::NoWrap);
    editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  }
}

void CInPlaceTextEditor::Open(CTextObj* text, bool title) {
  if (!text) return;
  ac::TextEditing& texts = m_session.Texts();
  texts.BeginEdit(text, title);
  // The text panel first: showing it may lay the window out and move the
  // page (a row shown changes the view's size; a row the customer hid stays
  // hidden); the editor is placed over the text where the page then stands.
  if (ac::IPanelNotify* panels = m_session.Panels()) panels->ShowTextPanel(title, true);
  const ac::TextEditing::EditorPlacement place = texts.PlaceTextEditor(text);
  CRichEditCtrlExWnd* editor = Control();
  editor->SetInputFull(place.full);
  editor->m_nTitleMode = title ? 1 : 0;
  SetTitleLayout(editor, title);
  editor->SetZoom(place.zoom);  // a title on a thin spine is shown magnified
  // The window stands on whole pixels; the letters stand where the page draws them.
  editor->SetOrigin(title ? QPointF() : place.origin);
  editor->SetRTF(text->m_strRTF);
  if (place.show) {
    editor->setGeometry(place.window);
    editor->show();
  }
  editor->setFocus();
  WatchKeys();
  m_view->update();
}

void CInPlaceTextEditor::OpenNew(const RECT& client) {
  m_session.Texts().BeginNewText();
  CRichEditCtrlExWnd* editor = Control();
  editor->m_nTitleMode = 0;
  SetTitleLayout(editor, false);
  editor->SetZoom(m_session.Editor().GetZoom());
  editor->SetOrigin(QPointF());
  // The new text takes the panel's format: a formatted character, removed
  // again, leaves its format at the caret.
  ac::IPanelNotify* panels = m_session.Panels();
  const std::optional<ac::TextAttributes> a = panels ? panels->TextPanelAttributes() : std::nullopt;
  if (a) {
    CRichEditCtrlEx seed;
    seed.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
    seed.SetWindowText(QStringLiteral("x"));
    seed.SetSel(0, -1);
    // The panel's face (one of its list); none gives the default face, never the last text's.
    seed.SetCharName(a->face.isEmpty() ? ac::DefaultTextFace() : a->face);
    seed.SetCharSize(CRichEditCtrlEx::kLogPixels, a->points);
    seed.SetAlignment(a->alignment);
    seed.SetCharColor(a->colour);
    seed.SetCharEffect(CFE_BOLD, CFM_BOLD, a->bold);
    seed.SetCharEffect(CFE_ITALIC, CFM_ITALIC, a->italic);
    seed.SetCharEffect(CFE_UNDERLINE, CFM_UNDERLINE, a->underline);
    editor->SetRTF(seed.GetRTF(SF_RTF));
    editor->selectAll();
    QTextCursor c = editor->textCursor();
    const QTextCharFormat format = c.charFormat();
    c.removeSelectedText();
    c.setCharFormat(format);
    editor->setTextCursor(c);
  } else {
    editor->SetRTF(QString());
    // Nothing of the text edited before (the spine title's face) stays at the caret.
    editor->SetCharName(ac::DefaultTextFace());
  }
  editor->SetInputFull(false);
  editor->setGeometry(QRect(client.left, client.top, client.right - client.left, client.bottom - client.top));
  editor->show();
  editor->setFocus();
  WatchKeys();
  m_view->update();
}

void CInPlaceTextEditor::OpenSelected() {
  const ac::EditorState& e = m_session.Editor();
  CTextObj* text = e.EditText();
  const CCartItem* page = e.EditCartItem();
  if (!text || !page) return;
  const bool title = text == &page->m_Title;
  Open(text, title);
  m_session.ShowTextEditPanel(5, title);
}

void CInPlaceTextEditor::End() {
  if (!IsVisible()) return;
  ac::TextEditing& texts = m_session.Texts();
  ac::IPanelNotify* panels = m_session.Panels();
  // The control as it ends (formatting from the panel included) is the edit's last change.
  texts.ApplyChange({m_control->Engine().Document(), m_control->CaretPosition()});
  const QRect window = m_control->geometry();
  m_control->hide();
  m_keyWatch.reset();
  // An emptied text goes; a text typed on empty page space is added; an edited one is recorded.
  const std::optional<ac::TextAttributes> a = panels ? panels->TextPanelAttributes() : std::nullopt;
  texts.EndEdit(window, a && a->shadow);
  m_control->SetInputFull(false);
  m_control->SetZoom(1.0f);
  if (panels) {
    const ac::EditorState& e = m_session.Editor();
    const CTextObj* text = e.EditText();
    const bool spine = text && e.EditCartItem() && text == &e.EditCartItem()->m_Title;
    if (text) {
      // (the end may come while the window is laid out anew: nothing here lays it out)
      panels->FollowEndedTextEdit(spine);
      panels->EnableTextControls(0);
      // The formatting state enables the object buttons; the spine title takes none of them.
      if (spine) panels->FollowEndedTextEdit(spine);
    } else {
      m_session.ShowTextEditPanel(0, false);
    }
  }
  m_view->setFocus();
  m_view->update();
}

void CInPlaceTextEditor::OnResize(const QSize& size) {
  if (!IsVisible()) return;
  ac::TextEditing& texts = m_session.Texts();
  const bool multiLine = !texts.m_bEditTitle;
  const ac::TextEditing::ResizeAnswer a = texts.OnEditorRequestResize(m_control->geometry(), size, multiLine,
                                                                       m_control->GetAlignment(), m_control->IsInputFull());
  if (!a.changed) return;
  m_control->SetInputFull(a.full);
  if (a.move) m_control->setGeometry(a.window);
  m_view->update();
}
