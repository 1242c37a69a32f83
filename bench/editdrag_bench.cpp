// Dragging one photo across a spread of twelve objects (eight photos, two
// clip arts, two texts) in the album editor at the fit zoom: 200 mouse moves,
// each followed by the repaint it asks for (the event loop runs it), offscreen.
// The reference, measured in the same run on the same thread and the same
// window, is 200 plain repaints of the same spread from a back buffer (a
// widget that only copies the finished view onto the screen, repainted whole
// through the same event loop). Editing stays
// fluid when a drag step costs little more than showing the page. Prints the
// ratio last.
#include "bench/BenchSupport.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kMoves = 200;
constexpr int kRuns = 15;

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

void AddPicture(CCartItem* page, RECT frame, std::uint32_t type, int seed) {
  auto obj = std::make_unique<CImageObj>();
  obj->m_nObjKind = OBJKIND_IMAGE;
  obj->m_dwImageType = type;
  obj->m_rtLayout = obj->m_rtImage = frame;
  const int w = frame.Width() * 3 / 10, h = frame.Height() * 3 / 10;  // the screen copy at the fit zoom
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
  obj->m_strPath = QStringLiteral("photo%1.jpg").arg(seed);
  page->AddObject(std::move(obj));
}

void AddText(CCartItem* page, RECT rc, const char* words) {
  auto text = std::make_unique<CTextObj>();
  text->m_rtText = rc;
  text->m_strRTF = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs96 %1\\par}").arg(QLatin1String(words));
  page->AddObject(std::move(text));
}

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
  view->OnInitialUpdate(&param, &guide, ac::BookSize{3600, 1200, 3600, 1200}, 0);
  ac::EditorState& editor = view->Editor();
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
    AddPicture(page, RECT{left, top, left + 760, top + 420}, IMAGETYPE_PHOTO, k + 1);
  }
  AddPicture(page, RECT{1500, 1000, 1700, 1150}, IMAGETYPE_CLIPART, 20);
  AddPicture(page, RECT{1900, 1000, 2100, 1150}, IMAGETYPE_CLIPART, 21);
  AddText(page, RECT{200, 1050, 1200, 1150}, "Our wedding day");
  AddText(page, RECT{2400, 1050, 3400, 1150}, "June 2026");
  editor.OnUserSelectPage(page);
  view->Mouse().m_Snap = ac::SnapSettings{ac::kSnapObjects | ac::kSnapGuideLines, false, 10};
  QApplication::processEvents();

  BackBuffer plain(&outer);
  plain.setGeometry(view->geometry());
  // The plain repaint at its best: an opaque picture, copied as it is.
  plain.buffer = view->RenderView().convertToFormat(QImage::Format_RGB32);
  plain.hide();

  const RECT& f = editor.m_rtFrame;
  const float z = editor.m_fZoom;
  const QPoint start(f.left + int(530 * z), f.top + int(360 * z));  // the first photo's middle
  qint64 ours = -1, reference = -1;
  for (int run = 0; run < kRuns; ++run) {
    // Ours: press, the hold time over, 200 moves each with its repaint, release.
    plain.hide();
    view->show();
    QApplication::processEvents();
    Button(view, QEvent::MouseButtonPress, start);
    QApplication::processEvents();  // the press's own repaint: the selection and the drag's buffer
    view->Mouse().OnHoldTimer();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= kMoves; ++i) {
      Move(view, start + QPoint(i * 4, (i % 40) - 20));
      QApplication::processEvents();  // the repaint the move asked for
    }
    qint64 tOurs = qint64(ac::bench::Seconds(t0) * 1e9);
    // The photo must have followed the mouse (a failed run poisons the result).
    if (!editor.m_pEditLayout || editor.m_pEditLayout->m_rtLayout.left < 150 + kMoves * 4 / 2) tOurs = -1;
    Button(view, QEvent::MouseButtonRelease, start + QPoint(kMoves * 4, 0));
    QApplication::processEvents();
    // The photo goes back for the next run.
    editor.m_pEditLayout->m_rtLayout = editor.m_pEditLayout->m_rtImage = RECT{150, 150, 910, 570};
    ac::bench::keepBest(ours, tOurs);

    // The reference: the same window, plain repaints from a back buffer.
    view->hide();
    plain.show();
    QApplication::processEvents();
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMoves; ++i) {
      plain.update();
      QApplication::processEvents();
    }
    ac::bench::keepBest(reference, qint64(ac::bench::Seconds(t0) * 1e9));
  }
  ac::SetPrompter(nullptr);
  std::printf("drag of one photo, %d moves with repaint: %.2f ms\n", kMoves, double(ours) / 1e6);
  std::printf("plain repaints from a back buffer, %d: %.2f ms\n", kMoves, double(reference) / 1e6);
  std::printf("ratio: %.2f\n", reference > 0 ? double(ours) / double(reference) : -1.0);
  return 0;
}
