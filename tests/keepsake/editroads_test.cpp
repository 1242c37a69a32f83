// Editing roads walked in the whole main window, offscreen, with the mouse
// and keyboard: the crop dialog opened from the photo editing panel shows on
// its dimming host and its box comes back as the photo's crop, and the panel
// follows a photo dropped from the desktop onto an empty frame, with another
// photo selected or none; an empty frame, straight or turned, takes a desktop
// file or the photo list's photo dropped anywhere on it, and a drop beside a
// turned frame goes where a drop beside any frame goes; a photo
// resized by its corner handle takes the new size with one undo step, and a
// press on the handle that changes nothing records nothing; the spine title
// of a new book opens its in-place editor and takes what is typed; a text
// added from the text panel and turned by its rotate button stays inside the
// page's safe area, and the text panel's font box offers vertical writing
// through the "@" faces the engine draws, and a face chosen there goes to the
// text just added whole, or to what the in-place editor shows while a text is
// typed on the page; the order button follows the page count at once when a
// spread is deleted below the fewest pages that may be ordered, and back; a
// change of book size gives the page strip the new book's thumbnail size.
#include "keepsake/BookHosts.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/ThumbListCtrl.h"
#include "keepsake/MainFrame.h"
#include "model/page/ImageObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/CropDlg.h"
#include "panels/GroupComboBox.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PagePanelCore.h"
#include "panels/PhotoEditPanel.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/PhotoListCtrl.h"
#include "panels/TextPanel.h"
#include "panels/TextPanelCore.h"
#include "model/graphics/Geometry.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/TransparentDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

class EditRoads : public ac::test::EditViewFixture {
protected:
  EditRoads() { m_inMainFrame = true; }
  void SetUp() override {
    EditViewFixture::SetUp();
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
  }
  // A photo of 1800 x 1200 pixels (3000 x 2000 on the page) in the frame,
  // its picture loaded as the editor loads it.
  CImageObj* AddLoadedPhoto(RECT frame) {
    const QString copy = m_work.File(QStringLiteral("photo.jpg"));
    if (!QFile::exists(copy)) {
      QImage picture(1800, 1200, QImage::Format_RGB32);
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 255 / 1800, y * 255 / 1200, 128));
      EXPECT_TRUE(picture.save(copy, "JPG"));
    }
    auto photo = std::make_unique<CImageObj>();
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = photo->m_rtImage = frame;
    CImageObj* raw = static_cast<CImageObj*>(m_page->AddObject(std::move(photo)));
    const RECT& f = Editor().Frame();
    EXPECT_EQ(raw->SetBitmap(&Editor(), 0, 0, copy, f.Width(), f.Height(), nullptr, 0, 0, m_page->m_PageType, 0), 1);
    raw->FitPictureToFrame(1, frame, RECT{0, 0, f.Width(), f.Height()});
    return raw;
  }
  QWidget* Client() { return m_view; }
  void Click(QPoint at) {
    QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  // Press, a few moves with the button held, release.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(Client(), Qt::LeftButton, mods, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(Client(), from + (to - from) * i / 4);
    QTest::mouseRelease(Client(), Qt::LeftButton, mods, to);
    QApplication::processEvents();
  }
  size_t UndoCount() { return Editor().UndoLists().UndoActions().size(); }
  // The main window's text panel, shown.
  CSubViewTextEdit* TextPanel() {
    auto* panel = dynamic_cast<CSubViewTextEdit*>(m_frame->SwitchView(CMainFrame::TextEdit));
    QApplication::processEvents();
    return panel;
  }
  // A text typed into the panel's field and added with its button; null when none was added.
  CTextObj* AddFromPanel(CSubViewTextEdit* panel, const QString& typed) {
    panel->EnableControls(1);
    panel->TextField()->setPlainText(typed);
    QTest::mouseClick(panel->Button(ac::kTextAdd), Qt::LeftButton);
    QApplication::processEvents();
    return m_page->m_TextObjList.size() == 1 ? m_page->m_TextObjList.back().get() : nullptr;
  }

  ac::test::TempFolder m_work;
  CCartItem* m_page = nullptr;
};

// Waits (in the modal loop of whoever runs) until `ready` answers, then acts;
// a run that never gets ready is ended by `giveUp` after a few seconds.
void WhenReady(std::function<bool()> ready, std::function<void()> act, std::function<void()> giveUp) {
  auto* poll = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    if (ready()) {
      poll->stop();
      act();
    } else if (clock->elapsed() > 8000) {
      poll->stop();
      giveUp();
    } else {
      return;
    }
    poll->deleteLater();
    delete clock;
  });
  poll->start(20);
}

CTransparentDlg* OpenOverlay() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* overlay = qobject_cast<CTransparentDlg*>(w); overlay && overlay->isVisible()) return overlay;
  return nullptr;
}

// The crop dialog shown on its dimming host, or null.
CCropDlg* ShownCropDlg() {
  CTransparentDlg* overlay = OpenOverlay();
  auto* crop = overlay ? overlay->findChild<CCropDlg*>() : nullptr;
  return crop && crop->isVisible() ? crop : nullptr;
}

// A change of book size rebuilds the page panel's strip: its cells and the
// pages' thumbnails take the size the new book's pages want.
TEST_F(EditRoads, ABookOfAnotherSizeGetsItsPageStripAnew) {
  AddNewPage(PAGETYPE_SPREAD);
  for (std::size_t i = 0; i < Editor().Pages().size(); ++i) m_view->Session().SetThumbImage(Editor().Pages()[i].get(), int(i), true);
  QApplication::processEvents();
  auto* pages = dynamic_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(pages);
  const QSize before = pages->ThumbSize();
  ASSERT_TRUE(before.isValid());
  ASSERT_EQ(m_view->Session().ThumbnailSize(), before);

  // book type 4: 3600 x 1800 (square pages)
  ASSERT_EQ(ReplaceBookOfEditor(m_frame->KeepsakeView(), ac::BookProduct{20, 4, 0, QChar(u'C'), QStringLiteral("skin1"), 0}), 1);
  QApplication::processEvents();
  const QSize after = ac::PageThumbSize(3600, 1800, 4, pages->ThumbList()->viewport()->size());
  ASSERT_NE(after, before);
  EXPECT_EQ(pages->ThumbSize(), after);
  EXPECT_EQ(m_view->Session().ThumbnailSize(), after);
  ASSERT_EQ(m_view->Session().Thumbnails().size(), Editor().Pages().size());
  // The pictures are drawn again on the workers and arrive at the new size.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    for (const QImage& thumb : m_view->Session().Thumbnails())
      if (thumb.size() != after) return false;
    return true;
  }, 10000));
  for (const QImage& thumb : m_view->Session().Thumbnails()) EXPECT_EQ(thumb.size(), after);
}

}  // namespace

TEST_F(EditRoads, CropDialogShowsOnItsHostAndItsBoxBecomesTheCrop) {
  CImageObj* photo = AddLoadedPhoto(RECT{300, 200, 1500, 1000});
  Click(Screen(900, 600));  // selects the photo
  ASSERT_EQ(Editor().EditLayout(), photo);
  auto* panel = dynamic_cast<CSubViewPhotoEdit*>(m_frame->SwitchView(CMainFrame::PhotoEdit));
  ASSERT_TRUE(panel);
  QApplication::processEvents();
  bool shown = false;
  QSize hosted;
  WhenReady(
      [] { return ShownCropDlg() != nullptr; },
      [&] {
        CCropDlg* crop = ShownCropDlg();
        shown = true;
        hosted = crop->size();
        // the box starts as the whole preview: its handle is drawn 10 pixels inside the corner
        const QRect box(crop->Box().x, crop->Box().y, crop->Box().width, crop->Box().height);
        const QPoint handle(std::min(box.right() + 1, crop->width() - 10), std::min(box.bottom() + 1, crop->height() - 10));
        QTest::mousePress(crop, Qt::LeftButton, Qt::NoModifier, handle);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(crop, handle - QPoint(40, 30) * i / 4);
        QTest::mouseRelease(crop, Qt::LeftButton, Qt::NoModifier, handle - QPoint(40, 30));
        auto* ok = crop->findChild<CxSkinButton*>(QStringLiteral("IDOK"));
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
      },
      [] {
        if (CTransparentDlg* overlay = OpenOverlay()) overlay->done(QDialog::Rejected);
      });
  QTest::mouseClick(panel->CropButton(), Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_GT(hosted.width(), 0);
  EXPECT_FALSE(OpenOverlay());
  // the chosen part of the picture (x, y, width, height), smaller than the whole
  EXPECT_GT(photo->m_rtCrop.right, 0);
  EXPECT_LT(photo->m_rtCrop.right, 1800);
  EXPECT_LT(photo->m_rtCrop.bottom, 1200);
  ASSERT_EQ(UndoCount(), 1u);
  EXPECT_EQ(Editor().UndoLists().UndoActions().back()->Id(), ac::CommandId::Crop);
}

// 写真編集: the panel shows a photo, and a photo file from the desktop is
// dropped onto an empty frame that comes before that photo on the spread --
// with the selection let go first, or with the photo still selected. The
// frame under the drop takes the file and is selected, no spread is added:
// the panel shows the dropped photo -- its frame's size, the crop button on
// -- and トリミング opens the crop dialog on it.
TEST_F(EditRoads, ThePhotoPanelShowsAPhotoDroppedOntoAnEmptyFrame) {
  m_view->Session().Placer().imagesFolder = m_work.File(QStringLiteral("images"));
  const QString file = m_work.File(QStringLiteral("dropped.jpg"));
  QImage picture(1800, 1200, QImage::Format_RGB32);
  picture.fill(QColor(40, 150, 90));
  ASSERT_TRUE(picture.save(file, "JPG"));
  auto* panel = dynamic_cast<CSubViewPhotoEdit*>(m_frame->SwitchView(CMainFrame::PhotoEdit));
  ASSERT_TRUE(panel);
  QApplication::processEvents();

  const struct {
    const char* name;
    bool letGo;
  } cases[] = {{"the selection let go", true}, {"the filled photo still selected", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_page = AddNewPage(PAGETYPE_SPREAD);  // each case on a spread of its own
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    QApplication::processEvents();
    auto frame = std::make_unique<CImageObj>();
    frame->m_dwImageType = IMAGETYPE_PHOTO;
    frame->m_rtLayout = frame->m_rtImage = RECT{300, 200, 800, 1100};
    frame->CreateEmptyBrush();
    auto* empty = static_cast<CImageObj*>(m_page->AddObject(std::move(frame)));
    CImageObj* earlier = AddLoadedPhoto(RECT{2000, 200, 3200, 1000});
    Click(Screen(2600, 600));
    ASSERT_EQ(Editor().EditLayout(), earlier);
    ASSERT_EQ(panel->WidthEdit()->text(), QStringLiteral("1200"));
    ASSERT_EQ(panel->HeightEdit()->text(), QStringLiteral("800"));
    if (c.letGo) {
      Click(Screen(1750, 1150));  // beside both
      ASSERT_EQ(Editor().EditLayout(), nullptr);
    }

    const std::size_t pages = Editor().Pages().size();
    m_prompter.Clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDropEvent drop(QPointF(Screen(550, 650)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    QApplication::processEvents();
    EXPECT_EQ(Editor().Pages().size(), pages) << "no spread is added";
    ASSERT_EQ(Editor().EditCartItem(), m_page);
    ASSERT_EQ(Editor().EditLayout(), empty) << "the frame the photo was dropped on is selected";
    ASSERT_FALSE(empty->m_strPath.isEmpty());
    EXPECT_TRUE(m_prompter.Messages().empty());
    EXPECT_EQ(panel->WidthEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(panel->HeightEdit()->text(), QStringLiteral("900"));
    ASSERT_TRUE(panel->CropButton()->isEnabled());

    QString cropped;
    WhenReady(
        [] { return ShownCropDlg() != nullptr; },
        [&] {
          cropped = ShownCropDlg()->m_strPath;
          OpenOverlay()->done(QDialog::Rejected);
        },
        [] {
          if (CTransparentDlg* overlay = OpenOverlay()) overlay->done(QDialog::Rejected);
        });
    QTest::mouseClick(panel->CropButton(), Qt::LeftButton);
    EXPECT_EQ(cropped, empty->m_strPath) << "トリミング opens on the dropped photo";
  }
}

// Wherever on an empty frame a photo is dropped -- its top, bottom, left
// and right parts, its middle, its corners (where a selected frame's close
// box and handles sit), the frame straight or turned -- that frame takes it,
// from the desktop or from the selection panel's photo list, with a photo
// selected further on or with nothing selected: no page is added and no
// other frame is filled. A drop beside a turned frame, inside its upright
// bounding box, is no drop onto it: the files go from the selected photo
// on, or with nothing selected into the page's first empty frame, and the
// list's photo becomes a free picture.
TEST_F(EditRoads, AnEmptyFrameTakesADropAnywhereOnIt) {
  Param().m_dwPageMax = 200;  // a spread of its own for every case
  const QString file = m_work.File(QStringLiteral("dropped.jpg"));
  {
    QImage picture(1200, 1600, QImage::Format_RGB32);
    picture.fill(QColor(40, 150, 90));
    ASSERT_TRUE(picture.save(file, "JPG"));
  }
  const QString folder = m_work.File(QStringLiteral("photos"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(file, folder + QStringLiteral("/listed.jpg")));
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), folder);
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), 0);
  auto* panel = dynamic_cast<CSubViewPhotoSelect*>(m_frame->SwitchView(CMainFrame::PhotoSelect));
  ASSERT_TRUE(panel);
  panel->OnTimer(ac::kSourceTimerLocal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->PhotoList()->GetItemCount() == 1; }, 30000));
  CPhotoListCtrl* list = panel->PhotoList();

  // The frame is 600 x 800 about (600, 600); where on it, in its own
  // coordinates from its centre (turned with it).
  const struct {
    const char* name;
    int u, v;
  } spots[] = {
      {"top", 0, -375},           {"bottom", 0, 375},        {"left", -275, 0},
      {"right", 275, 0},          {"middle", 0, 0},          {"top-left corner", -280, -380},
      {"top-right corner", 280, -380}, {"bottom-left corner", -280, 380}, {"bottom-right corner", 280, 380},
  };
  // Beside the frame turned by 30 degrees, inside its upright bounding box.
  const struct {
    const char* name;
    POINT at;
  } beside[] = {{"beside the turned frame's top-left", {160, 125}},
                {"beside the turned frame's bottom-right", {1040, 1075}}};
  struct Point {
    std::string name;
    POINT at;
    bool onIt;
  };

  enum class Road { Desktop, PhotoList };
  for (const Road road : {Road::Desktop, Road::PhotoList}) {
    for (const float angle : {0.0f, 30.0f}) {
      for (const bool selected : {true, false}) {
        std::vector<Point> points;
        for (const auto& s : spots) {
          POINT at{600 + s.u, 600 + s.v};
          RotatePoint(angle, 600, 600, &at);
          points.push_back({s.name, at, true});
        }
        if (angle != 0.0f)
          for (const auto& b : beside) points.push_back({b.name, b.at, false});
        for (const auto& [where, at, onIt] : points) {
          SCOPED_TRACE(std::string(road == Road::Desktop ? "a desktop file" : "the photo list's photo") + ", " +
                       (angle != 0.0f ? "turned frame, " : "straight frame, ") +
                       (selected ? "a photo selected, " : "nothing selected, ") + where);
          m_page = AddNewPage(PAGETYPE_SPREAD);
          ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
          QApplication::processEvents();
          // An empty frame before the dropped-on one in reading order (the
          // left half, higher up), then the frame, then a photo further on.
          const auto addFrame = [this](RECT rc, float turn) {
            auto frame = std::make_unique<CImageObj>();
            frame->m_dwImageType = IMAGETYPE_PHOTO;
            frame->m_rtLayout = frame->m_rtImage = rc;
            frame->m_fAngle = turn;
            frame->CreateEmptyBrush();
            return static_cast<CImageObj*>(m_page->AddObject(std::move(frame)));
          };
          CImageObj* first = addFrame(RECT{1200, 100, 1700, 400}, 0.0f);
          CImageObj* frame = addFrame(RECT{300, 200, 900, 1000}, angle);
          CImageObj* further = AddLoadedPhoto(RECT{2000, 200, 3200, 1000});
          if (selected) {
            Click(Screen(2600, 600));
            ASSERT_EQ(Editor().EditLayout(), further);
          } else {
            Click(Screen(1750, 1150));  // beside everything
            ASSERT_EQ(Editor().EditLayout(), nullptr);
          }
          const std::size_t pages = Editor().Pages().size();
          const std::size_t objects = m_page->m_ImageObjList.size();
          m_prompter.Clear();
          // The list's photo, placed by an earlier case, is used already: asked, it goes in again.
          const bool used = road == Road::PhotoList && list->GetItem(0)->m_nUseCount > 0;
          if (used) m_prompter.QueueAnswer(ac::IDYES);
          if (road == Road::Desktop) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            QDropEvent drop(QPointF(Screen(at.x, at.y)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject*>(m_view)->event(&drop);
            ASSERT_TRUE(drop.isAccepted());
          } else {
            // what the view's drop of the list's rows runs
            list->SetSelected(0, true);
            list->AddPhoto(Screen(at.x, at.y));
          }
          QApplication::processEvents();
          std::vector<ac::ScriptedPrompter::Shown> shown = m_prompter.Messages();
          if (used && !shown.empty() && shown.front().text == LoadFormatString(191, 1, QStringLiteral("listed.jpg\n")))
            shown.erase(shown.begin());
          EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
          EXPECT_TRUE(further->m_strPath.endsWith(QStringLiteral("photo.jpg")));
          if (onIt) {
            EXPECT_FALSE(frame->m_strPath.isEmpty()) << "the frame dropped on takes the photo";
            EXPECT_TRUE(first->m_strPath.isEmpty());
            EXPECT_EQ(Editor().Pages().size(), pages) << "no spread is added";
            EXPECT_EQ(m_page->m_ImageObjList.size(), objects) << "no free picture is added";
            EXPECT_EQ(Editor().EditCartItem(), m_page) << "the view stays";
          } else {
            EXPECT_TRUE(frame->m_strPath.isEmpty()) << "a drop beside the frame is not a drop onto it";
            if (road == Road::PhotoList)
              EXPECT_EQ(m_page->m_ImageObjList.size(), objects + 1) << "a free picture where it was dropped";
            else if (selected)
              EXPECT_EQ(Editor().Pages().size(), pages + 1) << "filled from the selected photo on";
            else
              EXPECT_FALSE(first->m_strPath.isEmpty()) << "filled from the page's first empty frame";
          }
        }
      }
    }
  }
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
}

TEST_F(EditRoads, CornerHandleResizesThePhotoAndANoOpRecordsNothing) {
  CImageObj* photo = AddLoadedPhoto(RECT{600, 300, 1800, 1100});
  Click(Screen(1200, 700));
  ASSERT_EQ(Editor().EditLayout(), photo);
  const size_t before = UndoCount();
  const RECT start = photo->m_rtLayout;
  // the resize handle sits on the frame's bottom-right corner
  const QPoint corner = Screen(start.right, start.bottom) - QPoint(2, 2);
  // a press and release on the handle without moving changes nothing and records nothing
  Drag(corner, corner);
  EXPECT_EQ(photo->m_rtLayout, start);
  EXPECT_EQ(UndoCount(), before);
  // dragged inwards: a smaller frame, one resize step
  Drag(corner, corner - QPoint(60, 40));
  EXPECT_LT(photo->m_rtLayout.Width(), start.Width());
  EXPECT_LT(photo->m_rtLayout.Height(), start.Height());
  EXPECT_EQ(photo->m_rtLayout.left, start.left);
  EXPECT_EQ(photo->m_rtLayout.top, start.top);
  ASSERT_EQ(UndoCount(), before + 1);
  EXPECT_EQ(Editor().UndoLists().UndoActions().back()->Id(), ac::CommandId::Resize);
  // and back out again
  const RECT smaller = photo->m_rtLayout;
  const QPoint corner2 = Screen(smaller.right, smaller.bottom) - QPoint(2, 2);
  Drag(corner2, corner2 + QPoint(30, 20));
  EXPECT_GT(photo->m_rtLayout.Width(), smaller.Width());
  EXPECT_EQ(UndoCount(), before + 2);
  Editor().Undo();
  EXPECT_EQ(photo->m_rtLayout, smaller);
}

TEST_F(EditRoads, SpineTitleOfANewBookOpensItsEditorAndTakesTheTyping) {
  CCartItem* cover = AddNewPage(PAGETYPE_FRONT_COVER);
  auto owned = Editor().TakePageAt(Editor().Pages().size() - 1);  // the cover goes first
  Editor().PutPage(0, std::move(owned));
  cover->m_nSpineWidthEdit = cover->m_nSpineWidthOrg = 120;
  ASSERT_TRUE(IsRectEmpty(cover->m_Title.m_rtText));  // a new book's title has no box yet
  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  const int W = Editor().Frame().Width(), H = Editor().Frame().Height();
  Click(Screen(W / 2, H / 2));  // on the spine
  ASSERT_EQ(Editor().EditText(), &cover->m_Title);
  CRichEditCtrlExWnd* input = m_view->TextEditor().Control();
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  // over the spine strip, within the page's height
  const QRect box = input->geometry();
  EXPECT_GT(box.width(), 0);
  EXPECT_GT(box.height(), 0);
  EXPECT_TRUE(box.contains(Screen(W / 2, H / 2)));
  QTest::keyClicks(input, QStringLiteral("Spine"));
  QTest::keyClick(input, Qt::Key_Return);  // Enter ends the title
  QApplication::processEvents();
  EXPECT_FALSE(m_view->IsTextEditorVisible());
  CRichEditCtrlEx engine;
  engine.SetRTF(cover->m_Title.m_strRTF);
  EXPECT_EQ(engine.GetRTF(SF_TEXT), QStringLiteral("Spine"));
  EXPECT_FALSE(IsRectEmpty(cover->m_Title.m_rtText));
  ASSERT_GE(UndoCount(), 1u);
  Editor().Undo();
  EXPECT_TRUE(cover->m_Title.m_strRTF.isEmpty());
}

TEST_F(EditRoads, ATextTurnedNearTheEdgeStaysInsideThePage) {
  CSubViewTextEdit* panel = TextPanel();
  ASSERT_TRUE(panel);
  CTextObj* text = AddFromPanel(panel, QStringLiteral("A long line of text for the page"));
  ASSERT_TRUE(text);
  ASSERT_EQ(Editor().EditText(), text);
  // the safe area: 47 inside the bleed
  RECT bleed;
  GetBleedRect(0, PAGETYPE_SPREAD, 0, 1.0f, &bleed);
  const RECT& f = Editor().Frame();
  const RECT safe{bleed.left + 47, bleed.top + 47, f.Width() - bleed.right - 47, f.Height() - bleed.bottom - 47};
  EXPECT_EQ(text->m_rtText.left, safe.left);  // a new text starts at the safe area's top-left
  EXPECT_EQ(text->m_rtText.top, safe.top);
  const RECT before = text->m_rtText;
  ASSERT_GT(before.Width(), before.Height());
  QTest::mouseClick(panel->Button(ac::kTextRotate), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(text->m_fAngle, 90.0f);
  // turned a quarter about its centre, the text's box is its rectangle with the sides exchanged
  const int cx = (text->m_rtText.left + text->m_rtText.right) / 2, cy = (text->m_rtText.top + text->m_rtText.bottom) / 2;
  const int w = text->m_rtText.Width(), h = text->m_rtText.Height();
  EXPECT_EQ(w, before.Width());  // moved, not resized
  EXPECT_GE(cx - h / 2, safe.left - 1);
  EXPECT_GE(cy - w / 2, safe.top - 1);
  EXPECT_LE(cy + w / 2, safe.bottom + 1);
  // one undo step takes back the turn and the move together
  Editor().Undo();
  EXPECT_EQ(text->m_fAngle, 0.0f);
  EXPECT_EQ(text->m_rtText, before);
}

TEST_F(EditRoads, TheFontBoxOffersVerticalFacesForTheSelectedText) {
  CSubViewTextEdit* panel = TextPanel();
  ASSERT_TRUE(panel);
  CTextObj* text = AddFromPanel(panel, QStringLiteral("縦書きの題"));
  ASSERT_TRUE(text);
  CGroupComboBox* fonts = panel->FontCombo();
  int vertical = -1;
  for (int row = 0; row < fonts->count() && vertical < 0; ++row)
    if (fonts->itemText(row).startsWith(u'@')) vertical = row;
  ASSERT_GE(vertical, 0) << "no face for vertical writing in the font box";
  const QString face = fonts->itemText(vertical);
  emit fonts->activated(vertical);
  QApplication::processEvents();
  CRichEditCtrlEx engine;
  engine.SetRTF(text->m_strRTF);
  engine.SetSel(0, -1);
  EXPECT_EQ(engine.GetSelectionCharFormat().szFaceName, face);
}

// The face of each character of a text, as stored.
std::vector<QString> FacesOf(const QString& rtf) {
  CRichEditCtrlEx engine;
  engine.SetRTF(rtf);
  std::vector<QString> faces;
  for (int i = 0; i < engine.GetTextLength(); ++i) faces.push_back(engine.Document().FormatAt(i).szFaceName);
  return faces;
}

// A face chosen in the text panel goes where the panel shows it goes. Just
// added from the panel, the text is selected and no in-place editor is open:
// the face is the whole text's, one undo step. Typed on the page, the text is
// in the in-place editor, and the panel formats what the editor shows (its
// field and add button wait, so no second text is added meanwhile): the face
// goes to the editor's selection, with nothing selected the word at the
// caret, and the edit is one step when it ends.
TEST_F(EditRoads, AFaceChosenInThePanelGoesWhereThePanelShowsIt) {
  CSubViewTextEdit* panel = TextPanel();
  ASSERT_TRUE(panel);
  CGroupComboBox* fonts = panel->FontCombo();
  const auto rowOf = [fonts](const QString& face) {
    for (int row = 0; row < fonts->count(); ++row)
      if (fonts->itemText(row) == face && fonts->GetFontInfoAt(row)) return row;
    return -1;
  };
  const QString serif = QStringLiteral("DejaVu Serif"), sans = QStringLiteral("DejaVu Sans");
  ASSERT_GE(rowOf(serif), 0);
  ASSERT_GE(rowOf(sans), 0);
  const QString kyoto = QString::fromUtf8("Kyoto 京都 2026");

  // Added from the panel.
  CTextObj* added = AddFromPanel(panel, kyoto);
  ASSERT_TRUE(added);
  ASSERT_EQ(Editor().EditText(), added);
  ASSERT_FALSE(m_view->IsTextEditorVisible()) << "adding opens no in-place editor";
  const QString before = FacesOf(added->m_strRTF).front();
  ASSERT_NE(before, serif);
  const size_t steps = UndoCount();
  emit fonts->activated(rowOf(serif));
  QApplication::processEvents();
  EXPECT_EQ(FacesOf(added->m_strRTF), std::vector<QString>(size_t(kyoto.size()), serif)) << "the whole text";
  EXPECT_EQ(UndoCount(), steps + 1);

  // Typed on the page: a click on empty page space in text mode opens the editor for a new text.
  Editor().ReleaseSelect();
  ASSERT_TRUE(TextPanel());
  const RECT& f = Editor().Frame();
  Click(Screen(f.Width() * 3 / 4, f.Height() / 2));
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  fprintf(stderr, "DBG after click field=%d add=%d font=%d\n", panel->TextField()->isEnabled(), panel->Button(ac::kTextAdd)->isEnabled(), fonts->isEnabled());
  QTest::keyClicks(editor, QStringLiteral("Kyoto "));
  fprintf(stderr, "DBG after type field=%d add=%d font=%d\n", panel->TextField()->isEnabled(), panel->Button(ac::kTextAdd)->isEnabled(), fonts->isEnabled());
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("京都"));
  QApplication::sendEvent(editor, &commit);
  QTest::keyClicks(editor, QStringLiteral(" 2026"));
  QApplication::processEvents();
  ASSERT_EQ(editor->toPlainText(), kyoto);
  EXPECT_EQ(panel->TextField()->toPlainText(), kyoto) << "the field shows what is typed";
  EXPECT_FALSE(panel->TextField()->isEnabled()) << "the field waits while the editor is open";
  EXPECT_FALSE(panel->Button(ac::kTextAdd)->isEnabled()) << "no second text while this one is typed";
  EXPECT_TRUE(fonts->isEnabled()) << "the panel formats what is typed";
  const size_t typedSteps = UndoCount();
  emit fonts->activated(rowOf(sans));
  QApplication::processEvents();
  EXPECT_EQ(UndoCount(), typedSteps) << "nothing recorded while the editor is open";
  m_view->EndTextEdit();
  ASSERT_EQ(m_page->m_TextObjList.size(), 2u) << "the added text and the typed one";
  const CTextObj* typed = m_page->m_TextObjList.back().get();
  const std::vector<QString> faces = FacesOf(typed->m_strRTF);
  ASSERT_EQ(faces.size(), size_t(kyoto.size()));
  for (int i = 0; i < kyoto.size(); ++i)
    EXPECT_EQ(faces[size_t(i)] == sans, i >= kyoto.indexOf(QStringLiteral("2026"))) << "character " << i;
  EXPECT_EQ(UndoCount(), typedSteps + 1);
  EXPECT_EQ(FacesOf(added->m_strRTF), std::vector<QString>(size_t(kyoto.size()), serif)) << "the added text kept its face";
}

TEST_F(EditRoads, TheOrderButtonFollowsThePageCountAtADeletion) {
  Param().m_dwPageMin = 6;
  AddNewPage(PAGETYPE_SPREAD);
  AddNewPage(PAGETYPE_SPREAD);  // 3 spreads: 6 pages
  CMainControlView* bar = m_frame->MainControlView();
  bar->SetControlState(0);
  CxSkinButton* order = bar->Button(ac::IDC_BUTTON_MAKEBOOK);
  auto* pages = dynamic_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(pages);
  ASSERT_EQ(Editor().GetPageCount(), 6);
  order->setEnabled(true);
  QTest::mouseClick(pages->DeleteButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Editor().GetPageCount(), 4);
  EXPECT_FALSE(order->isEnabled());  // below the minimum: the book cannot be ordered
  QTest::mouseClick(pages->AddButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Editor().GetPageCount(), 6);
  EXPECT_TRUE(order->isEnabled());
}
