#include "keepsake/ProgressWnd.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CProgressWnd::CProgressWnd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CProgressWnd"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  auto* layout = new QVBoxLayout(this);
  m_message = new QLabel(this);
  m_bar = new QProgressBar(this);
  m_bar->setTextVisible(false);
  layout->addWidget(m_message);
  layout->addWidget(m_bar);
  setMinimumWidth(360);
}

void CProgressWnd::SetText(const QString& title, const QString& message, int steps) {
  setWindowTitle(title);
  m_message->setText(message);
  m_bar->setRange(0, steps > 0 ? steps : 100);
  m_bar->setValue(0);
  show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CProgressWnd::Step(int mode, int value) {
  if (mode == SetPosition) m_bar->setValue(value);
  else m_bar->setValue(std::min(m_bar->maximum(), m_bar->value() + 1));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
