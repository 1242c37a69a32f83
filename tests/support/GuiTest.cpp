/*
 * Renders widgets to images, measures colours in them and drives context menus for widget tests.
 * The pixel helpers clip the requested area to the image, so an area partly or wholly outside it
 * is harmless and simply counts fewer pixels. GrabWidget feeds GrabToPng, and Blueness feeds
 * BlueInk. ChooseFromContextMenu depends on the event loop, because the menu is handled from a
 * timer while the click is being delivered.
 */
#include "tests/support/GuiTest.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>

namespace ac::test {

QImage GrabWidget(QWidget* widget) {
  if (!widget) return {};
  return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QString ShotsFolder() {
  const char* env = std::getenv("ALBUMCRAFT_TEST_SHOTS");
  // A variable that is set but empty counts as unset.
  if (env && *env) return QString::fromLocal8Bit(env);
#ifdef ALBUMCRAFT_BINARY_DIR
  return QStringLiteral(ALBUMCRAFT_BINARY_DIR "/test-shots");
#else
  return QDir::tempPath() + QStringLiteral("/albumcraft-test-shots");
#endif
}

bool GrabToPng(QWidget* widget, const QString& folder, const QString& name) {
  const QImage img = GrabWidget(widget);
  // A null widget gives a null image, which ends here as false before any folder is made.
  if (img.isNull() || !QDir().mkpath(folder)) return false;
  return img.save(folder + u'/' + name + QStringLiteral(".png"), "PNG");
}

bool SameColour(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

int PixelsNear(const QImage& image0, const QRect& area, QRgb colour, int tolerance) {
  const QImage image = image0.convertToFormat(QImage::Format_ARGB32);
  const QRect r = area.intersected(image.rect());
  int near = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      near += std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
              std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
    }
  return near;
}

QRgb DominantColour(const QImage& image0, const QRect& area) {
  const QImage image = image0.convertToFormat(QImage::Format_ARGB32);
  std::map<QRgb, int> counts;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
  if (counts.empty()) return 0;
  // Alpha is part of the key. On a tie the numerically smallest colour wins, as the map is ordered
  // and max_element keeps the first maximum.
  return std::max_element(counts.begin(), counts.end(), [](auto& l, auto& r2) { return l.second < r2.second; })->first;
}

int Blueness(QRgb c) { return std::max(0, qBlue(c) - std::max(qRed(c), qGreen(c))); }

QTransform TurnAboutCentre(const QRectF& box, double angle) {
  QTransform turn;
  // The call made last acts on a point first: centre to origin, turn, then back. For a 100 x 50
  // box at the origin, 90 degrees takes (100, 25) to (50, 75).
  turn.translate(box.center().x(), box.center().y());
  turn.rotate(angle);
  turn.translate(-box.center().x(), -box.center().y());
  return turn;
}

Ink BlueInk(const QImage& image, const QRect& area) {
  Ink ink;
  const QRect r = area.intersected(image.rect());
  int l = INT_MAX, t = INT_MAX, right = -1, b = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const int blue = Blueness(image.pixel(x, y));
      ink.total += blue;
      // Fainter blue, such as smoothed text edges, adds to the total but does not widen the box.
      if (blue > 100) l = std::min(l, x), right = std::max(right, x), t = std::min(t, y), b = std::max(b, y);
    }
  if (right >= 0) ink.box = QRect(QPoint(l, t), QPoint(right, b));
  return ink;
}

bool ChooseFromContextMenu(QWidget* widget, QPoint at, int id) {
  bool opened = false, offered = false;
  QObject guard;  // no look outlives the call
  std::function<void(int)> look = [&](int tries) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      // Tries again every 10 ms, up to 200 times, so a menu that is slow to appear gets about two
      // seconds.
      if (tries > 0) QTimer::singleShot(10, &guard, [&look, tries] { look(tries - 1); });
      return;
    }
    opened = true;
    for (QAction* action : menu->actions())
      if (action->data().toInt() == id && action->isEnabled() && !action->property("acBlocked").toBool()) {
        offered = true;
        menu->setActiveAction(action);
      }
    if (offered)
      QTest::keyClick(menu, Qt::Key_Return);
    else
      menu->close();
  };
  // Must be queued before the event is sent: a menu run with exec blocks inside sendEvent, and
  // only this timer can then answer or close it.
  QTimer::singleShot(0, &guard, [&look] { look(200); });
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
  // Lets the first look run when the menu was opened without blocking.
  QApplication::processEvents();
  return opened && offered;
}

}  // namespace ac::test
