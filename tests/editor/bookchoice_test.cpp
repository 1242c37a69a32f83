// The book chooser's logic: the start address, the fragment table (fields
// present or missing, a size field too long or not plain, numbers that are
// no numbers) and what OK does with the address the page shows.
#include "editor/BookChoice.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using ac::BookChoice;
using ac::BookOk;

BookChoice Start() {
  BookChoice c;
  c.kind = 14;
  c.letter = u'h';
  c.size = "4x6";
  c.colorId = 1;
  return c;
}

TEST(BookChoiceLogic, StartAddress) {
  EXPECT_EQ(ac::BookFragment(Start()), "14_h_4x6_01");
  const QUrl change = ac::BookStartUrl("/data/Book", true, Start());
  EXPECT_EQ(change.toLocalFile(), "/data/Book/book.html");
  EXPECT_EQ(change.fragment(), "14_h_4x6_01");
  EXPECT_FALSE(ac::BookStartUrl("/data/Book", false, Start()).hasFragment());
}

TEST(BookChoiceLogic, FragmentTable) {
  struct Case {
    const char* fragment;
    int kind;
    char16_t letter;
    const char* size;
    int colour;
    bool taken;
  };
  const Case cases[] = {
      {"3_v_A4_07", 3, u'v', "A4", 7, true},
      {"5_r", 5, u'r', "4x6", 1, true},                       // two fields: size and colour kept
      {"9_h_ABCDEFGHIJKL_02", 9, u'h', "4x6", 2, true},      // a size of 12 characters is refused
      {"9_h_ABCDEFGHIJK_02", 9, u'h', "ABCDEFGHIJK", 2, true},  // 11 characters fit
      {"9_h_a<b>_02", 9, u'h', "4x6", 2, true},               // not a plain name
      {"x_h_A4_y", 14, u'h', "A4", 1, true},                  // numbers that are no numbers
      {"99999999999_h_A4_1", 14, u'h', "A4", 1, true},        // too long for a number
      {"_", 14, u'h', "4x6", 1, false},
      {"", 14, u'h', "4x6", 1, false},
  };
  for (const Case& c : cases) {
    BookChoice b = Start();
    EXPECT_EQ(ac::ApplyBookFragment(QString::fromLatin1(c.fragment), &b), c.taken) << c.fragment;
    EXPECT_EQ(b.kind, c.kind) << c.fragment;
    EXPECT_EQ(b.letter, QChar(c.letter)) << c.fragment;
    EXPECT_EQ(b.size, QString::fromLatin1(c.size)) << c.fragment;
    EXPECT_EQ(b.colorId, c.colour) << c.fragment;
  }
  BookChoice b = Start();
  EXPECT_FALSE(ac::ApplyBookFragment(QString(100000, u'1'), &b));
}

TEST(BookChoiceLogic, OkDecisions) {
  const QUrl start = ac::BookStartUrl("/data/Book", true, Start());
  // Changing a book without choosing: ends as cancelled, without the question.
  QUrl last = start;
  BookChoice c = Start();
  EXPECT_EQ(ac::DecideBookOk(start, true, &last, &c), BookOk::kUnchanged);
  // A new choice asks; the same choice again after declining is unchanged.
  QUrl chosen = start;
  chosen.setFragment("3_v_A4_07");
  EXPECT_EQ(ac::DecideBookOk(chosen, true, &last, &c), BookOk::kConfirm);
  EXPECT_EQ(c.size, "A4");
  EXPECT_EQ(last, chosen);
  EXPECT_EQ(ac::DecideBookOk(chosen, true, &last, &c), BookOk::kUnchanged);
  // A first choice is taken without a question; no fragment is no choice.
  QUrl first = ac::BookStartUrl("/data/Book", false, Start());
  EXPECT_EQ(ac::DecideBookOk(first, false, &first, &c), BookOk::kNoChoice);
  EXPECT_EQ(ac::DecideBookOk(chosen, false, &first, &c), BookOk::kAccept);
}

TEST(BookChoiceLogic, PageInstalledOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(ac::InstallBookPage(dir.filePath("Book")));
  QFile f(dir.filePath("Book/book.html"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray page = f.readAll();
  EXPECT_EQ(page, ac::BookPageHtml());
  EXPECT_TRUE(page.contains("price.js"));
  EXPECT_TRUE(ac::InstallBookPage(dir.filePath("Book")));
}

}  // namespace
