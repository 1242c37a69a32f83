/*
 * Drives one progress dialog: SetText fills, centres and shows it, then Step forwards each mode
 * and value to it.
 */
#include "keepsake/ProgressWnd.h"

#include "platform/Log.h"
#include "ui/skin/ProgressDlg.h"

#include <QGuiApplication>
#include <QScreen>

CProgressWnd::CProgressWnd() : m_pDlg(std::make_unique<CProgressDlg>()) {
  if (!m_pDlg->Create()) AC_LOG("progress window without its pictures");
}

// Defined here, where CProgressDlg is a complete type, as unique_ptr needs to delete it.
CProgressWnd::~CProgressWnd() = default;

void CProgressWnd::SetText(const QString& title, const QString& message, int steps) {
  m_pDlg->SetText(title, message, steps);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    m_pDlg->move(screen->availableGeometry().center() - m_pDlg->rect().center());
  m_pDlg->ShowInFront();
  CProgressDlg::Step(m_pDlg.get(), 1, 0);
}

void CProgressWnd::Step(int mode, int value) { CProgressDlg::Step(m_pDlg.get(), mode, value); }
