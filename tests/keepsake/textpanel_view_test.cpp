// The text panel driving the album editor, offscreen: a text added from the
// panel lands on the page with one undo step and puts the panel into its
// formatting state; the panel's buttons format the selected text; a text
// typed on empty page space takes the panel's format; the page leaves out the
// text under the open in-place editor, and the input-limit warning shows. A
// text typed in the in-place editor reaches the text object at once and the
// panel's field from there; its end is one undo step, stored as before.
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "panels/PanelCommon.h"
#include "panels/PanelHub.h"
#include "panels/TextPanel.h"
#include "platform/Prompter.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

namespace {

QString PlainOf(const QString& rtf) {
  CRichEditCtrlEx engine;
  engine.SetRTF(rtf);
  return engine.GetRTF(SF_TEXT);
}

// An RTF as the engine writes it again.
QString Rewritten(const QString& rtf) {
  CRichEditCtrlEx engine;
  engine.SetRTF(rtf);
  return engine.GetRTF(SF_RTF);
}

// The album file of one page, as saved.
QByteArray SavedAlbum(CCartItem* page) {
  ST_XML_PAGEDATA record;
  EXPECT_EQ(page->GetSavePageData(&record), 1);
  std::vector<ST_XML_PAGEDATA> pages;
  pages.push_back(std::move(record));
  ac::test::TempFolder tmp;
  const QString path = tmp.File("album.xml");
  {
    ST_XML_SAVEDATA save;
    save.Pages = &pages;
    CXML xml(path, 0);
    EXPECT_EQ(SaveTemplateData(xml, &save), 1);
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Counts a widget's paint events.
class PaintCount : public QObject {
public:
  explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return QObject::eventFilter(watched, event);
  }
};

class TextPanelView : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    ac::SetPanelPosition(0);
    EditViewFixture::SetUp();
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(ac::test::EditorOf(m_view->Session()).OnUserSelectPage(m_page), 0);
    // the panel as the main window holds it
    m_panel = std::make_unique<CSubViewTextEdit>();
    m_panel->resize(1100, 106);
    m_panel->SetEditCommands(&m_view->Session());
    m_panel->InitFontControlsFrom({}, {}, {{QStringLiteral("Beta Serif"), true}});
    m_panel->show();
    m_hub = std::make_unique<ac::PanelHub>([this](int i) { return i == ac::kPanelText ? m_panel.get() : nullptr; });
    m_hub->SetEditorQueries(&m_view->Session());
    m_hub->SetSwitchView([this](int i) { return i == ac::kPanelText ? m_panel.get() : nullptr; });
    m_view->Session().SetPanels(m_hub.get());
  }
  void TearDown() override {
    m_view->Session().SetPanels(nullptr);
    m_hub.reset();
    m_panel.reset();
    EditViewFixture::TearDown();
  }
  void Click(int id) {
    QTest::mouseClick(m_panel->Button(id), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  CTextObj* AddFromPanel(const QString& text) {
    m_panel->EnableControls(1);
    m_panel->TextField()->setPlainText(text);
    Click(ac::kTextAdd);
    return m_page->m_TextObjList.empty() ? nullptr : m_page->m_TextObjList.back().get();
  }
  // The view's client rectangle of a text.
  QRect OnScreen(const CTextObj* t) const {
    const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
    const float z = ac::test::EditorOf(m_view->Session()).GetZoom();
    const RECT& r = t->m_rtText;
    return QRect(f.left + int(r.left * z), f.top + int(r.top * z), int(r.Width() * z), int(r.Height() * z));
  }

  CCartItem* m_page = nullptr;
  std::unique_ptr<CSubViewTextEdit> m_panel;
  std::unique_ptr<ac::PanelHub> m_hub;
};

}  // namespace

TEST_F(TextPanelView, AddedTextIsSelectedAndFormattedFromThePanel) {
  CTextObj* text = AddFromPanel(QString::fromUtf8("結婚式の思い出"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(PlainOf(text->m_strRTF), QString::fromUtf8("結婚式の思い出"));
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).EditText(), text);
  ASSERT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 1u);
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().front()->Id(), ac::CommandId::AddText);
  // the panel mirrors the text and formats it now
  EXPECT_FALSE(m_panel->TextField()->isEnabled());
  EXPECT_EQ(m_panel->TextField()->toPlainText(), QString::fromUtf8("結婚式の思い出"));
  EXPECT_TRUE(m_panel->Button(ac::kTextBold)->isEnabled());
  EXPECT_TRUE(m_panel->Button(ac::kTextDelete)->isEnabled());
  Click(ac::kTextBold);
  EXPECT_TRUE(text->m_strRTF.contains(QStringLiteral("\\b")));
  Click(ac::kTextRotate);
  EXPECT_EQ(text->m_fAngle, 90.0f);
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 3u);
  // delete takes it off the page, one more undo step; the panel is back in entry
  Click(ac::kTextDelete);
  EXPECT_TRUE(m_page->m_TextObjList.empty());
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 4u);
  EXPECT_TRUE(m_panel->TextField()->isEnabled());
}

TEST_F(TextPanelView, TheSelectedTextIsOutlined) {
  CTextObj* text = AddFromPanel(QStringLiteral("Outline"));
  ASSERT_NE(text, nullptr);
  const QRect r = OnScreen(text);
  const QRect band(r.left() - 2, r.top() - 2, r.width() + 4, 5);  // across the top edge
  const QImage selected = m_view->RenderView().copy(band);
  ac::test::EditorOf(m_view->Session()).ReleaseSelect();
  const QImage plain = m_view->RenderView().copy(band);
  EXPECT_NE(selected, plain);
}

TEST_F(TextPanelView, EnterOnTheSelectedTextOpensTheEditorOverIt) {
  CTextObj* text = AddFromPanel(QStringLiteral("Enter"));
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(ac::test::EditorOf(m_view->Session()).EditText(), text);
  ac::skin::CloseBalloonMsg();  // the tip after the add takes the next key
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(m_view, &enter);
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  EXPECT_EQ(m_view->TextEditor().Control()->geometry(), OnScreen(text));
  // the panel formats the editor's selection now: delete, shadow and rotate wait
  EXPECT_TRUE(m_panel->Button(ac::kTextBold)->isEnabled());
  EXPECT_FALSE(m_panel->Button(ac::kTextDelete)->isEnabled());
  m_view->EndTextEdit();
  EXPECT_FALSE(m_view->IsTextEditorVisible());
  EXPECT_TRUE(m_panel->Button(ac::kTextDelete)->isEnabled());
}

TEST_F(TextPanelView, AnEmptyFieldAddsNothing) {
  EXPECT_EQ(AddFromPanel(QString()), nullptr);
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty());
}

// Each key typed in the in-place editor changes the text object at once; the
// panel's field follows it and the page is drawn once; nothing is recorded
// until the edit ends, which is one undo step and stores the bytes the
// control's whole text would have given (the saved album is the same); undo
// and redo bring back each. The spine title (Enter ends it) goes the same way.
TEST_F(TextPanelView, TypedTextReachesTheObjectThePanelAndThePageOnce) {
  struct Case {
    const char* name;
    bool title;
  };
  for (const Case c : {Case{"text", false}, Case{"spine title", true}}) {
    SCOPED_TRACE(c.name);
    CCartItem* page = m_page;
    CTextObj* text = nullptr;
    if (c.title) {
      page = AddNewPage(PAGETYPE_FRONT_COVER);
      page->m_nSpineWidthOrg = page->m_nSpineWidthEdit = 160;
      ASSERT_EQ(ac::test::EditorOf(m_view->Session()).OnUserSelectPage(page), 0);
      CRichEditCtrlEx engine;
      engine.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
      engine.SetWindowText(QStringLiteral("Title"));
      page->m_Title.m_strRTF = engine.GetRTF(SF_RTF);
      text = &page->m_Title;
    } else {
      text = AddFromPanel(QStringLiteral("Hello"));
      ac::skin::CloseBalloonMsg();
    }
    ASSERT_NE(text, nullptr);
    const QString start = PlainOf(text->m_strRTF);
    const QString original = text->m_strRTF;
    const QByteArray savedBefore = SavedAlbum(page);
    const std::size_t steps = ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size();

    m_view->TextEditor().Open(text, c.title);
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    ASSERT_TRUE(m_view->IsTextEditorVisible());
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    PaintCount paints(m_view);
    QString typed = start;
    for (QChar ch : QStringLiteral("xyz")) {
      paints.count = 0;
      QTest::keyClick(editor, ch.toLatin1());
      QCoreApplication::processEvents();
      typed += ch;
      EXPECT_EQ(PlainOf(text->m_strRTF), typed) << "the object holds the key at once";
      EXPECT_EQ(m_panel->TextField()->toPlainText(), typed) << "the panel shows it from the object";
      EXPECT_EQ(paints.count, 1) << "the page is drawn once";
    }
    EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), steps) << "nothing recorded while typing";
    // What the control's whole text, committed, stored.
    const QString controlWhole = editor->GetRTF(SF_RTF);

    if (c.title) QTest::keyClick(editor, Qt::Key_Return);
    else m_view->EndTextEdit();
    ASSERT_FALSE(m_view->IsTextEditorVisible());
    EXPECT_EQ(text->m_strRTF, Rewritten(controlWhole));
    EXPECT_EQ(m_panel->TextField()->toPlainText(), typed);
    ASSERT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), steps + 1);
    EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().front()->Id(), ac::CommandId::Text);  // the newest
    const QByteArray savedEdited = SavedAlbum(page);

    ac::test::EditorOf(m_view->Session()).Undo();
    EXPECT_EQ(text->m_strRTF, original);
    EXPECT_EQ(SavedAlbum(page), savedBefore) << "undo gives back the saved album byte for byte";
    ac::test::EditorOf(m_view->Session()).Redo();
    EXPECT_EQ(SavedAlbum(page), savedEdited);
  }
}

TEST_F(TextPanelView, NewTextTypedOnThePageTakesThePanelFormat) {
  m_panel->Core().m_strFaceName = QStringLiteral("Beta Serif");
  m_panel->Core().m_nFontSize = 20;
  m_panel->Core().m_crColor = 0x0000FF;
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  m_view->TextEditor().OpenNew(RECT{f.left + 100, f.top + 100, f.left + 300, f.top + 160});
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  QTest::keyClicks(editor, QStringLiteral("abc"));
  EXPECT_EQ(m_panel->TextField()->toPlainText(), QStringLiteral("abc")) << "the panel follows the new text";
  EXPECT_TRUE(m_page->m_TextObjList.empty()) << "on the page when the edit ends";
  const QString typedRtf = editor->GetRTF(SF_RTF);
  m_view->EndTextEdit();
  ASSERT_EQ(m_page->m_TextObjList.size(), 1u);
  const CTextObj* text = m_page->m_TextObjList.front().get();
  EXPECT_EQ(text->m_strRTF, typedRtf) << "stored as the control holds it";
  EXPECT_EQ(PlainOf(text->m_strRTF), QStringLiteral("abc"));
  EXPECT_TRUE(text->m_strRTF.contains(QStringLiteral("Beta Serif")));
  EXPECT_TRUE(text->m_strRTF.contains(QStringLiteral("\\red255\\green0\\blue0")));
  ASSERT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 1u);
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().front()->Id(), ac::CommandId::AddText);
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).EditText(), text);
  // an emptied editor removes the text again
  m_view->TextEditor().Open(m_page->m_TextObjList.front().get());
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  m_view->EndTextEdit();
  EXPECT_TRUE(m_page->m_TextObjList.empty());
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 2u);
}

TEST_F(TextPanelView, ThePageLeavesOutTheTextUnderTheInPlaceEditor) {
  CTextObj* text = AddFromPanel(QStringLiteral("WWWWWWWW"));
  ASSERT_NE(text, nullptr);
  const QRect inside = OnScreen(text).adjusted(3, 3, -3, -3);
  ASSERT_FALSE(inside.isEmpty());
  const QImage shown = m_view->RenderView().copy(inside);
  const QString rtf = text->m_strRTF;
  text->m_strRTF.clear();
  const QImage without = m_view->RenderView().copy(inside);
  text->m_strRTF = rtf;
  ASSERT_NE(shown, without);
  m_view->TextEditor().Open(text);
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  EXPECT_EQ(m_view->RenderView().copy(inside), without);
  // the warning stands on the editor's top edge while the input is full
  const QRect editor = m_view->TextEditor().Control()->geometry();
  const QPoint above(editor.left() + 80, editor.top() - 10);
  const QColor quiet = m_view->RenderView().pixelColor(above);
  m_view->TextEditor().Control()->SetInputFull(true);
  const QColor warned = m_view->RenderView().pixelColor(above);
  EXPECT_NE(quiet, warned);
  m_view->EndTextEdit();
  EXPECT_FALSE(m_view->TextEditor().Control()->IsInputFull());
  EXPECT_NE(m_view->RenderView().copy(inside), without);
}
