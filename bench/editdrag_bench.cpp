// Dragging one photo across a spread of twelve objects (eight photos, two
// clip arts, two texts) in the album editor at the fit zoom: 200 mouse moves,
// each followed by the repaint it asks for (the event loop runs it), offscreen.
// The reference, measured in the same run on the same window, is 200 plain
// repaints of the same page at the same zoom (the view asked to repaint
// itself whole, with nothing being dragged, through the same event loop).
// Both run in turn in every round; the medians count. Editing stays fluid
// when a drag step costs little more than showing the page. Also shown: the
// same number of copies of the finished view from a back buffer, the least a
// repaint can cost.
// The reference outside our own drawing, also in every round: the same page
// drawn by a plain widget with QPainter alone through the same event loop
// (its background, each photo and clip art scaled from its picture into its
// frame, the two texts), so that a slower drawing of ours shows in a ratio
// of its own. Prints the plain repaint's and the drag's ratios to that
// reference, then the drag's ratio to the plain repaint with its goal last.
// The drag is a customer's: the photos are files (the page's thumbnail,
// drawn again after each drag, reads them), the hold time of a freshly
// pressed photo is waited out, and the photo must stand under the mouse
// after nine moves in ten and at the last (else the bench prints why and
// ends with 1, measuring nothing).
#include "bench/BenchSupport.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kMoves = 200;
constexpr int kRounds = 15;
constexpr double kGoal = 1.5;

// Shows a finished picture of the view: the plain repaint.
class BackBuffer : public QWidget {
public:
  explicit BackBuffer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  QImage buffer;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, buffer);
  }
};

std::shared_ptr<QImage> Picture(int w, int h, int seed) {
  return std::make_shared<QImage>(ac::bench::photoLike(w, h, seed).convertToFormat(QImage::Format_ARGB32));
}

// folder: where the photo's file is written (a customer's photos are files:
// the page's thumbnail, drawn again after each drag, reads them).
void AddPicture(CCartItem* page, RECT frame, std::uint32_t type, int seed, const QString& folder) {
  auto obj = std::make_unique<CImageObj>();
  obj->m_nObjKind = OBJKIND_IMAGE;
  obj->m_dwImageType = type;
  obj->m_rtLayout = obj->m_rtImage = frame;
  if (type & IMAGETYPE_PHOTO) {
    // A 4:3 camera photo fills its frame: the picture overhangs it above and below.
    const int over = (frame.Width() * 3 / 4 - frame.Height()) / 2;
    obj->m_rtImage = RECT{frame.left, frame.top - over, frame.right, frame.bottom + over};
  }
  const RECT& pic = obj->m_rtImage;
  const int w = pic.Width() * 3 / 10, h = pic.Height() * 3 / 10;  // the screen copy at the fit zoom
  obj->m_pbmSrc = Picture(w, h, seed);
  if (type & IMAGETYPE_CLIPART) {
    // Clip art: a round stamp on transparency.
    QImage stamp(w, h, QImage::Format_ARGB32);
    stamp.fill(Qt::transparent);
    QPainter p(&stamp);
    p.setBrush(QColor(200, 80, 40));
    p.drawEllipse(stamp.rect().adjusted(2, 2, -2, -2));
    obj->m_pbmSrc = std::make_shared<QImage>(stamp);
    obj->m_guidRawFormat = ImageFormat::PNG;
  } else {
    obj->m_guidRawFormat = ImageFormat::JPEG;
  }
  obj->m_pbmAdjust = std::make_shared<QImage>(*obj->m_pbmSrc);
  obj->m_nImageWidth = std::uint32_t(frame.Width());
  obj->m_nImageHeight = std::uint32_t(frame.Height());
  obj->m_strPath = folder + QStringLiteral("/photo%1.jpg").arg(seed);
  const bool written = obj->m_pbmSrc->save(obj->m_strPath, type & IMAGETYPE_CLIPART ? "PNG" : "JPEG");
  if (!written) std::fprintf(stderr, "editdrag_bench: cannot write %s\n", qPrintable(obj->m_strPath));
  page->AddObject(std::move(obj));
}

void AddText(CCartItem* page, RECT rc, const char* words) {
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = rc;
  text->m_strRTF = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs96 %1\\par}").arg(QLatin1String(words));
  page->AddObject(std::move(text));
}

// The page drawn with QPainter alone: what the view shows of it, without
// any of our drawing code. Filled once from the page and the view.
class PlainPainterPage : public QWidget {
public:
  explicit PlainPainterPage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  struct Picture {
    QRectF frame, image;  // in the view
    std::shared_ptr<QImage> picture;
  };
  struct Words {
    QRectF box;
    QString text;
  };
  QColor canvas, paper;
  QRectF page;
  std::vector<Picture> pictures;
  std::vector<Words> words;
  int fontPixels = 12;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), canvas);
    p.fillRect(page, paper);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Picture& pic : pictures) {
      p.save();
      p.setClipRect(pic.frame);
      p.drawImage(pic.image, *pic.picture);
      p.restore();
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(fontPixels);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const Words& w : words) p.drawText(w.box, Qt::AlignLeft | Qt::AlignTop, w.text);
  }
};

void Move(QWidget* w, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

void Button(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);

  ST_DEFAULT_PARAM param;
  param.m_dwBookType = 0;  // 3600 x 1200 spreads
  param.m_dwPageMin = 4;
  param.m_dwPageMax = 20;
  CGuideTables guide;
  CKeepsakeView outer(nullptr, nullptr);
  outer.resize(1200, 800);
  outer.show();
  QApplication::processEvents();
  CKeepsakeEditView* view = outer.EditView();
  ac::test::SetUpRun(view->Session(), param, ac::BookSize{3600, 1200, 3600, 1200}, &guide, 0);
  view->FollowBook();
  ac::EditorState& editor = ac::test::EditorOf(view->Session());
  auto cover = editor.NewPage();
  cover->m_PageType = PAGETYPE_FRONT_COVER;
  editor.PutPage(editor.Pages().size(), std::move(cover));
  auto spread = editor.NewPage();
  CCartItem* page = spread.get();
  page->SetBgColor(true, 0xF4F0E8);
  page->SetBgColor(false, 0xF4F0E8);
  editor.PutPage(editor.Pages().size(), std::move(spread));
  for (int k = 0; k < 8; ++k) {
    const int col = k % 4, row = k / 4;
    const int left = 150 + col * 850, top = 150 + row * 480;
    AddPicture(page, RECT{left, top, left + 760, top + 420}, IMAGETYPE_PHOTO, k + 1, home.path());
  }
  AddPicture(page, RECT{1500, 1000, 1700, 1150}, IMAGETYPE_CLIPART, 20, home.path());
  AddPicture(page, RECT{1900, 1000, 2100, 1150}, IMAGETYPE_CLIPART, 21, home.path());
  AddText(page, RECT{200, 1050, 1200, 1150}, "Our wedding day");
  AddText(page, RECT{2400, 1050, 3400, 1150}, "June 2026");
  editor.OnUserSelectPage(page);
  view->Session().Mouse().SetSnap(ac::SnapSettings{ac::kSnapObjects | ac::kSnapGuideLines, false, 10});
  QApplication::processEvents();

  BackBuffer plain(&outer);
  plain.setGeometry(view->geometry());
  // The plain repaint at its best: an opaque picture, copied as it is.
  plain.buffer = view->RenderView().convertToFormat(QImage::Format_RGB32);
  plain.hide();

  // The reference: the same page drawn with QPainter alone, as the view places it.
  PlainPainterPage painted(&outer);
  painted.setGeometry(view->geometry());
  {
    const RECT& pf = editor.Frame();
    const double zoom = editor.GetZoom();
    const auto inView = [&](const RECT& r) {
      return QRectF(pf.left + r.left * zoom, pf.top + r.top * zoom, r.Width() * zoom, r.Height() * zoom);
    };
    painted.canvas = view->palette().color(QPalette::Window);
    painted.paper = QColor(0xE8, 0xF0, 0xF4);  // the page's colour 0xF4F0E8 (BGR)
    painted.page = QRectF(pf.left, pf.top, (pf.right - pf.left), (pf.bottom - pf.top));
    for (const auto& obj : page->m_ImageObjList)
      painted.pictures.push_back({inView(obj->m_rtLayout), inView(obj->m_rtImage), obj->m_pbmAdjust});
    painted.words = {{inView(RECT{200, 1050, 1200, 1150}), QStringLiteral("Our wedding day")},
                     {inView(RECT{2400, 1050, 3400, 1150}), QStringLiteral("June 2026")}};
    painted.fontPixels = std::max(1, int(96 * zoom));
  }
  painted.hide();

  CImageObj* first = page->m_ImageObjList.front().get();
  const RECT kFirstFrame = first->m_rtLayout;
  const RECT kFirstPicture = first->m_rtImage;
  const RECT& f = editor.Frame();
  const float z = editor.GetZoom();
  const QPoint start(f.left + int(530 * z), f.top + int(360 * z));  // the first photo's middle
  // Where the last move leaves the photo: the mouse's way on the page, within the edit area.
  const QPoint lastMove(kMoves * 4, (kMoves % 40) - 20);
  const int wantLeft = std::min(kFirstFrame.left + int(float(lastMove.x()) / z), 3600 - kFirstFrame.Width());
  const int wantTop = kFirstFrame.top + int(float(lastMove.y()) / z);
  const int pixel = int(1.0f / z) + 2;  // a screen pixel on the page, and the rounding
  std::string failure;
  // Ours as a customer's mouse drags: press, the hold time waited out, 200
  // moves each with its repaint, release.
  auto drag = [&]() -> double {
    plain.hide();
    painted.hide();
    view->show();
    editor.ReleaseSelect();  // every round presses a photo not yet selected
    QApplication::processEvents();
    Button(view, QEvent::MouseButtonPress, start);
    QApplication::processEvents();  // the press's own repaint: the selection and the drag's buffer
    QElapsedTimer hold;
    hold.start();
    while (!view->Session().Mouse().HoldElapsed() && hold.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const auto t0 = std::chrono::steady_clock::now();
    int followed = 0;  // moves after which the photo stood under the mouse
    for (int i = 1; i <= kMoves; ++i) {
      const QPoint way(i * 4, (i % 40) - 20);
      Move(view, start + way);
      QApplication::processEvents();  // the repaint the move asked for
      const int left = std::min(kFirstFrame.left + int(float(way.x()) / z), 3600 - kFirstFrame.Width());
      if (std::abs(first->m_rtLayout.left - left) <= pixel) ++followed;
    }
    double t = ac::bench::Seconds(t0);
    // The photo must have followed the mouse (a failed run poisons the result).
    const RECT at = first->m_rtLayout;
    if (editor.EditLayout() != first || followed < kMoves * 9 / 10 || std::abs(at.left - wantLeft) > pixel ||
        std::abs(at.top - wantTop) > pixel) {
      if (failure.empty())
        failure = "the photo did not follow the mouse: " + std::to_string(followed) + " of " +
                  std::to_string(kMoves) + " moves, at (" + std::to_string(at.left) + "," + std::to_string(at.top) +
                  "), wanted (" + std::to_string(wantLeft) + "," + std::to_string(wantTop) + ")" +
                  (editor.EditLayout() != first ? ", not selected" : "") +
                  (view->Session().Mouse().HoldElapsed() ? "" : ", the hold time never ended");
      t = -1;
    }
    Button(view, QEvent::MouseButtonRelease, start + lastMove);
    QApplication::processEvents();
    // The photo goes back for the next round.
    first->m_rtLayout = kFirstFrame;
    first->m_rtImage = kFirstPicture;
    QApplication::processEvents();
    return t;
  };
  // kMoves repaints of one of the three widgets, the others hidden.
  auto repaintsOf = [&](QWidget* shown) -> double {
    for (QWidget* w : {static_cast<QWidget*>(view), static_cast<QWidget*>(&plain), static_cast<QWidget*>(&painted)})
      if (w != shown) w->hide();
    shown->show();
    QApplication::processEvents();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMoves; ++i) {
      shown->update();
      QApplication::processEvents();
    }
    return ac::bench::Seconds(t0);
  };
  // The reference: the same view repainting the same page, nothing dragged.
  auto repaints = [&] { return repaintsOf(view); };
  // The least a repaint costs: the finished view copied from a back buffer.
  auto copies = [&] { return repaintsOf(&plain); };
  // The reference outside our drawing: the plain QPainter page repainted.
  auto paints = [&] { return repaintsOf(&painted); };
  const std::vector<double> medians = ac::bench::AlternatingMedians(kRounds, {drag, repaints, copies, paints});
  const double ours = medians[0], reference = medians[1], copied = medians[2], plainPainter = medians[3];
  ac::SetPrompter(nullptr);
  if (!failure.empty()) {
    // A bench that measured no drag has no result.
    std::fprintf(stderr, "editdrag_bench: %s\n", failure.c_str());
    return 1;
  }
  std::printf("drag of one photo, %d moves with repaint: %.2f ms (median of %d rounds)\n", kMoves, ours * 1e3, kRounds);
  std::printf("copies of the finished view from a back buffer, %d: %.2f ms (drag / copies %.2f)\n", kMoves,
              copied * 1e3, ours / copied);
  std::printf("plain repaints of the same page at the same zoom, %d: %.2f ms\n", kMoves, reference * 1e3);
  std::printf("the same page drawn with QPainter alone, %d: %.2f ms\n", kMoves, plainPainter * 1e3);
  std::printf("plain repaint / QPainter alone ratio: %.2f; drag / QPainter alone ratio: %.2f\n",
              reference / plainPainter, ours / plainPainter);
  std::printf("drag / plain repaint ratio: %.2f (goal <= %.1f)\n", ours / reference, kGoal);
  return 0;
}
