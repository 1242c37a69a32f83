// Photos put into the book when the disk of the work folder is full, on
// every road a photo takes into the editor view: files dropped from the
// desktop onto a frame (one or several), the selection list's photos dropped
// into an empty frame, and the selection list's photos added with a
// double-click. Each road says once that the disk is full, names the folder
// the copies go to and that the book is kept; it never blames the photo, and
// it leaves nothing on the page, in the undo list or half written in the
// folder, even where a settings file found no room before the copy. With
// room again the same photo goes in. A page of several photos copied, pasted
// or duplicated on a full disk is told once too, and no page is added.
#include "editor/Autosave.h"
#include "editor/EditCommandIds.h"
#include "editor/PageClipboard.h"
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
    m_settingsDisk.reset();
    m_workDisk.reset();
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
  // The disks of the work folder and of the settings, small and mounted for the
  // test; false when they cannot be (mounting needs root).
  bool MountSmallDisks() {
    m_workDisk = std::make_unique<ac::test::SmallDisk>(GetDataPath(2), 4 << 20);
    if (!m_workDisk->Mounted()) return false;
    m_settingsDisk = std::make_unique<ac::test::SmallDisk>(GetProgramDataFolder(), 4 << 20);
    return m_settingsDisk->Mounted();
  }
  bool FillDisks() { return m_workDisk->FillLeaving(0) && m_settingsDisk->FillLeaving(0); }
  void MakeRoom() {
    m_workDisk->MakeRoom();
    m_settingsDisk->MakeRoom();
  }
  // What the prompter showed, one text a line.
  std::string Shown() const {
    std::string shown;
    for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
    return shown;
  }
  const ac::EditorState& Editor() const { return ac::test::EditorOf(m_view->Session()); }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }

  ac::test::TempFolder m_tmp;
  QString m_photos;
  std::vector<CImageObj*> m_frames;
  std::unique_ptr<CSubViewPhotoSelect> m_panel;
  std::unique_ptr<ac::PanelHub> m_hub;
  std::unique_ptr<ac::test::SmallDisk> m_workDisk;
  std::unique_ptr<ac::test::SmallDisk> m_settingsDisk;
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
  const QString images = GetDataPath(2) + QStringLiteral("/images");
  ASSERT_TRUE(QDir().mkpath(images));
  // the settings' folder is full too: the placing road writes them before its copy
  if (!MountSmallDisks()) GTEST_SKIP() << "mounting a small disk needs root";
  // the list's thumbnails are made before the disk runs full
  List();
  ASSERT_TRUE(FillDisks());
  const QString expected = LoadFormatString(64230, QDir::toNativeSeparators(images));
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    m_prompter.Clear();
    const size_t steps = Editor().UndoLists().UndoActions().size();
    road.put();
    QApplication::processEvents();
    const std::string shown = Shown();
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
  MakeRoom();
  m_prompter.Clear();
  roads[0].put();
  EXPECT_TRUE(m_prompter.Messages().empty());
  EXPECT_EQ(PhotosOnPage(), 1);
}

TEST_F(PhotoCopyFull, APageOfSeveralPhotosCopiedPastedOrDuplicatedSaysOnceThatTheDiskIsFull) {
  const QString images = GetDataPath(2) + QStringLiteral("/images");
  if (!MountSmallDisks()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(QDir().mkpath(images));
  // the page's three photos are work copies in the images folder, their pictures shown
  CCartItem* page = Editor().Pages().front().get();
  int x = 300;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    const QString copy = images + u'/' + QLatin1String(name);
    ASSERT_TRUE(QFile::copy(Photo(name), copy));
    AddPhotoObj(page, RECT{x, 1000, x + 600, 1100}, copy);
    x += 800;
  }
  // the clipboard holds the page, copied while there was room
  m_view->Session().OnEditCommand(ac::kCmdPageCopy);
  ASSERT_TRUE(m_view->Session().Clipboard().CanPastePage());
  // the copy's own autosave is written while there is room
  m_view->Session().AutosaveOf().Flush();
  ASSERT_TRUE(FillDisks());
  struct Road {
    const char* name;
    std::function<void()> run;
  };
  const Road roads[] = {
      {"the page pasted", [this] { m_view->Session().OnEditCommand(ac::kCmdPagePaste); }},
      {"the page duplicated in the page list",
       [this, page] {
         const ac::PageMoveBlock block{0, 0, page, page};
         m_view->Session().Clipboard().OnUserCartitemCopy(&block);
       }},
      {"the page copied", [this] { m_view->Session().OnEditCommand(ac::kCmdPageCopy); }},
  };
  const QString expected = LoadFormatString(64722, QDir::toNativeSeparators(images));
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    m_prompter.Clear();
    const size_t pages = Editor().Pages().size();
    const size_t steps = Editor().UndoLists().UndoActions().size();
    const QStringList files = QDir(images).entryList(QDir::Files | QDir::Hidden);
    road.run();
    QApplication::processEvents();
    const std::string shown = Shown();
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << shown;
    EXPECT_EQ(m_prompter.Messages().front().text, expected) << shown;
    EXPECT_EQ(Editor().Pages().size(), pages) << "no page with empty frames in place of its photos";
    EXPECT_EQ(Editor().UndoLists().UndoActions().size(), steps) << "nothing recorded";
    EXPECT_EQ(QDir(images).entryList(QDir::Files | QDir::Hidden), files) << "nothing half written";
  }
  EXPECT_TRUE(expected.contains(QStringLiteral("ディスクに空きがない")));
  EXPECT_TRUE(expected.contains(QStringLiteral("編集中のブックはそのまま残っています")));
  EXPECT_FALSE(m_view->Session().Clipboard().CanPastePage()) << "no page copied without its photos";

  // with room again the page is copied and pasted, its photos with it
  MakeRoom();
  m_prompter.Clear();
  const size_t pages = Editor().Pages().size();
  m_view->Session().OnEditCommand(ac::kCmdPageCopy);
  m_view->Session().OnEditCommand(ac::kCmdPagePaste);
  EXPECT_TRUE(m_prompter.Messages().empty()) << Shown();
  ASSERT_EQ(Editor().Pages().size(), pages + 1);
  int photos = 0;
  for (const auto& obj : Editor().Pages()[1]->m_ImageObjList) photos += obj->m_strPath.isEmpty() ? 0 : 1;
  EXPECT_EQ(photos, 3);
}

}  // namespace
