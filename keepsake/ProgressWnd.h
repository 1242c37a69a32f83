#pragma once
// The skinned progress window as the start-up's progress (the extraction mode).
#include "keepsake/shell/StartupChain.h"

#include <memory>

class CProgressDlg;

class CProgressWnd : public ac::IStartupProgress {
public:
  CProgressWnd();
  ~CProgressWnd() override;
  void SetText(const QString& title, const QString& message, int steps) override;
  void Step(int mode, int value = 0) override;

private:
  std::unique_ptr<CProgressDlg> m_pDlg;
};
