// The browser plug-in link: the two blocks' byte layouts, and runs against
// the stand-in plug-in program (announce, close with and without a message
// block, events acknowledged, the order block copied out), the refusals
// without a plug-in and the plug-in's liveness.
#include "keepsake/shell/PluginLink.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each byte goes through uint8_t before it is widened, since a char of 0x80 or more would
// otherwise sign-extend over the higher bytes. The lowest byte comes first: 39 30 00 00 in hex
// reads as 0x3039, which is 12345.
std::uint32_t U32At(const QByteArray& b, int at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
  return v;
}
// Stops at the first zero unit or after bytes / 2 units, so a 64-byte field without its terminator
// would come back as 32 characters, not 31.
QString Utf16At(const QByteArray& b, int at, int bytes) {
  QString s;
  for (int i = 0; i + 1 < bytes; i += 2) {
    const char16_t u = char16_t(std::uint8_t(b[at + i]) | (std::uint8_t(b[at + i + 1]) << 8));
    if (!u) break;
    s += QChar(u);
  }
  return s;
}

TEST(PluginBlocks, OrderBlockLayout) {
  const QString longId = QString(40, u'x');
  const QByteArray b = ac::BuildOrderBlock(QStringLiteral("表紙A1"), longId, 7, "12345", QChar(u'L'));
  ASSERT_EQ(b.size(), 140);
  EXPECT_EQ(Utf16At(b, 0, 64), QStringLiteral("表紙A1"));
  EXPECT_EQ(std::uint8_t(b[0]), 0x68);  // UTF-16LE: low byte first (U+8868)
  EXPECT_EQ(std::uint8_t(b[1]), 0x88);
  EXPECT_EQ(Utf16At(b, 64, 64), QString(31, u'x'));  // 31 characters and the terminating zero
  EXPECT_EQ(b[64 + 62], '\0');
  EXPECT_EQ(U32At(b, 128), 7u);
  EXPECT_EQ(U32At(b, 132), 12345u);
  EXPECT_EQ(std::uint8_t(b[136]), 'L');
  EXPECT_EQ(b[137], '\0');
  EXPECT_EQ(b[138], '\0');
  EXPECT_EQ(b[139], '\0');

  struct Member {
    const char* id;
    std::int32_t number;
  };
  // The whole id must be a number that fits 32 bits. A letter before or after the digits gives 0,
  // and so does 99999999999, which is past 2147483647; an empty and a malformed id therefore look
  // alike in the block.
  const Member members[] = {{"42", 42}, {"-5", -5}, {"", 0}, {"M42", 0}, {"42abc", 0}, {"99999999999", 0}};
  for (const Member& m : members) EXPECT_EQ(ac::MemberNumber(m.id), m.number) << m.id;
  EXPECT_EQ(U32At(ac::BuildOrderBlock("", "", 0, "abc", QChar(u'C')), 132), 0u);
}

TEST(PluginBlocks, MessageBlockLayout) {
  // 512 bytes of text, room for 256 UTF-16 units, then the four-byte stop flag at 512. The zero
  // fill supplies the terminator and the flag's upper bytes.
  QByteArray b(516, '\0');
  const QString text = QStringLiteral("終了します");
  for (int i = 0; i < text.size(); ++i) {
    b[2 * i] = char(text[i].unicode() & 0xFF);
    b[2 * i + 1] = char(text[i].unicode() >> 8);
  }
  b[512] = 1;
  const auto m = ac::ParseMessageBlock(b);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->message, text);
  EXPECT_EQ(m->stop, 1);
  EXPECT_FALSE(ac::ParseMessageBlock(QByteArray(515, 'a')));
  // A message without its terminator stops at 255 characters.
  QByteArray full(516, 'a');
  full[512] = full[513] = full[514] = full[515] = 0;
  EXPECT_EQ(ac::ParseMessageBlock(full)->message.size(), 255);
}

// Each test has its own link listening on a socket in a temporary folder, and may start the peer
// program against it. Tests that wait run the event loop through WaitFor, and the two callbacks
// only count their calls, so a close request does not end the test program.
class PluginLinkRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ac::SetPrompter(&m_prompter);
    m_link.m_dwRunType = 2;
    m_link.m_nAckTimeoutMs = 3000;
    m_link.m_closeProgram = [this] { ++m_closes; };
    m_link.m_clearDataInitialised = [this] { ++m_stops; };
    ASSERT_TRUE(m_link.Listen(m_dir.filePath("plugin.sock")));
  }
  void TearDown() override {
    if (m_peer.state() != QProcess::NotRunning) {
      m_peer.kill();
      m_peer.waitForFinished(3000);
    }
    // The block is found by name, not through this fixture, so one left by a peer would be seen by
    // the next test that reads it.
    ac::RemoveSharedBlock(ac::kMessageBlockName);
    ac::SetPrompter(nullptr);
  }
  void StartPeer(const QStringList& extra) {
    // A QProcess cannot be started again while its last run is still up, and one test starts the
    // peer three times.
    if (m_peer.state() != QProcess::NotRunning) m_peer.waitForFinished(3000);
    m_peer.start(QStringLiteral(ALBUMCRAFT_PLUGINPEER),
                 QStringList{"--socket", m_link.ServerPath(), "--events-out", m_dir.filePath("events.txt")} + extra);
    ASSERT_TRUE(m_peer.waitForStarted(5000));
  }
  // Processes events in slices of up to 20 ms until done holds or ms have passed, then asks once
  // more, so a condition met in the last slice still counts.
  bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  QString Events() {
    QFile f(m_dir.filePath("events.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }

  // Declared first and so destroyed last, after the link whose socket lies in the folder and the
  // peer that writes there.
  QTemporaryDir m_dir;
  ac::ScriptedPrompter m_prompter;
  ac::PluginLink m_link;
  QProcess m_peer;
  int m_closes = 0, m_stops = 0;
};

TEST_F(PluginLinkRun, AnnounceEventsAndTheOrderBlock) {
  const QString order = m_dir.filePath("order.bin");
  StartPeer({"--handle", "4660", "--order-out", order});
  ASSERT_TRUE(WaitFor([&] { return m_link.m_hActiveX != 0; }));
  EXPECT_EQ(m_link.m_hActiveX, 4660u);
  EXPECT_EQ(m_link.GetProcessStatus(), 1);

  m_link.SendFireEvent(4);
  m_link.SendFireEvent(5);
  // CreateMappingData takes only the session, a number and the type letter; the first id and the
  // member number come from these two fields, so they must be set before the call.
  m_link.m_strCID = "CID-1";
  m_link.m_strMID = "777";
  EXPECT_EQ(m_link.CreateMappingData("SESSION-9", 3, QChar(u'H')), 1);
  // The 6 comes from CreateMappingData, which fires that event itself once the block is in place.
  EXPECT_EQ(Events(), "4\n5\n6\n");
  QFile f(order);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), ac::BuildOrderBlock("CID-1", "SESSION-9", 3, "777", QChar(u'H')));
  // The block exists only while the plug-in handles the event.
  EXPECT_FALSE(ac::ReadSharedBlock(ac::kOrderBlockName, ac::kOrderBlockSize));
  EXPECT_EQ(m_closes, 0);

  m_peer.kill();
  m_peer.waitForFinished(3000);
  EXPECT_EQ(m_link.GetProcessStatus(), 0);
}

TEST_F(PluginLinkRun, CloseWithAndWithoutTheMessageBlock) {
  StartPeer({"--close", "0", "--exit-after", "0"});
  ASSERT_TRUE(WaitFor([&] { return m_closes == 1; }));
  EXPECT_TRUE(m_link.m_bCloseRequest);
  EXPECT_TRUE(m_prompter.Messages().empty());  // the block is not read
  m_peer.waitForFinished(3000);

  // A message and a withdrawn request: shown, the program keeps running.
  m_link.m_bCloseRequest = false;
  m_closes = 0;
  StartPeer({"--message", "Please wait", "--stop", "0", "--close", "1", "--exit-after", "0"});
  ASSERT_TRUE(WaitFor([&] { return !m_prompter.Messages().empty(); }));
  EXPECT_EQ(m_prompter.Messages()[0].text, "Please wait");
  EXPECT_FALSE(m_link.m_bCloseRequest);
  EXPECT_EQ(m_closes, 0);
  m_peer.waitForFinished(3000);

  // A stop flag closes without the save prompt.
  m_prompter.Clear();
  StartPeer({"--message", "", "--stop", "1", "--close", "1", "--exit-after", "0"});
  ASSERT_TRUE(WaitFor([&] { return m_closes == 1; }));
  EXPECT_EQ(m_stops, 1);
  EXPECT_TRUE(m_prompter.Messages().empty());
}

TEST_F(PluginLinkRun, WithoutAPluginOnlyTheEndingEventsClose) {
  for (int id : {4, 5, 6}) m_link.SendFireEvent(id, "S", 1, QChar(u'C'));
  EXPECT_EQ(m_closes, 0);
  for (int id : {0, 1, 2}) m_link.SendFireEvent(id);
  EXPECT_EQ(m_closes, 3);
  // A stand-alone start does nothing at all.
  m_closes = 0;
  m_link.m_dwRunType = 1;
  for (int id : {0, 4, 6}) m_link.SendFireEvent(id);
  EXPECT_EQ(m_closes, 0);
  EXPECT_EQ(m_link.GetProcessStatus(), 0);
  // A missing message block is reported.
  EXPECT_EQ(m_link.ReadMessageMap(), 0);
  // One message in all also shows that none of the events above put up a box.
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
}

TEST_F(PluginLinkRun, AnEventNotAcknowledgedTimesOut) {
  m_link.m_nAckTimeoutMs = 300;
  StartPeer({"--no-ack"});
  ASSERT_TRUE(WaitFor([&] { return m_link.m_hActiveX != 0; }));
  EXPECT_EQ(m_link.CreateMappingData("S", 1, QChar(u'C')), 0);
  // The block is removed after a failed wait too, so an unanswered order does not stay readable
  // under its name.
  EXPECT_FALSE(ac::ReadSharedBlock(ac::kOrderBlockName, ac::kOrderBlockSize));
}

}  // namespace
