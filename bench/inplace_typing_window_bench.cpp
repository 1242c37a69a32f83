// Typing into a text in the editor's in-place editor, as a customer does: the
// program's main window on a display (Xvfb, by scripts/bench.sh), a spread
// of an A4 book with one text of 1, 10 and 40 lines (7 points, Latin and
// Japanese), opened with two clicks as a customer opens it, 20 letters typed
// at the end of its first line with key events, each key's events handled
// (the text laid out, the editor grown, the edit handed to the text, the
// window painted) before the next. Timed: wall and CPU time of the process
// (all threads) a key.
// The reference, in alternating rounds of the same run, is Qt's own rich
// text editor (QTextEdit) holding the same text (the in-place editor's
// document, formats and all), standing where the in-place editor stood,
// taking the same keys. Prints the ratios last.
//   inplace_typing_window_bench [rounds]     default 7 rounds
#include "bench/BenchSupport.h"
#include "bench/MainWindowBench.h"
#include "bench/SavedAlbum.h"
#include "editor/FontCatalogue.h"
#include "keepsake/InPlaceTextEditor.h"
#include "model/page/TextObj.h"
#include "platform/Fonts.h"
#include "ui/richedit/RichEditWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kKeys = 20;
constexpr int kPoints = 7;
const int kLines[] = {1, 10, 40};

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

QString Words(int lines) {
  QStringList text;
  for (int i = 0; i < lines; ++i) text << QString::fromUtf8("%1. 京都の夏 Kyoto summer 思い出").arg(i + 1);
  return text.join(u'\n');
}

struct KeyTimes {
  double wall = -1;  // seconds a key
  double cpu = -1;
};

// Types kKeys letters into the widget, each key's events handled before the next.
KeyTimes Type(QWidget* target) {
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kKeys; ++i) {
    const QChar c(u'a' + i % 26);
    const Qt::Key key = Qt::Key(Qt::Key_A + i % 26);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
  }
  return {ac::bench::Seconds(start) / kKeys, (CpuSeconds() - cpu) / kKeys};
}

void Click(QWidget* view, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  QApplication::sendEvent(view, &release);
  QApplication::processEvents();
}

// The caret at the end of the first line.
void CaretAtFirstLineEnd(QTextEdit* edit) {
  QTextCursor c(edit->document());
  c.movePosition(QTextCursor::Start);
  c.movePosition(QTextCursor::EndOfBlock);
  edit->setTextCursor(c);
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  ac::bench::TempHome home("inplace-typing-bench", argc, argv, 7);
  if (!home.IsValid()) return 1;
  QApplication app(argc, argv);
  ac::InstallFontSubstitutions();
  const int rounds = home.Rounds();
  ac::bench::MainWindowBench window;
  CKeepsakeEditView* view = window.View();
  window.StandBook(ac::bench::SetAlbumParams, ac::BookSize{ac::bench::kAlbumBookWidth, ac::bench::kAlbumBookHeight,
                                                           ac::bench::kAlbumBookWidth, ac::bench::kAlbumBookHeight});
  ac::EditorState& editor = ac::test::EditorOf(view->Session());
  auto spread = editor.NewPage();
  spread->m_PageType = PAGETYPE_SPREAD;
  CCartItem* page = spread.get();
  editor.PutPage(editor.Pages().size(), std::move(spread));
  if (editor.OnUserSelectPage(page) != 0) return 1;
  view->Session().FitPageToCanvas();
  QApplication::processEvents();

  bool ok = true;
  // Our side: a text of the lines, opened in place, typed into, ended; the
  // in-place editor's document and window (for the reference) with template.
  const auto ours = [&](int lines, std::unique_ptr<QTextDocument>* document, QRect* window) {
    CTextObj* text = view->Session().AddTextObject(Words(lines), ac::DefaultTextFace(), kPoints, PFA_LEFT, 0x000000,
                                                   false, false, false, false);
    if (!text) {
      std::fprintf(stderr, "no text of %d lines added\n", lines);
      ok = false;
      return KeyTimes{};
    }
    editor.ReleaseSelect();
    QApplication::processEvents();
    const RECT& f = editor.Frame();
    const float z = editor.GetZoom();
    const RECT& r = text->m_rtText;
    const QPoint at(f.left + int(float(r.left + r.right) / 2 * z), f.top + int(float(r.top + r.bottom) / 2 * z));
    Click(view, at);  // selects the text
    Click(view, at);  // opens it in place
    CRichEditCtrlExWnd* control = view->TextEditor().Control();
    if (!view->IsTextEditorVisible() || !control) {
      std::fprintf(stderr, "the text of %d lines did not open in place\n", lines);
      ok = false;
      return KeyTimes{};
    }
    CaretAtFirstLineEnd(control);
    QApplication::processEvents();
    if (document) {
      document->reset(control->document()->clone());
      *window = control->geometry();
    }
    const KeyTimes t = Type(control);
    if (!control->toPlainText().startsWith(QStringLiteral("1. 京都の夏 Kyoto summer 思い出abcdefghijklmnopqrst"))) {
      std::fprintf(stderr, "typed into %d lines: %s\n", lines, qPrintable(control->toPlainText().left(80)));
      ok = false;
    }
    view->TextEditor().End();
    editor.ReleaseSelect();
    page->RemoveObject(text);
    QApplication::processEvents();
    return t;
  };
  // The reference: QTextEdit with the same document where the editor stood.
  const auto reference = [&](const QTextDocument& document, const QRect& window) {
    QTextEdit edit(view);
    edit.setLineWrapMode(QTextEdit::NoWrap);
    edit.setFrameShape(QFrame::NoFrame);
    edit.setDocument(document.clone(&edit));
    edit.setGeometry(window);
    edit.show();
    edit.setFocus();
    CaretAtFirstLineEnd(&edit);
    QApplication::processEvents();
    const KeyTimes t = Type(&edit);
    if (edit.document()->toPlainText().count(u'\n') != document.toPlainText().count(u'\n')) ok = false;
    return t;
  };

  std::vector<std::unique_ptr<QTextDocument>> documents(std::size(kLines));
  std::vector<QRect> windows(std::size(kLines));
  for (size_t i = 0; i < std::size(kLines); ++i) ours(kLines[i], &documents[i], &windows[i]);  // the first round apart
  if (!ok) {
    std::fprintf(stderr, "typing in place failed\n");
    home.PrintMessages();
    return 1;
  }
  std::vector<std::function<double()>> sides;
  std::vector<std::vector<double>> cpu(2 * std::size(kLines));
  for (size_t i = 0; i < std::size(kLines); ++i) {
    sides.push_back([&, i] {
      const KeyTimes t = ours(kLines[i], nullptr, nullptr);
      cpu[2 * i].push_back(t.cpu);
      return t.wall;
    });
    sides.push_back([&, i] {
      const KeyTimes t = reference(*documents[i], windows[i]);
      cpu[2 * i + 1].push_back(t.cpu);
      return t.wall;
    });
  }
  const std::vector<double> medians = ac::bench::AlternatingMedians(rounds, sides);
  if (!ok) {
    std::fprintf(stderr, "a round failed\n");
    home.PrintMessages();
    return 1;
  }
  std::printf("%d keys a text at %d points, zoom %.3f, window %dx%d; medians of %d rounds, a key:\n", kKeys, kPoints,
              editor.GetZoom(), view->width(), view->height(), rounds);
  for (size_t i = 0; i < std::size(kLines); ++i)
    std::printf("  %2d lines (editor %dx%d): ours %.2f ms (CPU %.2f ms), QTextEdit %.2f ms (CPU %.2f ms)\n", kLines[i],
                windows[i].width(), windows[i].height(), medians[2 * i] * 1e3, ac::bench::Median(cpu[2 * i]) * 1e3,
                medians[2 * i + 1] * 1e3, ac::bench::Median(cpu[2 * i + 1]) * 1e3);
  for (size_t i = 0; i < std::size(kLines); ++i)
    std::printf("ratio a key typed in place, %d lines / QTextEdit: %.2f (CPU %.2f)\n", kLines[i],
                medians[2 * i] / medians[2 * i + 1], ac::bench::Median(cpu[2 * i]) / ac::bench::Median(cpu[2 * i + 1]));
  return 0;
}
