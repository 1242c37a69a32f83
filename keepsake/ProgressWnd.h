#pragma once
// A plain progress window (title, message, bar) for the start-up's
// extraction mode and the outer view's long steps.
#include "keepsake/shell/StartupChain.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class CProgressWnd : public QDialog, public ac::IStartupProgress {
public:
  explicit CProgressWnd(QWidget* parent = nullptr);
  void SetText(const QString& title, const QString& message, int steps) override;
  void Step(int mode, int value = 0) override;

private:
  QLabel* m_message = nullptr;
  QProgressBar* m_bar = nullptr;
};
