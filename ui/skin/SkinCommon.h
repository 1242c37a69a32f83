#pragma once
// What every skinned control shares: the program's texts and pictures as the
// kit sees them, the user-interface font, and the posted notifications that
// stand for WM_USER window messages.
//
// The kit does not link the services layer. The program hands it the string
// table once at start (SetSkinTextSource); until then a text lookup gives an
// empty string and the font falls back to the application font.
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QString>

namespace ac::skin {

using TextSource = QString (*)(unsigned number);
void SetSkinTextSource(TextSource source);
// The raw string-table text of a number, or an empty string.
QString SkinText(unsigned number);

// String-table text of the face of the controls' font ("MS UI Gothic").
inline constexpr unsigned kUiFaceText = 102;
// The controls' font: that face at the given pixel height and weight.
QFont UiFont(int pixelHeight = 12, int weight = QFont::Normal);

// A program picture by its bitmap number; null when the art lists do not
// name it (logged by the art registry).
QImage SkinBitmap(unsigned number);

// Posted notifications, numbered as the window messages they stand for
// (QEvent::User + n for WM_USER + n).
inline constexpr int kWmUser = QEvent::User;
inline const QEvent::Type WM_USER_SKINBUTTON_UNCHECK = QEvent::Type(kWmUser + 256);

// The uncheck notice of a radio button's group. It carries the number of the
// check that sent it, so a notice that arrives after its receiver was checked
// again (two checks before the event loop ran) changes nothing.
class CSkinUncheckEvent : public QEvent {
public:
  explicit CSkinUncheckEvent(quint64 checkNumber) : QEvent(WM_USER_SKINBUTTON_UNCHECK), m_nCheck(checkNumber) {}
  quint64 CheckNumber() const { return m_nCheck; }

private:
  quint64 m_nCheck;
};

}  // namespace ac::skin
