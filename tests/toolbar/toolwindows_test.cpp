// The page, QR-code and snap tool windows: shapes, drags, placement, the
// snap switches and their settings, and the QR address check against the
// stand-in service.
#include "panels/PageToolDlg.h"
#include "panels/QRCodeToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "panels/ToolWindowCore.h"
#include "platform/Prompter.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/GuiTest.h"
#include "tools/standin/StandInService.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Stands in for the editor behind the tool windows. Commands append a word, with the address where
// there is one, to calls, so comparing the whole list catches missing, extra and misordered calls
// alike. Snap state is a real field, so what a window passes to SetSnap can be read back.
// Invalidate leaves no entry, which keeps repaints out of the comparisons.
struct RecordingEditor : ac::IToolWindowEditor {
  QStringList calls;
  ac::SnapSettings snap;
  void ExchangePage() override { calls << QStringLiteral("exchange"); }
  void ReversePage() override { calls << QStringLiteral("reverse"); }
  void AddQRCode(const QString& a) override { calls << QStringLiteral("add ") + a; }
  void ModifyQRCode(const QString& a) override { calls << QStringLiteral("modify ") + a; }
  void DeleteQRCode() override { calls << QStringLiteral("delete"); }
  void ReleaseSelect() override { calls << QStringLiteral("release"); }
  ac::SnapSettings Snap() const override { return snap; }
  void SetSnap(const ac::SnapSettings& s) override { snap = s; }
  void HideSnapTool() override { calls << QStringLiteral("hide snap"); }
  void Invalidate() override {}
};

TEST(ToolWindowCore, Placement) {
  const QRect work(0, 0, 1280, 800);
  // Under the button; near the right edge moved left; near the bottom above, mirrored.
  auto p = ac::PlacePageTool(QRect(100, 300, 40, 30), work);
  EXPECT_EQ(p.pos, QPoint(100, 330));
  EXPECT_FALSE(p.above);
  p = ac::PlacePageTool(QRect(1250, 300, 30, 30), work);
  // The window is 121 wide: at x 1250 it would reach 1371, past the work area, so it moves left
  // until its right edge is at 1280, giving 1159.
  EXPECT_EQ(p.pos.x(), 1280 - 121);
  p = ac::PlacePageTool(QRect(100, 760, 40, 30), work);
  EXPECT_TRUE(p.above);
  // Below the button it would run from 790 to 867, past 800, so its bottom edge goes to the
  // button's top instead: 760 - 77 = 683.
  EXPECT_EQ(p.pos, QPoint(100, 760 - 77));
  p = ac::PlacePageTool(QRect(-50, 10, 40, 30), work);
  EXPECT_EQ(p.pos.x(), 0);
  // A gap of 10 is left beside the object: 100 + 50 + 10 = 160, with the tops aligned.
  EXPECT_EQ(ac::PlaceBesideObject(QRect(100, 100, 50, 50), QSize(240, 205), work), QPoint(160, 100));
  // Here the right side would end at 1400 and the bottom at 905, so both are pulled back into the
  // work area: 1280 - 240 and 800 - 205. The window may then cover the object.
  EXPECT_EQ(ac::PlaceBesideObject(QRect(1100, 700, 50, 50), QSize(240, 205), work), QPoint(1040, 595));
  EXPECT_EQ(ac::PlaceUnderDock(QRect(400, 500, 30, 30), 500, 530, QSize(300, 206), work), QPoint(400, 530));
  // Under the dock the window would end at 730 + 206 = 936, so it stands on the dock's top edge at
  // 700 - 206 = 494, while x is limited to 1280 - 300.
  EXPECT_EQ(ac::PlaceUnderDock(QRect(1100, 700, 30, 30), 700, 730, QSize(300, 206), work), QPoint(980, 494));
}

TEST(ToolWindowCore, SnapSwitchesAndStep) {
  ac::SnapSettings s;
  // Starts with no mode bit set, so the bits compared below come from these calls alone.
  s.dwSnapMode = 0;
  // The returned value names the switch that was changed. The settings themselves are altered in
  // place.
  EXPECT_EQ(ac::ApplySnapCheck(s, ac::SnapCtlDot, true), ac::SnapSwitch::SnapDot);
  EXPECT_TRUE(s.bGrid);  // snapping to the grid shows it
  EXPECT_EQ(s.dwSnapMode, ac::kSnapGrid);
  ac::ApplySnapCheck(s, ac::SnapCtlDot, false);
  EXPECT_TRUE(s.bGrid);  // and unchecking leaves it shown
  EXPECT_EQ(s.dwSnapMode, 0u);
  EXPECT_EQ(ac::ApplySnapCheck(s, ac::SnapCtlObject, true), ac::SnapSwitch::SnapObject);
  EXPECT_EQ(ac::ApplySnapCheck(s, ac::SnapCtlGuideLine, true), ac::SnapSwitch::SnapGuideLine);
  EXPECT_EQ(s.dwSnapMode, ac::kSnapObjects | ac::kSnapGuideLines);
  EXPECT_EQ(ac::ApplySnapCheck(s, ac::SnapCtlGrid, false), ac::SnapSwitch::Grid);
  EXPECT_FALSE(s.bGrid);
  // The step control is an edit and no switch, so there is nothing to report.
  EXPECT_EQ(ac::ApplySnapCheck(s, ac::SnapCtlStep, true), std::nullopt);
  // The step is at least 1.
  const struct {
    const char* text;
    // Nullopt means the text is not taken as a step. Plain digits are limited to 1 through 1000,
    // but a number too large for an int, such as 99999999999, is refused and not cut down to 1000.
    std::optional<int> step;
  } steps[] = {{"10", 10}, {"0", 1}, {"000", 1}, {"5000", 1000}, {"", std::nullopt}, {"-3", std::nullopt},
               {"1e3", std::nullopt}, {"99999999999", std::nullopt}};
  for (const auto& c : steps) EXPECT_EQ(ac::ParseSnapStep(QString::fromLatin1(c.text)), c.step) << c.text;
}

TEST(ToolWindowCore, QrAddresses) {
  const struct {
    const char* typed;
    const char* opened;
  } rows[] = {{"example.com/a", "http://example.com/a"},
              {"https://example.com", "https://example.com"},
              {"HTTP://example.com", "HTTP://example.com"},
              {"javascript:alert(1)", nullptr},
              {"file:///etc/passwd", nullptr},
              {"ftp://example.com", nullptr},
              {"mailto:a@b.example", nullptr},
              {"smb://host/share", nullptr},
              {"", nullptr}};
  for (const auto& r : rows) {
    const auto url = ac::QrBrowsableUrl(QString::fromLatin1(r.typed));
    if (r.opened) {
      // A fatal check, because the next line reads the optional.
      ASSERT_TRUE(url) << r.typed;
      EXPECT_EQ(*url, QString::fromLatin1(r.opened));
    } else {
      EXPECT_FALSE(url) << r.typed;
    }
  }
}

TEST(ToolWindows, ShapesFollowThePictures) {
  CPageToolDlg page(nullptr);
  EXPECT_EQ(page.size(), QSize(121, 77));
  // The bubble's point stands at the top below the button, at the bottom above it.
  const QRegion below = page.Shape();
  EXPECT_FALSE(below.contains(QPoint(2, 2)));
  // At the height of the bubble's point only the point itself belongs to the window: x 22 is
  // inside it, x 60 is beside it.
  EXPECT_FALSE(below.contains(QPoint(60, 3)));
  EXPECT_TRUE(below.contains(QPoint(22, 3)));
  EXPECT_TRUE(below.contains(QPoint(60, 40)));
  page.ShowPageTool(true, 5, 10, 10);
  EXPECT_TRUE(page.Above());
  // The window is 77 high, so mirroring moves row 3 to row 76 - 3 = 73. The point and the empty
  // strip beside it change sides together.
  EXPECT_TRUE(page.Shape().contains(QPoint(22, 73)));
  EXPECT_FALSE(page.Shape().contains(QPoint(60, 73)));
  EXPECT_TRUE(page.Shape().contains(QPoint(60, 3)));
  // Zero as the second argument hides the window, and false as the first turns the bubble back.
  page.ShowPageTool(true, 0, 0, 0);
  EXPECT_FALSE(page.isVisible());
  EXPECT_FALSE(page.Above());

  CQRCodeToolDlg qr(nullptr);
  EXPECT_EQ(qr.size(), QSize(240, 205));
  EXPECT_FALSE(qr.Shape().contains(QPoint(0, 0)));  // rounded corners are outside
  EXPECT_TRUE(qr.Shape().contains(QPoint(120, 100)));
  CSnapToolDlg snap(nullptr);
  EXPECT_EQ(snap.size(), QSize(300, 206));
  EXPECT_FALSE(snap.Shape().contains(QPoint(299, 205)));
  EXPECT_TRUE(snap.Shape().contains(QPoint(150, 100)));
  ac::test::GrabToPng(&page, ac::test::ShotsFolder(), QStringLiteral("pagetool"));
  ac::test::GrabToPng(&qr, ac::test::ShotsFolder(), QStringLiteral("qrtool"));
  ac::test::GrabToPng(&snap, ac::test::ShotsFolder(), QStringLiteral("snaptool"));
}

TEST(ToolWindows, DragByBodyAndCloseMark) {
  RecordingEditor editor;
  CQRCodeToolDlg qr(nullptr, &editor);
  qr.ShowAt(QPoint(100, 100));
  // The mouse events below count on a window that is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&qr));
  QTest::mousePress(&qr, Qt::LeftButton, {}, QPoint(60, 30));
  QTest::mouseMove(&qr, QPoint(90, 50));
  // The position is relative to the window, which has already moved. If the release moved the
  // window as well, it would shift by a second (30, 20) and miss the position expected below.
  QTest::mouseRelease(&qr, Qt::LeftButton, {}, QPoint(90, 50));
  EXPECT_EQ(qr.pos(), QPoint(130, 120));
  EXPECT_EQ(qr.m_ptLast, QPoint(130, 120));
  // The close mark drops the selection and hides the window.
  QTest::mouseClick(&qr, Qt::LeftButton, {}, ac::ToolCloseMark(qr.width()).center());
  EXPECT_FALSE(qr.isVisible());
  // A single entry also shows that the drag before it sent the editor nothing.
  EXPECT_EQ(editor.calls, QStringList{QStringLiteral("release")});
}

TEST(ToolWindows, PageToolButtons) {
  RecordingEditor editor;
  CPageToolDlg page(nullptr, &editor);
  page.ShowPageTool(false, 5, 20, 20);
  QTest::mouseClick(page.ExchangeButton(), Qt::LeftButton);
  QTest::mouseClick(page.ReverseButton(), Qt::LeftButton);
  EXPECT_EQ(editor.calls, (QStringList{QStringLiteral("exchange"), QStringLiteral("reverse")}));
  EXPECT_TRUE(page.isVisible());  // stays open after either
  EXPECT_EQ(page.ExchangeButton()->toolTip(), LoadFormatString(517));
}

TEST(ToolWindows, SnapSwitchesWriteTheSettings) {
  // Without the file the defaults apply, and a key found later must have been written by this
  // test.
  QFile::remove(GetINIPath());
  RecordingEditor editor;
  editor.snap = ac::ReadSnapSettings();
  EXPECT_EQ(editor.snap.dwSnapMode, ac::kSnapObjects | ac::kSnapGuideLines);  // the defaults
  CSnapToolDlg snap(nullptr, &editor);
  EXPECT_TRUE(snap.Check(ac::SnapCtlObject)->GetCheck());
  EXPECT_FALSE(snap.Check(ac::SnapCtlDot)->GetCheck());
  QTest::mouseClick(snap.Check(ac::SnapCtlDot), Qt::LeftButton);
  EXPECT_TRUE(snap.Check(ac::SnapCtlGrid)->GetCheck());
  EXPECT_TRUE(editor.snap.bGrid);
  EXPECT_EQ(GetINIInt(ac::ini::kSnapTool, ac::ini::kSnapDot, -1), 1);
  // The default of -1 tells a key that is missing from one stored as 0.
  EXPECT_EQ(GetINIInt(ac::ini::kSnapTool, ac::ini::kGrid, -1), -1);  // the grid key is not written
  QTest::mouseClick(snap.Check(ac::SnapCtlObject), Qt::LeftButton);
  EXPECT_EQ(GetINIInt(ac::ini::kSnapTool, ac::ini::kSnapObject, -1), 0);
  // The grid bit comes from the earlier click on the dot switch, and only the objects bit has
  // gone.
  EXPECT_EQ(editor.snap.dwSnapMode, ac::kSnapGrid | ac::kSnapGuideLines);
  // The editor's reader sees what the window wrote; a new window reads the same switches.
  EXPECT_EQ(ac::ReadSnapSettings().dwSnapMode, ac::kSnapGrid | ac::kSnapGuideLines);
  CSnapToolDlg again(nullptr, &editor);
  EXPECT_TRUE(again.Check(ac::SnapCtlDot)->GetCheck());
  EXPECT_FALSE(again.Check(ac::SnapCtlObject)->GetCheck());
  // Typing a step changes the editor at once, never below 1, and is not stored.
  snap.StepEdit()->clear();
  QTest::keyClicks(snap.StepEdit(), QStringLiteral("0"));
  EXPECT_EQ(editor.snap.nSnapValue, 1);
  // The edit keeps the 0 as typed, so its text is now "05", which reads as 5. Had the edit been
  // rewritten to 1, this key would have made 15.
  QTest::keyClicks(snap.StepEdit(), QStringLiteral("5"));
  EXPECT_EQ(editor.snap.nSnapValue, 5);
  EXPECT_EQ(GetINIInt(ac::ini::kSnapTool, ac::ini::kSnapValue, -1), -1);
}

class QrCheckTest : public ::testing::Test {
protected:
  // The page is written and the service started before its address is handed on, since Base() asks
  // the running service. The connectivity state is reset so that nothing learnt in an earlier test
  // counts here.
  void SetUp() override {
    qunsetenv("ALBUMCRAFT_SERVICE");
    ASSERT_TRUE(ac::test::WriteFile(m_root.File("page.html"), "<html></html>"));
    m_service = std::make_unique<ac::standin::StandInService>(m_root.Path().toStdString());
    ASSERT_TRUE(m_service->Start());
    ac::SetServiceBase(Base());
    ac::SetSystemConnectionQuery(nullptr);
    ac::ResetConnectivityState();
    ac::SetPrompter(&m_prompter);
  }
  // The prompter is a member of this fixture, so the global pointer to it has to be cleared before
  // the fixture goes away.
  void TearDown() override {
    ac::SetPrompter(nullptr);
    ac::SetServiceBase({});
    ac::ResetConnectivityState();
    m_service->Stop();
  }
  QString Base() const { return QString::fromStdString(m_service->BaseUrl()); }
  ac::test::TempFolder m_root;
  std::unique_ptr<ac::standin::StandInService> m_service;
  ac::ScriptedPrompter m_prompter;
};

TEST_F(QrCheckTest, AddressCheck) {
  QString reason;
  EXPECT_EQ(ac::CheckQrAddress(Base() + QStringLiteral("/page.html"), &reason), 1);
  EXPECT_EQ(ac::CheckQrAddress(Base() + QStringLiteral("/missing.html"), &reason), 0);
  EXPECT_EQ(reason, QStringLiteral("Not Found File(404)"));
  // Counted after the two real requests, so any request made for the refused schemes would raise
  // the number.
  const size_t before = m_service->Requests().size();
  for (const char* other : {"file:///etc/passwd", "javascript:alert(1)", "gopher://127.0.0.1/"}) {
    reason.clear();
    EXPECT_EQ(ac::CheckQrAddress(QString::fromLatin1(other), &reason), 0) << other;
    EXPECT_FALSE(reason.isEmpty());
  }
  EXPECT_EQ(m_service->Requests().size(), before);  // refused without a request
  // Without a scheme "http://" is assumed, and the code is built from the text as typed.
  const QString typed = Base().mid(7) + QStringLiteral("/page.html");
  RecordingEditor editor;
  CQRCodeToolDlg qr(nullptr, &editor);
  // With 1 as the first argument, applying modifies the existing code and does not add a new one.
  qr.SetQRCodeData(1, typed);
  EXPECT_TRUE(qr.ApplyButton()->isEnabled());
  qr.show();
  // OnOK checks the address against the service before it tells the editor, so this depends on the
  // page written in SetUp.
  qr.OnOK();
  EXPECT_EQ(editor.calls, QStringList{QStringLiteral("modify ") + typed});
  EXPECT_FALSE(qr.isVisible());
  // A 404 keeps the window with text 422.
  editor.calls.clear();
  qr.SetQRCodeData(0, Base() + QStringLiteral("/missing.html"));
  qr.show();
  qr.OnOK();
  EXPECT_TRUE(editor.calls.isEmpty());
  EXPECT_TRUE(qr.isVisible());
  // A fatal check, because back() on an empty list is undefined.
  ASSERT_FALSE(m_prompter.Messages().empty());
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(422, QStringLiteral("Not Found File(404)")));
  // Emptying the edit disables apply and check; Esc only closes the window.
  qr.Edit()->clear();
  EXPECT_FALSE(qr.ApplyButton()->isEnabled());
  EXPECT_FALSE(qr.CheckButton()->isEnabled());
  QTest::keyClick(&qr, Qt::Key_Escape);
  EXPECT_FALSE(qr.isVisible());
  EXPECT_TRUE(editor.calls.isEmpty());
  // The delete button is the editor's (undoable) delete.
  qr.show();
  QTest::mouseClick(qr.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(editor.calls, QStringList{QStringLiteral("delete")});
}

TEST(ToolWindows, CheckOpensOnlyWebAddresses) {
  CQRCodeToolDlg qr(nullptr);
  QStringList opened;
  // Replaces the call that would start a browser. Returning true reports the address as opened.
  qr.m_openUrl = [&](const QString& url) {
    opened << url;
    return true;
  };
  for (const char* typed : {"example.com", "file:///etc/passwd", "javascript:alert(1)", "https://a.example/x"}) {
    qr.SetQRCodeData(1, QString::fromLatin1(typed));
    QTest::mouseClick(qr.CheckButton(), Qt::LeftButton);
  }
  EXPECT_EQ(opened, (QStringList{QStringLiteral("http://example.com"), QStringLiteral("https://a.example/x")}));
}

}  // namespace
