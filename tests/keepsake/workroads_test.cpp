// The editor view's side of saving, opening and autosave, offscreen: a
// recorded edit is autosaved once the event loop is free, Ctrl+S reaches the
// save, the close question saves through the same road, and saved work comes
// back into the editor through the open command, its texts drawn as before
// the save.
#include "editor/Autosave.h"
#include "editor/FontCatalogue.h"
#include "editor/PageSnapshot.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/FixSplitterWnd.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/ThumbListCtrl.h"
#include "keepsake/shell/DefaultParams.h"
#include "keepsake/shell/RunParams.h"
#include "order/CompositionWorker.h"
#include "panels/MainControlView.h"
#include "panels/GroupComboBox.h"
#include "panels/PagePanel.h"
#include "panels/TextPanel.h"
#include "panels/TextPanelCore.h"
#include "services/net/Connectivity.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"
#include "model/page/ImageObj.h"
#include "model/page/TextObj.h"
#include "platform/Fonts.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"
#include "services/image/JpegCodec.h"
#include "model/emf/CSCEMFdcRenderer.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/GuiTest.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <functional>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ac::test::TempFolder;
using ac::test::WriteFile;

// A scripted prompter that looks at the program each time it speaks.
class WatchingPrompter : public ac::ScriptedPrompter {
public:
  std::function<void()> onMessage;
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    if (onMessage) onMessage();
    return ScriptedPrompter::MessageBox(text, caption, style);
  }
};

class WorkRoads : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    OpenSmallBookFrame();
    // the opened work's parameters are taken as they are (no service here)
    Answers().open.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) { into = read; };
    Answers().open.afterParams = [](ST_DEFAULT_PARAM&) {};
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  // A cover and a spread with one photo in the work folder.
  void BuildAlbum() {
    const QString work = GetDataPath(2);
    ASSERT_TRUE(WriteFile(work + "/images/p1.png", ac::test::PngBytes(Qt::blue, QSize(40, 30))));
    for (int kind : {1, 0}) {
      auto page = Editor().NewPage();
      page->m_PageType = kind;
      Editor().PutPage(Editor().Pages().size(), std::move(page));
    }
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = work + "/images/p1.png";
    obj->m_rtLayout = obj->m_rtImage = RECT{100, 100, 500, 400};
    Editor().Pages()[1]->AddObject(std::move(obj));
    Editor().SetEditCartItem(Editor().Pages()[1].get());
  }
  void RecordEdit() {
    ac::CommandRequest a;
    a.id = ac::CommandId::Resize;
    a.pPage = Editor().EditCartItem();
    a.bGroupFirst = true;
    Editor().AddAction(std::move(a));
    Editor().SetModifyFlag(1);
  }

  TempFolder m_dest;
};

// Work of a stand-alone start whose album cannot be loaded fails without a
// technical word of the book road: the start tells the customer in its own
// words what did not open and what comes next (startroads_test).
TEST_F(WorkRoads, AFailedStartBookIsLeftToTheStartToTell) {
  m_prompter.Clear();
  EXPECT_EQ(m_outer->InitData(false, m_dest.File("gone/albumcraft.xml")), 0);
  for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.contains("Error")) << m.text.toStdString();
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// Every book load leaves the page strip with the pages of the album now
// open and no slot of one that went; a load that fails leaves the album
// that was open, and its strip.
TEST_F(WorkRoads, EachBookLoadRebuildsThePageStrip) {
  ASSERT_TRUE(m_frame->SwitchView(CMainFrame::Page));
  auto stripMatches = [this] {
    QApplication::processEvents();
    EXPECT_EQ(int(m_view->Session().Thumbnails().size()), Editor().ThumbCount());
    CThumbListCtrl* list = m_view->ThumbList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), Editor().ThumbCount());
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->GetItemPage(i), Editor().PageAtThumb(i)) << i;
  };
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    ASSERT_EQ(m_outer->InitData(false), 1);  // a new book of the parameters' pages
    ASSERT_GT(Editor().ThumbCount(), 0);
    stripMatches();
  }
  std::vector<const CCartItem*> before;
  for (const auto& page : Editor().Pages()) before.push_back(page.get());
  EXPECT_EQ(m_outer->InitData(false, m_dest.File("gone/albumcraft.xml")), 0);
  std::vector<const CCartItem*> after;
  for (const auto& page : Editor().Pages()) after.push_back(page.get());
  EXPECT_EQ(after, before);
  stripMatches();
}

TEST_F(WorkRoads, AnEditIsAutosavedWhenTheEventLoopIsFree) {
  BuildAlbum();
  const QString autosave = ac::AutosaveXmlPath(GetDataPath(2));
  RecordEdit();
  RecordEdit();
  EXPECT_FALSE(QFileInfo::exists(autosave));
  QApplication::processEvents();
  EXPECT_TRUE(QFileInfo::exists(autosave));
  EXPECT_TRUE(QFileInfo::exists(ac::ParameterXmlPath(GetDataPath(2))));
  EXPECT_EQ(m_view->Session().AutosaveOf().Writes(), 1);
}

TEST_F(WorkRoads, CtrlSSavesAndCtrlOOpens) {
  BuildAlbum();
  RecordEdit();
  // the save dialog is cancelled: nothing is said
  QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(m_prompter.FileRequests().size(), 1u);
  EXPECT_EQ(m_prompter.FileRequests()[0].kind, ac::FileDialogRequest::Save);
  EXPECT_TRUE(m_prompter.Messages().empty());
  EXPECT_EQ(Editor().ModifyFlag(), 1);
  // saved
  m_prompter.QueueFiles({m_dest.File("Mine.wqk")});
  QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QFileInfo::exists(m_dest.File("Mine.wqk")));
  EXPECT_EQ(Editor().ModifyFlag(), 0);
  EXPECT_EQ(m_outer->Work().name, QStringLiteral("Mine"));
  // the open dialog cancelled: the album stays
  m_prompter.Clear();
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(m_prompter.FileRequests().size(), 1u);
  EXPECT_EQ(Editor().Pages().size(), 2u);
}

TEST_F(WorkRoads, SavedWorkComesBackThroughTheOpenCommand) {
  BuildAlbum();
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  // another album in the editor, not changed
  m_view->Session().ClearAlbum();
  QDir(GetDataPath(2)).removeRecursively();
  Editor().SetModifyFlag(0);
  m_prompter.Clear();
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Trip.wqk"); };
  ASSERT_EQ(m_view->Session().LoadXML(), 1);
  ASSERT_EQ(Editor().Pages().size(), 2u);
  ASSERT_EQ(Editor().Pages()[1]->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Editor().Pages()[1]->m_ImageObjList[0]->m_strPath, GetDataPath(2) + "/images/p1.png");
  EXPECT_EQ(m_outer->Work().name, QStringLiteral("Trip"));
  EXPECT_EQ(Editor().ModifyFlag(), 0);
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(3)));
}

// A text of two faces, one of them a service font of a larger family (the
// catalogue's "DejaVu Serif Condensed", whose file also answers to "DejaVu
// Serif"), is drawn before the save as the face it names, and after the save
// in the next run, where the face is not picked again, the same to the pixel.
// The face comes through the text panel as the customer picks it for
// "2026" in the in-place editor: from the catalogue and the fonts folder
// that an earlier run left, registered by the pick.
TEST_F(WorkRoads, ATextWithAServiceFaceLooksTheSameWhenItsWorkIsOpenedAgain) {
  const QString serviceFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf");
  if (!QFile::exists(serviceFile)) GTEST_SKIP() << "no condensed face to serve";
  const QString face = QStringLiteral("DejaVu Serif Condensed");
  ASSERT_TRUE(QDir().mkpath(GetDataPath(12)) && QDir().mkpath(GetDataPath(5)));
  QFile::remove(GetDataPath(12) + QStringLiteral("/Fonts.xml"));
  QFile::remove(GetDataPath(5) + QStringLiteral("/DejaVuSerifCondensed.ttf"));
  ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Fonts.xml")),
                          GetDataPath(12) + QStringLiteral("/Fonts.xml")));
  ASSERT_TRUE(QFile::copy(serviceFile, GetDataPath(5) + QStringLiteral("/DejaVuSerifCondensed.ttf")));
  GetFontList(QString());
  for (int kind : {PAGETYPE_FRONT_COVER, PAGETYPE_SPREAD}) {
    auto blank = Editor().NewPage();
    blank->m_PageType = kind;
    Editor().PutPage(Editor().Pages().size(), std::move(blank));
  }
  CCartItem* page = Editor().Pages()[1].get();
  Editor().SetEditCartItem(page);
  m_view->Session().FitPageToCanvas();
  QApplication::processEvents();
  ASSERT_GT(Editor().Frame().Width(), 0);
  auto* panel = dynamic_cast<CSubViewTextEdit*>(m_frame->SwitchView(CMainFrame::TextEdit));
  ASSERT_TRUE(panel);
  QApplication::processEvents();
  CGroupComboBox* fonts = panel->FontCombo();
  int serviceRow = -1;
  for (int row = 0; row < fonts->count() && serviceRow < 0; ++row)
    if (const ST_FONT_INFO* f = fonts->GetFontInfoAt(row); f && FixedToString(f->szFileName) == "DejaVuSerifCondensed.ttf")
      serviceRow = row;
  ASSERT_GE(serviceRow, 0) << "the catalogue's face is offered";

  const QString kyoto = QString::fromUtf8("Kyoto 京都 2026");
  const auto Rewritten = [](const QString& in) {
    CRichEditCtrlEx engine;
    engine.SetRTF(in);
    return engine.GetRTF(SF_RTF);
  };
  panel->EnableControls(1);
  panel->TextField()->setPlainText(kyoto);
  QTest::mouseClick(panel->Button(ac::kTextAdd), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(page->m_TextObjList.size(), 1u);
  CTextObj* text = page->m_TextObjList.front().get();
  // "2026" in the face: with the editor's command (nothing registered, as a
  // run that opens the work has it), then as the customer picks it.
  const auto faceFor2026 = [&](const std::function<void()>& choose) {
    m_view->TextEditor().Open(text);
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    QTextCursor c = editor->textCursor();
    c.setPosition(int(kyoto.indexOf(QStringLiteral("2026"))));
    c.setPosition(int(kyoto.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    choose();
    QApplication::processEvents();
    m_view->EndTextEdit();
  };
  // The text as the page shows it, unselected.
  const auto picture = [this](const CTextObj* t) {
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    const RECT& r = t->m_rtText;
    return m_view->RenderView().copy(
        QRect(f.left + int(r.left * z), f.top + int(r.top * z), int(r.Width() * z), int(r.Height() * z)));
  };
  faceFor2026([&] { m_view->Session().SetTextFontName(face); });
  const QString rtf = text->m_strRTF;
  ASSERT_TRUE(rtf.contains(QStringLiteral("{\\f1")) && !rtf.contains(QStringLiteral("{\\f2"))) << "two faces: " << rtf.toStdString();
  ASSERT_TRUE(rtf.contains(face));
  const QImage unpicked = picture(text);
  Editor().SetEditText(text);
  faceFor2026([&] { emit fonts->activated(serviceRow); });
  ASSERT_FALSE(fonts->Resources().m_Registered.isEmpty()) << "the pick registered the service font";
  EXPECT_EQ(text->m_strRTF, rtf);
  const QImage picked = picture(text);
  EXPECT_TRUE(picked == unpicked) << "the picked face is drawn as another face";

  m_prompter.QueueFiles({m_dest.File("Kyoto.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  // The next run: the window and its font box go, the work opens again.
  m_frame.reset();
  OpenSmallBookFrame();
  Answers().open.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) { into = read; };
  Answers().open.afterParams = [](ST_DEFAULT_PARAM&) {};
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Kyoto.wqk"); };
  ASSERT_EQ(m_view->Session().LoadXML(), 1);
  // The service's face on disk is usable at once, the text panel not shown:
  // on a machine without it installed the text would be drawn in another face.
  auto* filled = dynamic_cast<CSubViewTextEdit*>(m_frame->ExistingSubView(CMainFrame::TextEdit));
  ASSERT_TRUE(filled) << "the font box is filled for the book";
  EXPECT_FALSE(filled->isVisible());
  EXPECT_TRUE(filled->FontCombo()->Resources().m_Registered.contains(GetDataPath(5) +
                                                                      QStringLiteral("/DejaVuSerifCondensed.ttf")))
      << "the service font on disk is registered when the work opens";
  ASSERT_EQ(Editor().Pages().size(), 2u);
  ASSERT_EQ(Editor().OnUserSelectPage(Editor().Pages()[1].get()), 0);
  QApplication::processEvents();
  ASSERT_EQ(Editor().Pages()[1]->m_TextObjList.size(), 1u);
  const CTextObj* reopened = Editor().Pages()[1]->m_TextObjList.front().get();
  EXPECT_EQ(Rewritten(reopened->m_strRTF), Rewritten(rtf));
  const QImage again = picture(reopened);
  ASSERT_EQ(again.size(), picked.size());
  EXPECT_TRUE(again == picked) << "the reopened text is drawn otherwise";
  QFile::remove(GetDataPath(5) + QStringLiteral("/DejaVuSerifCondensed.ttf"));
  QFile::remove(GetDataPath(12) + QStringLiteral("/Fonts.xml"));
}

// The service's font catalogue and files on disk from an earlier run, before
// the first book stands: 「Service Light」, a copy of DejaVu Sans ExtraLight (a
// weight of an installed family), and 「DejaVu Sans」, the name of an installed
// face, with a file of another family (DejaVu Serif).
class ServiceFontRoads : public WorkRoads {
protected:
  void SetUp() override {
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    if (!QFile::exists(dejavu + "DejaVuSans-ExtraLight.ttf") || !QFile::exists(dejavu + "DejaVuSerif.ttf"))
      GTEST_SKIP() << "no DejaVu faces to serve";
    ASSERT_TRUE(QDir().mkpath(GetDataPath(12)) && QDir().mkpath(GetDataPath(5)));
    m_light = GetDataPath(5) + QStringLiteral("/ServiceLight.ttf");
    m_serif = GetDataPath(5) + QStringLiteral("/ServiceSans.ttf");
    for (const QString& f : {m_light, m_serif, Catalogue()}) QFile::remove(f);
    ASSERT_TRUE(QFile::copy(dejavu + "DejaVuSans-ExtraLight.ttf", m_light));
    ASSERT_TRUE(QFile::copy(dejavu + "DejaVuSerif.ttf", m_serif));
    ASSERT_TRUE(WriteFile(Catalogue(), R"(<?xml version="1.0" encoding="UTF-8"?>
<Fonts>
  <Font act="1" facename="Service Light" facenameEng="Service Light" filename="ServiceLight.ttf" fonttype="truetype" lastupdate="2026-01-01 00:00:00"/>
  <Font act="1" facename="DejaVu Sans" facenameEng="DejaVu Sans" filename="ServiceSans.ttf" fonttype="truetype" lastupdate="2026-01-01 00:00:00"/>
</Fonts>
)"));
    WorkRoads::SetUp();
  }
  void TearDown() override {
    WorkRoads::TearDown();
    for (const QString& f : {m_light, m_serif, Catalogue()})
      if (!f.isEmpty()) QFile::remove(f);
    GetFontList(QString());
  }
  static QString Catalogue() { return GetDataPath(12) + QStringLiteral("/Fonts.xml"); }
  QString m_light, m_serif;
};

// Filling the font box at the first book registers both, no face picked. A
// text in Service Light is then drawn on the page and in the print file as
// its file draws (as light against DejaVu Sans as the two files are), not as
// DejaVu Sans's regular face; a text in DejaVu Sans is drawn as a run without
// the service's fonts draws it.
TEST_F(ServiceFontRoads, AServiceFaceIsItsFileAndTheInstalledFaceStaysOnPageAndPrint) {
  ASSERT_EQ(m_outer->InitData(false), 1);  // a new book stands
  auto* panel = dynamic_cast<CSubViewTextEdit*>(m_frame->ExistingSubView(CMainFrame::TextEdit));
  ASSERT_TRUE(panel) << "the font box is filled for the book";
  for (const QString& f : {m_light, m_serif})
    ASSERT_TRUE(panel->FontCombo()->Resources().m_Registered.contains(f)) << f.toStdString() << " is not registered";

  const QString words = QStringLiteral("Hamburg 2026");
  ASSERT_GT(Editor().Pages().size(), 1u);
  CCartItem* page = Editor().Pages()[1].get();
  // A page of the two texts alone (an order has no empty frame).
  while (!page->m_ImageObjList.empty()) page->RemoveObject(page->m_ImageObjList.back().get());
  std::vector<CTextObj*> texts;
  for (const QString& face : {QStringLiteral("Service Light"), QStringLiteral("DejaVu Sans")}) {
    CRichEditCtrlEx e;
    e.InitDefaultCharFormat(96);
    e.SetWindowText(words);
    e.SetSel(0, -1);
    e.SetCharName(face);
    e.SetCharSize(96, 36);
    auto text = std::make_unique<CTextObj>();
    text->m_strRTF = e.GetRTF();
    text->m_bExtend = 1;
    const int top = 200 + 400 * int(texts.size());
    text->m_rtText = RECT{200, top, 2600, top + 300};
    texts.push_back(static_cast<CTextObj*>(page->AddObject(std::move(text))));
  }
  ASSERT_EQ(Editor().OnUserSelectPage(page), 0);
  m_view->Session().FitPageToCanvas();
  QApplication::processEvents();
  const auto ink = [](const QImage& img) { return img.copy(ac::test::InkRect(img)); };
  const auto darkness = [](const QImage& img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += 255 - qGray(img.pixel(x, y));
    return sum;
  };
  // Each text as the page shows it and as the order's print file draws it.
  const auto pictures = [&](const CTextObj* t) {
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    const RECT& r = t->m_rtText;
    const QImage shown = m_view->RenderView().copy(
        QRect(f.left + int(r.left * z), f.top + int(r.top * z), int(r.Width() * z), int(r.Height() * z)));
    auto snapshot = std::make_shared<ac::PageSnapshot>(Editor(), std::vector<const CCartItem*>{page});
    ac::CartItemAlbum album(snapshot.get(), {std::shared_ptr<const CCartItem>(snapshot, snapshot->Pages()[0].get())});
    QImage printed(f.Width(), f.Height(), QImage::Format_RGB32);  // the frame is the page's size
    printed.fill(Qt::white);
    {
      QPainter p(&printed);
      p.setRenderHint(QPainter::Antialiasing);
      EXPECT_TRUE(album.DrawUnit(0, p, printed.size(), nullptr));
    }
    const QImage print = printed.copy(QRect(r.left, r.top, r.Width(), r.Height()));
    return std::pair{ink(shown), ink(print)};
  };
  const auto [lightShown, lightPrinted] = pictures(texts[0]);
  const auto [sansShown, sansPrinted] = pictures(texts[1]);
  // How much lighter the one file's face is than the other's, at a size.
  const QString installedSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const auto files = [&](const QImage& like) {
    return darkness(ac::test::DrawnFromFontFileAtWidth(m_light, words, like.width())) /
           darkness(ac::test::DrawnFromFontFileAtWidth(installedSans, words, like.width()));
  };
  ASSERT_LT(files(sansShown), 0.85);
  EXPECT_NEAR(darkness(lightShown) / darkness(sansShown), files(sansShown), 0.08) << "Service Light on the page";
  EXPECT_NEAR(darkness(lightPrinted) / darkness(sansPrinted), files(sansPrinted), 0.08) << "Service Light in the print";

  // As a run without the service's fonts draws DejaVu Sans.
  for (const QString& f : {m_light, m_serif}) ac::UnregisterFontFile(f);
  m_view->update();
  QApplication::processEvents();
  const auto [sansShownAlone, sansPrintedAlone] = pictures(texts[1]);
  EXPECT_TRUE(sansShown == sansShownAlone) << "DejaVu Sans on the page is drawn in another face";
  EXPECT_TRUE(sansPrinted == sansPrintedAlone) << "DejaVu Sans in the print is drawn in another face";
}

// Other work that cannot be opened -- an archive of garbage, one cut short,
// one whose album file is corrupt -- leaves the open album as it was in
// memory: its pages and objects, its undo history and its modified flag.
// The customer is told once, and the album stays shown while they read it:
// its current page and its page strip.
// Nothing of it is read from disk again (its album files are gone before the
// open: the album would not come back from them). Good work then opens in its
// place with a history of its own.
TEST_F(WorkRoads, AFailedOpenLeavesTheOpenAlbumAndItsHistory) {
  BuildAlbum();
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const QString work = GetDataPath(2);
  const QByteArray archive = ac::test::ReadFile(m_dest.File("Trip.wqk"));
  const QByteArray album = ac::test::ReadFile(ac::SavedXmlPath(work));
  const qsizetype at = archive.indexOf(album);
  ASSERT_GE(at, 0) << "the album file stands in the archive as it is";
  QByteArray corrupt = archive;
  corrupt.replace(at + 1, album.size() - 2, QByteArray(album.size() - 2, '#'));
  ASSERT_TRUE(WriteFile(m_dest.File("Corrupt.wqk"), corrupt));
  ASSERT_TRUE(WriteFile(m_dest.File("Short.wqk"), archive.left(archive.size() / 2)));
  ASSERT_TRUE(WriteFile(m_dest.File("Garbage.wqk"), QByteArray(8192, 'z')));

  // the open album, edited since: its photo moved, a page added
  CImageObj* photo = Editor().Pages()[1]->m_ImageObjList[0].get();
  Editor().ReleaseSelect();
  Editor().SetEditLayout(photo);
  const int saved = photo->m_rtLayout.left;
  const std::size_t savedSteps = Editor().UndoLists().UndoActions().size();
  for (int i = 0; i < 3; ++i) QTest::keyClick(m_view, Qt::Key_Right);
  ASSERT_NE(photo->m_rtLayout.left, saved);
  Editor().ReleaseSelect();
  Editor().SetEditCartItem(Editor().Pages()[1].get());
  Editor().AddPage();
  ASSERT_EQ(Editor().Pages().size(), 3u);
  const std::size_t steps = Editor().UndoLists().UndoActions().size();
  ASSERT_GT(steps, savedSteps);
  ASSERT_EQ(Editor().ModifyFlag(), 1);
  const int left = photo->m_rtLayout.left;
  std::vector<const CCartItem*> pages;
  for (const auto& page : Editor().Pages()) pages.push_back(page.get());
  const ST_DEFAULT_PARAM params = *Editor().DefaultParam();
  const ac::Book* book = Editor().OpenBook();
  const int bookWidth = Editor().BookSizes().nBookWidth;
  // its album files are no more: only what is in memory can keep the album
  QFile::remove(ac::SavedXmlPath(work));
  QFile::remove(ac::AutosaveXmlPath(work));
  ASSERT_TRUE(m_frame->SwitchView(CMainFrame::Page));
  QApplication::processEvents();
  const CCartItem* current = Editor().EditCartItem();
  ASSERT_NE(current, nullptr);
  ASSERT_NE(m_view->ThumbList(), nullptr);
  const int strip = m_view->ThumbList()->count();
  ASSERT_GT(strip, 0);
  WatchingPrompter watching;
  ac::SetPrompter(&watching);
  struct Shown {
    const CCartItem* page;
    int strip;
  };
  std::vector<Shown> whileTold;
  watching.onMessage = [&] {
    whileTold.push_back({Editor().EditCartItem(), m_view->ThumbList() ? m_view->ThumbList()->count() : -1});
  };

  struct Case {
    const char* name;
    const char* file;
    unsigned text;  // what the user is told
  };
  const Case cases[] = {
      {"garbage", "Garbage.wqk", 156},
      {"cut short", "Short.wqk", 156},
      {"corrupt album file", "Corrupt.wqk", 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watching.Clear();
    whileTold.clear();
    Answers().open.chooseFile = [this, c](const QString&) { return m_dest.File(c.file); };
    watching.QueueAnswer(ac::IDNO);  // not saved first
    QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
    const auto messages = watching.Messages();
    std::string said;
    for (const auto& m : messages) said += m.text.toStdString() + "\n";
    ASSERT_EQ(messages.size(), 2u) << "the save question, then one message:\n" << said;
    EXPECT_EQ(messages[0].text, LoadFormatString(231));
    EXPECT_EQ(messages[1].text, LoadFormatString(c.text));
    ASSERT_EQ(whileTold.size(), 2u);
    for (const Shown& shown : whileTold) {
      EXPECT_EQ(shown.page, current) << "the open album's page stays shown";
      EXPECT_EQ(shown.strip, strip);
    }
    EXPECT_EQ(Editor().EditCartItem(), current);
    std::vector<const CCartItem*> now;
    for (const auto& page : Editor().Pages()) now.push_back(page.get());
    EXPECT_EQ(now, pages) << "the same pages, not read again";
    ASSERT_EQ(Editor().Pages()[1]->m_ImageObjList.size(), 1u);
    EXPECT_EQ(Editor().Pages()[1]->m_ImageObjList[0].get(), photo);
    EXPECT_EQ(photo->m_rtLayout.left, left);
    EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps);
    EXPECT_TRUE(Editor().CanUndo());
    EXPECT_EQ(Editor().ModifyFlag(), 1);
    EXPECT_EQ(Answers().opened, 0);
    EXPECT_EQ(Editor().OpenBook(), book) << "the open book is not touched";
    EXPECT_EQ(Editor().DefaultParam()->m_dwBookType, params.m_dwBookType);
    EXPECT_EQ(Editor().BookSizes().nBookWidth, bookWidth);
    EXPECT_EQ(m_outer->Work().name, QStringLiteral("Trip"));
    EXPECT_TRUE(QFileInfo::exists(work + "/images/p1.png")) << "the work folder is back";
    EXPECT_FALSE(QFileInfo::exists(GetDataPath(3)));
  }
  // the history still undoes: the page added goes
  Editor().Undo();
  EXPECT_EQ(Editor().Pages().size(), 2u);
  EXPECT_LT(Editor().UndoLists().UndoActions().size(), steps);

  // good work takes the album's place with a history of its own
  watching.onMessage = nullptr;
  ac::SetPrompter(&m_prompter);
  m_prompter.Clear();
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Trip.wqk"); };
  m_prompter.QueueAnswer(ac::IDNO);
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Answers().opened, 1);
  ASSERT_EQ(Editor().Pages().size(), 2u);
  EXPECT_NE(Editor().Pages()[1].get(), pages[1]);
  ASSERT_EQ(Editor().Pages()[1]->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Editor().Pages()[1]->m_ImageObjList[0]->m_rtLayout.left, saved) << "the photo where it was saved";
  EXPECT_FALSE(Editor().CanUndo());
  EXPECT_EQ(Editor().ModifyFlag(), 0);
}

// Saved work opened while the disk of the work folder is full: the customer
// is told once that the disk is full, which folder, and that the saved work
// is kept, never that the work is damaged; the open book stays as it was
// and its work folder comes back whole. With room again the work opens.
TEST_F(WorkRoads, AnOpenOnAFullDiskSaysSoOnceAndKeepsTheOpenBook) {
  ASSERT_NO_FATAL_FAILURE(StartLog());
  BuildAlbum();
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const QString work = GetDataPath(2);
  RecordEdit();  // the open book changed since its save, and autosaved before the disk ran full
  m_view->Session().AutosaveOf().OnEdited();
  ASSERT_EQ(m_view->Session().AutosaveOf().Flush(), 1);
  const size_t pages = Editor().Pages().size();
  const size_t steps = Editor().UndoLists().UndoActions().size();
  ac::test::SmallDisk disk(GetDataPath(0), 16 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(disk.FillLeaving(0));
  m_prompter.Clear();
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Trip.wqk"); };
  m_prompter.QueueAnswer(ac::IDNO);  // not saved first
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  std::string said;
  for (const auto& m : m_prompter.Messages()) said += m.text.toStdString() + "\n";
  ASSERT_EQ(m_prompter.Messages().size(), 2u) << "the save question, then one message:\n" << said << LogTail();
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(231));
  const QString told = m_prompter.Messages()[1].text;
  EXPECT_EQ(told, LoadFormatString(64231, QDir::toNativeSeparators(work))) << said;
  EXPECT_TRUE(told.contains(QStringLiteral("ディスクに空きがない")));
  EXPECT_TRUE(told.contains(QStringLiteral("そのまま残っています")));
  EXPECT_EQ(Answers().opened, 0);
  EXPECT_EQ(Editor().Pages().size(), pages);
  EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps);
  EXPECT_EQ(Editor().ModifyFlag(), 1);
  EXPECT_TRUE(QFileInfo::exists(work + "/images/p1.png")) << "the work folder is back";
  EXPECT_TRUE(QFileInfo::exists(m_dest.File("Trip.wqk")));

  disk.MakeRoom();
  m_prompter.Clear();
  m_prompter.QueueAnswer(ac::IDNO);
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Answers().opened, 1);
}

// Too little room found before a save or an open starts (the free-space
// check): the customer reads once that the disk has too little room and what
// stays as it was -- the book as before the save; at an open the saved work
// file, and the open book where one is open -- and nothing of the book
// changes.
TEST_F(WorkRoads, TooLittleRoomBeforeASaveOrAnOpenSaysWhatIsKept) {
  BuildAlbum();
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const QByteArray saved = ac::test::ReadFile(m_dest.File("Trip.wqk"));
  RecordEdit();
  const size_t pages = Editor().Pages().size();
  const size_t steps = Editor().UndoLists().UndoActions().size();
  const ac::test::ScopedDiskFree little(1 << 20);
  const auto said = [this] {
    std::string text;
    for (const auto& m : m_prompter.Messages()) text += m.text.toStdString() + "\n";
    return text;
  };

  // the save: the book stays as it was before it
  m_prompter.Clear();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  QTest::keyClick(m_outer, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << said();
  QString told = m_prompter.Messages()[0].text;
  EXPECT_TRUE(told.startsWith(QStringLiteral("ハードディスクの容量が足りないです。"))) << said();
  EXPECT_TRUE(told.contains(LoadFormatString(64723))) << said();
  EXPECT_TRUE(ac::test::RoomSizesInCustomerUnits(told)) << said();
  EXPECT_EQ(ac::test::ReadFile(m_dest.File("Trip.wqk")), saved);
  EXPECT_EQ(Editor().Pages().size(), pages);
  EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps);
  EXPECT_EQ(Editor().ModifyFlag(), 1);

  // an open with the book open: the saved work and the open book stay
  m_prompter.Clear();
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Trip.wqk"); };
  m_prompter.QueueAnswer(ac::IDNO);  // not saved first
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(m_prompter.Messages().size(), 2u) << "the save question, then one message:\n" << said();
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(231));
  told = m_prompter.Messages()[1].text;
  EXPECT_TRUE(told.startsWith(QStringLiteral("ハードディスクの容量が足りないです。"))) << said();
  EXPECT_TRUE(told.contains(LoadFormatString(64724))) << said();
  EXPECT_TRUE(ac::test::RoomSizesInCustomerUnits(told)) << said();
  EXPECT_EQ(Answers().opened, 0);
  EXPECT_EQ(Editor().Pages().size(), pages);
  EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps);
  EXPECT_TRUE(QFileInfo::exists(GetDataPath(2) + "/images/p1.png")) << "the work folder is back";

  // an open with no book open: nothing is said of one
  m_view->Session().ClearAlbum();
  Editor().SetModifyFlag(0);
  m_prompter.Clear();
  EXPECT_EQ(m_view->Session().LoadXML(), 0);
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << said();
  told = m_prompter.Messages()[0].text;
  EXPECT_TRUE(told.contains(LoadFormatString(64725))) << said();
  EXPECT_FALSE(told.contains(QStringLiteral("開いているフォトブック"))) << said();
  EXPECT_EQ(ac::test::ReadFile(m_dest.File("Trip.wqk")), saved);
}

// A failed open changes nothing that the next save uses: the save dialog
// proposes the open work's folder and name, not the damaged file's folder.
TEST_F(WorkRoads, AFailedOpenLeavesTheNextSaveAsItWas) {
  BuildAlbum();
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const QString savedIn = QFileInfo(m_dest.File("Trip.wqk")).absolutePath();
  const QByteArray archive = ac::test::ReadFile(m_dest.File("Trip.wqk"));
  const QByteArray album = ac::test::ReadFile(ac::SavedXmlPath(GetDataPath(2)));
  QByteArray corrupt = archive;
  corrupt.replace(archive.indexOf(album) + 1, album.size() - 2, QByteArray(album.size() - 2, '#'));
  ASSERT_TRUE(WriteFile(m_dest.File("elsewhere/Corrupt.wqk"), corrupt));
  ASSERT_TRUE(WriteFile(m_dest.File("elsewhere/Garbage.wqk"), QByteArray(8192, 'z')));
  for (const char* file : {"elsewhere/Garbage.wqk", "elsewhere/Corrupt.wqk"}) {
    SCOPED_TRACE(file);
    m_prompter.Clear();
    Answers().open.chooseFile = [this, file](const QString&) { return m_dest.File(file); };
    QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Answers().opened, 0);
    EXPECT_EQ(m_outer->Work().name, QStringLiteral("Trip"));
    // the next save's dialog (cancelled)
    m_prompter.Clear();
    EXPECT_EQ(m_view->Session().SaveUserData(), 2);
    ASSERT_EQ(m_prompter.FileRequests().size(), 1u);
    EXPECT_EQ(m_prompter.FileRequests()[0].folder, savedIn);
    EXPECT_EQ(m_prompter.FileRequests()[0].fileName, QStringLiteral("Trip.wqk"));
  }
  // work that opens is where the next save starts
  const QString other = m_dest.File("other/Trip.wqk");
  ASSERT_TRUE(WriteFile(other, archive));
  Answers().open.chooseFile = [other](const QString&) { return other; };
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Answers().opened, 1);
  m_prompter.Clear();
  EXPECT_EQ(m_view->Session().SaveUserData(), 2);
  ASSERT_EQ(m_prompter.FileRequests().size(), 1u);
  EXPECT_EQ(m_prompter.FileRequests()[0].folder, QFileInfo(other).absolutePath());
}

TEST_F(WorkRoads, TheCloseQuestionSavesThroughTheSaveRoad) {
  ASSERT_NO_FATAL_FAILURE(StartLog());
  BuildAlbum();
  RecordEdit();
  QApplication::processEvents();
  // Yes to the question, then the dialog is cancelled: the program stays, the work too
  m_prompter.QueueAnswer(ac::IDYES);
  EXPECT_EQ(m_view->Close(), 0);
  EXPECT_TRUE(QFileInfo::exists(ac::AutosaveXmlPath(GetDataPath(2))));
  // Yes, then saved: the work folder goes
  m_prompter.Clear();
  RecordEdit();  // an autosave still due when the program closes
  m_prompter.QueueAnswer(ac::IDYES);
  m_prompter.QueueFiles({m_dest.File("Closing.wqk")});
  EXPECT_EQ(m_view->Close(), 1);
  // the log's last word names the work that was closed
  EXPECT_NE(LogTail().find("END ALBUMCRAFT [Closing]"), std::string::npos) << LogTail();
  EXPECT_TRUE(QFileInfo::exists(m_dest.File("Closing.wqk")));
  QApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(2)));
}

// Saved work opened by each road (the start dialog's open, Ctrl+O, an album
// named on the command line, crash recovery) leaves the tool bar in its
// open-book state: the panels usable (Save only with edits taken back), the order button shown, the
// photo selection panel up with its radio checked, the page column pinned.
TEST_F(WorkRoads, EveryOpenRoadLeavesTheToolBarInItsBookState) {
  // offline: the catalogues and the price list are not asked for
  ac::SetSystemConnectionQuery([](unsigned* flags) {
    *flags = 0x20;
    return true;
  });
  ac::ResetConnectivityState();
  // The photo panel each open shows lists the folder used last; with none it
  // would open the folder browser from its timer while the next road runs.
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), m_dest.Path());
  BuildAlbum();
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Trip.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Trip.wqk"); };
  CMainControlView* bar = m_frame->MainControlView();
  auto* page = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(page);
  // the empty tool bar, another panel, the page column folded
  auto folded = [&] {
    Editor().SetModifyFlag(0);
    bar->SetControlState(1);
    m_frame->SwitchView(CMainFrame::Stamp);
    page->PinButton()->SetCheck(0);
    m_frame->ShowPagePanel(false);
  };
  // A start opens its work into a main window of its own (the program started again, the work
  // folder as the window before left it).
  auto startAgain = [&] {
    m_frame.reset();
    OpenFrame();
    bar = m_frame->MainControlView();
    page = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
    ASSERT_TRUE(page);
    folded();
  };
  auto waitFor = [](const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  struct Road {
    const char* name;
    std::function<void()> open;
  };
  const Road roads[] = {
      {"Ctrl+O", [&] { QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier); }},
      {"start dialog",
       [&] {
         m_outer->SetStartDialog([] { return 2; });
         ASSERT_EQ(m_outer->Init(m_frame.get()), 1);
         // the dialog comes from a timer and puts the tool bar into its empty state first
         waitFor([&] { return bar->Button(ac::IDC_BUTTON_TEMPLATE)->isEnabled(); });
       }},
      {"-fname",
       [&] {
         ASSERT_NO_FATAL_FAILURE(startAgain());
         m_state.run.m_strFName = m_dest.File("Trip.wqk");
         EXPECT_EQ(m_outer->Init(m_frame.get()), 1);
         m_state.run.m_strFName.clear();
       }},
      {"recovery",
       [&] {
         ASSERT_NO_FATAL_FAILURE(startAgain());
         m_state.m_bWorkFolderExisted = m_state.m_bWorkDataLeft = 1;
         m_prompter.QueueAnswer(ac::IDYES);  // the work left behind is taken back
         EXPECT_EQ(m_outer->Init(m_frame.get()), 1);
         m_state.m_bWorkFolderExisted = m_state.m_bWorkDataLeft = 0;
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    folded();
    // recovery takes back what the work folder holds: an edit left unsaved
    if (std::string(road.name) == "recovery") {
      RecordEdit();
      QApplication::processEvents();
    }
    road.open();
    ASSERT_GE(Editor().Pages().size(), 2u);
    // Save is lit only by what is not saved: the edits taken back on recovery.
    EXPECT_EQ(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled(), std::string(road.name) == "recovery");
    EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_TEMPLATE)->isEnabled());
    EXPECT_TRUE(bar->Button(ac::IDC_RADIO_LAYOUT)->isEnabled());
    EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_MAKEBOOK)->isVisibleTo(bar));
    EXPECT_EQ(m_frame->CurrentSubView(), CMainFrame::PhotoSelect);
    EXPECT_TRUE(bar->Button(ac::IDC_RADIO_PHOTOSELECT)->GetCheck());
    EXPECT_TRUE(page->PinButton()->GetCheck());
    EXPECT_EQ(m_frame->SubSplitter()->Pane(2)->width(), CMainFrame::kPageColumnWidth);
  }
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
  ac::SetSystemConnectionQuery(nullptr);
  ac::ResetConnectivityState();
}

// Saved work of a cover and three spreads opens with every page in the strip
// at once and the pages' pictures still to come: the workers draw them after
// the open, and each arrives with its own photo's colour. Saving at once
// after an open waits for them: no thumbnail file is written empty.
TEST_F(WorkRoads, OpenedWorkShowsItsPagesAtOnceAndTheirPicturesAfter) {
  const QString work = GetDataPath(2);
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue, QColor(200, 150, 40)};
  for (int i = 0; i < 4; ++i) {
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(colours[i]);
    const QString path = work + QStringLiteral("/images/s%1.jpg").arg(i);
    ASSERT_TRUE(WriteFile(path, ac::EncodeJpeg(picture, 90)));
    auto page = Editor().NewPage();
    page->m_PageType = i == 0 ? PAGETYPE_FRONT_COVER : PAGETYPE_SPREAD;
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = path;
    obj->m_rtLayout = obj->m_rtImage = RECT{0, 0, 1800, 1200};
    page->AddObject(std::move(obj));
    Editor().PutPage(Editor().Pages().size(), std::move(page));
  }
  Editor().SetEditCartItem(Editor().Pages()[1].get());
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Colours.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Colours.wqk"); };
  // The colour in the middle of a thumbnail's left half (the spread fills its width).
  const auto leftHalf = [](const QImage& thumb) { return QColor(thumb.pixel(156 / 4, 52 / 2)); };
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
           std::abs(a.blue() - b.blue()) <= 16;
  };
  const auto reopen = [&] {
    m_view->Session().ClearAlbum();
    QDir(work).removeRecursively();
    Editor().SetModifyFlag(0);
    ASSERT_EQ(m_view->Session().LoadXML(), 1);
    ASSERT_EQ(Editor().Pages().size(), 4u);
  };

  const quint64 askedBefore = m_view->Session().ThumbnailsAsked();
  reopen();
  ASSERT_EQ(m_view->Session().Thumbnails().size(), 4u) << "every page in the strip at once";
  for (const QImage& thumb : m_view->Session().Thumbnails()) EXPECT_TRUE(thumb.isNull()) << "drawn after the open";
  QElapsedTimer t;
  t.start();
  const auto arrived = [&] {
    for (const QImage& thumb : m_view->Session().Thumbnails())
      if (thumb.isNull()) return false;
    return true;
  };
  while (!arrived() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(arrived());
  // Each page drawn once: the strip filled as the album came is not filled
  // again when its book is told to stand (the drawing begun thrown away).
  EXPECT_EQ(m_view->Session().ThumbnailsAsked() - askedBefore, 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(near(leftHalf(m_view->Session().Thumbnails()[size_t(i)]), colours[i]))
        << i << ": " << leftHalf(m_view->Session().Thumbnails()[size_t(i)]).name().toStdString();

  reopen();
  m_prompter.QueueFiles({m_dest.File("Colours.wqk")});
  RecordEdit();
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  for (int i = 0; i < 4; ++i) {
    const QImage written(work + QStringLiteral("/ThumbImages/%1.jpg").arg(i));
    ASSERT_FALSE(written.isNull()) << i;
    EXPECT_TRUE(near(leftHalf(written), colours[i])) << i << ": " << leftHalf(written).name().toStdString();
  }
}

// Saved work of 22 spreads (as many as the book takes), 14 of them with a
// small metafile photo (one PNG picture record), opened: the strip draws
// every page at once on the workers, each metafile's playback waiting for
// its record's picture.
// Every cell arrives with its photo, and no picture is told drawn out of its
// time.
TEST_F(WorkRoads, OpenedWorkOfManyMetafilePhotosShowsEachInTheStrip) {
  StartLog();
  const QString work = GetDataPath(2);
  std::vector<QColor> colours;
  for (int i = 0; i <= 22; ++i) {
    auto page = Editor().NewPage();
    page->m_PageType = i == 0 ? PAGETYPE_FRONT_COVER : PAGETYPE_SPREAD;
    colours.push_back(i >= 1 && i <= 14 ? QColor::fromHsv((i * 23) % 360, 200, 210) : QColor());
    if (colours.back().isValid()) {
      const QString path = work + QStringLiteral("/images/e%1.emf").arg(i);
      ac::test::EmfBuilder emf(400, 300);
      emf.stretchPictureFile(0, 0, 400, 300, 400, 300, 5, ac::test::FlatPng(400, 300, colours.back()));
      ASSERT_TRUE(WriteFile(path, emf.done()));
      auto obj = std::make_unique<CImageObj>();
      obj->m_dwImageType = IMAGETYPE_PHOTO;
      obj->m_rtLayout = obj->m_rtImage = RECT{0, 0, 1800, 1200};
      obj->SetImageInfo(path);
      page->AddObject(std::move(obj));
    }
    Editor().PutPage(Editor().Pages().size(), std::move(page));
  }
  Editor().SetEditCartItem(Editor().Pages()[1].get());
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Metafiles.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Metafiles.wqk"); };
  m_view->Session().ClearAlbum();
  QDir(work).removeRecursively();
  Editor().SetModifyFlag(0);
  ClearDibCache();  // the records' pictures as a program just started has them: none
  m_prompter.Clear();
  const auto shown = [this] {
    std::string texts;
    for (const auto& m : m_prompter.Messages()) texts += m.text.toStdString() + "\n";
    return texts;
  };
  ASSERT_EQ(m_view->Session().LoadXML(), 1) << shown() << LogTail();
  ASSERT_EQ(Editor().Pages().size(), colours.size());
  const auto arrived = [&] {
    for (const QImage& thumb : m_view->Session().Thumbnails())
      if (thumb.isNull()) return false;
    return true;
  };
  // A bound far beyond the drawing's need, not a time asked of it.
  QElapsedTimer t;
  t.start();
  while (!arrived() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(arrived()) << "cells not drawn within two minutes";
  QApplication::processEvents();
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
           std::abs(a.blue() - b.blue()) <= 16;
  };
  ASSERT_EQ(m_view->Session().Thumbnails().size(), colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    if (!colours[i].isValid()) continue;
    const QImage& thumb = m_view->Session().Thumbnails()[i];
    const QColor got(thumb.pixel(156 / 4, 52 / 2));
    EXPECT_TRUE(near(got, colours[i])) << "spread " << i << ": " << got.name().toStdString();
  }
  EXPECT_FALSE(QString::fromStdString(shown()).contains(QStringLiteral(".emf"))) << shown();
}

// Saved work laid out as the album fixture: a cover with a turned, cropped,
// masked photo and a spine title, an inside cover and a spread with a photo,
// each photo's work copy in the work's images folder. Every name of it is
// resolved once, below the work folder: the photos are found and the log
// holds no refusal.
TEST_F(WorkRoads, SavedWorkOfTheAlbumFixtureOpensWithoutARefusedName) {
  StartLog();
  const QString folder = m_dest.File("pack/Temp");
  ASSERT_TRUE(WriteFile(folder + "/Parameter.xml", ac::test::ReadFile(ac::test::FixturePath("album/Parameter.xml"))));
  ASSERT_TRUE(WriteFile(ac::SavedXmlPath(folder), ac::test::ReadFile(ac::test::FixturePath("album/full.xml"))));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  for (const QString& name : {QStringLiteral("旅行 2012.jpg"), QStringLiteral("海.jpg")})
    ASSERT_TRUE(WriteFile(folder + "/images/" + name, ac::EncodeJpeg(picture, 90)));
  uint64_t size = 0;
  ASSERT_TRUE(GetDirectorySize(folder, size, true, nullptr));
  TarMemoryMapped tar;
  ASSERT_TRUE(tar.CreateTarFile(folder, m_dest.File("Fixture.wqk"), nullptr, size, false));
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Fixture.wqk"); };
  m_view->Session().ClearAlbum();
  Editor().SetModifyFlag(0);
  ASSERT_EQ(m_view->Session().LoadXML(), 1) << LogTail();
  ASSERT_EQ(Editor().Pages().size(), 3u);
  const QString images = GetDataPath(2) + QStringLiteral("/images/");
  for (const auto& [page, name] : {std::pair{0, QStringLiteral("旅行 2012.jpg")}, std::pair{2, QStringLiteral("海.jpg")}}) {
    const auto& photos = Editor().Pages()[size_t(page)]->m_ImageObjList;
    ASSERT_FALSE(photos.empty()) << page;
    EXPECT_EQ(photos.front()->m_strPath, images + name);
  }
  m_log.Flush();
  const QString log = QString::fromUtf8(ac::test::ReadFile(m_logPath));
  EXPECT_FALSE(log.contains(QStringLiteral("refused file name"))) << LogTail();
}

// The work laid out as the album fixture, its photos of a camera's size,
// opened with its parameters taken as the program takes them. Its
// Parameter.xml says CoverType 2 but names the cover by the fabric covers'
// code (MainCode "SF") and a name of its own ("ハードカバー（布）"): the one
// rule of the cover catalogue makes that a material cover, whose front is the
// material's picture and takes none of the customer's objects. So the cover's
// photo is read (the cover is loaded as the first page) and never drawn: the
// strip's cover and the canvas show the material alone (white: the service has
// no picture of that material). The same work named as the printed cover
// shows the photo (turned, cropped, coloured, masked).
TEST_F(WorkRoads, TheAlbumFixturesCoverIsItsMaterialAndTheHardCoverShowsThePhoto) {
  // Dark and light squares: whatever the colour settings do, half of it stays dark.
  QImage picture(4000, 3000, QImage::Format_RGB32);
  picture.fill(QColor(250, 170, 40));
  {
    QPainter p(&picture);
    for (int y = 0; y < picture.height(); y += 200)
      for (int x = (y / 200) % 2 * 200; x < picture.width(); x += 400) p.fillRect(x, y, 200, 200, Qt::black);
  }
  const QByteArray photo = ac::EncodeJpeg(picture, 85);
  Answers().open.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) {
    TakeReadParams(read, &into, ac::kRunStandAlone);
  };
  ASSERT_TRUE(m_frame->SwitchView(CMainFrame::Page));
  // The share of dark pixels in a part of a picture.
  const auto dark = [](const QImage& image, const QRect& part) {
    int n = 0, all = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) {
        if (!image.rect().contains(x, y)) continue;
        const QColor c = image.pixelColor(x, y);
        ++all;
        n += c.red() + c.green() + c.blue() < 240;
      }
    return all ? double(n) / all : 0.0;
  };
  const struct {
    const char* name;
    const char* code;
    const char* cover;
    int coverType;
    bool photoShown;
  } cases[] = {{"as laid out", "SF", "ハードカバー（布）", ac::kCoverLeather, false},
               {"named as the printed cover", "CF", "skin1", ac::kCoverSoft, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = m_dest.File(QStringLiteral("pack-%1/Temp").arg(c.coverType));
    QString params = QString::fromUtf8(ac::test::ReadFile(ac::test::FixturePath("album/Parameter.xml")));
    params.replace(QStringLiteral("<MainCode>SF</MainCode>"), QStringLiteral("<MainCode>%1</MainCode>").arg(c.code));
    params.replace(QStringLiteral("<CoverName>ハードカバー（布）</CoverName>"),
                   QStringLiteral("<CoverName>%1</CoverName>").arg(QString::fromUtf8(c.cover)));
    ASSERT_TRUE(WriteFile(folder + "/Parameter.xml", params.toUtf8()));
    ASSERT_TRUE(WriteFile(ac::SavedXmlPath(folder), ac::test::ReadFile(ac::test::FixturePath("album/full.xml"))));
    for (const QString& name : {QStringLiteral("旅行 2012.jpg"), QStringLiteral("海.jpg")})
      ASSERT_TRUE(WriteFile(folder + "/images/" + name, photo));
    uint64_t size = 0;
    ASSERT_TRUE(GetDirectorySize(folder, size, true, nullptr));
    TarMemoryMapped tar;
    const QString archive = m_dest.File(QStringLiteral("Fixture%1.wqk").arg(c.coverType));
    ASSERT_TRUE(tar.CreateTarFile(folder, archive, nullptr, size, false));
    Answers().open.chooseFile = [archive](const QString&) { return archive; };
    m_view->Session().ClearAlbum();
    Editor().SetModifyFlag(0);
    ASSERT_EQ(m_view->Session().LoadXML(), 1) << LogTail();
    ASSERT_EQ(Editor().Pages().size(), 3u);
    EXPECT_EQ(Editor().CoverType(), c.coverType);
    CCartItem* cover = Editor().Pages()[0].get();
    ASSERT_FALSE(cover->m_ImageObjList.empty());
    EXPECT_FALSE(cover->m_ImageObjList.front()->m_strPath.isEmpty()) << "the photo stays in the work";
    m_view->Session().FinishThumbnails();
    QApplication::processEvents();

    CThumbListCtrl* strip = m_view->ThumbList();
    ASSERT_NE(strip, nullptr);
    const QImage shown = ac::test::GrabWidget(strip->viewport());
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                        QStringLiteral("workroads_fixture_cover_%1").arg(c.coverType));
    const int item = strip->FindItemByPage(cover);
    ASSERT_GE(item, 0);
    const QRect thumb = strip->GetThumbRect(item);
    const QRect back(thumb.left(), thumb.top(), thumb.width() / 2, thumb.height());  // where the photo lies
    // The canvas, the cover shown.
    Editor().OnUserSelectPage(cover);
    m_view->update();
    QApplication::processEvents();
    const QImage canvas = ac::test::GrabWidget(m_view);
    const RECT& f = Editor().Frame();
    const QRect backOnCanvas(f.left, f.top, (f.right - f.left) / 2, f.bottom - f.top);
    if (c.photoShown) {
      EXPECT_GT(dark(shown, back), 0.15) << "the photo is drawn in the strip";
      EXPECT_GT(dark(canvas, backOnCanvas), 0.15) << "the photo is drawn on the canvas";
    } else {
      EXPECT_LT(dark(shown, back), 0.05) << "a material cover shows none of the customer's objects";
      EXPECT_LT(dark(canvas, backOnCanvas), 0.05);
    }
  }
}

// While another book's album builds, the window paints (a message of the
// load, like the progress window and the downloader, runs the event loop):
// it shows the open book with its own sizes and pages, never the open pages
// under the new book's sizes. The new book stands with its album, at once.
TEST_F(WorkRoads, TheWindowShowsTheOpenBookWhileAnotherBuilds) {
  // Saved work of another book type, one of whose background pictures is
  // gone: its load warns while the album builds.
  ST_DEFAULT_PARAM other = *Editor().DefaultParam();
  other.m_dwBookType = 4;
  const ac::BookSize otherSize = m_outer->BookSizeOf(4, other.m_chCoverCode);
  ASSERT_GT(otherSize.nBookWidth, 0);
  ASSERT_NE(otherSize.nBookHeight, 1200);
  const ST_DEFAULT_PARAM first = *Editor().DefaultParam();
  ac::HandInBook(Editor(), other, otherSize);
  BuildAlbum();
  CImageObj& gone = Editor().Pages()[1]->m_LeftBg;
  gone.m_strPath = GetDataPath(8, true) + QStringLiteral("/gone_h.jpg");
  gone.m_dwDrawType = 4;
  RecordEdit();
  m_prompter.QueueFiles({m_dest.File("Other.wqk")});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);

  // The open book: type 0 at its own size, its album shown.
  m_view->Session().ClearAlbum();
  ac::HandInBook(Editor(), first, {3600, 1200, 3600, 1200});
  BuildAlbum();
  Editor().ResetZoom();
  Editor().SetModifyFlag(0);
  m_view->update();
  QApplication::processEvents();
  const QImage before = ac::test::GrabWidget(m_view);
  std::vector<const CCartItem*> open;
  for (const auto& page : Editor().Pages()) open.push_back(page.get());

  // what the window shows at the load's first message, while the album builds
  bool looked = false;
  int typeDuring = -1;
  QSize sizeDuring;
  std::vector<const CCartItem*> pagesDuring;
  QImage during;
  WatchingPrompter watching;
  watching.onMessage = [&] {
    if (looked) return;
    looked = true;
    typeDuring = Editor().BookType();
    sizeDuring = Editor().GetPageSize();
    for (const auto& page : Editor().Pages()) pagesDuring.push_back(page.get());
    m_view->update();
    QApplication::processEvents();
    during = ac::test::GrabWidget(m_view);
  };
  ac::SetPrompter(&watching);
  Answers().open.chooseFile = [this](const QString&) { return m_dest.File("Other.wqk"); };
  const int opened = m_view->Session().LoadXML();
  ac::SetPrompter(&m_prompter);
  ASSERT_EQ(opened, 1);
  QString told;
  for (const auto& m : watching.Messages()) told += m.text + u'|';
  ASSERT_TRUE(looked) << "the load warned of the missing background while it built; told: " << told.toStdString();
  bool warned = false;
  for (const auto& m : watching.Messages()) warned = warned || m.text == LoadFormatString(178);
  EXPECT_TRUE(warned);
  // the book that stood while the album built was the open one, with its sizes and pages
  EXPECT_EQ(typeDuring, 0);
  EXPECT_EQ(sizeDuring, QSize(3600, 1200));
  EXPECT_EQ(pagesDuring, open);
  // and the window painted it as it was
  EXPECT_LT(ac::test::DiffRatio(before, during, 24), 0.01) << "the open book painted as it was";
  // then the new book stands with its album
  EXPECT_EQ(Editor().BookType(), 4);
  EXPECT_EQ(Editor().BookSizes().nBookHeight, otherSize.nBookHeight);
  ASSERT_EQ(Editor().Pages().size(), 2u);
  EXPECT_NE(Editor().Pages()[1].get(), open[1]);
}

// The open dialog lists saved work: its filter is made of the patterns.
TEST_F(WorkRoads, TheOpenDialogMatchesSavedWork) {
  BuildAlbum();
  QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(m_prompter.FileRequests().size(), 1u);
  const QString filter = m_prompter.FileRequests()[0].filter;
  EXPECT_TRUE(filter.endsWith(QStringLiteral("(*.lumoalbum *.wqk)"))) << filter.toStdString();
}

}  // namespace
