#include "keepsake/KeepsakeView.h"

#include "keepsake/KeepsakeEditView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/StartDlg.h"
#include "panels/MainControlView.h"
#include "keepsake/shell/DefaultParams.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/net/Connectivity.h"
#include "services/xml/XML.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "services/core/OsHelpers.h"
#include "ui/skin/ProgressDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>

CKeepsakeView::CKeepsakeView(QWidget* parent, ac::StartupState* app) : QWidget(parent), m_pApp(app) {
  setObjectName(QStringLiteral("CKeepsakeView"));
  ReleaseDefaultParam(&m_stDefaultParam);
  const QImage pattern = ac::art::Bitmap(545);
  m_brBackground = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  m_startTimer.setSingleShot(true);
  connect(&m_startTimer, &QTimer::timeout, this, [this] { OnStartTimer(); });
  m_pEditView = new CKeepsakeEditView(this);
  m_pEditView->setGeometry(rect());
}

void CKeepsakeView::resizeEvent(QResizeEvent*) {
  if (m_pEditView) m_pEditView->setGeometry(rect());
}

namespace {

// The editor's window side of album loading: the downloader window and the
// machine's connection.
class ViewLoadHost : public ac::IAlbumLoadHost {
public:
  explicit ViewLoadHost(QWidget* parent) : m_pParent(parent) {}
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override {
    return std::make_unique<CDownLoadDlg>(m_pParent, QString(), 1);
  }
  bool IsOnline() const override { return InternetConnected() != 0; }

private:
  QWidget* m_pParent;
};

}  // namespace

int CKeepsakeView::InitData(bool fromWorkData) {
  SetBookSize(int(m_stDefaultParam.m_dwBookType), m_stDefaultParam.m_chCoverCode);
  if (m_pMainFrame) m_pMainFrame->ChangePanelLayout(int(m_stDefaultParam.m_dwBookType));
  if (!m_pEditView) return 0;
  ac::EditorState& editor = m_pEditView->Editor();
  m_pEditView->OnInitialUpdate(&m_stDefaultParam, m_pApp ? &m_pApp->guide : AppGuideTables(),
                               ac::BookSize{m_nBookWidth, m_nBookHeight, m_nCoverWidth, m_nCoverHeight},
                               m_pApp ? m_pApp->run.m_dwRunType : 0);
  editor.DeleteCartItem();
  const ac::AlbumFolders folders = ac::AlbumFolders::FromDataPath();
  ViewLoadHost host(this);
  int result = 0;
  if (fromWorkData) {
    result = ac::LoadXML(editor, folders.work + QStringLiteral("/albumcraft.xml"), 0, folders, host);
  } else if (!m_stDefaultParam.m_strURL_Template.isEmpty()) {
    result = ac::LoadXML(editor, m_stDefaultParam.m_strURL_Template, 1, folders, host);
  } else {
    result = ac::LoadXMLDefault(editor, folders);
  }
  AC_LOG("InitData : %d (pages %d)", result, int(editor.Pages().size()));
  m_pEditView->update();
  return result;
}

CKeepsakeView::~CKeepsakeView() = default;

void CKeepsakeView::ShowProgress(QWidget* parent, const QString& title, const QString& message, int steps) {
  CloseProgress();
  QWidget* owner = parent ? parent : this;
  auto dlg = std::make_unique<CProgressDlg>(owner);
  if (!dlg->Create()) AC_LOG("progress window without its pictures");
  dlg->SetText(title, message, steps);
  dlg->move(owner->mapToGlobal(owner->rect().center()) - dlg->rect().center());
  dlg->show();
  CProgressDlg::Step(dlg.get(), 1, 0);
  m_pProgressDlg = std::move(dlg);
}

void CKeepsakeView::StepProgress(bool reset) {
  if (m_pProgressDlg) CProgressDlg::Step(m_pProgressDlg.get(), reset ? 1 : 0, 0);
}

void CKeepsakeView::CloseProgress() { m_pProgressDlg.reset(); }

void CKeepsakeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), m_brBackground);
  p.setPen(QColor(66, 66, 66));
  p.drawLine(0, 0, 0, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void CKeepsakeView::SetBookSize(int bookType, QChar coverCode) {
  static const int kSizes[12][2] = {{3600, 1200}, {2400, 1800}, {4500, 1500}, {3000, 2250}, {3600, 1800}, {4800, 2400},
                                    {7204, 2480}, {4960, 3602}, {6000, 3000}, {6072, 2268}, {4536, 3036}, {3600, 2480}};
  if (bookType < 0 || bookType > 11) return;
  m_nBookWidth = kSizes[bookType][0];
  m_nBookHeight = kSizes[bookType][1];
  m_nCoverWidth = m_nBookWidth;
  m_nCoverHeight = m_nBookHeight;
  if (coverCode == u'H' && m_pApp) {
    const _ST_GUIDE_HARDCOVER& h = m_pApp->guide.m_HardCover[size_t(bookType)];
    m_nCoverWidth = h.m_nWidth;
    m_nCoverHeight = h.m_nHeight;
  }
}

int CKeepsakeView::InitClipArt() {
  return ac::InitClipArt(&m_lstClipArtFolder, m_stDefaultParam.m_strURL_ClipArt);
}

int CKeepsakeView::Init(CMainFrame* frame) {
  m_pMainFrame = frame;
  if (!m_pApp || !frame) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ac::OuterInitState state;
  state.runType = m_pApp->run.m_dwRunType;
  state.fname = m_pApp->run.m_strFName;
  state.workFolderExisted = m_pApp->m_bWorkFolderExisted;
  state.workDataLeft = m_pApp->m_bWorkDataLeft;
  state.param = &m_stDefaultParam;
  state.dataInitialised = m_bDataInitialised;
  ac::OuterInitHooks hooks;
  hooks.getDefaultParam = [this] { return ac::GetDefaultParam(m_pApp->run, &m_stDefaultParam); };
  hooks.loadTempData = [this](const QString& work) {
    // The parameters the work was made with; the album itself is loaded by
    // the book load that follows.
    CXML param(work + QStringLiteral("/Parameter.xml"), 1);
    if (param.m_bLoadStatus) param.GetDefaultParam(&m_stDefaultParam, 0);
    return QFileInfo::exists(work + QStringLiteral("/albumcraft.xml")) ? 1 : 0;
  };
  hooks.loadAlbum = [](const QString& file) {
    AC_LOG("opening saved work is not available in this build: %s", file);
    return 0;
  };
  hooks.armStartDialog = [this] { m_startTimer.start(100); };
  hooks.loadCatalogs = [this] { InitClipArt(); };
  hooks.initData = [this](bool fromWorkData) { return InitData(fromWorkData); };
  hooks.showPhotoPanel = [frame] { frame->SwitchView(2); };
  hooks.openPage = [](const QString& url) { GotoURL(url); };
  hooks.closeFrame = [frame] { QMetaObject::invokeMethod(frame, [frame] { frame->close(); }, Qt::QueuedConnection); };
  const int result = ac::RunOuterInit(state, hooks);
  m_bDataInitialised = state.dataInitialised;
  QApplication::restoreOverrideCursor();
  return result;
}

void CKeepsakeView::OnStartTimer() {
  if (!isVisible() || !m_pMainFrame) {
    m_startTimer.start(100);
    return;
  }
  int choice = 0;
  if (m_runStartDialog) {
    choice = m_runStartDialog();
  } else {
    CStartDlg dlg(this);
    dlg.exec();
    choice = dlg.m_nSelect;
  }
  OnStartChoice(choice);
}

void CKeepsakeView::OnStartChoice(int choice) {
  if (choice == 1) {
    // The book flow of the tool bar chooses the book; until it is built the default book stays.
    AC_LOG("SelectBook: new book");
    InitClipArt();
    // The tool bar's book flow chooses and builds the new book.
    if (m_pMainFrame && m_pMainFrame->MainControlView() && m_pMainFrame->MainControlView()->OnBnClickedButtonBook(1))
      return;
    if (!m_bDataInitialised && InitData(false)) m_bDataInitialised = 1;
  } else if (choice == 2) {
    AC_LOG("open saved work: not available in this build");
  }
}
