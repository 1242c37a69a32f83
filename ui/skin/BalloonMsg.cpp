#include "ui/skin/BalloonMsg.h"

#include "platform/IniFile.h"
#include "platform/Log.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <mutex>

namespace ac::skin {
namespace {

const QString kSection = QStringLiteral("BalloonMsg");
constexpr int kPadding = 8;
constexpr int kKeyLength = 30;

std::mutex g_fileMutex;
QString g_settingsFile;

int readSwitch(const QString& key) {
  QString path;
  {
    std::lock_guard lock(g_fileMutex);
    path = g_settingsFile;
  }
  if (path.isEmpty()) return 1;
  const std::optional<QString> value = ac::ReadIniValue(path, kSection, key);
  if (!value) return 1;
  // the settings file's integers: an optional sign and the leading digits
  const QString v = value->trimmed();
  qsizetype end = (v.startsWith(u'-') || v.startsWith(u'+')) ? 1 : 0;
  while (end < v.size() && v[end].isDigit()) ++end;
  bool ok = false;
  const int n = v.left(end).toInt(&ok);
  return ok ? n : 0;
}

void switchOff(const QString& key) {
  QString path;
  {
    std::lock_guard lock(g_fileMutex);
    path = g_settingsFile;
  }
  QString reason;
  if (path.isEmpty() || !ac::WriteIniValue(path, kSection, key, QStringLiteral("0"), &reason))
    AC_LOG("balloon %s: the switch could not be written (%s)", key, reason);
}

// The tip window: the message in a pale box, its last line the switch.
class CBalloonTip : public QWidget {
public:
  CBalloonTip(const QString& message, const QString& key, QWidget* parent, QWidget* owner)
      : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_message(message), m_key(key), m_owner(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(message);
    setFont(UiFont(12));
    const QFontMetrics fm(font());
    const QRect text = fm.boundingRect(QRect(), 0, m_message);
    // the last line sits inside the bottom 25 pixels, where a click switches the tip off
    resize(text.width() + 2 * kPadding, text.height() + kPadding + (kSwitchOffLineHeight - fm.height()) / 2 + 2);
  }
  ~CBalloonTip() override;
  const QString& Key() const { return m_key; }
  QWidget* Owner() const { return m_owner; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 252, 225));
    p.setPen(QColor(118, 118, 118));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(40, 40, 40));
    p.drawText(rect().adjusted(kPadding, kPadding, -kPadding, 0), Qt::AlignLeft | Qt::AlignTop, m_message);
  }

private:
  QString m_message;
  QString m_key;
  QPointer<QWidget> m_owner;
};

// Watches the whole application while a tip is up.
class CBalloonWatch : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

QPointer<CBalloonTip> g_tip;

// The tip goes (with the window it belongs to, at the program's end): the
// watch lets it be before its widget's own part closes its window.
CBalloonTip::~CBalloonTip() {
  if (g_tip.data() == this) g_tip.clear();
}
CBalloonWatch* g_watch = nullptr;

bool isOwnerWindow(QObject* watched, const CBalloonTip* tip) {
  QWidget* owner = tip->Owner();
  return owner && (watched == owner || watched == owner->window());
}

// True when the event goes to the owner's window (the window itself, its
// platform window or a widget in it).
bool inOwnerWindow(QObject* watched, const CBalloonTip* tip) {
  QWidget* owner = tip->Owner();
  if (!owner) return false;
  QWidget* top = owner->window();
  if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() == top;
  if (auto* window = qobject_cast<QWindow*>(watched)) return window == top->windowHandle();
  return false;
}

bool CBalloonWatch::eventFilter(QObject* watched, QEvent* event) {
  CBalloonTip* tip = g_tip;
  if (!tip) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      const TipAction a = TipKeyAction(static_cast<QKeyEvent*>(event)->key());
      // A key for another window (a modal dialog opened over the tip's
      // window) closes the tip but still reaches that window: Esc must end
      // the dialog.
      const bool swallow = a.swallow && inOwnerWindow(watched, tip);
      if (a.close) CloseBalloonMsg();
      return swallow;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
      // one press reaches the filter once per widget it travels through; act on the first
      auto* me = static_cast<QMouseEvent*>(event);
      const TipAction a = TipMouseAction(me->button(), me->globalPosition().toPoint(), tip->geometry());
      const QString key = tip->Key();
      if (a.switchOff) switchOff(key);
      if (a.close) CloseBalloonMsg();
      return a.swallow;
    }
    case QEvent::Wheel: CloseBalloonMsg(); return false;
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::Hide:
    case QEvent::Close:
      if (isOwnerWindow(watched, tip)) CloseBalloonMsg();
      return false;
    default: return false;
  }
}

}  // namespace

TipAction TipKeyAction(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: return {};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return {true, true, false};
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return {true, true, false};
  return {true, false, false};
}

TipAction TipMouseAction(Qt::MouseButton button, const QPoint& globalPos, const QRect& tip) {
  TipAction a{true, false, false};
  if (button == Qt::LeftButton && tip.contains(globalPos) && globalPos.y() > tip.bottom() - kSwitchOffLineHeight)
    a.switchOff = true;
  return a;
}

QPoint TipPosition(const QRect& anchor, bool settingOn, bool sideColumn) {
  if (!settingOn) return QPoint(anchor.left(), anchor.top() + anchor.height());
  const int h = anchor.height();
  const int dy = sideColumn ? int(0.07 * h) : int(0.93 * h);
  return QPoint(anchor.left() + int(0.1 * h), anchor.top() + dy);
}

QPoint KeepTipOnScreen(const QPoint& wanted, const QSize& tip, const QRect& screen) {
  if (!screen.isValid()) return wanted;
  const int x = std::max(screen.left(), std::min(wanted.x(), screen.left() + screen.width() - tip.width()));
  const int y = std::max(screen.top(), std::min(wanted.y(), screen.top() + screen.height() - tip.height()));
  return {x, y};
}

QString TipKey(const QString& name) { return name.left(kKeyLength); }

void SetBalloonSettingsFile(const QString& path) {
  std::lock_guard lock(g_fileMutex);
  g_settingsFile = path;
}

bool BalloonSwitchedOn(const QString& name) { return readSwitch(TipKey(name)) != 0; }

QWidget* CurrentBalloon() { return g_tip.data(); }

void CloseBalloonMsg() {
  if (g_watch) {
    qApp->removeEventFilter(g_watch);
    g_watch->deleteLater();
    g_watch = nullptr;
  }
  if (CBalloonTip* tip = g_tip) {
    g_tip = nullptr;
    tip->hide();
    tip->deleteLater();
  }
}

}  // namespace ac::skin

QWidget* ShowBalloonMsg(const QString& message, const QString& key, QWidget* anchor, QWidget* parent,
                        bool sideColumn) {
  using namespace ac::skin;
  if (!anchor || !parent) return nullptr;
  const QString tipKey = TipKey(key);
  if (readSwitch(tipKey) == 0) return nullptr;
  CloseBalloonMsg();
  if (message.isEmpty()) return nullptr;
  auto* tip = new CBalloonTip(message, tipKey, parent->window(), parent);
  const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  const QPoint wanted = TipPosition(a, true, sideColumn);
  // the screen the anchor stands on, else the one under the wanted corner
  const QScreen* screen = anchor->screen();
  if (QScreen* at = QGuiApplication::screenAt(a.center())) screen = at;
  if (!screen) screen = QGuiApplication::primaryScreen();
  tip->move(screen ? KeepTipOnScreen(wanted, tip->size(), screen->availableGeometry()) : wanted);
  g_tip = tip;
  g_watch = new CBalloonWatch;
  qApp->installEventFilter(g_watch);
  tip->show();
  return tip;
}
