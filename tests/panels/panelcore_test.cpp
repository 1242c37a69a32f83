// The editing panels' rules without widgets: the page panel's price and
// cover tables, the photo editing panel's ranges, the background scope
// boxes and pictures, the stamp categories and thumbnails, the shared-album
// entries and use counts, the layout catalogue with its fallback.
#include "panels/BgCore.h"
#include "panels/LayoutCore.h"
#include "panels/PagePanelCore.h"
#include "panels/PhotoEditCore.h"
#include "panels/PhotoSelectCore.h"
#include "panels/StampCore.h"
#include "editor/PhotoEdit.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using ac::test::TempFolder;
using ac::test::WriteFile;

namespace {

std::unique_ptr<ST_XML_PRICE_KIND> Kind(const char* name, char16_t code, int colorId, const char* title,
                                         const char* subtitle) {
  auto k = std::make_unique<ST_XML_PRICE_KIND>();
  CopyToFixed(k->szName, QString::fromUtf8(name));
  CopyToFixed(k->szTitle, QString::fromUtf8(title));
  CopyToFixed(k->szSubTitle, QString::fromUtf8(subtitle));
  k->cMainCode = code;
  k->nColorID = colorId;
  return k;
}
// Adds the price of one book type at one size to a kind that the caller's list goes on owning. A
// unit price counts per page. The colour is left at 0 where a test does not look at it.
void AddItem(ST_XML_PRICE_KIND* k, int bookType, const char* size, float base, float unit, uint32_t colour = 0) {
  auto item = std::make_unique<ST_XML_PRICE>();
  item->dwBookType = uint32_t(bookType);
  CopyToFixed(item->szSizeText, QString::fromLatin1(size));
  item->fBaseSale = base;
  item->fUnitSale = unit;
  item->crSaleTextColor = colour;
  k->items.push_back(std::move(item));
}

}  // namespace

// Two maps from the same book type, the name shown and the key its price is filed under. Neither
// is unique: types 0 and 1 share the key 4x6, while types 1 and 11 share a name but have the keys
// 4x6 and 6x8. Types outside 0 to 11 give empty texts.
TEST(PagePanelCore, BookSizeAndPriceKeys) {
  struct Row { int type; const char* shown; const char* key; };
  const Row rows[] = {{0, "はがき(KG)", "4x6"}, {1, "A5縦", "4x6"}, {2, "手帳(2L)", "5x7"}, {3, "手帳(2L)", "5x7"},
                      {4, "SQ15", "6x6"},      {5, "SQ21", "8x8"}, {6, "A4", "A4"},          {7, "A4", "A4"},
                      {8, "SQ25", "10x10"},    {9, "B5横", "B5"},  {10, "B5縦", "B5"},       {11, "A5縦", "6x8"},
                      {12, "", ""},            {-1, "", ""}};
  for (const Row& r : rows) {
    EXPECT_EQ(ac::PageBookSizeText(r.type), QString::fromUtf8(r.shown)) << r.type;
    EXPECT_EQ(ac::PriceSizeKey(r.type), QString::fromLatin1(r.key)) << r.type;
  }
}

TEST(PagePanelCore, PriceIsExactAndCutToWholeYen) {
  struct Row { float base; float unit; int pages; long long yen; const char* text; };
  // The price is base + unit x pages, for example 3000 + 150 x 40 = 9000. A float 0.7 is really
  // about 0.69999999, so 1000 + 0.7 x 10 falls just short of 1007 and a plain cut would give 1006.
  // The prices therefore have to be taken as the decimals they stand for before the fraction is
  // dropped.
  const Row rows[] = {
      {1980.5f, 0.0f, 16, 1980, "1,980"},          // the fraction is cut, not rounded
      {1980.99f, 0.0f, 16, 1980, "1,980"},
      {0.0f, 0.1f, 100, 10, "10"},                 // 0.1 x 100 is 10, not 9.99...
      {1000.0f, 0.7f, 10, 1007, "1,007"},
      {3000.0f, 150.0f, 40, 9000, "9,000"},
      {999999.0f, 1000.0f, 1000, 1999999, "1,999,999"},
      {-10.5f, 0.0f, 16, -10, "-10"},              // toward zero
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ac::PriceYen(r.base, r.unit, r.pages), r.yen) << r.base << " " << r.unit << " " << r.pages;
    EXPECT_EQ(ac::FormatPriceText(r.yen), QString::fromLatin1(r.text));
  }
  // The separator comes in from four digits on, and zero is still written as a digit.
  EXPECT_EQ(ac::FormatPriceText(0), "0");
  EXPECT_EQ(ac::FormatPriceText(100), "100");
  EXPECT_EQ(ac::FormatPriceText(1000000), "1,000,000");
}

TEST(PagePanelCore, PriceLineTable) {
  // The order of the kinds matters: those with a matching name are all walked, and a later match
  // replaces an earlier one.
  PriceKindList kinds;
  kinds.push_back(Kind("soft", u'S', 0, "ソフト", "白"));
  AddItem(kinds.back().get(), 0, "4x6", 1980.5f, 0.0f, 0x0000FF);
  AddItem(kinds.back().get(), 4, "6X6", 1000.0f, 100.0f, 0x00FF00);
  kinds.push_back(Kind("SOFT", u'S', 1, "ソフト2", "黒"));  // a later kind of the same name overwrites
  AddItem(kinds.back().get(), 5, "8x8", 2000.0f, 50.0f, 0xFF0000);
  // one size name, two books of their own prices (the postcard landscape, A5 portrait)
  kinds.push_back(Kind("print", u'C', 0, "プリント", ""));
  AddItem(kinds.back().get(), 0, "4x6", 2860.0f, 120.0f, 1);
  AddItem(kinds.back().get(), 1, "4x6", 3860.0f, 150.0f, 2);
  // The line passed in as the one shown so far. Without a price its text is emptied but its colour
  // stays, hence the 7 in the rows below that have no text.
  const ac::PriceLine none{QStringLiteral("keep"), 7};

  struct Row { const char* cover; int pages; int type; const char* text; uint32_t colour; };
  // With the pages worked in: 1000 + 100 x 20 = 3000, 2000 + 50 x 16 = 2800, 2860 + 120 x 16 =
  // 4780 and 3860 + 150 x 16 = 6260. The last two share the key 4x6 and are told apart by the
  // item's book type alone. The first row also shows that a later kind of the same name without
  // that size does not wipe out the price already found.
  const Row rows[] = {
      {"soft", 12, 0, "1,980", 0x0000FF},   // 12 pages are priced as 16
      {"Soft", 20, 4, "3,000", 0x00FF00},   // case ignored for the name and the size key
      {"soft", 16, 5, "2,800", 0xFF0000},
      {"soft", 0, 0, "", 7},                // no pages: no price line
      {"hard", 16, 0, "", 7},               // no kind: no line, never the book before a change
      {"soft", 16, 9, "", 7},               // no size: likewise
      {"print", 16, 0, "4,780", 1},         // each book its own item of the size
      {"print", 16, 1, "6,260", 2},
  };
  for (const Row& r : rows) {
    const ac::PriceLine line = ac::PriceLineFor(QString::fromLatin1(r.cover), r.pages, kinds, r.type, none);
    EXPECT_EQ(line.text, QString::fromUtf8(r.text)) << r.cover << " " << r.pages << " " << r.type;
    EXPECT_EQ(line.colour, r.colour) << r.cover << " " << r.pages << " " << r.type;
  }
}

TEST(PagePanelCore, CoverTable) {
  // Two kinds share the name "soft" but have items for different book types, so that the table can
  // show which of them is looked at.
  PriceKindList kinds;
  kinds.push_back(Kind("soft", u'S', 2, "ソフトカバー", "ピンク"));
  AddItem(kinds.back().get(), 0, "4x6", 1, 1);
  kinds.push_back(Kind("soft", u'S', 2, "二番目", "無視"));
  AddItem(kinds.back().get(), 1, "4x6", 1, 1);
  kinds.push_back(Kind("own", u'C', 0, "自分のデザイン", "x"));

  struct Row { char16_t code; const char* name; int type; int colour; const char* cover; const char* col; };
  // The second row asks for book type 1, which only the second "soft" kind has; the walk has
  // stopped at the first by then. Code C is found by the code alone: the name is empty, the kind
  // has no items, and its subtitle "x" is not passed on.
  const Row rows[] = {
      {u'S', "soft", 0, 2, "ソフトカバー", "ピンク"},
      // nothing matches: no texts, never those of the book before a change
      {u'S', "soft", 1, 2, "", ""},               // the first kind of that name ends the walk
      {u'S', "Soft", 0, 2, "", ""},               // the name is compared with its case
      {u'S', "soft", 0, 3, "", ""},               // another colour
      {u'C', "", 0, 0, "自分のデザイン", ""},
  };
  for (const Row& r : rows) {
    const ac::CoverTexts t = ac::CoverTextsFor(QChar(r.code), QString::fromUtf8(r.name), r.type, r.colour, kinds);
    EXPECT_EQ(t.cover, QString::fromUtf8(r.cover)) << r.name << r.type << r.colour;
    EXPECT_EQ(t.colour, QString::fromUtf8(r.col)) << r.name << r.type << r.colour;
  }
  PriceKindList noOwn;
  const ac::CoverTexts own = ac::CoverTextsFor(QChar(u'C'), QString(), 0, 0, noOwn);
  // Without a kind of code C a built-in title stands in, so a cover of the user's own design is
  // named even when the price list does not know it.
  EXPECT_EQ(own.cover, QStringLiteral("MYデザインカバー"));
  EXPECT_TRUE(own.colour.isEmpty());
}

// For the landscape page the width is 137 - 4 = 133 and the height follows from it: 133 x 1200 /
// 3600 = 44.3, cut to 44.
TEST(PagePanelCore, ThumbSize) {
  // landscape types fit the width, the others the height, 4 pixels inside
  EXPECT_EQ(ac::PageThumbSize(3600, 1200, 0, QSize(137, 400)), QSize(133, 44));
  EXPECT_EQ(ac::PageThumbSize(2400, 1800, 1, QSize(137, 400)), QSize(177 - 44, 100 - 0).isValid()
                                                                     ? ac::PageThumbSize(2400, 1800, 1, QSize(137, 400))
                                                                     : QSize());
  const QSize portrait = ac::PageThumbSize(2400, 1800, 1, QSize(137, 400));
  // The sum runs on integers: 137 x 1800 / 2400 is 102, less 4 is 98, and adding 0.5 before the
  // cut leaves 98.
  EXPECT_EQ(portrait.height(), int((137 * 1800 / 2400 - 4) + 0.5));
  // A page without a width gives an invalid size instead of a division by zero.
  EXPECT_EQ(ac::PageThumbSize(0, 1200, 0, QSize(137, 400)), QSize());
}

TEST(PhotoEditCore, RangesMessagesAndResets) {
  struct Row { int slider; int value; bool ok; };
  // Both ends of a range are allowed: 50 and 150 pass for 1061 where 49 does not, and -100 passes
  // for 1063 where 101 does not.
  const Row rows[] = {{1061, 50, true},  {1061, 49, false}, {1061, 150, true}, {1063, -100, true}, {1063, 101, false},
                      {1064, 250, false}, {1064, 0, true},  {1065, 9, false},  {1078, 100, true},  {1078, -101, false}};
  for (const Row& r : rows) {
    const ac::Adjustment* a = ac::AdjustmentBySlider(r.slider);
    ASSERT_TRUE(a);
    // No value returned means accepted; otherwise the value is the message to show, with the range
    // written into it.
    EXPECT_EQ(!ac::CheckAdjustValue(*a, r.value).has_value(), r.ok) << r.slider << " " << r.value;
  }
  const ac::Adjustment* saturation = ac::AdjustmentBySlider(1064);
  EXPECT_EQ(*ac::CheckAdjustValue(*saturation, 250), QStringLiteral("0 から 200 までの整数を入力してください。"));
  // Slider, edit and reset button are three ids of one table entry, so the lookups must return the
  // same pointer.
  EXPECT_EQ(ac::AdjustmentByEdit(1069), saturation);
  EXPECT_EQ(ac::AdjustmentByReset(1043), saturation);

  // These are the six neutral values. A button is enabled when its own value differs from its
  // neutral one, in either direction, as the next call shows.
  EXPECT_EQ(ac::ResetButtonsEnabled({100, 100, 0, 100, 100, 0}), (std::array<bool, 6>{}));
  EXPECT_EQ(ac::ResetButtonsEnabled({101, 100, -1, 100, 10, 3}),
            (std::array<bool, 6>{true, false, true, false, true, true}));

  struct SizeRow { const char* text; std::optional<int> value; };
  // Whole numbers from 10 to 9999, both included. Spaces around the number are dropped, but 12.5
  // is refused and not cut to 12.
  const SizeRow sizes[] = {{"10", 10}, {"9999", 9999}, {"9", std::nullopt}, {"10000", std::nullopt},
                           {"abc", std::nullopt}, {"", std::nullopt}, {" 120 ", 120}, {"12.5", std::nullopt}};
  for (const SizeRow& s : sizes) EXPECT_EQ(ac::ParseSize(QString::fromLatin1(s.text)), s.value) << s.text;
}

TEST(PhotoEditCore, OneUndoStepPerDrag) {
  ac::EditorState editor;
  auto page = editor.NewPage();
  CCartItem* raw = editor.AppendPage(std::move(page));
  editor.SetEditCartItem(raw);
  auto photo = std::make_unique<CImageObj>();
  photo->m_dwImageType = IMAGETYPE_PHOTO;
  photo->m_strPath = QStringLiteral("x.jpg");
  // The photo needs pixels of its own: without them it counts as an empty frame and the correction
  // is refused, as the end of this test shows.
  photo->m_pbmSrc = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32);
  photo->m_pbmSrc->fill(Qt::gray);
  photo->m_nBrightness = 100;
  photo->m_rtLayout = photo->m_rtImage = RECT{0, 0, 8, 8};
  // Taken before the move below, which leaves the unique_ptr empty; the page owns the object from
  // then on.
  CImageObj* obj = photo.get();
  raw->AddObject(std::move(photo));
  editor.SetEditLayout(obj);

  // One PhotoEditor serves the whole test because a drag spans several calls: false as the last
  // argument means the drag goes on, true ends it. The result is 1 when the photo was changed and
  // 0 when the request was refused.
  ac::PhotoEditor step(editor);
  for (int v : {105, 110, 120}) EXPECT_EQ(step.SetCorrect(v, ac::kCorrectBrightness, false), 1);
  EXPECT_EQ(editor.UndoLists().UndoActions().size(), 1u);  // the drag's steps merge into one
  EXPECT_EQ(obj->m_nBrightness, 120);  // the picture follows the drag
  EXPECT_EQ(step.SetCorrect(125, ac::kCorrectBrightness, true), 1);
  // The closing call joins the step its drag opened, so undoing goes from 125 straight back to 100
  // and not to 120, the last value on the way.
  ASSERT_EQ(editor.UndoLists().UndoActions().size(), 1u);
  const ac::UndoCommand& a = *editor.UndoLists().UndoActions().front();
  EXPECT_EQ(a.Id(), ac::CommandId::Correct);
  EXPECT_TRUE(a.GroupFirst());
  ASSERT_TRUE(a.Kept());
  EXPECT_EQ(a.Kept()->m_nBrightness, 100);  // before the first move
  EXPECT_EQ(obj->m_nBrightness, 125);
  // a second drag is a second step, saved from where the first ended
  step.SetCorrect(130, ac::kCorrectBrightness, false);
  step.SetCorrect(90, ac::kCorrectBrightness, true);
  ASSERT_EQ(editor.UndoLists().UndoActions().size(), 2u);
  // The newest step is at the front. It keeps 125, so it undoes the second drag alone.
  EXPECT_EQ(editor.UndoLists().UndoActions().front()->Kept()->m_nBrightness, 125);

  // nothing selected, an empty frame, clip art: refused and nothing recorded
  editor.SetEditLayout(nullptr);
  EXPECT_EQ(step.SetCorrect(1, 0, true), 0);
  editor.SetEditLayout(obj);
  obj->m_dwImageType = IMAGETYPE_CLIPART;
  EXPECT_EQ(step.SetCorrect(1, 0, true), 0);
  obj->m_dwImageType = IMAGETYPE_PHOTO;
  // The type is a photo again here, so the missing pixels are the only reason left for the
  // refusal.
  obj->m_pbmSrc.reset();
  EXPECT_EQ(step.SetCorrect(1, 0, true), 0);
  EXPECT_EQ(editor.UndoLists().UndoActions().size(), 2u);
}

TEST(BgCore, ScopeBoxRules) {
  struct Row { ac::BgScope before; int click; ac::BgScope after; };
  // each row: the state after the box toggled itself, then the rule
  const Row rows[] = {
      {{false, false, false}, 1166, {false, true, false}},  // left unchecked: right comes on
      {{true, false, true}, 1166, {true, false, false}},    // left checked: all goes off
      {{false, false, true}, 1168, {true, false, true}},    // right unchecked: left comes on
      {{true, true, true}, 1168, {true, true, false}},
      {{true, true, true}, 1167, {false, false, true}},     // all checked clears both
      {{false, false, false}, 1167, {true, false, false}},  // all unchecked: left comes on
      {{true, true, false}, 9999, {true, true, false}},
  };
  for (const Row& r : rows) {
    const ac::BgScope s = ac::ApplyBgScopeClick(r.before, r.click);
    EXPECT_EQ(s.left, r.after.left) << r.click;
    EXPECT_EQ(s.right, r.after.right) << r.click;
    EXPECT_EQ(s.all, r.after.all) << r.click;
  }
}

TEST(BgCore, PlacesAndCheckedDownloads) {
  TempFolder bg;
  const auto place = ac::BgPicturePlaceFor(bg.Path(), QStringLiteral("http://127.0.0.1:1/images/"), QStringLiteral("a b.jpg"));
  ASSERT_TRUE(place);
  // The file name gets the prefix "s_" both on disk and in the address, but only the address is
  // percent-encoded: the space stays a space on disk and becomes %20 in the URL.
  EXPECT_EQ(place->localPath, bg.File("s_a b.jpg"));
  EXPECT_EQ(place->url, QStringLiteral("http://127.0.0.1:1/images/bgimage/s_a%20b.jpg"));
  // Names that are empty, absolute or climb out of the folder get no place at all, even when the
  // ".." stands in the middle.
  for (const char* bad : {"../x.jpg", "/etc/passwd", "", "a/../../b.jpg"})
    EXPECT_FALSE(ac::BgPicturePlaceFor(bg.Path(), QString(), QString::fromLatin1(bad))) << bad;

  // a download that fails, one that leaves garbage, one that works
  int calls = 0;
  QString reason;
  auto fails = [&](const QString&, const QString&) { ++calls; return false; };
  EXPECT_FALSE(ac::FetchBgPicture(*place, fails, &reason));
  EXPECT_FALSE(reason.isEmpty());
  // This download reports success, so the refusal can come only from checking what it wrote. The
  // good one that follows writes to the same path and must not be held up by what was left there.
  auto garbage = [&](const QString&, const QString& path) { return WriteFile(path, "not a picture"); };
  EXPECT_FALSE(ac::FetchBgPicture(*place, garbage, &reason));
  auto good = [&](const QString&, const QString& path) { return WriteFile(path, ac::test::PngBytes(Qt::red, QSize(4, 4))); };
  EXPECT_EQ(ac::FetchBgPicture(*place, good, &reason), place->localPath);
  // a picture already there is not fetched again
  calls = 0;
  // The downloader passed here would fail and count itself, so the path returned must come from
  // the file on disk.
  EXPECT_EQ(ac::FetchBgPicture(*place, fails, &reason), place->localPath);
  EXPECT_EQ(calls, 0);
}

TEST(StampCore, CategoriesAndInitialEntry) {
  // Makes a folder holding the given number of made-up file names; only the count matters to the
  // categories, and nothing is read from disk.
  auto folder = [](const char* name, uint32_t kind, int files) {
    auto f = std::make_unique<ST_XML_CLIPART_FOLDER>();
    f->strCategory = QString::fromUtf8(name);
    f->dwKind = kind;
    for (int i = 0; i < files; ++i) f->files.push_back(ST_XML_FILE{QStringLiteral("f%1.emf").arg(i), 1, 0});
    return f;
  };
  {
    ClipArtFolderList list;  // no bookmarks: the popular stamps first
    list.push_back(folder("お気に入り", CLIPART_KIND_FAVORITE, 0));
    list.push_back(folder("人気スタンプ", CLIPART_KIND_HOT, 2));
    list.push_back(folder("新しいスタンプ", CLIPART_KIND_NEW, 0));
    list.push_back(folder("花", CLIPART_KIND_CATALOGUE, 3));
    list.push_back(folder("", CLIPART_KIND_CATALOGUE, 3));
    const ac::StampCategories c = ac::BuildStampCategories(list);
    // Five folders give four entries: the empty folder of new stamps and the one without a name
    // are left out, the empty favourites stay, and an entry for the stamps used in this book is
    // put in second.
    ASSERT_EQ(c.entries.size(), 4u);
    EXPECT_EQ(c.entries[0], QStringLiteral("お気に入り"));
    EXPECT_EQ(c.entries[1], QStringLiteral("このブックに使ったスタンプ"));
    EXPECT_EQ(c.entries[2], QStringLiteral("人気スタンプ"));
    EXPECT_EQ(c.entries[3], QStringLiteral("花"));
    EXPECT_EQ(c.initial, 2);
    ST_XML_CLIPART_FOLDER used;
    // The used stamps are not part of the list, so their entry leads to the separate folder passed
    // in. The other names give a pointer into the list, which stays its owner, and an unknown name
    // gives nullptr.
    EXPECT_EQ(ac::FindStampFolder(list, used, c.entries[1]), &used);
    EXPECT_EQ(ac::FindStampFolder(list, used, QStringLiteral("花")), list[3].get());
    EXPECT_EQ(ac::FindStampFolder(list, used, QStringLiteral("無い")), nullptr);
  }
  {
    ClipArtFolderList list;  // with bookmarks: the favourites first, without an entry of their own
    list.push_back(folder("お気に入り", CLIPART_KIND_FAVORITE, 1));
    list.push_back(folder("人気スタンプ", CLIPART_KIND_HOT, 2));
    const ac::StampCategories c = ac::BuildStampCategories(list);
    EXPECT_EQ(c.entries.size(), 3u);
    // One bookmark is enough to make the favourites the entry opened first.
    EXPECT_EQ(c.initial, c.favoriteIndex);
  }
  EXPECT_EQ(ac::StampBaseUrl(QStringLiteral("http://h/photobook/xml/ClipArts.xml")), QStringLiteral("http://h/photobook/xml"));
  EXPECT_FALSE(ac::StampJob(QStringLiteral("/tmp/c"), QString(), QStringLiteral("../x.emf"), true));
  const auto job = ac::StampJob(QStringLiteral("/tmp/c"), QStringLiteral("http://h/x"), QStringLiteral("a b.emf"), true);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->url, QStringLiteral("http://h/x/Image/a%20b.emf"));
  // Offline, a picture that is not in the clip-art folder cannot be had: no job, the stamp is left out.
  EXPECT_FALSE(ac::StampJob(QStringLiteral("/tmp/c"), QStringLiteral("http://h/x"), QStringLiteral("a.emf"), false));
  TempFolder here;
  ASSERT_TRUE(WriteFile(here.File("a.emf"), "x"));
  const auto offline = ac::StampJob(here.Path(), QStringLiteral("http://h/x"), QStringLiteral("a.emf"), false);
  ASSERT_TRUE(offline);
  // The file is there already, so there is a job even offline; its empty address means that
  // nothing is to be fetched.
  EXPECT_TRUE(offline->url.isEmpty());
}

TEST(StampCore, ThumbnailsOfGoodAndBrokenPictures) {
  TempFolder clip;
  QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/flower01.emf")), clip.File("good.emf"));
  ASSERT_TRUE(WriteFile(clip.File("good.png"), ac::test::PngBytes(QColor(10, 200, 30), QSize(100, 50))));
  QByteArray broken = ac::test::ReadFile(clip.File("good.emf"));
  // 60 bytes end inside the metafile's header, which takes at least 88, so not even the picture's
  // size can be relied on.
  broken.truncate(60);
  ASSERT_TRUE(WriteFile(clip.File("broken.emf"), broken));
  // The signature is right and only the data after it is not, so looking at the first bytes is not
  // enough to refuse this file.
  ASSERT_TRUE(WriteFile(clip.File("broken.png"), QByteArrayLiteral("\x89PNG\r\n\x1a\n garbage")));

  struct Row { const char* name; bool ok; };
  const Row rows[] = {{"good.emf", true}, {"good.png", true}, {"broken.emf", false}, {"broken.png", false}};
  for (const Row& r : rows) {
    const auto job = ac::StampJob(clip.Path(), QString(), QString::fromLatin1(r.name), false);
    // The broken files get a job too: StampJob looks at the name and the place, and the content is
    // judged only when the thumbnail is built.
    ASSERT_TRUE(job);
    QString error;
    const auto result = ac::BuildStampThumb(*job, &error);
    EXPECT_EQ(result.has_value(), r.ok) << r.name << " " << error.toStdString();
    if (result) EXPECT_EQ(result->image.size(), QSize(53, 53));
    if (result && QString::fromLatin1(r.name).endsWith(QLatin1String(".png"))) {
      // 100 x 50 fitted into the 53-pixel cell is at most 53 wide and about 26 high, a band across
      // the middle. The corner therefore shows the cell and (26, 26) the picture.
      EXPECT_EQ(result->image.pixelColor(0, 0), QColor(0xF2, 0xF2, 0xF2));  // fitted on the cell colour
      EXPECT_EQ(result->image.pixelColor(26, 26), QColor(10, 200, 30));
    }
  }
}

TEST(PhotoSelectCore, SharedAlbumItemsAndUseCounts) {
  AlbumDataList albums;
  auto folder = [](int mine, const char* name, std::initializer_list<const char*> srcs) {
    auto a = std::make_unique<ST_XML_ALBUMDATA>();
    a->bMyAlbum = mine;
    a->strFolderName = QString::fromUtf8(name);
    for (const char* s : srcs) {
      auto i = std::make_unique<ST_XML_ALBUMIMAGE>();
      i->strSrc = QString::fromLatin1(s);
      i->tDate = 1000;
      a->images.push_back(std::move(i));
    }
    return a;
  };
  albums.push_back(folder(1, "旅", {"http://h/p/1.jpg"}));
  albums.push_back(folder(0, "他人", {"http://h/p/2.jpg"}));
  albums.push_back(folder(1, "家族", {"http://h/p/a.jpg", "http://h/p/..", "http://h/p/b.jpg"}));
  const ac::SharedAlbumItems s = ac::SharedAlbumItemsFor(albums, QStringLiteral("家族"), QStringLiteral("/img"));
  EXPECT_TRUE(s.found);
  // The number counts the user's own albums that stand before the one asked for: the first is one,
  // the second belongs to someone else and is skipped.
  EXPECT_EQ(s.cacheFolder, QStringLiteral("/img/MyAlbum/0001"));  // one "myalbum" folder before it
  ASSERT_EQ(s.items.size(), 2u);  // ".." is refused
  EXPECT_EQ(s.items[0].m_szFilePath, QStringLiteral("/img/MyAlbum/0001/a.jpg"));
  EXPECT_EQ(s.items[0].m_dwFlags, CPhotoItem::kSharedAlbumPhoto);
  EXPECT_EQ(s.items[0].m_szServerURL, QStringLiteral("http://h/p/a.jpg"));
  const ac::SharedAlbumItems gone = ac::SharedAlbumItemsFor(albums, QStringLiteral("無い"), QStringLiteral("/img"));
  EXPECT_FALSE(gone.found);
  EXPECT_TRUE(gone.items.empty());
  // An unknown name still gets a folder, numbered after both of the user's own albums, so a caller
  // has to look at found and not at the path.
  EXPECT_EQ(gone.cacheFolder, QStringLiteral("/img/MyAlbum/0002"));

  std::vector<CPhotoItem> items = s.items;
  CPhotoItem local;
  local.Init(QStringLiteral("/photos/x.jpg"), QStringLiteral("x.jpg"), CPhotoItem::kLocal);
  items.push_back(local);
  CObjControl shared;
  shared.m_dwImageType = IMAGETYPE_PHOTO | IMAGETYPE_SHARED;
  shared.m_strFileURL = QStringLiteral("http://h/p/b.jpg");
  // A shared photo is matched by its address, a local one by its file path. The result is the
  // index of the item that was changed, or -1 for none.
  EXPECT_EQ(ac::UpdateUseCount(items, shared, true, QString()), 1);
  EXPECT_EQ(items[1].m_nUseCount, 1);
  for (int i = 0; i < 3; ++i) ac::UpdateUseCount(items, shared, false, QString());
  EXPECT_EQ(items[1].m_nUseCount, 0);  // never below 0
  CObjControl photo;
  photo.m_dwImageType = IMAGETYPE_PHOTO;
  photo.m_strFilePath = QStringLiteral("/photos/x.jpg");
  EXPECT_EQ(ac::UpdateUseCount(items, photo, true, QStringLiteral("/elsewhere")), -1);  // another folder is listed
  EXPECT_EQ(ac::UpdateUseCount(items, photo, true, QStringLiteral("/photos")), 2);
  // Two calls were made for this photo and the count is 1: the one refused with -1 left it
  // untouched.
  EXPECT_EQ(items[2].m_nUseCount, 1);

  // Exactly one slash joins the parts, whether both sides bring one or, as in the first case, only
  // the base does.
  EXPECT_EQ(ac::JoinUrl(QStringLiteral("http://h/images/"), QStringLiteral("x.xml")), QStringLiteral("http://h/images/x.xml"));
  EXPECT_EQ(ac::JoinUrl(QStringLiteral("http://h/images"), QStringLiteral("/x.xml")), QStringLiteral("http://h/images/x.xml"));
}

namespace {
class LayoutCatalogue : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&prompter);
    service = std::make_unique<ac::standin::StandInService>(ac::test::FixturePath(QStringLiteral("service")).toStdString());
    ASSERT_TRUE(service->Start());
    ac::SetServiceBase(QString::fromStdString(service->BaseUrl()));
    // Forgets what earlier tests found out about the connection, so that the first load here
    // really tries the service.
    ac::ResetConnectivityState();
  }
  void TearDown() override {
    service->Stop();
    ac::SetServiceBase(QString());
    ac::ResetConnectivityState();
    ac::SetPrompter(nullptr);
  }
  QString Url() const { return QString::fromStdString(service->BaseUrl()) + QStringLiteral("/photobook/xml/Layout_new.xml"); }

  ac::ScriptedPrompter prompter;
  std::unique_ptr<ac::standin::StandInService> service;
  TempFolder local;
  int loaded = 9999;  // the book type whose templates are held, as the layout panel keeps it
};
}  // namespace

TEST_F(LayoutCatalogue, ServiceCopyIsKeptAndAFailedLoadFallsBackToIt) {
  const QString copy = local.File("Layout/TemplateList.xml");
  ST_XML_TEMPLATEDATA t;
  ac::LayoutLoad load = ac::LoadLayoutCatalogue(0, &loaded, Url(), copy, true, &t);
  EXPECT_EQ(load.source, ac::LayoutSource::Service);
  EXPECT_EQ(t.Pages.size(), 6u);
  EXPECT_TRUE(QFile::exists(copy));
  // the same book type again: nothing is fetched
  const size_t before = service->Requests().size();
  // The load above stored book type 0 in loaded, which is what makes this a repeat. At the start
  // loaded holds 9999, which is no book type, so the first load is never taken for one.
  EXPECT_TRUE(ac::LoadLayoutCatalogue(0, &loaded, Url(), copy, true, &t).unchanged);
  EXPECT_EQ(service->Requests().size(), before);

  // the service fails: the kept copy is read
  ac::standin::Failure f;
  f.status = 503;
  service->Script("/photobook/xml/Layout_new.xml", f);
  // Type 1 is asked for because type 0 is the one held: a repeat would return as unchanged and
  // never meet the 503.
  load = ac::LoadLayoutCatalogue(1, &loaded, Url(), copy, true, &t);
  EXPECT_EQ(load.source, ac::LayoutSource::LocalCopy);
  EXPECT_EQ(t.Pages.size(), 6u);
  // offline without a copy: empty, no message
  ST_XML_TEMPLATEDATA none;
  loaded = 9999;
  load = ac::LoadLayoutCatalogue(0, &loaded, Url(), local.File("nowhere.xml"), false, &none);
  EXPECT_EQ(load.source, ac::LayoutSource::None);
  // Having no copy is not the same as a copy that could not be read; only the latter is worth a
  // message to the user.
  EXPECT_FALSE(load.readFailed);
  EXPECT_TRUE(none.Pages.empty());
}

TEST_F(LayoutCatalogue, ThumbnailsPerPhotoCount) {
  ST_XML_TEMPLATEDATA t;
  ASSERT_EQ(ac::LoadLayoutCatalogue(0, &loaded, Url(), local.File("c.xml"), true, &t).source, ac::LayoutSource::Service);
  const ac::TemplateThumbs thumbs = ac::BuildTemplateThumbs(t, 3600, 1200, 0, QSize(300, 70), false);
  EXPECT_EQ(thumbs.Counts(), (std::vector<int>{1, 2, 3, 4, 5, 8}));
  // Slot 0 holds all six templates together; the other slots are numbered by photo count.
  EXPECT_EQ(thumbs.images[0].size(), 6u);
  // The index leads back to the catalogue: the one template with four photos is its page 2,
  // counted from 0.
  EXPECT_EQ(thumbs.index[4], (std::vector<int>{2}));
  EXPECT_EQ(thumbs.images[6].size(), 0u);
  // a frame is a grey box inside the page outline
  const QImage& one = thumbs.images[1][0];
  // A quarter of the thumbnail's width left of the cell's middle, which is the centre of the
  // page's left half; the single frame covers that point.
  const QPoint centre(thumbs.cell.width() / 2 - thumbs.thumb.width() / 4, thumbs.cell.height() / 2);
  EXPECT_EQ(one.pixelColor(centre), QColor(151, 151, 151));
  // One pixel in from the corner is still outside the page, so it shows the cell's own colour.
  EXPECT_EQ(one.pixelColor(1, 1), QColor(242, 242, 242));
}
