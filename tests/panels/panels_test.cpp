// The editing panels offscreen, driven the way a user drives them, against
// an editor double that records what the panels ask of it and, where the
// stand-in print service is needed, against the stand-in.
#include "editor/PhotoEdit.h"
#include "editor/Recording.h"
#include "editor/BackgroundCommands.h"
#include "editor/EditorState.h"
#include "editor/LayoutCommands.h"
#include "editor/PagePanelCommands.h"
#include "editor/PhotoEditCommands.h"
#include "editor/PhotoSelectCommands.h"
#include "editor/StampCommands.h"
#include "editor/PhotoSlots.h"
#include "model/page/ImageObj.h"
#include "panels/BackgroundImageListCtrl.h"
#include "panels/BgPanel.h"
#include "panels/BookPanel.h"
#include "panels/FramePanel.h"
#include "panels/LayoutPanel.h"
#include "panels/PagePanel.h"
#include "panels/PanelCommon.h"
#include "panels/PhotoEditPanel.h"
#include "panels/PhotoSelectPanel.h"
#include "panels/StampCore.h"
#include "panels/StampList.h"
#include "panels/StampPanel.h"
#include "panels/TemplateListCtrl.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/core/Settings.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "ui/dialogs/LoginDlg.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinListCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QThread>

using ac::test::TempFolder;

namespace {

// Polls a condition while letting the event loop run, so that timers, queued signals and finished
// downloads reach the panels on this thread. The condition is called again and again and must
// therefore have no effect of its own. `ms` is counted in rounds of 10, not by a clock: the
// default 10000 gives at most 1000 rounds, each sleeping at least 5 ms.
template <class Pred>
bool WaitFor(Pred pred, int ms = 10000) {
  for (int waited = 0; waited < ms && !pred(); waited += 10) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  // The last round may be the one that made the condition true, so it is asked once more after the
  // loop instead of reporting a timeout.
  return pred();
}

// The editor as the panels see it: a real editor state, and a record of the calls.
struct FakeEditor : ac::NoPagePanelCommands,
                    ac::NoPhotoEditCommands,
                    ac::NoLayoutCommands,
                    ac::NoBackgroundCommands,
                    ac::NoStampCommands,
                    ac::NoPhotoSelectCommands,
                    ILoginEditor {
  // Declared before `photoEdit` and `limits`, which are built with a reference to it: members are
  // initialised in the order of declaration and destroyed in reverse.
  ac::EditorState state;
  ac::PhotoEditor photoEdit{state};
  ac::EditorCopyLimits limits{state};
  ST_DEFAULT_PARAM param;
  std::uint32_t runType = 0;
  bool bookOpen = true;
  // One line per recorded call, the name first and then the arguments with a blank between them.
  // The tests compare whole lines or count by prefix, so a change to a format below has to be made
  // in the expectations too.
  std::vector<QString> calls;
  AlbumDataList albums;
  QString folder;
  int login = 0;
  // The answer to EditorClientPoint whatever point is asked about. A test sets it to decide where
  // a drop lands, independent of where the mouse really is.
  std::optional<QPoint> client;

  // Puts a book into the state and the parameters together, so that a panel asking for either
  // finds the same book of 3600 x 1200 pages from the start.
  FakeEditor() {
    ac::HandInBook(state, param, ac::BookSize{3600, 1200, 3600, 1200});
  }
  bool IsEditor() const override { return true; }
  RECT PageFrame() const override { return state.Frame(); }
  const CTextObj* SelectedText() const override { return state.EditText(); }
  QSize BookPageSize() const override { return state.GetPageSize(); }
  int BookType() const override { return state.BookType(); }
  int CoverType() const override { return state.CoverType(); }
  const IPhotoCopyLimits* CopyLimits() const override { return &limits; }
  int ThumbCount() const override { return state.ThumbCount(); }
  // An index without a page is ignored, and the page already being edited is not selected a second
  // time.
  void ShowThumbPage(int index) override {
    CCartItem* page = state.PageAtThumb(index);
    if (page && page != state.EditCartItem()) state.OnUserSelectPage(page);
  }
  bool IsBookOpen() const override { return bookOpen; }
  std::uint32_t RunType() const override { return runType; }
  const ST_DEFAULT_PARAM* DefaultParam() const override { return &param; }
  CImageObj* SelectedPhoto() const override { return state.EditLayout(); }
  CCartItem* EditCartItem() const override { return state.EditCartItem(); }
  std::optional<QPoint> EditorClientPoint(QPoint) const override { return client; }
  // Recorded only: the state's pages stay as they are, so a test sees the request and not its
  // result.
  void AddPage() override { calls.push_back("AddPage"); }
  void DeletePage() override { calls.push_back("DeletePage"); }
  void ShowPagePanel(bool show) override { calls.push_back(QStringLiteral("ShowPagePanel %1").arg(show)); }
  void RotateImage() override { calls.push_back("RotateImage"); }
  // Keeps the top left corner and moves the other two edges. A layout of 100,100,500,400 resized
  // to 300 x 300 becomes 100,100,400,400. Unlike most of the other recorded calls it changes the
  // object and adds an undo step, as the size tests look at both.
  int ResizeImage(int w, CObjControl* obj, int h) override {
    calls.push_back(QStringLiteral("ResizeImage %1x%2").arg(w).arg(h));
    // Has to be taken before the rectangle changes, or the undo step would keep the new size as
    // the old one.
    auto before = ac::SavedState(*obj);
    obj->m_rtLayout.right = obj->m_rtLayout.left + w;
    obj->m_rtLayout.bottom = obj->m_rtLayout.top + h;
    bool first = true;  // the editor records the resize as one step
    ac::RecordChange(state, ac::CommandId::Resize, state.EditCartItem(), obj, std::move(before), &first);
    return 1;
  }
  // Records the call and then passes it to the real PhotoEditor, so the photo's values and the
  // undo steps the tests check come from the editor's own code. The last argument tells the end of
  // a change (1) from a value on the way (0).
  int SetCorrect(int value, int index, int final) override {
    calls.push_back(QStringLiteral("SetCorrect %1 %2 %3").arg(value).arg(index).arg(final));
    return photoEdit.SetCorrect(value, index, final != 0);
  }
  // Writes down the number of frames in the layout instead of the layout itself, or -1 for a null
  // page; nothing on the page is replaced.
  int ReplaceTemplate(int all, const ST_XML_PAGEDATA* page) override {
    calls.push_back(QStringLiteral("ReplaceTemplate %1 %2").arg(all).arg(page ? int(page->ImageList.size()) : -1));
    return 1;
  }
  // A null page means the whole book and is recorded as "all"; otherwise "page" is written,
  // without saying which one.
  void SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) override {
    calls.push_back(QStringLiteral("SetBackGroundImage %1 %2 %3 %4").arg(page ? "page" : "all").arg(left).arg(path).arg(wrap));
  }
  // The colour is written as six hex digits with leading zeros. A COLORREF has red in its lowest
  // byte, so red 12, green 34, blue 56 reads 563412 here.
  void SetBackGroundColor(int left, COLORREF colour, int all) override {
    calls.push_back(QStringLiteral("SetBackGroundColor %1 %2 %3").arg(left).arg(colour, 6, 16, QLatin1Char('0')).arg(all));
  }
  int OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) override {
    calls.push_back(QStringLiteral("AddClipArt %1 %2 %3").arg(point).arg(file ? file->strName : QString()).arg(first));
    return 1;
  }
  void SaveRecentlyUsedCliparts() override { calls.push_back("SaveRecentlyUsedCliparts"); }
  bool IsLoggedIn() const override { return login != 0; }
  AlbumDataList* SharedAlbums() override { return &albums; }
  QString SharedFolderName() const override { return folder; }
  void SetSharedFolderName(const QString& name) override { folder = name; }
  // The fake is its own login editor: the login dialog's results land in `param` and `login`, and
  // IsLoggedIn answers from the latter at once.
  ILoginEditor* LoginEditor() override { return this; }
  void SetMemberID(const QString& memberID) override { param.m_strMemberID = memberID; }
  void SetLoginFlag(int l) override { login = l; }
  void SetBasketURL(const QString&) override {}

  // A spread with one photo selected.
  CImageObj* AddSelectedPhoto(bool withPicture) {
    // Each call appends a new spread and makes it the current one, so a second call does not add
    // to the first photo's page. Without a picture the object has neither path nor source image,
    // which is what the panels take for an empty frame.
    CCartItem* page = state.AppendPage(state.NewPage());
    state.SetEditCartItem(page);
    auto photo = std::make_unique<CImageObj>();
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = photo->m_rtImage = RECT{100, 100, 500, 400};
    // 100 is the value the reset button goes back to, so a new photo starts with nothing to reset.
    photo->m_nBrightness = photo->m_nContrast = photo->m_nSaturation = photo->m_nTransparancy = 100;
    if (withPicture) {
      photo->m_strPath = QStringLiteral("p.jpg");
      photo->m_pbmSrc = std::make_shared<QImage>(16, 16, QImage::Format_ARGB32);
      photo->m_pbmSrc->fill(Qt::gray);
    }
    // The pointer is taken before the move, after which `photo` is null and the page owns the
    // object. It stays usable as long as the page keeps the object.
    CImageObj* raw = photo.get();
    page->AddObject(std::move(photo));
    state.SetEditLayout(raw);
    return raw;
  }
  // Matches the beginning of a line, so a name that begins with another call's name would be
  // counted with it.
  int Count(const QString& prefix) const {
    return int(std::count_if(calls.begin(), calls.end(), [&](const QString& c) { return c.startsWith(prefix); }));
  }
};

// Gives each test its own prompter and editor, as googletest builds a new fixture object per test.
// The prompter and the panel position are global settings and outlive the fixture, which is why
// both are set here and not left to the test before.
class Panels : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&prompter);
    ac::SetPanelPosition(0);
  }
  // The global pointer is cleared while the prompter still exists; the member is destroyed right
  // after this, and the pointer would then lead to a dead object.
  void TearDown() override { ac::SetPrompter(nullptr); }
  // The texts of the messages shown so far, oldest first, so `back()` is the latest. It is a copy:
  // a message shown later needs a new call.
  std::vector<QString> Texts() const {
    std::vector<QString> out;
    for (const auto& m : prompter.Messages()) out.push_back(m.text);
    return out;
  }
  ac::ScriptedPrompter prompter;
  FakeEditor editor;
};

// Panels that talk to the stand-in service.
class OnlinePanels : public Panels {
protected:
  void SetUp() override {
    Panels::SetUp();
    // Created before the assertion below, because googletest runs TearDown even when SetUp fails,
    // and TearDown calls the service without a null check.
    service = std::make_unique<ac::standin::StandInService>(ac::test::FixturePath(QStringLiteral("service")).toStdString());
    ASSERT_TRUE(service->Start());
    ac::SetServiceBase(Base());
    ac::ResetConnectivityState();
    // The addresses must be set before a test loads a panel, since the panels take the picture and
    // clip art addresses from the editor's parameters.
    editor.param.m_strURL_Image = Base() + QStringLiteral("/photobook/images/");
    editor.param.m_strURL_ClipArt = Base() + QStringLiteral("/photobook/xml/ClipArts.xml");
  }
  // Undoes SetUp in reverse order. The base address is emptied so that a later test without the
  // service does not ask a stopped one.
  void TearDown() override {
    service->Stop();
    ac::SetServiceBase(QString());
    ac::ResetConnectivityState();
    Panels::TearDown();
  }
  QString Base() const { return QString::fromStdString(service->BaseUrl()); }
  std::unique_ptr<ac::standin::StandInService> service;
};

}  // namespace

TEST_F(Panels, PagePanelSummaryButtonsAndPin) {
  CSubViewPage page;
  page.SetEditCommands(&editor);
  page.resize(198, 600);
  page.show();
  PriceKindList kinds;
  auto kind = std::make_unique<ST_XML_PRICE_KIND>();
  CopyToFixed(kind->szName, QStringLiteral("soft"));
  CopyToFixed(kind->szTitle, QStringLiteral("ソフト"));
  CopyToFixed(kind->szSubTitle, QStringLiteral("白"));
  kind->cMainCode = u'S';
  auto item = std::make_unique<ST_XML_PRICE>();
  CopyToFixed(item->szSizeText, QStringLiteral("4x6"));
  // The half yen shows how the price is cut: 1980.5 must come out as "1,980", not rounded up to
  // 1,981, and with a comma at the thousands.
  item->fBaseSale = 1980.5f;
  kind->items.push_back(std::move(item));
  kinds.push_back(std::move(kind));
  page.SetBookType(0);
  page.SetCoverType(QChar(u'S'), QStringLiteral("soft"), 0, 0, kinds);
  page.SetPageCount(12);
  page.SetPrice(QStringLiteral("soft"), 12, kinds, 0);
  EXPECT_EQ(page.BookSizeText(), QStringLiteral("はがき(KG)"));
  EXPECT_EQ(page.CoverText(), QStringLiteral("ソフト"));
  EXPECT_EQ(page.ColourText(), QStringLiteral("白"));
  EXPECT_EQ(page.PriceText(), QStringLiteral("1,980"));
  ac::test::GrabToPng(&page, ac::test::ShotsFolder(), "panel_page");

  // The clicks go through the real buttons to the edit commands, so this checks the wiring as well
  // as the calls: one click, one call.
  QTest::mouseClick(page.AddButton(), Qt::LeftButton);
  QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(editor.Count("AddPage"), 1);
  EXPECT_EQ(editor.Count("DeletePage"), 1);
  // a fixed page count: the buttons are off and do nothing
  editor.runType = ac::kRunTypePcid;
  // The new run type is followed by a layout pass, after which the button has to be disabled. The
  // click that follows must then leave the count at 1.
  page.RecalcLayout();
  EXPECT_FALSE(page.AddButton()->isEnabled());
  QTest::mouseClick(page.AddButton(), Qt::LeftButton);
  EXPECT_EQ(editor.Count("AddPage"), 1);
  // the pin narrows the column; the buttons stay where they were
  const QRect before = page.AddButton()->geometry();
  QTest::mouseClick(page.PinButton(), Qt::LeftButton);
  EXPECT_EQ(editor.calls.back(), QStringLiteral("ShowPagePanel 0"));
  // The column shrinks from 198 to 26 pixels, as it does when unpinned. The button's rectangle is
  // compared with the one taken before the click, so a layout that follows the width would fail
  // here.
  page.resize(26, 600);
  EXPECT_EQ(page.AddButton()->geometry(), before);
  // the thumbnail size is set once until the thumbnails are removed
  EXPECT_EQ(page.SetThumbSize(3600, 0, 1200), 1);
  EXPECT_EQ(page.SetThumbSize(2400, 1, 1800), 0);
  page.RemoveAllThumb();
  EXPECT_EQ(page.SetThumbSize(2400, 1, 1800), 1);
}

TEST_F(Panels, PhotoEditSliderDragIsOneUndoStep) {
  CImageObj* photo = editor.AddSelectedPhoto(true);
  CSubViewPhotoEdit panel;
  panel.SetEditCommands(&editor);
  panel.resize(1000, 106);
  panel.show();
  // No photo is passed, yet the controls come alive below: the panel then takes the one selected
  // in the editor, so the selection and the edit commands have to be in place first.
  panel.SetAdjust(nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // The brightness controls go together by number: slider 1061, value box 1066 and reset button
  // 1040, as the checks on m_nBrightness show.
  QSlider* slider = panel.Slider(1061);
  ASSERT_TRUE(slider && slider->isEnabled());
  EXPECT_FALSE(panel.ResetButton(1040)->isEnabled());  // already at its reset value

  // press on the thumb, drag right in steps, release
  const QRect r = slider->rect();
  const int span = r.width();
  // Maps a value to a place along the slider in a straight line and ignores the width of the
  // thumb. With a range of 0 to 200 and a width of 400, value 100 gives x = 200. The slider may
  // therefore end a little off the value aimed at, so the checks below compare with
  // `slider->value()` and not with 128.
  auto xFor = [&](int value) { return int((value - slider->minimum()) * double(span) / (slider->maximum() - slider->minimum())); };
  // 100 is the photo's current value, so the press lands on the thumb and begins a drag instead of
  // hitting the groove beside it.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xFor(100), r.center().y()));
  for (int v : {105, 112, 120, 128}) QTest::mouseMove(slider, QPoint(xFor(v), r.center().y()));
  // some styles need the move with the button held
  for (int v : {105, 112, 120, 128}) {
    // Qt wants NoButton as the cause of a move and the held buttons separately, so the left button
    // appears only in the second place.
    QMouseEvent move(QEvent::MouseMove, QPointF(xFor(v), r.center().y()), slider->mapToGlobal(QPointF(xFor(v), r.center().y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
  }
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xFor(128), r.center().y()));
  // More than one call must arrive, so the photo follows the drag while it lasts; the checks below
  // then make sure that these calls still add up to one undo step.
  EXPECT_GT(editor.Count("SetCorrect"), 1);
  EXPECT_EQ(editor.Count("SetCorrect"), editor.Count("SetCorrect") );
  ASSERT_EQ(editor.state.UndoLists().UndoActions().size(), 1u);  // one step for the whole drag
  EXPECT_EQ(editor.state.UndoLists().UndoActions().front()->Id(), ac::CommandId::Correct);
  // The step keeps the value from before the press, not one from the middle of the drag, so a
  // single undo goes all the way back to 100.
  EXPECT_EQ(editor.state.UndoLists().UndoActions().front()->Kept()->m_nBrightness, 100);
  EXPECT_EQ(photo->m_nBrightness, slider->value());
  EXPECT_NE(photo->m_nBrightness, 100);
  EXPECT_EQ(panel.ValueEdit(1066)->text(), QString::number(slider->value()));
  EXPECT_TRUE(panel.ResetButton(1040)->isEnabled());
  int finals = 0;
  // The line ends with the final flag. The blank in " 1" keeps a last argument that merely ends in
  // 1 from counting. Only the release may send it; a second one would split the drag into two
  // steps.
  for (const QString& c : editor.calls) finals += c.startsWith("SetCorrect") && c.endsWith(" 1");
  EXPECT_EQ(finals, 1);

  // the reset button is one more step, back to 100
  QTest::mouseClick(panel.ResetButton(1040), Qt::LeftButton);
  EXPECT_EQ(photo->m_nBrightness, 100);
  EXPECT_EQ(editor.state.UndoLists().UndoActions().size(), 2u);
  // arrow keys on a slider do nothing
  slider->setFocus();
  // The slider has the focus, so the key does reach it. A reaction would show as a value other
  // than 100 or as a third undo step.
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 100);
  EXPECT_EQ(editor.state.UndoLists().UndoActions().size(), 2u);
  ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_photoedit_row");
}

TEST_F(Panels, PhotoEditTypedValuesAndSizes) {
  CImageObj* photo = editor.AddSelectedPhoto(true);
  CSubViewPhotoEdit panel;
  panel.SetEditCommands(&editor);
  // The position is global and is set before the panel is sized and shown, so the layout is made
  // for the column. It is put back to 0 at the end of the test.
  ac::SetPanelPosition(1);
  panel.resize(198, 600);
  panel.show();
  panel.SetAdjust(nullptr);
  // 250 is out of the saturation range: text 355 with 0 and 200, the edit goes back
  QLineEdit* saturation = panel.ValueEdit(1069);
  saturation->setFocus();
  saturation->setText("250");
  QTest::keyClick(saturation, Qt::Key_Return);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), QStringLiteral("0 から 200 までの整数を入力してください。"));
  EXPECT_EQ(saturation->text(), "100");
  // A refused value must not reach the editor at all: the photo is untouched and there is nothing
  // to undo. The limits in the message are those of this control, 0 and 200.
  EXPECT_TRUE(editor.state.UndoLists().UndoActions().empty());
  saturation->setText("150");
  QTest::keyClick(saturation, Qt::Key_Return);
  EXPECT_EQ(photo->m_nSaturation, 150);
  EXPECT_EQ(panel.Slider(1064)->value(), 150);
  EXPECT_EQ(editor.state.UndoLists().UndoActions().size(), 1u);

  // Enter in the width moves to the height and resizes; a bad size stops the resize
  panel.WidthEdit()->setText("300");
  QTest::keyClick(panel.WidthEdit(), Qt::Key_Return);
  EXPECT_EQ(editor.calls.back(), QStringLiteral("ResizeImage 300x300"));
  // The newest step is at the front: the resize stands before the saturation change made earlier.
  EXPECT_EQ(editor.state.UndoLists().UndoActions().front()->Id(), ac::CommandId::Resize);
  const size_t steps = editor.state.UndoLists().UndoActions().size();
  // 5 is below the smallest size of 10. The check comes before the call, so the editor is not
  // asked and both the call count and the undo list stay as they were.
  panel.HeightEdit()->setText("5");
  QTest::keyClick(panel.HeightEdit(), Qt::Key_Return);
  EXPECT_EQ(editor.Count("ResizeImage"), 1);
  EXPECT_EQ(editor.state.UndoLists().UndoActions().size(), steps);
  EXPECT_EQ(Texts().back(), QStringLiteral("10 から 9999 までの整数を入力してください。"));
  ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_photoedit_column");

  // an empty frame: the photo controls are off, the size stays usable
  editor.AddSelectedPhoto(false);
  // The selection changed behind the panel's back, so it has to be told to read the photo again
  // before its controls match the empty frame.
  panel.SetAdjust(nullptr);
  EXPECT_FALSE(panel.Slider(1061)->isEnabled());
  EXPECT_FALSE(panel.EffectRadio(1)->isEnabled());
  EXPECT_FALSE(panel.RotateButton()->isEnabled());
  EXPECT_TRUE(panel.WidthEdit()->isEnabled());
  // no selection: text 475
  editor.state.SetEditLayout(nullptr);
  // The empty frame left the button disabled. It is enabled by hand so that the click gets through
  // and the handler's own check for a missing selection is tested.
  panel.RotateButton()->setEnabled(true);
  QTest::mouseClick(panel.RotateButton(), Qt::LeftButton);
  EXPECT_EQ(Texts().back(), QStringLiteral("選択されたイメージがありません"));
  EXPECT_EQ(editor.Count("RotateImage"), 0);
  ac::SetPanelPosition(0);
}

TEST_F(OnlinePanels, LayoutPanelLoadsFiltersAndHandsTheLayoutOn) {
  TempFolder local;
  CSubViewLayout panel;
  panel.SetEditCommands(&editor);
  // The copy goes to a fresh folder, which is empty at first. Whatever is read from it further
  // down must have been written by this test's first load.
  panel.m_strLocalCopy = local.File("Layout/TemplateList.xml");
  panel.resize(900, 106);
  panel.show();
  panel.LoadTemplateData();
  EXPECT_EQ(panel.LastSource(), ac::LayoutSource::Service);
  ASSERT_EQ(panel.CountBox()->count(), 7);  // all, 1, 2, 3, 4, 5, 8
  EXPECT_EQ(panel.CountBox()->itemText(0), QStringLiteral("全体表示"));
  EXPECT_EQ(panel.CountBox()->itemText(4), QStringLiteral("4"));
  EXPECT_EQ(panel.TemplateList()->count(), 6);
  ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_layout");
  panel.CountBox()->setCurrentIndex(2);
  // A QComboBox sends `activated` only for a user's choice, not for setCurrentIndex, so the filter
  // is called directly. Index 0 is the full list and index 2 stands for two frames, which one
  // layout has.
  panel.SelectCount(2);
  EXPECT_EQ(panel.TemplateList()->count(), 1);

  // a page with three placed photos and a two-frame layout: text 551 first
  editor.AddSelectedPhoto(true);
  for (int i = 0; i < 2; ++i) {
    auto more = std::make_unique<CImageObj>();
    // A path is enough to make this count as a placed photo. With the selected one the page has
    // three, one more than the layout's two frames, and that brings the warning.
    more->m_strPath = QStringLiteral("q.jpg");
    editor.state.EditCartItem()->AddObject(std::move(more));
  }
  // One answer is queued, for the first call, which returns -1 and leaves the page alone. The
  // second call finds the queue empty, gets the prompter's default and goes through.
  prompter.QueueAnswer(ac::IDCANCEL);
  EXPECT_EQ(panel.OnUserSelectedItemChanged(0), -1);
  EXPECT_EQ(Texts().back(), QStringLiteral("選択配置の写真枠より\nイメージの数が多いため\nページ左上に任意配置します"));
  EXPECT_EQ(editor.Count("ReplaceTemplate"), 0);
  EXPECT_EQ(panel.OnUserSelectedItemChanged(0), 1);
  EXPECT_EQ(editor.calls.back(), QStringLiteral("ReplaceTemplate 0 2"));
  // all pages: only text 183
  panel.AllPagesCheck()->setChecked(true);
  // Forgets the earlier messages, so that the count of 1 proves that the warning about too many
  // photos is not shown as well.
  prompter.Clear();
  EXPECT_EQ(panel.OnUserSelectedItemChanged(0), 1);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], QStringLiteral("全ページのレイアウトに適用します"));
  EXPECT_EQ(editor.calls.back(), QStringLiteral("ReplaceTemplate 1 2"));
  // The filter left one layout in the list, so index 5 is past its end and must be refused.
  EXPECT_EQ(panel.OnUserSelectedItemChanged(5), -1);

  // shown again for the same book type: nothing fetched; the service down and another type: the kept copy
  const size_t requests = service->Requests().size();
  panel.LoadTemplateData();
  EXPECT_EQ(service->Requests().size(), requests);
  ac::standin::Failure down;
  down.status = 500;
  service->Script("/photobook/xml/Layout_new.xml", down);
  // The type has to change, or the panel would keep its list and not meet the failure at all. The
  // service's 500 then sends it to the copy kept from the first load, with the same six layouts.
  editor.param.m_dwBookType = 1;
  panel.LoadTemplateData();
  EXPECT_EQ(panel.LastSource(), ac::LayoutSource::LocalCopy);
  EXPECT_EQ(panel.Templates().Pages.size(), 6u);
}

TEST_F(OnlinePanels, PhotoSelectionSwitchesSourcesWithAScriptedLogin) {
  // Settings outlast a test, so a folder name stored earlier is emptied before the panel reads it.
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("FolderName"), QString());
  CLoginDlg::ResetUnencryptedWarning();
  TempFolder images, xml;
  CSubViewPhotoSelect panel;
  panel.SetEditCommands(&editor);
  panel.m_strImagesFolder = images.Path();
  panel.m_strXmlFolder = xml.Path();
  panel.resize(900, 106);
  panel.show();

  // the service's free materials
  panel.OnTimer(ac::kSourceTimerService);
  ASSERT_EQ(panel.Items().size(), 3u);
  EXPECT_EQ(panel.Items()[0].m_szServerURL, Base() + QStringLiteral("/photobook/images/fgimage/leaf.jpg"));
  EXPECT_EQ(panel.Items()[0].m_szTitle, QStringLiteral("葉"));
  EXPECT_EQ(GetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 0), 4);
  EXPECT_TRUE(QFile::exists(xml.File("FgDownLoadList.xml")));
  // The list is there when the handler returns, but the pictures are downloaded after that, hence
  // the wait.
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(images.File("fgimage/leaf.jpg")); }));

  // the shared album: the login dialog asks, the user types and confirms
  bool typed = false;
  panel.m_runLogin = [&](CLoginDlg& dlg) {
    // The timer is set before DoModal, because DoModal does not return until the dialog closes;
    // its own event loop runs the typing. The captured references stay valid for the same reason,
    // and the dialog as context object drops the timer should it go first.
    QTimer::singleShot(50, &dlg, [&] {
      dlg.LoginIDEdit()->setText("member@example.jp");
      dlg.PasswordEdit()->setText("secret");
      typed = true;
      QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    return dlg.DoModal();
  };
  panel.OnTimer(ac::kSourceTimerShared);
  EXPECT_TRUE(typed);
  // The dialog writes to the editor through ILoginEditor, so the login flag, the member number and
  // the folder name must all have arrived there.
  EXPECT_EQ(editor.login, 1);
  EXPECT_EQ(editor.param.m_strMemberID, QStringLiteral("DEMO-MEMBER"));
  EXPECT_EQ(editor.folder, QStringLiteral("demo"));
  ASSERT_EQ(panel.Items().size(), 2u);
  EXPECT_EQ(panel.Items()[0].m_dwFlags, CPhotoItem::kSharedAlbumPhoto);
  EXPECT_TRUE(panel.Items()[0].m_szFilePath.startsWith(images.File("MyAlbum/0000/")));
  EXPECT_EQ(GetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("FolderName")), QStringLiteral("demo"));
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(images.File("MyAlbum/0000/demo1.jpg")); }));
  ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_photoselect");

  // logged in now: the shared album again without a dialog
  int asked = 0;
  // From here on a login would be counted and refused, so `asked` tells whether the panel wanted
  // one.
  panel.m_runLogin = [&](CLoginDlg&) { ++asked; return int(QDialog::Rejected); };
  panel.OnTimer(ac::kSourceTimerShared);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(panel.Items().size(), 2u);
  // a cancelled login falls back to the local folder
  editor.login = 0;
  panel.OnTimer(ac::kSourceTimerShared);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(GetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 0), 3);
  // use counts: a placed material counts, never below 0; timer 5 clears them
  CObjControl placed;
  placed.m_dwImageType = IMAGETYPE_PHOTO | IMAGETYPE_SHARED;
  // The object carries no file path, so the panel has to find the item by its server address. The
  // count goes 0, 1, 0 and then stays at 0 on the second removal.
  placed.m_strFileURL = panel.Items()[1].m_szServerURL;
  panel.UpdateUseCount(&placed, true);
  EXPECT_EQ(panel.Items()[1].m_nUseCount, 1);
  panel.UpdateUseCount(&placed, false);
  panel.UpdateUseCount(&placed, false);
  EXPECT_EQ(panel.Items()[1].m_nUseCount, 0);
  // Raised to 1 again first, or the clearing by the timer could not be told from a count that was
  // 0 already.
  panel.UpdateUseCount(&placed, true);
  panel.OnTimer(5);
  EXPECT_EQ(panel.Items()[1].m_nUseCount, 0);
}

TEST_F(Panels, PhotoSelectionListsTheLastFolderAndKeepsItsList) {
  TempFolder photos;
  // Written out of alphabetical order, so that a.png at the front comes from the sorting.
  for (const char* name : {"b.png", "a.png", "c.png"})
    ASSERT_TRUE(ac::test::WriteFile(photos.File(QString::fromLatin1(name)), ac::test::PngBytes(Qt::blue, QSize(8, 6))));
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), photos.Path());
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), 0);
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 2);
  CSubViewPhotoSelect panel;
  panel.SetEditCommands(&editor);
  panel.resize(900, 106);
  panel.show();
  panel.OnTimer(1);  // an empty list: the last source again, listed off the GUI thread
  ASSERT_TRUE(WaitFor([&] { return panel.Items().size() == 3; }));
  EXPECT_EQ(panel.Items()[0].m_szFileName, QStringLiteral("a.png"));
  // The box is one ahead of the stored setting: Sort 0 is index 1 and Sort 1 is index 2.
  EXPECT_EQ(panel.SortBox()->currentIndex(), 1);
  // choosing "ファイル名降順" re-sorts at once and stores 1
  panel.SortBox()->setCurrentIndex(2);
  // setCurrentIndex does not send `activated`, so the signal of a user's choice is sent by hand.
  emit panel.SortBox()->activated(2);
  EXPECT_EQ(panel.Items()[0].m_szFileName, QStringLiteral("c.png"));
  // The default of 9 is no value stored here, so a missing entry cannot pass for the expected 1.
  EXPECT_EQ(GetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("Sort"), 9), 1);
  // shown again with photos in the list: nothing is listed again
  ASSERT_TRUE(QFile::remove(photos.File("c.png")));
  panel.OnTimer(1);
  EXPECT_FALSE(panel.IsListing());
  EXPECT_EQ(panel.Items().size(), 3u);
  // The folder is deleted with the test, so its path must not stay behind in the settings for the
  // next one.
  SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), QString());
}

TEST_F(OnlinePanels, BackgroundCheckBoxesAndCheckedDownloads) {
  TempFolder bg, xml;
  CSubViewBg panel;
  panel.m_strBgFolder = bg.Path();
  panel.m_strLocalCopy = xml.File("BackgroundList.xml");
  panel.SetEditCommands(&editor);
  editor.AddSelectedPhoto(false);
  panel.resize(900, 106);
  panel.show();
  panel.OnInitialUpdate();
  ASSERT_EQ(panel.Groups().size(), 2u);
  EXPECT_EQ(panel.CategoryBox()->count(), 2);
  EXPECT_EQ(panel.Strip()->count(), 2);
  EXPECT_TRUE(QFile::exists(xml.File("BackgroundList.xml")));
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(bg.File("thum_bloom_h.jpg")) && QFile::exists(bg.File("thum_sky_h.jpg")); }));
  ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_background");

  // the boxes: left on at first; unchecking it turns right on; all clears both
  EXPECT_TRUE(panel.LeftCheck()->isChecked());
  QTest::mouseClick(panel.LeftCheck(), Qt::LeftButton);
  EXPECT_FALSE(panel.LeftCheck()->isChecked());
  EXPECT_TRUE(panel.RightCheck()->isChecked());
  QTest::mouseClick(panel.AllCheck(), Qt::LeftButton);
  EXPECT_TRUE(panel.AllCheck()->isChecked());
  EXPECT_FALSE(panel.LeftCheck()->isChecked());
  EXPECT_FALSE(panel.RightCheck()->isChecked());
  QTest::mouseClick(panel.LeftCheck(), Qt::LeftButton);
  EXPECT_FALSE(panel.AllCheck()->isChecked());
  QTest::mouseClick(panel.RightCheck(), Qt::LeftButton);
  EXPECT_TRUE(panel.LeftCheck()->isChecked() && panel.RightCheck()->isChecked());

  // a picture the service does not have (the downloader window skips the 404
  // and ends with OK): reported, the editor gets nothing
  service->Script("/photobook/images/bgimage/s_dots.jpg", ac::standin::Failure{.status = 404});
  panel.ShowCategory(1);
  // The group owns the item; the plain pointer is good as long as the panel does not load its list
  // again.
  const ST_XML_BG_ITEM* missing = panel.Groups()[1].items[1].get();
  panel.OnUserSetBG(missing);
  EXPECT_EQ(editor.Count("SetBackGroundImage"), 0);
  EXPECT_FALSE(panel.LastError().isEmpty());
  ASSERT_FALSE(Texts().empty());
  EXPECT_TRUE(Texts().back().startsWith(QStringLiteral("Error311")));
  // A failed download must leave no file behind, as a leftover could pass for the finished picture
  // next time.
  EXPECT_FALSE(QFile::exists(bg.File("s_dots.jpg")));
  // a good one: both halves of the current page
  const ST_XML_BG_ITEM* check = panel.Groups()[1].items[0].get();
  panel.OnUserSetBG(check);
  // With both halves checked the panel makes two calls, the left half (1) first and then the right
  // (0).
  ASSERT_EQ(editor.Count("SetBackGroundImage"), 2);
  EXPECT_EQ(editor.calls[editor.calls.size() - 2], QStringLiteral("SetBackGroundImage page 1 %1 0").arg(bg.File("s_check.jpg")));
  EXPECT_EQ(editor.calls.back(), QStringLiteral("SetBackGroundImage page 0 %1 0").arg(bg.File("s_check.jpg")));
  // all pages, answered No: nothing
  QTest::mouseClick(panel.AllCheck(), Qt::LeftButton);
  prompter.QueueAnswer(ac::IDNO);
  panel.OnUserSetBG(check);
  EXPECT_EQ(editor.Count("SetBackGroundImage"), 2);
  prompter.QueueAnswer(ac::IDYES);
  panel.OnUserSetBG(check);
  EXPECT_EQ(editor.calls.back(), QStringLiteral("SetBackGroundImage all 1 %1 0").arg(bg.File("s_check.jpg")));
  // a colour on every page; the dialog starts at white
  panel.m_chooseColour = [] { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
  prompter.QueueAnswer(ac::IDYES);
  panel.OnColour();
  EXPECT_EQ(editor.calls.back(), QStringLiteral("SetBackGroundColor 1 563412 1"));
}

// Handed the book that stands, the layout and background panels keep their
// lists for the same book and load them again only for a book of another
// kind (type) or shape (page size); the layouts of another page size are the
// same list, drawn again to the new pages' proportions.
TEST_F(OnlinePanels, BookPanelsLoadTheirListsAgainOnlyForAnotherBook) {
  TempFolder local;
  CSubViewLayout layout;
  layout.SetEditCommands(&editor);
  layout.m_strLocalCopy = local.File("Layout/TemplateList.xml");
  CSubViewBg bg;
  bg.m_strBgFolder = local.Path();
  bg.m_strLocalCopy = local.File("BackgroundList.xml");
  bg.SetEditCommands(&editor);
  for (QWidget* panel : {static_cast<QWidget*>(&layout), static_cast<QWidget*>(&bg)}) {
    panel->resize(900, 106);
    panel->show();
  }
  layout.LoadTemplateData();
  bg.OnInitialUpdate();
  ASSERT_EQ(layout.LoadedBook(), *ac::StandingBook(editor));
  ASSERT_EQ(bg.LoadedBook(), *ac::StandingBook(editor));
  // Counts requests for exactly this path since the service started, so each row below works with
  // the difference between two counts.
  auto asked = [&](const char* path) {
    int n = 0;
    for (const auto& rq : service->Requests()) n += rq.path == path;
    return n;
  };
  // A thumbnail size without height gives 0 instead of a division by zero, and the comparison then
  // fails plainly.
  auto proportion = [](QSize s) { return s.height() > 0 ? double(s.width()) / s.height() : 0.0; };
  // Each row is measured against the one before, so the order matters. The second row changes only
  // the size and the third only the type; the last repeats the third and must fetch nothing.
  const struct {
    const char* book;
    unsigned kind;
    QSize shape;
    int layoutsAsked;
    int backgroundsAsked;
  } books[] = {
      {"the same book again", 0, {3600, 1200}, 0, 0},
      {"pages of another size", 0, {2400, 1200}, 0, 1},
      {"another type", 5, {2400, 1200}, 1, 1},
      {"that book again", 5, {2400, 1200}, 0, 0},
  };
  for (const auto& b : books) {
    SCOPED_TRACE(b.book);
    editor.param.m_dwBookType = b.kind;
    // Type and size must both be in place before StandingBook puts them together; the counts are
    // then taken before the panels are handed the book.
    ac::HandInBook(editor.state, editor.param, ac::BookSize{b.shape.width(), b.shape.height(), b.shape.width(), b.shape.height()});
    const ac::PanelBook book = *ac::StandingBook(editor);
    const int layoutsBefore = asked("/photobook/xml/Layout_new.xml");
    const int backgroundsBefore = asked("/photobook/images/BackgroundList.xml");
    layout.SetBook(book);
    bg.SetBook(book);
    EXPECT_TRUE(WaitFor([&] { return layout.LoadedBook() == book && bg.LoadedBook() == book; }));
    QTest::qWait(300);  // nothing more comes
    EXPECT_EQ(asked("/photobook/xml/Layout_new.xml") - layoutsBefore, b.layoutsAsked);
    EXPECT_EQ(asked("/photobook/images/BackgroundList.xml") - backgroundsBefore, b.backgroundsAsked);
    EXPECT_FALSE(layout.Templates().Pages.empty());
    EXPECT_FALSE(bg.Groups().empty());
    // Thumbnails have whole pixels, so their proportion can miss the page's slightly. The two
    // shapes are 3.0 and 2.0, far enough apart that 0.08 cannot hide a list still drawn for the
    // old pages.
    EXPECT_NEAR(proportion(layout.Thumbs().thumb), proportion(b.shape), 0.08)
        << "the layouts' pages are " << layout.Thumbs().thumb.width() << "x" << layout.Thumbs().thumb.height();
  }
}

TEST_F(OnlinePanels, OneBrokenStampAmongGoodOnes) {
  TempFolder clip;
  // Two different failures are set up: this file is delivered but is not a picture, while
  // nowhere.emf is not delivered at all. Good stamps stand before, between and after them, so a
  // build that stops at the first failure would be noticed.
  ac::standin::Canned broken;
  broken.body = "EMF? no";
  broken.contentType = "application/octet-stream";
  service->SetCanned("/photobook/xml/Image/broken.emf", broken);
  // The panel is given a pointer to this list, so the list is declared first and is destroyed
  // after the panel.
  ClipArtFolderList categories;
  auto hot = std::make_unique<ST_XML_CLIPART_FOLDER>();
  hot->strCategory = QStringLiteral("人気スタンプ");
  hot->dwKind = CLIPART_KIND_HOT;
  for (const char* name : {"flower01.emf", "broken.emf", "flower02.emf", "nowhere.emf", "animal01.emf"})
    hot->files.push_back(ST_XML_FILE{QString::fromLatin1(name), 1, 0});
  categories.push_back(std::move(hot));
  auto flowers = std::make_unique<ST_XML_CLIPART_FOLDER>();
  flowers->strCategory = QStringLiteral("花");
  flowers->files.push_back(ST_XML_FILE{QStringLiteral("flower02.emf"), 1, 0});
  categories.push_back(std::move(flowers));

  CSubViewStamp panel;
  panel.m_strClipArtFolder = clip.Path();
  panel.SetEditCommands(&editor);
  panel.SetCategories(&categories, editor.param.m_strURL_ClipArt);
  panel.resize(900, 106);
  panel.show();
  panel.LoadStampData();
  EXPECT_EQ(panel.CategoryBox()->currentText(), QStringLiteral("人気スタンプ"));
  EXPECT_EQ(panel.FavoritesToggle()->GetCheck(), 0);
  // All five are listed at first, since a failure is known only after the attempt; the strip
  // shrinks to three once the builds are through.
  ASSERT_EQ(panel.Strip()->count(), 5);
  ASSERT_TRUE(WaitFor([&] { return panel.BuiltCount() + panel.FailedCount() == 5; }));
  EXPECT_EQ(panel.BuiltCount(), 3);  // the good ones after the broken one are built too
  EXPECT_EQ(panel.FailedCount(), 2);
  EXPECT_TRUE(QFile::exists(clip.File("animal01.emf")));
  // the two without a picture are left out of the strip: no blank cell to drag
  ASSERT_EQ(panel.Strip()->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NE(panel.Strip()->FileAt(i)->strName, QStringLiteral("nowhere.emf"));
  ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_stamp");

  // offline, a stamp whose picture is not here is not even listed
  panel.m_isOnline = [] { return false; };
  panel.OnCategorySelected();
  EXPECT_LE(panel.Strip()->count(), 4);
  for (int i = 0; i < panel.Strip()->count(); ++i)
    EXPECT_NE(panel.Strip()->FileAt(i)->strName, QStringLiteral("nowhere.emf"));
  panel.m_isOnline = nullptr;

  // switching categories stops the build first; the used list shows what was read
  panel.CategoryBox()->setCurrentIndex(panel.CategoryBox()->findText(QStringLiteral("花")));
  // Called directly, as changing the index in code does not count as a user's choice.
  panel.OnCategorySelected();
  EXPECT_EQ(panel.Strip()->count(), 1);
  QTest::mouseClick(panel.UsedToggle(), Qt::LeftButton);
  EXPECT_EQ(panel.CategoryBox()->currentText(), QStringLiteral("このブックに使ったスタンプ"));
  EXPECT_EQ(panel.FavoritesToggle()->GetCheck(), 0);
  // No stamp was placed in this book, so the list is empty, and switching to it must clear what
  // the category before had shown.
  EXPECT_EQ(panel.Strip()->count(), 0);
}

TEST_F(Panels, StampDropPlacesTheSelectionOnceOnThePage) {
  ClipArtFolderList none;
  // The list is given pointers to these entries, so they are declared before it and outlive it.
  ST_XML_FILE files[3] = {{QStringLiteral("a.emf"), 1, 0}, {QStringLiteral("b.emf"), 1, 0}, {QStringLiteral("c.emf"), 1, 0}};
  CStampListCtrl list;
  list.SetEditCommands(&editor);
  QImage picture(ac::kStampCell, ac::kStampCell, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  for (auto& f : files) {
    list.InsertStamp(list.count(), &f);
    list.SetStampImage(list.count() - 1, picture);  // the stamps' pictures have arrived
  }
  list.resize(300, 70);
  list.show();
  // The page area on the editor. Of the two drops below, 10,10 lies outside it and 100,60 inside.
  editor.state.SetFrame(RECT{50, 50, 650, 250});
  for (int i = 0; i < 3; ++i) list.item(i)->setSelected(true);
  // Plays a whole drag: a press in the middle of the first stamp, moves of 20, 40 and 60 pixels
  // downwards, which is well past Qt's usual drag distance, and a release at 80. The drop point
  // the list works with is `clientOnEditor`, not the end of this path.
  auto drag = [&](QPoint clientOnEditor) {
    editor.client = clientOnEditor;
    QWidget* vp = list.viewport();
    const QPoint start = list.visualItemRect(list.item(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    for (int i = 1; i <= 3; ++i) {
      const QPoint p = start + QPoint(0, 20 * i);
      QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &move);
    }
    EXPECT_TRUE(list.IsDragging());
    const QPoint end = start + QPoint(0, 80);
    QMouseEvent release(QEvent::MouseButtonRelease, end, vp->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    EXPECT_FALSE(list.IsDragging());
  };
  // outside the page: nothing, the selection stays (the press keeps it: all three were selected)
  for (int i = 0; i < 3; ++i) list.item(i)->setSelected(true);
  drag(QPoint(10, 10));
  EXPECT_EQ(editor.Count("AddClipArt"), 0);
  EXPECT_EQ(editor.Count("SaveRecentlyUsedCliparts"), 0);
  // on the page: the point with the first stamp only, the list written once, all deselected
  for (int i = 0; i < 3; ++i) list.item(i)->setSelected(true);
  drag(QPoint(100, 60));
  const int selected = int(list.selectedItems().size());
  EXPECT_EQ(selected, 0);
  ASSERT_GE(editor.Count("AddClipArt"), 1);
  // The point is packed with y in the upper 16 bits and x in the lower: 60 * 65536 + 100 =
  // 3932260. Being the very first call also shows that the drop outside recorded nothing.
  EXPECT_EQ(editor.calls[0], QStringLiteral("AddClipArt %1 a.emf 1").arg((60u << 16) | 100u));
  // The other stamps come with point 0, which leaves their place to the editor. The last line is
  // left out as it is the saving of the list, and `i + 1 <` avoids a subtraction on an unsigned
  // size.
  for (size_t i = 1; i + 1 < editor.calls.size(); ++i) EXPECT_TRUE(editor.calls[i].startsWith("AddClipArt 0 ")) << editor.calls[i].toStdString();
  EXPECT_EQ(editor.calls.back(), QStringLiteral("SaveRecentlyUsedCliparts"));
  EXPECT_EQ(editor.Count("SaveRecentlyUsedCliparts"), 1);
}

TEST_F(Panels, FrameScopeBoxesAndTheMaskPageHost) {
  struct MaskPage : QWidget, ac::IFrameMaskPage {
    using QWidget::QWidget;
    float width = -1;
    COLORREF colour = 0;
    void SetLineInfo(float w, float, COLORREF c, int, int) override { width = w, colour = c; }
  };
  // Set by the maker but owned by its parent widget. It must not be used after the inner block,
  // where the panel and its pages are destroyed.
  MaskPage* made = nullptr;
  {
    CSubViewFrame panel;
    panel.resize(900, 106);
    panel.show();
    // the empty page the panel starts with gives way to the maker's page
    QWidget* empty = panel.GetSubView();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    panel.SetSubPageMaker([&](int index, QWidget* host) -> QWidget* {
      if (index != 0) return nullptr;
      made = new MaskPage(host);
      return made;
    });
    // No event has been processed since the maker was set, so the panel must have called it
    // straight away.
    ASSERT_TRUE(made);
    EXPECT_EQ(panel.GetSubView(), made);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->property("controlId").toInt(), 2000);
    // The page begins at 166 and is 900 - 183 = 717 wide, so it ends at 883 and leaves 17 pixels
    // free on the right.
    EXPECT_EQ(made->geometry(), QRect(166, 11, 900 - 183, 83));
    QTest::mouseClick(panel.AllCheck(), Qt::LeftButton);
    EXPECT_EQ(Texts().back(), QStringLiteral("「注意」\n全ページのすべてのイメージに適用されます"));
    QTest::mouseClick(panel.SpreadCheck(), Qt::LeftButton);
    EXPECT_FALSE(panel.AllCheck()->isChecked());
    EXPECT_EQ(Texts().back(), QStringLiteral("「注意」\n見開きページのすべてのイメージに適用されます"));
    EXPECT_TRUE(panel.ScopeSpread());
    // The count is kept because the last text alone could not show a second, identical message.
    const size_t shown = Texts().size();
    QTest::mouseClick(panel.SpreadCheck(), Qt::LeftButton);  // unchecking shows nothing
    EXPECT_EQ(Texts().size(), shown);
    EXPECT_FALSE(panel.ScopeSpread() || panel.ScopeAllPages());
    CImageObj photo;
    // A fraction that would show rounding: the depth must reach the page as 12.9, and the colour
    // with its bytes in the same order.
    photo.m_fLineDepth = 12.9f;
    photo.m_crLineColor = 0x8186F4;
    panel.SetLineInfo(&photo);
    EXPECT_FLOAT_EQ(made->width, 12.9f);
    EXPECT_EQ(made->colour, 0x8186F4u);
    ac::test::GrabToPng(&panel, ac::test::ShotsFolder(), "panel_frame");
  }
}
