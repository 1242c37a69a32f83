// What a customer sees in the editor, in the real main window against the
// stand-in service: after ブック変更 the cover fits the view; 保存 is grey
// right after work is opened; the spread stays in view while 開く asks to
// save; texts added from the panel and new QR codes keep clear of the texts
// already there; a face the machine lacks neither reaches a new text nor shows
// in the font box; a small text stays readable under its selection marks; an
// address that does not answer is told in the customer's words.
#include "editor/FontCatalogue.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/ClipArtDlg.h"
#include "panels/GroupComboBox.h"
#include "panels/ListBoxEx.h"
#include "panels/MainControlView.h"
#include "panels/TextPanel.h"
#include "photos/window/QRCodeView.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ac::test::WaitFor;

constexpr int kSaveQuestion = 231;
constexpr int kNoAnswer = 422;

bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Japanese words typed as an input method delivers them: committed at once.
void TypeWords(QWidget* field, const QString& words) {
  QInputMethodEvent commit;
  commit.setCommitString(words);
  QApplication::sendEvent(field, &commit);
}

// A scripted prompter that lets the test look at the window while a question is up.
class LookingPrompter : public ac::ScriptedPrompter {
public:
  std::function<void(const QString&)> onShown;
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    if (onShown) onShown(text);
    return ScriptedPrompter::MessageBox(text, caption, style);
  }
};

class EditorSight : public ac::test::MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDemoWindow()); }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  CxSkinButton* ToolButton(int id) const { return m_frame->MainControlView()->Button(id); }
  void Click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
  }
  // The main window at a laptop's screen size, as a customer has it.
  void ScreenSize(int w, int h) {
    m_frame->resize(w, h);
    QApplication::processEvents();
  }
  // A new book from the tool bar's chooser.
  void NewBook(int bookType, int kind) {
    ChooseBookLater(bookType, kind);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
    QApplication::processEvents();
  }
  void Show(CCartItem* page) {
    Editor().OnUserSelectPage(page);
    ASSERT_EQ(Editor().EditCartItem(), page);
    QApplication::processEvents();
  }
  CCartItem* FirstSpread() {
    for (const auto& p : Editor().Pages())
      if (p->m_PageType == PAGETYPE_SPREAD) return p.get();
    return nullptr;
  }
  QPoint Screen(int x, int y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }
  QRect ScreenRect(const RECT& r) {
    const QPoint a = Screen(r.left, r.top), b = Screen(r.right, r.bottom);
    return QRect(a, b - QPoint(1, 1));
  }
  // The text panel, shown from its tool bar button (the editor is then in text mode).
  CSubViewTextEdit* TextPanel() {
    auto* panel = qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit));
    if (!panel || !panel->isVisible()) {
      QTest::mouseClick(ToolButton(ac::IDC_RADIO_TEXTEDIT), Qt::LeftButton);
      QApplication::processEvents();
      panel = qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit));
    }
    return panel;
  }
  // Words typed into the panel's field and added with its button; the new text.
  CTextObj* AddFromPanel(const QString& words) {
    CSubViewTextEdit* panel = TextPanel();
    if (!panel) return nullptr;
    CCartItem* page = Editor().EditCartItem();
    const size_t before = page->m_TextObjList.size();
    QPlainTextEdit* field = panel->TextField();
    EXPECT_TRUE(field->isEnabled());
    field->setFocus();
    field->clear();
    TypeWords(field, words);
    QTest::mouseClick(panel->Button(ac::kTextAdd), Qt::LeftButton);
    QApplication::processEvents();
    if (page->m_TextObjList.size() != before + 1) return nullptr;
    return page->m_TextObjList.back().get();
  }
  // A QR code of the address from the stamp list's QR page; the picker is
  // left open when it refuses the address (closed by the test).
  void AddQrCodeFromStampList(const QString& address, std::function<void(CClipArtDlg*)> after = {}) {
    QTest::mouseClick(ToolButton(ac::IDC_RADIO_STAMP), Qt::LeftButton);
    QWidget* panel = m_frame->GetSubView(CMainFrame::Stamp);
    ASSERT_TRUE(WaitFor([&] { return panel && panel->isVisible(); }, 20000));
    ac::test::DialogAnswers answers;
    answers.WhenShown<CClipArtDlg>("the stamp list", [&](CClipArtDlg* dlg) {
      CListBoxEx* box = dlg->CategoryList();
      const int h = box->RowHeight();
      QPoint last;
      for (int y = h / 2; y < box->height(); y += h)
        if (box->HitTestItem(QPoint(50, y)) >= 0) last = QPoint(50, y);
      ASSERT_FALSE(last.isNull());
      QTest::mouseClick(box, Qt::LeftButton, {}, last);  // the QR page: the last category
      QLineEdit* url = dlg->QRCodeView()->Edit();
      ASSERT_TRUE(WaitFor([&] { return url->isVisible(); }, 10000));
      url->setFocus();
      QTest::keyClicks(url, address);
      QTest::mouseClick(ac::test::ChildNamed(dlg, QStringLiteral("1093")), Qt::LeftButton);
      if (after) after(dlg);
    }, 60000);
    QTest::mouseClick(ac::test::ChildNamed(panel, QStringLiteral("stampList")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return answers.AllAnswered() && !QApplication::activeModalWidget(); }, 60000));
  }
};

// ブック変更 from an A5 book to an A4 hard cover while the cover is shown: the
// cover, grown, is fitted to the view at once.
TEST_F(EditorSight, ABookChangeFitsTheShownCoverToTheView) {
  ScreenSize(1366, 768);
  ASSERT_NO_FATAL_FAILURE(NewBook(1, 14));  // A5 portrait, print cover
  CCartItem* cover = Editor().Pages().front().get();
  ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
  ASSERT_NO_FATAL_FAILURE(Show(cover));
  const float before = Editor().GetZoom();
  Editor().SetModifyFlag(0);
  ChooseBookLater(6, 15);  // A4 landscape, hard cover
  ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1);
  QApplication::processEvents();
  ASSERT_EQ(Params().m_dwBookType, 6u);
  cover = Editor().EditCartItem();
  ASSERT_NE(cover, nullptr);
  ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
  EXPECT_FLOAT_EQ(Editor().GetZoom(), Editor().ComputeFitZoom(cover)) << "was " << before;
  const RECT& f = Editor().Frame();
  const float z = Editor().GetZoom();
  const QRect drawn(f.left, f.top, int(float(f.Width()) * z), int(float(f.Height()) * z));
  EXPECT_TRUE(m_view->rect().contains(drawn)) << "the cover lies inside the view: " << drawn.x() << "," << drawn.y() << " "
                                              << drawn.width() << "x" << drawn.height();
}

// 保存 is lit by changes only: grey after the save and right after the saved
// work is opened with 開く, lit again by the next change.
TEST_F(EditorSight, SaveIsGreyRightAfterWorkIsOpened) {
  ASSERT_NO_FATAL_FAILURE(NewBook(1, 14));
  CxSkinButton* save = ToolButton(ac::IDC_BUTTON_SAVE);
  EXPECT_TRUE(save->isEnabled()) << "a new book is not saved yet";
  m_prompter.QueueFiles({m_dir.File(QStringLiteral("Trip.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  EXPECT_FALSE(save->isEnabled()) << "saved";
  Answers().open.chooseFile = [this](const QString&) { return m_dir.File(QStringLiteral("Trip.wqk")); };
  Click(ToolButton(ac::IDC_BUTTON_LOAD));
  ASSERT_TRUE(WaitFor([&] { return Answers().opened == 1; }, 60000)) << LogTail();
  QApplication::processEvents();
  EXPECT_EQ(Editor().ModifyFlag(), 0);
  EXPECT_FALSE(save->isEnabled()) << "nothing to save right after opening";
  ASSERT_NO_FATAL_FAILURE(Show(FirstSpread()));
  ASSERT_NE(m_view->Session().AddTextObject(QStringLiteral("旅"), ac::DefaultTextFace(), 24, 1, 0, false, false, false,
                                            false),
            nullptr);
  EXPECT_TRUE(save->isEnabled()) << "a change lights it";
}

// While 開く asks whether to save the changes, the spread stays in view.
TEST_F(EditorSight, TheSpreadStaysInViewWhileOpenAsksToSave) {
  ASSERT_NO_FATAL_FAILURE(NewBook(1, 14));
  CCartItem* spread = FirstSpread();
  ASSERT_NO_FATAL_FAILURE(Show(spread));
  ASSERT_EQ(Editor().ModifyFlag(), 1);
  m_view->repaint();
  const QImage before = ac::test::GrabWidget(m_view);
  LookingPrompter asking;
  QImage during;
  asking.onShown = [&](const QString& text) {
    if (text == LoadFormatString(kSaveQuestion)) during = ac::test::GrabWidget(m_view);
  };
  asking.QueueAnswer(ac::IDNO);
  ac::SetPrompter(&asking);
  int chosen = 0;
  Answers().open.chooseFile = [&](const QString&) {
    ++chosen;
    return QString();  // and then cancelled
  };
  Click(ToolButton(ac::IDC_BUTTON_LOAD));
  ac::SetPrompter(&m_prompter);
  ASSERT_FALSE(during.isNull()) << "the save question was asked";
  EXPECT_EQ(chosen, 1);
  EXPECT_LT(ac::test::DiffRatio(during, before, 24), 0.01) << "the spread is shown while the question is up";
  EXPECT_EQ(Editor().EditCartItem(), spread) << "a cancelled open keeps the spread";
}

// Texts added one after another from the text panel each take a free spot
// of the page: none lies on another.
TEST_F(EditorSight, TextsAddedFromThePanelLieSideBySide) {
  ScreenSize(1366, 768);
  ASSERT_NO_FATAL_FAILURE(NewBook(6, 14));
  CCartItem* spread = FirstSpread();
  ASSERT_NO_FATAL_FAILURE(Show(spread));
  std::vector<CTextObj*> added;
  for (const QString& words : {QStringLiteral("夏の思い出"), QStringLiteral("2026年8月"), QStringLiteral("家族旅行")}) {
    CTextObj* text = AddFromPanel(words);
    ASSERT_NE(text, nullptr) << words.toStdString();
    added.push_back(text);
    // A click beside the page lets the text go, and the panel takes new words again.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    ASSERT_EQ(Editor().EditText(), nullptr) << "the text let go";
  }
  for (size_t i = 0; i < added.size(); ++i)
    for (size_t j = i + 1; j < added.size(); ++j)
      EXPECT_FALSE(Intersect(added[i]->m_rtText, added[j]->m_rtText))
          << i << " " << Describe(added[i]->m_rtText) << " and " << j << " " << Describe(added[j]->m_rtText);
}

// The spine title carries the service's "MS UI Gothic", which this machine
// lacks: the font box does not show it as the face in use, and a text added
// after the title takes the program's own face.
TEST_F(EditorSight, TheSpineTitlesMissingFaceStaysWithTheTitle) {
  ASSERT_NO_FATAL_FAILURE(NewBook(6, 14));
  CCartItem* cover = Editor().Pages().front().get();
  ASSERT_NO_FATAL_FAILURE(Show(cover));
  const RECT box = m_view->Session().Texts().SpineTitleBox();
  const QPoint spine((Screen(box.left, 0).x() + Screen(box.left + box.Height(), 0).x()) / 2,
                     Screen(0, box.top + box.Width() / 2).y());
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, spine);
  ASSERT_TRUE(WaitFor([&] { return m_view->IsTextEditorVisible(); }, 10000)) << "the title's editor opened";
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  QTest::keyClicks(editor, QStringLiteral("Summer"));
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return !m_view->IsTextEditorVisible(); }, 10000));
  ASSERT_EQ(Editor().EditText(), &cover->m_Title);
  ASSERT_TRUE(cover->m_Title.m_strRTF.contains(QStringLiteral("MS UI Gothic"))) << "the service's face";
  QApplication::processEvents();
  CSubViewTextEdit* panel = TextPanel();  // the title's editor showed it
  ASSERT_NE(panel, nullptr);
  const QString shown = panel->FontCombo()->currentText();
  EXPECT_FALSE(shown.contains(QStringLiteral("MS UI Gothic"))) << "the font box shows " << shown.toStdString();

  // A text from the panel on the spread, and one typed on the page.
  CCartItem* spread = FirstSpread();
  ASSERT_NO_FATAL_FAILURE(Show(spread));
  CTextObj* fromPanel = AddFromPanel(QStringLiteral("夏休み"));
  ASSERT_NE(fromPanel, nullptr);
  EXPECT_FALSE(fromPanel->m_strRTF.contains(QStringLiteral("MS UI Gothic"))) << fromPanel->m_strRTF.toStdString();
  EXPECT_TRUE(fromPanel->m_strRTF.contains(ac::DefaultTextFace())) << fromPanel->m_strRTF.toStdString();
  const size_t before = spread->m_TextObjList.size();
  const QPoint at = Screen(Editor().BookSizes().nBookWidth * 3 / 4, Editor().BookSizes().nBookHeight / 2);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(WaitFor([&] { return m_view->IsTextEditorVisible(); }, 10000)) << "a new text's editor opened";
  QTest::keyClicks(m_view->TextEditor().Control(), QStringLiteral("Aki"));
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(WaitFor([&] { return !m_view->IsTextEditorVisible(); }, 10000));
  ASSERT_EQ(spread->m_TextObjList.size(), before + 1);
  const QString typed = spread->m_TextObjList.back()->m_strRTF;
  EXPECT_FALSE(typed.contains(QStringLiteral("MS UI Gothic"))) << typed.toStdString();
  EXPECT_TRUE(typed.contains(ac::DefaultTextFace())) << typed.toStdString();
}

// A new 12-point text on an A4 page at 1366 x 768, and a larger one: the
// selection's marks stand beside the text, none over its letters.
TEST_F(EditorSight, ASelectedTextStaysReadableUnderItsMarks) {
  ScreenSize(1366, 768);
  ASSERT_NO_FATAL_FAILURE(NewBook(6, 14));
  CCartItem* spread = FirstSpread();
  ASSERT_NO_FATAL_FAILURE(Show(spread));
  for (const int points : {12, 36}) {
    SCOPED_TRACE(points);
    CTextObj* text = m_view->Session().AddTextObject(QStringLiteral("二人の記念日"), ac::DefaultTextFace(), points, 1, 0,
                                                     false, false, false, false);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(Editor().EditText(), text);
    m_view->repaint();
    const QImage selected = ac::test::GrabWidget(m_view);
    Editor().ReleaseSelect();
    m_view->repaint();
    const QImage plain = ac::test::GrabWidget(m_view);
    // The letters: the text's box on the screen less its one-pixel frame.
    const QRect letters = ScreenRect(text->m_rtText).adjusted(2, 2, -2, -2);
    ASSERT_GT(letters.width(), 4);
    ASSERT_GT(letters.height(), 2);
    EXPECT_LT(ac::test::DiffRatio(selected.copy(letters), plain.copy(letters), 24), 0.01)
        << "the marks cover the letters of " << Describe(text->m_rtText);
    ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("editorsight_text_%1pt").arg(points));
  }
}

// A QR code added from the stamp list on a spread that has a title text:
// the code keeps clear of the text.
TEST_F(EditorSight, ANewQrCodeKeepsClearOfTheTitleText) {
  ASSERT_NO_FATAL_FAILURE(NewBook(6, 14));
  CCartItem* spread = FirstSpread();
  ASSERT_NO_FATAL_FAILURE(Show(spread));
  CTextObj* title = AddFromPanel(QStringLiteral("二人の記念日アルバム"));
  ASSERT_NE(title, nullptr);
  ASSERT_NO_FATAL_FAILURE(AddQrCodeFromStampList(m_base + QStringLiteral("/photobook/notice.html")));
  ASSERT_EQ(spread->m_QRCodeList.size(), 1u);
  const RECT code = spread->m_QRCodeList.back()->m_rtLayout;
  EXPECT_FALSE(Intersect(code, title->m_rtText)) << "code " << Describe(code) << " text " << Describe(title->m_rtText);
}

// An address where nothing answers: the customer reads what failed and what
// to do in Japanese; the number is for the log.
TEST_F(EditorSight, AnAddressThatDoesNotAnswerIsToldInTheCustomersWords) {
  ASSERT_NO_FATAL_FAILURE(NewBook(6, 14));
  ASSERT_NO_FATAL_FAILURE(Show(FirstSpread()));
  m_prompter.Clear();
  ASSERT_NO_FATAL_FAILURE(AddQrCodeFromStampList(QStringLiteral("http://127.0.0.1:1/"), [](CClipArtDlg* dlg) {
    EXPECT_TRUE(dlg->isVisible()) << "the picker stays for another address";
    dlg->reject();
  }));
  EXPECT_TRUE(FirstSpread()->m_QRCodeList.empty());
  QString told;
  for (const auto& m : m_prompter.Messages())
    if (m.text.startsWith(LoadFormatString(kNoAnswer, QString()).left(5))) told = m.text;
  ASSERT_FALSE(told.isEmpty()) << "the refusal is told";
  EXPECT_EQ(told, LoadFormatString(kNoAnswer, LoadFormatString(64472))) << told.toStdString();
  EXPECT_FALSE(told.contains(QStringLiteral("120"))) << told.toStdString();
}

}  // namespace
