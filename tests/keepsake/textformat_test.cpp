// The text panel follows the selected text, in the whole main window,
// offscreen: a click on a text, and a double-click that opens the in-place
// editor over it, show that text's face, size, colour, effects, shadow and
// alignment in the panel's controls, also for a text of a work opened again;
// and a text added next takes what the panel shows, also after a face picked
// in the in-place editor and the step undone. A face typed into the font box
// as a keyboard sends it is the selected text's face. A text grown in the
// in-place editor stands, once the editor ends, where the editor showed it,
// also in the work saved and opened again; a turned text grown there keeps
// its words where they stood, as does one whose size or face the panel
// changes; one grown past the safe area there moves back into it, whole.
// The in-place editor's undo and redo, and the
// tool bar's while it is open, leave the text as it is.
#include "editor/FontCatalogue.h"
#include "editor/TextObjects.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/MainFrame.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/GroupComboBox.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/TextPanel.h"
#include "panels/TextPanelCore.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/SessionSetUp.h"
#include "tests/support/TestSupport.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTransform>
#include <QWindow>

namespace {

// A text's format as the panel shows it.
struct Format {
  QString face;
  int points = 12;
  QString colour;  // "#rrggbb"
  bool bold = false, italic = false, underline = false, shadow = false;
  int alignButton = ac::kTextAlignLeft;
};

std::ostream& operator<<(std::ostream& os, const Format& f) {
  return os << f.face.toStdString() << ' ' << f.points << "pt " << f.colour.toStdString() << (f.bold ? " bold" : "")
            << (f.italic ? " italic" : "") << (f.underline ? " underline" : "") << (f.shadow ? " shadow" : "")
            << " align " << f.alignButton;
}

bool operator==(const Format& a, const Format& b) {
  return a.face == b.face && a.points == b.points && a.colour == b.colour && a.bold == b.bold &&
         a.italic == b.italic && a.underline == b.underline && a.shadow == b.shadow && a.alignButton == b.alignButton;
}

// The face a whole text is in, as stored; empty when its characters differ.
QString FaceOfAll(const QString& rtf) {
  CRichEditCtrlEx engine;
  engine.SetRTF(rtf);
  engine.SetSel(0, -1);
  const CharFormat cf = engine.GetSelectionCharFormat();
  return (cf.dwMask & CFM_FACE) ? cf.szFaceName : QString();
}

// A text's words as stored.
QString PlainOf(const QString& rtf) {
  CRichEditCtrlEx engine;
  engine.SetRTF(rtf);
  return engine.GetRTF(SF_TEXT);
}

class TextFormatShown : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    OpenSmallBookFrame();
    ASSERT_NO_FATAL_FAILURE(FollowOpenedWork());
    for (int kind : {PAGETYPE_FRONT_COVER, PAGETYPE_SPREAD}) {
      auto page = Editor().NewPage();
      page->m_PageType = kind;
      Editor().PutPage(Editor().Pages().size(), std::move(page));
    }
    ASSERT_NO_FATAL_FAILURE(ShowSpread());
  }
  // The opened work's parameters are taken as they are (no service here).
  void FollowOpenedWork() {
    Answers().open.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) { into = read; };
    Answers().open.afterParams = [](ST_DEFAULT_PARAM&) {};
  }
  // The work saved as name and opened again in a new window.
  void SaveAndOpenAgain(const QString& name) {
    m_prompter.QueueFiles({m_dest.File(name)});
    ASSERT_EQ(m_view->Session().SaveUserData(), 1);
    m_frame.reset();
    OpenSmallBookFrame();
    ASSERT_NO_FATAL_FAILURE(FollowOpenedWork());
    Answers().open.chooseFile = [this, name](const QString&) { return m_dest.File(name); };
    ASSERT_EQ(m_view->Session().LoadXML(), 1);
  }
  void ShowSpread() {
    ASSERT_EQ(Editor().Pages().size(), 2u);
    ASSERT_EQ(Editor().OnUserSelectPage(Editor().Pages()[1].get()), 0);
    m_view->Session().FitPageToCanvas();
    QApplication::processEvents();
    ASSERT_GT(Editor().Frame().Width(), 0);
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  CCartItem* Page() { return Editor().EditCartItem(); }
  // The main window's text panel, shown as the tool bar's text button shows it.
  CSubViewTextEdit* Panel() {
    auto* panel = dynamic_cast<CSubViewTextEdit*>(m_frame->SwitchView(CMainFrame::TextEdit));
    QApplication::processEvents();
    return panel;
  }
  int RowOf(CSubViewTextEdit* panel, const QString& face) {
    CGroupComboBox* fonts = panel->FontCombo();
    for (int row = 0; row < fonts->count(); ++row)
      if (fonts->itemText(row) == face && fonts->GetFontInfoAt(row)) return row;
    return -1;
  }
  void PickFace(CSubViewTextEdit* panel, const QString& face) {
    const int row = RowOf(panel, face);
    ASSERT_GE(row, 0) << face.toStdString() << " is not in the font box";
    panel->FontCombo()->setCurrentIndex(row);
    emit panel->FontCombo()->activated(row);
    QApplication::processEvents();
  }
  void ClickButton(CSubViewTextEdit* panel, int id) {
    QTest::mouseClick(panel->Button(id), Qt::LeftButton);
    QApplication::processEvents();
  }
  // A text typed into the panel's field and added with its button.
  CTextObj* AddFromPanel(CSubViewTextEdit* panel, const QString& typed) {
    const size_t before = Page()->m_TextObjList.size();
    panel->EnableControls(1);
    panel->TextField()->setPlainText(typed);
    ClickButton(panel, ac::kTextAdd);
    ac::skin::CloseBalloonMsg();  // the tip after the add takes the next key
    return Page()->m_TextObjList.size() == before + 1 ? Page()->m_TextObjList.back().get() : nullptr;
  }
  // The selected text formatted through the panel's controls as the customer does.
  void FormatSelected(CSubViewTextEdit* panel, const Format& f) {
    ASSERT_NO_FATAL_FAILURE(PickFace(panel, f.face));
    CxComboBox* sizes = panel->SizeCombo();
    const int index = ac::SizeIndex(f.points);
    ASSERT_GE(index, 0);
    sizes->setCurrentIndex(index);
    emit sizes->activated(index);
    panel->ColourEdit()->setText(f.colour);
    QTest::keyClick(panel->ColourEdit(), Qt::Key_Return);
    const std::pair<int, bool> effects[] = {
        {ac::kTextBold, f.bold}, {ac::kTextItalic, f.italic}, {ac::kTextUnderline, f.underline}, {ac::kTextShadow, f.shadow}};
    for (const auto& [id, on] : effects)
      if ((panel->Button(id)->GetCheck() != 0) != on) ClickButton(panel, id);
    ClickButton(panel, f.alignButton);
    QApplication::processEvents();
  }
  // What the panel's controls show.
  static Format Shown(CSubViewTextEdit* panel) {
    Format f;
    f.face = panel->FontCombo()->currentText();
    f.points = panel->SizeCombo()->currentText().toInt();
    f.colour = panel->ColourEdit()->text();
    f.bold = panel->Button(ac::kTextBold)->GetCheck() != 0;
    f.italic = panel->Button(ac::kTextItalic)->GetCheck() != 0;
    f.underline = panel->Button(ac::kTextUnderline)->GetCheck() != 0;
    f.shadow = panel->Button(ac::kTextShadow)->GetCheck() != 0;
    for (int id : {ac::kTextAlignLeft, ac::kTextAlignCentre, ac::kTextAlignRight})
      if (panel->Button(id)->GetCheck()) f.alignButton = id;
    return f;
  }
  // The view's client point at the middle of a text.
  QPoint Middle(const CTextObj* t) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    const RECT& r = t->m_rtText;
    return {f.left + int(float(r.left + r.right) / 2 * z), f.top + int(float(r.top + r.bottom) / 2 * z)};
  }
  void ClickText(const CTextObj* t) {
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Middle(t));
    QApplication::processEvents();
  }
  // A double-click as the window system gives it: press, release, press, release
  // through the window, each to the widget under the pointer then (the
  // second to the in-place editor where the first opened it).
  void DoubleClickText(const CTextObj* t) {
    QTest::mouseDClick(m_frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, m_view->mapTo(m_frame.get(), Middle(t)));
    QApplication::processEvents();
  }
  // Two texts of the page formatted apart, the second below the first; the
  // second is selected, so the panel shows its format.
  void AddTwoTexts(CSubViewTextEdit* panel) {
    m_first = AddFromPanel(panel, QStringLiteral("AAA 111"));
    ASSERT_TRUE(m_first);
    ASSERT_NO_FATAL_FAILURE(FormatSelected(panel, kFirst));
    m_second = AddFromPanel(panel, QStringLiteral("BBB"));
    ASSERT_TRUE(m_second);
    ASSERT_NO_FATAL_FAILURE(FormatSelected(panel, kSecond));
    // a new text starts at the safe area's top-left: the second goes below the first
    const int down = m_first->m_rtText.Height() + 100;
    m_second->m_rtText.top += down;
    m_second->m_rtText.bottom += down;
    m_view->update();
    QApplication::processEvents();
    ASSERT_EQ(Shown(panel), kSecond);
  }

  // The i-th spread after the cover shown whole; made when the book has none yet.
  void ShowSpreadOfItsOwn(size_t i) {
    while (Editor().Pages().size() < i + 2) {
      auto page = Editor().NewPage();
      page->m_PageType = PAGETYPE_SPREAD;
      Editor().PutPage(Editor().Pages().size(), std::move(page));
    }
    if (CCartItem* page = Editor().Pages()[i + 1].get(); page != Page()) ASSERT_EQ(Editor().OnUserSelectPage(page), 0);
    m_view->Session().FitPageToCanvas();
    QApplication::processEvents();
  }
  // The page as drawn; the ink of the blue text on it.
  ac::test::Ink InkOnPage() {
    m_view->repaint();
    QApplication::processEvents();
    const QImage shot = ac::test::GrabWidget(m_view);
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return ac::test::BlueInk(shot, QRect(f.left, f.top, int(f.Width() * z), int(f.Height() * z)));
  }
  // The page as drawn with nothing selected or hovered.
  ac::test::Ink InkOfPageAlone() {
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    return InkOnPage();
  }
  // A click on the page away from its texts (the lower right).
  void ClickElsewhereOnPage() {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                      QPoint(f.left + int(f.Width() * z * 0.75f), f.top + int(f.Height() * z * 0.75f)));
    QApplication::processEvents();
  }
  // 「Kyoto」 added from the panel in blue at the size and alignment, in the face.
  CTextObj* AddBlueText(CSubViewTextEdit* panel, int points, int alignButton,
                        const QString& face = QStringLiteral("DejaVu Sans")) {
    CTextObj* text = AddFromPanel(panel, QStringLiteral("Kyoto"));
    if (!text) return nullptr;
    FormatSelected(panel, Format{face, points, QStringLiteral("#0000FF"), false, false, false, false, alignButton});
    return HasFatalFailure() ? nullptr : text;
  }
  // A text as it stood before an edit, and the album's steps then.
  struct Before {
    const CTextObj* text;
    RECT box;
    QString rtf;
    size_t steps;
  };
  Before Keep(const CTextObj* text) {
    return {text, text->m_rtText, text->m_strRTF, Editor().UndoLists().UndoActions().size()};
  }
  // The edit just ended is one step: undo brings back the text as it stood
  // before (box and words), redo the edited one.
  void ExpectOneStep(const Before& before) {
    ASSERT_EQ(Editor().UndoLists().UndoActions().size(), before.steps + 1);
    const RECT edited = before.text->m_rtText;
    Editor().Undo();
    EXPECT_EQ(before.text->m_rtText, before.box);
    EXPECT_EQ(before.text->m_strRTF, before.rtf);
    Editor().Redo();
    EXPECT_EQ(before.text->m_rtText, edited);
  }
  static std::string Describe(const QRect& r) {
    return "(" + std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
  }
  // A point of the view beside the page (the desk).
  QPoint Desk() {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    const QRect page(f.left, f.top, int(f.Width() * z), int(f.Height() * z));
    if (page.left() >= 20) return {page.left() / 2, page.center().y()};
    if (m_view->height() - page.bottom() >= 20) return {page.center().x(), (page.bottom() + m_view->height()) / 2};
    if (page.top() >= 20) return {page.center().x(), page.top() / 2};
    return {(page.right() + m_view->width()) / 2, page.center().y()};
  }

  // A box's span along a text's reading direction (start, end) and across it.
  struct Spans {
    int start, end, acrossLow, acrossHigh;
  };
  static Spans ReadingSpans(const QRect& r, int angle) {
    switch (angle) {
      case 90: return {r.top(), r.bottom(), r.left(), r.right()};     // reads down
      case 180: return {-r.right(), -r.left(), r.top(), r.bottom()};  // reads to the left
      case 270: return {-r.bottom(), -r.top(), r.left(), r.right()};  // reads up
      default: return {r.left(), r.right(), r.top(), r.bottom()};
    }
  }
  // The start, centre or end (by the alignment) of a text's ink along its
  // reading direction stayed within the screen pixels.
  static void ExpectStayedAlong(const Spans& was, const Spans& now, int alignButton, int pixels, const std::string& seen) {
    switch (alignButton) {
      case ac::kTextAlignLeft: EXPECT_LE(std::abs(now.start - was.start), pixels) << "its start moved: " << seen; break;
      case ac::kTextAlignCentre:
        EXPECT_LE(std::abs((now.start + now.end) - (was.start + was.end)), 2 * pixels - 1)
            << "its centre moved: " << seen;
        break;
      default: EXPECT_LE(std::abs(now.end - was.end), pixels) << "its end moved: " << seen; break;
    }
  }
  // A point of a text's box (page pixels) where the page draws it: turned by
  // the text's angle about the box's centre.
  static QPointF Drawn(const CTextObj& t, QPointF p) {
    const RECT& r = t.m_rtText;
    return ac::test::TurnAboutCentre(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), double(t.m_fAngle))
        .map(p);
  }
  // Where the page draws the start, centre or end (by the alignment) of the
  // top of a one-line text's words.
  static QPointF WordsPoint(const CTextObj& t, int alignButton) {
    const RECT& r = t.m_rtText;
    const double x = alignButton == ac::kTextAlignLeft    ? r.left
                     : alignButton == ac::kTextAlignRight ? r.right
                                                          : (r.left + r.right) / 2.0;
    return Drawn(t, QPointF(x, r.top));
  }
  // The page's box of a text as the page draws it, turned.
  static QRectF DrawnBox(const CTextObj& t) {
    const RECT& r = t.m_rtText;
    QPolygonF corners;
    for (const QPointF p : {QPointF(r.left, r.top), QPointF(r.right, r.top), QPointF(r.right, r.bottom),
                            QPointF(r.left, r.bottom)})
      corners << Drawn(t, p);
    return corners.boundingRect();
  }
  RECT SafeArea() {
    return ac::TextSafeArea(Editor().BookType(), Editor().CoverType(), Page()->m_PageType, Editor().Frame().Width(),
                            Editor().Frame().Height());
  }
  // A size typed into the panel's size box and Return, as the customer does.
  void TypeSize(CSubViewTextEdit* panel, int points) {
    CxComboBox* box = panel->SizeCombo();
    ASSERT_TRUE(box->isEnabled());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(points));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
  }
  // 「Tate 2026」 added from the panel in blue at the size and alignment,
  // turned by the angle with the panel's button; its turned box (as the page
  // draws it) then moved so that its centre is at the page point, and the
  // text selected again with a click as it stands there.
  CTextObj* AddTurnedText(CSubViewTextEdit* panel, int points, int alignButton, int angle, QPointF centre) {
    CTextObj* text = AddFromPanel(panel, QStringLiteral("Tate 2026"));
    if (!text) return nullptr;
    FormatSelected(panel, Format{QStringLiteral("DejaVu Sans"), points, QStringLiteral("#0000FF"), false, false, false,
                                 false, alignButton});
    for (int turned = 0; turned < angle; turned += 90) ClickButton(panel, ac::kTextRotate);
    if (HasFatalFailure() || int(text->m_fAngle) != angle) return nullptr;
    return MoveTurnedText(text, centre);
  }
  // The text's box moved (its centre to the page point), and the text
  // selected again with a click as it stands there.
  CTextObj* MoveTurnedText(CTextObj* text, QPointF centre) {
    RECT& r = text->m_rtText;
    const int dx = int(std::lround(centre.x() - (r.left + r.right) / 2.0));
    const int dy = int(std::lround(centre.y() - (r.top + r.bottom) / 2.0));
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    Editor().ReleaseSelect();
    ClickText(text);
    return Editor().EditText() == text ? text : nullptr;
  }

  const Format kFirst{QStringLiteral("DejaVu Serif"), 36, QStringLiteral("#008000"), true, false, true, true,
                      ac::kTextAlignCentre};
  const Format kSecond{QStringLiteral("DejaVu Sans"), 20, QStringLiteral("#800080"), false, true, false, false,
                       ac::kTextAlignRight};
  ac::test::TempFolder m_dest;
  CTextObj* m_first = nullptr;
  CTextObj* m_second = nullptr;
};

}  // namespace

// A click selects a text, a double-click opens the in-place editor over it:
// either way the panel shows the format of the text under the pointer, not
// the one set last, and a text added next takes it.
TEST_F(TextFormatShown, SelectingATextShowsItsFormat) {
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  ASSERT_NO_FATAL_FAILURE(AddTwoTexts(panel));
  struct Case {
    const char* name;
    bool doubleClick;
  };
  for (const Case c : {Case{"click", false}, Case{"double-click", true}}) {
    SCOPED_TRACE(c.name);
    for (const auto& [text, format] : {std::pair{m_first, kFirst}, std::pair{m_second, kSecond}}) {
      if (c.doubleClick) DoubleClickText(text);
      else ClickText(text);
      ASSERT_EQ(Editor().EditText(), text);
      EXPECT_EQ(m_view->IsTextEditorVisible(), c.doubleClick);
      EXPECT_EQ(Shown(panel), format);
      EXPECT_EQ(panel->TextField()->toPlainText(), text == m_first ? QStringLiteral("AAA 111") : QStringLiteral("BBB"));
      m_view->EndTextEdit();
    }
  }
  // What the panel shows is what the next text takes.
  ClickText(m_first);
  Editor().ReleaseSelect();
  CTextObj* third = AddFromPanel(panel, QStringLiteral("CCC"));
  ASSERT_TRUE(third);
  EXPECT_EQ(Shown(panel), kFirst);
  CRichEditCtrlEx engine;
  engine.SetRTF(third->m_strRTF);
  engine.SetSel(0, -1);
  const CharFormat cf = engine.GetSelectionCharFormat();
  EXPECT_EQ(cf.szFaceName, kFirst.face);
  EXPECT_EQ(ac::TwipsToPoints(cf.yHeight), 36);
  EXPECT_EQ(cf.crTextColor, COLORREF(0x008000));
  EXPECT_EQ(engine.GetAlignment(), PFA_CENTER);
}

// Saved and opened again in a new window, a text clicked shows its own
// format, not the panel's defaults.
TEST_F(TextFormatShown, ATextOfAWorkOpenedAgainShowsItsFormat) {
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  ASSERT_NO_FATAL_FAILURE(AddTwoTexts(panel));
  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(QStringLiteral("Format.wqk")));
  ASSERT_NO_FATAL_FAILURE(ShowSpread());
  ASSERT_EQ(Page()->m_TextObjList.size(), 2u);
  panel = Panel();
  ASSERT_TRUE(panel);
  for (const auto& [index, format] : {std::pair{size_t(0), kFirst}, std::pair{size_t(1), kSecond}}) {
    const CTextObj* text = Page()->m_TextObjList[index].get();
    ClickText(text);
    ASSERT_EQ(Editor().EditText(), text);
    EXPECT_EQ(Shown(panel), format) << "text " << index;
  }
}

// A face picked in the in-place editor goes to the word at the caret; the
// caret then moved on into the rest of the text, the panel shows that
// part's face. Undone, and a text added from the panel: it takes the face
// the box shows.
TEST_F(TextFormatShown, ATextAddedAfterAPickAndUndoTakesTheFaceShown) {
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  ASSERT_NO_FATAL_FAILURE(AddTwoTexts(panel));
  DoubleClickText(m_first);
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  ASSERT_EQ(editor->textCursor().position(), 0);
  ASSERT_NO_FATAL_FAILURE(PickFace(panel, kSecond.face));  // "AAA" only
  {
    CRichEditCtrlEx picked;
    picked.SetRTF(editor->GetRTF());
    ASSERT_EQ(picked.Document().FormatAt(0).szFaceName, kSecond.face);
    ASSERT_EQ(picked.Document().FormatAt(picked.GetTextLength() - 1).szFaceName, kFirst.face);
  }
  editor->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(editor, Qt::Key_Right);  // into "111"
  EXPECT_EQ(panel->FontCombo()->currentText(), kFirst.face);
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_FALSE(m_view->IsTextEditorVisible());
  QTest::mouseClick(m_frame->MainControlView()->Button(ac::IDC_BUTTON_UNDO), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(FaceOfAll(m_first->m_strRTF), kFirst.face) << "the pick is undone";
  const QString shown = panel->FontCombo()->currentText();
  EXPECT_EQ(shown, kFirst.face);
  CTextObj* added = AddFromPanel(panel, QStringLiteral("CCC"));
  ASSERT_TRUE(added);
  EXPECT_EQ(FaceOfAll(added->m_strRTF), shown);
}

// A face typed into the font box as a keyboard sends it (a click into the
// box, Ctrl+A, the name, Return: each key through the window to the focused
// box) becomes the selected text's face: a face the box completes from the
// first letter on, and a vertical 「@」 face, as the panel's hint asks.
TEST_F(TextFormatShown, AFaceTypedIntoTheFontBoxIsTaken) {
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  CTextObj* text = AddFromPanel(panel, QString::fromUtf8("京都 Kyoto"));
  ASSERT_TRUE(text);
  m_frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
  QWindow* window = m_frame->windowHandle();
  ASSERT_TRUE(window);
  CGroupComboBox* box = panel->FontCombo();
  for (const QString& face : {QStringLiteral("DejaVu Sans"), QLatin1Char('@') + ac::DefaultTextFace()}) {
    SCOPED_TRACE(face.toStdString());
    ASSERT_GE(RowOf(panel, face), 0) << "not in the font box";
    ASSERT_NE(FaceOfAll(text->m_strRTF), face);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : face) QTest::keyClick(window, c.toLatin1());
    EXPECT_EQ(box->lineEdit()->text(), face) << "the box reads what was typed";
    QTest::keyClick(window, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(box->currentText(), face);
    EXPECT_EQ(FaceOfAll(text->m_strRTF), face) << "the text keeps its face";
  }
}

// A text added from the panel (at the safe area's corner), aligned, opened
// with a double-click and grown by typing stands, once the editor ends (Esc,
// a click elsewhere on the page, the window's own end of editing), where the
// editor showed it: its letters' ink within a pixel, none cut or faded. The
// end is one step that undo takes back whole. The work saved and opened
// again shows each where the editor did.
TEST_F(TextFormatShown, ATextGrownInPlaceStandsWhereTheEditorShowedIt) {
  enum End { kEsc, kClickElsewhere, kWindowEnds };
  struct Case {
    const char* name;
    int alignButton;
    End end;
  };
  const Case cases[] = {
      {"centred, Esc", ac::kTextAlignCentre, kEsc},
      {"centred, a click elsewhere", ac::kTextAlignCentre, kClickElsewhere},
      {"centred, the window ends it", ac::kTextAlignCentre, kWindowEnds},
      {"left, Esc", ac::kTextAlignLeft, kEsc},
      {"right, a click elsewhere", ac::kTextAlignRight, kClickElsewhere},
  };
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  const auto expectSameInk = [&](const ac::test::Ink& seen, const ac::test::Ink& now, const char* when) {
    ASSERT_FALSE(now.box.isNull()) << when << ": the text is gone or faded";
    EXPECT_LE(std::abs(now.box.left() - seen.box.left()), 1) << when << Describe(now.box) << " in the editor " << Describe(seen.box);
    EXPECT_LE(std::abs(now.box.right() - seen.box.right()), 1) << when << Describe(now.box) << " in the editor " << Describe(seen.box);
    EXPECT_LE(std::abs(now.box.top() - seen.box.top()), 1) << when << Describe(now.box) << " in the editor " << Describe(seen.box);
    EXPECT_LE(std::abs(now.box.bottom() - seen.box.bottom()), 1) << when << Describe(now.box) << " in the editor " << Describe(seen.box);
    EXPECT_GT(double(now.total), 0.9 * double(seen.total)) << when << ": letters cut or faded";
  };
  std::vector<ac::test::Ink> seen;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(i));
    CTextObj* text = AddBlueText(panel, 36, c.alignButton);
    ASSERT_TRUE(text);
    const Before before = Keep(text);

    DoubleClickText(text);
    ASSERT_TRUE(m_view->IsTextEditorVisible());
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    const int opened = editor->width();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" 2026 summer"));
    ASSERT_GT(editor->width(), opened + 80) << "the editor grew";
    seen.push_back(InkOnPage());
    ASSERT_FALSE(seen.back().box.isNull());
    switch (c.end) {
      case kEsc: QTest::keyClick(editor, Qt::Key_Escape); break;
      case kClickElsewhere: ClickElsewhereOnPage(); break;
      case kWindowEnds: m_view->EndTextEdit(); break;
    }
    QApplication::processEvents();
    ASSERT_FALSE(m_view->IsTextEditorVisible());
    ASSERT_EQ(Editor().EditCartItem()->m_TextObjList.size(), 1u) << "the end only ends the editing";
    expectSameInk(seen.back(), InkOfPageAlone(), "ended");
    ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("grown_in_place_%1").arg(i));
    ASSERT_NO_FATAL_FAILURE(ExpectOneStep(before));
  }

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(QStringLiteral("Grown.wqk")));
  ASSERT_EQ(Editor().Pages().size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(i));
    expectSameInk(seen[i], InkOfPageAlone(), "opened again");
  }
}

// A turned text (a quarter, half and three quarters of a turn; left, centred
// and right; a vertical 「@」 face too) opened with a double-click and grown
// by typing keeps its place
// once a click elsewhere ends the editor: the words it held stay where they
// stood on the page and it grows along its turned direction from its start,
// centre or end; also in the work saved and opened again.
TEST_F(TextFormatShown, ATurnedTextGrownInPlaceKeepsItsPlace) {
  struct Case {
    int angle;
    int alignButton;
    const char* name;
    QString face = QStringLiteral("DejaVu Sans");
  };
  const Case cases[] = {
      {90, ac::kTextAlignLeft, "90 left"},
      {90, ac::kTextAlignCentre, "90 centred"},
      {90, ac::kTextAlignRight, "90 right"},
      {180, ac::kTextAlignLeft, "180 left"},
      {180, ac::kTextAlignCentre, "180 centred"},
      {270, ac::kTextAlignLeft, "270 left"},
      {270, ac::kTextAlignCentre, "270 centred"},
      {90, ac::kTextAlignLeft, "90 left, vertical face", QLatin1Char('@') + ac::DefaultTextFace()},
  };
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  std::vector<ac::test::Ink> grown;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(i));
    CTextObj* text = AddBlueText(panel, 20, c.alignButton, c.face);
    ASSERT_TRUE(text);
    // In the middle of the spread's left half, with room all round to grow
    // (the spread is wide and low: a small text).
    RECT& r = text->m_rtText;
    const QSize frame(Editor().Frame().Width(), Editor().Frame().Height());
    const int dx = frame.width() / 4 - (r.left + r.right) / 2, dy = frame.height() / 2 - (r.top + r.bottom) / 2;
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    Editor().ReleaseSelect();
    ClickText(text);
    ASSERT_EQ(Editor().EditText(), text);
    for (int turned = 0; turned < c.angle; turned += 90) ClickButton(panel, ac::kTextRotate);
    ASSERT_EQ(int(text->m_fAngle), c.angle);
    const ac::test::Ink before = InkOfPageAlone();
    ASSERT_FALSE(before.box.isNull());
    const Before kept = Keep(text);

    DoubleClickText(text);
    ASSERT_TRUE(m_view->IsTextEditorVisible());
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" 2026"));
    ClickElsewhereOnPage();
    ASSERT_FALSE(m_view->IsTextEditorVisible());
    ASSERT_EQ(Page()->m_TextObjList.size(), 1u) << "the click only ends the editing";
    const ac::test::Ink after = InkOfPageAlone();
    ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("turned_grown_in_place_%1").arg(i));
    ASSERT_FALSE(after.box.isNull()) << "the text is gone or faded";
    grown.push_back(after);

    const Spans was = ReadingSpans(before.box, c.angle), now = ReadingSpans(after.box, c.angle);
    const std::string seen = Describe(before.box) + " -> " + Describe(after.box);
    EXPECT_GT(now.end - now.start, was.end - was.start + 30) << "grew along its turned direction: " << seen;
    EXPECT_LE(std::abs(now.acrossLow - was.acrossLow), 2) << "moved across its lines: " << seen;
    EXPECT_LE(std::abs(now.acrossHigh - was.acrossHigh), 2) << "moved across its lines: " << seen;
    ExpectStayedAlong(was, now, c.alignButton, 2, seen);
    EXPECT_GT(after.total, before.total) << "letters cut or faded";
    ASSERT_NO_FATAL_FAILURE(ExpectOneStep(kept));
  }

  ASSERT_NO_FATAL_FAILURE(SaveAndOpenAgain(QStringLiteral("TurnedGrown.wqk")));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(i));
    const ac::test::Ink opened = InkOfPageAlone();
    EXPECT_LE((opened.box.topLeft() - grown[i].box.topLeft()).manhattanLength(), 1)
        << Describe(opened.box) << " saved as " << Describe(grown[i].box);
    EXPECT_LE((opened.box.bottomRight() - grown[i].box.bottomRight()).manhattanLength(), 1)
        << Describe(opened.box) << " saved as " << Describe(grown[i].box);
  }
}

// A turned text (a quarter, half and three quarters of a turn; left, centred
// and right) whose size is typed into the panel's size box, then whose face
// is picked in its font box, keeps its words where they stood: the start,
// centre or end of their top on the page within a page pixel, drawn whole.
// Each change is one step that undo takes back to the box it had.
TEST_F(TextFormatShown, ATurnedTextResizedInThePanelKeepsItsPlace) {
  struct Case {
    int angle;
    int alignButton;
    const char* name;
  };
  const Case cases[] = {
      {90, ac::kTextAlignLeft, "90 left"},     {90, ac::kTextAlignCentre, "90 centred"},
      {90, ac::kTextAlignRight, "90 right"},   {180, ac::kTextAlignLeft, "180 left"},
      {180, ac::kTextAlignCentre, "180 centred"}, {180, ac::kTextAlignRight, "180 right"},
      {270, ac::kTextAlignLeft, "270 left"},   {270, ac::kTextAlignCentre, "270 centred"},
      {270, ac::kTextAlignRight, "270 right"},
  };
  enum Change { kSize, kFace };
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(i));
    // In the middle of the spread's left half, with room all round to grow.
    const QSize frame(Editor().Frame().Width(), Editor().Frame().Height());
    CTextObj* text = AddTurnedText(panel, 16, c.alignButton, c.angle, QPointF(frame.width() / 4.0, frame.height() / 2.0));
    ASSERT_TRUE(text);
    for (const Change change : {kSize, kFace}) {
      SCOPED_TRACE(change == kSize ? "size 24 typed" : "face DejaVu Serif picked");
      const QPointF words = WordsPoint(*text, c.alignButton);
      const ac::test::Ink before = InkOfPageAlone();
      ASSERT_FALSE(before.box.isNull());
      ClickText(text);
      ASSERT_EQ(Editor().EditText(), text);
      const Before kept = Keep(text);
      if (change == kSize) ASSERT_NO_FATAL_FAILURE(TypeSize(panel, 24));
      else ASSERT_NO_FATAL_FAILURE(PickFace(panel, QStringLiteral("DejaVu Serif")));
      ASSERT_EQ(Editor().UndoLists().UndoActions().size(), kept.steps + 1) << "the change was not made";
      const QPointF now = WordsPoint(*text, c.alignButton);
      EXPECT_LE(std::abs(now.x() - words.x()), 1.0) << "the words moved: " << now.x() << "," << now.y() << " from "
                                                   << words.x() << "," << words.y();
      EXPECT_LE(std::abs(now.y() - words.y()), 1.0) << "the words moved: " << now.x() << "," << now.y() << " from "
                                                   << words.x() << "," << words.y();
      const ac::test::Ink after = InkOfPageAlone();
      ac::test::GrabToPng(m_view, ac::test::ShotsFolder(),
                          QStringLiteral("turned_formatted_%1_%2").arg(i).arg(change == kSize ? "size" : "face"));
      ASSERT_FALSE(after.box.isNull()) << "the text is gone or faded";
      const Spans was = ReadingSpans(before.box, c.angle), is = ReadingSpans(after.box, c.angle);
      const std::string seen = Describe(before.box) + " -> " + Describe(after.box);
      ExpectStayedAlong(was, is, c.alignButton, 3, seen);
      if (change == kSize) EXPECT_GT(is.end - is.start, was.end - was.start + 20) << "it did not grow: " << seen;
      EXPECT_GT(double(after.total), 0.9 * double(before.total)) << "letters cut or faded";
      ASSERT_NO_FATAL_FAILURE(ExpectOneStep(kept));
    }
  }
}

// A turned text near the page's foot (reading down) or its head (reading
// up), grown from the panel's size box past the safe area's edge, moves back
// just inside it and is drawn whole, as the same text grown in open space
// is; undo brings back the box it had.
TEST_F(TextFormatShown, ATurnedTextGrownInThePanelPastTheSafeAreaMovesBackIntoIt) {
  struct Case {
    int angle;
    const char* name;
  };
  const Case cases[] = {{90, "90, at the foot"}, {270, "270, at the head"}};
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The same text grown in open space, on a spread of its own.
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(2 * i));
    const QSize frame(Editor().Frame().Width(), Editor().Frame().Height());
    CTextObj* open = AddTurnedText(panel, 16, ac::kTextAlignLeft, c.angle, QPointF(frame.width() / 4.0, frame.height() / 2.0));
    ASSERT_TRUE(open);
    ASSERT_NO_FATAL_FAILURE(TypeSize(panel, 28));
    const RECT area = SafeArea();
    const QRectF openBox = DrawnBox(*open);
    ASSERT_TRUE(QRectF(area.left, area.top, area.right - area.left, area.bottom - area.top).contains(openBox))
        << "the text grown in open space reaches past the safe area";
    const ac::test::Ink whole = InkOfPageAlone();
    ASSERT_FALSE(whole.box.isNull());

    // At the edge: its turned box 10 page pixels inside the area's foot or head.
    ASSERT_NO_FATAL_FAILURE(ShowSpreadOfItsOwn(2 * i + 1));
    CTextObj* text = AddTurnedText(panel, 16, ac::kTextAlignLeft, c.angle, QPointF(frame.width() / 4.0, frame.height() / 2.0));
    ASSERT_TRUE(text);
    const double half = DrawnBox(*text).height() / 2.0;
    const double y = c.angle == 90 ? area.bottom - 10 - half : area.top + 10 + half;
    ASSERT_TRUE(MoveTurnedText(text, QPointF(frame.width() / 4.0, y)));
    const Before kept = Keep(text);
    ASSERT_NO_FATAL_FAILURE(TypeSize(panel, 28));
    const QRectF box = DrawnBox(*text);
    const std::string seen = std::to_string(box.top()) + ".." + std::to_string(box.bottom()) + " in the area's " +
                             std::to_string(area.top) + ".." + std::to_string(area.bottom);
    if (c.angle == 90) {
      EXPECT_LE(box.bottom(), area.bottom + 0.5) << "past the area's foot: " << seen;
      EXPECT_GE(box.bottom(), area.bottom - 1.5) << "not just inside the area's foot: " << seen;
    } else {
      EXPECT_GE(box.top(), area.top - 0.5) << "past the area's head: " << seen;
      EXPECT_LE(box.top(), area.top + 1.5) << "not just inside the area's head: " << seen;
    }
    EXPECT_NEAR(text->m_rtText.right - text->m_rtText.left, open->m_rtText.right - open->m_rtText.left, 1)
        << "its box does not hold its lines";
    const ac::test::Ink grown = InkOfPageAlone();
    ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("turned_grown_at_edge_%1").arg(i));
    ASSERT_FALSE(grown.box.isNull()) << "the text is gone or faded";
    EXPECT_LE(std::abs(grown.box.width() - whole.box.width()), 2) << Describe(grown.box) << " grown in open space "
                                                                  << Describe(whole.box);
    EXPECT_LE(std::abs(grown.box.height() - whole.box.height()), 2) << Describe(grown.box) << " grown in open space "
                                                                    << Describe(whole.box);
    EXPECT_GT(double(grown.total), 0.9 * double(whole.total)) << "letters cut or faded";
    ASSERT_NO_FATAL_FAILURE(ExpectOneStep(kept));
  }
}

// The in-place editor's undo and redo (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z as a
// keyboard sends them, the editor's own menu entries) and the tool bar's
// ↶ and ↷ while it is open do nothing: with or without words typed, a click
// on the desk then leaves the text on the page with its words, the typed ones
// too, drawn.
TEST_F(TextFormatShown, UndoInTheInPlaceEditorKeepsTheText) {
  enum Road { kKeys, kMenu, kToolBar };
  struct Case {
    const char* name;
    Road road;
    QKeyCombination keys;
    const char* menuEntry;  // the editor's own menu entry
    int button;             // the tool bar's
  };
  const Case roads[] = {
      {"Ctrl+Z", kKeys, Qt::CTRL | Qt::Key_Z, nullptr, 0},
      {"Ctrl+Y", kKeys, Qt::CTRL | Qt::Key_Y, nullptr, 0},
      {"Ctrl+Shift+Z", kKeys, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, nullptr, 0},
      {"the editor's menu, undo", kMenu, {}, "edit-undo", 0},
      {"the editor's menu, redo", kMenu, {}, "edit-redo", 0},
      {"the tool bar's undo", kToolBar, {}, nullptr, ac::IDC_BUTTON_UNDO},
      {"the tool bar's redo", kToolBar, {}, nullptr, ac::IDC_BUTTON_REDO},
  };
  CSubViewTextEdit* panel = Panel();
  ASSERT_TRUE(panel);
  CTextObj* text = AddBlueText(panel, 20, ac::kTextAlignLeft);
  ASSERT_TRUE(text);
  m_frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
  QWindow* window = m_frame->windowHandle();
  QString words = PlainOf(text->m_strRTF);
  for (const Case& road : roads) {
    for (const bool typing : {false, true}) {
      SCOPED_TRACE(std::string(road.name) + (typing ? ", after typing" : ", without typing"));
      // The tool bar's buttons have a step to undo and one to redo (the text
      // made bold and that undone).
      Editor().ReleaseSelect();
      ClickText(text);
      ClickButton(panel, ac::kTextBold);
      Editor().Undo();
      ASSERT_TRUE(Editor().CanUndo());
      ASSERT_TRUE(Editor().CanRedo());
      // Opened as a customer does: a click selects the text, the next opens it.
      ClickText(text);
      ClickText(text);
      ASSERT_TRUE(m_view->IsTextEditorVisible());
      CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
      ASSERT_TRUE(editor->hasFocus());
      if (typing) {
        QTest::keyClick(window, Qt::Key_End);
        for (const QChar c : QStringLiteral(" ok")) QTest::keyClick(window, c.toLatin1());
        words += QStringLiteral(" ok");
      }
      ASSERT_EQ(editor->toPlainText(), words);
      const size_t undoSteps = Editor().UndoLists().UndoActions().size();
      const size_t redoSteps = Editor().UndoLists().RedoActions().size();
      switch (road.road) {
        case kKeys: QTest::keyClick(window, road.keys.key(), road.keys.keyboardModifiers()); break;
        case kMenu: {
          std::unique_ptr<QMenu> menu(editor->createStandardContextMenu());
          QAction* entry = menu->findChild<QAction*>(QString::fromLatin1(road.menuEntry));
          ASSERT_TRUE(entry) << "no entry " << road.menuEntry;
          entry->trigger();
          break;
        }
        case kToolBar:
          QTest::mouseClick(m_frame->MainControlView()->Button(road.button), Qt::LeftButton);
          break;
      }
      QApplication::processEvents();
      EXPECT_EQ(editor->toPlainText(), words) << "the editor's words changed";
      EXPECT_TRUE(m_view->IsTextEditorVisible()) << "the editor was ended";
      EXPECT_EQ(Editor().UndoLists().UndoActions().size(), undoSteps) << "an album step was undone or redone";
      EXPECT_EQ(Editor().UndoLists().RedoActions().size(), redoSteps) << "an album step was undone or redone";
      if (m_view->IsTextEditorVisible()) QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Desk());
      QApplication::processEvents();
      ASSERT_FALSE(m_view->IsTextEditorVisible());
      ASSERT_EQ(Page()->m_TextObjList.size(), 1u) << "the text is gone";
      ASSERT_EQ(Page()->m_TextObjList.front().get(), text) << "the text is gone";
      EXPECT_EQ(PlainOf(text->m_strRTF), words);
      EXPECT_FALSE(InkOfPageAlone().box.isNull()) << "the text is not drawn";
      words = PlainOf(text->m_strRTF);
    }
  }
}
