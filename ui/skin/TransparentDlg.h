#pragma once
// CTransparentDlg: shows one dialog of the program on a dimmed window. A
// black layer at alpha 204 covers the whole parent window; 100 ms after it
// shows, the hosted dialog is put on it at its given size, centred, with a
// small white close mark above its top-right corner. A click anywhere on
// the layer outside the hosted dialog (the close mark included) cancels; the hosted dialog ends the
// overlay by accepting or rejecting itself. The caller owns the hosted
// dialog and reads its outcome after the run.
#include <QBasicTimer>
#include <QDialog>
#include <QPointer>
#include <QRect>

class CTransparentDlg : public QDialog {
  Q_OBJECT
public:
  explicit CTransparentDlg(QWidget* parent);
  ~CTransparentDlg() override;

  // Set by the caller before exec(): the hosted dialog, its number (0: none),
  // width and height.
  QPointer<QDialog> m_pChildDlg;
  unsigned m_nChildID = 0;
  int m_nChildWidth = 0;
  int m_nChildHeight = 0;

  // Where the close mark is drawn (overlay coordinates); empty until the
  // hosted dialog is placed.
  QRect CloseMarkRect() const { return m_rtClose; }

  // Ends the run; also stops the pending start.
  void done(int result) override;

  static constexpr int kAlpha = 204;
  static constexpr int kStartDelayMs = 100;

protected:
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void PlaceChild();

  QRect m_rtClose;
  QBasicTimer m_timerStart;
};
