#pragma once
// The caption bar in place of the frame's removed caption: the title, and
// minimise, maximise or restore, and close buttons. Dragging it moves the
// window; a double click maximises or restores it.
#include <QWidget>

class CxSkinButton;

class CTitleView : public QWidget {
public:
  explicit CTitleView(QWidget* parent = nullptr);
  // Lays the buttons out and gives the maximise button its look for the window's state.
  void LayoutButtons();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ToggleMaximise();

  QString m_strTitle;
  QFont m_font;
  CxSkinButton* m_btnClose = nullptr;  // 1176
  CxSkinButton* m_btnMax = nullptr;    // 1175
  CxSkinButton* m_btnMin = nullptr;    // 1174
  bool m_bRestoreLook = false;          // the maximise button shows the restore faces
};
