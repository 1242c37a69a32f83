#pragma once
// What the journey tests need to walk the real program as a customer does:
// the program started the way main() starts it (the start-up chain against
// the stand-in service with the demo fixtures, then CMainFrame with its own
// start timer), modal dialogs answered when they show (every modal window
// runs its own event loop, so an answer is registered before the click that
// opens it), bounded waits that fail with a message, and a picture of the
// window per step for reviewers (ALBUMCRAFT_JOURNEY_SCREENS).
//
// Nothing here waits without a limit: an answer whose dialog never shows
// fails the test and closes whatever modal window is in the way, and a modal
// window nobody answers is closed after a while with a failure that names
// it. So a fault shows as a failed step, never as a test that hangs until
// CTest kills it.
#include "editor/MouseEdit.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ac::test {

// How long a step may take on a loaded two-core machine under ASan.
inline constexpr int kStepMs = 180000;

// Runs the event loop until done() or the time is up; the result of done().
inline bool WaitFor(const std::function<bool()>& done, int ms = kStepMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A press, the hold time, a drag in five steps and the release, as the window
// system delivers them to w.
inline void DragWithHold(QWidget* w, QPoint from, QPoint to) {
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  QTest::qWait(ac::kHoldTimeMs + 50);
  // A busy machine can hold the view's hold timer back past that wait; the
  // object moves only once it has fired.
  for (const QTimer* hold : w->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
    if (hold->isSingleShot() && hold->interval() == ac::kHoldTimeMs) {
      ASSERT_TRUE(WaitFor([&] { return !hold->isActive(); }));
    }
  }
  for (int i = 1; i <= 5; ++i) {
    const QPoint at = from + (to - from) * i / 5;
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
  QApplication::processEvents();
}

// The first visible widget of class T (top-level or not) that matches.
template <class T>
T* FindShown(const std::function<bool(T*)>& match = {}) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = dynamic_cast<T*>(w); t && t->isVisible() && (!match || match(t))) return t;
  return nullptr;
}
// The visible child of parent with the object name.
inline QWidget* ChildNamed(QWidget* parent, const QString& name) {
  if (!parent) return nullptr;
  for (QWidget* w : parent->findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// Answers dialogs when they show. Each answer runs once, from its own
// zero-time timer (so the answer may itself open a modal loop).
class DialogAnswers : public QObject {
public:
  DialogAnswers();
  ~DialogAnswers() override;
  // When find() gives a widget, act(widget) runs once. If it never shows
  // within ms, the test fails with `what` and the modal window in the way is closed.
  void When(const std::string& what, std::function<QWidget*()> find, std::function<void(QWidget*)> act,
            int ms = kStepMs);
  template <class T>
  void WhenShown(const std::string& what, std::function<void(T*)> act, int ms = kStepMs) {
    When(what, [] { return static_cast<QWidget*>(FindShown<T>()); },
         [act](QWidget* w) { act(static_cast<T*>(w)); }, ms);
  }
  // True when every registered answer has run.
  bool AllAnswered() const;
  // Answers not yet given (their names), and drops them.
  std::vector<std::string> TakePending();

private:
  struct Answer {
    std::string what;
    std::function<QWidget*()> find;
    std::function<void(QWidget*)> act;
    QElapsedTimer clock;
    int ms = 0;
    bool done = false;
  };
  void Poll();
  std::vector<std::shared_ptr<Answer>> m_answers;
  QTimer m_timer;
  QPointer<QWidget> m_modal;  // the modal window seen last, and since when
  QElapsedTimer m_modalSince;
};

// A prompter that answers by the text shown and keeps every prompt: the
// program's questions, errors and file dialogs as the user met them.
class JourneyPrompter : public IPrompter {
public:
  struct Shown {
    QString text;
    unsigned style;
  };
  int MessageBox(const QString& text, const QString& caption, unsigned style) override;
  QStringList FileDialog(const FileDialogRequest& request) override;
  // A question whose text contains `part` is answered with `answer` (first match wins).
  void AnswerWhen(const QString& part, int answer);
  // The next file dialog chooses these paths.
  void QueueFiles(const QStringList& files);
  std::vector<Shown> Messages() const;
  std::vector<FileDialogRequest> FileRequests() const;
  // Every text shown, one a line (for failure messages).
  std::string Transcript() const;
  void Clear();

private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<QString, int>> m_rules;
  std::vector<QStringList> m_files;
  std::vector<Shown> m_shown;
  std::vector<FileDialogRequest> m_requests;
};

// Pictures of each step into $ALBUMCRAFT_JOURNEY_SCREENS/<journey>/NN_<step>.png
// (nothing when the variable is not set): the main window and every
// visible top-level window over it.
class StepScreens {
public:
  explicit StepScreens(QString journey);
  void Shot(const QString& step);
  bool Enabled() const { return !m_folder.isEmpty(); }

private:
  QString m_folder;
  int m_n = 0;
};

// ---- inline definitions ------------------------------------------------------------------------

inline DialogAnswers::DialogAnswers() {
  m_timer.setInterval(30);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
  m_timer.start();
}

inline DialogAnswers::~DialogAnswers() { m_timer.stop(); }

inline void DialogAnswers::When(const std::string& what, std::function<QWidget*()> find,
                                std::function<void(QWidget*)> act, int ms) {
  auto a = std::make_shared<Answer>();
  a->what = what;
  a->find = std::move(find);
  a->act = std::move(act);
  a->ms = ms;
  a->clock.start();
  m_answers.push_back(std::move(a));
}

inline bool DialogAnswers::AllAnswered() const {
  for (const auto& a : m_answers)
    if (!a->done) return false;
  return true;
}

inline std::vector<std::string> DialogAnswers::TakePending() {
  std::vector<std::string> out;
  for (const auto& a : m_answers)
    if (!a->done) out.push_back(a->what);
  m_answers.clear();
  return out;
}

inline void DialogAnswers::Poll() {
  bool waiting = false;
  for (const auto& a : m_answers) {
    if (a->done) continue;
    if (QWidget* w = a->find()) {
      a->done = true;
      QPointer<QWidget> target(w);
      QTimer::singleShot(0, this, [a, target] {
        if (target) a->act(target);
        else ADD_FAILURE() << a->what << ": the window went before it was answered";
      });
      return;  // one answer a turn: the next may depend on this one
    }
    if (a->clock.elapsed() > a->ms) {
      a->done = true;
      QWidget* modal = QApplication::activeModalWidget();
      ADD_FAILURE() << "never shown: " << a->what << " (in the way: "
                    << (modal ? modal->metaObject()->className() : "nothing") << ")";
      if (modal) modal->close();
      continue;
    }
    waiting = true;
  }
  // A modal window that nobody answers is closed after a while, with a failure that names it.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->isModal()) modal = w;
  if (modal != m_modal) {
    m_modal = modal;
    m_modalSince.start();
  } else if (modal && !waiting && m_modalSince.elapsed() > kStepMs) {
    ADD_FAILURE() << "a modal window nobody answers: " << modal->metaObject()->className() << " \""
                  << modal->windowTitle().toStdString() << "\"";
    modal->close();
    m_modalSince.start();
  }
}

inline int JourneyPrompter::MessageBox(const QString& text, const QString&, unsigned style) {
  std::lock_guard lock(m_mutex);
  m_shown.push_back({text, style});
  for (const auto& [part, answer] : m_rules)
    if (text.contains(part)) return answer;
  switch (style & 0xf) {
    case MB_YESNO: case MB_YESNOCANCEL: return IDYES;
    case MB_OKCANCEL: return IDOK;
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

inline QStringList JourneyPrompter::FileDialog(const FileDialogRequest& request) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(request);
  if (m_files.empty()) return {};
  QStringList f = m_files.front();
  m_files.erase(m_files.begin());
  return f;
}

inline void JourneyPrompter::AnswerWhen(const QString& part, int answer) {
  std::lock_guard lock(m_mutex);
  m_rules.emplace_back(part, answer);
}

inline void JourneyPrompter::QueueFiles(const QStringList& files) {
  std::lock_guard lock(m_mutex);
  m_files.push_back(files);
}

inline std::vector<JourneyPrompter::Shown> JourneyPrompter::Messages() const {
  std::lock_guard lock(m_mutex);
  return m_shown;
}

inline std::vector<FileDialogRequest> JourneyPrompter::FileRequests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

inline std::string JourneyPrompter::Transcript() const {
  std::lock_guard lock(m_mutex);
  std::string out;
  for (const Shown& s : m_shown) out += "  「" + s.text.toStdString() + "」\n";
  return out.empty() ? std::string("  (nothing shown)\n") : out;
}

inline void JourneyPrompter::Clear() {
  std::lock_guard lock(m_mutex);
  m_rules.clear();
  m_files.clear();
  m_shown.clear();
  m_requests.clear();
}

inline StepScreens::StepScreens(QString journey) {
  const QString root = qEnvironmentVariable("ALBUMCRAFT_JOURNEY_SCREENS");
  if (root.isEmpty()) return;
  m_folder = root + u'/' + journey;
  QDir(m_folder).removeRecursively();
  QDir().mkpath(m_folder);
}

inline void StepScreens::Shot(const QString& step) {
  if (m_folder.isEmpty()) return;
  QApplication::processEvents();
  ++m_n;
  const QString base = m_folder + QStringLiteral("/%1_%2").arg(m_n, 2, 10, QLatin1Char('0')).arg(step);
  // The main window, then what stands over it.
  QWidget* main = nullptr;
  std::vector<QWidget*> over;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->width() < 40 || w->height() < 20) continue;
    if (qobject_cast<QMainWindow*>(w)) main = w;
    else over.push_back(w);
  }
  if (main) {
    QImage img = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    for (QWidget* w : over) {
      const QPoint at = w->mapToGlobal(QPoint(0, 0)) - main->mapToGlobal(QPoint(0, 0));
      p.drawPixmap(at, w->grab());
    }
    p.end();
    img.save(base + QStringLiteral(".png"), "PNG");
  } else {
    int k = 0;
    for (QWidget* w : over) w->grab().save(base + QStringLiteral("_%1.png").arg(++k), "PNG");
  }
}

}  // namespace ac::test
