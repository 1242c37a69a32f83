/*
 * Builds a fixed-size dialog with a picture, a text and two buttons, and leaves the choice in
 * m_nSelect. Each button stores its number before it accepts, so the value is there once exec()
 * returns.
 */
#include "keepsake/StartDlg.h"

#include "platform/Art.h"
#include "services/core/StringTable.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {
// Dialog units of the 10-point dialog font in pixels.
QRect dlu(int x, int y, int w, int h) {
  // Integer division drops the fraction: the window's 249 by 94 units become 373 by 152 pixels.
  auto px = [](int v) { return v * 3 / 2; };
  auto py = [](int v) { return v * 13 / 8; };
  return QRect(px(x), py(y), px(w), py(h));
}
}  // namespace

CStartDlg::CStartDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CStartDlg"));
  setWindowTitle(LoadFormatString(57344));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont f(LoadFormatString(102));
  f.setPointSize(9);
  setFont(f);
  setFixedSize(dlu(0, 0, 249, 94).size());
  m_btnOpen = new QPushButton(QStringLiteral("開く"), this);
  m_btnOpen->setObjectName(QStringLiteral("button1200"));
  m_btnOpen->setGeometry(dlu(56, 58, 85, 22));
  m_btnOpen->setDefault(true);
  m_btnNew = new QPushButton(QStringLiteral("新規作成"), this);
  m_btnNew->setObjectName(QStringLiteral("button1199"));
  m_btnNew->setGeometry(dlu(145, 58, 85, 22));
  m_picture = new QLabel(this);
  m_picture->setGeometry(dlu(15, 22, 18, 20));
  // The label is 27 by 32 pixels; the picture is fitted inside it without distortion, so one side
  // may stay shorter.
  m_picture->setPixmap(QPixmap::fromImage(ac::art::Bitmap(572)).scaled(m_picture->size(), Qt::KeepAspectRatio));
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("text1024"));
  m_text->setGeometry(dlu(43, 22, 199, 32));
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The string's Windows line ends become plain newlines before the label gets them.
  m_text->setText(LoadFormatString(153).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  connect(m_btnOpen, &QPushButton::clicked, this, [this] {
    m_nSelect = 2;
    accept();
  });
  connect(m_btnNew, &QPushButton::clicked, this, [this] {
    m_nSelect = 1;
    accept();
  });
}

void CStartDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The ground is a fixed light grey, whatever palette the system uses.
  p.fillRect(rect(), QColor(240, 240, 240));
}

void CStartDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Opened above every window, then it may be covered like any other.
  raise();
  activateWindow();
}
