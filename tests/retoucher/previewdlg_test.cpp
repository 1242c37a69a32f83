// The retouching dialog offscreen: its layout by screen height, the option
// rows of each tool, the keys that never close it, the trim frame that crops
// only when it was touched, the saves in place and under a new name, and the
// canvas showing what a save writes after every order of the tools.
#include "retoucher/RetouchPreviewDlg.h"
#include "retoucher/RetouchControls.h"
#include "retoucher/RetouchPhoto.h"
#include "retoucher/RetouchPrompts.h"
#include "retoucher/RetouchTexts.h"
#include "retoucher/RetoucherView.h"
#include "tests/support/GuiTest.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QTest>

using namespace ac::retouch;

namespace {

class PreviewDlgTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The prompts are copied before the first one is replaced. The lambdas below capture this
    // fixture, so they must not stay installed after it is destroyed.
    saved = CurrentPrompts();
    CurrentPrompts().message = [this](QWidget*, const QString& text) { messages << text; };
    // An empty answer plays the user cancelling the file dialog. The proposed name is recorded in
    // either case, so a test can check it apart from the name it chose.
    CurrentPrompts().saveAs = [this](QWidget*, const QString& folder, const QString& proposed) {
      proposals << proposed;
      return answer.isEmpty() ? QString() : folder + QLatin1Char('/') + answer;
    };
    // With no hook set a save runs through to the end. SaveInPlaceReplacesThePhotoOrKeepsIt sets
    // one that returns false to stop it just before the original is replaced.
    CurrentPrompts().beforeReplace = {};
  }
  void TearDown() override { CurrentPrompts() = saved; }

  // Passing nullptr as the date leaves the EXIF block out, which is how a test gets a photo the
  // date tool has nothing to write for. The failure check is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  QString Photo(const QString& name, QSize size, const char* date = "2012:05:31 10:00:00") {
    ac::test::JpegShape shape;
    shape.width = size.width();
    shape.height = size.height();
    QByteArray jpeg = ac::test::MakeJpeg(shape);
    if (date) jpeg = ac::test::WithExif(jpeg, {{"Exif.Photo.DateTimeOriginal", date}});
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(ac::test::WriteFile(path, jpeg));
    return path;
  }
  // The screen height is passed in, so the layout does not depend on the machine running the test.
  // The dialog is shown and not executed modally, so control comes back to the test at once; the
  // visibility checks need it shown. The caller owns it and it goes at the end of the scope.
  std::unique_ptr<CRetouchPreviewDlg> Open(const QString& path, int screenHeight = 1080) {
    auto dlg = std::make_unique<CRetouchPreviewDlg>(nullptr, path, QFileInfo(path).fileName(), screenHeight);
    EXPECT_TRUE(dlg->Create());
    dlg->show();
    return dlg;
  }
  // The event goes straight to the target and is handled before this returns, whatever widget has
  // the focus. Only the press is sent; a test that needs the release sends its own.
  static void Key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
  // The position is in the widget's own coordinates. A release reports no buttons held, because
  // Qt's buttons() gives the state after the event, while a press or a move reports the left one
  // as down.
  static void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent ev(type, at, w->mapToGlobal(at), Qt::LeftButton,
                   type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
  }
  static QSize ImageSize(const QString& path) { return DecodeJpegFile(ac::test::ReadFile(path)).size(); }

  // Deleted with the fixture, together with all the files a test left in it.
  QTemporaryDir m_dir;
  // The prompts as they were before SetUp. MessageBoxesCarryTheProgramsName also calls the real
  // message function through it.
  Prompts saved;
  QStringList messages, proposals;
  // A bare file name, joined to the folder the dialog passes in; empty means cancel.
  QString answer;
};

}  // namespace

TEST_F(PreviewDlgTest, CanvasSizeFollowsTheScreenHeight) {
  const QString path = Photo(QStringLiteral("a.jpg"), {800, 600});
  struct Case {
    int screen, canvas, x;
    QSize client;
  };
  // The client width stays 660, so the canvas is centred by x: (660 - 560) / 2 = 50 and (660 -
  // 640) / 2 = 10. The heights are the canvas top of 105, the canvas and 5 more: 105 + 560 + 5 =
  // 670 and 105 + 640 + 5 = 750.
  for (const Case& c : {Case{768, 560, 50, {660, 670}}, Case{1080, 640, 10, {660, 750}}}) {
    auto dlg = Open(path, c.screen);
    EXPECT_EQ(dlg->CanvasSize(), c.canvas);
    EXPECT_EQ(dlg->size(), c.client);
    EXPECT_EQ(dlg->View()->parentWidget()->geometry(), QRect(c.x, 105, c.canvas, c.canvas));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("a.jpg"));
    // 800 x 600 in the canvas: fitted by its width.
    EXPECT_EQ(dlg->View()->FitInfo().viewWidth, c.canvas);
  }
}

TEST_F(PreviewDlgTest, EachToolShowsItsOptionRow) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {800, 600}));
  struct Case {
    int tool, panel;
    std::vector<int> shown, hidden;
  };
  const Case cases[] = {
      {CRetouchPreviewDlg::IDC_TRIM, 3, {CRetouchPreviewDlg::IDC_PRINTSIZE, CRetouchPreviewDlg::IDC_TRIMHINT}, {CRetouchPreviewDlg::IDC_SLIDER}},
      {CRetouchPreviewDlg::IDC_TEXT, 4,
       {CRetouchPreviewDlg::IDC_FACE, CRetouchPreviewDlg::IDC_SIZE, CRetouchPreviewDlg::IDC_BOLD, CRetouchPreviewDlg::IDC_LEFT, CRetouchPreviewDlg::IDC_TEXTCOLOR},
       {CRetouchPreviewDlg::IDC_PRINTSIZE, CRetouchPreviewDlg::IDC_DATEPICKER, CRetouchPreviewDlg::IDC_TOP}},
      {CRetouchPreviewDlg::IDC_DATE, 5, {CRetouchPreviewDlg::IDC_DATEPICKER, CRetouchPreviewDlg::IDC_FACE, CRetouchPreviewDlg::IDC_RED, CRetouchPreviewDlg::IDC_BLACK},
       {CRetouchPreviewDlg::IDC_BOLD}},
      {CRetouchPreviewDlg::IDC_COLOR, 6, {CRetouchPreviewDlg::IDC_SLIDER, CRetouchPreviewDlg::IDC_TICKS, CRetouchPreviewDlg::IDC_WARMER, CRetouchPreviewDlg::IDC_COOLER},
       {CRetouchPreviewDlg::IDC_FACE}},
      {CRetouchPreviewDlg::IDC_STRAIGHT, 7, {CRetouchPreviewDlg::IDC_SLIDER, CRetouchPreviewDlg::IDC_TICKS}, {CRetouchPreviewDlg::IDC_WARMER}},
      {CRetouchPreviewDlg::IDC_ZOOMIN, 0, {}, {CRetouchPreviewDlg::IDC_SLIDER, CRetouchPreviewDlg::IDC_PRINTSIZE}},
  };
  // One dialog serves all the cases, so each must end with its panel reset, or the next would
  // start from the row of the tool before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    dlg->OnTool(c.tool);
    EXPECT_EQ(dlg->ToolPanel(), c.panel);
    for (int id : c.shown) EXPECT_TRUE(dlg->Control(id)->isVisible()) << id;
    for (int id : c.hidden) EXPECT_FALSE(dlg->Control(id)->isVisible()) << id;
    // The active tool's button is disabled until the panel is reset.
    EXPECT_FALSE(dlg->Control(c.tool)->isEnabled());
    Key(dlg->View(), Qt::Key_Escape);
    EXPECT_EQ(dlg->ToolPanel(), 0);
    EXPECT_TRUE(dlg->Control(c.tool)->isEnabled());
  }
  // In the date row the colour buttons move right.
  dlg->OnTool(CRetouchPreviewDlg::IDC_DATE);
  // Opening the tool places the text by itself, built from the EXIF date: 2012:05:31 becomes
  // 2012-05-31. Escape then has to take the text away along with the tool.
  EXPECT_EQ(dlg->Control(CRetouchPreviewDlg::IDC_RED)->pos(), QPoint(363, 74));
  EXPECT_EQ(dlg->View()->TextObjects().size(), 1u);
  EXPECT_EQ(dlg->View()->TextObjects().front()->text, QStringLiteral("2012-05-31"));
  Key(dlg->View(), Qt::Key_Escape);
  EXPECT_TRUE(dlg->View()->TextObjects().empty());
}

TEST_F(PreviewDlgTest, EnterAndEscapeNeverCloseTheDialog) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {800, 600}));
  dlg->OnTool(CRetouchPreviewDlg::IDC_COLOR);
  // With the focus on the slider the keys first reach a child control, which may pass them on to
  // the dialog. QDialog by default closes on Escape and presses its default button on Enter.
  dlg->Control(CRetouchPreviewDlg::IDC_SLIDER)->setFocus();
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    // There may be no focused widget when running offscreen, so the dialog itself is the fallback.
    // The second call sends the key to the dialog directly, in case a child consumed the first.
    Key(QApplication::focusWidget() ? QApplication::focusWidget() : dlg.get(), key);
    Key(dlg.get(), key);
    EXPECT_TRUE(dlg->isVisible()) << key;
    EXPECT_EQ(dlg->result(), 0);
  }
  // The close box ends it with 2, like Close.
  dlg->close();
  EXPECT_EQ(dlg->result(), 2);
}

TEST_F(PreviewDlgTest, ColourNoteEachTimeAndDateNeedsAnExifDate) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {800, 600}, nullptr));
  EXPECT_FALSE(dlg->HasDate());
  dlg->OnTool(CRetouchPreviewDlg::IDC_DATE);
  // The refusal is one message and no change of mode, so the view is not left in a tool that has
  // no text to place.
  EXPECT_EQ(messages, QStringList{RetoucherText(kTextNoExifDate)});
  EXPECT_EQ(dlg->View()->Mode(), kNone);
  messages.clear();
  dlg->OnTool(CRetouchPreviewDlg::IDC_COLOR);
  Key(dlg->View(), Qt::Key_Escape);
  dlg->OnTool(CRetouchPreviewDlg::IDC_COLOR);
  // Two equal entries are expected: the note comes with each opening of the colour tool, not just
  // the first in a dialog. Comparing the whole list also shows that nothing else was said.
  EXPECT_EQ(messages, (QStringList{RetoucherText(kTextMonitorNote), RetoucherText(kTextMonitorNote)}));
}

TEST_F(PreviewDlgTest, TrimCropsOnlyWhenTheFrameWasTouched) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {1600, 1200}));
  CRetoucherView* view = dlg->View();
  // Opened and left untouched: another tool does not crop.
  dlg->OnTool(CRetouchPreviewDlg::IDC_TRIM);
  EXPECT_FALSE(dlg->IsPending());
  // Going straight to another tool is what leaves the trim tool here. Escape would not test this,
  // since it drops the frame in any case.
  dlg->OnTool(CRetouchPreviewDlg::IDC_TEXT);
  EXPECT_EQ(view->Photo().Width(), 1600);
  EXPECT_EQ(view->Photo().Height(), 1200);
  EXPECT_FALSE(dlg->IsModified());
  Key(view, Qt::Key_Escape);
  // Another print size chosen: leaving the tool crops to it.
  dlg->OnTool(CRetouchPreviewDlg::IDC_TRIM);
  // Choosing a print size counts as touching the frame. The largest square in 1600 x 1200 is 1200
  // x 1200, the size checked after the next tool is opened.
  dlg->OnPrintSize(2);  // SQ15
  EXPECT_TRUE(dlg->IsPending());
  dlg->OnTool(CRetouchPreviewDlg::IDC_ZOOMIN);
  EXPECT_EQ(view->Photo().Width(), 1200);
  EXPECT_EQ(view->Photo().Height(), 1200);
  EXPECT_TRUE(dlg->IsModified());
  Key(view, Qt::Key_Escape);
  // The frame dragged: Enter crops to it, inside the photo.
  dlg->OnTool(CRetouchPreviewDlg::IDC_TRIM);
  dlg->OnPrintSize(kFreeSize);
  const RECT frame = view->TrimRect();
  // The fitted photo is centred in the viewport, while TrimRect counts from the photo's own
  // corner, so the margin has to be added to get mouse positions.
  const QPoint origin((view->viewport()->width() - view->FitInfo().viewWidth) / 2,
                      (view->viewport()->height() - view->FitInfo().viewHeight) / 2);
  // right and bottom of a RECT lie just outside it, so the last pixel inside the frame is one
  // less; that is the corner to grab.
  const QPoint corner = origin + QPoint(frame.right - 1, frame.bottom - 1);
  Mouse(view->viewport(), QEvent::MouseButtonPress, corner);
  Mouse(view->viewport(), QEvent::MouseMove, corner - QPoint(200, 100));
  Mouse(view->viewport(), QEvent::MouseButtonRelease, corner - QPoint(200, 100));
  EXPECT_LT(view->TrimRect().right, frame.right);
  Key(view, Qt::Key_Return);
  // The photo is 1200 x 1200 by now and shown at 640 x 640, so one view pixel is 1.875 photo
  // pixels. The corner goes from (639, 639) to (439, 539): 439 x 1.875 = 823.1 and 539 x 1.875 =
  // 1010.6, both cut to whole pixels.
  EXPECT_EQ(view->Photo().Width(), 823);  // 439 of 640 view pixels
  EXPECT_EQ(view->Photo().Height(), 1010);  // 539 of 640
  EXPECT_EQ(dlg->ToolPanel(), 0);
}

TEST_F(PreviewDlgTest, CaptionTypedAndBurntIn) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {1600, 1200}));
  CRetoucherView* view = dlg->View();
  dlg->OnTool(CRetouchPreviewDlg::IDC_TEXT);
  const QPoint origin((view->viewport()->width() - view->FitInfo().viewWidth) / 2,
                      (view->viewport()->height() - view->FitInfo().viewHeight) / 2);
  // The white quadrant at the bottom right, where black text shows.
  view->SetTextColor(Qt::black);
  // The argument is not the size itself: with 5 the text object below reports 36.
  view->SetTextSize(5);
  // The photo is shown at 640 x 480, a factor of 2.5, so this click lands at (850, 750) in the
  // full photo. The white quadrant starts at (320, 240) in the view.
  Mouse(view->viewport(), QEvent::MouseButtonPress, origin + QPoint(340, 300));
  Mouse(view->viewport(), QEvent::MouseButtonRelease, origin + QPoint(340, 300));
  ASSERT_TRUE(view->TextEditor()->isVisible());
  // The spaces at both ends must be gone from the stored text.
  QTest::keyClicks(view->TextEditor(), QStringLiteral("  abc  "));
  QTest::keyClick(view->TextEditor(), Qt::Key_Escape);  // ends the edit and keeps the text
  EXPECT_FALSE(view->TextEditor()->isVisible());
  ASSERT_EQ(view->TextObjects().size(), 1u);
  EXPECT_EQ(view->TextObjects().front()->text, QStringLiteral("abc"));
  EXPECT_EQ(view->TextObjects().front()->size, 36);
  // Escape in the editor ends just the typing: the text tool stays open and the caption is kept.
  // The same key sent to the view would leave the tool and drop the caption.
  EXPECT_EQ(dlg->ToolPanel(), 4);
  EXPECT_TRUE(dlg->isVisible());
  // Enter burns it into the photo at full size.
  Key(view, Qt::Key_Return);
  EXPECT_TRUE(view->TextObjects().empty());
  const QImage& photo = view->Photo().Base();
  // Dark pixels are counted in a box around the place clicked, starting at x = 850 in the full
  // photo. The box is white before the burn, so dark pixels there can come only from the black
  // letters.
  int dark = 0;
  for (int y = 700; y < 860; ++y)
    for (int x = 850; x < 1300; ++x) dark += qGray(photo.pixel(x, y)) < 100;
  EXPECT_GT(dark, 500);
}

TEST_F(PreviewDlgTest, ZoomClicksAndSpace) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {1600, 1200}));
  CRetoucherView* view = dlg->View();
  dlg->OnTool(CRetouchPreviewDlg::IDC_ZOOMIN);
  const QPoint centre = view->viewport()->rect().center();
  // With Space held a click does nothing.
  Key(view, Qt::Key_Space);
  Mouse(view->viewport(), QEvent::MouseButtonPress, centre);
  // 1600 pixels fitted into 640 give 0.4, so the zoom has not moved from the fitted size.
  EXPECT_FLOAT_EQ(view->Zoom(), 0.4f);
  // Key sends presses only, so letting go of Space needs an event of its own; until then the view
  // takes clicks as made with Space held.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
  Mouse(view->viewport(), QEvent::MouseButtonPress, centre);
  EXPECT_FLOAT_EQ(view->Zoom(), 0.5f);
  // The centre is read again because at 0.5 the photo is 800 wide, more than the 640 of the
  // canvas, and the scroll bars then take room from the viewport.
  Mouse(view->viewport(), QEvent::MouseButtonPress, view->viewport()->rect().center());
  EXPECT_FLOAT_EQ(view->Zoom(), 2.0f / 3.0f);
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  // Leaving the zoom leaves no scroll bars.
  dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTRIGHT);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(PreviewDlgTest, RotationIsPendingUntilAppliedAndEscRestoresIt) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {800, 600}));
  CRetoucherView* view = dlg->View();
  dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTRIGHT);
  // A turn shows in the working picture at once, while the base stays as it was until the turn is
  // applied. Escape can therefore go back by dropping the working picture.
  EXPECT_EQ(view->Photo().Working().size(), QSize(600, 800));
  EXPECT_EQ(view->Photo().Base().size(), QSize(800, 600));
  Key(view, Qt::Key_Escape);
  EXPECT_EQ(view->Photo().Working().size(), QSize(800, 600));
  // Four right turns end where they began, so the size is unchanged, yet the photo counts as
  // modified once Enter applies them.
  for (int i = 0; i < 4; ++i) dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTRIGHT);
  Key(view, Qt::Key_Return);
  EXPECT_EQ(view->Photo().Base().size(), QSize(800, 600));
  EXPECT_TRUE(dlg->IsModified());
}

TEST_F(PreviewDlgTest, StraightenAndColourApplyAtFullSize) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {1600, 1200}));
  CRetoucherView* view = dlg->View();
  dlg->OnTool(CRetouchPreviewDlg::IDC_STRAIGHT);
  dlg->OnSlider(100);
  EXPECT_TRUE(dlg->IsPending());
  // Bringing the slider back to 0 leaves nothing to apply, so the pending state must be cleared
  // and not just set by the first move.
  dlg->OnSlider(0);
  EXPECT_FALSE(dlg->IsPending());
  dlg->OnSlider(100);
  Key(view, Qt::Key_Return);
  // The slider's 100 stands for 5 degrees. The scale is worked out for the fitted size, 640 x 480,
  // and the crop for the full 1600 x 1200, so what is applied matches the preview.
  const RECT crop = StraightenCrop(1600, 1200, StraightenFor(640, 480, 5.0f).scale);
  EXPECT_EQ(view->Photo().Width(), crop.right - crop.left);
  EXPECT_EQ(view->Photo().Height(), crop.bottom - crop.top);
  dlg->OnTool(CRetouchPreviewDlg::IDC_COLOR);
  dlg->OnSlider(-100);
  // Read after the slider moved: the colour preview must not have touched the base yet, or before
  // and after would be the same. Straightening is already applied, so both readings are of the
  // same pixel.
  const QRgb before = view->Photo().Base().pixel(100, 100);
  dlg->OnTool(CRetouchPreviewDlg::IDC_TRIM);  // leaving the colour tool applies it
  const QRgb after = view->Photo().Base().pixel(100, 100);
  // The gain is multiplied, cut to a whole number and held at 255, so the expected value follows
  // the same steps.
  EXPECT_EQ(qRed(after), std::min(255, int(qRed(before) * ColourGainsFor(-100).main)));
}

TEST_F(PreviewDlgTest, SaveInPlaceReplacesThePhotoOrKeepsIt) {
  const QString path = Photo(QStringLiteral("IMG_0001.JPG"), {800, 600});
  const QByteArray original = ac::test::ReadFile(path);
  {
    // Interrupted just before the replacement: the original stays and the user is told.
    auto dlg = Open(path);
    dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTRIGHT);
    // Returning false stops the save after the new data is written and before it takes the photo's
    // place. The original must be byte for byte the same, the .tmp file gone and the dialog still
    // open, so that the user can try again.
    CurrentPrompts().beforeReplace = [] { return false; };
    dlg->OnSave();
    EXPECT_EQ(ac::test::ReadFile(path), original);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
    EXPECT_TRUE(messages.contains(RetoucherText(kTextSaveFailed)));
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(dlg->isVisible());
  }
  CurrentPrompts().beforeReplace = {};
  messages.clear();
  auto dlg = Open(path);
  dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTRIGHT);
  answer = QStringLiteral("IMG_0001.JPG");  // Save As onto the photo itself: the in-place save
  dlg->OnSaveAs();
  // The proposal is the first numbered name beside the photo, even though the answer then picks
  // the photo's own name.
  EXPECT_EQ(proposals, QStringList{QStringLiteral("IMG_0001_1.JPG")});
  EXPECT_EQ(dlg->result(), 1);
  EXPECT_EQ(messages, QStringList{SavedText(path)});
  EXPECT_EQ(ImageSize(path), QSize(600, 800));
  // Listing the folder shows that the replacement left neither a temporary file nor a numbered
  // copy.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("IMG_0001.JPG")});
  // The shooting date has to survive the re-encoding, because the EXIF data is not part of the
  // pixels that were turned.
  EXPECT_EQ(ExifItems::FromJpeg(ac::test::ReadFile(path)).ShootingDate(), "2012:05:31 10:00:00");
}

TEST_F(PreviewDlgTest, SaveAsWritesANewPhotoBeside) {
  const QString path = Photo(QStringLiteral("IMG_0001.JPG"), {800, 600});
  // The content is no JPEG: that the name exists is enough for the proposal to go on to _2.
  ASSERT_TRUE(ac::test::WriteFile(m_dir.filePath(QStringLiteral("IMG_0001_1.JPG")), "taken"));
  const QByteArray original = ac::test::ReadFile(path);
  auto dlg = Open(path);
  dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTLEFT);
  // The same name in another letter case is another file on this system.
  answer = QStringLiteral("img_0001.jpg");
  dlg->OnSaveAs();
  EXPECT_EQ(proposals, QStringList{QStringLiteral("IMG_0001_2.JPG")});
  EXPECT_EQ(dlg->result(), 1);
  EXPECT_EQ(ac::test::ReadFile(path), original);
  EXPECT_EQ(ImageSize(m_dir.filePath(QStringLiteral("img_0001.jpg"))), QSize(600, 800));
  // After saving under a new name the dialog takes that name for its title.
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("img_0001.jpg"));
  // The message names the new file, where the user will look for it.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(RetoucherText(kTextSaved)));
  EXPECT_TRUE(messages[0].endsWith(u'\n' + m_dir.filePath(QStringLiteral("img_0001.jpg")))) << messages[0].toStdString();
  // Cancelling the file dialog does nothing.
  auto again = Open(path);
  again->OnRotate(CRetouchPreviewDlg::IDC_ROTLEFT);
  answer.clear();
  again->OnSaveAs();
  EXPECT_EQ(again->result(), 0);
}

// The library's own box (not the test's answer) carries the program's name
// as its caption, as the program's own boxes do.
TEST_F(PreviewDlgTest, MessageBoxesCarryTheProgramsName) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {320, 240}));
  // The display name belongs to the whole application, so it is kept here and put back below for
  // the tests that follow.
  const QString name = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("アルバムクラフト"));
  QString caption, text;
  // The message call blocks in the box's own event loop. The timer is set beforehand and fires
  // inside that loop, where it reads the box and accepts it so that the call can return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    text = box->text();
    box->accept();
  });
  saved.message(dlg.get(), SavedText(QStringLiteral("/photos/b.jpg")));
  QGuiApplication::setApplicationDisplayName(name);
  EXPECT_EQ(text, SavedText(QStringLiteral("/photos/b.jpg")));
  EXPECT_EQ(caption, QStringLiteral("アルバムクラフト"));
}

TEST_F(PreviewDlgTest, PhotoWithoutFolderIsSavedWhereItIs) {
  const QString path = Photo(QStringLiteral("b.jpg"), {320, 240});
  const QString cwd = QDir::currentPath();
  // A bare file name is looked up in the current folder, so the test moves there and goes back
  // once the dialog is gone.
  ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
  {
    auto dlg = Open(QStringLiteral("b.jpg"));
    // An empty folder must not be turned into a path such as /b.jpg when the save builds its
    // target.
    EXPECT_EQ(dlg->Folder(), QString());
    dlg->OnRotate(CRetouchPreviewDlg::IDC_ROTRIGHT);
    dlg->OnSave();
    EXPECT_EQ(dlg->result(), 1);
  }
  QDir::setCurrent(cwd);
  EXPECT_EQ(ImageSize(path), QSize(240, 320));
}

TEST_F(PreviewDlgTest, ScreenshotOfTheDialog) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {800, 600}));
  dlg->OnTool(CRetouchPreviewDlg::IDC_TRIM);
  dlg->OnPrintSize(2);
  EXPECT_TRUE(ac::test::GrabToPng(dlg.get(), ac::test::ShotsFolder(), QStringLiteral("retoucher_trim")));
  const QImage shot = ac::test::GrabWidget(dlg.get());
  // The photo's red quadrant shows inside the frame, the dimmed part grey.
  const QPoint viewTopLeft(10, 105 + (640 - 480) / 2);
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(viewTopLeft + QPoint(200, 100)), qRgb(255, 0, 0), 60));
  const QRgb dimmed = shot.pixel(viewTopLeft + QPoint(40, 100));
  EXPECT_EQ(qRed(dimmed), qGreen(dimmed));
  Key(dlg->View(), Qt::Key_Escape);
  dlg->OnTool(CRetouchPreviewDlg::IDC_DATE);
  EXPECT_TRUE(ac::test::GrabToPng(dlg.get(), ac::test::ShotsFolder(), QStringLiteral("retoucher_date")));
  Key(dlg->View(), Qt::Key_Escape);
  dlg->OnTool(CRetouchPreviewDlg::IDC_STRAIGHT);
  // Setting the real slider, and not calling OnSlider, also checks that its signal reaches the
  // dialog.
  static_cast<QSlider*>(dlg->Control(CRetouchPreviewDlg::IDC_SLIDER))->setValue(60);
  EXPECT_TRUE(dlg->IsPending());
  EXPECT_TRUE(ac::test::GrabToPng(dlg.get(), ac::test::ShotsFolder(), QStringLiteral("retoucher_straighten")));
}

TEST_F(PreviewDlgTest, ToolButtonsShowIconsAndSayWhatTheyDo) {
  auto dlg = Open(Photo(QStringLiteral("a.jpg"), {800, 600}));
  struct Case {
    int id;
    Label label;
  };
  const Case cases[] = {{CRetouchPreviewDlg::IDC_TRIM, Label::Trim},         {CRetouchPreviewDlg::IDC_COLOR, Label::Color},
                        {CRetouchPreviewDlg::IDC_TEXT, Label::Text},         {CRetouchPreviewDlg::IDC_REDEYE, Label::RedEye},
                        {CRetouchPreviewDlg::IDC_STRAIGHT, Label::Straight}, {CRetouchPreviewDlg::IDC_ROTLEFT, Label::RotLeft},
                        {CRetouchPreviewDlg::IDC_ROTRIGHT, Label::RotRight}, {CRetouchPreviewDlg::IDC_ZOOMIN, Label::ZoomIn},
                        {CRetouchPreviewDlg::IDC_ZOOMOUT, Label::ZoomOut},   {CRetouchPreviewDlg::IDC_LEFT, Label::Left},
                        {CRetouchPreviewDlg::IDC_BOLD, Label::Bold}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // the icon is compiled into the library, drawn from the icon theme
    const QImage icon = ToolIcon(RetoucherIconName(c.label));
    ASSERT_FALSE(icon.isNull());
    // An icon that loads but is blank would pass the null check, so at least a tenth of its pixels
    // must be mostly opaque.
    int inked = 0;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) inked += qAlpha(icon.pixel(x, y)) > 128;
    EXPECT_GT(inked, icon.width() * icon.height() / 10);
    // the button's face carries it, not the letter, and its tip names the tool
    QWidget* button = dlg->Control(c.id);
    // Both faces are made by the function the buttons use, one with the icon and one without, so
    // the pair shows what the icon changes.
    const QImage face = MakeButtonFaces(RetoucherGlyph(c.label), button->size(), icon).normal;
    const QImage letter = MakeButtonFaces(RetoucherGlyph(c.label), button->size()).normal;
    // Left and Bold belong to the text tool's option row and are hidden while no tool is open, so
    // there is no drawn face to compare for them.
    if (button->isVisible()) {
      const QPoint mid(button->width() / 2, button->height() / 2);
      EXPECT_EQ(ac::test::GrabWidget(button).convertToFormat(QImage::Format_RGB32).pixel(mid),
                face.convertToFormat(QImage::Format_RGB32).pixel(mid));
    }
    EXPECT_GT(ac::test::DiffRatio(face, letter, 8), 0.05);
    EXPECT_EQ(button->toolTip(), RetoucherLabel(c.label));
  }
}

namespace {

// A landscape photo the eye can read: red, green, blue and dark grey
// quadrants and a yellow disc in the red one (squeezed, it is an ellipse;
// turned, it moves to another corner).
QImage LandscapePicture() {
  QImage img(800, 600, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 400, 300, Qt::red);
  p.fillRect(400, 0, 400, 300, Qt::green);
  p.fillRect(0, 300, 400, 300, Qt::blue);
  p.fillRect(400, 300, 400, 300, QColor(64, 64, 64));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::yellow);
  // The disc covers x 40 to 160 and y 30 to 150. Being off centre, it also gives away a wrong turn
  // or a trim that starts at the wrong column.
  p.drawEllipse(QPoint(100, 90), 60, 60);
  return img;
}

// The canvas as a fitted mode draws a picture: fitted to the square window,
// centred on the background.
QImage FittedOnCanvas(const QImage& picture, int canvas) {
  // In a canvas of 560 a photo of 800 x 600 becomes 560 x 420 with 70 above and below; turned, it
  // is 420 x 560 with 70 at each side.
  const Fit fit = ComputeFit(picture.width(), picture.height(), canvas, canvas);
  QImage img(canvas, canvas, QImage::Format_RGB32);
  img.fill(QColor(0xE8, 0xE8, 0xE8));
  QPainter p(&img);
  p.drawImage(QPoint((canvas - fit.viewWidth) / 2, (canvas - fit.viewHeight) / 2),
              picture.scaled(fit.viewWidth, fit.viewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return img;
}

void RunEvents() {
  // twice: what the first turn posts (the scroll bars' layout) runs in the second
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace

// Whatever order the tools are used in, the canvas shows the picture a save
// writes: drawn in the window after each step that leaves no tool open, and
// compared with the file 保存 writes at the end. The photo is landscape, as
// stored and as turned upright by its EXIF orientation.
TEST_F(PreviewDlgTest, TheCanvasShowsWhatASaveWritesAfterEveryOrderOfTools) {
  // The steps are user actions and are carried out as clicks, drags and keys. A failure prints the
  // step as its number in this order, starting with 0 for RedEye.
  enum Step { RedEye, Band, ZoomIn, RotRight, RotLeft, Trim, Colour, Straighten, Date, Enter, Esc };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // An empty size is invalid, and the check after the save then skips it. The straighten cases
    // use this because their crop is not a round number.
    QSize saved;  // the size of the written photo
  };
  const Case cases[] = {
      {"red eye, rotate", {RedEye, RotRight}, {600, 800}},
      {"red eye fixed, rotate", {RedEye, Band, RotRight}, {600, 800}},
      {"red eye, Esc, rotate", {RedEye, Esc, RotRight}, {600, 800}},
      {"zoomed in, rotate", {ZoomIn, RotLeft}, {600, 800}},
      {"rotate, red eye fixed, rotate", {RotRight, RedEye, Band, RotRight}, {800, 600}},
      {"red eye, trim", {RedEye, Trim, Enter}, {600, 600}},
      {"zoomed in, trim, rotate", {ZoomIn, Trim, RotRight}, {600, 600}},
      {"rotate, trim", {RotRight, Trim, Enter}, {600, 600}},
      {"trim, rotate", {Trim, RotLeft}, {600, 600}},
      {"red eye, colour, rotate", {RedEye, Colour, Enter, RotRight}, {600, 800}},
      {"rotate, colour", {RotLeft, Colour, Enter}, {600, 800}},
      {"red eye, straighten, rotate", {RedEye, Straighten, Enter, RotRight}, {}},
      {"rotate, straighten", {RotRight, Straighten, Enter}, {}},
      {"red eye, date, rotate", {RedEye, Date, Enter, RotRight}, {600, 800}},
      {"rotate, zoomed in, rotate", {RotRight, ZoomIn, RotRight}, {800, 600}},
  };
  const QImage landscape = LandscapePicture();
  const char* date = "2012:05:31 10:00:00";
  const QByteArray upright = ac::test::WithExif(EncodeJpegFile(landscape, 95), {{"Exif.Photo.DateTimeOriginal", date}});
  // stored turned left, with the orientation that turns it right again
  const QByteArray turned = ac::test::WithExif(EncodeJpegFile(RotateFlipped(landscape, 3), 95),
                                               {{"Exif.Photo.DateTimeOriginal", date}, {"Exif.Image.Orientation", "6"}});
  for (const auto& [kind, jpeg] : {std::pair{"upright", upright}, std::pair{"EXIF orientation 6", turned}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind) + ": " + c.name);
      const QString path = m_dir.filePath(QStringLiteral("IMG_0001.JPG"));
      ASSERT_TRUE(ac::test::WriteFile(path, jpeg));
      // The output of the case before must go, or a save that wrote nothing would be compared with
      // an old file.
      QFile::remove(m_dir.filePath(QStringLiteral("out.jpg")));
      auto dlg = Open(path, 768);  // a screen of 1366 x 768: the canvas is 560 square
      CRetoucherView* view = dlg->View();
      const int canvas = dlg->CanvasSize();
      // Tools are opened by clicking their buttons, so a button wrongly left disabled makes the
      // sequence go astray where a direct call to OnTool would not.
      auto click = [&](int id) { QTest::mouseClick(dlg->Control(id), Qt::LeftButton); };
      auto drawn = [&] { return ac::test::GrabWidget(view->viewport()).convertToFormat(QImage::Format_RGB32); };
      RunEvents();
      for (Step step : c.steps) {
        switch (step) {
          case RedEye: click(CRetouchPreviewDlg::IDC_REDEYE); break;  // its hint answered with OK
          case Band: {
            // over the red quadrant left of and above the middle shown at 100 %
            const QPoint from = view->viewport()->rect().center() - QPoint(200, 200);
            Mouse(view->viewport(), QEvent::MouseButtonPress, from);
            Mouse(view->viewport(), QEvent::MouseMove, from + QPoint(120, 120));
            Mouse(view->viewport(), QEvent::MouseButtonRelease, from + QPoint(120, 120));
            break;
          }
          case ZoomIn:
            click(CRetouchPreviewDlg::IDC_ZOOMIN);
            RunEvents();
            // The first click goes from the fitted 0.7 to 100 %, the second beyond it. The events
            // run in between because the scroll bars change the viewport, and the centre is taken
            // anew each time.
            for (int i = 0; i < 2; ++i) {
              QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
              RunEvents();
            }
            EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
            break;
          case RotRight: click(CRetouchPreviewDlg::IDC_ROTRIGHT); break;
          case RotLeft: click(CRetouchPreviewDlg::IDC_ROTLEFT); break;
          case Trim:
            click(CRetouchPreviewDlg::IDC_TRIM);
            dlg->OnPrintSize(2);  // SQ15: the largest centred square
            break;
          case Colour:
            click(CRetouchPreviewDlg::IDC_COLOR);
            static_cast<QSlider*>(dlg->Control(CRetouchPreviewDlg::IDC_SLIDER))->setValue(-60);
            break;
          case Straighten:
            click(CRetouchPreviewDlg::IDC_STRAIGHT);
            static_cast<QSlider*>(dlg->Control(CRetouchPreviewDlg::IDC_SLIDER))->setValue(40);
            break;
          case Date: click(CRetouchPreviewDlg::IDC_DATE); break;
          case Enter: Key(view, Qt::Key_Return); break;
          case Esc: Key(view, Qt::Key_Escape); break;
        }
        // A tool left: its scroll bars are gone at once.
        if (view->Mode() == kNone) EXPECT_EQ(view->viewport()->size(), QSize(canvas, canvas)) << step;
        // The viewport size is checked before this, so scroll bars that would go only with a later
        // event are caught. The picture is compared after it, when layout and painting are done.
        RunEvents();
        if (view->Mode() != kNone) continue;
        // No tool open: the whole window shows the picture a save would write now.
        SCOPED_TRACE(step);
        // Some difference is allowed because smooth scaling need not give the same pixels along
        // the edges of the quadrants.
        EXPECT_LT(ac::test::DiffRatio(drawn(), FittedOnCanvas(view->Photo().Working(), canvas), 40), 0.02);
      }
      // Each sequence has to end with its last tool applied or dropped; with one still open the
      // canvas would be showing that tool's view and not the plain fitted picture.
      ASSERT_EQ(view->Mode(), kNone);
      // Grabbed before saving, since a successful save ends the dialog.
      const QImage shown = drawn();
      answer = QStringLiteral("out.jpg");
      click(CRetouchPreviewDlg::IDC_SAVEAS);  // 保存
      ASSERT_EQ(dlg->result(), 1);
      // This local picture hides the fixture's member of the same name for the rest of the block.
      const QImage saved = DecodeJpegFile(ac::test::ReadFile(m_dir.filePath(answer)));
      if (c.saved.isValid()) EXPECT_EQ(saved.size(), c.saved);
      const double diff = ac::test::DiffRatio(shown, FittedOnCanvas(saved, canvas), 40);
      EXPECT_LT(diff, 0.02);
      // On a mismatch both pictures are written out side by side, because the ratio alone does not
      // tell what went wrong.
      if (diff >= 0.02) {
        QDir().mkpath(ac::test::ShotsFolder());
        const QString name = QStringLiteral("retoucher_order_%1").arg(QString::fromLatin1(c.name).replace(u' ', u'_'));
        shown.save(ac::test::ShotsFolder() + QLatin1Char('/') + name + QStringLiteral("_shown.png"));
        FittedOnCanvas(saved, canvas).save(ac::test::ShotsFolder() + QLatin1Char('/') + name + QStringLiteral("_saved.png"));
      }
    }
  }
}

// Magnified (red eye at 100 %, zoomed in), the scroll bars reach the photo's
// last column and row: an eye at the edge can be shown and fixed.
TEST_F(PreviewDlgTest, MagnifiedPhotoScrollsToItsLastPixel) {
  const QString path = m_dir.filePath(QStringLiteral("IMG_0001.JPG"));
  ASSERT_TRUE(ac::test::WriteFile(path, EncodeJpegFile(LandscapePicture(), 95)));
  for (int tool : {CRetouchPreviewDlg::IDC_REDEYE, CRetouchPreviewDlg::IDC_ZOOMIN}) {
    SCOPED_TRACE(tool);
    auto dlg = Open(path, 768);
    CRetoucherView* view = dlg->View();
    RunEvents();
    QTest::mouseClick(dlg->Control(tool), Qt::LeftButton);
    RunEvents();
    if (tool == CRetouchPreviewDlg::IDC_ZOOMIN) {
      // One click is enough: 800 x 600 fits the 560 canvas at 0.7, and the next step up is 100 %.
      // The red-eye tool goes there by itself.
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());  // to 100 %
      RunEvents();
    }
    ASSERT_FLOAT_EQ(view->Zoom(), 1.0f);
    ASSERT_TRUE(view->horizontalScrollBar()->isVisible());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    RunEvents();
    // Smaller than the canvas by the room the scroll bars take, so the expected corner is cut to
    // what can really be seen.
    const QSize shown = view->viewport()->size();
    const QImage& photo = view->Photo().Working();
    // With the bars at their ends the viewport must show the photo's last columns and rows, from
    // (800 - width, 600 - height) on. Nothing is scaled at 100 %, so the limit is stricter than
    // for the fitted pictures.
    const QImage corner = photo.copy(QRect(QPoint(photo.width() - shown.width(), photo.height() - shown.height()), shown));
    EXPECT_LT(ac::test::DiffRatio(ac::test::GrabWidget(view->viewport()).convertToFormat(QImage::Format_RGB32), corner, 40),
              0.005);
  }
}
