// A page unit to and from the album file's records.
#include "model/page/CartItem.h"
#include "platform/Prompter.h"
#include "services/xml/AlbumData.h"
#include "services/xml/AlbumFile.h"
#include "tests/support/PageFromRecord.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks that page records read from an album file survive the trip through page objects, and what
// those objects and their records hold in between. Read, ThroughPages and Write make one trip:
// file to album data, records through one CCartItem apiece, new records to a new file. The first
// test makes the trip twice; the other two start from hand-built records and pages. PrompterScope
// has to be alive during the calls whose prompts it should catch, and its destructor sets null
// rather than the earlier prompter, so scopes must not be nested.
struct PrompterScope {
  ac::ScriptedPrompter prompter;
  PrompterScope() { ac::SetPrompter(&prompter); }
  ~PrompterScope() { ac::SetPrompter(nullptr); }
};

// A file that did not load gives 0 without GetTemplateData being called, so callers need to test
// for just one value, 1.
int Read(const QString& path, ST_XML_TEMPLATEDATA* d) {
  CXML xml(path, 1);
  return xml.m_bLoadStatus == 1 ? GetTemplateData(xml, d, 0) : 0;
}

// Pages built from the album's records, and the records the writer gets back from them.
std::vector<ST_XML_PAGEDATA> ThroughPages(IPageEditor* editor, const ST_XML_TEMPLATEDATA& album,
                                           const ac::test::PageFolders& folders) {
  // Sized up front, so records[i] pairs with album.Pages[i] and its address stays good while the
  // page fills it.
  std::vector<ST_XML_PAGEDATA> records(album.Pages.size());
  for (size_t i = 0; i < album.Pages.size(); ++i) {
    CCartItem page(editor);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the records.
    EXPECT_EQ(ac::test::SetPageData(page, album.Pages[i], folders), 1);
    EXPECT_EQ(page.GetSavePageData(&records[i]), 1);
  }
  return records;
}

int Write(std::vector<ST_XML_PAGEDATA>* pages, const ST_XML_TEMPLATEDATA& album, const QString& path) {
  ST_XML_SAVEDATA save = SaveDataOf(album, pages);
  CXML xml(path, 0);
  return SaveTemplateData(xml, &save);
}

}  // namespace

TEST(PageRecords, AlbumFileThroughPagesAndBack) {
  PrompterScope prompts;
  ac::test::TempFolder tmp;
  const ac::test::PageFolders folders{tmp.File("images"), tmp.File("clip"), tmp.File("bg")};
  CPageEditorData editor;
  ST_XML_TEMPLATEDATA first;
  ASSERT_EQ(Read(ac::test::FixturePath("album/full.xml"), &first), 1);

  std::vector<ST_XML_PAGEDATA> records = ThroughPages(&editor, first, folders);
  const QString path = tmp.File("albumcraft.xml");
  ASSERT_EQ(Write(&records, first, path), 1);
  ST_XML_TEMPLATEDATA second;
  ASSERT_EQ(Read(path, &second), 1);

  // A face alarm shown when the album was saved comes back as restored (4);
  // everything else is as the file had it.
  for (auto& page : first.Pages)
    for (auto& image : page.ImageList)
      if (image->ShowAlarm & 1) image->ShowAlarm = 4;
  // Must stop the test on a mismatch, as the loop below indexes second.Pages by the size of
  // first.Pages.
  ASSERT_EQ(second.PageCount(), first.PageCount());
  for (size_t i = 0; i < first.Pages.size(); ++i) EXPECT_TRUE(second.Pages[i] == first.Pages[i]) << "page " << i;

  // A second trip through the pages writes the same bytes.
  std::vector<ST_XML_PAGEDATA> again = ThroughPages(&editor, second, folders);
  const QString path2 = tmp.File("again.xml");
  ASSERT_EQ(Write(&again, second, path2), 1);
  // The bytes can match because the alarm change happens once: 4 has its lowest bit clear, so the
  // second trip has no shown alarm left to turn into 4.
  EXPECT_EQ(ac::test::ReadFile(path2), ac::test::ReadFile(path));
  EXPECT_TRUE(prompts.prompter.Messages().empty());
}

TEST(PageRecords, PicturesFoundInTheirFoldersAndNamesThatLeaveThemRefused) {
  const ac::test::PageFolders folders{QStringLiteral("/w/images"), QStringLiteral("/clip"), QStringLiteral("/bg")};
  ST_XML_PAGEDATA record;
  // The second name would climb two levels out of /w/images and reach /etc/passwd.
  for (const char* name : {"\\a.jpg", "\\..\\..\\etc\\passwd"}) {
    auto image = std::make_unique<ST_XML_IMAGEDATA>();
    image->ImageType = 1;
    image->FileName = QString::fromLatin1(name);
    record.ImageList.push_back(std::move(image));
  }
  record.LeftBg.Image.FileName = QStringLiteral("\\paper.jpg");
  record.LeftBg.WrapMode = 0;
  auto qr = std::make_unique<ST_XML_QRCODEDATA>();
  qr->URL = QStringLiteral("https://example.com/");
  qr->LayoutRect = RECT{10, 20, 110, 120};
  record.QRCodeList.push_back(std::move(qr));
  CPageEditorData editor;
  CCartItem page(&editor);
  ASSERT_EQ(ac::test::SetPageData(page, record, folders), 1);
  ASSERT_EQ(page.m_ImageObjList.size(), 2u);
  // The record's leading backslash becomes the separator between folder and name.
  EXPECT_EQ(page.m_ImageObjList[0]->m_strPath, QStringLiteral("/w/images/a.jpg"));
  // A refused name blanks the path but keeps the picture, so page indexes still match record
  // indexes.
  EXPECT_TRUE(page.m_ImageObjList[1]->m_strPath.isEmpty());
  EXPECT_EQ(page.m_LeftBg.m_strPath, QStringLiteral("/bg/paper.jpg"));
  EXPECT_EQ(page.m_LeftBg.m_dwDrawType, 0);
  EXPECT_EQ(page.m_LeftBg.m_dwImageType, IMAGETYPE_BG_LEFT);
  ASSERT_EQ(page.m_QRCodeList.size(), 1u);
  EXPECT_TRUE(page.m_QRCodeList[0]->m_pbmAdjust);  // the symbol is made on loading
  EXPECT_EQ(page.m_QRCodeList[0]->m_rtLayout, (RECT{10, 20, 110, 120}));
}

TEST(PageRecords, KeptRecordsHoldOnlyTheEditorsFields) {
  CPageEditorData editor;
  CCartItem cover(&editor);
  cover.m_PageType = PAGETYPE_FRONT_COVER;
  auto photo = std::make_unique<CImageObj>();
  photo->m_dwImageType = IMAGETYPE_PHOTO;
  // The picture overhangs its 500 by 300 frame by 10 on every side, so negative edges have to come
  // through unchanged.
  photo->m_rtImage = RECT{-10, -10, 510, 310};
  photo->m_rtLayout = RECT{0, 0, 500, 300};
  photo->m_rtCrop = RECT{1, 2, 3, 4};
  photo->m_strPath = QStringLiteral("/w/images/a.jpg");
  photo->m_fAngle = 12.5f;
  photo->m_nEffect = 3;
  photo->SetMask(7, QStringLiteral("PNG"), RECT{0, 0, 40, 30});
  cover.AddObject(std::move(photo));
  cover.AddObject(std::make_unique<CTextObj>());  // no text yet
  cover.m_LeftBg.m_crColor = 0x00FF00;
  cover.m_LeftBg.m_strPath = QStringLiteral("/bg/x.jpg");
  cover.m_LeftBg.m_dwDrawType = 0;

  ST_XML_PAGEDATA record;
  ASSERT_EQ(CCartItem::GetPageData(&record, &cover), 1);
  EXPECT_EQ(record.PageType, PAGETYPE_FRONT_COVER);
  EXPECT_TRUE(record.QRCodeList.empty());
  EXPECT_FALSE(record.Title);  // the spine title is empty
  ASSERT_EQ(record.ImageList.size(), 1u);
  const ST_XML_IMAGEDATA& r = *record.ImageList[0];
  EXPECT_EQ(r.ImageRect, (RECT{-10, -10, 510, 310}));
  EXPECT_EQ(r.LayoutRect, (RECT{0, 0, 500, 300}));
  EXPECT_EQ(r.CropRect, (RECT{1, 2, 3, 4}));
  // The whole path is kept here, not a name relative to a folder as in the records given to
  // SetPageData above.
  EXPECT_EQ(r.FileName, QStringLiteral("/w/images/a.jpg"));
  EXPECT_EQ(r.Angle, 12.5f);
  EXPECT_EQ(r.ImageType, 0u);
  // The photo has effect 3 and mask 7, yet both read 0 in the record: GetPageData does not carry
  // them over.
  EXPECT_EQ(r.Effect, 0u);
  EXPECT_EQ(r.Contrast, 0u);
  EXPECT_EQ(r.MaskIndex, 0u);
  // A text object without text still gets its record, unlike the empty spine title, which gets
  // none.
  ASSERT_EQ(record.TextList.size(), 1u);
  EXPECT_TRUE(record.TextList[0]->Text.isEmpty());
  EXPECT_EQ(record.TextList[0]->Width, 0u);
  EXPECT_EQ(record.LeftBg.Color, 0x00FF00u);
  EXPECT_EQ(record.LeftBg.WrapMode, 0u);
  EXPECT_EQ(record.LeftBg.Image.FileName, QStringLiteral("/bg/x.jpg"));

  cover.m_Title.m_strRTF = QStringLiteral("{\\rtf1 title}");
  cover.m_Title.m_rtText = RECT{3500, 100, 3700, 3000};
  cover.m_Title.m_fAngle = 90.0f;
  ST_XML_PAGEDATA withTitle;
  ASSERT_EQ(CCartItem::GetPageData(&withTitle, &cover), 1);
  ASSERT_TRUE(withTitle.Title);
  // Width comes from the unturned rectangle, 3700 - 3500 = 200; the angle of 90 does not swap it
  // with the height.
  EXPECT_EQ(withTitle.Title->Width, 200u);
  EXPECT_EQ(withTitle.Title->Angle, 90.0f);
  // A null destination gives 1 here but 0 in the text and image calls below, so 1 does not prove
  // that a record was filled.
  EXPECT_EQ(CCartItem::GetPageData(nullptr, &cover), 1);

  CTextObj empty;
  EXPECT_EQ(CCartItem::GetTextData(&empty, nullptr), 0);
  EXPECT_EQ(CCartItem::GetTextDataList(nullptr, nullptr), 0);
  EXPECT_EQ(GetImageDataList(nullptr, nullptr), 0);
  // The cover has no QR codes, so this covers an empty list with no destination.
  EXPECT_EQ(GetQRCodeDataList(&cover.m_QRCodeList, nullptr), 1);
}
