// Writes PNG pictures of the program's windows and controls, for a person to
// look at: scripts/screens.sh runs it under Xvfb after a build.
//
// Usage: albumcraft-screens <output folder>
#include "keepsake/MainFrame.h"
#include "panels/NoticeInfoDlg.h"
#include "panels/OpenAlbumDlg.h"
#include "panels/OpenAlbumListCtrl.h"
#include "panels/PageToolDlg.h"
#include "panels/QRCodeToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "services/net/ServiceAddress.h"
#include "tools/standin/StandInService.h"
#include "keepsake/shell/StartupChain.h"
#include "tools/screens/PanelScreens.h"
#include "platform/Art.h"
#include "platform/Fonts.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/StringTable.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/ProgressDlg.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCommon.h"
#include "ui/skin/SkinListCtrl.h"
#include "ui/skin/SkinView.h"
#include "ui/skin/TransparentDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

QString g_out;
std::vector<unsigned> g_sheet{593, 594, 595, 926, 927, 398, 397, 490, 492};  // pictures of the art sheet

void Save(const QImage& img, const char* name) {
  const QString path = g_out + u'/' + QLatin1String(name) + QStringLiteral(".png");
  if (!img.save(path)) std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(path));
  else std::printf("%s\n", qPrintable(path));
}

QImage Grab(QWidget* w) {
  QApplication::processEvents();
  return w->grab().toImage();
}

// Lets timers and paints run for a while.
void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct ToolButton {
  unsigned normal, pressed, hover, disabled;
  int x, y, w, h;
  CxSkinButton::Kind kind;
  short drawMode, margin;
};

// The main tool bar as its table lays it out (client width W, height H).
CxSkinView* ToolBar(QWidget* parent, int W, int H, std::vector<CxSkinButton*>* buttons) {
  auto* bar = new CxSkinView(parent, 926);
  bar->resize(W, H);
  const ToolButton table[] = {
      {428, 427, 429, 426, 16, 9, 50, 61, CxSkinButton::Push, 0, 0},     // Book (no book yet: new)
      {401, 400, 402, 399, 71, 9, 50, 61, CxSkinButton::Push, 0, 0},     // Load
      {450, 449, 451, 448, 126, 9, 50, 61, CxSkinButton::Push, 0, 0},    // Template
      {420, 419, 421, 418, 181, 9, 50, 61, CxSkinButton::Radio, 0, 0},   // layout
      {462, 461, 463, 460, 236, 9, 50, 61, CxSkinButton::Radio, 0, 0},   // photo selection
      {458, 457, 459, 456, 291, 9, 50, 61, CxSkinButton::Radio, 0, 0},   // photo editing
      {405, 404, 406, 403, 346, 9, 50, 61, CxSkinButton::Radio, 0, 0},   // frame
      {570, 569, 571, 568, 401, 9, 50, 61, CxSkinButton::Radio, 0, 0},   // stamp
      {664, 663, 665, 662, 456, 9, 50, 61, CxSkinButton::Radio, 0, 0},   // text
      {487, 485, 488, 484, 511, 9, 50, 61, CxSkinButton::Push, 0, 0},    // preview
      {361, 360, 362, 359, 606, (H - 20) / 2, 20, 20, CxSkinButton::Push, 1, 4},  // Undo
      {349, 348, 350, 347, 631, (H - 20) / 2, 20, 20, CxSkinButton::Push, 1, 4},  // Redo
      {409, 408, 410, 407, 661, (H - 20) / 2, 20, 20, CxSkinButton::Push, 0, 0},  // help
      {518, 517, 519, 516, W - 174, (H - 36) / 2, 54, 36, CxSkinButton::Push, 0, 0},  // Save
      {446, 445, 447, 444, W - 115, (H - 36) / 2, 99, 36, CxSkinButton::Push, 0, 0},  // order
  };
  for (const ToolButton& t : table) {
    for (unsigned n : {t.normal, t.pressed, t.hover, t.disabled}) g_sheet.push_back(n);
    auto* b = new CxSkinButton(bar, t.kind);
    b->setGeometry(t.x, t.y, t.w, t.h);
    b->SetSkin(t.normal, t.pressed, t.hover, t.disabled, 0, t.drawMode, t.margin);
    buttons->push_back(b);
  }
  return bar;
}

// The tool bar's faces and the kit's own pictures on one sheet, each with its key.
QImage ArtSheet(const std::vector<unsigned>& numbers) {
  std::vector<QString> keys;
  for (unsigned n : numbers) keys.push_back(QString::number(n));
  keys.push_back(QStringLiteral("IDR_PNG_CLOSE_WHITE"));
  const int cell = 120, cols = 8;
  const int rows = int(keys.size() + cols - 1) / cols;
  QImage sheet(cols * cell, rows * cell, QImage::Format_ARGB32);
  sheet.fill(QColor(90, 96, 108));
  QPainter p(&sheet);
  p.setFont(ac::skin::UiFont(11));
  for (size_t i = 0; i < keys.size(); ++i) {
    const QImage img = ac::art::Image(keys[i]);
    const QRect c(int(i % cols) * cell, int(i / cols) * cell, cell, cell);
    QSize s = img.size();
    if (s.width() > cell - 10 || s.height() > cell - 30) s.scale(cell - 10, cell - 30, Qt::KeepAspectRatio);
    if (s.width() < 8) s.setWidth(8);  // one-pixel tiles: widened to be seen
    const QRect at(c.left() + (cell - s.width()) / 2, c.top() + 8, s.width(), s.height());
    p.drawImage(at, img);
    p.setPen(Qt::white);
    p.drawText(QRect(c.left(), at.bottom() + 4, cell, 16), Qt::AlignHCenter, keys[i]);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The pictures are taken under Xvfb, often as root: the web engine then runs without its sandbox and GPU.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: albumcraft-screens <output folder>\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  ac::InstallFontSubstitutions();
  ac::skin::SetSkinTextSource(&ac::LoadStringResource);
  QTemporaryDir settings;
  ac::skin::SetBalloonSettingsFile(settings.filePath(QStringLiteral("albumcraft.ini")));

  // The tool bar: photo selection checked, Redo disabled, the mouse over Save.
  QWidget main;
  main.resize(1000, 640);
  main.setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::Window, QColor(236, 238, 242));
  main.setPalette(pal);
  std::vector<CxSkinButton*> buttons;
  CxSkinView* bar = ToolBar(&main, 1000, 79, &buttons);
  buttons[4]->SetCheck(1);
  buttons[11]->setEnabled(false);
  main.show();
  Settle(200);
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 15), QPointF(20, 15), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(buttons[13], &move);
  Save(Grab(bar), "toolbar");

  // A panel: labels, a check box, an edit field and a skinned list with its bars.
  auto* panel = new CxSkinView(&main);
  panel->setGeometry(0, 79, 420, 300);
  auto* title = new QLabel(QStringLiteral("写真選択"), panel);
  title->setGeometry(10, 10, 120, 20);
  auto* all = new QCheckBox(QStringLiteral("全ページに適用"), panel);
  all->setGeometry(140, 10, 140, 20);
  auto* edit = new QLineEdit(QStringLiteral("#4A6FA5"), panel);
  edit->setGeometry(290, 8, 110, 24);
  auto* list = new CxSkinListCtrl(panel);
  list->setGeometry(10, 40, 380, 230);
  list->setViewMode(QListView::IconMode);
  list->setIconSize(QSize(64, 48));
  list->setGridSize(QSize(86, 76));
  for (int i = 0; i < 40; ++i) {
    QImage thumb(64, 48, QImage::Format_RGB32);
    thumb.fill(QColor::fromHsv((i * 37) % 360, 60, 220));
    list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), QStringLiteral("写真 %1").arg(i + 1)));
  }
  list->SetSkinScrollBars(CxSkinListCtrl::kBarVertical);
  panel->show();
  Settle(100);
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 3);
  Save(Grab(panel), "panel");

  // A balloon tip on the list, drawn over the panel.
  QWidget* tip = ShowBalloonMsg(LoadFormatString(527), QStringLiteral("IDC_LIST_PHOTO"), list, panel, false);
  Settle(100);
  if (tip) {
    QImage shot = Grab(&main).copy(0, 0, 440, 460);
    QPainter p(&shot);
    p.drawImage(main.mapFromGlobal(tip->pos()), Grab(tip));
    p.end();
    Save(shot, "balloon");
  }
  ac::skin::CloseBalloonMsg();

  // The progress window at 40 %.
  CProgressDlg progress(&main);
  if (progress.Create()) {
    progress.SetText(QStringLiteral("保存中"), QStringLiteral("アルバムを保存しています。\nしばらくお待ちください。"), 10);
    progress.show();
    Settle(100);
    CProgressDlg::Step(&progress, 1, 4);
    Save(Grab(&progress), "progress");
    progress.hide();
  }

  // The overlay over the main window, hosting a small dialog.
  QDialog hosted;
  auto* text = new QLabel(QStringLiteral("ブックサイズを選んでください"), &hosted);
  text->setGeometry(20, 20, 300, 24);
  hosted.setAutoFillBackground(true);
  CTransparentDlg overlay(&main);
  overlay.m_pChildDlg = &hosted;
  overlay.m_nChildID = 795;
  overlay.m_nChildWidth = 420;
  overlay.m_nChildHeight = 260;
  QTimer::singleShot(400, &overlay, [&] {
    QImage shot = Grab(&main);
    QPainter p(&shot);
    p.drawImage(0, 0, Grab(&overlay));
    p.end();
    Save(shot, "overlay");
    overlay.reject();
  });
  overlay.exec();

  // The program's main window as it opens, before an album is loaded.
  {
    ac::StartupState state;
    CMainFrame frame(&state);
    frame.StopStartupTimer();
    frame.resize(1280, 800);
    frame.show();
    Settle(300);
    Save(Grab(&frame), "mainframe");
  }

  // The editing panels in the panel row and the side column.
  ac::screens::ShootPanels([](const QImage& img, const char* name) { Save(img, name); });
  // The floating tool windows on the screen (their shapes show under X11),
  // the notice and the model-album gallery against the stand-in service.
  {
    ac::standin::StandInService service(ALBUMCRAFT_SERVICE_FIXTURES);
    if (service.Start()) ac::SetServiceBase(QString::fromStdString(service.BaseUrl()));
    QWidget desk;
    desk.setWindowFlags(Qt::FramelessWindowHint);
    desk.setGeometry(0, 0, 1000, 320);
    desk.setAutoFillBackground(true);
    QPalette deskPal;
    deskPal.setColor(QPalette::Window, QColor(70, 110, 150));
    desk.setPalette(deskPal);
    desk.show();
    CPageToolDlg page(nullptr);
    page.ShowPageTool(false, 5, 30, 30);
    CPageToolDlg pageAbove(nullptr);
    pageAbove.ShowPageTool(true, 5, 30, 150);
    CQRCodeToolDlg qr(nullptr);
    qr.SetQRCodeData(1, QStringLiteral("https://example.com/album"));
    qr.ShowAt(QPoint(200, 30));
    CSnapToolDlg snap(nullptr);
    snap.ShowAt(QPoint(480, 30));
    Settle(500);
    if (QScreen* screen = QGuiApplication::primaryScreen()) Save(screen->grabWindow(0, 0, 0, 1000, 320).toImage(), "toolwindows");
    page.hide();
    pageAbove.hide();
    qr.hide();
    snap.hide();
    desk.hide();

    CNoticeInfoDlg notice;
    notice.m_strURL = QString::fromStdString(service.BaseUrl()) + QStringLiteral("/photobook/notice.html");
    notice.m_nWidth = 520;
    notice.m_nHeight = 360;
    QTimer::singleShot(6000, &notice, [&] {
      Save(Grab(&notice), "notice");
      notice.accept();
    });
    notice.exec();

    COpenAlbumDlg gallery(nullptr, 2, ac::PrintedCover().Code(), ac::BookSpreadSize(2));
    QTemporaryDir cache;
    gallery.List()->SetCacheFolder(cache.filePath(QStringLiteral("Theme")));
    gallery.m_strXmlFolder = cache.filePath(QStringLiteral("Xml"));
    gallery.m_strBookmarkFile = cache.filePath(QStringLiteral("bookmarks"));
    gallery.show();
    Settle(3000);
    Save(Grab(&gallery), "gallery");
    gallery.List()->EndThread();
    gallery.hide();
    ac::SetServiceBase({});
    service.Stop();
  }

  Save(ArtSheet(g_sheet), "art");
  return 0;
}
