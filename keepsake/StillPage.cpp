#include "keepsake/StillPage.h"

#include "editor/EditSession.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>
#include <QWidget>

#include <utility>

CStillPage::CStillPage(QWidget* view, ac::EditSession& session, std::function<void()> placed)
    : m_view(view), m_session(session), m_placed(std::move(placed)) {
  m_end.setSingleShot(true);
  connect(&m_end, &QTimer::timeout, this, [this] { End(); });
}

CStillPage::~CStillPage() {
  if (m_bFiltering) qApp->removeEventFilter(this);
}

QPoint CStillPage::Origin() const { return m_view->mapTo(m_view->window(), QPoint(0, 0)); }

void CStillPage::Pressed() {
  m_end.stop();
  if (m_bLive) {
    KeepInWindow();  // the double-click's second press: the page stays as the first one left it
    return;
  }
  m_bLive = true;
  m_origin = Origin();
  // A press, release or key elsewhere is no part of this gesture: it ends it
  // (also when a window this press opened took its release).
  if (!m_bFiltering) {
    qApp->installEventFilter(this);
    m_bFiltering = true;
  }
}

void CStillPage::Follow() {
  if (m_bLive) KeepInWindow();
}

void CStillPage::Released() {
  Follow();
  m_end.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

bool CStillPage::Hold() {
  if (!m_bLive || !m_session.ShowsPage()) {
    m_bHeld = false;  // the caller lays the page out for the view as it stands now
    return false;
  }
  m_bHeld = true;
  KeepInWindow();
  return true;
}

void CStillPage::KeepInWindow() {
  const QPoint now = Origin();
  const QPoint shift = m_origin - now;
  m_origin = now;
  if (shift.isNull() || !m_session.ShowsPage()) return;
  m_session.KeepPageUnderGesture(POINT{shift.x(), shift.y()});
  if (m_placed) m_placed();
}

void CStillPage::End() {
  m_end.stop();
  if (m_bFiltering) {
    qApp->removeEventFilter(this);
    m_bFiltering = false;
  }
  m_bLive = false;
  if (m_bHeld) LayOut();
}

void CStillPage::LayOut() {
  m_bHeld = false;
  m_session.FitPageToCanvas();
  if (m_placed) m_placed();
}

bool CStillPage::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != m_view && !m_view->isAncestorOf(widget))
        End();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
