// A metafile photo on every road that lays frames again: dropped on the
// front cover's portrait frame, then the book filled (spreads added, the
// spine wider), a spread deleted (the spine narrower), the book changed, a
// layout or a model album laid over the cover. Its frame and picture follow
// as those of a JPEG photo of the same picture do, and the cover's print
// file draws the two alike, with an oval mask too.
#include "editor/Book.h"
#include "editor/BookResize.h"
#include "editor/ThemeApply.h"
#include "keepsake/KeepsakeEditView.h"
#include "model/page/ImageObj.h"
#include "model/graphics/BitmapResource.h"
#include "services/image/JpegCodec.h"
#include "services/image/PhotoItem.h"
#include "services/xml/AlbumData.h"
#include "tests/editor/PrintedPage.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/PrintRect.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kWidth = 3600, kHeight = 1200;

// Four coloured quarters: a part of the picture in another place shows.
QImage Quarters(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  const QRgb quarters[4] = {qRgb(210, 40, 40), qRgb(40, 170, 60), qRgb(40, 70, 200), qRgb(230, 200, 40)};
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = quarters[(y * 2 / h) * 2 + x * 2 / w];
  }
  return image;
}

// What a road left of the cover's photo: its rectangles and the cover's print file.
struct Laid {
  RECT layout{}, image{};
  QImage printed;
};

class MetafileRefit : public ac::test::EditViewFixture {
protected:
  // The other book the book is changed to: larger, of another shape.
  class BookHost : public ac::IReplaceBookHost {
  public:
    ac::BookSize SetBookSize(int bookType, QChar) override {
      return bookType == 1 ? ac::BookSize{4200, 1500, 4200, 1500} : ac::BookSize{kWidth, kHeight, kWidth, kHeight};
    }
    void Download(const std::map<QString, QString>&) override {}
    void FitText(CCartItem&, CTextObj&, int, int, const BookSettings&) override {}
  };
  // The model album: its cover and one spread, each of one frame.
  class ThemeHost : public ac::IThemeHost {
  public:
    explicit ThemeHost(const ST_XML_IMAGEDATA& frame) : m_frame(frame) {}
    int SaveUserData() override { return 1; }
    bool ReadTheme(const QString&, ST_XML_TEMPLATEDATA* data) override {
      data->BookType = 0;
      data->Pages.resize(2);
      data->Pages[0].PageType = PAGETYPE_FRONT_COVER;
      data->Pages[0].ImageList.push_back(std::make_unique<ST_XML_IMAGEDATA>(m_frame));
      auto inside = std::make_unique<ST_XML_IMAGEDATA>();
      inside->LayoutRect = RECT{300, 300, 1300, 900};
      data->Pages[1].ImageList.push_back(std::move(inside));
      return true;
    }

  private:
    ST_XML_IMAGEDATA m_frame;
  };

  void SetUp() override {
    for (int type : {0, 1}) {
      ST_GUIDE_COVER& row = m_guide.m_Cover[std::uint32_t(type)];
      row.m_fAvr = 0.1f;
      row.m_fSpace = 2.0f;
      row.m_fAdjustMin = 0.5f;
      row.m_fAdjustMax = 1.5f;
    }
    EditViewFixture::SetUp();
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
    // The picture as a JPEG file and as a metafile of one PNG record over its whole frame.
    const QImage picture = Quarters(1600, 1200);
    ASSERT_TRUE(ac::test::WriteFile(m_jpeg, ac::EncodeJpeg(picture, 92)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ac::test::EmfBuilder b(400, 300);
    b.stretchPictureFile(0, 0, 400, 300, 1600, 1200, 5, png);
    ASSERT_TRUE(ac::test::WriteFile(m_emf, b.done()));
    ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("drops/rgb.jpg")), m_filler));
  }

  // A new editor window over a new book of the fixture's parameters: a
  // cover with an empty portrait frame on its front and `spreads` spreads of
  // two empty frames each; the cover shown.
  void NewBook(int spreads, bool oval) {
    m_outer.reset();
    EditViewFixture::SetUp();
    if (HasFatalFailure()) return;
    m_view->Session().Placer().imagesFolder = m_tmp.File(QStringLiteral("images"));
    m_cover = AddPage(PAGETYPE_FRONT_COVER);
    for (int i = 0; i < spreads; ++i) {
      CCartItem* spread = AddPage(PAGETYPE_SPREAD);
      for (int x : {300, 2100}) AddFrame(spread, RECT{x, 300, x + 1000, 900}, false);
    }
    Editor().ResetSpineWidth(-1, m_cover, false);
    const int s = m_cover->m_nSpineWidthOrg;
    m_frame = AddFrame(m_cover, RECT{s + 2300, 100, s + 3000, 1100}, oval);
    ASSERT_EQ(Editor().OnUserSelectPage(m_cover), 0);
  }
  CImageObj* AddFrame(CCartItem* page, RECT r, bool oval) {
    auto frame = std::make_unique<CImageObj>();
    frame->m_dwImageType = IMAGETYPE_PHOTO;
    frame->m_rtLayout = frame->m_rtImage = r;
    if (oval) {
      frame->m_dwMaskIndex = 2;
      frame->m_strMaskType = QStringLiteral("PNG");
      frame->m_rtMask = RECT{0, 0, 300, 400};
    }
    frame->CreateEmptyBrush();
    return static_cast<CImageObj*>(page->AddObject(std::move(frame)));
  }
  // The file dropped from the desktop at the middle of the cover's frame.
  void DropOnFrame(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const RECT& r = m_frame->m_rtLayout;
    const QPoint at = Screen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    ASSERT_TRUE(drop.isAccepted());
    ASSERT_EQ(m_frame->m_strPath.section(u'.', -1), path.section(u'.', -1)) << "the frame took the file";
  }

  // The roads that lay the cover's frames again.
  void FillTheBook() {
    std::vector<CIMAGE_INFO> list(8);
    for (CIMAGE_INFO& info : list) {
      info.m_strSrcPath = m_filler;
      info.m_strDstPath = m_filler;
      info.m_dwFlags = IMAGETYPE_PHOTO;
    }
    const int before = Editor().GetPageCount();
    m_view->Session().Placer().FillFreeFrames(list, nullptr);
    ASSERT_GT(Editor().GetPageCount(), before) << "spreads were added";
  }
  void DeleteASpread() {
    const int before = m_cover->m_nSpineWidthOrg;
    Editor().OnUserSelectPage(Editor().Pages()[1].get());
    Editor().DeletePage();
    ASSERT_LT(m_cover->m_nSpineWidthOrg, before) << "the spine narrowed";
  }
  void ChangeTheBook() {
    auto next = std::make_unique<ac::Book>();
    next->params = *Editor().DefaultParam();
    ac::PutProduct(next->params, {20, 1, 0, QChar(u'C'), QStringLiteral("skin1"), 0});
    BookHost host;
    ASSERT_EQ(ac::ReplaceBook(Editor(), std::move(next), host), 1);
  }
  // The cover's front half as one frame, wider than the picture's proportions.
  static ST_XML_IMAGEDATA FrontHalf(bool oval) {
    ST_XML_IMAGEDATA frame;
    frame.LayoutRect = RECT{kWidth / 2, 0, kWidth, kHeight};
    if (oval) {
      frame.MaskIndex = 2;
      frame.MaskType = QStringLiteral("PNG");
      frame.MaskRect = RECT{0, 0, 400, 300};
    }
    return frame;
  }
  void LayALayout(bool oval) {
    ST_XML_PAGEDATA layout;
    layout.PageType = PAGETYPE_FRONT_COVER;
    layout.ImageList.push_back(std::make_unique<ST_XML_IMAGEDATA>(FrontHalf(oval)));
    ASSERT_EQ(m_view->Session().ReplaceTemplate(0, &layout), 1);
  }
  void LayAModelAlbum(bool oval) {
    ThemeHost host(FrontHalf(oval));
    m_prompter.QueueAnswer(ac::IDNO);  // the work is not saved first
    ASSERT_EQ(m_view->Session().LoadTheme(QStringLiteral("http://example.invalid/theme.xml"), host),
              ac::ThemeEnd::kApplied);
  }

  // The cover's print file, drawn as the order's composition draws it.
  QImage PrintedCover() {
    const CCartItem* cover = Editor().Pages().front().get();
    const QImage printed = ac::test::PrintedPage(
        Editor(), cover, Editor().PageAreaSize(cover) + QSize(cover->m_nSpineWidthEdit, 0));
    EXPECT_FALSE(printed.isNull());
    return printed;
  }

  ac::test::TempFolder m_tmp;
  const QString m_jpeg = m_tmp.File(QStringLiteral("camera.jpg"));
  const QString m_emf = m_tmp.File(QStringLiteral("camera.emf"));
  const QString m_filler = m_tmp.File(QStringLiteral("filler.jpg"));
  CCartItem* m_cover = nullptr;
  CImageObj* m_frame = nullptr;
};

// Points of the two pictures on a grid over the area whose colours differ
// (points near an edge of either picture's frame or quarters left out), as
// a share of the points drawn in either.
double DifferentShare(const QImage& a, const QImage& b, const QRect& area, const std::vector<int>& edgesX,
                      const std::vector<int>& edgesY) {
  const auto nearEdge = [](int v, const std::vector<int>& edges) {
    return std::any_of(edges.begin(), edges.end(), [v](int e) { return std::abs(v - e) < 12; });
  };
  int drawn = 0, different = 0;
  for (int y = area.top(); y <= area.bottom(); y += 7) {
    if (nearEdge(y, edgesY)) continue;
    for (int x = area.left(); x <= area.right(); x += 7) {
      if (nearEdge(x, edgesX)) continue;
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      if (qGray(p.rgb()) > 245 && qGray(q.rgb()) > 245) continue;
      ++drawn;
      if (std::abs(p.red() - q.red()) > 40 || std::abs(p.green() - q.green()) > 40 || std::abs(p.blue() - q.blue()) > 40)
        ++different;
    }
  }
  return drawn == 0 ? 1.0 : double(different) / drawn;
}

TEST_F(MetafileRefit, AMetafilePhotoFollowsEveryRoadThatLaysFramesAgainAsAJpegPhotoDoes) {
  struct Road {
    const char* name;
    int spreads;
    std::function<void(bool oval)> run;
  };
  const std::vector<Road> roads = {
      {"the book filled: spreads added, the spine wider", 2, [this](bool) { FillTheBook(); }},
      {"a spread deleted: the spine narrower", 4, [this](bool) { DeleteASpread(); }},
      {"another book", 2, [this](bool) { ChangeTheBook(); }},
      {"a layout of the cover's front half", 2, [this](bool oval) { LayALayout(oval); }},
      {"a model album", 2, [this](bool oval) { LayAModelAlbum(oval); }},
  };
  for (const Road& road : roads) {
    for (const bool oval : {false, true}) {
      SCOPED_TRACE(std::string(road.name) + (oval ? ", oval" : ""));
      const auto lay = [&](const QString& path) {
        Laid laid;
        NewBook(road.spreads, oval);
        if (HasFatalFailure()) return laid;
        DropOnFrame(path);
        if (HasFatalFailure()) return laid;
        EXPECT_EQ(m_frame->m_rtLayout.Width(), 700) << "the drop keeps the portrait frame";
        road.run(oval);
        if (HasFatalFailure()) return laid;
        const CCartItem* cover = Editor().Pages().front().get();
        const auto& photos = cover->m_ImageObjList;
        const auto photo = std::find_if(photos.begin(), photos.end(), [](const auto& o) { return !o->m_strPath.isEmpty(); });
        EXPECT_NE(photo, photos.end());
        if (photo == photos.end()) return laid;
        laid.layout = (*photo)->m_rtLayout;
        laid.image = (*photo)->m_rtImage;
        laid.printed = PrintedCover();
        return laid;
      };
      const Laid jpeg = lay(m_jpeg);
      if (HasFatalFailure()) return;
      const Laid metafile = lay(m_emf);
      if (HasFatalFailure()) return;
      EXPECT_EQ(metafile.layout, jpeg.layout) << "the frame";
      for (const auto& [got, want] : {std::pair{metafile.image.left, jpeg.image.left},
                                      std::pair{metafile.image.top, jpeg.image.top},
                                      std::pair{metafile.image.right, jpeg.image.right},
                                      std::pair{metafile.image.bottom, jpeg.image.bottom}})
        EXPECT_NEAR(got, want, 2) << "the picture rectangle";
      ASSERT_EQ(metafile.printed.size(), jpeg.printed.size());
      const RECT& f = jpeg.layout;
      const RECT& pic = jpeg.image;
      const QRect area(f.left - 40, f.top - 40, f.Width() + 80, f.Height() + 80);
      const std::vector<int> edgesX{f.left, f.right, (pic.left + pic.right) / 2};
      const std::vector<int> edgesY{f.top, f.bottom, (pic.top + pic.bottom) / 2};
      EXPECT_LT(DifferentShare(metafile.printed, jpeg.printed, area.intersected(jpeg.printed.rect()), edgesX, edgesY),
                0.03)
          << "the print file of the cover";
    }
  }
}

}  // namespace
