/*
 * Checks the numbered texts compiled into the program, both as stored data and as printf formats.
 * One helper reads the .tsv resources directly, because a lookup by number could not show that a
 * number is defined twice. Another builds arguments from a text's own placeholders, so that every
 * listed text can be run through the formatter, with complaints gathered in a list shared at file
 * level. The other tests compare chosen texts with their exact wording and follow a missing or
 * unfitting argument into the output and the log.
 */
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

// number -> files that define it, read straight from the compiled-in resources
std::map<unsigned, QStringList> numbersByFile() {
  std::map<unsigned, QStringList> seen;
  QDir dir(QStringLiteral(":/strings"));
  for (const QString& name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files)) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    for (const QByteArray& line : f.readAll().split('\n')) {
      if (line.isEmpty() || line.startsWith('#')) continue;
      const qsizetype tab = line.indexOf('\t');
      bool ok = false;
      // Without a tab the index is -1, left() gives an empty array and toUInt fails, so the line
      // is reported and not counted.
      const unsigned n = line.left(tab).toUInt(&ok);
      EXPECT_TRUE(tab > 0 && ok) << name.toStdString() << ": " << line.toStdString();
      // The name is added once per definition, not once per file: a number standing twice in the
      // same file gives a list of two and fails the uniqueness test too.
      if (ok) seen[n].append(name);
    }
  }
  return seen;
}

// One argument of the fitting kind for each placeholder of a printf format.
std::vector<ac::FormatArg> dummyArguments(const QString& format) {
  // Group 1 is the width, group 2 the precision and group 3 the conversion letter. Length
  // modifiers such as ll or I64 are matched but not captured, since they do not change which dummy
  // is chosen.
  static const QRegularExpression placeholder(
      QStringLiteral("%[-+ #0]*(\\*|\\d+)?(?:\\.(\\*|\\d+))?(?:hh|h|ll|l|L|I64|I32|w|z)?([diuxXocCsSfFeEgGp%])"));
  std::vector<ac::FormatArg> args;
  for (auto it = placeholder.globalMatch(format); it.hasNext();) {
    const auto m = it.next();
    const QChar conv = m.captured(3)[0];
    // An escaped percent takes no argument. It still has to be matched as a pair: in "%%d" both
    // signs are consumed, so the d is not taken for a conversion.
    if (conv == u'%') continue;
    // A star takes an argument of its own ahead of the value, width first: "%*.*f" yields 4, 2,
    // 1.5.
    if (m.captured(1) == u"*") args.emplace_back(4);
    if (m.captured(2) == u"*") args.emplace_back(2);
    if (conv == u's' || conv == u'S') args.emplace_back(QStringLiteral("値"));
    else if (QStringLiteral("fFeEgG").contains(conv)) args.emplace_back(1.5);
    else if (conv == u'p') args.emplace_back(static_cast<const void*>(nullptr));
    else if (conv == u'c' || conv == u'C') args.emplace_back('A');
    else args.emplace_back(7);
  }
  return args;
}

// Filled by collect while FormatPrintfV runs. Nothing empties it by itself, so a caller clears it
// before each text, or one text's problems would be blamed on the next.
QStringList g_problems;
void collect(const QString& format, const QString& problem) { g_problems << format + ": " + problem; }

}  // namespace

TEST(StringTable, TitleAndMissingNumbers) {
  EXPECT_EQ(LoadFormatString(57344), QStringLiteral("アルバムクラフト"));
  EXPECT_EQ(LoadFormatString(99999), QString());
}

TEST(StringTable, EachNumberStandsInOneFile) {
  const auto seen = numbersByFile();
  EXPECT_FALSE(seen.empty());
  for (const auto& [n, files] : seen) EXPECT_EQ(files.size(), 1) << n << " in " << files.join(", ").toStdString();
}

TEST(StringTable, EveryTextFormatsWithFittingArguments) {
  const auto numbers = ac::StringTableNumbers();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(numbers.empty());
  for (unsigned n : numbers) {
    const QString text = ac::LoadStringResource(n);
    EXPECT_FALSE(text.isEmpty()) << n;
    g_problems.clear();
    const QString out = ac::FormatPrintfV(text, dummyArguments(text), &collect);
    EXPECT_TRUE(g_problems.isEmpty()) << n << ": " << g_problems.join("; ").toStdString();
    EXPECT_FALSE(out.isEmpty()) << n;
  }
}

TEST(StringTable, TextsAsWritten) {
  struct Case { unsigned number; QString expect; };
  const Case cases[] = {
      {57344, QStringLiteral("アルバムクラフト")},
      {124, QStringLiteral("Error26\u3000読み込みに失敗しました。再度選択して下さい。\n[Rename Failed]")},
      {387, QStringLiteral("\\モノ03\\quilt01.png")},
      {444, QStringLiteral("【非会員様】\r\n\u3000会員登録不要でご注文いただけます！\r\n\u3000※決済方法はクレジットカードとなります。\r\n"
                           "\u3000※非会員様のフォトブックデータは\r\n\u3000注文カゴで保存されませんのでご注意ください。")},
      {99999, QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(ac::LoadStringResource(c.number), c.expect) << c.number;
}

TEST(StringTable, FormatsArguments) {
  struct Case { QString got; QString expect; };
  // The formatter runs while this table is filled; the loop only compares. In text 122 the 7 comes
  // out padded to three digits as 007, and in text 119 the unsigned value prints as hexadecimal.
  const Case cases[] = {
      {LoadFormatString(138, QStringLiteral("写真.jpg")),
       QStringLiteral("Error38\u3000変換に失敗しました。同エラーが頻発する場合サポートセンターにエラー情報をご連絡下さい。"
                      "\n\n[ImageSize0KB]\n\nError File Name : 写真.jpg")},
      {LoadFormatString(106, 12002), QStringLiteral("Error204\u3000サーバーに接続できません。\n12002")},
      {LoadFormatString(119, 0x80004005u, QStringLiteral("x")),
       QStringLiteral("Error250\u3000Error : 0x80004005\nx\nサポートセンターにエラー情報をご連絡下さい。")},
      {LoadFormatString(122, 7), QStringLiteral("lumo_007")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expect);
}

// Text 116 is shown without its argument: the placeholder prints nothing and
// the mismatch goes to the log instead of reading garbage.
TEST(StringTable, MissingArgumentPrintsNothingAndIsLogged) {
  // Declared before the log, so the folder is destroyed after the CLog that writes into it.
  ac::test::TempFolder tmp;
  CLog log;
  ASSERT_TRUE(log.Init(tmp.File("albumcraft.log")));
  SetLog(&log);
  EXPECT_EQ(LoadFormatString(116),
            QStringLiteral("Error311\u3000データ取得に失敗しました。\n\nサポートセンターにエラー情報をご連絡下さい。"));
  // Read straight after the call it belongs to, before another call can add a line.
  EXPECT_TRUE(log.LastLine().contains("missing argument")) << log.LastLine().toStdString();
  // An argument of the wrong kind is dropped like a missing one: this text ends in 12002 when
  // given that number, and here it stops after the line break.
  EXPECT_EQ(LoadFormatString(106, QStringLiteral("not a number")), QStringLiteral("Error204\u3000サーバーに接続できません。\n"));
  // The log is a local object, so it is unregistered before it is destroyed.
  SetLog(nullptr);
}
