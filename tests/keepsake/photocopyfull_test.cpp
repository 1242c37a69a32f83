// Photos put into the book when the disk of the work folder is full, on
// every road a photo takes into the editor view: files dropped from the
// desktop onto a frame (one or several), the selection list's photos dropped
// into an empty frame, and the selection list's photos added with a
// double-click. Each road says once that the disk is full, names the folder
// the copies go to and that the book is kept; it never blames the photo, and
// it leaves nothing on the page, in the undo list or half written in the
// folder, even where a settings file found no room before the copy. With
// room again the same photo goes in.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/PanelWiring.h"
#include "panels/PanelHub.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/SessionSetUp.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ac::test::FixturePath;

class PhotoCopyFull : public ac::test::EditViewFixture {
protected:
  PhotoCopyFull() { m_param.m_dwPageMax = 4; }
  void SetUp() override {
    EditViewFixture::SetUp();
    // the copies go where the program puts them: the images folder of the work folder
    m_view->Session().Placer().imagesFolder.clear();
    auto page = Editor().NewPage();
    for (int x : {300, 1100, 2200}) {
      auto frame = std::make_unique<CImageObj>();
      frame->m_dwImageType = IMAGETYPE_PHOTO;
      frame->m_rtLayout = frame->m_rtImage = RECT{x, 300, x + 600, 900};
      m_frames.push_back(static_cast<CImageObj*>(page->AddObject(std::move(frame))));
    }
    Editor().PutPage(Editor().Pages().size(), std::move(page));
    Editor().OnUserSelectPage(Editor().Pages().front().get());
    m_photos = m_tmp.File(QStringLiteral("photos"));
    QDir().mkpath(m_photos);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
      ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("drops/rgb.jpg")), m_photos + u'/' + QLatin1String(name)));
  }
  void TearDown() override {
    if (m_panel) m_view->Session().SetPanels(nullptr);
    m_hub.reset();
    m_panel.reset();
    SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
    EditViewFixture::TearDown();
  }
  QString Photo(const char* name) const { return m_photos + u'/' + QLatin1String(name); }
  // Files dropped from the desktop at page point (x, y).
  void DropFiles(const QStringList& files, int x, int y) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDropEvent drop(QPointF(Screen(x, y)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
  }
  // The selection panel's list over the photos' folder, wired to the editor.
  CPhotoListCtrl* List() {
    if (!m_panel) {
      SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), m_photos);
      SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), 0);
      m_panel = std::make_unique<CSubViewPhotoSelect>();
      m_panel->SetEditCommands(&m_view->Session());
      ac::WirePhotoPanel(m_panel.get(), &m_view->PhotoPort());
      m_hub = std::make_unique<ac::PanelHub>(
          [this](int index) -> QWidget* { return index == ac::kPanelPhotoSelect ? m_panel.get() : nullptr; });
      m_view->Session().SetPanels(m_hub.get());
      m_panel->resize(900, 106);
      m_panel->show();
      m_panel->OnTimer(ac::kSourceTimerLocal);
      EXPECT_TRUE(QTest::qWaitFor([&] { return m_panel->PhotoList()->GetItemCount() == 3; }, 30000));
    }
    return m_panel->PhotoList();
  }
  void SelectAll(CPhotoListCtrl* list) {
    for (int i = 0; i < list->GetItemCount(); ++i) list->SetSelected(i, true);
  }
  int PhotosOnPage() const {
    int n = 0;
    for (const auto& obj : Editor().Pages().front()->m_ImageObjList) n += obj->m_strPath.isEmpty() ? 0 : 1;
    return n;
  }
  const ac::EditorState& Editor() const { return ac::test::EditorOf(m_view->Session()); }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }

  ac::test::TempFolder m_tmp;
  QString m_photos;
  std::vector<CImageObj*> m_frames;
  std::unique_ptr<CSubViewPhotoSelect> m_panel;
  std::unique_ptr<ac::PanelHub> m_hub;
};

TEST_F(PhotoCopyFull, EveryRoadOfAPhotoSaysOnceThatTheDiskIsFullAndKeepsTheBook) {
  struct Road {
    const char* name;
    std::function<void()> put;
  };
  const Road roads[] = {
      {"a file dropped onto a frame", [this] { DropFiles({Photo("a.jpg")}, 1300, 600); }},
      {"three files dropped onto a frame",
       [this] { DropFiles({Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg")}, 500, 600); }},
      {"the list's photos dropped into an empty frame",
       [this] {
         CPhotoListCtrl* list = List();
         SelectAll(list);
         list->AddPhoto(Screen(500, 600));
       }},
      {"the list's photos added",
       [this] {
         CPhotoListCtrl* list = List();
         SelectAll(list);
         list->AddPhoto(std::nullopt);
       }},
  };
  const QString work = GetDataPath(2);
  const QString images = work + QStringLiteral("/images");
  ASSERT_TRUE(QDir().mkpath(images));
  ac::test::SmallDisk disk(work, 4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  // the settings' folder is full too: the placing road writes them before its copy
  ac::test::SmallDisk settings(GetProgramDataFolder(), 4 << 20);
  ASSERT_TRUE(settings.Mounted());
  // the list's thumbnails are made before the disk runs full
  List();
  ASSERT_TRUE(disk.FillLeaving(0));
  ASSERT_TRUE(settings.FillLeaving(0));
  const QString expected = LoadFormatString(64230, QDir::toNativeSeparators(images));
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    m_prompter.Clear();
    const size_t steps = Editor().UndoLists().UndoActions().size();
    road.put();
    QApplication::processEvents();
    std::string shown;
    for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << shown;
    EXPECT_EQ(m_prompter.Messages().front().text, expected) << shown;
    EXPECT_EQ(PhotosOnPage(), 0);
    EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps) << "nothing recorded";
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing half written";
  }
  EXPECT_TRUE(expected.contains(QStringLiteral("ディスクに空きがない")));
  EXPECT_TRUE(expected.contains(QStringLiteral("編集中のブックはそのまま残っています")));
  EXPECT_FALSE(expected.contains(QStringLiteral("Resize")));

  // with room again the photo goes in
  disk.MakeRoom();
  settings.MakeRoom();
  m_prompter.Clear();
  roads[0].put();
  EXPECT_TRUE(m_prompter.Messages().empty());
  EXPECT_EQ(PhotosOnPage(), 1);
}

}  // namespace
