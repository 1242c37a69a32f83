// The program's own message boxes in the real main window, offscreen: a box
// a busy step opens (↶ or ↷ meeting a photo whose work copy has gone) takes a
// click on its OK while the view behind it shows the page as it was before
// the step; the preview's box, answered while the page is drawn and the
// preview closed at once, ends nothing but the preview; the box of a
// trimming with nothing to trim leaves the page strip drawn as it was; a
// stamp found damaged while the view paints the page is told once the paint
// has ended.
#include "editor/EditorState.h"
#include "editor/WorkName.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "photos/window/AddImageDlg.h"
#include "keepsake/ThumbListCtrl.h"
#include "model/page/CartItem.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "preview/window/PreviewDlg.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/image/JpegCodec.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/GuiTest.h"
#include "tests/support/PhotoFakes.h"
#include "tests/support/SessionSetUp.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "ui/skin/SkinButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ac::test::WriteFile;

// A click on the widget as the window system brings it: through its window,
// where Qt's modality lets it in or not.
void ClickAsTheCustomer(QWidget* widget) {
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(widget->window(), widget->rect().center()));
}

QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// What a watch saw of the box: its text, the view behind it while it stood,
// the cursor over it, and whether a click on its OK closed it.
struct BoxSeen {
  bool shown = false;
  QString text;
  QImage behind;
  Qt::CursorShape cursor = Qt::ArrowCursor;
  bool clickClosed = false;
  bool goneUnanswered = false;
};

class BusyBoxes : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    QFile::remove(ac::WorkNameFile(GetDataPath(2)));
    OpenSmallBookFrame();
    // The program's own boxes, as main() installs them, over the real window.
    m_boxes = std::make_unique<ac::WidgetPrompter>(m_frame.get());
    ac::SetPrompter(m_boxes.get());
  }
  void TearDown() override {
    m_watch.reset();
    ac::SetPrompter(nullptr);
    ac::test::MainWindowTest::TearDown();
    m_boxes.reset();
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }

  // A cover and a spread whose left half holds a photo of the customer's
  // 「赤い花.jpg」: red above, blue below, its work copy named file; the
  // photo selected on the spread shown.
  void BuildAlbum(const QString& file) {
    QImage picture(1600, 1200, QImage::Format_RGB32);
    {
      QPainter p(&picture);
      p.fillRect(0, 0, 1600, 600, QColor(210, 30, 30));
      p.fillRect(0, 600, 1600, 600, QColor(30, 30, 210));
    }
    m_path = GetDataPath(2) + QStringLiteral("/images/") + file;
    ASSERT_TRUE(WriteFile(m_path, ac::EncodeJpeg(picture, 90)));
    m_spread = ac::test::PutCoverAndSpread(m_view->Session());
    auto obj = ac::test::LoadedPhotoOf(RECT{0, 0, 1800, 1200}, m_path, picture);
    obj->m_strFilePath = QStringLiteral("/home/customer/Pictures/赤い花.jpg");
    m_photo = static_cast<CImageObj*>(m_spread->AddObject(std::move(obj)));
    ASSERT_EQ(Editor().OnUserSelectPage(m_spread), 0);
    QApplication::processEvents();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_photo));
    ASSERT_EQ(Editor().EditLayout(), m_photo);
    m_view->Session().FinishThumbnails();
  }
  QPoint CentreOf(const CImageObj* photo) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float((photo->m_rtLayout.left + photo->m_rtLayout.right) / 2) * z),
            f.top + int(float((photo->m_rtLayout.top + photo->m_rtLayout.bottom) / 2) * z)};
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  void Settle(int ms = 300) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // Watches for the program's box; once it has stood waitMs, looks at what
  // stands behind it (the editing view, or the widget `behind`) and clicks
  // its OK as a customer does, then runs afterClick. A box the click leaves
  // standing is closed after 2 s (and so noted); nothing waits longer than 20 s.
  void AnswerBoxByClick(BoxSeen* seen, int waitMs, std::function<void()> afterClick = {}, QWidget* behind = nullptr) {
    m_watch = std::make_unique<QTimer>();
    m_watch->setInterval(20);
    auto clock = std::make_shared<QElapsedTimer>();
    auto clicked = std::make_shared<QElapsedTimer>();
    auto box = std::make_shared<QPointer<QMessageBox>>();
    clock->start();
    QTimer* watch = m_watch.get();
    QObject::connect(watch, &QTimer::timeout, [=, this] {
      if (clock->elapsed() > 20000) {
        watch->stop();
        return;
      }
      if (!seen->shown) {
        QMessageBox* shown = ShownBox();
        if (!shown) return;
        seen->shown = true;
        seen->text = shown->text();
        *box = shown;
        clock->restart();
        return;
      }
      if (clicked->isValid()) {
        if (box->isNull() || !(*box)->isVisible()) {
          seen->clickClosed = true;
          watch->stop();
        } else if (clicked->elapsed() > 2000) {
          watch->stop();
          (*box)->done(QMessageBox::Ok);
        }
        return;
      }
      if (box->isNull() || !(*box)->isVisible()) {
        seen->goneUnanswered = true;
        watch->stop();
        return;
      }
      if (clock->elapsed() < waitMs) return;
      seen->behind = ac::test::GrabWidget(behind ? behind : m_view);
      if (const QCursor* c = QGuiApplication::overrideCursor()) seen->cursor = c->shape();
      QAbstractButton* ok = (*box)->buttons().value(0);
      if (!ok) return;
      clicked->start();
      ClickAsTheCustomer(ok);
      if (afterClick) afterClick();
    });
    watch->start();
  }

  std::unique_ptr<ac::WidgetPrompter> m_boxes;
  std::unique_ptr<QTimer> m_watch;
  CCartItem* m_spread = nullptr;
  CImageObj* m_photo = nullptr;
  QString m_path;
};

// ↶ and ↷ of a quarter turn meeting the photo's work copy gone: the box the
// step opens while the window is busy is answered with the mouse, the view
// behind it shows the page as before the step, the pointer over it is an arrow.
struct StepRoad {
  const char* name;
  bool redo;
};
const StepRoad kStepRoads[] = {{"undo", false}, {"redo", true}};

class BusyStepBox : public BusyBoxes, public testing::WithParamInterface<StepRoad> {};

TEST_P(BusyStepBox, TakesTheClickOverThePageAsItWas) {
  const StepRoad& road = GetParam();
  SCOPED_TRACE(road.name);
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("turned-%1.jpg").arg(road.name)));
  m_view->Session().RotateImage();
  Settle();
  if (road.redo) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    Settle();
  }
  m_view->Session().FinishThumbnails();
  ASSERT_TRUE(QFile::remove(m_path));
  m_view->update();
  Settle();
  const QImage before = ac::test::GrabWidget(m_view);
  BoxSeen seen;
  AnswerBoxByClick(&seen, 200);
  Key(road.redo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
  Settle();
  ASSERT_TRUE(seen.shown) << "the step tells the photo that cannot be read";
  EXPECT_TRUE(seen.text.contains(QStringLiteral("赤い花.jpg"))) << seen.text.toStdString();
  EXPECT_TRUE(seen.clickClosed) << "a click on the box's OK closes it";
  EXPECT_EQ(seen.cursor, Qt::ArrowCursor) << "the pointer over the box is an arrow";
  ASSERT_FALSE(seen.behind.isNull());
  EXPECT_LT(ac::test::DiffRatio(seen.behind, before, 24), 0.01)
      << "behind the box the page stands as before the step";
  EXPECT_FALSE(m_frame->IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Roads, BusyStepBox, testing::ValuesIn(kStepRoads),
                         [](const testing::TestParamInfo<StepRoad>& info) { return std::string(info.param.name); });

// The preview of the spread whose photo's work copy has gone: its box is
// answered with a click and the preview's 閉じる clicked at once, either
// while the page is still drawn or once it is; the program goes on.
struct PreviewRoad {
  const char* name;
  int answerAfterMs;  // how long the box stands before its OK is clicked
};
const PreviewRoad kPreviewRoads[] = {{"AnsweredAtOnce", 0}, {"AnsweredAfterThePageIsDrawn", 1500}};

class PreviewBox : public BusyBoxes, public testing::WithParamInterface<PreviewRoad> {};

TEST_P(PreviewBox, AnsweredAndClosedQuicklyEndsOnlyThePreview) {
  const PreviewRoad& road = GetParam();
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("preview-%1.jpg").arg(road.name)));
  ASSERT_TRUE(QFile::remove(m_path));
  BoxSeen seen;
  bool closeClicked = false;
  AnswerBoxByClick(&seen, road.answerAfterMs, [&closeClicked] {
    // (the click closes windows: the list is not walked after it)
    CxSkinButton* close = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* preview = qobject_cast<CPreviewDlg*>(w); preview && preview->isVisible())
        for (auto* button : preview->findChildren<CxSkinButton*>())
          if (button->accessibleName() == QStringLiteral("閉じる")) close = button;
    if (!close) return;
    QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
    closeClicked = true;
  });
  // A preview the road leaves open is closed after 20 s, so that nothing hangs.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* preview = qobject_cast<CPreviewDlg*>(w); preview && preview->isVisible()) preview->reject();
  });
  guard.start(20000);
  QElapsedTimer took;
  took.start();
  m_view->Dialogs().Preview();
  EXPECT_LT(took.elapsed(), 19000) << "the preview closes by its 閉じる";
  Settle(2500);
  ASSERT_TRUE(seen.shown) << "the preview tells the photo that cannot be read";
  EXPECT_TRUE(seen.text.contains(QStringLiteral("赤い花.jpg"))) << seen.text.toStdString();
  EXPECT_FALSE(seen.goneUnanswered) << "the box stays until it is answered";
  EXPECT_TRUE(seen.clickClosed) << "a click on the box's OK closes it";
  EXPECT_TRUE(closeClicked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The program goes on: the spread still holds its photo, the window takes a step.
  ASSERT_FALSE(m_spread->m_ImageObjList.empty());
  EXPECT_EQ(m_spread->m_ImageObjList.front()->m_strPath, m_path);
  m_view->update();
  Settle();
}

INSTANTIATE_TEST_SUITE_P(Roads, PreviewBox, testing::ValuesIn(kPreviewRoads),
                         [](const testing::TestParamInfo<PreviewRoad>& info) { return std::string(info.param.name); });

// トリミング of a photo whose work copy has gone: there is nothing to trim,
// and the box that says so stands over the window as it was; the page
// strip, its pictures and the page-number rows under them, is drawn as
// before while the box stands (the strip goes dark only behind the crop
// dialog itself), and after the box is answered.
TEST_F(BusyBoxes, TheStripStaysAsItWasWhileTheTrimmingBoxStands) {
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("trim-gone.jpg")));
  QWidget* strip = m_view->ThumbList();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->isVisible());
  Settle();
  const QImage before = ac::test::GrabWidget(strip);
  ASSERT_TRUE(QFile::remove(m_path));
  BoxSeen seen;
  AnswerBoxByClick(&seen, 200, {}, strip);
  m_view->Session().Crop();
  Settle();
  ASSERT_TRUE(seen.shown) << "the trimming tells the photo that cannot be read";
  EXPECT_EQ(seen.text, LoadFormatString(64131, QStringLiteral("赤い花.jpg")));
  EXPECT_TRUE(seen.clickClosed) << "a click on the box's OK closes it";
  ASSERT_FALSE(seen.behind.isNull());
  EXPECT_LT(ac::test::DiffRatio(seen.behind, before, 24), 0.01) << "the strip changed while the box stood";
  EXPECT_LT(ac::test::DiffRatio(ac::test::GrabWidget(strip), before, 24), 0.01) << "the strip changed after the box";
}

// The photo panel shown with no photo listed and no folder chosen before
// opens the photo picker by itself from its timer (as after an open or a
// recovery); a box asked for just before it (a photo of the work found
// unreadable) stands over the picker and takes the customer's click on its
// OK at once; the picker then takes its own.
TEST_F(BusyBoxes, ABoxAskedJustBeforeThePickerOpensByItselfTakesTheClick) {
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("picker-after.jpg")));
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 2);
  ASSERT_TRUE(m_frame->SwitchView(CMainFrame::Stamp));
  bool pickerOpened = false, boxAnswered = false, pickerClosed = false;
  QPointer<QMessageBox> box;
  QTimer watch;
  watch.setInterval(20);
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&watch, &QTimer::timeout, [&] {
    CAddImageDlg* picker = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<CAddImageDlg*>(w); p && p->isVisible()) picker = p;
    if (!box) box = ShownBox();
    if (!pickerOpened && picker && box) {
      pickerOpened = true;
      QAbstractButton* ok = box->buttons().value(0);
      ASSERT_NE(ok, nullptr);
      QTest::qWait(100);
      ClickAsTheCustomer(ok);
      return;
    }
    if (pickerOpened && picker && !pickerClosed) {
      boxAnswered = !box || !box->isVisible();
      if (box && box->isVisible()) box->done(QMessageBox::Ok);  // the test goes on
      QAbstractButton* cancel = nullptr;
      for (auto* b : picker->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == QStringLiteral("キャンセル")) cancel = b;
      if (cancel) ClickAsTheCustomer(cancel);
      QApplication::processEvents();
      pickerClosed = !picker->isVisible();
      if (!pickerClosed) picker->reject();
      watch.stop();
      return;
    }
    if (clock.elapsed() > 15000) {  // nothing waits longer
      watch.stop();
      if (box) box->done(QMessageBox::Ok);
      if (picker) picker->reject();
    }
  });
  watch.start();
  ASSERT_TRUE(m_frame->SwitchView(CMainFrame::PhotoSelect));
  ac::ShowMessage(LoadFormatString(64130, QStringLiteral("赤い花.jpg")));
  Settle();
  EXPECT_TRUE(pickerOpened) << "the picker did not open over the box";
  EXPECT_TRUE(boxAnswered) << "the box over the picker took no click";
}

// A stamp whose file is overwritten with random bytes while its page is
// shown: the view's next paint finds it unreadable. Its box comes up after
// that paint (a box's event loop inside the paint ended the window's painting
// under the view's painter, and the program with it), takes a click, and the
// view goes on painting the page.
TEST_F(BusyBoxes, AStampFoundDamagedWhileThePageIsPaintedIsToldAfterThePaint) {
  ASSERT_NO_FATAL_FAILURE(BuildAlbum(QStringLiteral("stamp-page.jpg")));
  const QString stampPath = GetDataPath(2) + QStringLiteral("/ClipArts/flower-painted.emf");
  ac::test::EmfBuilder b(100, 100);
  b.nullPen().solidBrush(1, 240, 150, 40).rect(0, 0, 100, 100);
  const QByteArray whole = b.done();
  ASSERT_TRUE(WriteFile(stampPath, whole));
  auto clip = std::make_unique<CImageObj>();
  clip->m_dwImageType = IMAGETYPE_CLIPART;
  clip->m_rtLayout = clip->m_rtImage = RECT{2000, 200, 2600, 800};
  clip->m_strPath = stampPath;
  auto* stamp = static_cast<CImageObj*>(m_spread->AddObject(std::move(clip)));
  ASSERT_EQ(stamp->SetBitmapEdit(nullptr, stampPath), 1);
  m_view->update();
  Settle();

  QByteArray noise(whole.size(), '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
  ASSERT_TRUE(WriteFile(stampPath, noise));
  BoxSeen seen;
  AnswerBoxByClick(&seen, 200);
  m_view->update();
  Settle(1500);
  ASSERT_TRUE(seen.shown) << "the stamp that cannot be read is told";
  EXPECT_EQ(seen.text, LoadFormatString(64111, QStringLiteral("flower-painted.emf")) + QStringLiteral("\n\n") +
                           ac::LoadStringResource(445) + QStringLiteral(" 1~2"));
  EXPECT_TRUE(seen.clickClosed) << "a click on the box's OK closes it";
  const QImage after = ac::test::GrabWidget(m_view);
  ASSERT_FALSE(after.isNull());
  const QPoint photo = CentreOf(m_photo);
  EXPECT_EQ(QColor(after.pixel(photo.x(), photo.y() - 10)).red() > 150, true) << "the page is still painted";
}

}  // namespace
