// The photo check before an order: broken photos marked, and the pages
// holding them listed as the user reads them (ranges of spreads, covers by
// name), for each cover type's set of printed pages.
#include "model/page/CartItem.h"
#include "order/PageCheck.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/LargePictures.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The line that closes every refusal.
const QString kNothingSent = QStringLiteral("\n\n注文データは何も送信していません。作成したブックはそのまま残っています。");

// A broken picture's line: its name and its pages.
QString Named(const QString& name, const QString& pages) { return QStringLiteral("「%1」　%2").arg(name, pages); }

QByteArray Half(const QByteArray& whole) { return whole.left(whole.size() / 2); }

// A metafile holding a PNG picture record (the picture's file as given).
QByteArray MetafileWithPng(const QByteArray& png) {
  return ac::test::EmfBuilder(200, 150).solidBrush(1, 200, 0, 0).rect(5, 5, 50, 50)
      .stretchPictureFile(0, 0, 200, 150, 400, 300, 5, png).done();
}

class PageCheck : public ::testing::Test {
protected:
  void SetUp() override {
    m_good = Write("good.jpg", ac::test::MakeJpeg({}));
    m_bad = Write("bad.jpg", ac::test::MakeJpeg({}).left(200));
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Pages from a pattern: C cover, F inside front, B inside back, S spread;
  // a lower-case letter holds a broken photo, an upper-case one a good photo.
  std::vector<CCartItem*> Book(const std::string& pattern) {
    m_pages.clear();
    std::vector<CCartItem*> out;
    for (char c : pattern) {
      auto page = std::make_unique<CCartItem>(nullptr);
      const char k = char(std::toupper(c));
      page->m_PageType = k == 'C' ? PAGETYPE_FRONT_COVER
                         : k == 'F' ? PAGETYPE_INSIDE_FRONT
                         : k == 'B' ? PAGETYPE_INSIDE_BACK
                                    : PAGETYPE_SPREAD;
      auto photo = std::make_unique<CImageObj>();
      photo->m_strPath = std::islower(static_cast<unsigned char>(c)) ? m_bad : m_good;
      page->AddObject(std::move(photo));
      page->AddObject(std::make_unique<CImageObj>());  // an empty frame is not checked
      out.push_back(page.get());
      m_pages.push_back(std::move(page));
    }
    return out;
  }
  QTemporaryDir m_dir;
  QString m_good, m_bad;
  std::vector<std::unique_ptr<CCartItem>> m_pages;
};

TEST_F(PageCheck, ListsTheBrokenPages) {
  const QString intro = "\n下記のページに使われているイメージの情報が壊れているため\n正常に表示されない恐れがあります。\n入れ直してください。\n\n";
  struct Case {
    std::string book;
    int coverType;
    QString list;  // empty: everything passes
  } cases[] = {
      {"CFSSSSB", 0, ""},
      {"CFSssSb", 2, "ページ番号： 3~6, 見返し(裏表紙)"},
      {"cFssSSB", 0, "ページ番号： 表カバー, 1~4"},
      {"CFsSsB", 0, "ページ番号： 1~2, 5~6"},
      {"CfSSSb", 0, ""},                          // inside covers are not printed for cover type 0
      {"CfSSSb", 2, "ページ番号： 見返し(表紙), 見返し(裏表紙)"},
      {"cFSSsB", 1, "ページ番号： 5~6"},           // cover type 1 prints spreads only
      {"CFSSSs", 0, "ページ番号： 7~8"},            // a range still open at the end
  };
  for (const Case& c : cases) {
    const auto pages = Book(c.book);
    QString text;
    const bool ok = ac::CheckCartItem(pages, c.coverType, &text);
    EXPECT_EQ(ok, c.list.isEmpty()) << c.book;
    if (!c.list.isEmpty()) EXPECT_EQ(text, intro + Named(QStringLiteral("bad.jpg"), c.list) + kNothingSent) << c.book;
    // Broken flags follow the checked files, in the printed pages only.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const CImageObj& photo = *pages[i]->m_ImageObjList.front();
      const bool printed = c.coverType == 2 || (c.coverType == 1 ? pages[i]->m_PageType == PAGETYPE_SPREAD
                                                                  : pages[i]->m_PageType != PAGETYPE_INSIDE_FRONT &&
                                                                        pages[i]->m_PageType != PAGETYPE_INSIDE_BACK);
      EXPECT_EQ(photo.State() != ac::PictureState::Whole, printed && photo.m_strPath == m_bad) << c.book << " page " << i;
    }
  }
  // A repaired photo loses its broken mark at the next check.
  auto pages = Book("CFsB");
  EXPECT_FALSE(ac::CheckCartItem(pages, 0, nullptr));
  pages[2]->m_ImageObjList.front()->m_strPath = m_good;
  EXPECT_TRUE(ac::CheckCartItem(pages, 0, nullptr));
  EXPECT_EQ(pages[2]->m_ImageObjList.front()->State(), ac::PictureState::Whole);
  // A missing page unit is a failure.
  QString text;
  EXPECT_FALSE(ac::CheckCartItem({nullptr}, 0, &text));
  EXPECT_EQ(text, "Invalide Parameter");
}

// A photo of another format than JPEG is decoded through before an order
// as a JPEG is: a file cut short (the rows it holds drawn, the rest missing)
// must not print as if it were whole.
TEST_F(PageCheck, PicturesCutShortAreBroken) {
  const auto cut = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(qRgb(30, 160, 60));
  const QByteArray bmp = ac::test::Encoded(picture, "BMP");
  struct Case {
    const char* name;
    QByteArray bytes;
    bool whole;
  } cases[] = {
      {"p.png", ac::test::FlatPng(900, 600, QColor(30, 160, 60), true), true},
      {"c.png", cut(ac::test::FlatPng(900, 600, QColor(30, 160, 60), true)), false},
      {"i.png", cut(ac::test::FlatPng(900, 600, QColor(30, 160, 60), true, true)), false},
      {"large.png", cut(ac::test::FlatPng(8000, 5400, QColor(30, 160, 60))), false},
      {"g.gif", ac::test::QuarterGif(900, 600), true},
      {"c.gif", cut(ac::test::QuarterGif(900, 600)), false},
      {"b.bmp", bmp, true},
      {"c.bmp", cut(bmp), false},
      // a JPEG under another name than .jpg decodes through as one
      {"p.jpeg", ac::test::MakeJpeg({.width = 600, .height = 400, .photo = true}), true},
      {"c.jpeg", cut(ac::test::MakeJpeg({.width = 600, .height = 400, .photo = true})), false},
      // a photo placed as a metafile: its picture record must be whole too
      {"m.emf", MetafileWithPng(ac::test::FlatPng(400, 300, QColor(30, 160, 60), true)), true},
      {"cm.emf", MetafileWithPng(cut(ac::test::FlatPng(400, 300, QColor(30, 160, 60), true))), false},
      {"cutfile.emf", cut(MetafileWithPng(ac::test::FlatPng(400, 300, QColor(30, 160, 60), true))), false},
  };
  for (const Case& c : cases) {
    const QString path = Write(QString::fromLatin1(c.name), c.bytes);
    auto pages = Book("CS");
    pages[1]->m_ImageObjList.front()->m_strPath = path;
    QString text;
    EXPECT_EQ(ac::CheckCartItem(pages, 0, &text), c.whole) << c.name;
    EXPECT_EQ(pages[1]->m_ImageObjList.front()->State() == ac::PictureState::Whole, c.whole) << c.name;
    if (!c.whole)
      EXPECT_TRUE(text.contains(Named(QString::fromLatin1(c.name), QStringLiteral("ページ番号： 1~2")) + kNothingSent))
          << c.name << text.toStdString();
  }
}

// A whole picture whose tEXt chunk claims 2 GB is broken for the order's
// check, named with its pages, at next to no cost in memory and time.
TEST_F(PageCheck, APngWithALyingChunkIsBrokenAtNoCost) {
  const QString path = Write(QStringLiteral("lying.png"), ac::test::LyingChunkPng());
  auto pages = Book("CS");
  pages[1]->m_ImageObjList.front()->m_strPath = path;
  const ac::test::ResidentPeak peak;
  QElapsedTimer clock;
  clock.start();
  QString text;
  EXPECT_FALSE(ac::CheckCartItem(pages, 0, &text));
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_LT(peak.GrowthMb(), 64.0);
  EXPECT_TRUE(text.contains(Named(QStringLiteral("lying.png"), QStringLiteral("ページ番号： 1~2")))) << text.toStdString();
}

// The clip art and backgrounds a page prints are checked with its photos: a
// file cut short or no picture at all names its page as a broken photo does
// (the print would hold the cut picture, or leave it out). A background on
// an inside cover's hidden half is not printed, and a file not there is
// left to the order's earlier check.
TEST_F(PageCheck, ClipArtAndBackgroundsCutShortAreBroken) {
  const auto cut = [](const QByteArray& whole) { return whole.left(whole.size() / 2); };
  const QByteArray png = ac::test::FlatPng(900, 600, QColor(30, 160, 60), true);
  const QByteArray jpeg = ac::test::MakeJpeg({.width = 900, .height = 600, .photo = true});
  const QByteArray stamp = ac::test::ReadFile(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/animal01.emf")));
  ASSERT_FALSE(stamp.isEmpty());
  enum Where { kClip, kLeft, kRight };
  struct Case {
    const char* name;
    QByteArray bytes;  // empty: no file
    const char* book;
    int page;
    Where where;
    int coverType;
    QString list;  // empty: the check passes
  } cases[] = {
      {"clip.png", png, "CS", 1, kClip, 0, ""},
      {"cutclip.png", cut(png), "CS", 1, kClip, 0, "ページ番号： 1~2"},
      {"cutclip.gif", cut(ac::test::QuarterGif(900, 600)), "CSS", 2, kClip, 0, "ページ番号： 3~4"},
      {"noise.png", QByteArray(4096, 'x'), "CS", 1, kClip, 0, "ページ番号： 1~2"},
      {"missing.png", QByteArray(), "CS", 1, kClip, 0, ""},
      {"bg.jpg", jpeg, "CS", 1, kLeft, 0, ""},
      {"cutbg.jpg", cut(jpeg), "CS", 1, kLeft, 0, "ページ番号： 1~2"},
      {"cutbg.jpeg", cut(jpeg), "CS", 1, kRight, 0, "ページ番号： 1~2"},
      {"coverbg.jpg", cut(jpeg), "CS", 0, kRight, 0, "ページ番号： 表カバー"},
      {"inside.jpg", cut(jpeg), "CFSB", 1, kRight, 2, "ページ番号： 見返し(表紙)"},
      {"hidden.jpg", cut(jpeg), "CFSB", 1, kLeft, 2, ""},
      {"hiddenback.jpg", cut(jpeg), "CFSB", 3, kRight, 2, ""},
      // metafiles: a stamp cut short, one whose picture record is cut, whole ones
      {"stamp.emf", stamp, "CS", 1, kClip, 0, ""},
      {"cutstamp.emf", cut(stamp), "CSS", 2, kClip, 0, "ページ番号： 3~4"},
      {"pictured.emf", MetafileWithPng(png), "CS", 1, kClip, 0, ""},
      {"cutrecord.emf", MetafileWithPng(cut(png)), "CS", 1, kClip, 0, "ページ番号： 1~2"},
      {"cutrecordbg.emf", MetafileWithPng(cut(png)), "CS", 0, kLeft, 0, "ページ番号： 表カバー"},
      {"noend.emf", ac::test::EmfBuilder().rect(1, 1, 50, 50).unfinished(), "CS", 1, kRight, 0, "ページ番号： 1~2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = c.bytes.isEmpty() ? m_dir.filePath(QString::fromLatin1(c.name))
                                           : Write(QString::fromLatin1(c.name), c.bytes);
    auto pages = Book(c.book);
    CCartItem* page = pages[size_t(c.page)];
    CImageObj* obj = nullptr;
    if (c.where == kClip) {
      auto clip = std::make_unique<CImageObj>();
      clip->m_dwImageType = IMAGETYPE_CLIPART;
      obj = static_cast<CImageObj*>(page->AddObject(std::move(clip)));
      ASSERT_TRUE(obj);
    } else {
      obj = c.where == kLeft ? &page->m_LeftBg : &page->m_RightBg;
      obj->m_dwImageType = c.where == kLeft ? IMAGETYPE_BG_LEFT : IMAGETYPE_BG_RIGHT;
    }
    obj->m_strPath = path;
    QString text;
    EXPECT_EQ(ac::CheckCartItem(pages, c.coverType, &text), c.list.isEmpty());
    if (!c.list.isEmpty())
      EXPECT_TRUE(text.contains(Named(QString::fromLatin1(c.name), c.list) + kNothingSent)) << text.toStdString();
    EXPECT_EQ(obj->State() == ac::PictureState::Whole, c.list.isEmpty());
  }
}

// Each broken picture is named as the customer knows it -- a photo by its
// own file, not by the work copy the order reads, a stamp by its name -- on
// a line of its own with every page holding it, in album order; past the
// most a message shows, the rest in one line with their pages.
TEST_F(PageCheck, NamesEachBrokenPictureWithItsPages) {
  const QString workCopy = Write("3170946.jpg", ac::test::MakeJpeg({}).left(300));
  const QString otherCopy = Write("3170947.jpg", ac::test::MakeJpeg({}).left(300));
  const QString stamp = Write("animal01.emf", Half(ac::test::ReadFile(
                                                   ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/animal01.emf")))));
  auto pages = Book("CSSSS");
  const auto photo = [&](std::size_t page, const QString& path, const QString& source) {
    CImageObj& obj = *pages[page]->m_ImageObjList.front();
    obj.m_strPath = path;
    obj.m_strFilePath = source;
    return &obj;
  };
  photo(1, workCopy, QStringLiteral("/home/me/Pictures/IMG_0001.jpg"));
  photo(3, workCopy, QStringLiteral("/home/me/Pictures/IMG_0001.jpg"));
  photo(0, otherCopy, QStringLiteral("/home/me/Pictures/beach.jpg"));
  for (std::size_t p : {2u, 3u}) {
    auto clip = std::make_unique<CImageObj>();
    clip->m_dwImageType = IMAGETYPE_CLIPART;
    clip->m_strPath = stamp;
    clip->m_strFilePath = QStringLiteral("animal01.emf");
    ASSERT_TRUE(pages[p]->AddObject(std::move(clip)));
  }
  QString text;
  ASSERT_FALSE(ac::CheckCartItem(pages, 0, &text));
  EXPECT_TRUE(text.endsWith(Named("beach.jpg", "ページ番号： 表カバー") + u'\n' +
                            Named("IMG_0001.jpg", "ページ番号： 1~2, 5~6") + u'\n' +
                            Named("animal01.emf", "ページ番号： 3~6") + kNothingSent))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("3170946"))) << "the work copy's name is ours, not the customer's";

  // Ten broken photos on ten spreads: eight named, the other two by their pages.
  pages = Book("CSSSSSSSSSS");
  for (int i = 0; i < 10; ++i)
    photo(std::size_t(i + 1), Write(QStringLiteral("w%1.jpg").arg(i), ac::test::MakeJpeg({}).left(300)),
          QStringLiteral("/p/photo%1.jpg").arg(i));
  ASSERT_FALSE(ac::CheckCartItem(pages, 0, &text));
  EXPECT_TRUE(text.contains(Named("photo7.jpg", "ページ番号： 15~16") + QStringLiteral("\nほか2点の画像　ページ番号： 17~20") +
                            kNothingSent))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("photo8"))) << text.toStdString();
}

}  // namespace
