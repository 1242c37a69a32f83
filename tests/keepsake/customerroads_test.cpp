// Customer's roads through the real main window, offscreen. The page strip
// follows every change of a page: a colour effect, its undo and redo from the
// keyboard, a photo dragged across the spread with the mouse, the page tool's
// exchange and mirror, a photo taken off with Delete, a layout of the layout
// panel for one page or all with their undo and redo; the thumbnails a save
// writes are the pictures the pages show. The photo panel shows the values
// each undo and redo leaves. Ctrl+V selects what it pasted and
// Ctrl+X removes what it copied; the text panel's size box takes Ctrl+A and
// says when a size is out of range; Ctrl+M leaves the tool bar as the editor
// has it; work taken back after an abnormal end is saved under its own name.
#include "editor/Autosave.h"
#include "editor/EditCommandIds.h"
#include "editor/MouseEdit.h"
#include "editor/PageMirror.h"
#include "editor/PageThumbnails.h"
#include "editor/WorkName.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "model/page/ImageObj.h"
#include "model/page/TextObj.h"
#include "panels/LayoutPanel.h"
#include "panels/MainControlView.h"
#include "panels/PhotoEditPanel.h"
#include "panels/TemplateListCtrl.h"
#include "panels/TextPanel.h"
#include "photos/window/AddImageDlg.h"
#include "preview/window/PreviewDlg.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/core/DataPath.h"
#include "services/image/JpegCodec.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/GuiTest.h"
#include "tests/support/PhotoFakes.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ac::test::TempFolder;
using ac::test::WriteFile;

constexpr QRgb kRed = qRgb(210, 30, 30);

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
         std::abs(qBlue(a) - qBlue(b)) <= 24;
}

class CustomerRoads : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    QFile::remove(ac::WorkNameFile(GetDataPath(2)));
    OpenSmallBookFrame();
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }

  // A cover and a spread whose left half is a red photo (its work copy
  // named file); the spread is shown.
  void BuildAlbum(const QString& file = QStringLiteral("red.jpg")) {
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(kRed);
    const QString path = GetDataPath(2) + QStringLiteral("/images/") + file;
    ASSERT_TRUE(WriteFile(path, ac::EncodeJpeg(picture, 90)));
    m_spread = ac::test::PutCoverAndSpread(m_view->Session());
    m_photo = static_cast<CImageObj*>(m_spread->AddObject(ac::test::LoadedPhotoOf(RECT{0, 0, 1800, 1200}, path, picture)));
    ASSERT_EQ(Editor().OnUserSelectPage(m_spread), 0);
    QApplication::processEvents();
  }
  // The colour of a thumbnail in the middle of the spread's left (at 0.25) or right (0.75) half.
  QRgb Probe(const QImage& thumb, double at) {
    const ac::PageThumbLayout layout = ac::ThumbLayoutOf(Editor(), *m_spread, thumb.size());
    return thumb.pixel(int(layout.width * at), layout.height / 2);
  }
  const QImage& SpreadThumb() { return m_view->Session().Thumbnails()[size_t(Editor().ThumbIndexOf(m_spread))]; }
  // Waits until the strip shows the spread with (or without) red in each half.
  void ExpectStrip(const char* step, bool leftRed, bool rightRed) {
    SCOPED_TRACE(step);
    auto shows = [&] {
      const QImage& thumb = SpreadThumb();
      return !thumb.isNull() && Near(Probe(thumb, 0.25), kRed) == leftRed && Near(Probe(thumb, 0.75), kRed) == rightRed;
    };
    QElapsedTimer t;
    t.start();
    while (!shows() && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QImage& thumb = SpreadThumb();
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(Near(Probe(thumb, 0.25), kRed), leftRed) << QColor(Probe(thumb, 0.25)).name().toStdString();
    EXPECT_EQ(Near(Probe(thumb, 0.75), kRed), rightRed) << QColor(Probe(thumb, 0.75)).name().toStdString();
  }
  // Waits until the strip shows the page as the page itself draws now.
  void ExpectStripShows(const char* step, CCartItem* page) {
    SCOPED_TRACE(step);
    const int index = Editor().ThumbIndexOf(page);
    ASSERT_GE(index, 0);
    const QImage want = m_view->Session().RenderThumbnail(page, m_view->Session().ThumbnailSize());
    auto diff = [&] {
      const QImage& thumb = m_view->Session().Thumbnails()[size_t(index)];
      return thumb.isNull() ? 1.0 : ac::test::DiffRatio(thumb, want, 24);
    };
    QElapsedTimer t;
    t.start();
    while (diff() >= 0.02 && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LT(diff(), 0.02) << "thumbnail " << index;
  }
  // The layout panel in the main window over the fixture catalogue; the
  // layout of item n clicked, once the step is recorded.
  CSubViewLayout* LayoutPanel() {
    auto* panel = qobject_cast<CSubViewLayout*>(m_frame->SwitchView(CMainFrame::Layout));
    if (!panel) return nullptr;
    const QString copy = m_dest.File(QStringLiteral("Layout_new.xml"));
    if (!QFileInfo::exists(copy)) {
      EXPECT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Layout_new.xml")), copy));
    }
    panel->m_isOnline = [] { return false; };
    panel->m_strLocalCopy = copy;
    panel->LoadTemplateData();
    return panel;
  }
  void ClickLayout(CSubViewLayout* panel, int item) {
    CTemplateListCtrl* strip = panel->TemplateList();
    ASSERT_GT(strip->count(), item);
    const size_t steps = Editor().UndoLists().UndoActions().size();
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(item)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Editor().UndoLists().UndoActions().size() > steps; }, 30000));
  }
  QPoint Screen(int x, int y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }
  QPoint CentreOf(const CImageObj* photo) {
    return Screen((photo->m_rtLayout.left + photo->m_rtLayout.right) / 2,
                  (photo->m_rtLayout.top + photo->m_rtLayout.bottom) / 2);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  void Drag(QPoint from, QPoint to) { ac::test::DragWithHold(m_view, from, to); }

  // The demo service behind a new start: books come from the tool bar's chooser.
  void StartDemoService() {
    ASSERT_NO_FATAL_FAILURE(StartService(20000));
    ASSERT_NO_FATAL_FAILURE(PrepareStandAloneStart());
    m_view->Session().ForgetBook();
    ChangeKnownParams([](ST_DEFAULT_PARAM& p) { p.m_dwPageMin = 4; });
    m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
  }
  CCartItem* m_spread = nullptr;
  CImageObj* m_photo = nullptr;
  TempFolder m_dest;
};

TEST_F(CustomerRoads, EveryChangeOfThePageReachesItsThumbnail) {
  BuildAlbum();
  ExpectStrip("the spread as built", true, false);

  // A colour effect from the photo panel's road, then Ctrl+Z, Ctrl+Y, Ctrl+Z.
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
  ASSERT_EQ(Editor().EditLayout(), m_photo);
  ASSERT_EQ(m_view->Session().SetEffect(m_photo, 1), 1);
  ExpectStrip("monochrome", false, false);
  Key(Qt::Key_Z, Qt::ControlModifier);
  ExpectStrip("the effect undone", true, false);
  Key(Qt::Key_Y, Qt::ControlModifier);
  ExpectStrip("the effect redone", false, false);
  Key(Qt::Key_Z, Qt::ControlModifier);
  ExpectStrip("the effect undone again", true, false);

  // The photo dragged with the mouse onto the right half, and back with Ctrl+Z.
  Drag(CentreOf(m_photo), Screen(2700, 600));
  ASSERT_GT(m_photo->m_rtLayout.left, 1200) << "the photo moved";
  ExpectStrip("moved to the right", false, true);
  Key(Qt::Key_Z, Qt::ControlModifier);
  ExpectStrip("the move undone", true, false);

  // The page tool's exchange and mirror, each undone.
  ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdExchangePage));
  ExpectStrip("halves exchanged", false, true);
  Key(Qt::Key_Z, Qt::ControlModifier);
  ExpectStrip("the exchange undone", true, false);
  ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdReversePage));
  ExpectStrip("mirrored", false, true);
  Key(Qt::Key_Z, Qt::ControlModifier);
  ExpectStrip("the mirror undone", true, false);

  // Delete takes the photo off; the save writes what the page shows.
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
  ASSERT_EQ(Editor().EditLayout(), m_photo);
  Key(Qt::Key_Delete);
  ASSERT_TRUE(m_photo->m_strPath.isEmpty()) << "the photo left its frame";
  m_prompter.QueueFiles({m_dest.File(QStringLiteral("Strip.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const QImage written(GetDataPath(2) + QStringLiteral("/ThumbImages/%1.jpg").arg(Editor().ThumbIndexOf(m_spread)));
  ASSERT_FALSE(written.isNull());
  EXPECT_FALSE(Near(Probe(written, 0.25), kRed)) << "the saved thumbnail shows the photo taken off";
  ExpectStrip("the photo taken off", false, false);
}

// A layout with another frame count, chosen in the layout panel for the
// spread: its thumbnail shows the new layout, and so does the thumbnail the
// save writes; Ctrl+Z and Ctrl+Y bring the strip along. A layout laid over
// every page does the same for every thumbnail.
TEST_F(CustomerRoads, ALayoutAndItsUndoAndRedoReachThePageStrip) {
  BuildAlbum();
  m_view->Session().FinishThumbnails();
  const QImage built = SpreadThumb();
  CSubViewLayout* panel = LayoutPanel();
  ASSERT_NE(panel, nullptr);
  ClickLayout(panel, 2);  // four frames
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 4u);
  const QImage laid = m_view->Session().RenderThumbnail(m_spread, m_view->Session().ThumbnailSize());
  ASSERT_GT(ac::test::DiffRatio(laid, built, 24), 0.02) << "the layout changes what the spread shows";
  ExpectStripShows("the layout", m_spread);
  m_prompter.QueueFiles({m_dest.File(QStringLiteral("Layout.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  const QImage written(GetDataPath(2) + QStringLiteral("/ThumbImages/%1.jpg").arg(Editor().ThumbIndexOf(m_spread)));
  ASSERT_EQ(written.size(), laid.size());
  EXPECT_LT(ac::test::DiffRatio(written, laid, 40), 0.05) << "the saved thumbnail shows the layout";

  Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 1u);
  ExpectStripShows("the layout undone", m_spread);
  Key(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 4u);
  ExpectStripShows("the layout redone", m_spread);

  // Every page: the two-frame layout over the cover and the spread.
  panel->AllPagesCheck()->setChecked(true);
  ClickLayout(panel, 1);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 2u);
  auto everyThumb = [&](const char* step) {
    for (int i = 0; i < Editor().ThumbCount(); ++i) ExpectStripShows(step, Editor().PageAtThumb(i));
  };
  everyThumb("every page laid out");
  Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 4u);
  everyThumb("every page undone");
  Key(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 2u);
  everyThumb("every page redone");
}

// セピア and 明るさ 125 from the photo panel, then Ctrl+Z twice and Ctrl+Y
// twice: after each step the panel shows the values the photo has.
TEST_F(CustomerRoads, ThePhotoPanelFollowsUndoAndRedo) {
  BuildAlbum();
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
  ASSERT_EQ(Editor().EditLayout(), m_photo);
  auto* panel = qobject_cast<CSubViewPhotoEdit*>(m_frame->SwitchView(CMainFrame::PhotoEdit));
  ASSERT_NE(panel, nullptr);
  QSlider* brightness = panel->Slider(1061);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && brightness->isEnabled(); }, 5000));
  QTest::mouseClick(panel->EffectRadio(2), Qt::LeftButton);  // セピア
  ASSERT_EQ(m_photo->m_nEffect, 2);
  QLineEdit* value = panel->ValueEdit(1066);
  value->setFocus();
  value->setText(QStringLiteral("125"));
  QTest::keyClick(value, Qt::Key_Return);
  ASSERT_EQ(m_photo->m_nBrightness, 125);

  struct Step {
    const char* name;
    int key;
    int effect;
    int brightness;
  };
  for (const Step& step : {Step{"brightness undone", Qt::Key_Z, 2, 100}, Step{"effect undone", Qt::Key_Z, 0, 100},
                           Step{"effect redone", Qt::Key_Y, 2, 100}, Step{"brightness redone", Qt::Key_Y, 2, 125}}) {
    SCOPED_TRACE(step.name);
    Key(step.key, Qt::ControlModifier);
    ASSERT_EQ(m_photo->m_nEffect, step.effect);
    ASSERT_EQ(m_photo->m_nBrightness, step.brightness);
    EXPECT_TRUE(panel->EffectRadio(step.effect)->isChecked());
    EXPECT_EQ(brightness->value(), step.brightness);
    EXPECT_EQ(value->text(), QString::number(step.brightness));
  }
}

// Ctrl+V selects what it pasted, and Ctrl+X then takes exactly that off the
// page -- the frame with its photo -- as one step; the original stays whole.
TEST_F(CustomerRoads, PasteSelectsThePasteAndCutRemovesIt) {
  BuildAlbum();
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
  ASSERT_EQ(Editor().EditLayout(), m_photo);
  Key(Qt::Key_C, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 2u);
  CImageObj* pasted = Editor().EditLayout();
  ASSERT_NE(pasted, nullptr) << "the paste is selected";
  EXPECT_NE(pasted, m_photo);
  EXPECT_FALSE(pasted->m_strPath.isEmpty());
  EXPECT_GT(pasted->m_rtLayout.left, m_photo->m_rtLayout.left) << "a step beside the original";
  Key(Qt::Key_X, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 1u) << "no empty frame stays behind";
  EXPECT_EQ(m_spread->m_ImageObjList.front().get(), m_photo);
  EXPECT_FALSE(m_photo->m_strPath.isEmpty()) << "the original keeps its photo";
  EXPECT_EQ(Editor().EditLayout(), nullptr);
  // One Ctrl+Z brings the cut object back whole.
  Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(m_spread->m_ImageObjList.size(), 2u);
  for (const auto& obj : m_spread->m_ImageObjList) EXPECT_FALSE(obj->m_strPath.isEmpty());
}

// In the text panel's size box Ctrl+A selects the size, so a typed size
// replaces it; a size out of the box's range is refused with a message and
// the size in use comes back.
TEST_F(CustomerRoads, TheSizeBoxTakesCtrlAAndRefusesASizeOutOfRange) {
  BuildAlbum();
  // A text of the page, selected: the text panel shows its size.
  ASSERT_NE(m_view->Session().AddTextObject(QStringLiteral("記念日"), QString(), 12, 1, 0, false, false, false, false),
            nullptr);
  m_view->Session().ShowTextEditPanel(5, false);
  auto* panel = qobject_cast<CSubViewTextEdit*>(m_frame->SwitchView(CMainFrame::TextEdit));
  ASSERT_NE(panel, nullptr);
  QApplication::processEvents();
  CxComboBox* box = panel->SizeCombo();
  ASSERT_TRUE(box->isEnabled());
  box->setFocus();
  QApplication::processEvents();
  const QString before = box->currentText();
  ASSERT_FALSE(before.isEmpty());
  QWidget* typed = box;  // the box has the focus; its field takes the keys from it
  QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box->lineEdit()->selectedText(), before) << "Ctrl+A selects the size";
  QTest::keyClicks(typed, QStringLiteral("28"));
  EXPECT_EQ(box->currentText(), QStringLiteral("28"));
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(panel->Core().m_nFontSize, 28);
  m_prompter.Clear();
  QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(typed, QStringLiteral("1228"));
  QTest::keyClick(typed, Qt::Key_Return);
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << "a size out of range is said so";
  EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(355, ac::kTypedSizeMin, ac::kTypedSizeMax));
  EXPECT_EQ(panel->Core().m_nFontSize, 28);
  EXPECT_EQ(box->currentText(), QStringLiteral("28")) << "the size in use comes back";
}

// Ctrl+M looks at the order button as the book stands and leaves every other
// button of the tool bar as the editor set it: Undo stays with the steps to
// undo, Save stays grey right after a save.
TEST_F(CustomerRoads, TheOrderKeyLeavesTheToolBarAsTheEditorHasIt) {
  BuildAlbum();
  CMainControlView* bar = m_frame->MainControlView();
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
  Key(Qt::Key_Delete);
  ASSERT_TRUE(Editor().CanUndo());
  m_prompter.QueueFiles({m_dest.File(QStringLiteral("Bar.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  ASSERT_TRUE(bar->Button(ac::IDC_BUTTON_UNDO)->isEnabled());
  ASSERT_FALSE(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled());
  m_prompter.Clear();
  Key(Qt::Key_M, Qt::ControlModifier);
  // Two pages are fewer than the book's fewest: the order is refused with text 334.
  bool told = false;
  for (const auto& m : m_prompter.Messages()) told |= m.text == LoadFormatString(334);
  EXPECT_TRUE(told);
  EXPECT_FALSE(bar->Button(ac::IDC_BUTTON_MAKEBOOK)->isEnabled());
  EXPECT_TRUE(bar->Button(ac::IDC_BUTTON_UNDO)->isEnabled()) << "Undo keeps the steps to undo";
  EXPECT_FALSE(bar->Button(ac::IDC_BUTTON_REDO)->isEnabled());
  EXPECT_FALSE(bar->Button(ac::IDC_BUTTON_SAVE)->isEnabled()) << "Save stays grey after the save";
}

// A change of book to a leather cover: the cover's thumbnail becomes the
// material's picture, as the cover in the editor does, and is saved so.
TEST_F(CustomerRoads, ALeatherCoverReachesTheCoverThumbnail) {
  ASSERT_NO_FATAL_FAILURE(StartDemoService());
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(6, 14);  // A4 landscape, print cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  ASSERT_FALSE(Editor().Pages().empty());
  CCartItem* cover = Editor().Pages().front().get();
  ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
  // A red print cover (both halves' background colour).
  Editor().OnUserSelectPage(cover);
  ASSERT_EQ(Editor().EditCartItem(), cover);
  m_view->Session().SetBackGroundColor(1, COLORREF(0x1E1ED2), 0);
  m_view->Session().SetBackGroundColor(0, COLORREF(0x1E1ED2), 0);
  m_view->Session().FinishThumbnails();
  const QImage printCover = m_view->Session().Thumbnails().front();
  ASSERT_FALSE(printCover.isNull());

  Editor().SetModifyFlag(0);
  ChooseBookLater(6, 16);  // the same size, leather
  ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
  ASSERT_EQ(Params().m_strCoverName, QStringLiteral("leather"));
  cover = Editor().Pages().front().get();
  const QImage leather = m_view->Session().RenderThumbnail(cover, m_view->Session().ThumbnailSize());
  ASSERT_GT(ac::test::DiffRatio(leather, printCover, 24), 0.2) << "the leather picture differs from the print cover";
  QElapsedTimer t;
  t.start();
  auto shown = [&] {
    const QImage& thumb = m_view->Session().Thumbnails().front();
    return !thumb.isNull() && ac::test::DiffRatio(thumb, leather, 24) < 0.02;
  };
  while (!shown() && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(shown()) << "the cover's thumbnail is the leather picture";
  m_view->Session().FinishThumbnails();
  EXPECT_LT(ac::test::DiffRatio(m_view->Session().Thumbnails().front(), leather, 24), 0.02) << "and stays so for the save";
}

// テンプレート on a book holding the customer's text: the question names what
// goes and that it cannot be undone; Cancel keeps the book (the model album is
// not even fetched), OK applies the model album.
TEST_F(CustomerRoads, AModelAlbumAsksBeforeTheCustomersTextGoes) {
  ASSERT_NO_FATAL_FAILURE(StartDemoService());
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(6, 14);
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  CCartItem* spread = nullptr;
  for (const auto& p : Editor().Pages())
    if (p->m_PageType == PAGETYPE_SPREAD && !spread) spread = p.get();
  ASSERT_NE(spread, nullptr);
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  ASSERT_NE(m_view->Session().AddTextObject(QStringLiteral("二人の記念日"), QString(), 24, 1, 0, false, false, false, false),
            nullptr);
  ASSERT_EQ(spread->m_TextObjList.size(), 1u);
  Editor().SetModifyFlag(0);
  const QString question = LoadFormatString(64300, QString()).left(10);
  for (const int answer : {ac::IDCANCEL, ac::IDOK}) {
    SCOPED_TRACE(answer == ac::IDOK ? "OK" : "Cancel");
    m_prompter.Clear();
    m_service.ClearRequests();
    m_prompter.QueueAnswer(answer);
    ASSERT_NO_FATAL_FAILURE(UseAModelAlbum());
    QString asked;
    for (const auto& m : m_prompter.Messages())
      if (m.text.startsWith(question)) asked = m.text;
    EXPECT_TRUE(asked.contains(LoadFormatString(64301, 1))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("元に戻せません"))) << asked.toStdString();
    bool fetched = false;
    for (const auto& rq : m_service.Requests()) fetched |= rq.path.rfind("/photobook/openalbum/album_", 0) == 0;
    EXPECT_EQ(fetched, answer == ac::IDOK);
    int texts = 0;
    for (const auto& p : Editor().Pages()) texts += int(p->m_TextObjList.size());
    EXPECT_EQ(texts, answer == ac::IDOK ? 0 : 1);
  }
}

// テンプレート while the service cannot give the model album: one message in
// the customer's words says that it could not be had and that the book is
// unchanged; no address, no file name; the book keeps its pages.
TEST_F(CustomerRoads, AModelAlbumThatCannotBeHadLeavesTheBookAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(StartDemoService());
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(6, 14);
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  Editor().SetModifyFlag(0);
  std::vector<const CCartItem*> before;
  for (const auto& p : Editor().Pages()) before.push_back(p.get());
  for (int id = 101; id <= 112; ++id)
    m_service.Script("/photobook/openalbum/album_" + std::to_string(id) + ".xml", ac::standin::Failure{.status = 503});
  m_prompter.Clear();
  ASSERT_NO_FATAL_FAILURE(UseAModelAlbum());
  QStringList shown;
  for (const auto& m : m_prompter.Messages()) shown << m.text;
  ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.front(), LoadFormatString(64681));
  EXPECT_FALSE(shown.front().contains(QStringLiteral("album_"))) << shown.front().toStdString();
  EXPECT_FALSE(shown.front().contains(QStringLiteral("booktype"))) << shown.front().toStdString();
  std::vector<const CCartItem*> after;
  for (const auto& p : Editor().Pages()) after.push_back(p.get());
  EXPECT_EQ(after, before);
  EXPECT_EQ(Editor().ModifyFlag(), 0);
}

// Work taken back after the program ended abnormally keeps its file: 保存
// proposes the work's own name in its own folder, not a new book's name.
TEST_F(CustomerRoads, RecoveredWorkIsSavedUnderItsOwnName) {
  ASSERT_NO_FATAL_FAILURE(StartService(20000));
  ASSERT_NO_FATAL_FAILURE(PrepareStandAloneStart());
  BuildAlbum();
  m_prompter.QueueFiles({m_dest.File(QStringLiteral("Wedding.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  ASSERT_EQ(m_outer->Work().name, QStringLiteral("Wedding"));
  // An edit after the save, autosaved; then the program ends without closing.
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
  Key(Qt::Key_Delete);
  QApplication::processEvents();
  ASSERT_TRUE(QFileInfo::exists(ac::AutosaveXmlPath(GetDataPath(2))));
  m_frame.reset();

  // Started again with the work left behind; はい to the recovery question.
  m_state.m_bWorkFolderExisted = 1;
  m_state.m_bWorkDataLeft = 1;
  OpenFrame();
  m_prompter.Clear();
  ASSERT_EQ(m_outer->Init(m_frame.get()), 1);
  ASSERT_TRUE(m_outer->BookOpen());
  bool offered = false;
  for (const auto& m : m_prompter.Messages()) offered |= m.text == LoadFormatString(147);
  EXPECT_TRUE(offered);
  EXPECT_EQ(m_outer->Work().name, QStringLiteral("Wedding"));
  EXPECT_EQ(QDir::cleanPath(m_outer->Work().folder), QDir::cleanPath(m_dest.Path()));
  m_prompter.QueueFiles({m_dest.File(QStringLiteral("Wedding.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  ASSERT_FALSE(m_prompter.FileRequests().empty());
  EXPECT_EQ(m_prompter.FileRequests().back().fileName, QStringLiteral("Wedding.wqk"));
  EXPECT_EQ(QDir::cleanPath(m_prompter.FileRequests().back().folder), QDir::cleanPath(m_dest.Path()));
}

}  // namespace

namespace {

// ---- a placed photo whose work copy is damaged or gone ----------------------

// The roads that read a placed photo's file again outside its page's load,
// each walked after the photo's work copy was overwritten with random bytes
// or deleted. The photo stays in its frame as it was, and the customer reads
// once, in words naming the photo by its source's name, that it cannot be
// read (no status, no path), however often the road is walked; the
// trimming, which has nothing to trim, opens no dialog and says so each
// time it is asked, whether the photo's picture is still in memory or the
// photo is already drawn as missing; so does a copy (Ctrl+C), which copies
// nothing (the Ctrl+V after it pastes nothing); a copy of the page says
// which photo its copy holds no picture of.
struct UnreadableRoad {
  const char* name;
  unsigned text;         // what the customer reads
  int told;              // how many times, over the whole walk
  unsigned damaged = 0;  // what the customer reads when the file is damaged, not gone (0: text)
};

const UnreadableRoad kUnreadableRoads[] = {
    {"undo and redo of a quarter turn", 64130, 1},
    {"trimming, asked twice", 64131, 2},
    {"a layout of the layout panel, undone and redone", 64130, 1},
    {"the preview, opened twice", 64130, 1},
    {"the page strip after an effect, undone and redone", 64130, 1},
    {"trimming of the photo drawn as missing after an undo, asked twice", 64131, 2},
    {"Ctrl+C and Ctrl+V, twice", 64133, 2, 64134},
    {"Ctrl+C and Ctrl+V of the photo drawn as missing after an undo, twice", 64133, 2, 64134},
    {"a copy of the page, twice", 64135, 2},
};

class UnreadablePhoto : public CustomerRoads, public testing::WithParamInterface<std::tuple<int, bool>> {
protected:
  const UnreadableRoad& Road() const { return kUnreadableRoads[std::get<0>(GetParam())]; }
  bool Deleted() const { return std::get<1>(GetParam()); }
  // The album with the photo from the customer's "赤い花.jpg", its work copy
  // of a name of this case's own; the photo selected; every thumbnail drawn.
  void Build() {
    const QString file = QStringLiteral("red-%1-%2.jpg").arg(std::get<0>(GetParam())).arg(Deleted() ? "gone" : "noise");
    ASSERT_NO_FATAL_FAILURE(BuildAlbum(file));
    m_photo->m_strFilePath = QStringLiteral("/home/customer/Pictures/赤い花.jpg");
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
    ASSERT_EQ(Editor().EditLayout(), m_photo);
    m_view->Session().FinishThumbnails();
  }
  void Damage() {
    const QString path = m_photo->m_strPath;
    m_view->Session().FinishThumbnails();
    if (Deleted()) {
      ASSERT_TRUE(QFile::remove(path));
      return;
    }
    QByteArray noise(48 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
    ASSERT_TRUE(WriteFile(path, noise));
  }
  // Lets the page strip and the windows' workers finish, and what they hand
  // to the application's thread arrive.
  void Settle() {
    m_view->Session().FinishThumbnails();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Lets a modal window the road opens stay until cond holds (at most
  // 20 s), then closes it; *opened notes that one opened. The watch ends
  // with the test.
  void CloseModalWhen(std::function<bool()> cond, bool* opened) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    auto since = std::make_shared<QElapsedTimer>();
    QTimer* watch = timer.get();
    QObject::connect(watch, &QTimer::timeout, [watch, since, cond, opened] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (!since->isValid()) since->start();
      if (opened) *opened = true;
      if (!cond() && since->elapsed() < 20000) return;
      watch->stop();
      modal->close();
    });
    timer->start();
    m_watches.push_back(std::move(timer));
  }
  void TearDown() override {
    m_watches.clear();
    CustomerRoads::TearDown();
  }
  std::vector<std::unique_ptr<QTimer>> m_watches;
  // The messages naming the photo, and every message as one text for a failure.
  int Told(const QString& text) const {
    int n = 0;
    for (const auto& m : m_prompter.Messages()) n += m.text == text;
    return n;
  }
  std::string Shown() const {
    std::string all;
    for (const auto& m : m_prompter.Messages()) all += m.text.toStdString() + "\n---\n";
    return all;
  }
};

TEST_P(UnreadablePhoto, IsToldInWordsOnceAndStaysInTheBook) {
  SCOPED_TRACE(Road().name);
  SCOPED_TRACE(Deleted() ? "work copy deleted" : "work copy overwritten with random bytes");
  ASSERT_NO_FATAL_FAILURE(Build());
  const QString path = m_photo->m_strPath;
  const RECT frame = m_photo->m_rtLayout;
  const RECT crop = m_photo->m_rtCrop;
  const unsigned text = !Deleted() && Road().damaged ? Road().damaged : Road().text;
  // the picture's words name the spread holding it
  const QString told = LoadFormatString(text, QStringLiteral("赤い花.jpg")) +
                       (text == 64130 ? QStringLiteral("\n\n") + ac::LoadStringResource(445) + QStringLiteral(" 1~2")
                                      : QString());
  bool opened = false;
  // The photo drawn as missing: its turn undone after the file was damaged
  // (told there, once); selected again.
  const auto drawnAsMissing = [&] {
    m_view->Session().RotateImage();
    ASSERT_NO_FATAL_FAILURE(Damage());
    Key(Qt::Key_Z, Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(ac::ShownAsMissing(m_photo->State()));
    ASSERT_FALSE(m_photo->m_pbmSrc) << "no picture in memory";
    m_prompter.Clear();
    // (a click on a missing photo asks for a photo to put in its place)
    if (Editor().EditLayout() != m_photo) Editor().SetEditLayout(m_photo);
    QApplication::processEvents();
    ASSERT_EQ(Editor().EditLayout(), m_photo);
  };
  const std::size_t objects = m_spread->m_ImageObjList.size();
  switch (std::get<0>(GetParam())) {
    case 0:  // the photo panel's quarter turn; then its work copy is damaged
      m_view->Session().RotateImage();
      ASSERT_NO_FATAL_FAILURE(Damage());
      m_prompter.Clear();
      for (bool undo : {true, false, true}) Key(undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
      break;
    case 1:  // トリミング on the photo, twice
      ASSERT_NO_FATAL_FAILURE(Damage());
      m_prompter.Clear();
      for (int ask = 0; ask < 2; ++ask) {
        CloseModalWhen([] { return true; }, &opened);
        m_view->Session().Crop();
      }
      break;
    case 2: {  // four frames from the layout panel, then ↶ and ↷
      ASSERT_NO_FATAL_FAILURE(Damage());
      m_prompter.Clear();
      CSubViewLayout* panel = LayoutPanel();
      ASSERT_NE(panel, nullptr);
      ClickLayout(panel, 2);
      ASSERT_EQ(m_spread->m_ImageObjList.size(), 4u);
      Key(Qt::Key_Z, Qt::ControlModifier);
      Key(Qt::Key_Y, Qt::ControlModifier);
      break;
    }
    case 3:  // プレビュー, twice: the first stays until something is told
      ASSERT_NO_FATAL_FAILURE(Damage());
      m_prompter.Clear();
      for (int visit = 0; visit < 2; ++visit) {
        auto shown = std::make_shared<QElapsedTimer>();
        shown->start();
        CloseModalWhen(
            [this, shown, visit] {
              return visit == 0 ? !m_prompter.Messages().empty() || shown->elapsed() > 5000 : shown->elapsed() > 1500;
            },
            nullptr);
        m_view->Dialogs().Preview();
      }
      break;
    case 4:  // a colour effect makes the strip draw the page again; ↶ and ↷
      ASSERT_NO_FATAL_FAILURE(Damage());
      m_prompter.Clear();
      ASSERT_EQ(m_view->Session().SetEffect(m_photo, 1), 1);
      Settle();
      Key(Qt::Key_Z, Qt::ControlModifier);
      Settle();
      Key(Qt::Key_Y, Qt::ControlModifier);
      break;
    case 5: {  // the photo panel's トリミング on the photo drawn as missing, twice
      ASSERT_NO_FATAL_FAILURE(drawnAsMissing());
      auto* panel = qobject_cast<CSubViewPhotoEdit*>(m_frame->SwitchView(CMainFrame::PhotoEdit));
      ASSERT_NE(panel, nullptr);
      auto* trim = panel->findChild<QAbstractButton*>(QStringLiteral("crop"));
      ASSERT_NE(trim, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 5000));
      QApplication::processEvents();
      EXPECT_TRUE(trim->isEnabled()) << "トリミング answers a photo drawn as missing";
      for (int ask = 0; ask < 2; ++ask) {
        CloseModalWhen([] { return true; }, &opened);
        QTest::mouseClick(trim, Qt::LeftButton);
        QApplication::processEvents();
      }
      break;
    }
    case 6:  // Ctrl+C, Ctrl+V, twice
    case 7:  // the same on the photo drawn as missing
      if (std::get<0>(GetParam()) == 7) {
        ASSERT_NO_FATAL_FAILURE(drawnAsMissing());
      } else {
        ASSERT_NO_FATAL_FAILURE(Damage());
        m_prompter.Clear();
      }
      for (int ask = 0; ask < 2; ++ask) {
        Key(Qt::Key_C, Qt::ControlModifier);
        Key(Qt::Key_V, Qt::ControlModifier);
      }
      EXPECT_EQ(m_spread->m_ImageObjList.size(), objects) << "nothing was pasted";
      break;
    case 8: {  // the page copied and pasted after itself, twice
      ASSERT_NO_FATAL_FAILURE(Damage());
      m_prompter.Clear();
      const std::size_t pages = Editor().Pages().size();
      for (int ask = 0; ask < 2; ++ask) {
        Editor().OnUserSelectPage(m_spread);
        ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPageCopy));
        ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdPagePaste));
      }
      ASSERT_EQ(Editor().Pages().size(), pages + 2) << "each copy pasted";
      for (std::size_t i = pages; i < Editor().Pages().size(); ++i) {
        const CCartItem* copy = Editor().Pages()[i].get();
        if (copy == m_spread) continue;
        for (const auto& obj : copy->m_ImageObjList) EXPECT_TRUE(obj->m_strPath.isEmpty()) << "an empty frame";
      }
      break;
    }
  }
  Settle();
  EXPECT_EQ(Told(told), Road().told) << Shown() << LogTail();
  EXPECT_EQ(int(m_prompter.Messages().size()), Road().told) << "nothing else is shown: " << Shown();
  for (const auto& m : m_prompter.Messages()) {
    EXPECT_FALSE(m.text.contains(QStringLiteral("status")) || m.text.contains(QStringLiteral("Error")) ||
                 m.text.contains(path))
        << "no status, code or path: " << m.text.toStdString();
  }
  EXPECT_FALSE(opened) << "no window opens for a photo that cannot be read";
  // The photo stays as it was: its file's path, and (but for the layout) its frame and trimming.
  ASSERT_FALSE(m_spread->m_ImageObjList.empty());
  bool stays = false;
  for (const auto& obj : m_spread->m_ImageObjList) stays |= obj->m_strPath == path;
  EXPECT_TRUE(stays) << "the photo stays on the page";
  if (std::get<0>(GetParam()) != 2) {
    EXPECT_TRUE(m_photo->m_rtLayout == frame);
    EXPECT_TRUE(m_photo->m_rtCrop == crop);
  }
  if (std::get<0>(GetParam()) == 0) {
    // After the undo the edit screen draws the photo as missing (the grey camera).
    m_view->update();
    QApplication::processEvents();
    const QImage canvas = ac::test::GrabWidget(m_view);
    const QRect shown(Screen(frame.left, frame.top), Screen(frame.right, frame.bottom) - QPoint(1, 1));
    ASSERT_TRUE(canvas.rect().contains(shown));
    const int camera = ac::test::PixelsNear(canvas, shown, qRgb(0xB4, 0xB4, 0xB4), 11);
    EXPECT_GT(camera, shown.width() * shown.height() / 2) << "the missing photo's grey plate fills its frame";
    // On it, the program's own mark of a photo that cannot be shown (a
    // broken photo card and words, in a darker grey), not a caption of a
    // few letters.
    const int mark = ac::test::PixelsNear(canvas, shown, qRgb(0x6A, 0x6A, 0x6A), 20);
    EXPECT_GT(mark, shown.width() * shown.height() / 40) << "the broken-photo mark stands in the frame";
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                        QStringLiteral("missing_photo_%1").arg(Deleted() ? "deleted" : "noise"));
  }
}

// ---- a clip art or background whose file cannot be read --------------------

// A page of an opened work holding a clip art or a background whose file was
// damaged (random bytes) or a clip art metafile whose picture record is cut
// short, visited twice in the window: the page is shown each time, the
// picture stays on it (drawn as missing, or as far as it goes), and the
// customer reads once, in words naming the picture by its file's name
// without our folders, what happened; it is tried again at every visit.
struct UnreadableArtCase {
  const char* name;
  bool background;
  bool cutMetafile;
  unsigned text;
  ac::PictureState state;
};

const UnreadableArtCase kUnreadableArt[] = {
    {"clip art of random bytes", false, false, 64111, ac::PictureState::Unreadable},
    {"background of random bytes", true, false, 64111, ac::PictureState::Unreadable},
    {"clip art metafile with a picture record cut short", false, true, 64110, ac::PictureState::Cut},
};

class UnreadableArt : public CustomerRoads, public testing::WithParamInterface<int> {};

TEST_P(UnreadableArt, ItsPageIsShownAtEveryVisitAndItIsToldOnce) {
  const UnreadableArtCase& c = kUnreadableArt[GetParam()];
  SCOPED_TRACE(c.name);
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("red-art-%1.jpg").arg(GetParam())));
  TempFolder dir;
  const QString name = c.cutMetafile ? QStringLiteral("ねこ.emf") : c.background ? QStringLiteral("花柄.jpg")
                                                                               : QStringLiteral("ねこ.png");
  const QString path = dir.File(name);
  if (c.cutMetafile) {
    const QByteArray jpeg = ac::EncodeJpeg(QImage(400, 400, QImage::Format_RGB32), 90);
    ac::test::EmfBuilder b(100, 100);
    b.stretchPictureFile(0, 0, 100, 100, 400, 400, 4, jpeg.left(jpeg.size() / 2));
    ASSERT_TRUE(WriteFile(path, b.done()));
  } else {
    QByteArray noise(48 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
    ASSERT_TRUE(WriteFile(path, noise));
  }
  // The page as an opened work holds it: the picture's path, nothing loaded.
  auto made = Editor().NewPage();
  made->m_PageType = PAGETYPE_SPREAD;
  CCartItem* page = Editor().PutPage(Editor().Pages().size(), std::move(made));
  CImageObj* art = nullptr;
  if (c.background) {
    art = &page->m_RightBg;
    art->m_dwImageType = IMAGETYPE_BG_RIGHT;
    art->m_dwDrawType = DRAWTYPE_STRETCH;
    art->m_rtLayout = art->m_rtImage = RECT{1800, 0, 3600, 1200};
  } else {
    auto clip = std::make_unique<CImageObj>();
    clip->m_dwImageType = IMAGETYPE_CLIPART;
    clip->m_rtLayout = clip->m_rtImage = RECT{2200, 300, 2800, 900};
    art = static_cast<CImageObj*>(page->AddObject(std::move(clip)));
  }
  art->SetImageInfo(path);  // as the album's load reads it
  art->m_strPath = path;
  m_view->Session().SetThumbImage(page, Editor().ThumbIndexOf(page), true);
  m_view->Session().FinishThumbnails();
  m_prompter.Clear();

  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    ASSERT_EQ(Editor().OnUserSelectPage(page), 0) << "the page is shown";
    EXPECT_EQ(Editor().EditCartItem(), page);
    EXPECT_EQ(art->m_strPath, path) << "the picture stays on its page";
    EXPECT_EQ(art->State(), c.state);
    m_view->Session().FinishThumbnails();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (visit == 0 && !c.background && !c.cutMetafile) {
      // The edit screen draws the clip art as missing (the grey camera).
      m_view->update();
      QApplication::processEvents();
      const QImage canvas = ac::test::GrabWidget(m_view);
      const RECT& f = art->m_rtLayout;
      const QRect shown(Screen(f.left, f.top), Screen(f.right, f.bottom) - QPoint(1, 1));
      ASSERT_TRUE(canvas.rect().contains(shown));
      EXPECT_GT(ac::test::PixelsNear(canvas, shown, qRgb(0xB4, 0xB4, 0xB4), 11), shown.width() * shown.height() / 2);
    }
    ASSERT_EQ(Editor().OnUserSelectPage(m_spread), 0);
  }
  std::string shown;
  for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n---\n";
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << shown << LogTail();
  EXPECT_EQ(m_prompter.Messages()[0].text,
            LoadFormatString(c.text, name) + QStringLiteral("\n\n") + ac::LoadStringResource(445) + QStringLiteral(" 3~4"));
  EXPECT_FALSE(m_prompter.Messages()[0].text.contains(dir.Path())) << "no folder of ours";
}


// ---- pictures found together ----------------------------------------------

// Random bytes where a picture was.
QByteArray Noise() {
  QByteArray noise(48 * 1024, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
  return noise;
}

// "ページ番号： 3~4": the pages of the book's n-th spread (from 0).
QString SpreadPages(int n) { return ac::LoadStringResource(445) + QStringLiteral(" %1~%2").arg(2 * n + 1).arg(2 * n + 2); }

// Saved work of a cover and eight spreads, each spread with a photo from the
// customer's "旅行N.jpg" beside the red one, opened while every one of those
// photos is unreadable (four work copies of random bytes, four gone): through
// 開く, or taken back after the program ended (はい to the recovery
// question). The page shown and the strip's pictures meet them on several
// threads; the customer reads one box naming each photo by its own file with
// its pages, in the book's order.
class BrokenPhotosOpened : public CustomerRoads, public testing::WithParamInterface<bool> {
protected:
  bool Recovery() const { return GetParam(); }
  // The work copies' names: of this case's own, never told before.
  QString CopyOf(int n) const { return QStringLiteral("%1%2.jpg").arg(Recovery() ? 3415536 : 1504475).arg(n); }
  void Damage() {
    const QString images = GetDataPath(2) + QStringLiteral("/images/");
    for (int n = 0; n < 8; ++n) {
      ASSERT_TRUE(QFileInfo::exists(images + CopyOf(n))) << CopyOf(n).toStdString();
      if (n % 2 == 0)
        ASSERT_TRUE(WriteFile(images + CopyOf(n), Noise()));
      else
        ASSERT_TRUE(QFile::remove(images + CopyOf(n)));
    }
  }
};

TEST_P(BrokenPhotosOpened, AreToldInOneBoxWithTheirPages) {
  SCOPED_TRACE(Recovery() ? "taken back" : "opened");
  ASSERT_NO_FATAL_FAILURE(StartService(20000));
  ASSERT_NO_FATAL_FAILURE(PrepareStandAloneStart());
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("red-together-%1.jpg").arg(int(Recovery()))));
  QImage picture(800, 600, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  CCartItem* spread = m_spread;
  for (int n = 0; n < 8; ++n) {
    if (n > 0) {
      auto page = Editor().NewPage();
      page->m_PageType = PAGETYPE_SPREAD;
      spread = Editor().PutPage(Editor().Pages().size(), std::move(page));
      m_view->Session().SetThumbImage(spread, Editor().ThumbIndexOf(spread), true);
    }
    const QString path = GetDataPath(2) + QStringLiteral("/images/") + CopyOf(n);
    ASSERT_TRUE(WriteFile(path, ac::EncodeJpeg(picture, 90)));
    auto photo = ac::test::LoadedPhotoOf(RECT{1900, 100, 3400, 1100}, path, picture);
    photo->m_strFilePath = QStringLiteral("/home/customer/Pictures/旅行%1.jpg").arg(n);
    spread->AddObject(std::move(photo));
  }
  m_view->Session().FinishThumbnails();
  m_prompter.QueueFiles({m_dest.File(QStringLiteral("Trip.wqk"))});
  ASSERT_EQ(m_view->Session().SaveUserData(), 1);
  for (const auto& m : m_prompter.Messages()) ASSERT_FALSE(m.text.contains(QStringLiteral("読み込め"))) << m.text.toStdString();

  if (Recovery()) {
    // An edit after the save, autosaved; then the program ends without closing.
    Editor().OnUserSelectPage(Editor().Pages()[1].get());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(ac::AutosaveXmlPath(GetDataPath(2))));
    m_frame.reset();
    ASSERT_NO_FATAL_FAILURE(Damage());
    m_state.m_bWorkFolderExisted = 1;
    m_state.m_bWorkDataLeft = 1;
    OpenFrame();
    // the photo picker that opens by itself after the start is closed
    m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
    m_prompter.Clear();
    ASSERT_EQ(m_outer->Init(m_frame.get()), 1);
    ASSERT_TRUE(m_outer->BookOpen());
  } else {
    m_view->Session().ClearAlbum();
    QDir(GetDataPath(2)).removeRecursively();
    Editor().SetModifyFlag(0);
    Answers().open.chooseFile = [this](const QString&) { return m_dest.File(QStringLiteral("Trip.wqk")); };
    Answers().open.replaceParams = [](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) { into = read; };
    bool damaged = false;
    Answers().open.afterParams = [this, &damaged](ST_DEFAULT_PARAM&) {
      if (damaged) return;
      damaged = true;
      Damage();
    };
    m_prompter.Clear();
    ASSERT_EQ(m_view->Session().LoadXML(), 1);
    ASSERT_TRUE(damaged);
  }
  ASSERT_EQ(Editor().Pages().size(), 9u);
  m_view->Session().FinishThumbnails();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);

  QStringList lines;
  for (int n = 0; n < 8; ++n) lines << LoadFormatString(64050, QStringLiteral("旅行%1.jpg").arg(n), SpreadPages(n));
  const QString want = LoadFormatString(64138, lines.join(QStringLiteral("\n\t")));
  std::vector<QString> told;
  for (const auto& m : m_prompter.Messages())
    if (m.text != LoadFormatString(147)) told.push_back(m.text);
  std::string all;
  for (const QString& text : told) all += text.toStdString() + "\n---\n";
  ASSERT_EQ(told.size(), 1u) << all << LogTail();
  EXPECT_EQ(told.front(), want) << all;
}

INSTANTIATE_TEST_SUITE_P(Roads, BrokenPhotosOpened, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "recovery" : "open"; });

// A spread holding three pictures that cannot be read -- a photo whose work
// copy is random bytes, a stamp of random bytes, a background whose file is
// gone -- visited from the page before: one box tells all three, each named
// with its pages, and nothing more is told at the next visit.
TEST_F(CustomerRoads, APageOfThreeBrokenPicturesIsToldInOneBox) {
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("red-three.jpg")));
  TempFolder dir;
  auto made = Editor().NewPage();
  made->m_PageType = PAGETYPE_SPREAD;
  CCartItem* page = Editor().PutPage(Editor().Pages().size(), std::move(made));
  const QString photoPath = GetDataPath(2) + QStringLiteral("/images/2718281.jpg");
  ASSERT_TRUE(WriteFile(photoPath, Noise()));
  auto photo = std::make_unique<CImageObj>();
  photo->m_dwImageType = IMAGETYPE_PHOTO;
  photo->m_rtLayout = photo->m_rtImage = RECT{100, 100, 900, 700};
  photo->m_strPath = photoPath;
  photo->m_strFilePath = QStringLiteral("/home/customer/Pictures/海.jpg");
  page->AddObject(std::move(photo));
  const QString stampPath = dir.File(QStringLiteral("ねこ.png"));
  ASSERT_TRUE(WriteFile(stampPath, Noise()));
  auto clip = std::make_unique<CImageObj>();
  clip->m_dwImageType = IMAGETYPE_CLIPART;
  clip->m_rtLayout = clip->m_rtImage = RECT{2200, 300, 2800, 900};
  clip->SetImageInfo(stampPath);
  clip->m_strPath = stampPath;
  page->AddObject(std::move(clip));
  const QString bgPath = dir.File(QStringLiteral("花柄.png"));
  CImageObj& bg = page->m_RightBg;
  bg.m_dwImageType = IMAGETYPE_BG_RIGHT;
  bg.m_dwDrawType = DRAWTYPE_STRETCH;
  bg.m_rtLayout = bg.m_rtImage = RECT{1800, 0, 3600, 1200};
  bg.SetImageInfo(bgPath);
  bg.m_strPath = bgPath;
  m_prompter.Clear();

  // The page comes into the strip and is visited at once, as a customer
  // clicks a page the strip has just shown.
  m_view->Session().SetThumbImage(page, Editor().ThumbIndexOf(page), true);
  ASSERT_EQ(Editor().OnUserSelectPage(page), 0);
  m_view->Session().FinishThumbnails();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(Editor().OnUserSelectPage(m_spread), 0);
  ASSERT_EQ(Editor().OnUserSelectPage(page), 0);
  m_view->Session().FinishThumbnails();
  QApplication::processEvents();

  std::string all;
  for (const auto& m : m_prompter.Messages()) all += m.text.toStdString() + "\n---\n";
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << all << LogTail();
  const QString pages = SpreadPages(1);
  const QString want = LoadFormatString(64130, QStringLiteral("海.jpg")) + QStringLiteral("\n\n") + pages +
                       QStringLiteral("\n\n") + LoadFormatString(64111, QStringLiteral("ねこ.png」「花柄.png")) +
                       QStringLiteral("\n\n") + LoadFormatString(64050, QStringLiteral("ねこ.png"), pages) + u'\n' +
                       LoadFormatString(64050, QStringLiteral("花柄.png"), pages);
  EXPECT_EQ(m_prompter.Messages()[0].text, want) << all;
  EXPECT_FALSE(m_prompter.Messages()[0].text.contains(dir.Path())) << "no folder of ours";
}

// A background PNG cut short (its last bytes and IEND gone, or cut at half),
// laid tiled or stretched on a spread of opened work: the strip draws the
// page as the work comes, then the customer visits it twice. The file is
// told once, in the one set of words that says what it is: cut short, shown
// as far as it goes.
TEST_F(CustomerRoads, ACutBackgroundIsToldOnceInOneSetOfWords) {
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("red-cutbg.jpg")));
  TempFolder dir;
  QImage detailed(600, 400, QImage::Format_RGB32);
  for (int y = 0; y < detailed.height(); ++y)
    for (int x = 0; x < detailed.width(); ++x) detailed.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && detailed.save(&buffer, "PNG"));
  struct Case {
    const char* name;
    bool tiled;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"tiled, IEND gone", true, png.left(png.size() - 12)},
      {"stretched, IEND gone", false, png.left(png.size() - 12)},
      {"tiled, cut at half", true, png.left(png.size() / 2)},
      {"stretched, cut at half", false, png.left(png.size() / 2)},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("花柄%1.png").arg(k);
    const QString path = dir.File(name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    auto made = Editor().NewPage();
    made->m_PageType = PAGETYPE_SPREAD;
    CCartItem* page = Editor().PutPage(Editor().Pages().size(), std::move(made));
    CImageObj& bg = page->m_RightBg;
    bg.m_dwImageType = IMAGETYPE_BG_RIGHT;
    bg.m_dwDrawType = c.tiled ? 0 : DRAWTYPE_STRETCH;
    bg.m_rtLayout = bg.m_rtImage = RECT{1800, 0, 3600, 1200};
    bg.SetImageInfo(path);
    bg.m_strPath = path;
    m_prompter.Clear();
    m_view->Session().SetThumbImage(page, Editor().ThumbIndexOf(page), true);
    m_view->Session().FinishThumbnails();
    for (int visit = 0; visit < 2; ++visit) {
      ASSERT_EQ(Editor().OnUserSelectPage(page), 0);
      m_view->update();
      QApplication::processEvents();
      ASSERT_EQ(Editor().OnUserSelectPage(m_spread), 0);
    }
    m_view->Session().FinishThumbnails();
    QApplication::processEvents();
    std::string all;
    for (const auto& m : m_prompter.Messages()) all += m.text.toStdString() + "\n---\n";
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << all << LogTail();
    EXPECT_EQ(m_prompter.Messages()[0].text,
              LoadFormatString(64110, name) + QStringLiteral("\n\n") + SpreadPages(int(k) + 1))
        << all;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, UnreadableArt, testing::Range(0, int(std::size(kUnreadableArt))));

INSTANTIATE_TEST_SUITE_P(Roads, UnreadablePhoto,
                         testing::Combine(testing::Range(0, int(std::size(kUnreadableRoads))), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string("road") + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_deleted" : "_randombytes");
                         });

}  // namespace

namespace {

// ---- a broken picture drawn alike in every view ----------------------------

// A photo, a stamp, a background and a metafile photo of an album, each
// deleted, written over with random bytes or cut at half, either before its
// page is shown or while it is: once the roads that read it have met it,
// the edit screen, the page strip and the preview draw it alike from its one
// state -- the missing picture's plate (a background leaves its side to the
// page's colour), or as far as its file goes with the broken label.
enum class BrokenKind { Photo, Stamp, Background, ThemeBackground, MetafilePhoto };
enum class Breakage { Deleted, Noise, CutAtHalf, EndGone };

struct BrokenCase {
  const char* name;
  BrokenKind kind;
  Breakage breakage;
  ac::PictureState state;  // what every view draws it as
};

const BrokenCase kBrokenPictures[] = {
    {"photo deleted", BrokenKind::Photo, Breakage::Deleted, ac::PictureState::Missing},
    {"photo of random bytes", BrokenKind::Photo, Breakage::Noise, ac::PictureState::Unreadable},
    {"photo cut at half", BrokenKind::Photo, Breakage::CutAtHalf, ac::PictureState::Cut},
    {"stamp deleted", BrokenKind::Stamp, Breakage::Deleted, ac::PictureState::Missing},
    {"stamp of random bytes", BrokenKind::Stamp, Breakage::Noise, ac::PictureState::Unreadable},
    {"stamp without its IEND, every row there", BrokenKind::Stamp, Breakage::EndGone, ac::PictureState::Cut},
    {"background deleted", BrokenKind::Background, Breakage::Deleted, ac::PictureState::Missing},
    {"background of random bytes", BrokenKind::Background, Breakage::Noise, ac::PictureState::Unreadable},
    {"background cut at half", BrokenKind::Background, Breakage::CutAtHalf, ac::PictureState::Cut},
    {"background of a model album cut at half", BrokenKind::ThemeBackground, Breakage::CutAtHalf,
     ac::PictureState::Cut},
    {"metafile photo deleted", BrokenKind::MetafilePhoto, Breakage::Deleted, ac::PictureState::Missing},
    {"metafile photo of random bytes", BrokenKind::MetafilePhoto, Breakage::Noise, ac::PictureState::Unreadable},
    {"metafile photo with its picture record cut", BrokenKind::MetafilePhoto, Breakage::CutAtHalf,
     ac::PictureState::Cut},
};

class BrokenPictureViews : public CustomerRoads, public testing::WithParamInterface<std::tuple<int, bool>> {
protected:
  const BrokenCase& Case() const { return kBrokenPictures[std::get<0>(GetParam())]; }
  bool WhileShown() const { return std::get<1>(GetParam()); }

  // The picture's file: a red picture (a metafile photo: one JPEG record);
  // cut, the JPEG (or the record's JPEG) ends at half.
  QByteArray PictureFile(bool cut = false) const {
    if (Case().kind == BrokenKind::Stamp) return ac::test::PngBytes(kRed, QSize(400, 300));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(kRed);
    QByteArray jpeg = ac::EncodeJpeg(picture, 90);
    if (cut) jpeg.truncate(jpeg.size() / 2);
    if (Case().kind != BrokenKind::MetafilePhoto) return jpeg;
    return ac::test::EmfBuilder(800, 600).stretchPictureFile(0, 0, 800, 600, 800, 600, 4, jpeg).done();
  }
  QByteArray BrokenFile() const {
    if (Case().breakage == Breakage::EndGone) return PictureFile().chopped(12);
    if (Case().breakage != Breakage::Noise) return PictureFile(true);
    QByteArray noise(48 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
    return noise;
  }
  // A spread holding the picture as an opened work holds it (its path,
  // nothing loaded yet), put after the fixture's spread.
  CImageObj* PutPicture(const QString& path) {
    auto made = Editor().NewPage();
    made->m_PageType = PAGETYPE_SPREAD;
    m_page = Editor().PutPage(Editor().Pages().size(), std::move(made));
    CImageObj* obj = nullptr;
    if (Case().kind == BrokenKind::ThemeBackground) {
      // As a model album lays it: tiled, its frame in the units of the
      // album's own page (every drawing places the picture anew).
      obj = &m_page->m_RightBg;
      obj->m_dwImageType = IMAGETYPE_BG_RIGHT;
      obj->m_dwDrawType = 4;
      obj->m_rtLayout = RECT{600, 0, 1200, 400};
      obj->m_rtImage = RECT{1800, 0, 3600, 1200};
    } else if (Case().kind == BrokenKind::Background) {
      obj = &m_page->m_RightBg;
      obj->m_dwImageType = IMAGETYPE_BG_RIGHT;
      obj->m_dwDrawType = DRAWTYPE_STRETCH;
      obj->m_rtLayout = obj->m_rtImage = RECT{1800, 0, 3600, 1200};
    } else {
      auto picture = std::make_unique<CImageObj>();
      picture->m_dwImageType = Case().kind == BrokenKind::Stamp ? IMAGETYPE_CLIPART : IMAGETYPE_PHOTO;
      picture->m_rtLayout = picture->m_rtImage = RECT{2100, 200, 3300, 1100};
      obj = static_cast<CImageObj*>(m_page->AddObject(std::move(picture)));
    }
    obj->SetImageInfo(path);
    obj->m_strPath = path;
    m_view->Session().SetThumbImage(m_page, Editor().ThumbIndexOf(m_page), true);
    return obj;
  }
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      m_view->Session().FinishThumbnails();
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }
  // The frame's part of each view's picture, at the strip's size.
  QImage EditScreenPart(const RECT& f) {
    m_view->update();
    QApplication::processEvents();
    const QImage canvas = ac::test::GrabWidget(m_view);
    return canvas.copy(QRect(Screen(f.left, f.top), Screen(f.right, f.bottom) - QPoint(1, 1)));
  }
  QImage StripPart(const RECT& f) {
    const QImage& thumb = m_view->Session().Thumbnails()[size_t(Editor().ThumbIndexOf(m_page))];
    const ac::PageThumbLayout layout = ac::ThumbLayoutOf(Editor(), *m_page, thumb.size());
    const double sx = layout.ScaleX(), sy = layout.ScaleY();
    return thumb.copy(QRect(QPoint(int(f.left * sx), int(f.top * sy)), QPoint(int(f.right * sx) - 1, int(f.bottom * sy) - 1)));
  }
  // The preview window over the page, its page's picture read while it is open.
  QImage PreviewPart(const RECT& f) {
    QImage shown;
    QTimer watch;
    watch.setInterval(20);
    QElapsedTimer since;
    since.start();
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<CPreviewDlg*>(QApplication::activeModalWidget());
      if (!dlg) return;
      CPageView* view = dlg->View();
      if ((view->IsBusy() || !view->HasPicture()) && since.elapsed() < 20000) return;
      shown.load(view->FileName());
      watch.stop();
      dlg->close();
    });
    watch.start();
    m_view->Dialogs().Preview();
    return shown.isNull() ? shown : shown.copy(QRect(QPoint(f.left, f.top), QPoint(f.right - 1, f.bottom - 1)));
  }
  static QImage Small(const QImage& part) {
    return part.scaled(48, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  }
  // The share of a part near white just above its middle, where the broken
  // label's margin stands over its words.
  static double LabelWhite(const QImage& part) {
    const int top = part.height() / 2 - part.height() * 45 / 1000, bottom = part.height() / 2 - part.height() * 30 / 1000;
    const QRect band(part.width() / 2 - part.width() / 12, top, part.width() / 6, std::max(1, bottom - top));
    return double(ac::test::PixelsNear(part, band, qRgb(255, 255, 255), 30)) / double(band.width() * band.height());
  }
  CCartItem* m_page = nullptr;
};

TEST_P(BrokenPictureViews, EveryViewDrawsItsOneState) {
  const BrokenCase& c = Case();
  SCOPED_TRACE(c.name);
  SCOPED_TRACE(WhileShown() ? "broken while its page is shown" : "broken before its page is shown");
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("red-views-%1.jpg").arg(std::get<0>(GetParam()))));
  TempFolder dir;
  const bool photo = c.kind == BrokenKind::Photo || c.kind == BrokenKind::MetafilePhoto;
  const QString name = c.kind == BrokenKind::MetafilePhoto ? QStringLiteral("写真.emf")
                       : c.kind == BrokenKind::Stamp       ? QStringLiteral("ねこ.png")
                                                           : QStringLiteral("花柄.jpg");
  const QString path = photo ? GetDataPath(2) + QStringLiteral("/images/") + QString::number(std::get<0>(GetParam())) +
                                   (WhileShown() ? QStringLiteral("s-") : QStringLiteral("o-")) + name
                             : dir.File(name);
  ASSERT_TRUE(WriteFile(path, PictureFile()));
  CImageObj* obj = PutPicture(path);
  const auto breakIt = [&] {
    if (c.breakage == Breakage::Deleted) ASSERT_TRUE(QFile::remove(path));
    else ASSERT_TRUE(WriteFile(path, BrokenFile()));
  };
  if (WhileShown()) {
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    Settle();
    ASSERT_EQ(obj->State(), ac::PictureState::Whole);
    ASSERT_NO_FATAL_FAILURE(breakIt());
    // A road that reads the file again meets it: the strip draws the page
    // anew after a change of it.
    m_view->Session().OnPageEdited(m_page);
  } else {
    ASSERT_NO_FATAL_FAILURE(breakIt());
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
  }
  Settle();
  Editor().ReleaseSelect();
  // Where the picture lies on the page (a model album's background: its side).
  const RECT f = c.kind == BrokenKind::ThemeBackground ? obj->m_rtImage : obj->m_rtLayout;
  const QImage preview = PreviewPart(f);
  Settle();
  EXPECT_EQ(obj->State(), c.state);
  EXPECT_EQ(obj->m_strPath, path) << "the picture stays on its page";
  const QImage edit = EditScreenPart(f), strip = StripPart(f);
  ASSERT_FALSE(preview.isNull());
  ASSERT_FALSE(edit.isNull() || strip.isNull());
  const QString shot = QStringLiteral("broken_%1_%2").arg(std::get<0>(GetParam())).arg(WhileShown() ? "shown" : "opened");
  Small(edit).scaled(240, 180).save(ac::test::ShotsFolder() + u'/' + shot + QStringLiteral("_edit.png"));
  Small(strip).scaled(240, 180).save(ac::test::ShotsFolder() + u'/' + shot + QStringLiteral("_strip.png"));
  Small(preview).scaled(240, 180).save(ac::test::ShotsFolder() + u'/' + shot + QStringLiteral("_preview.png"));
  EXPECT_LT(ac::test::DiffRatio(Small(edit), Small(strip), 48), 0.15) << "the edit screen and the strip alike";
  EXPECT_LT(ac::test::DiffRatio(Small(edit), Small(preview), 48), 0.15) << "the edit screen and the preview alike";
  const QImage small = Small(edit);
  const int red = ac::test::PixelsNear(small, small.rect(), kRed, 40);
  if (ac::ShownAsMissing(c.state)) {
    EXPECT_LT(red, small.width() * small.height() / 10) << "nothing of the picture stays drawn";
    if (c.kind != BrokenKind::Background && c.kind != BrokenKind::ThemeBackground)
      EXPECT_GT(ac::test::PixelsNear(small, small.rect(), qRgb(0xB4, 0xB4, 0xB4), 16), small.width() * small.height() / 3)
          << "the missing picture's plate";
  } else {
    EXPECT_GT(red, small.width() * small.height() / 5) << "drawn as far as its file goes";
    if (c.kind != BrokenKind::Stamp) {  // a stamp carries no label
      EXPECT_GT(LabelWhite(edit), 0.5) << "the broken label on the edit screen";
      EXPECT_GT(LabelWhite(preview), 0.5) << "the broken label in the preview";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, BrokenPictureViews,
                         testing::Combine(testing::Range(0, int(std::size(kBrokenPictures))), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string("case") + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_whileShown" : "_beforeShown");
                         });

}  // namespace
