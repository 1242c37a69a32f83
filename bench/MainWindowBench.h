#pragma once
// The program's main window as the window benchmarks run it: a stand-alone
// start without a service (offline: no catalogue or price list is asked
// for), CMainFrame with its start timer stopped, shown at 1280 x 800; a book
// of given parameters and size stands in its editor on request. Made after
// the application object. A modal dialog that waits for an answer ends the
// process with an error (ModalWatch): nobody answers one in a bench.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/shell/StartupChain.h"
#include "platform/System.h"
#include "services/net/Connectivity.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ac::bench {

// Counts the paints of the widget it watches.
class PaintWatch : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Ends the process with an error when a modal dialog has stood in an event
// loop of its own (a dialog's exec) for graceMs: the bench's wait, a loop of
// its own further out, would be held for ever (under load the photo panel's
// timer opens the photo picker before the bench sees the editor's paint). A
// modal window shown without a loop of its own (a progress window) is let be.
class ModalWatch : public QObject {
public:
  explicit ModalWatch(int graceMs = 2000) : m_graceMs(graceMs) {
    connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    m_timer.start(50);
  }

private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || QThread::currentThread()->loopLevel() == 0) {
      m_seen = nullptr;
      return;
    }
    if (modal != m_seen) {
      m_seen = modal;
      m_since.start();
    }
    if (m_since.elapsed() < m_graceMs) return;
    std::fprintf(stderr, "a modal dialog opened and waits for an answer (%s \"%s\"): the run ends\n",
                 modal->metaObject()->className(), qPrintable(modal->windowTitle()));
    std::fflush(stderr);
    std::_Exit(5);
  }
  int m_graceMs;
  QTimer m_timer;
  QPointer<QWidget> m_seen;
  QElapsedTimer m_since;
};

class MainWindowBench {
public:
  MainWindowBench() {
    ac::SetSystemConnectionQuery([](unsigned* flags) {
      *flags = 0x20;  // offline
      return true;
    });
    ac::ResetConnectivityState();
    m_state.run.m_dwRunType = ac::kRunStandAlone;
    m_frame = std::make_unique<CMainFrame>(&m_state);
    m_frame->StopStartupTimer();
    m_frame->resize(1280, 800);
    m_frame->show();
    QApplication::processEvents();
  }
  ~MainWindowBench() {
    m_frame.reset();
    ac::SetSystemConnectionQuery(nullptr);
  }
  MainWindowBench(const MainWindowBench&) = delete;
  MainWindowBench& operator=(const MainWindowBench&) = delete;

  CMainFrame& Frame() { return *m_frame; }
  CKeepsakeView* Outer() { return m_frame->KeepsakeView(); }
  CKeepsakeEditView* View() { return Outer()->EditView(); }
  ac::StartupState& State() { return m_state; }
  // The parameters the start knows, changed by change, with a book of the size standing.
  template <typename F>
  void StandBook(F&& change, ac::BookSize size) {
    ST_DEFAULT_PARAM param = Outer()->Params();
    change(param);
    ac::test::SetUpRun(View()->Session(), param, size, &m_state.guide, ac::kRunStandAlone);
    View()->FollowBook();
  }

private:
  ModalWatch m_modalWatch;
  ac::StartupState m_state;
  std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace ac::bench
