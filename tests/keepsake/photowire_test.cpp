// The photo pieces joined into the running editor view, offscreen: the
// picker opened from the editor places its photos into the empty frames in
// reading order; the layout panel's strip replaces the page's layout in one
// undo step; the frame panel's mask page puts a mask on the selected photo;
// the selection panel's list places a photo and keeps its use count; the page
// thumbnail list is dark while a photo is cropped.
#include "keepsake/EditorDialogs.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/PanelWiring.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/FramePanel.h"
#include "panels/FrameSubViewMask.h"
#include "panels/LayoutPanel.h"
#include "panels/ThumbCells.h"
#include "panels/PanelHub.h"
#include "panels/PhotoSelectPanel.h"
#include "panels/TemplateListCtrl.h"
#include "photos/window/AddImageDlg.h"
#include "photos/window/BaseFrame.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/MaskList.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/xml/XML.h"
#include "tests/editor/EditorProbe.h"
#include "tests/editor/SessionFakes.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"
#include "ui/skin/BalloonMsg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ac::test::FixturePath;

// An editor view over one spread with empty frames, its work copies in a
// folder of the test (set up as the other editor view tests are).
class PhotoWire : public ac::test::EditViewFixture {
protected:
  PhotoWire() { m_param.m_dwPageMax = 4; }
  void SetUp() override {
    EditViewFixture::SetUp();
    m_view->Session().Placer().imagesFolder = m_work.File(QStringLiteral("images"));
  }
  // A spread with empty frames at the given rectangles (in this order in its list).
  CCartItem* AddSpread(const std::vector<RECT>& frames) {
    auto page = ac::test::EditorOf(m_view->Session()).NewPage();
    for (const RECT& rc : frames) {
      auto frame = std::make_unique<CImageObj>();
      frame->m_dwImageType = IMAGETYPE_PHOTO;
      frame->m_rtLayout = frame->m_rtImage = rc;
      m_frames.push_back(static_cast<CImageObj*>(page->AddObject(std::move(frame))));
    }
    CCartItem* raw = page.get();
    ac::test::EditorOf(m_view->Session()).PutPage(ac::test::EditorOf(m_view->Session()).Pages().size(), std::move(page));
    ac::test::EditorOf(m_view->Session()).OnUserSelectPage(raw);
    return raw;
  }
  // Photos named as given, copies of one RGB fixture, in a folder of their own.
  QString PhotoFolder(const QStringList& names) {
    const QString folder = m_work.File(QStringLiteral("photos"));
    QDir().mkpath(folder);
    for (const QString& name : names) {
      EXPECT_TRUE(QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), m_work.File(QStringLiteral("photos/") + name)));
    }
    return folder;
  }
  static QString NameOf(const CImageObj* obj) { return QFileInfo(obj->m_strFilePath).fileName(); }
  // The picker, once shown, lists the folder and places every photo of it
  // (count of them), sorted by name.
  void ChooseAllInPicker(const QString& folder, int count) {
    m_view->Dialogs().m_onPickerShown = [folder, count](CAddImageDlg& dlg) {
      QTimer::singleShot(0, &dlg, [&dlg, folder, count] {
        CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
        QSignalSpy finished(list, &CListCtrlEx::thumbnailsFinished);
        dlg.Frame(CAddImageDlg::kSourceLocal)->OnSelChanged(folder);
        ASSERT_TRUE(finished.wait(60000));
        dlg.SetSortMode(0);
        QStringList listed;
        for (int i = 0; i < list->GetItemCount(); ++i) listed << list->GetItem(i)->m_szFileName;
        ASSERT_EQ(list->GetItemCount(), count) << listed.join(u',').toStdString();
        for (int i = 0; i < list->GetItemCount(); ++i) list->ClickItem(i, false);
        QStringList chosen;
        for (const CPhotoItem& item : dlg.Strip().Items()) chosen << item.m_szFileName;
        ASSERT_EQ(dlg.Strip().Count(), count) << chosen.join(u',').toStdString();
        EXPECT_TRUE(dlg.Apply(0));
      });
    };
  }
  // Each of the refused photos of the folder told once, by text 126 and its
  // path, and nothing else.
  void ExpectEachRefusedOnce(const QString& folder, const QStringList& refused) {
    const auto messages = m_prompter.Messages();
    EXPECT_EQ(messages.size(), size_t(refused.size()));
    for (const QString& name : refused) {
      const auto told = std::count_if(messages.begin(), messages.end(), [&](const ac::ScriptedPrompter::Shown& m) {
        return m.text.startsWith(LoadFormatString(126)) && m.text.endsWith(u'(' + folder + u'/' + name + u')');
      });
      EXPECT_EQ(told, 1) << name.toStdString();
    }
  }

  ac::test::TempFolder m_work;
  std::vector<CImageObj*> m_frames;
  // The main window the session asks, in place of the program's (it outlives the view).
  ac::test::RecordingMainWindow m_window;
};

TEST_F(PhotoWire, PickerPhotosFillTheEmptyFramesInReadingOrder) {
  // Listed right-top, left-bottom, left-top: the reading order is the left
  // half first, top to bottom, so left-top, left-bottom, right-top.
  AddSpread({RECT{2200, 200, 2800, 500}, RECT{300, 700, 900, 1000}, RECT{300, 200, 900, 500}});
  const QString folder = PhotoFolder({QStringLiteral("c.jpg"), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  bool shown = false;
  ac::PickerRequest asked;
  m_view->Dialogs().m_onPickerShown = [&](CAddImageDlg& dlg) {
    shown = true;
    EXPECT_EQ(dlg.m_nPageFreeFrames, 3);
    EXPECT_EQ(dlg.m_nPageLimit, 32);
    QTimer::singleShot(0, &dlg, [&dlg, folder] {
      CListCtrlEx* list = dlg.Frame(CAddImageDlg::kSourceLocal)->PhotoList();
      QSignalSpy finished(list, &CListCtrlEx::thumbnailsFinished);
      dlg.Frame(CAddImageDlg::kSourceLocal)->OnSelChanged(folder);
      ASSERT_TRUE(finished.wait(60000));
      dlg.SetSortMode(0);  // name ascending: the order the editor receives
      for (int i = list->GetItemCount() - 1; i >= 0; --i) list->ClickItem(i, false);  // ticked c, b, a
      ASSERT_EQ(dlg.Strip().Count(), 3);
      EXPECT_TRUE(dlg.Apply(0));
    });
  };
  m_view->Session().SetMainWindow(&m_window);
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  ASSERT_TRUE(shown);
  EXPECT_EQ(NameOf(m_frames[2]), QStringLiteral("a.jpg"));
  EXPECT_EQ(NameOf(m_frames[1]), QStringLiteral("b.jpg"));
  EXPECT_EQ(NameOf(m_frames[0]), QStringLiteral("c.jpg"));
  for (const CImageObj* frame : m_frames) {
    EXPECT_TRUE(frame->m_strPath.startsWith(m_work.File(QStringLiteral("images"))));
    EXPECT_GT(QFileInfo(frame->m_strPath).size(), 0);
  }
  EXPECT_EQ(ac::test::GroupHeads(ac::test::EditorOf(m_view->Session())), 1) << "one undo step for the whole choice";
  EXPECT_EQ(m_window.photoPanelTimer, 2) << "the selection panel shows the local folder afterwards";
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// Pictures cut short (a copy broken off, a card pulled out) chosen in the
// picker with a whole photo: each cut one is refused with text 126 naming it,
// leaves nothing in the work folder, and the whole photo is placed. A PNG
// copied as it is, a camera-sized PNG made smaller for the book and a BMP
// alike.
TEST_F(PhotoWire, PickerRefusesPicturesCutShortAndPlacesTheRest) {
  AddSpread({RECT{300, 200, 900, 500}, RECT{300, 700, 900, 1000}, RECT{2200, 200, 2800, 500},
             RECT{2200, 700, 2800, 1000}});
  const QString folder = PhotoFolder({QStringLiteral("a.jpg")});
  // Half of each file: the thumbnails show the rows they hold.
  const auto cut = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
  const auto saved = [](const char* format) {
    QImage image(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * x + y * 13) % 256, (x * y) % 256));
    return ac::test::Encoded(image, format);
  };
  const QStringList refused = {QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.bmp")};
  const QByteArray files[] = {cut(saved("PNG")), cut(ac::test::FlatPng(8000, 5400, QColor(30, 160, 60))),
                              cut(saved("BMP"))};
  for (int i = 0; i < refused.size(); ++i)
    ASSERT_TRUE(ac::test::WriteFile(folder + u'/' + refused[i], files[i]));
  ChooseAllInPicker(folder, 4);
  m_view->Session().SetMainWindow(&m_window);
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  QStringList placed;
  for (const CImageObj* frame : m_frames)
    if (!frame->m_strPath.isEmpty()) placed << NameOf(frame);
  EXPECT_EQ(placed, QStringList{QStringLiteral("a.jpg")});
  // One work copy, the whole photo's.
  const QStringList copies = QDir(m_work.File(QStringLiteral("images"))).entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
  EXPECT_TRUE(copies[0].endsWith(QStringLiteral(".jpg")));
  // Each cut picture told once, by text 126 and its path.
  ExpectEachRefusedOnce(folder, refused);
}

// PNG pictures whose chunks are all whole but whose picture data end early
// (a writer that stopped, its file closed properly) chosen beside a whole
// photo: one made smaller for the book is refused by its decode (126 naming
// it); one copied as it is passes its copy, is placed as far as its rows go
// and is told cut once, by the name the customer chose it by (never the
// work copy's); the whole photo is placed.
TEST_F(PhotoWire, PicturesWhoseDataEndEarlyAreToldByTheirOwnNames) {
  AddSpread({RECT{300, 200, 900, 500}, RECT{300, 700, 900, 1000}, RECT{2200, 200, 2800, 500}});
  const QString folder = PhotoFolder({QStringLiteral("a.jpg")});
  const QColor green(30, 160, 60);
  ASSERT_TRUE(ac::test::WriteFile(folder + QStringLiteral("/b.png"), ac::test::FlatPng(800, 600, green, true, false, 300)));
  ASSERT_TRUE(ac::test::WriteFile(folder + QStringLiteral("/c.png"), ac::test::FlatPng(6000, 4000, green, true, false, 1000)));
  ChooseAllInPicker(folder, 3);
  m_view->Session().SetMainWindow(&m_window);
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  QApplication::processEvents();
  QStringList placed;
  for (const CImageObj* frame : m_frames)
    if (!frame->m_strPath.isEmpty()) placed << NameOf(frame);
  EXPECT_EQ(placed, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.png")}));
  const auto messages = m_prompter.Messages();
  std::string told;
  for (const auto& m : messages) told += m.text.toStdString() + "\n";
  ASSERT_EQ(messages.size(), 2u) << told;
  EXPECT_TRUE(messages[0].text.startsWith(LoadFormatString(126)) && messages[0].text.endsWith(u"/c.png)")) << told;
  EXPECT_EQ(messages[1].text, LoadFormatString(64110, QStringLiteral("b.png"))) << told;
  // No message names a work copy.
  const QStringList copies = QDir(m_work.File(QStringLiteral("images"))).entryList(QDir::Files);
  for (const auto& m : messages)
    for (const QString& copy : copies) EXPECT_FALSE(m.text.contains(copy)) << told;
}

// JPEG files cut short (a camera photo broken off at half its bytes) chosen
// beside whole ones: each is refused with text 126 naming it, whichever road
// its copy takes (a camera-sized one made smaller for the book, a smaller one
// copied as it is, progressive or turned by its EXIF orientation), and so is
// a camera-sized BMP cut short made smaller; nothing of theirs stays in the
// work folder. A whole JPEG with bytes after its end (a phone's video) and a
// whole camera-sized one are placed.
TEST_F(PhotoWire, PickerRefusesJpegsCutShortAndPlacesTheRest) {
  std::vector<RECT> frames;
  for (int x : {300, 700, 2200, 2600})
    for (int y : {200, 700}) frames.push_back(RECT{x, y, x + 300, y + 300});
  AddSpread(frames);
  const QString folder = PhotoFolder({QStringLiteral("a.jpg")});
  const auto cut = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
  const QByteArray camera = ac::test::MakeJpeg({.width = 4000, .height = 3000, .photo = true});
  const QByteArray small = ac::test::MakeJpeg({.width = 1200, .height = 900, .photo = true});
  QImage picture(4000, 3000, QImage::Format_RGB32);
  picture.fill(qRgb(30, 160, 60));
  struct File {
    const char* name;
    QByteArray bytes;
    bool whole;
  } files[] = {
      {"b.jpg", cut(camera), false},
      {"c.jpg", cut(small), false},
      {"d.jpg", cut(ac::test::MakeJpeg({.width = 1200, .height = 900, .progressive = true, .photo = true})), false},
      {"e.jpg", cut(ac::test::WithExif(small, {{"Exif.Image.Orientation", "6"}})), false},
      {"f.jpg", small + QByteArray(4096, 'v'), true},
      {"g.jpg", camera, true},
      {"h.bmp", cut(ac::test::Encoded(picture, "BMP")), false},
  };
  QStringList whole = {QStringLiteral("a.jpg")}, refused;
  for (const File& f : files) {
    const QString name = QString::fromLatin1(f.name);
    ASSERT_TRUE(ac::test::WriteFile(folder + u'/' + name, f.bytes));
    (f.whole ? whole : refused) << name;
  }
  ChooseAllInPicker(folder, int(std::size(files)) + 1);
  m_view->Session().SetMainWindow(&m_window);
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  QStringList placed;
  for (const CImageObj* frame : m_frames)
    if (!frame->m_strPath.isEmpty()) placed << NameOf(frame);
  placed.sort();
  EXPECT_EQ(placed, whole);
  // The work copies are the whole photos' alone.
  const QStringList copies = QDir(m_work.File(QStringLiteral("images"))).entryList(QDir::Files);
  EXPECT_EQ(copies.size(), whole.size()) << copies.join(u',').toStdString();
  // Each cut picture told once, by text 126 and its path.
  ExpectEachRefusedOnce(folder, refused);
}

TEST_F(PhotoWire, CancelledPickerPlacesNothing) {
  AddSpread({RECT{300, 200, 900, 500}});
  m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty());
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty());
}

// A tip stands on the editor window when the picker opens over it (the
// editor's first tips come up on their own): Esc on the picker, the only way
// back without a title bar, ends it as a cancel, and the picker has the
// keyboard from the start.
TEST_F(PhotoWire, EscapeEndsThePickerOpenedUnderATip) {
  AddSpread({RECT{300, 200, 900, 500}});
  ASSERT_NE(ShowBalloonMsg(LoadFormatString(527), QStringLiteral("IDC_LIST_PHOTO"), m_view, m_view, false), nullptr);
  bool active = false;
  bool ended = false;
  m_view->Dialogs().m_onPickerShown = [&](CAddImageDlg& dlg) {
    QTimer::singleShot(0, &dlg, [&] {
      active = QTest::qWaitForWindowActive(&dlg);
      QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
      ended = !dlg.isVisible();
      if (!ended) dlg.reject();  // let the test go on
    });
  };
  m_view->Session().Placer().PhotoSelect(nullptr, nullptr);
  ac::skin::CloseBalloonMsg();
  EXPECT_TRUE(active);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty());
  EXPECT_TRUE(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty());
}

TEST_F(PhotoWire, LayoutChosenInTheLayoutPanelReplacesThePageInOneStep) {
  AddSpread({RECT{300, 200, 900, 500}});
  const QString copy = m_work.File(QStringLiteral("Layout_new.xml"));
  ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("service/photobook/xml/Layout_new.xml")), copy));
  CSubViewLayout panel;
  panel.SetEditCommands(&m_view->Session());
  panel.m_isOnline = [] { return false; };
  panel.m_strLocalCopy = copy;
  panel.resize(900, 106);
  panel.show();
  panel.LoadTemplateData();
  CTemplateListCtrl* strip = panel.TemplateList();
  ASSERT_EQ(strip->count(), 6);
  ASSERT_TRUE(strip->HasPictures());
  // the two-frame layout, clicked in the strip
  QListWidgetItem* two = strip->item(1);
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(two).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().empty(); }, 30000));
  CCartItem* page = ac::test::EditorOf(m_view->Session()).EditCartItem();
  ASSERT_EQ(page->m_ImageObjList.size(), 2u);
  EXPECT_EQ(ac::test::GroupHeads(ac::test::EditorOf(m_view->Session())), 1);
  // undone in one step: the one frame of before
  ac::test::EditorOf(m_view->Session()).Undo();
  EXPECT_EQ(page->m_ImageObjList.size(), 1u);
}

TEST_F(PhotoWire, MaskChosenInTheFramePanelGoesOnTheSelectedPhoto) {
  AddSpread({RECT{300, 200, 900, 500}});
  CSubViewFrame panel;
  ac::WireFramePanel(&panel, [this] { return ac::FrameMaskSource{&m_view->MaskPanel(), m_view->Session().DefaultParam()}; });
  panel.resize(900, 106);
  panel.show();
  auto* page = dynamic_cast<CFrameSubViewMask*>(panel.GetSubView());
  ASSERT_NE(page, nullptr) << "the frame panel hosts the mask page";
  CXML xml(FixturePath(QStringLiteral("service/photobook/xml/Stencilpack.xml")), 1);
  ASSERT_TRUE(xml.m_bLoadStatus);
  int count = 0;
  std::vector<ST_XML_MASK_GROUP> groups = GetMaskData(xml, &count);
  ASSERT_FALSE(groups.empty());
  const ac::MaskItem mask = ac::MaskItems(groups[0])[2];
  page->SetMaskGroups(std::move(groups));

  // without a selected photo nothing changes
  ac::test::EditorOf(m_view->Session()).SetEditLayout(nullptr);
  page->OnUserSetMask(mask);
  EXPECT_EQ(m_frames[0]->m_dwMaskIndex, 0u);

  ac::test::EditorOf(m_view->Session()).SetEditLayout(m_frames[0]);
  page->OnUserSetMask(mask);
  EXPECT_EQ(m_frames[0]->m_dwMaskIndex, std::uint32_t(mask.nResourceID));
  EXPECT_EQ(ac::test::GroupHeads(ac::test::EditorOf(m_view->Session())), 1);

  // the selected photo's outline shows on the page, held within its bounds
  m_frames[0]->m_nLineStyle = 2;
  m_frames[0]->m_nLinePos = 1;
  m_frames[0]->m_crLineColor = 0x0088FF;
  m_frames[0]->m_fLineDepth = 12.0f;
  m_frames[0]->m_fLinePadding = 5000.0f;
  panel.SetLineInfo(m_frames[0]);
  const ac::OutlineValues shown = page->Outline();
  EXPECT_EQ(shown.lineStyle, 2);
  EXPECT_EQ(shown.linePos, 1);
  EXPECT_EQ(shown.lineColor, COLORREF(0x0088FF));
  EXPECT_EQ(shown.lineDepth, 12.0f);
  EXPECT_EQ(shown.linePadding, ac::kMaxOutlineValue);
}

TEST_F(PhotoWire, SelectionListPlacesAPhotoAndCountsItsUse) {
  AddSpread({});
  const QString folder = PhotoFolder({QStringLiteral("a.jpg")});
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), folder);
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), 0);
  CSubViewPhotoSelect panel;
  panel.SetEditCommands(&m_view->Session());
  ac::WirePhotoPanel(&panel, &m_view->PhotoPort());
  ac::PanelHub hub([&](int index) -> QWidget* { return index == ac::kPanelPhotoSelect ? &panel : nullptr; });
  m_view->Session().SetPanels(&hub);
  panel.resize(900, 106);
  panel.show();
  panel.OnTimer(ac::kSourceTimerLocal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.PhotoList()->GetItemCount() == 1; }, 30000));
  CPhotoListCtrl* list = panel.PhotoList();
  EXPECT_EQ(list->GetItem(0)->m_nUseCount, 0);

  // a double-click hands the photo to the editor: a free picture on the page
  list->SetSelected(0, true);
  const ac::PlaceOutcome outcome = list->AddPhoto(std::nullopt);
  EXPECT_EQ(outcome.added, 1);
  CCartItem* page = ac::test::EditorOf(m_view->Session()).EditCartItem();
  ASSERT_EQ(page->m_ImageObjList.size(), 1u);
  const CImageObj* placed = page->m_ImageObjList.front().get();
  EXPECT_EQ(NameOf(placed), QStringLiteral("a.jpg"));
  EXPECT_EQ(panel.Items()[0].m_nUseCount, 1);
  EXPECT_EQ(list->GetItem(0)->m_nUseCount, 1) << "the list's badge follows";

  // undone: the photo is off the page again; taken off once more, the count stays at 0
  CObjControl record;
  CObjControl::Copy(placed, &record, true);
  ac::test::EditorOf(m_view->Session()).Undo();
  EXPECT_EQ(list->GetItem(0)->m_nUseCount, 0);
  m_view->Session().UpdatePhotoUseCount(record, false);
  EXPECT_EQ(list->GetItem(0)->m_nUseCount, 0);
  EXPECT_EQ(panel.Items()[0].m_nUseCount, 0);
  m_view->Session().SetPanels(nullptr);
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
}

TEST_F(PhotoWire, ThumbnailListIsDarkWhileACropRuns) {
  AddSpread({RECT{300, 200, 900, 500}});
  CThumbListCtrl thumbs(m_view, m_view->Session());
  m_view->SetThumbList(&thumbs);
  CImageObj* photo = m_frames[0];
  const QString copy = m_work.File(QStringLiteral("photo.jpg"));
  ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), copy));
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  ASSERT_EQ(photo->SetBitmap(&ac::test::EditorOf(m_view->Session()), 0, 0, copy, f.Width(), f.Height(), nullptr, 0, 0, 0, 0), 1);
  ac::test::EditorOf(m_view->Session()).SetEditLayout(photo);
  auto base = [&] { return thumbs.viewport()->palette().brush(QPalette::Base).color(); };
  // the crop dialog the view runs: the list's colour while it stands, then closed
  QColor during;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      during = base();
      watch.stop();
      modal->close();
    }
  });
  watch.start();
  m_view->Session().Crop();
  EXPECT_EQ(during, QColor(6, 6, 6));
  EXPECT_EQ(base(), QColor(242, 242, 242));
  m_view->SetThumbList(nullptr);
}

}  // namespace
