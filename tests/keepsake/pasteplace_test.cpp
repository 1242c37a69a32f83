// Where each paste stands, through the real window against the stand-in: in
// a hard-cover A4 portrait book, a photo (cropped in its frame), a stamp, a QR
// code, an upright and a turned text, each at every corner's stop of the
// editor's own drag, copied by Ctrl+C and pasted by Ctrl+V five times -- on
// the page it was copied on, on another spread, from the cover on a spread
// and from a spread on the cover -- at zoom 1.0 and at the fit zoom. Every
// paste stands one step (20) right of and below the paste before it (the
// first on the copied page one step off the copied object, on another page
// at its corner), and where there it would stand past the limit the editor's
// move keeps the object to at the page's right or bottom, it starts again
// along that edge at the bleed margin plus the inset for the zoom, never
// nearer the edge than the move lets it stand. So every paste is within the
// move's limits (a text whole in its move's area), and no two pastes of one
// copy, nor the first and the object copied, stand at one place.
#include "editor/EditCommandIds.h"
#include "editor/EditKeys.h"
#include "editor/EditorState.h"
#include "editor/MoveBounds.h"
#include "editor/PageClipboard.h"
#include "editor/Zoom.h"
#include "model/graphics/Geometry.h"
#include "model/page/ImageObj.h"
#include "model/page/TextObj.h"
#include "services/catalog/BookGeometry.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr int kA4Portrait = 7, kHardCover = 15;
constexpr COLORREF kBlue = 0xFF0000;

enum Kind { Photo, Stamp, Qr, Upright, Turned };
const char* const kKindNames[] = {"photo", "stamp", "QR code", "upright text", "turned text"};

enum class Road { SamePage, OtherSpread, CoverToSpread, SpreadToCover };
const char* const kRoadNames[] = {"on the page copied on", "on another spread", "from the cover on a spread",
                                  "from a spread on the cover"};
enum class Zoom { One, Fit };

void PrintTo(Zoom zoom, std::ostream* os) { *os << (zoom == Zoom::One ? "zoom 1.0" : "the fit zoom"); }

std::string NameOf(const ::testing::TestParamInfo<Zoom>& info) {
  return info.param == Zoom::One ? "AtZoom1" : "AtFitZoom";
}

class PastePlace : public ac::test::MainWindowTest, public ::testing::WithParamInterface<Zoom> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow());
    Editor().SetModifyFlag(0);
    ChooseBookLater(kA4Portrait, kHardCover);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1) << LogTail();
    ASSERT_EQ(Params().m_dwBookType, unsigned(kA4Portrait));
    m_cover = Editor().Pages().front().get();
    ASSERT_EQ(m_cover->m_PageType, PAGETYPE_FRONT_COVER);
    for (const auto& page : Editor().Pages())
      if (page->m_PageType == PAGETYPE_SPREAD) m_spreads.push_back(page.get());
    while (m_spreads.size() < 2) {
      Show(m_spreads.back());
      const std::size_t pages = Editor().Pages().size();
      Editor().AddPage();
      ASSERT_GT(Editor().Pages().size(), pages);
      m_spreads.clear();
      for (const auto& page : Editor().Pages())
        if (page->m_PageType == PAGETYPE_SPREAD) m_spreads.push_back(page.get());
    }
    // The photo as the customer places it, dropped into the cover's frame,
    // then in a 4:3 frame its picture fills (a sixth of its width hidden),
    // kept off the pages.
    QImage blue(900, 600, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    const QString photoFile = m_dir.File(QStringLiteral("blue.jpg"));
    ASSERT_TRUE(blue.save(photoFile, "JPEG", 95));
    Show(m_cover);
    ASSERT_FALSE(m_cover->m_ImageObjList.empty());
    CImageObj* frame = m_cover->m_ImageObjList.front().get();
    DropFileOnView(CentreInView(frame->m_rtLayout), photoFile);
    ASSERT_FALSE(frame->m_strPath.isEmpty()) << "the photo was not dropped";
    frame->m_rtLayout = RECT{0, 0, 1200, 900};
    frame->m_rtImage = RECT{-75, 0, 1275, 900};
    ac::FitShownPicture(*frame, &Editor());
    m_cover->RemoveObject(frame, &m_photo);
    ASSERT_TRUE(m_photo);
    ClearPages();
  }

  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  void Show(CCartItem* page) {
    Editor().OnUserSelectPage(page);
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    QApplication::processEvents();
  }
  // The zoom of the case on the page shown: the fit zoom a page opens at,
  // or 1.0, set in one step as the zoom commands set it (ChangeZoom).
  void ZoomAsTheCaseAsks() {
    ASSERT_LT(Editor().GetFitZoom(), 1.0f) << "the fit zoom shows the whole page";
    const float zoom = GetParam() == Zoom::Fit ? Editor().GetFitZoom() : 1.0f;
    if (Editor().GetZoom() != zoom) {
      ac::ChangeZoom(Editor(), Editor().Host()->ClientSize(), zoom);
      m_view->update();
    }
    ASSERT_EQ(Editor().GetZoom(), zoom);
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers mods) {
    m_view->setFocus();
    QTest::keyClick(m_view, key, mods);
    QApplication::processEvents();
  }
  void ClearPages() {
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    Editor().RemoveAllActions();
    for (CCartItem* page : {m_cover, m_spreads[0], m_spreads[1]}) {
      while (!page->m_ImageObjList.empty()) page->RemoveObject(page->m_ImageObjList.back().get());
      while (!page->m_ClipArtList.empty()) page->RemoveObject(page->m_ClipArtList.back().get());
      while (!page->m_QRCodeList.empty()) page->RemoveObject(page->m_QRCodeList.back().get());
      while (!page->m_TextObjList.empty()) page->RemoveObject(page->m_TextObjList.back().get());
    }
  }
  // The page's size in page pixels (the frame's at zoom 1).
  QSize SizeOf(CCartItem* page) {
    Show(page);
    return QSize(Editor().Frame().Width(), Editor().Frame().Height());
  }
  ac::MoveLimits LimitsOn(CCartItem* page) {
    const QSize s = SizeOf(page);
    return ac::MoveLimitsOf(Editor().BookType(), Editor().CoverType(), page->m_PageType, s.width(), s.height());
  }
  // A new object of the kind on the page shown.
  CObjControl* Make(Kind kind, CCartItem* page) {
    Show(page);
    switch (kind) {
      case Photo: return page->AddObject(ac::CloneObject(*m_photo, Editor().Document()));
      case Stamp: return AddBlueStamp(page);
      case Qr: return m_view->Session().AddQRCode(QStringLiteral("https://example.com/paste"));
      case Upright:
      case Turned: {
        CTextObj* text = m_view->Session().AddTextObject(QStringLiteral("Tate 2027"), QStringLiteral("DejaVu Sans"), 28,
                                                         PFA_LEFT, kBlue, true, false, false, false);
        if (text && kind == Turned) text->m_fAngle = 90.0f;
        return text;
      }
    }
    return nullptr;
  }
  static RECT& CornerRect(CObjControl& o) { return o.m_nObjKind == OBJKIND_TEXT ? o.m_rtText : o.m_rtLayout; }
  static QPoint Corner(const CObjControl& o) {
    const RECT& r = o.m_nObjKind == OBJKIND_TEXT ? o.m_rtText : o.m_rtLayout;
    return QPoint(r.left, r.top);
  }
  // Where the editor's own drag leaves the object pushed far toward a corner (sx, sy: -1 or 1).
  static void DragToStop(CObjControl& o, const ac::MoveLimits& limits, int sx, int sy) {
    for (RECT* r : {&o.m_rtText, &o.m_rtLayout, &o.m_rtImage})
      if (!IsRectEmpty(*r)) *r = ShiftedRect(*r, sx * 100000, sy * 100000);
    ac::KeepWithinMoveLimits(o, limits);
  }
  // Whether the editor's move would leave the object where it stands (a probe
  // moved by nothing), and a text's box, turned as drawn, is whole in its move's area.
  static bool WithinMoveLimits(const CObjControl& o, const ac::MoveLimits& limits) {
    if (o.m_nObjKind == OBJKIND_TEXT) {
      CTextObj probe;
      CObjControl::Copy(&o, &probe, true);
      if (ac::KeepWithinMoveLimits(probe, limits)) return false;
      const RECT a = ac::TextMoveArea(limits);
      const RECT& r = o.m_rtText;
      const QSizeF half = TurnedHalfExtents(r.Width(), r.Height(), o.m_fAngle);
      const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
      return cx - half.width() >= a.left - 1 && cx + half.width() <= a.right + 1 && cy - half.height() >= a.top - 1 &&
             cy + half.height() <= a.bottom + 1;
    }
    CImageObj probe;
    probe.m_dwImageType = o.m_dwImageType;
    probe.m_fAngle = o.m_fAngle;
    probe.m_rtLayout = o.m_rtLayout;
    probe.m_rtImage = o.m_rtImage;
    return !ac::KeepWithinMoveLimits(probe, limits);
  }
  // The corners (left or top edge) the move lets the object stand between
  // along an axis, for its size: a frame or a stamp its centre on the page, a
  // QR code 47 inside the bleed, a text its box, turned as drawn, in its move's area.
  static std::pair<double, double> Span(const CObjControl& o, const ac::MoveLimits& limits, bool x) {
    const RECT& r = o.m_nObjKind == OBJKIND_TEXT ? o.m_rtText : o.m_rtLayout;
    const int size = x ? r.Width() : r.Height();
    const RECT& area = limits.editArea;
    const int lo = x ? area.left : area.top, hi = x ? area.right : area.bottom;
    if (o.m_nObjKind == OBJKIND_TEXT) {
      const RECT a = ac::TextMoveArea(limits);
      const QSizeF half = TurnedHalfExtents(r.Width(), r.Height(), o.m_fAngle);
      const double h = x ? half.width() : half.height();
      return {(x ? a.left : a.top) - (size / 2.0 - h), (x ? a.right : a.bottom) - (size / 2.0 + h)};
    }
    if (o.m_dwImageType & IMAGETYPE_QRCODE) {
      const RECT& b = limits.bleed;
      return {lo + (x ? b.left : b.top) + kSnapBand, hi - (x ? b.right : b.bottom) - kSnapBand - size};
    }
    return {lo - size / 2, hi - size / 2};
  }

  void PasteAlong(Road road);

  std::unique_ptr<CObjControl> m_photo;
  CCartItem* m_cover = nullptr;
  std::vector<CCartItem*> m_spreads;
};

// Each kind at each corner's stop copied and pasted five times along the road.
void PastePlace::PasteAlong(Road road) {
  CCartItem* from = road == Road::CoverToSpread ? m_cover : m_spreads[0];
  CCartItem* to = road == Road::SamePage      ? from
                  : road == Road::SpreadToCover ? m_cover
                                                : m_spreads[1];
  const ac::MoveLimits fromLimits = LimitsOn(from), toLimits = LimitsOn(to);
  RECT bleed;  // the bleed margins of the page pasted on, at zoom 1
  GetBleedRect(Editor().BookType(), to->m_PageType, Editor().CoverType(), 1.0f, &bleed);
  int wrapped = 0;

  for (const Kind kind : {Photo, Stamp, Qr, Upright, Turned}) {
    for (const auto& [sx, sy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
      const std::string name = std::string(kRoadNames[int(road)]) + ", " + kKindNames[kind] +
                               (sy < 0 ? ", top" : ", bottom") + (sx < 0 ? "-left stop" : "-right stop");
      SCOPED_TRACE(name);
      CObjControl* obj = Make(kind, from);
      ASSERT_TRUE(obj) << "not made";
      DragToStop(*obj, fromLimits, sx, sy);
      ASSERT_TRUE(kind == Turned || WithinMoveLimits(*obj, fromLimits)) << "the stop is past the move's limits";
      const QPoint copiedAt = Corner(*obj);
      const RECT copiedImage = obj->m_rtImage, copiedFrame = obj->m_rtLayout;
      const QSize size(CornerRect(*obj).Width(), CornerRect(*obj).Height());

      Editor().ReleaseSelect();
      if (obj->m_nObjKind == OBJKIND_TEXT)
        Editor().SetEditText(static_cast<CTextObj*>(obj));
      else
        Editor().SetEditLayout(static_cast<CImageObj*>(obj));
      Keys(Qt::Key_C, Qt::ControlModifier);
      ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr) << "not copied";
      Show(to);
      ASSERT_NO_FATAL_FAILURE(ZoomAsTheCaseAsks());
      const int inset = int(double(Editor().GetZoom()) * ac::kPasteInset);

      std::set<std::pair<int, int>> places;
      if (to == from) places.insert({copiedAt.x(), copiedAt.y()});
      QPoint next = to == from ? copiedAt + QPoint(ac::kPasteStep, ac::kPasteStep) : copiedAt;
      for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("paste " + std::to_string(n));
        const CObjControl* before = Editor().EditText() ? static_cast<CObjControl*>(Editor().EditText())
                                                        : Editor().EditLayout();
        Keys(Qt::Key_V, Qt::ControlModifier);
        const CObjControl* pasted = Editor().EditText() ? static_cast<CObjControl*>(Editor().EditText())
                                                        : Editor().EditLayout();
        ASSERT_TRUE(pasted && pasted != before && pasted != obj) << "nothing pasted";
        ASSERT_EQ(QSize(CornerRect(const_cast<CObjControl&>(*pasted)).Width(),
                        CornerRect(const_cast<CObjControl&>(*pasted)).Height()),
                  size)
            << "its size changed";
        // Where the rule puts it: one step on, along an edge where it would
        // stand past the move's limit the wrap place, held within the limits.
        QPoint expected;
        for (const bool x : {true, false}) {
          const auto [lo, hi] = Span(*pasted, toLimits, x);
          double v = x ? next.x() : next.y();
          if (v > hi) {
            v = x ? bleed.left + inset : bleed.top + inset;
            ++wrapped;
          }
          v = std::clamp(v, lo, hi);
          (x ? expected.rx() : expected.ry()) = int(std::lround(v));
        }
        const QPoint at = Corner(*pasted);
        const int tolerance = kind == Turned ? 1 : 0;  // a turned box's half extents are not whole pixels
        EXPECT_LE(std::abs(at.x() - expected.x()), tolerance)
            << "x " << at.x() << ", the rule puts it at " << expected.x();
        EXPECT_LE(std::abs(at.y() - expected.y()), tolerance)
            << "y " << at.y() << ", the rule puts it at " << expected.y();
        EXPECT_TRUE(WithinMoveLimits(*pasted, toLimits)) << "past the editor's move limits at " << at.x() << ","
                                                          << at.y();
        EXPECT_TRUE(places.insert({at.x(), at.y()}).second) << "on another paste of the copy at " << at.x() << ","
                                                             << at.y();
        if (kind == Photo) {
          EXPECT_EQ(pasted->m_rtImage.left - pasted->m_rtLayout.left, copiedImage.left - copiedFrame.left)
              << "its crop changed";
          EXPECT_EQ(pasted->m_rtImage.top - pasted->m_rtLayout.top, copiedImage.top - copiedFrame.top)
              << "its crop changed";
          EXPECT_EQ(pasted->m_rtImage.Width(), copiedImage.Width());
        }
        EXPECT_EQ(pasted->m_fAngle, obj->m_fAngle);
        next = at + QPoint(ac::kPasteStep, ac::kPasteStep);
      }
      if (::testing::Test::HasFailure())
        ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                            QStringLiteral("pasteplace_%1_%2_%3_%4%5")
                                .arg(NameOf({GetParam(), 0}).c_str())
                                .arg(int(road))
                                .arg(int(kind))
                                .arg(sx)
                                .arg(sy));
      ClearPages();
    }
  }
  EXPECT_GT(wrapped, 0) << kRoadNames[int(road)] << ": no paste came to an edge";
}

TEST_P(PastePlace, EachPasteStandsOneStepOnWithinTheMovesLimits) {
  ASSERT_NE(SizeOf(m_cover), SizeOf(m_spreads[0])) << "the cover and a spread differ in size";
  for (const Road road : {Road::SamePage, Road::OtherSpread, Road::CoverToSpread, Road::SpreadToCover})
    PasteAlong(road);
}

INSTANTIATE_TEST_SUITE_P(EachZoom, PastePlace, ::testing::Values(Zoom::One, Zoom::Fit), NameOf);

}  // namespace
