#pragma once
// CxSkinButton: the picture button of every window. It paints itself from up
// to four faces (normal, pressed, hover, disabled), may take the outline of a
// mask picture as its shape and click area, keeps its own check state for
// check and radio buttons, and makes the radio buttons of one group
// exclusive. A click is reported through QAbstractButton::clicked, after the
// check state has changed.
#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRegion>

namespace ac::skin {

// Face shown for a button state, and whether the caption moves one pixel
// right and down (pressed or checked).
enum class Face { Normal, Hover, Pressed, Disabled };
struct FaceChoice {
  Face face;
  bool shifted;
};
FaceChoice ChooseFace(bool enabled, bool down, bool checked, bool hover, bool hasHoverFace);

// The area of a mask picture that belongs to the button: every pixel that is
// not pure white, gathered row by row in runs.
QRegion RegionFromMask(const QImage& mask);

}  // namespace ac::skin

class CxSkinButton : public QAbstractButton {
  Q_OBJECT
public:
  enum Kind { Push = 0, Check = 2, Radio = 4 };

  explicit CxSkinButton(QWidget* parent = nullptr, Kind kind = Push);
  ~CxSkinButton() override;

  Kind GetKind() const { return m_nKind; }
  void SetKind(Kind kind) { m_nKind = kind; }

  // Bitmap numbers of the faces (hover, disabled and mask may be 0: none; a
  // disabled face of 0 uses the normal one), the draw mode (0: pictures at
  // their own size from the top-left corner; 1: stretched over the button)
  // and the caption's side margin. With a mask the button takes its shape,
  // and in draw mode 0 its size. May be called again at any time.
  void SetSkin(unsigned normal, unsigned pressed, unsigned hover, unsigned disabled, unsigned mask, short drawMode,
               short margin);
  // The same with pictures instead of numbers.
  void SetSkinImages(const QImage& normal, const QImage& pressed, const QImage& hover, const QImage& disabled,
                     const QImage& mask, short drawMode, short margin);

  // The own check state (0 or 1). A push button always stays unchecked; a
  // radio button that becomes checked unchecks the rest of its group.
  int GetCheck() const { return m_bChecked ? 1 : 0; }
  void SetCheck(int check);

  // Radio buttons with the same parent and the same group number form one
  // group (as a dialog's group of radio buttons does). Default 0.
  void SetGroup(int group) { m_nGroup = group; }
  int GetGroup() const { return m_nGroup; }

  // Horizontal placement of the caption (default centred); vertical centring
  // and a single line are always added.
  void SetTextFormat(Qt::Alignment format) { m_nTextFormat = format; update(); }
  void SetTextColor(const QColor& colour) { m_crText = colour; update(); }

  // Draws the faces mirrored top to bottom.
  bool m_bUpsideDown = false;

  bool IsHover() const { return m_bHover; }
  bool IsPressed() const { return m_bPressed; }
  ac::skin::Face CurrentFace() const;
  QRegion MaskRegion() const { return m_rgnWindow; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

private:
  void DrawBitmap(QPainter& painter, const QImage& bitmap, const QRect& rect) const;

  Qt::Alignment m_nTextFormat = Qt::AlignHCenter;
  bool m_bChecked = false;
  Kind m_nKind = Push;
  bool m_bHover = false;
  bool m_bPressed = false;
  QImage m_bmpNormal;
  QImage m_bmpPressed;
  QImage m_bmpDisabled;
  QImage m_bmpMask;
  QImage m_bmpHover;
  short m_nTextMargin = 0;
  QColor m_crText;
  QRegion m_rgnWindow;
  short m_nDrawMode = 1;
  int m_nGroup = 0;
  quint64 m_nCheckNumber = 0;  // when this button was last checked
};
