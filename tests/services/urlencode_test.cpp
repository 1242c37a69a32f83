/*
 * Pins down, mostly by tables of input and expected output, how text is escaped for addresses,
 * converted between UTF-16 and code pages and turned into Base64, and which files DeleteTempFile
 * removes. The two encoders see the same character differently: URLEncode escapes its cp932 bytes,
 * while Base64Encode takes only the low byte of each UTF-16 unit.
 */
#include "services/net/UrlEncode.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(URLEncode, KeepsSafeBytesAndEscapesTheRest) {
  struct Case { QString in; QString expect; };
  // Escaping is decided byte by byte after the conversion: 真 is 0x90 0x5E in cp932 and gives
  // %90%5E, while half-width ｶ is one byte and gives %B6. A space becomes %20, not a plus sign.
  const Case cases[] = {
      {"", ""},
      {"AZaz09'()*-._", "AZaz09'()*-._"},
      {"\"<>%\\^[]`+$,@:;/!#?=&", "%22%3C%3E%25%5C%5E%5B%5D%60%2B%24%2C%40%3A%3B%2F%21%23%3F%3D%26"},
      {"a b/c?d~e{|}", "a%20b%2Fc%3Fd%7Ee%7B%7C%7D"},
      {"\n", "%0A"},
      {QStringLiteral("あ"), "%82%A0"},
      {QStringLiteral("写真.jpg"), "%8E%CA%90%5E.jpg"},
      {QStringLiteral("ｶ"), "%B6"},
      {QStringLiteral("a😀"), "a%3F"},  // outside cp932: the conversion's '?'
  };
  for (const auto& c : cases) EXPECT_EQ(URLEncode(c.in), c.expect) << c.in.toStdString();
}

TEST(CodePageConversion, CountsIncludeTheTerminator) {
  QByteArray bytes;
  // Three UTF-8 bytes and the terminator make 4, but the terminator is not stored in the output.
  EXPECT_EQ(WideToMultiByte(QStringLiteral("あ"), bytes, CP_UTF8), 4);
  EXPECT_EQ(bytes, QByteArray("\xE3\x81\x82"));
  EXPECT_EQ(WideToMultiByte(QStringLiteral("あ"), bytes, CP_ACP), 3);
  EXPECT_EQ(bytes, QByteArray("\x82\xA0"));
  // Empty input still counts its terminator, which keeps it apart from the 0 of a failed
  // conversion. The bytes left by the previous call must be cleared.
  EXPECT_EQ(WideToMultiByte(QString(), bytes, CP_ACP), 1);
  EXPECT_TRUE(bytes.isEmpty());
  QString withNul = QStringLiteral("ab");
  withNul.insert(1, QChar(0));
  // Conversion stops at the embedded NUL: one byte for "a" plus the terminator.
  EXPECT_EQ(WideToMultiByte(withNul, bytes, CP_UTF8), 2);

  QString text;
  // This direction counts UTF-16 units: four bytes become two characters, plus the terminator.
  EXPECT_EQ(MultiByteToWide(QByteArray("\x82\xA0\x82\xA2"), text, 932), 3);
  EXPECT_EQ(text, QStringLiteral("あい"));
  EXPECT_EQ(MultiByteToWide(QByteArray("\xE3\x81\x82x"), text, CP_UTF8), 3);
  EXPECT_EQ(text, QStringLiteral("あx"));
  EXPECT_EQ(MultiByteToWide(QByteArray("caf\xE9"), text, 1252), 5);
  EXPECT_EQ(text, QStringLiteral("café"));

  // an unknown code page converts nothing and leaves the output alone
  bytes = "keep";
  EXPECT_EQ(WideToMultiByte(QStringLiteral("x"), bytes, 12345), 0);
  EXPECT_EQ(bytes, "keep");
  text = "keep";
  EXPECT_EQ(MultiByteToWide("x", text, 12345), 0);
  EXPECT_EQ(text, "keep");
}

TEST(Base64Encode, LowByteOfEachUnit) {
  struct Case { QString in; QString expect; };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"id=a@b.jp&pwd=p+w/d&mid=", "aWQ9YUBiLmpwJnB3ZD1wK3cvZCZtaWQ9"},
      {QStringLiteral("\u3042"), "Qg=="},  // U+3042 contributes 0x42
      {QString(60, u'x'), QString(QByteArray(60, 'x').toBase64())},  // no line breaks
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(c.in), c.expect) << c.in.toStdString();
}

TEST(DeleteTempFile, OnlyTmpFilesInModesZeroAndOne) {
  ac::test::TempFolder tmp;
  struct Case { QString name; int mode; int result; bool deleted; };
  // A result of 1 does not mean the file was deleted: c.tmp in mode 2 stays and still gives 1. The
  // ending is compared without regard to case.
  const Case cases[] = {
      {"a.TMP", 0, 1, true},
      {"b.tmp", 1, 1, true},
      {"c.tmp", 2, 1, false},
      {"d.txt", 0, 1, false},
      {"e", 0, 1, false},
      {"f.tmp.jpg", 0, 1, false},
  };
  for (const auto& c : cases) {
    const QString path = tmp.File(c.name);
    ASSERT_TRUE(ac::test::WriteFile(path, "x"));
    // DeleteTempFile empties its argument when it deletes, so it gets a copy and path stays usable
    // for the existence check.
    QString arg = path;
    EXPECT_EQ(DeleteTempFile(arg, c.mode), c.result) << c.name.toStdString();
    EXPECT_EQ(!QFileInfo::exists(path), c.deleted) << c.name.toStdString();
    EXPECT_EQ(arg.isEmpty(), c.deleted) << c.name.toStdString();
  }
  QString missing = tmp.File("gone.tmp");
  // A missing file gives 0 and, unlike a deleted one, leaves the argument as it was.
  EXPECT_EQ(DeleteTempFile(missing, 0), 0);
  EXPECT_EQ(missing, tmp.File("gone.tmp"));
}
