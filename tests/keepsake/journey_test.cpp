// A customer's journeys through the real program, offscreen: the program
// started as main() starts it (the start-up chain, then the main window with
// its own start timer) against the stand-in service serving the demo
// fixtures that scripts/run.sh serves; every step taken with the mouse and
// keys on the real buttons, lists and dialogs (QTest), dialogs found by
// their class or object name and answered when they show.
//
// Steps that wait for a mend elsewhere in the program are listed in
// kPendingSteps with the fault they meet; they are skipped with that reason
// until their entry is switched on, or all of them run with
// ALBUMCRAFT_JOURNEY_PENDING=all (or a comma list of their names).
//
// With ALBUMCRAFT_JOURNEY_SCREENS=<folder> every step leaves a picture of the
// window (scripts/screens.sh writes them into build/screens/journey/).
#include "editor/EditCommandIds.h"
#include "editor/MouseEdit.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/StartDlg.h"
#include "keepsake/shell/SingleInstance.h"
#include "keepsake/shell/StartupChain.h"
#include "model/page/ImageObj.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/BookDlg.h"
#include "panels/ClipArtDlg.h"
#include "panels/ListBoxEx.h"
#include "panels/MaskListCtrl.h"
#include "panels/OpenAlbumDlg.h"
#include "panels/OpenAlbumListCtrl.h"
#include "panels/PagePanel.h"
#include "panels/CropDlg.h"
#include "panels/StampList.h"
#include "photos/window/QRCodeView.h"
#include "panels/ThumbCellList.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PhotoEditPanel.h"
#include "panels/TextPanel.h"
#include "panels/TextPanelCore.h"
#include "photos/window/AddImageDlg.h"
#include "photos/window/BaseFrame.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/ShellTree.h"
#include "platform/Constants.h"
#include "platform/Log.h"
#include "services/catalog/GuideTables.h"
#include "services/core/DataPath.h"
#include "ui/dialogs/Translations.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/ProgramRun.h"
#include "tests/keepsake/ProgramRunFixture.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinCommon.h"
#include "services/core/Settings.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/TransparentDlg.h"
#include "ui/dialogs/LoginDlg.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>
#include <set>

using ac::standin::RecordedRequest;
using ac::test::DialogAnswers;
using ac::test::FindShown;
using ac::test::WaitFor;

namespace {

// ---- steps that wait for a mend elsewhere --------------------------------------------------------

struct PendingStep {
  const char* name;
  const char* fault;
  bool mended;  // switch on once the mend has landed
};
constexpr PendingStep kPendingSteps[] = {
    {"reopen", "after opening saved work the tool bar stays in its no-book state (注文する hidden, 保存 grey)", true},
    {"open-filter", "the open dialog's filter is written with a comma and lists no saved work", true},
    {"crop", "the crop dialog never shows (the overlay waits for a child it never gets)", true},
    {"stamp-drag", "a stamp dragged from the stamp list leaves the drag picture stuck, or places nothing while its picture is on its way", true},
    {"resize", "resizing a photo by its corner handle changes nothing", true},
    {"undo-redo", "the tool bar's Undo and Redo never enable", true},
    {"background", "a click on empty page space never opens the background panel", true},
    {"cover-band", "the composed cover has an unpainted black band along its right edge", true},
    {"recovery", "the recovered work's tool bar stays in its no-book state", true},
    {"book-change", "a book change ordered the old product", true},
    {"text-keys", "keys never reach the text panel's field; Delete removes nothing", true},
    {"spine-title", "the spine title cannot be entered", true},
    {"model-album", "the demo serves no whole model albums; a click inside the gallery closed it", true},
    {"layout-after-size", "the layout panel shows Error212 after a size change", true},
    {"delete-spread", "the order button did not follow the page count at a spread's deletion", true},
    {"japanese-buttons", "message boxes show English buttons", true},
    {"demo-upload", "the demo service answers 404 to the page uploads, so every order ends in Error39", true},
    {"mask", "the demo answers 404 to the mask list, so the frame panel lists no masks", true},
};

// Null when the step runs; else why it is skipped.
const char* PendingReason(const char* name) {
  const QString wanted = qEnvironmentVariable("ALBUMCRAFT_JOURNEY_PENDING");
  const QStringList on = wanted.split(u',', Qt::SkipEmptyParts);
  for (const PendingStep& s : kPendingSteps) {
    if (std::strcmp(s.name, name) != 0) continue;
    if (s.mended || on.contains(QStringLiteral("all")) || on.contains(QLatin1String(name))) return nullptr;
    return s.fault;
  }
  return nullptr;
}
#define JOURNEY_PENDING(step)                                                                              \
  do {                                                                                                     \
    if (const char* why = PendingReason(step))                                                             \
      GTEST_SKIP() << "pending (" step "): " << why << "; ALBUMCRAFT_JOURNEY_PENDING=" step " runs it"; \
  } while (0)

// The question before the book's work is dropped: save it first?
constexpr unsigned kSaveQuestionText = 231;

// ---- photos ---------------------------------------------------------------------------------------

// A photo with a gradient and a mark, so that every file differs.
QString WritePhoto(const QString& folder, int n, QSize size) {
  QImage img(size, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, size.width(), size.height());
  g.setColorAt(0, QColor::fromHsv((n * 47) % 360, 180, 230));
  g.setColorAt(1, QColor::fromHsv((n * 47 + 120) % 360, 200, 120));
  p.fillRect(img.rect(), g);
  p.setPen(QPen(Qt::white, size.width() / 80));
  p.drawEllipse(QPoint(size.width() / 3 + n * 7, size.height() / 2), size.height() / 5, size.height() / 5);
  p.end();
  const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
  return img.save(path, "JPEG", 90) ? path : QString();
}

// Japanese typed as an input method delivers it: the converted words committed at once.
void TypeJapanese(QWidget* field, const QString& words) {
  QInputMethodEvent commit;
  commit.setCommitString(words);
  QApplication::sendEvent(field, &commit);
}

// The name a multipart file part carries, and its bytes.
std::optional<std::pair<std::string, std::string>> UploadedFile(const RecordedRequest& rq) {
  static const QRegularExpression name(QStringLiteral("filename=\"([^\"]+)\""));
  const QRegularExpressionMatch m = name.match(QString::fromStdString(rq.body.substr(0, 4096)));
  const std::optional<std::string> bytes = ac::standin::FormField(rq, "upfile[0]");
  if (!m.hasMatch() || !bytes) return std::nullopt;
  return std::make_pair(m.captured(1).toStdString(), *bytes);
}

// ---- the fixture: the program as a customer runs it ----------------------------------------------

class Journey : public ac::test::ProgramRunTest {
protected:
  void SetUp() override {
    // A customer who never ran the program: no settings (so no photo folder known yet), no work.
    ASSERT_NO_FATAL_FAILURE(StartAsANewCustomer(60000));
    // The customer's photos, where the picker's folder tree starts (the home folder).
    m_photos = QDir::homePath() + QStringLiteral("/Pictures/Journey");
  }

  CxSkinButton* ToolButton(int id) const { return m_frame->MainControlView()->Button(id); }
  void Click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
  }
  // The view's point of a page point of the page being edited.
  QPoint Screen(int x, int y) const {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }
  // The centre of a photo's frame on the screen.
  QPoint CentreOf(const CImageObj* photo) const {
    return Screen((photo->m_rtLayout.left + photo->m_rtLayout.right) / 2,
                  (photo->m_rtLayout.top + photo->m_rtLayout.bottom) / 2);
  }
  // Selects a photo with a click on its centre.
  void ClickToSelect(CImageObj* photo) {
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CentreOf(photo));
    ASSERT_EQ(Editor().EditLayout(), photo);
  }
  int FramesFilled(int* frames = nullptr) const {
    int filled = 0, all = 0;
    for (const auto& p : Editor().Pages())
      for (const auto& o : p->m_ImageObjList) {
        if (o->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE)) continue;  // a photo or an empty frame
        ++all;
        filled += !o->m_strPath.isEmpty();
      }
    if (frames) *frames = all;
    return filled;
  }

  // ---- the roads a customer takes, answered as they show ----

  // 新規作成 in the start dialog.
  void AnswerStartDialog(const char* button) {
    const QString name = QString::fromLatin1(button);
    m_answers->WhenShown<CStartDlg>("the start dialog", [this, name](CStartDlg* dlg) {
      m_screens.Shot(QStringLiteral("start_dialog"));
      Click(ac::test::ChildNamed(dlg, name));
    });
  }
  // The book chooser: a cover kind and one of the sizes it is sold in from
  // its lists, then OK. type is the book type; kind the position in the kind
  // list, or with byKind the cover kind itself.
  void AnswerBookChooser(int type, int kind, bool byKind = false) {
    m_answers->WhenShown<CBookDlg>("the book chooser", [this, type, kind, byKind](CBookDlg* dlg) {
      QComboBox* types = dlg->TypeList();
      QComboBox* kinds = dlg->KindList();
      if (types->isVisible()) {
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Home);
        if (byKind)
          for (int i = 0; i < kinds->count() && kinds->currentData().toInt() != kind; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        else
          for (int i = 0; i < kind; ++i) QTest::keyClick(kinds, Qt::Key_Down);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < types->count() && types->currentData().toInt() != type; ++i)
          QTest::keyClick(types, Qt::Key_Down);
        EXPECT_EQ(types->currentData().toInt(), type) << "the chooser does not sell book type " << type;
      }
      m_screens.Shot(QStringLiteral("book_chooser"));
      Click(dlg->OkButton());
    });
  }
  // The photo picker: the photo folder chosen in its folder tree, every photo ticked, applied to all pages.
  // (fresh: the photo folder written anew with as many photos as the book has frames)
  void AnswerPicker(bool fresh = true) {
    m_answers->WhenShown<CAddImageDlg>("the photo picker", [this, fresh](CAddImageDlg* dlg) {
      // As many photos as the new book has frames: small ones, two of camera size.
      int frames = 0;
      FramesFilled(&frames);
      if (fresh || !QFileInfo::exists(m_photos)) WritePhotos(std::max(frames, 4));
      CBaseFrame* local = dlg->Frame(CAddImageDlg::kSourceLocal);
      ASSERT_NE(local, nullptr);
      ASSERT_TRUE(local->FolderTree()->SelectPath(m_photos)) << m_photos.toStdString();
      CListCtrlEx* list = local->PhotoList();
      const int want = int(QDir(m_photos).entryList({QStringLiteral("*.jpg")}).size());
      EXPECT_TRUE(WaitFor([&] { return list->GetItemCount() == want; })) << list->GetItemCount() << " of " << want;
      m_screens.Shot(QStringLiteral("photo_picker"));
      Click(ac::test::ChildNamed(dlg, QStringLiteral("selectAll")));
      EXPECT_GT(dlg->Strip().Count(), 0);
      m_screens.Shot(QStringLiteral("photos_chosen"));
      Click(ac::test::ChildNamed(dlg, QStringLiteral("applyAll")));
    });
  }
  // The photo folder with n photos.
  void WritePhotos(int n) {
    QDir(m_photos).removeRecursively();
    QDir().mkpath(m_photos);
    for (int i = 0; i < n; ++i)
      ASSERT_FALSE(WritePhoto(m_photos, i, i < 2 ? QSize(2400, 1600) : QSize(480, 320)).isEmpty());
  }
  // A new book through the start dialog, the book chooser and the picker; the photos placed.
  void NewBookFromTheStartDialog(int type = 0, int kind = 0) {
    AnswerStartDialog("button1199");
    AnswerBookChooser(type, kind);
    AnswerPicker();
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && BookBuilt() && FramesFilled() > 0; }))
        << "pending: " << ::testing::PrintToString(m_answers->TakePending()) << "\n" << m_prompter.Transcript();
    QApplication::processEvents();
    m_screens.Shot(QStringLiteral("new_book"));
  }
  // ブック変更 through the tool bar to book type `type` and cover `kind` (as
  // AnswerBookChooser takes them), the open book not saved first; the book
  // stands again.
  void ChangeBookThroughTheToolBar(int type, int kind, bool byKind = false) {
    m_prompter.AnswerWhen(LoadFormatString(kSaveQuestionText), ac::IDNO);
    AnswerBookChooser(type, kind, byKind);
    Click(ToolButton(ac::IDC_BUTTON_BOOK));
    ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && BookBuilt(); })) << m_prompter.Transcript();
  }
  // The first photo of the first spread (the page it is on becomes the edited page).
  CImageObj* FirstSpreadPhoto() {
    for (const auto& p : Editor().Pages()) {
      if (p->m_PageType != PAGETYPE_SPREAD) continue;
      for (const auto& o : p->m_ImageObjList)
        if (o->m_dwImageType == IMAGETYPE_PHOTO && !o->m_strPath.isEmpty()) {
          Editor().OnUserSelectPage(p.get());
          QApplication::processEvents();
          return o.get();
        }
    }
    return nullptr;
  }
  // A press, the hold time, a drag and the release, as the window system delivers them.
  void Drag(QWidget* w, QPoint from, QPoint to) { ac::test::DragWithHold(w, from, to); }
  // Saves through 保存 into the file given.
  void SaveAs(const QString& file) {
    m_prompter.QueueFiles({file});
    Click(ToolButton(ac::IDC_BUTTON_SAVE));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(file) && Editor().ModifyFlag() == 0; }))
        << m_prompter.Transcript();
    m_screens.Shot(QStringLiteral("saved"));
  }
  // The tool bar as it stands with a book open; saved work just opened has
  // nothing to save (保存 grey) until it changes.
  enum class Unsaved { Yes, No };
  void ExpectBookState(const char* where, Unsaved unsaved = Unsaved::Yes) {
    SCOPED_TRACE(where);
    EXPECT_EQ(ToolButton(ac::IDC_BUTTON_SAVE)->isEnabled(), unsaved == Unsaved::Yes) << "保存";
    EXPECT_TRUE(ToolButton(ac::IDC_BUTTON_MAKEBOOK)->isVisible()) << "注文する";
    EXPECT_TRUE(ToolButton(ac::IDC_BUTTON_MAKEBOOK)->isEnabled()) << "注文する";
    EXPECT_TRUE(ToolButton(ac::IDC_RADIO_TEXTEDIT)->isEnabled()) << "the panels";
  }
  std::vector<RecordedRequest> Posts(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : m_service.Requests())
      if (r.method == "POST" && r.path == path) out.push_back(r);
    return out;
  }
  // 注文する, and what reached the service: every page and the cover at their sizes, one registration.
  void OrderAndCheckUploads(const char* where);
  // The background panel, opened from empty page space (null, with a failure, when it does not open).
  QWidget* OpenBackgroundPanel();

  QString m_photos;
  ac::test::BrowserCatcher m_browser;
  ac::test::StepScreens m_screens{QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

void Journey::OrderAndCheckUploads(const char* where) {
  SCOPED_TRACE(where);
  m_service.ClearRequests();
  // Work not saved yet is saved on the way (the save dialog chooses this file).
  m_prompter.QueueFiles({m_dir.File(QStringLiteral("Ordered.wqk"))});
  // The order's login: the demo member's address and password, then ログイン.
  m_answers->WhenShown<CLoginDlg>("the order's login", [this](CLoginDlg* dlg) {
    if (dlg->MemberRadio() && dlg->MemberRadio()->isVisible()) Click(dlg->MemberRadio());
    dlg->LoginIDEdit()->setFocus();
    QTest::keyClicks(dlg->LoginIDEdit(), QStringLiteral("demo@example.com"));
    dlg->PasswordEdit()->setFocus();
    QTest::keyClicks(dlg->PasswordEdit(), QStringLiteral("demo-pass"));
    m_screens.Shot(QStringLiteral("order_login"));
    Click(dlg->OkButton());
  });
  // The order road may turn the user back once (a corrected spine); the customer's answer is to order again.
  for (int attempt = 0; attempt < 3 && !Editor().MakeBookDone(); ++attempt) {
    Click(ToolButton(ac::IDC_BUTTON_MAKEBOOK));
    WaitFor([&] { return !QApplication::activeModalWidget(); });
  }
  m_answers->TakePending();  // a login already made is not asked again
  ASSERT_EQ(Editor().MakeBookDone(), 1) << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("ordered"));
  const ST_DEFAULT_PARAM& param = Outer()->Params();
  const std::string s = param.m_strNewSessionID.toStdString();
  std::map<std::string, std::string> files;
  for (const RecordedRequest& rq : Posts("/photobook/upload/upload.php"))
    if (const auto f = UploadedFile(rq)) files[f->first] = f->second;
  auto picture = [&](const std::string& name) {
    QImage img;
    const auto it = files.find(name);
    if (it != files.end()) img.loadFromData(QByteArray::fromStdString(it->second), "JPEG");
    return img;
  };
  // Every spread at the book's print size, counted as the registration counts them
  // (a hard cover's inside covers are pages of their own).
  const bool hard = Editor().CoverType() == ac::kCoverHard;
  const QSize page(Editor().BookSizes().nBookWidth, Editor().BookSizes().nBookHeight);
  int spreads = 0, units = 0, photos = 0;
  for (const auto& unit : Editor().Pages()) {
    for (const auto& o : unit->m_ImageObjList)
      photos += !(o->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE)) && !o->m_strPath.isEmpty();
    if (hard && (unit->m_PageType == PAGETYPE_INSIDE_FRONT || unit->m_PageType == PAGETYPE_INSIDE_BACK)) {
      const std::string name = (unit->m_PageType == PAGETYPE_INSIDE_FRONT ? "prologue_" : "epilogue_") + s + ".jpg";
      ++units;
      EXPECT_EQ(picture(name).size(), page) << name;
    }
    if (unit->m_PageType != PAGETYPE_SPREAD) continue;
    const std::string name = "Keepsake" + std::to_string(2 * spreads + 1) + ".jpg";
    ++spreads;
    ++units;
    EXPECT_EQ(picture(name).size(), page) << name;
  }
  EXPECT_GT(spreads, 0);
  // The cover: as tall as the cover artwork and its bands, wider than a spread.
  const QImage cover = picture("cover_" + s + ".jpg");
  ASSERT_FALSE(cover.isNull()) << "cover_" << s << ".jpg went up";
  const ST_GUIDE_COVER* row = m_state->guide.Cover(int(param.m_dwBookType));
  const ST_GUIDE_HARDCOVER* hardRow = m_state->guide.HardCover(int(param.m_dwBookType));
  ASSERT_TRUE(row && hardRow);
  const std::array<int, 4>& bands = hard ? hardRow->m_nDimension : row->m_nDimension;
  EXPECT_EQ(cover.height(), bands[1] + Editor().BookSizes().nCoverHeight + bands[3]);
  EXPECT_GT(cover.width(), page.width());
  if (const char* why = PendingReason("cover-band")) {
    std::cout << "[  PENDING ] the cover's edge band is not checked: " << why << "\n";
  } else {
    // No unpainted band: the last columns are not solid black.
    for (int x : {cover.width() - 1, cover.width() - 20}) {
      int black = 0;
      for (int y = 0; y < cover.height(); ++y) black += qGray(cover.pixel(x, y)) < 8;
      EXPECT_LT(black, cover.height() * 9 / 10) << "column " << x << " of the cover is black";
    }
  }
  // One registration with the book's counts.
  const std::vector<RecordedRequest> registrations = Posts("/photobook/order/dbupdate.php");
  ASSERT_EQ(registrations.size(), 1u);
  auto field = [&](const char* f) { return ac::standin::FormField(registrations.front(), f).value_or("<none>"); };
  EXPECT_EQ(field("sid"), s);
  EXPECT_EQ(field("TransNum"), std::to_string(units));
  EXPECT_EQ(field("ImageCnt"), std::to_string(photos));
  // Told in Japanese that it went through; no error on the way.
  bool done = false;
  for (const auto& m : m_prompter.Messages()) done |= m.text.contains(LoadFormatString(267));
  EXPECT_TRUE(done) << m_prompter.Transcript();
  for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.contains(QStringLiteral("Error"))) << m.text.toStdString();
}

// ---- the journeys ---------------------------------------------------------------------------------

// A new book from the start dialog through the book chooser; the photos
// chosen in the picker fill the book's frames by themselves.
TEST_F(Journey, NewBookFromTheStartDialogWithPhotosPlaced) {
  NewBookFromTheStartDialog();
  int frames = 0;
  const int filled = FramesFilled(&frames);
  EXPECT_EQ(filled, frames) << "the chosen photos fill every frame";
  EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Transcript();
  ExpectBookState("new book");
}

// A photo moved with the mouse, turned from the photo panel and masked from the frame panel.
TEST_F(Journey, PhotoMovedTurnedAndMasked) {
  NewBookFromTheStartDialog();
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  const RECT before = photo->m_rtLayout;
  const QPoint centre = Screen((before.left + before.right) / 2, (before.top + before.bottom) / 2);
  // moved: pressed, held, dragged 40 pixels right
  Drag(View(), centre, centre + QPoint(40, 0));
  EXPECT_GT(photo->m_rtLayout.left, before.left) << "moved right";
  EXPECT_EQ(photo->m_rtLayout.top, before.top);
  m_screens.Shot(QStringLiteral("photo_moved"));
  // turned: selected, the photo panel's turn button
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(40, 0));
  ASSERT_EQ(Editor().EditLayout(), photo);
  Click(ToolButton(ac::IDC_RADIO_PHOTOEDIT));
  auto* panel = qobject_cast<CSubViewPhotoEdit*>(m_frame->GetSubView(CMainFrame::PhotoEdit));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(WaitFor([&] { return panel->isVisible(); }));
  const int turn = photo->m_nRotateType;
  Click(panel->RotateButton());
  QApplication::processEvents();
  EXPECT_NE(photo->m_nRotateType, turn) << "turned a quarter";
  m_screens.Shot(QStringLiteral("photo_turned"));
  EXPECT_EQ(Editor().ModifyFlag(), 1);
}

// Resized by its corner handle: the frame shrinks, grows back and stops at
// the photo's largest print size; a drag that changes nothing is no undo step.
TEST_F(Journey, PhotoResizedByItsHandle) {
  JOURNEY_PENDING("resize");
  NewBookFromTheStartDialog();
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickToSelect(photo));
  auto width = [photo] { return photo->m_rtLayout.right - photo->m_rtLayout.left; };
  auto height = [photo] { return photo->m_rtLayout.bottom - photo->m_rtLayout.top; };
  auto steps = [this] { return Editor().UndoLists().UndoActions().size(); };
  auto dragCorner = [&](QPoint by) {
    const QPoint corner = Screen(photo->m_rtLayout.right, photo->m_rtLayout.bottom);
    Drag(View(), corner, corner + by);
  };
  const int w0 = width(), h0 = height();
  const std::size_t s0 = steps();
  // smaller: the corner dragged inwards
  dragCorner(QPoint(-60, -40));
  const int w1 = width(), h1 = height();
  EXPECT_LT(w1, w0) << "narrower";
  EXPECT_LT(h1, h0) << "lower";
  EXPECT_EQ(steps(), s0 + 1) << "one undo step";
  m_screens.Shot(QStringLiteral("photo_shrunk"));
  // larger again, far outwards: it grows until its largest print size
  dragCorner(QPoint(400, 300));
  const int w2 = width(), h2 = height();
  EXPECT_GT(w2, w1) << "wider again";
  EXPECT_GT(h2, h1) << "higher again";
  EXPECT_EQ(steps(), s0 + 2) << "one undo step";
  m_screens.Shot(QStringLiteral("photo_resized"));
  // further out: the frame stays at that size and no undo step is added
  dragCorner(QPoint(200, 150));
  EXPECT_EQ(width(), w2) << "no wider than its largest print size";
  EXPECT_EQ(height(), h2);
  EXPECT_EQ(steps(), s0 + 2) << "a drag that changed nothing is no undo step";
}

// A text typed into the text panel, added and made bold.
TEST_F(Journey, TextTypedAndStyled) {
  NewBookFromTheStartDialog();
  ASSERT_NE(FirstSpreadPhoto(), nullptr);  // the first spread is edited
  CCartItem* page = Editor().EditCartItem();
  Click(ToolButton(ac::IDC_RADIO_TEXTEDIT));
  auto* panel = qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(WaitFor([&] { return panel->isVisible() && panel->TextField()->isEnabled(); }));
  const QString words = QStringLiteral("夏の思い出");
  panel->TextField()->setFocus();
  TypeJapanese(panel->TextField(), words);
  EXPECT_EQ(panel->TextField()->toPlainText(), words);
  const std::size_t texts = page->m_TextObjList.size();
  Click(panel->Button(ac::kTextAdd));
  ASSERT_EQ(page->m_TextObjList.size(), texts + 1) << m_prompter.Transcript();
  CTextObj* text = page->m_TextObjList.back().get();
  CRichEditCtrlEx engine;
  engine.SetRTF(text->m_strRTF);
  EXPECT_EQ(engine.GetWindowText(), words);
  Click(panel->Button(ac::kTextBold));
  EXPECT_TRUE(text->m_strRTF.contains(QStringLiteral("\\b"))) << "bold";
  m_screens.Shot(QStringLiteral("text_added"));
}

// Undo and Redo through the tool bar after a move.
TEST_F(Journey, UndoAndRedoThroughTheToolBar) {
  JOURNEY_PENDING("undo-redo");
  NewBookFromTheStartDialog();
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  const RECT before = photo->m_rtLayout;
  const QPoint centre = Screen((before.left + before.right) / 2, (before.top + before.bottom) / 2);
  Drag(View(), centre, centre + QPoint(40, 0));
  const RECT moved = photo->m_rtLayout;
  ASSERT_NE(moved.left, before.left);
  Click(ToolButton(ac::IDC_BUTTON_UNDO));
  EXPECT_EQ(photo->m_rtLayout.left, before.left) << "undone";
  Click(ToolButton(ac::IDC_BUTTON_REDO));
  EXPECT_EQ(photo->m_rtLayout.left, moved.left) << "redone";
  m_screens.Shot(QStringLiteral("redone"));
}

// A new book ordered through 注文する: every page and the cover went up, the registration counts the book.
TEST_F(Journey, NewBookOrdered) {
  NewBookFromTheStartDialog();
  ExpectBookState("new book");
  JOURNEY_PENDING("demo-upload");
  m_prompter.Clear();
  OrderAndCheckUploads("new book");
}

// Saved through 保存; the program closed and started again; the work opened
// from the start dialog (開く) and ordered through 注文する.
TEST_F(Journey, SavedClosedReopenedAndOrdered) {
  NewBookFromTheStartDialog();
  const QString archive = m_dir.File(QStringLiteral("Summer.wqk"));
  SaveAs(archive);
  const std::size_t pages = Editor().Pages().size();
  int frames = 0;
  const int filled = FramesFilled(&frames);
  StopProgram(false);
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(2) + QStringLiteral("/albumcraft.xml"))) << "the work folder went";

  JOURNEY_PENDING("reopen");
  m_prompter.Clear();
  m_prompter.QueueFiles({archive});
  AnswerStartDialog("button1200");
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && BookBuilt(); })) << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("reopened"));
  EXPECT_EQ(Editor().Pages().size(), pages);
  EXPECT_EQ(FramesFilled(), filled);
  EXPECT_EQ(Outer()->Work().name, QStringLiteral("Summer"));
  ExpectBookState("opened from the start dialog", Unsaved::No);
  // Ctrl+O opens it again over itself, through the tool bar's open road.
  m_prompter.QueueFiles({archive});
  QTest::keyClick(View(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }));
  EXPECT_EQ(Editor().Pages().size(), pages);
  ExpectBookState("opened with Ctrl+O", Unsaved::No);
  if (!PendingReason("open-filter")) {
    const auto requests = m_prompter.FileRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().filter.contains(QStringLiteral("*.wqk"))) << requests.back().filter.toStdString();
    EXPECT_FALSE(requests.back().filter.contains(u',')) << requests.back().filter.toStdString();
  }
  JOURNEY_PENDING("demo-upload");
  m_prompter.Clear();
  OrderAndCheckUploads("reopened");
}

// The program ends without closing (killed); started again it offers the work back, and it can be ordered.
TEST_F(Journey, CrashRecoveryOffersTheWorkBack) {
  NewBookFromTheStartDialog();
  const std::size_t pages = Editor().Pages().size();
  const int filled = FramesFilled();
  // an edit, autosaved once the event loop is free
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  const QPoint centre = CentreOf(photo);
  Drag(View(), centre, centre + QPoint(30, 0));
  QApplication::processEvents();
  StopProgram(true);
  ASSERT_TRUE(QFileInfo::exists(GetDataPath(2))) << "a killed program leaves its work folder";

  JOURNEY_PENDING("recovery");
  m_prompter.Clear();
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitFor([&] { return BookBuilt(); })) << m_prompter.Transcript();
  EXPECT_FALSE(m_prompter.Messages().empty()) << "the work is offered back";
  m_screens.Shot(QStringLiteral("recovered"));
  EXPECT_EQ(Editor().Pages().size(), pages);
  EXPECT_EQ(FramesFilled(), filled);
  ExpectBookState("recovered");
  JOURNEY_PENDING("demo-upload");
  m_prompter.Clear();
  OrderAndCheckUploads("recovered");
}

// ---- more of the editing steps ----------------------------------------------------------------------

// Clicks the cell of a cell list (mask, background) at index.
void ClickCell(CThumbCellList* list, int index) {
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->count() > index; }));
  QWidget* port = list->viewport();
  for (int y = 2; y < port->height(); y += 4)
    for (int x = 2; x < port->width(); x += 4)
      if (list->HitTestThumb(QPoint(x, y)) == index) {
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QApplication::processEvents();
        return;
      }
  ADD_FAILURE() << "cell " << index << " is nowhere in the list";
}

// A mask chosen in the frame panel goes on the selected photo.
TEST_F(Journey, PhotoMaskedFromTheFramePanel) {
  JOURNEY_PENDING("mask");
  NewBookFromTheStartDialog();
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickToSelect(photo));
  Click(ToolButton(ac::IDC_RADIO_FRAME));
  QWidget* panel = m_frame->GetSubView(CMainFrame::Frame);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(WaitFor([&] { return panel->isVisible() && panel->findChild<CFrameMaskListCtrl*>(); }));
  ClickCell(panel->findChild<CFrameMaskListCtrl*>(), 1);
  EXPECT_NE(photo->m_dwMaskIndex, 0u) << "masked\n" << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("photo_masked"));
}

// Cropped in the crop dialog from the photo panel: a smaller part of the picture shows.
TEST_F(Journey, PhotoCroppedInTheCropDialog) {
  JOURNEY_PENDING("crop");
  NewBookFromTheStartDialog();
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  ASSERT_NO_FATAL_FAILURE(ClickToSelect(photo));
  Click(ToolButton(ac::IDC_RADIO_PHOTOEDIT));
  QWidget* panel = m_frame->GetSubView(CMainFrame::PhotoEdit);
  ASSERT_TRUE(WaitFor([&] { return panel && panel->isVisible(); }));
  bool shown = false;
  m_answers->WhenShown<CCropDlg>("the crop dialog", [&](CCropDlg* dlg) {
    shown = true;
    m_screens.Shot(QStringLiteral("crop_dialog"));
    // the crop box's corner dragged inwards
    const QPoint corner = dlg->rect().center() + QPoint(dlg->width() / 5, dlg->height() / 5);
    QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, corner);
    QMouseEvent move(QEvent::MouseMove, corner - QPoint(30, 20), dlg->mapToGlobal(corner - QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg, &move);
    QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, corner - QPoint(30, 20));
    Click(ac::test::ChildNamed(dlg, QStringLiteral("IDOK")));
  });
  Click(ac::test::ChildNamed(panel, QStringLiteral("crop")));
  ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(Editor().ModifyFlag(), 1) << "cropped";
  m_screens.Shot(QStringLiteral("photo_cropped"));
}

// A click on empty page space opens the background panel; a background chosen there goes on the page.
TEST_F(Journey, BackgroundFromEmptyPageSpace) {
  JOURNEY_PENDING("background");
  NewBookFromTheStartDialog();
  ASSERT_NE(FirstSpreadPhoto(), nullptr);
  QWidget* panel = OpenBackgroundPanel();
  ASSERT_NE(panel, nullptr);
  m_screens.Shot(QStringLiteral("background_panel"));
  const int steps = int(Editor().UndoLists().UndoActions().size());
  ClickCell(panel->findChild<CThumbCellList*>(), 0);
  EXPECT_TRUE(WaitFor([&] { return int(Editor().UndoLists().UndoActions().size()) > steps; }, 30000))
      << "a background applied\n" << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("background_applied"));
}

// The background panel, opened with a click on empty space of the page being edited.
QWidget* Journey::OpenBackgroundPanel() {
  // empty space: a point of the page no object covers
  CCartItem* page = Editor().EditCartItem();
  QPoint empty;
  for (int y = 20; y < Editor().BookSizes().nBookHeight && empty.isNull(); y += 40)
    for (int x = 20; x < Editor().BookSizes().nBookWidth && empty.isNull(); x += 40) {
      bool covered = false;
      for (const auto& o : page->m_ImageObjList)
        covered |= x >= o->m_rtLayout.left - 20 && x <= o->m_rtLayout.right + 20 && y >= o->m_rtLayout.top - 20 &&
                   y <= o->m_rtLayout.bottom + 20;
      for (const auto& t : page->m_TextObjList)
        covered |= x >= t->m_rtText.left - 20 && x <= t->m_rtText.right + 20 && y >= t->m_rtText.top - 20 &&
                   y <= t->m_rtText.bottom + 20;
      if (!covered) empty = Screen(x, y);
    }
  if (empty.isNull()) {
    ADD_FAILURE() << "the page has empty space";
    return nullptr;
  }
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, empty);
  if (!WaitFor([&] { return m_frame->CurrentSubView() == CMainFrame::Bg; }, 10000)) {
    ADD_FAILURE() << "the background panel did not open";
    return nullptr;
  }
  QWidget* panel = m_frame->GetSubView(CMainFrame::Bg);
  EXPECT_NE(panel, nullptr);
  return panel;
}

// A stamp dragged from the stamp list onto the page.
TEST_F(Journey, StampDraggedFromTheStampList) {
  JOURNEY_PENDING("stamp-drag");
  NewBookFromTheStartDialog();
  ASSERT_NE(FirstSpreadPhoto(), nullptr);
  CCartItem* page = Editor().EditCartItem();
  Click(ToolButton(ac::IDC_RADIO_STAMP));
  QWidget* panel = m_frame->GetSubView(CMainFrame::Stamp);
  ASSERT_NE(panel, nullptr);
  auto* list = panel->findChild<CStampListCtrl*>();
  ASSERT_NE(list, nullptr);
  // (a stamp is dragged once its picture has arrived)
  ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->count() > 0 && list->HasPicture(0); }))
      << "stamps listed";
  m_screens.Shot(QStringLiteral("stamp_panel"));
  const std::size_t photos = page->m_ImageObjList.size();
  const std::size_t before = page->m_ClipArtList.size();
  QWidget* port = list->viewport();
  const QPoint from = list->visualItemRect(list->item(0)).center();
  const QPoint target = Screen(Editor().BookSizes().nBookWidth / 4, Editor().BookSizes().nBookHeight / 2);
  const QPoint targetGlobal = View()->mapToGlobal(target);
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 8; ++i) {
    const QPoint global = port->mapToGlobal(from) + (targetGlobal - port->mapToGlobal(from)) * i / 8;
    QMouseEvent move(QEvent::MouseMove, port->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(port, &move);
  }
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, port->mapFromGlobal(targetGlobal));
  ASSERT_TRUE(WaitFor([&] { return page->m_ClipArtList.size() > before; }, 30000)) << "the stamp is on the page";
  EXPECT_EQ(page->m_ImageObjList.size(), photos) << "a stamp goes among the clip art";
  // centred on the drop point (within a screen pixel's worth of page units)
  const RECT& r = page->m_ClipArtList.back()->m_rtLayout;
  const int slack = int(2.0f / Editor().GetZoom()) + 4;
  EXPECT_NEAR((r.left + r.right) / 2, Editor().BookSizes().nBookWidth / 4, slack);
  EXPECT_NEAR((r.top + r.bottom) / 2, Editor().BookSizes().nBookHeight / 2, slack);
  EXPECT_FALSE(list->IsDragging()) << "the drag ended";
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the mouse is free again";
  m_screens.Shot(QStringLiteral("stamp_dropped"));
}

// A QR code added from the stamp list's QR page.
TEST_F(Journey, QrCodeAdded) {
  NewBookFromTheStartDialog();
  ASSERT_NE(FirstSpreadPhoto(), nullptr);
  CCartItem* page = Editor().EditCartItem();
  Click(ToolButton(ac::IDC_RADIO_STAMP));
  QWidget* panel = m_frame->GetSubView(CMainFrame::Stamp);
  ASSERT_TRUE(WaitFor([&] { return panel && panel->isVisible(); }));
  const QString address = m_base + QStringLiteral("/photobook/notice.html");
  m_answers->WhenShown<CClipArtDlg>("the stamp list", [this, address](CClipArtDlg* dlg) {
    // the QR page: the last row of the category list
    CListBoxEx* box = dlg->CategoryList();
    const int h = box->RowHeight();
    QPoint last;
    for (int y = h / 2; y < box->height(); y += h)
      if (box->HitTestItem(QPoint(50, y)) >= 0) last = QPoint(50, y);
    ASSERT_FALSE(last.isNull());
    QTest::mouseClick(box, Qt::LeftButton, {}, last);
    QLineEdit* url = dlg->QRCodeView()->Edit();
    ASSERT_NE(url, nullptr);
    ASSERT_TRUE(WaitFor([&] { return url->isVisible(); }, 10000));
    url->setFocus();
    QTest::keyClicks(url, address);
    m_screens.Shot(QStringLiteral("qr_page"));
    Click(ac::test::ChildNamed(dlg, QStringLiteral("1093")));
  });
  Click(ac::test::ChildNamed(panel, QStringLiteral("stampList")));
  ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget(); }));
  ASSERT_EQ(page->m_QRCodeList.size(), 1u) << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("qr_added"));
}

// ---- the rest of a customer's roads ------------------------------------------------------------------

// ブック変更 to another size and cover, then ordered: the service hears of the new product.
TEST_F(Journey, BookChangeThenOrderNamesTheNewProduct) {
  JOURNEY_PENDING("book-change");
  NewBookFromTheStartDialog(0, 0);
  const ST_DEFAULT_PARAM before = Outer()->Params();
  ASSERT_NO_FATAL_FAILURE(ChangeBookThroughTheToolBar(5, 15, true));  // SQ21, hard cover
  const ST_DEFAULT_PARAM& after = Outer()->Params();
  EXPECT_NE(after.m_dwBookType, before.m_dwBookType);
  EXPECT_NE(after.m_strCoverName, before.m_strCoverName) << "another cover kind";
  m_screens.Shot(QStringLiteral("book_changed"));
  // the layout panel follows the new size without an error
  Click(ToolButton(ac::IDC_RADIO_LAYOUT));
  QApplication::processEvents();
  for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.contains(QStringLiteral("Error"))) << m.text.toStdString();
  // The hard cover's new inside covers hold empty frames: a click on each opens the picker.
  Click(ToolButton(ac::IDC_RADIO_PHOTOEDIT));
  for (int round = 0; round < 4; ++round) {
    CImageObj* frame = nullptr;
    for (const auto& p : Editor().Pages()) {
      for (const auto& o : p->m_ImageObjList)
        if (!(o->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE)) && o->m_strPath.isEmpty()) {
          frame = o.get();
          Editor().OnUserSelectPage(p.get());
          QApplication::processEvents();
          break;
        }
      if (frame) break;
    }
    if (!frame) break;
    AnswerPicker(false);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CentreOf(frame));
    ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget(); }))
        << "the picker from an empty frame\n" << ::testing::PrintToString(m_answers->TakePending());
    QApplication::processEvents();
  }
  int frames = 0;
  EXPECT_EQ(FramesFilled(&frames), frames) << "every frame filled";
  m_screens.Shot(QStringLiteral("inside_covers_filled"));
  JOURNEY_PENDING("demo-upload");
  m_prompter.Clear();
  OrderAndCheckUploads("after a book change");
  // The book-type update and the registration name the new product.
  int updates = 0, registrations = 0;
  for (const RecordedRequest& r : m_service.Requests()) {
    if (r.path == "/photobook/order/sUpdate.php") {
      ++updates;
      const QUrlQuery q(QString::fromStdString(r.query));
      EXPECT_EQ(q.queryItemValue(QStringLiteral("booktype")).toStdString(), std::to_string(after.m_dwBookType));
      EXPECT_EQ(q.queryItemValue(QStringLiteral("maincode")), QString(after.m_chCoverCode));
    }
    if (r.path == "/photobook/order/dbupdate.php" && r.method == "POST") {
      ++registrations;
      EXPECT_EQ(ac::standin::FormField(r, "color_id").value_or("<none>"), std::to_string(after.m_nColorID));
    }
  }
  EXPECT_EQ(updates, 1) << "one book-type update";
  EXPECT_EQ(registrations, 1);
}

// The layout panel after a size change shows layouts, no error.
TEST_F(Journey, LayoutPanelAfterASizeChange) {
  JOURNEY_PENDING("layout-after-size");
  NewBookFromTheStartDialog(0, 0);
  ASSERT_NO_FATAL_FAILURE(ChangeBookThroughTheToolBar(5, 0));  // SQ21, the first cover it is sold in
  m_prompter.Clear();
  Click(ToolButton(ac::IDC_RADIO_LAYOUT));
  QWidget* panel = m_frame->GetSubView(CMainFrame::Layout);
  ASSERT_TRUE(WaitFor([&] { return panel && panel->isVisible(); }));
  QTest::qWait(500);
  m_screens.Shot(QStringLiteral("layout_panel"));
  EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Transcript();
}

// Keys reach the text panel's field (Delete, Ctrl+A/C/V/X); on the page,
// with the photo panel chosen, Delete takes the picture out of its frame and
// a second Delete the empty frame; Ctrl+X cuts a photo and Ctrl+V pastes it.
// (With the text panel chosen a press on the page starts a new text.)
TEST_F(Journey, KeysReachTheTextFieldAndDeleteRemovesTheSelection) {
  JOURNEY_PENDING("text-keys");
  NewBookFromTheStartDialog();
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  CCartItem* page = Editor().EditCartItem();
  Click(ToolButton(ac::IDC_RADIO_TEXTEDIT));
  auto* panel = qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit));
  ASSERT_TRUE(WaitFor([&] { return panel && panel->isVisible() && panel->TextField()->isEnabled(); }));
  QPlainTextEdit* field = panel->TextField();
  field->activateWindow();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("abcd"));
  QTest::keyClick(field, Qt::Key_Left);
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("abc")) << "Delete in the field";
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field->toPlainText(), QString()) << "Ctrl+A, Ctrl+X";
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("abcabc")) << "Ctrl+V twice";
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("abcabcabcabc")) << "Ctrl+C, Ctrl+V";
  EXPECT_EQ(photo->m_strPath.isEmpty(), false) << "the keys in the field left the page alone";
  m_screens.Shot(QStringLiteral("text_field_keys"));

  // On the page, with the photo panel chosen.
  Click(ToolButton(ac::IDC_RADIO_PHOTOEDIT));
  ASSERT_TRUE(WaitFor([&] { return m_frame->CurrentSubView() == CMainFrame::PhotoEdit; }));
  const std::size_t frames = page->m_ImageObjList.size();
  ASSERT_NO_FATAL_FAILURE(ClickToSelect(photo));
  QTest::keyClick(View(), Qt::Key_Delete);
  ASSERT_EQ(page->m_ImageObjList.size(), frames) << "the frame stays";
  EXPECT_TRUE(photo->m_strPath.isEmpty()) << "Delete took the picture out of its frame";
  m_screens.Shot(QStringLiteral("picture_deleted"));
  // (the empty frame stays selected; a click on it would open the picker)
  ASSERT_EQ(Editor().EditLayout(), photo);
  QTest::keyClick(View(), Qt::Key_Delete);
  EXPECT_EQ(page->m_ImageObjList.size(), frames - 1) << "a second Delete took the empty frame";
  m_screens.Shot(QStringLiteral("frame_deleted"));
  // Ctrl+X cuts another photo, Ctrl+V puts it back on the page (a copy of its picture).
  CImageObj* other = nullptr;
  for (const auto& o : page->m_ImageObjList)
    if (o->m_dwImageType == IMAGETYPE_PHOTO && !o->m_strPath.isEmpty()) other = o.get();
  ASSERT_NE(other, nullptr);
  auto pictures = [&] {
    int n = 0;
    for (const auto& o : page->m_ImageObjList) n += !o->m_strPath.isEmpty();
    return n;
  };
  const int shown = pictures();
  ASSERT_NO_FATAL_FAILURE(ClickToSelect(other));
  QTest::keyClick(View(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(pictures(), shown - 1) << "Ctrl+X took the photo off the page";
  QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pictures(), shown) << "Ctrl+V put it back\n" << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("photo_cut_and_pasted"));
}

// The spine title: a click on its hint opens the editor on the spine (a thin
// spine is edited magnified); the words typed, cut and pasted back become the
// title (the text panel's field follows them), drawn on the spine with its
// frame there; Enter opens it again.
TEST_F(Journey, SpineTitleEntered) {
  JOURNEY_PENDING("spine-title");
  NewBookFromTheStartDialog();
  CCartItem* cover = Editor().Pages().front().get();
  ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
  Editor().OnUserSelectPage(cover);
  QApplication::processEvents();
  const float z = Editor().GetZoom();
  const RECT box = View()->Session().Texts().SpineTitleBox();  // where the page draws the title: its length runs down the spine
  const int spineLeft = Screen(box.left, 0).x(), spineRight = Screen(box.left + box.Height(), 0).x();
  const QPoint spine((spineLeft + spineRight) / 2, Screen(0, (box.top + box.top + box.Width()) / 2).y());
  const QImage hint = View()->grab().toImage();
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, spine);
  ASSERT_TRUE(WaitFor([&] { return View()->IsTextEditorVisible(); }, 10000)) << "the title's editor opened";
  CRichEditCtrlExWnd* editor = View()->TextEditor().Control();
  ASSERT_NE(editor, nullptr);
  const QRect window = editor->geometry();
  EXPECT_TRUE(window.contains(spine)) << "the editor stands on the spine";
  EXPECT_NEAR(window.center().x(), spine.x(), 2);
  EXPECT_GE(window.width(), ac::kTitleEditorMinWidth);
  if (float(box.Height()) * z < float(ac::kTitleEditorMinWidth)) {
    EXPECT_GT(editor->Zoom(), z) << "a thin spine's title is edited magnified";
  }
  const QString words = QStringLiteral("夏休み2026");
  TypeJapanese(editor, words);
  EXPECT_EQ(editor->GetRTF(SF_TEXT), words);
  // Ctrl+A, Ctrl+X empty it; Ctrl+V brings the words back.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(editor->GetRTF(SF_TEXT), QString()) << "Ctrl+A, Ctrl+X";
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->GetRTF(SF_TEXT), words) << "Ctrl+V";
  auto* textPanel = qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit));
  ASSERT_NE(textPanel, nullptr);
  EXPECT_EQ(textPanel->TextField()->toPlainText(), words) << "the text panel shows the title as it is typed";
  m_screens.Shot(QStringLiteral("spine_title_typed"));
  // Enter ends the title's editing.
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return !View()->IsTextEditorVisible(); }, 10000));
  CRichEditCtrlEx engine;
  engine.SetRTF(cover->m_Title.m_strRTF);
  EXPECT_EQ(engine.GetWindowText(), words);
  ASSERT_EQ(Editor().EditText(), &cover->m_Title) << "the title stays selected";
  auto* panel = qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit));
  ASSERT_NE(panel, nullptr);
  for (int id : {ac::kTextDelete, ac::kTextRotate, ac::kTextShadow})
    EXPECT_FALSE(panel->Button(id)->isEnabled()) << id << ": the spine title is not deleted, turned or shadowed from the panel";

  // Drawn: the spine shows the title instead of the hint, and the selected
  // title's red frame runs down the spine's left edge.
  View()->repaint();
  const QImage shown = View()->grab().toImage();
  m_screens.Shot(QStringLiteral("spine_title_drawn"));
  const int top = Screen(0, box.top).y(), bottom = Screen(0, box.top + box.Width()).y();
  int changed = 0, framed = 0;
  for (int y = top + 2; y < bottom - 2; ++y) {
    for (int x = spineLeft + 1; x < spineRight - 1; ++x) changed += hint.pixel(x, y) != shown.pixel(x, y);
    framed += shown.pixel(spineLeft, y) == qRgb(255, 0, 0) || shown.pixel(spineLeft - 1, y) == qRgb(255, 0, 0);
  }
  EXPECT_GT(changed, 0) << "the title is drawn on the spine";
  EXPECT_GT(framed, (bottom - top) * 3 / 4) << "the title's frame stands on the spine";

  // Enter on the selected title opens its editor again with the words.
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return View()->IsTextEditorVisible(); }, 10000)) << "Enter opened the title again";
  EXPECT_EQ(View()->TextEditor().Control()->GetRTF(SF_TEXT), words);
  EXPECT_EQ(View()->TextEditor().Control()->geometry(), window);
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(WaitFor([&] { return !View()->IsTextEditorVisible(); }, 10000));
  engine.SetRTF(cover->m_Title.m_strRTF);
  EXPECT_EQ(engine.GetWindowText(), words);
}

// A model album (テンプレート) opened from the gallery: the save question
// offers Cancel, the model's pages replace the book's and its stamps arrive.
TEST_F(Journey, ModelAlbumOpenedFromTheGallery) {
  JOURNEY_PENDING("model-album");
  NewBookFromTheStartDialog();
  // a change, so that the save question is asked
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  const QPoint centre = CentreOf(photo);
  Drag(View(), centre, centre + QPoint(30, 0));
  ASSERT_EQ(Editor().ModifyFlag(), 1);
  m_prompter.Clear();
  m_prompter.AnswerWhen(LoadFormatString(kSaveQuestionText), ac::IDNO);
  m_answers->WhenShown<COpenAlbumDlg>("the model-album gallery", [this](COpenAlbumDlg* dlg) {
    COpenAlbumListCtrl* list = dlg->List();
    ASSERT_TRUE(WaitFor([&] { return !list->CellRect(0).isEmpty(); }));
    m_screens.Shot(QStringLiteral("gallery"));
    // a click on the gallery's own background keeps it open
    QTest::mouseClick(dlg, Qt::LeftButton, Qt::NoModifier, QPoint(dlg->width() / 2, 4));
    QApplication::processEvents();
    ASSERT_TRUE(dlg->isVisible()) << "the gallery stays after a click on its background";
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->CellRect(0).center());
    QApplication::processEvents();
    if (dlg->isVisible() && dlg->OkButton()->isVisible() && dlg->OkButton()->isEnabled()) Click(dlg->OkButton());
  });
  Click(ToolButton(ac::IDC_BUTTON_TEMPLATE));
  ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && BookBuilt(); }))
      << m_prompter.Transcript();
  bool cancel = false;
  for (const auto& m : m_prompter.Messages())
    cancel |= m.text.contains(LoadFormatString(kSaveQuestionText)) && (m.style & 0xf) == ac::MB_YESNOCANCEL;
  EXPECT_TRUE(cancel) << "the save question offers Cancel\n" << m_prompter.Transcript();
  for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.contains(QStringLiteral("Error"))) << m.text.toStdString();
  bool asked = false;
  for (const RecordedRequest& r : m_service.Requests()) asked |= r.path.rfind("/photobook/openalbum/album_", 0) == 0;
  EXPECT_TRUE(asked) << "the chosen model album was fetched from the service";
  // The model's stamps arrive with their pictures.
  auto stamps = [this] {
    int n = 0;
    for (const auto& p : Editor().Pages())
      for (const auto& c : p->m_ClipArtList) n += c->m_pbmAdjust != nullptr;
    return n;
  };
  EXPECT_TRUE(WaitFor([&] { return stamps() > 0; }, 30000)) << "the model album's stamps";
  int frames = 0;
  FramesFilled(&frames);
  EXPECT_GT(frames, 0) << "the model album's frames";
  m_screens.Shot(QStringLiteral("model_album"));
}

// Spreads deleted from the page panel (no question: a deletion is undone
// with Undo): 注文する is enabled exactly while the book has its fewest pages
// or more, the last spread cannot be deleted, and spreads added back make the
// book orderable again.
TEST_F(Journey, DeletingSpreadsFollowsTheMinimumPageCount) {
  JOURNEY_PENDING("delete-spread");
  NewBookFromTheStartDialog();
  ASSERT_NE(FirstSpreadPhoto(), nullptr);
  auto* pagePanel = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_NE(pagePanel, nullptr);
  const int pageMin = int(Outer()->Params().m_dwPageMin);
  CxSkinButton* order = ToolButton(ac::IDC_BUTTON_MAKEBOOK);
  ASSERT_GE(Editor().GetPageCount(), pageMin);
  EXPECT_TRUE(order->isEnabled());
  // a spread is the page being edited
  auto editSpread = [this] {
    if (Editor().EditCartItem() && Editor().EditCartItem()->m_PageType == PAGETYPE_SPREAD) return;
    for (const auto& p : Editor().Pages())
      if (p->m_PageType == PAGETYPE_SPREAD) {
        Editor().OnUserSelectPage(p.get());
        QApplication::processEvents();
        return;
      }
  };
  m_prompter.Clear();
  while (Editor().GetPageCount() > 2) {
    const int before = Editor().GetPageCount();
    editSpread();
    Click(pagePanel->DeleteButton());
    ASSERT_EQ(Editor().GetPageCount(), before - 2) << m_prompter.Transcript();
    EXPECT_EQ(order->isEnabled(), Editor().GetPageCount() >= pageMin) << Editor().GetPageCount() << " pages";
  }
  EXPECT_TRUE(m_prompter.Messages().empty()) << "deleting spreads asks nothing\n" << m_prompter.Transcript();
  m_screens.Shot(QStringLiteral("one_spread_left"));
  // the last spread stays, and the user is told why
  editSpread();
  Click(pagePanel->DeleteButton());
  EXPECT_EQ(Editor().GetPageCount(), 2);
  bool told = false;
  for (const auto& m : m_prompter.Messages()) told |= m.text == LoadFormatString(246);
  EXPECT_TRUE(told) << m_prompter.Transcript();
  EXPECT_FALSE(order->isEnabled());
  // spreads added back: orderable again at the fewest pages
  while (Editor().GetPageCount() < pageMin) {
    const int before = Editor().GetPageCount();
    editSpread();
    Click(pagePanel->AddButton());
    ASSERT_EQ(Editor().GetPageCount(), before + 2) << m_prompter.Transcript();
    EXPECT_EQ(order->isEnabled(), Editor().GetPageCount() >= pageMin) << Editor().GetPageCount() << " pages";
  }
  EXPECT_TRUE(order->isEnabled());
  m_screens.Shot(QStringLiteral("spreads_added_back"));
}

// Every message box reads はい/いいえ/キャンセル/OK, and the save and colour
// dialogs (Qt's own) speak Japanese.
TEST_F(Journey, MessageBoxButtonsAndDialogsAreJapanese) {
  JOURNEY_PENDING("japanese-buttons");
  NewBookFromTheStartDialog();
  // a change, so that choosing another book asks whether to save it first
  CImageObj* photo = FirstSpreadPhoto();
  ASSERT_NE(photo, nullptr);
  const QPoint centre = CentreOf(photo);
  Drag(View(), centre, centre + QPoint(30, 0));
  ASSERT_EQ(Editor().ModifyFlag(), 1);
  ac::WidgetPrompter real(m_frame.get());
  ac::SetPrompter(&real);
  const QStringList designed{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル"),
                             QStringLiteral("OK")};
  QStringList buttons;
  // Each message box on the way: its buttons read, the one named pressed.
  auto answerBox = [&](const std::string& what, const QString& press) {
    m_answers->WhenShown<QMessageBox>(what, [&, what, press](QMessageBox* box) {
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        const QString text = b->text().remove(u'&');
        buttons << text;
        if (text == press) chosen = b;
      }
      m_screens.Shot(QString::fromStdString(what).replace(u' ', u'_'));
      if (chosen) Click(chosen);
      else {
        ADD_FAILURE() << what << ": no button " << press.toStdString();
        box->reject();
      }
    });
  };
  // (answers run in the order their windows show: the chooser, its relayout
  // question while it is open, the save question, the notice of the new size)
  AnswerBookChooser(5, 0);
  answerBox("the relayout question", QStringLiteral("OK"));
  answerBox("the save question", QStringLiteral("いいえ"));
  answerBox("the size-changed notice", QStringLiteral("OK"));
  Click(ToolButton(ac::IDC_BUTTON_BOOK));
  EXPECT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget() && BookBuilt(); }))
      << ::testing::PrintToString(m_answers->TakePending());
  EXPECT_EQ(Outer()->Params().m_dwBookType, 5u) << "the other book";
  ASSERT_FALSE(buttons.isEmpty());
  for (const QString& b : buttons) EXPECT_TRUE(designed.contains(b)) << "a button reads " << b.toStdString();

  // Qt's own dialogs: no English button.
  auto english = [](QWidget* dialog) {
    QStringList found;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      const QString text = b->text().remove(u'&');
      bool ascii = true;
      int letters = 0;
      for (QChar c : text) {
        ascii &= c.unicode() < 128;
        letters += c.isLetter();
      }
      if (ascii && letters > 2 && b->isVisible()) found << text;
    }
    return found;
  };
  QStringList saveWords, colourWords;
  bool saveShown = false, colourShown = false;
  m_answers->WhenShown<QFileDialog>("the save dialog", [&](QFileDialog* dlg) {
    saveShown = true;
    saveWords = english(dlg);
    m_screens.Shot(QStringLiteral("save_dialog"));
    dlg->reject();
  });
  Click(ToolButton(ac::IDC_BUTTON_SAVE));
  EXPECT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(saveShown);
  EXPECT_TRUE(saveWords.isEmpty()) << "English in the save dialog: " << saveWords.join(u',').toStdString();

  // the colour dialog of the background panel's plain colour
  QWidget* panel = OpenBackgroundPanel();
  ASSERT_NE(panel, nullptr);
  m_answers->WhenShown<QColorDialog>("the colour dialog", [&](QColorDialog* dlg) {
    colourShown = true;
    colourWords = english(dlg);
    m_screens.Shot(QStringLiteral("colour_dialog"));
    dlg->reject();
  });
  Click(ac::test::ChildNamed(panel, QStringLiteral("colour")));
  EXPECT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget(); }));
  ac::SetPrompter(&m_prompter);
  EXPECT_TRUE(colourShown);
  EXPECT_TRUE(colourWords.isEmpty()) << "English in the colour dialog: " << colourWords.join(u',').toStdString();
}

}  // namespace

