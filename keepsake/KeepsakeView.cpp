#include "keepsake/KeepsakeView.h"

#include "editor/FontCatalogue.h"
#include "editor/WorkName.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/StartDlg.h"
#include "panels/MainControlView.h"
#include "panels/PanelIndex.h"
#include "keepsake/shell/DefaultParams.h"
#include "platform/Art.h"
#include "platform/AtomicFile.h"
#include "platform/EndSignals.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/queries/BookMaximum.h"
#include "services/xml/XML.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "ui/skin/ProgressDlg.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <QFileInfo>
#include <QStorageInfo>
#include <QPainter>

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
  // an album's service fonts are fetched when the catalogue offers them
  bool IsKnownFont(const QString& face) const override { return IsCatalogueFont(face); }

private:
  QWidget* m_pParent;
};

}  // namespace

CKeepsakeView::CKeepsakeView(QWidget* parent, ac::StartupState* app) : QWidget(parent), m_pApp(app) {
  setObjectName(QStringLiteral("CKeepsakeView"));
  const QImage pattern = ac::art::Bitmap(545);
  m_brBackground = pattern.isNull() ? QBrush(QColor(105, 104, 109)) : QBrush(pattern);
  m_startTimer.setSingleShot(true);
  connect(&m_startTimer, &QTimer::timeout, this, [this] { OnStartTimer(); });
  m_pLoadHost = std::make_unique<ViewLoadHost>(this);
  m_pEditView = new CKeepsakeEditView(this, this);
  m_pEditView->setGeometry(rect());
  // the editor works with the guide tables and the run type; until the start
  // reads the service's, it knows the program's own parameters
  m_pEditView->Session().SetRun(app ? &app->guide : AppGuideTables(), app ? app->run.m_dwRunType : 0);
  ST_DEFAULT_PARAM known;
  ReleaseDefaultParam(&known);
  m_pEditView->Session().KnowParams(known);
  // The browser plug-in of a start with run parameters connects to us.
  if (app && (app->run.m_dwRunType & 2)) {
    m_PluginLink.m_dwRunType = app->run.m_dwRunType;
    m_PluginLink.m_strCID = app->run.m_strCID;
    m_PluginLink.m_strMID = app->run.m_strMID;
    m_PluginLink.m_closeProgram = [this] {
      QMetaObject::invokeMethod(window(), [w = window()] { w->close(); }, Qt::QueuedConnection);
    };
    m_PluginLink.m_clearDataInitialised = [this] {
      if (m_pEditView) m_pEditView->Session().ForgetBook();
    };
    m_PluginLink.Listen();
  }
}

void CKeepsakeView::resizeEvent(QResizeEvent*) {
  if (m_pEditView) m_pEditView->setGeometry(rect());
}


const ST_DEFAULT_PARAM& CKeepsakeView::Params() const {
  static const ST_DEFAULT_PARAM kNone;
  return m_pEditView ? m_pEditView->Session().KnownParams() : kNone;
}

bool CKeepsakeView::BookOpen() const { return m_pEditView && m_pEditView->Session().OpenBook(); }

ac::ParamFetch CKeepsakeView::FetchParams(ST_DEFAULT_PARAM& params) {
  if (!m_pApp) return ac::ParamFetch::Offline;
  // a word while the service is asked: a slow one may take a while
  ShowServiceWait(true);
  m_strFullDiskFolder.clear();
  const int fetched = ac::FetchBookParams(m_pApp->run, &m_pApp->m_strParamURL, &params, &m_strFullDiskFolder);
  ShowServiceWait(false);
  switch (fetched) {
    case 1: return ac::ParamFetch::Done;
    case -1: return ac::ParamFetch::Offline;
    case -2: return ac::ParamFetch::DiskFull;
    default: return ac::ParamFetch::Failed;
  }
}

QString CKeepsakeView::FullDiskFolder() const { return m_strFullDiskFolder; }

int CKeepsakeView::InitData(bool fromWorkData, const QString& album, bool recoveredEdits) {
  if (!m_pEditView) return 0;
  // the editor's book road builds it; this view answers its questions (ac::IWorkHost)
  m_pEditView->FollowBook();
  ac::StartBook start;
  start.params = m_pEditView->Session().KnownParams();
  start.fromWorkData = fromWorkData;
  start.album = album;
  start.recoveredEdits = recoveredEdits;
  const int result = m_pEditView->Session().OpenStartBook(start);
  m_pEditView->update();
  return result;
}

CKeepsakeView::~CKeepsakeView() = default;

void CKeepsakeView::ShowProgress(QWidget* parent, const QString& title, const QString& message, int steps) {
  CloseProgress();
  QWidget* owner = parent ? parent : this;
  // Held before it is shown: showing lets queued work through, which may end
  // what the window shows and close it (CloseProgress then finds it, and a
  // window closed meanwhile never stands on after its work).
  m_pProgressDlg = std::make_unique<CProgressDlg>(owner);
  const QPointer<CProgressDlg> dlg(m_pProgressDlg.get());
  if (!dlg->Create()) AC_LOG("progress window without its pictures");
  dlg->SetText(title, message, steps);
  dlg->move(owner->mapToGlobal(owner->rect().center()) - dlg->rect().center());
  // in front of its owner and on the screen before the work begins
  dlg->ShowInFront();
  if (dlg) CProgressDlg::Step(dlg, 1, 0);
}

void CKeepsakeView::ShowServiceWait(bool waiting) {
  // "サービスに接続中" / "サービスからフォトブックの設定を受け取っています。…"
  constexpr unsigned kTextWaitTitle = 64227, kTextWaitNote = 64228;
  if (!waiting) {
    CloseProgress();
    return;
  }
  ShowProgress(nullptr, LoadFormatString(kTextWaitTitle), LoadFormatString(kTextWaitNote), 0);
  // The fetch holds this thread: the note is painted before it starts.
  const ac::StepLetsEventsThrough step;
  QElapsedTimer shown;
  shown.start();
  QWindow* window = m_pProgressDlg ? m_pProgressDlg->windowHandle() : nullptr;
  while (window && !window->isExposed() && shown.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  if (m_pProgressDlg) m_pProgressDlg->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

ac::BookSize CKeepsakeView::BookSizeOf(int bookType, QChar coverCode) const {
  ac::BookSize size;
  const std::optional<BookPixelSizes> sizes = GetBookPixelSizes(m_pApp ? &m_pApp->guide : nullptr, bookType, coverCode);
  if (!sizes) return size;
  size.nBookWidth = sizes->bookWidth;
  size.nBookHeight = sizes->bookHeight;
  size.nCoverWidth = sizes->coverWidth;
  size.nCoverHeight = sizes->coverHeight;
  return size;
}

int CKeepsakeView::InitClipArt() {
  return ac::InitClipArt(&m_lstClipArtFolder, Params().m_strURL_ClipArt);
}

int CKeepsakeView::Init(ac::IOuterViewFrame* frame) {
  m_pMainFrame = frame;
  if (!m_pApp || !frame) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ac::OuterInitState state;
  state.runType = m_pApp->run.m_dwRunType;
  state.fname = m_pApp->run.m_strFName;
  state.workFolderExisted = m_pApp->m_bWorkFolderExisted;
  state.workDataLeft = m_pApp->m_bWorkDataLeft;
  // The parameters the start reads (the service's, the work's): the editor
  // knows them before any book, and the start's book is made of them.
  ST_DEFAULT_PARAM params = Params();
  state.param = &params;
  state.dataInitialised = BookOpen() ? 1 : 0;
  // The work taken back or opened brings its own parameters, read into a copy
  // of the start's: the start's stay as they are when the work does not come up.
  ST_DEFAULT_PARAM workParams;
  bool workRead = false;
  auto know = [this, &params, &workParams, &workRead] {
    if (m_pEditView) m_pEditView->Session().KnowParams(workRead ? workParams : params);
  };
  // A disk too full to keep the service's replies is told once, at the end
  // of the start: the chain's steps before the window noted it, the steps here note it too.
  m_strStartFullDisk.clear();
  if (!m_pApp->m_strFullDiskFolder.isEmpty()) NoteStartFullDisk(m_pApp->m_strFullDiskFolder);
  m_bStarting = true;
  bool fullDiskTold = false;
  ac::OuterInitHooks hooks;
  hooks.getDefaultParam = [this, &params, know, &fullDiskTold] {
    int read = 0;
    const bool full = WatchStartStep(
        [&] { read = ac::GetDefaultParam(m_pApp->run, &params, [this](bool waiting) { ShowServiceWait(waiting); }); });
    // (a start that cannot go on for want of room told it in its own words)
    if (!read && full) fullDiskTold = true;
    know();
    return read;
  };
  // The parameters and the album the work was left with; the album itself
  // is loaded by the book load that follows.
  bool recoveredEdits = false;
  ac::OpenWorkHooks base;
  base.param = &workParams;
  ac::OpenWorkHooks open = OpenHooks(base);
  open.markRecoveredEdits = [&recoveredEdits] { recoveredEdits = true; };
  // the album file of the work folder that recovery or the command line's work chose
  QString album;
  bool recovered = false;
  hooks.loadTempData = [this, open, &album, know, &recovered, &params, &workParams, &workRead](const QString& work) {
    workParams = params;
    const int taken = ac::LoadTempData(work, open, &album);
    recovered = taken != 0;
    workRead = recovered;
    know();
    // The work taken back is saved again under the name it had.
    if (taken) SetWork(ac::RecallWorkLocation(work));
    return taken;
  };
  hooks.setModified = [&recoveredEdits] { recoveredEdits = true; };
  // the work file last saved from the work folder, offered when the work left in it does not open
  hooks.savedWork = [](const QString& work) {
    const ac::WorkLocation saved = ac::RecallWorkLocation(work);
    if (saved.folder.isEmpty() || saved.name.isEmpty()) return QString();
    const QString file = saved.folder + u'/' + saved.name + LoadFormatString(352);
    return QFileInfo(file).isFile() ? file : QString();
  };
  // the folder of the work named on the command line, where the dialogs start once it has opened
  QString openedFolder;
  hooks.loadAlbum = [this, open, &album, &openedFolder, know, &params, &workParams, &workRead](const QString& file) {
    QString xml, folder, name;
    workParams = params;
    const int opened = ac::LoadLocalWorkData(file, open, &xml, &folder, &name);
    workRead = opened != 0;
    know();
    if (opened) {
      album = xml;
      openedFolder = folder;
      SetWork({folder, name});
    }
    return opened;
  };
  hooks.forgetWork = [this, &album, &openedFolder, &recoveredEdits, &recovered, &workRead, know] {
    recovered = false;
    workRead = false;
    know();
    SetWork({});
    album.clear();
    openedFolder.clear();
    recoveredEdits = false;
  };
  hooks.armStartDialog = [this, know] {
    know();
    m_startTimer.start(100);
  };
  hooks.loadCatalogs = [this, know] {
    know();
    WatchStartStep([this] {
      GetPriceInfo();
      InitClipArt();
    });
  };
  hooks.initData = [this, &album, &recoveredEdits, know](bool fromWorkData) {
    know();
    return InitData(fromWorkData, album, recoveredEdits);
  };
  hooks.showPhotoPanel = [frame] { frame->SwitchView(ac::kPanelPhotoSelect); };
  // A start from the service's page that fails tells the plug-in it ends.
  hooks.fireCloseEvent = [this](int id) { m_PluginLink.SendFireEvent(id); };
  hooks.closeFrame = [this] {
    QWidget* top = window();
    QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
  };
  const int result = ac::RunOuterInit(state, hooks);
  m_bStarting = false;
  const bool bookOpen = state.dataInitialised && BookOpen();
  if (!m_strStartFullDisk.isEmpty() && !fullDiskTold) TellStartFullDisk(recovered && bookOpen);
  if (result && bookOpen) ac::RememberOpenFolder(openedFolder);
  // Work neither taken back nor opened is no saved work: a name remembered from before goes.
  if (m_Work.name.isEmpty()) ac::RememberWorkLocation(GetDataPath(2), {});
  // a book recovered or named on the command line: the photo panel as after the tool bar's own Load
  CMainControlView* toolBar = frame->MainControlView();
  if (result && bookOpen && toolBar && toolBar->Host()) ac::ShowPhotoPanel(*toolBar->Host());
  QApplication::restoreOverrideCursor();
  return result;
}

bool CKeepsakeView::WatchStartStep(const std::function<void()>& step) {
  if (!m_bStarting) {
    step();
    return false;
  }
  ac::WriteFailureWatch watch;
  step();
  if (!watch.Error()) return false;
  const QString folder = QDir::toNativeSeparators(QFileInfo(watch.Path()).absolutePath());
  AC_LOG("start: not written : %s (%s)", watch.Path(), ac::ErrorText(watch.Error()));
  if (ac::IsDiskFullError(watch.Error())) {
    NoteStartFullDisk(folder);
    return true;
  }
  // any other failed write is told as the replies' writer tells it
  constexpr unsigned kReplyNotStored = 64006;
  ac::ShowMessage(LoadFormatString(kReplyNotStored, folder), ac::MB_OK);
  return false;
}

void CKeepsakeView::TellStartFullDisk(bool recovered) {
  // What is kept: the book taken back from the work folder, else nothing was lost.
  constexpr unsigned kFullRecovered = 64433, kFull = 64434;
  ac::ShowMessage(LoadFormatString(recovered ? kFullRecovered : kFull, m_strStartFullDisk), ac::MB_OK | ac::MB_TOPMOST);
}

void CKeepsakeView::NoteStartFullDisk(const QString& folder) {
  if (!m_strStartFullDisk.isEmpty()) return;
  m_strStartFullDisk = folder;
  // The autosaves of the start (a book taken back with edits) and the first
  // one after it that fail for want of room on that disk do not say it again:
  // the start's end says it.
  const QStorageInfo full(QDir::fromNativeSeparators(folder)), work(GetDataPath(2));
  if (m_pEditView && full.isValid() && work.isValid() && full.rootPath() == work.rootPath())
    m_pEditView->Session().AutosaveOf().FullDiskTold();
}

void CKeepsakeView::OnStartTimer() {
  // A message of the start still open (its full disk) is answered first:
  // the start dialog comes after it, never over it.
  if (!isVisible() || !m_pMainFrame || QApplication::activeModalWidget()) {
    m_startTimer.start(100);
    return;
  }
  // until a book is chosen or opened the tool bar offers only Book and Load
  if (m_pMainFrame->MainControlView()) m_pMainFrame->MainControlView()->SetControlState(1);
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
    AC_LOG("SelectBook: new book");
    InitClipArt();
    // The tool bar's book flow chooses and builds the new book. When no book
    // comes of it (the chooser closed, no price list, no parameters of the
    // service) none is made: the tool bar offers Book and Load again.
    if (!m_pMainFrame || !m_pMainFrame->MainControlView() || !m_pMainFrame->MainControlView()->OnBnClickedButtonBook(1))
      AC_LOG("SelectBook Failed");
  } else if (choice == 2) {
    // The tool bar's Load flow opens the work and puts the tool bar and the panels into the open-book state.
    if (m_pMainFrame && m_pMainFrame->MainControlView()) m_pMainFrame->MainControlView()->OnBnClickedButtonLoad();
  }
}

// ---- opened and saved work --------------------------------------------------------------

namespace {

class ProgressSinkOf : public ac::IProgress {
public:
  explicit ProgressSinkOf(CKeepsakeView* view) : m_pView(view) {}
  void Step(int mode, int value) override {
    if (CProgressDlg* dlg = m_pView->ProgressDlg()) CProgressDlg::Step(dlg, mode == SetPosition ? 1 : 0, value);
  }

private:
  CKeepsakeView* m_pView;
};

}  // namespace

ac::IProgress* CKeepsakeView::ProgressSink() {
  if (!m_pProgressSink) m_pProgressSink = std::make_unique<ProgressSinkOf>(this);
  return m_pProgressSink.get();
}

void CKeepsakeView::SetWork(const ac::WorkLocation& location) {
  m_Work = location;
  // Remembered beside the work folder for a recovery after an abnormal end.
  ac::RememberWorkLocation(GetDataPath(2), location);
}

void CKeepsakeView::WorkOpened(const ac::WorkLocation& location) {
  SetWork(location);
  if (m_pEditView) m_pEditView->update();
}

ClipArtFolderList& CKeepsakeView::ClipArtCatalogue() {
  if (m_lstClipArtFolder.empty()) InitClipArt();
  return m_lstClipArtFolder;
}

void CKeepsakeView::EnableOrderButton(bool enable) {
  CMainControlView* bar = m_pMainFrame ? m_pMainFrame->MainControlView() : nullptr;
  if (!bar) return;
  if (CxSkinButton* order = bar->Button(ac::IDC_BUTTON_MAKEBOOK)) order->setEnabled(enable);
}

ac::OpenWorkHooks CKeepsakeView::OpenHooks(const ac::OpenWorkHooks& base) {
  ac::OpenWorkHooks h = base;
  h.runType = m_pApp ? m_pApp->run.m_dwRunType : ac::kRunStandAlone;
  // the parameters are taken into the caller's (h.param: the book being opened)
  if (!h.replaceParams)
    h.replaceParams = [this, runType = h.runType](const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into) {
      TakeReadParams(read, &into, runType);
      // The work opens with the parameters it was saved with when the service
      // does not answer: the order fetches them again before anything is sent.
      ShowServiceWait(true);
      int updated = 0;
      WatchStartStep([&] {
        updated = m_pApp ? ac::UpdateDefaultParam(false, m_pApp->run, &m_pApp->m_strParamURL, &into) : 0;
      });
      ShowServiceWait(false);
      if (!updated) AC_LOG("UpdateDefaultParam Failed: the work's own parameters are kept");
    };
  if (!h.afterParams)
    h.afterParams = [](ST_DEFAULT_PARAM& param) {
      // (the notice of a material cover is shown once the book stands)
      if (!InternetConnected()) return;
      unsigned maximum = param.m_dwPageMax;
      GetBookMaximumCount(&maximum, int(param.m_dwBookType), param.m_chCoverCode);
      param.m_dwPageMax = maximum;
    };
  if (!h.showProgress)
    h.showProgress = [this](const QString& title, const QString& text, int steps) {
      ShowProgress(nullptr, title, text, steps);
      return ProgressSink();
    };
  if (!h.closeProgress) h.closeProgress = [this] { CloseProgress(); };
  return h;
}
