#pragma once
// A desktop's end (SIGTERM, as a logout, a shutdown or an update's restart
// sends it) at a moment of a road, through the real main window. The test
// program runs itself again as the program: the child goes down the road
// with the program's own boxes for the questions that matter, and sends
// itself SIGTERM the moment the road stands where the test wants it (a box
// up, a save's step, the composition running), noting it in a mark file; the
// test may send a second one. The program must end within three seconds of
// the first, asking and answering nothing; the test then looks at what it
// left (the work folder, the service's records) and starts it again.
#include "tests/editor/KillLoop.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/WidgetPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <utility>
#include <unistd.h>

namespace ac::test {

// What the test tells its child through the environment.
constexpr char kDesktopEndRoad[] = "ALBUMCRAFT_DESKTOPEND_ROAD";
constexpr char kDesktopEndMark[] = "ALBUMCRAFT_DESKTOPEND_MARK";
constexpr char kDesktopEndFolder[] = "ALBUMCRAFT_DESKTOPEND_FOLDER";
// The folders of the test, which the child works in as its own.
constexpr std::pair<const char*, const char*> kDesktopEndFolders[] = {
    {"ALBUMCRAFT_DESKTOPEND_HOME", "HOME"},
    {"ALBUMCRAFT_DESKTOPEND_PROGRAM_DATA", "ALBUMCRAFT_PROGRAM_DATA"},
    {"ALBUMCRAFT_DESKTOPEND_TMP", "TMPDIR"}};
// The end's bound, from the first signal (a poll's slack included).
constexpr int kDesktopEndBoundMs = 3000;

// The child's side: the road it is to go down (empty: the test runs as
// itself, not as a child), its mark file and the test's folder.
inline QString DesktopEndRoad() { return qEnvironmentVariable(kDesktopEndRoad); }
inline QString DesktopEndMark() { return qEnvironmentVariable(kDesktopEndMark); }
inline QString DesktopEndFolder() { return qEnvironmentVariable(kDesktopEndFolder); }
// The child takes the test's home, program data and temporary folders: the
// work folder is theirs. Before anything reads them.
inline void AdoptTheTestsFolders() {
  for (const auto& [from, to] : kDesktopEndFolders) qputenv(to, qgetenv(from));
}

// Sends the child SIGTERM now, "term" in the mark file first.
inline void TermNow() {
  Mark(DesktopEndMark(), "term");
  ::kill(::getpid(), SIGTERM);
}

// Sends the child SIGTERM, once, as soon as moment() holds: checked every
// few milliseconds on the application's thread, also inside the loops and
// steps of the road. "term" goes into the mark file first.
inline void TermWhen(std::function<bool()> moment, QObject* context) {
  auto* timer = new QTimer(context);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, moment = std::move(moment)] {
    if (!moment()) return;
    timer->stop();
    TermNow();
  });
  timer->start();
}

// The visible window or widget of type T (a chooser stands in an overlay of
// the main window), else null.
template <typename T>
T* ShownWindow() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Questions whose text holds one of these parts stand as the program's own
// boxes (modal, waiting for a click); the rest are answered as Base answers.
template <typename Base>
class RealBoxesFor : public Base {
public:
  explicit RealBoxesFor(QStringList parts) : m_parts(std::move(parts)) {}
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    for (const QString& part : m_parts)
      if (text.contains(part)) return WidgetPrompter(nullptr).MessageBox(text, caption, style);
    return Base::MessageBox(text, caption, style);
  }

  // The file dialog sends SIGTERM as it answers when termAtFiles is set: the
  // signal comes right as the road it answered goes on.
  QStringList FileDialog(const FileDialogRequest& request) override {
    const QStringList files = Base::FileDialog(request);
    if (std::exchange(termAtFiles, false)) TermNow();
    return files;
  }
  bool termAtFiles = false;

private:
  QStringList m_parts;
};

// The test's side: how the child ended.
struct DesktopEndRun {
  bool termed = false;  // the child reached the moment and sent itself SIGTERM
  qint64 endMs = -1;    // from the first signal to the child's end; -1: it did not end
  int status = -1;      // its exit code (-2: ended by a signal)
  QByteArray marks;
};

// Starts this test program as the child that runs test (a gtest filter)
// down road, waits for its SIGTERM (sending a second one secondAfterMs
// later when that is 0 or more) and for its end.
inline DesktopEndRun RunToTheDesktopEnd(const QString& test, const QString& road, const QString& mark,
                                        const QString& folder, int secondAfterMs) {
  DesktopEndRun run;
  QFile::remove(mark);
  qputenv(kDesktopEndRoad, road.toUtf8());
  qputenv(kDesktopEndMark, mark.toLocal8Bit());
  qputenv(kDesktopEndFolder, folder.toLocal8Bit());
  for (const auto& [to, from] : kDesktopEndFolders) qputenv(to, qgetenv(from));
  ChildProgram child;
  const bool started = child.Start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                                   {QStringLiteral("--gtest_filter=") + test});
  qunsetenv(kDesktopEndRoad);
  EXPECT_TRUE(started);
  if (!started) return run;
  QElapsedTimer clock;
  clock.start();
  while (child.Running() && !ReadFile(mark).contains("term") && clock.elapsed() < 240000) QThread::msleep(2);
  run.termed = ReadFile(mark).contains("term");
  if (!run.termed) {
    run.marks = ReadFile(mark);
    child.Signal(SIGKILL);
    child.Wait(10000);
    return run;
  }
  clock.restart();
  if (secondAfterMs >= 0) {
    QThread::msleep(unsigned(secondAfterMs));
    if (child.Running()) child.Signal(SIGTERM);
  }
  run.status = child.Wait(20000);
  run.endMs = run.status == -1 ? -1 : clock.elapsed();
  run.marks = ReadFile(mark);
  if (run.status == -1) {
    child.Signal(SIGKILL);
    child.Wait(10000);
  }
  return run;
}

}  // namespace ac::test
