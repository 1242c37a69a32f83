#include "ui/skin/ProgressDlg.h"

#include "platform/EndSignals.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "ui/skin/SkinCommon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <thread>

namespace {
constexpr unsigned kFillBitmap = 490;   // 1 x 13, the part done
constexpr unsigned kRestBitmap = 492;   // 1 x 13, the part still to do
constexpr unsigned kBandBitmap = 398;   // 400 x 25, behind the title
constexpr unsigned kPlateBitmap = 397;  // 400 x 85, the rest
constexpr int kWidth = 400;
// How long showing waits for the window system to put the window on the
// screen (a window manager maps a new window after framing it).
constexpr int kShowWaitMs = 1000;
}  // namespace

namespace ac::skin {

ProgressLayout LayoutProgress(int h) {
  ProgressLayout l;
  l.title = QRect(10, 8, 380, 15);
  l.message = QRect(10, 38, 380, h);
  l.bar = QRect(QPoint(10, h + 53), QPoint(389, h + 70));  // 380 x 18
  l.window = QSize(kWidth, h + 91);
  return l;
}

int ProgressFillWidth(int barWidth, int position, int total) {
  if (total <= 0 || barWidth <= 0) return 0;
  const float f = float(position) / float(total);
  return std::clamp(int(float(barWidth) * f), 0, barWidth);
}

QString ProgressLabel(int position, int total) {
  if (total <= 0 || position <= 0) return {};
  const float f = float(position) / float(total);
  return QString::asprintf("%.0f %%", double(f * 100.0f));
}

}  // namespace ac::skin

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // its work closes it whenever it ends: a question asked meanwhile belongs to another window
  setProperty(ac::kPassingWindow, true);
  m_pTitle = new QLabel(this);
  m_pMessage = new QLabel(this);
  for (QLabel* label : {m_pTitle, m_pMessage}) {
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setTextFormat(Qt::PlainText);
  }
  QPalette pal = m_pTitle->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  m_pTitle->setPalette(pal);
}

bool CProgressDlg::Create() {
  const QImage rest = ac::skin::SkinBitmap(kRestBitmap);
  const QImage fill = ac::skin::SkinBitmap(kFillBitmap);
  if (rest.isNull() || fill.isNull()) {
    AC_LOG("try catched nLine : %d", rest.isNull() ? 197 : 207);
    return false;
  }
  m_brRest = QBrush(rest);
  m_brFill = QBrush(fill);
  m_fntTitle = ac::skin::UiFont(12, QFont::Bold);
  m_fntMessage = ac::skin::UiFont(12);
  m_pTitle->setFont(m_fntTitle);
  m_pMessage->setFont(m_fntMessage);
  Layout();
  return true;
}

int CProgressDlg::SetText(const QString& title, const QString& message, int total) {
  m_strTitle = title;
  m_strMessage = message;
  m_pTitle->setText(title);
  m_pMessage->setText(message);
  m_nTotal = total;
  Layout();
  return 0;
}

void CProgressDlg::Layout() {
  const QString measured = m_strMessage.isEmpty() ? QStringLiteral("A") : m_strMessage;
  const int h = QFontMetrics(m_fntMessage).boundingRect(QRect(), 0, measured).height();
  const ac::skin::ProgressLayout l = ac::skin::LayoutProgress(h);
  m_pTitle->setGeometry(l.title);
  m_pMessage->setGeometry(l.message);
  m_rtBar = l.bar;
  setFixedSize(l.window);
  update();
}

void CProgressDlg::ShowInFront() {
  if (parentWidget() && !isVisible()) setWindowModality(Qt::WindowModal);
  show();
  raise();
  activateWindow();
  // The work handed over meanwhile may end and close this window.
  const QPointer<CProgressDlg> self(this);
  const ac::StepLetsEventsThrough step;
  QElapsedTimer waited;
  waited.start();
  while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kShowWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (!self) return;
    if (!(windowHandle() && windowHandle()->isExposed())) QThread::msleep(5);
  }
  if (!(windowHandle() && windowHandle()->isExposed())) AC_LOG("progress window not yet on the screen");
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (self) repaint();
}

void CProgressDlg::RunAside(CProgressDlg* dlg, const std::function<void()>& work) {
  if (!work) return;
  if (!dlg || !dlg->isVisible()) {
    work();
    return;
  }
  const ac::StepLetsEventsThrough step;
  QEventLoop loop;
  std::thread worker([&work, &loop] {
    work();
    // Queued: the loop ends once it runs, even when the work ended before it began.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
}

bool CProgressDlg::Step(CProgressDlg* dlg, int set, int value) {
  if (!dlg || !dlg->isVisible()) return false;
  if (set) dlg->m_nPos = value;
  else ++dlg->m_nPos;
  // Paints and other queued work go through; clicks and keys wait for the
  // event loop, so the user loses none of them. That work may end what the
  // window shows and close it (a worker's end handed to this thread: the
  // preview's page drawn while a box it told stood): then it is not touched.
  const QPointer<CProgressDlg> alive(dlg);
  {
    const ac::StepLetsEventsThrough step;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (!alive) return false;
  dlg->repaint(dlg->m_rtBar);
  return true;
}

void CProgressDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect client = rect();
  const QImage band = ac::skin::SkinBitmap(kBandBitmap);
  const QImage plate = ac::skin::SkinBitmap(kPlateBitmap);
  const QRect top(0, 0, client.width(), 25);
  const QRect rest(0, 25, client.width(), client.height() - 25);
  if (band.isNull()) p.fillRect(top, QColor(90, 104, 132));
  else p.drawImage(top, band);
  if (plate.isNull()) p.fillRect(rest, QColor(242, 242, 242));
  else p.drawImage(rest, plate);
  if (m_nTotal <= 0) return;
  const int w = ac::skin::ProgressFillWidth(m_rtBar.width(), m_nPos, m_nTotal);
  const QString label = ac::skin::ProgressLabel(m_nPos, m_nTotal);
  p.setFont(m_fntMessage);
  if (w > 0) {
    p.save();
    p.setClipRect(QRect(m_rtBar.left(), m_rtBar.top(), w, m_rtBar.height()));
    p.fillRect(m_rtBar, m_brFill);
    p.setPen(Qt::white);
    p.drawText(m_rtBar, Qt::AlignCenter | Qt::TextSingleLine, label);
    p.restore();
  }
  p.save();
  p.setClipRect(QRect(QPoint(m_rtBar.left() + w, m_rtBar.top()), m_rtBar.bottomRight()));
  p.fillRect(m_rtBar, m_brRest);
  p.setPen(Qt::black);
  p.drawText(m_rtBar, Qt::AlignCenter | Qt::TextSingleLine, label);
  p.restore();
  p.setPen(QColor(178, 178, 178));
  p.setBrush(Qt::NoBrush);
  p.drawRect(m_rtBar.adjusted(0, 0, -1, -1));
}

// The window is dragged by any point.
void CProgressDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_bDragging = true;
    m_ptDrag = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void CProgressDlg::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging) move(event->globalPosition().toPoint() - m_ptDrag);
  QDialog::mouseMoveEvent(event);
}

void CProgressDlg::mouseReleaseEvent(QMouseEvent* event) {
  m_bDragging = false;
  QDialog::mouseReleaseEvent(event);
}
