// QR codes in the editor: the cascade of new codes per page, a change that
// keeps the corner and is one undo step, deletion handing the code to its
// action, refusals with a message, the symbols read back with zbar, and the
// address check of the QR tool window.
#include "editor/EditorState.h"
#include "editor/commands/CommandId.h"
#include "editor/QrObjects.h"
#include "platform/Prompter.h"
#include "tests/support/QrDecode.h"

#include "tests/editor/EditorProbe.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

namespace {

// Runs QR code editing on an editor with two pages, a spread and an inside front cover, and checks
// the page's code list, the recorded actions and the messages after the calls. The QR object and
// the book's parameters are both built on the editor, so they are declared after it and must stay
// there. Adding returns the new code without any help from the test, but changing and deleting
// work on the selected object, so those tests select it first. Pictures are judged by decoding
// them, not by comparing pixels. The address check at the end needs no editor and runs from a
// table.
class QrObjects : public ::testing::Test {
protected:
  void SetUp() override {
    // The prompter is set for the whole process, not per editor, so TearDown has to take it out
    // again before the member it points to is destroyed.
    ac::SetPrompter(&m_prompter);
    for (int kind : {PAGETYPE_SPREAD, PAGETYPE_INSIDE_FRONT}) {
      auto page = m_editor.NewPage();
      page->m_PageType = kind;
      m_editor.AppendPage(std::move(page));
    }
    m_editor.SetEditCartItem(m_editor.Pages()[0].get());
    // The position checks rest on this size: half of 3600 is the 1800 where the inside front
    // cover's right half begins, and the wrap test counts back from 3600 and 1200.
    m_editor.SetFrame(RECT{0, 0, 3600, 1200});
    m_editor.SetZoom(0.3f);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  ac::ScriptedPrompter m_prompter;
  ac::EditorState m_editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  ac::QrEditing m_qr{m_editor};
};

// 94 on both axes, the corner where a page's first code goes.
constexpr int kStart = 47 + 47;  // bleed margin and inset at zoom 1

TEST_F(QrObjects, CodesCascadeAndRestartOnAnotherPage) {
  std::vector<CQRCodeObj*> added;
  for (const char* url : {"https://example.com/a", "https://example.com/b", "https://example.com/c"})
    added.push_back(m_qr.AddQRCode(QString::fromLatin1(url)));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(added[size_t(i)], nullptr);
    // Each code lies 20 further right and down than the one before: 94, 114, 134.
    EXPECT_EQ(added[size_t(i)]->m_rtLayout.left, kStart + 20 * i);
    EXPECT_EQ(added[size_t(i)]->m_rtLayout.top, kStart + 20 * i);
    EXPECT_EQ(added[size_t(i)]->m_rtLayout, added[size_t(i)]->m_rtImage);
    // The rectangle is as wide as the picture has pixels, so a new code is laid out one to one.
    EXPECT_EQ(added[size_t(i)]->m_rtLayout.Width(), int(added[size_t(i)]->m_nImageWidth));
  }
  ASSERT_EQ(ac::test::Recorded(m_editor).size(), 3u);
  for (const auto& a : ac::test::Recorded(m_editor)) {
    EXPECT_EQ(a.nAction, ac::CommandId::AddQrCode);
    // Each addition opens its own group, so three codes take three undo steps.
    EXPECT_TRUE(a.bGroupFirst);
  }
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
  // The inside front cover: the right half.
  m_editor.SetEditCartItem(m_editor.Pages()[1].get());
  CQRCodeObj* other = m_qr.AddQRCode(QStringLiteral("https://example.com/d"));
  ASSERT_NE(other, nullptr);
  // 1800 + 94 = 1894. The top is back at 94 instead of going on to 154, which shows that the
  // cascade restarted for the new page.
  EXPECT_EQ(other->m_rtLayout.left, kStart + 1800);
  EXPECT_EQ(other->m_rtLayout.top, kStart);
}

TEST_F(QrObjects, CascadeWrapsAtTheRightAndBottomEdges) {
  // The current page is part of the placement. With another page there, the restart for a new page
  // would give the same corner and the wrap at the edges would not be tested.
  m_qr.m_Placement = {m_editor.EditCartItem(), 3600 - 300, 1200 - 200};
  CQRCodeObj* qr = m_qr.AddQRCode(QStringLiteral("https://example.com/"));
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->m_rtLayout.left, kStart);
  EXPECT_EQ(qr->m_rtLayout.top, kStart);
}

TEST_F(QrObjects, SymbolsDecodeBackToTheirTexts) {
  // The second text does not fit Latin-1, so the expected bytes come from QRCodeBytes and not from
  // toLatin1.
  for (const QString& text : {QStringLiteral("https://example.com/?q=1&r=2"), QStringLiteral("アルバム")}) {
    CQRCodeObj* qr = m_qr.AddQRCode(text);
    ASSERT_NE(qr, nullptr);
    const auto found = ac::test::DecodeQr(*qr->m_pbmAdjust);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], QRCodeBytes(text));
  }
}

TEST_F(QrObjects, ChangeKeepsTheCornerAndIsOneUndoStep) {
  CQRCodeObj* qr = m_qr.AddQRCode(QStringLiteral("short"));
  ASSERT_NE(qr, nullptr);
  // The corner is moved away from every cascade position, so finding 500, 400 after the change
  // proves that it came from the old code.
  qr->m_rtLayout = qr->m_rtImage = RECT{500, 400, 500 + qr->m_rtLayout.Width(), 400 + qr->m_rtLayout.Height()};
  m_editor.SetEditLayout(qr);
  // Adding the code has set the flag. It is cleared so that the 1 checked below can only come from
  // the change.
  m_editor.ApplyModifyFlag(0);
  // The longer text needs a bigger symbol, so the right and bottom edges have to be worked out
  // anew while left and top stay.
  const QString longer = QStringLiteral("https://example.com/a/much/longer/address/that/needs/a/larger/symbol");
  CQRCodeObj* changed = m_qr.ModifyQRCode(longer);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->m_rtLayout.left, 500);
  EXPECT_EQ(changed->m_rtLayout.top, 400);
  EXPECT_EQ(changed->m_rtLayout.Width(), int(changed->m_nImageWidth));
  EXPECT_GT(changed->m_rtLayout.Width(), 116);
  EXPECT_EQ(m_editor.EditLayout(), changed);
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
  // Recorded: the old code off the page (owned by its action), the new one on, one step.
  ASSERT_EQ(ac::test::Recorded(m_editor).size(), 3u);
  // Entry 0 is the addition of the short code; the change itself recorded entries 1 and 2.
  const auto off = ac::test::Recorded(m_editor)[1];
  const auto on = ac::test::Recorded(m_editor)[2];
  EXPECT_EQ(off.nAction, ac::CommandId::DeleteQrCode);
  // Only the removal opens a group. The addition after it joins that group, which is what makes
  // one undo take back both.
  EXPECT_TRUE(off.bGroupFirst);
  ASSERT_TRUE(off.pOwned);
  EXPECT_EQ(off.pOwned->m_strURL, QStringLiteral("short"));
  EXPECT_EQ(on.nAction, ac::CommandId::AddQrCode);
  EXPECT_FALSE(on.bGroupFirst);
  EXPECT_EQ(on.pObj, changed);
  ASSERT_EQ(m_editor.EditCartItem()->m_QRCodeList.size(), 1u);
  const auto found = ac::test::DecodeQr(*changed->m_pbmAdjust);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], longer.toLatin1());
}

TEST_F(QrObjects, CodesThatCannotBeMadeAreRefusedWithAMessage) {
  // Lower-case letters need the byte mode of a QR code, whose largest symbol holds 2953 bytes, so
  // 4000 cannot fit.
  const QString tooLong(4000, QChar(u'x'));
  EXPECT_EQ(m_qr.AddQRCode(tooLong), nullptr);
  EXPECT_TRUE(m_editor.EditCartItem()->m_QRCodeList.empty());
  EXPECT_TRUE(ac::test::Recorded(m_editor).empty());
  ASSERT_EQ(m_prompter.Messages().size(), 1u);

  CQRCodeObj* qr = m_qr.AddQRCode(QStringLiteral("ok"));
  m_editor.SetEditLayout(qr);
  EXPECT_EQ(m_qr.ModifyQRCode(tooLong), nullptr);
  // The selected code is untouched, so a change must know that the new symbol can be made before
  // it takes the old one off the page.
  EXPECT_EQ(qr->m_strURL, QStringLiteral("ok"));
  // The one action is the addition of the second text; neither refusal recorded anything.
  EXPECT_EQ(ac::test::Recorded(m_editor).size(), 1u);
  EXPECT_EQ(m_prompter.Messages().size(), 2u);
  // Nothing happens without a text, a page or a QR selection.
  EXPECT_EQ(m_qr.AddQRCode(QString()), nullptr);
  EXPECT_EQ(m_qr.ModifyQRCode(QString()), nullptr);
}

TEST_F(QrObjects, DeleteHandsTheCodeToItsAction) {
  CQRCodeObj* qr = m_qr.AddQRCode(QStringLiteral("https://example.com/"));
  m_editor.SetEditLayout(nullptr);
  EXPECT_FALSE(m_qr.DeleteQRCode());
  // A selected object of another kind must be refused as well, or deleting a code could take a
  // photo.
  CImageObj photo;
  m_editor.SetEditLayout(&photo);
  EXPECT_FALSE(m_qr.DeleteQRCode());
  m_editor.SetEditLayout(qr);
  ASSERT_TRUE(m_qr.DeleteQRCode());
  EXPECT_TRUE(m_editor.EditCartItem()->m_QRCodeList.empty());
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
  const auto a = ac::test::Recorded(m_editor).back();
  EXPECT_EQ(a.nAction, ac::CommandId::DeleteQrCode);
  ASSERT_TRUE(a.pOwned);
  // The code's picture can be made again from what the action keeps.
  auto* kept = dynamic_cast<CQRCodeObj*>(a.pOwned);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->CreateQRCode(), 1);
  EXPECT_EQ(ac::test::DecodeQr(*kept->m_pbmAdjust).at(0), QByteArray("https://example.com/"));
}

// A missing scheme becomes http, and scheme and host come back in lower case. Refusals differ by
// number: 427 for ftp, 425 for a host with non-ASCII letters, and 9362 for other schemes or an
// address without a host.
TEST(QrCheckAddress, OnlyWebAddressesAreOpened) {
  struct Case {
    const char16_t* text;
    const char* url;  // null: refused
    int refused;
  } cases[] = {
      {u"https://example.com/x", "https://example.com/x", 0},
      {u"example.com/page", "http://example.com/page", 0},
      {u"HTTP://EXAMPLE.COM", "http://example.com", 0},
      {u"ftp://example.com/file", nullptr, 427},
      {u"https://例え.jp/", nullptr, 425},
      {u"file:///etc/passwd", nullptr, 9362},
      {u"javascript:alert(1)", nullptr, 9362},
      {u"http://", nullptr, 9362},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    // Starts at a value no case expects, so a 0 shows that the function wrote it on success too.
    int refused = -1;
    const auto url = ac::QrCheckAddress(QString::fromUtf16(c.text), &refused);
    EXPECT_EQ(refused, c.refused);
    if (c.url) {
      ASSERT_TRUE(url);
      EXPECT_EQ(url->toString(), QString::fromLatin1(c.url));
    } else {
      EXPECT_FALSE(url);
    }
  }
}

}  // namespace
