#pragma once
// The outer view: the work area in the middle of the main window. It holds
// what the editor, the panels and the order road share of the service (price
// list, clip-art catalogue), runs the start-up initialisation once the main
// window shows it, and shows the start dialog in a stand-alone start. The
// book itself (product, parameters, size) is the editor's: this view only
// answers what the book roads ask and follows when another book stands.
// It hosts the album editor view, which fills it, and answers what the editor
// asks of it (ac::IEditViewOwner); the main window around it is reached
// through ac::IOuterViewFrame.
#include "editor/OpenWork.h"
#include "editor/PriceList.h"
#include "keepsake/EditViewOwner.h"
#include "keepsake/shell/OuterInit.h"
#include "keepsake/shell/PluginLink.h"
#include "keepsake/shell/StartupChain.h"
#include "services/catalog/Catalog.h"
#include "services/xml/DefaultParam.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class CKeepsakeEditView;
class CMainControlView;
class CProgressDlg;

namespace ac {

// What the outer view asks of the main window around it.
class IOuterViewFrame {
public:
  virtual ~IOuterViewFrame() = default;
  // The panels move between the bottom row and the side column by book type.
  virtual void ChangePanelLayout(int bookType) = 0;
  // Shows the panel of an index (2 the photo selection); null when it is not shown.
  virtual QWidget* SwitchView(int index) = 0;
  // The tool bar: its Book and Load flows, its buttons and its host.
  virtual CMainControlView* MainControlView() const = 0;
};

}  // namespace ac

class CKeepsakeView : public QWidget, public ac::IEditViewOwner {
public:
  CKeepsakeView(QWidget* parent, ac::StartupState* app);
  ~CKeepsakeView() override;

  // The main window around the view (null: none, as in tests); set before Init.
  void SetFrame(ac::IOuterViewFrame* frame) { m_pMainFrame = frame; }
  // The start-up initialisation (once, from the main window's start-up timer).
  // 1 when a book is loaded or the start dialog is armed, 0 on failure.
  int Init(ac::IOuterViewFrame* frame);
  // Spread size in pixels of a book type (0-11; others: none); the cover
  // size follows, or the hard-cover size for the hard cover's code.
  ac::BookSize BookSizeOf(int bookType, QChar coverCode) const override;

  // The one progress window of long steps: a new one replaces an open one;
  // StepProgress advances it by one (or sets it back to 0 with reset).
  // CloseProgress closes it whenever it comes, even while the window is
  // still being brought on the screen.
  void ShowProgress(QWidget* parent, const QString& title, const QString& message, int steps) override;
  void StepProgress(bool reset) override;
  void CloseProgress() override;
  CProgressDlg* ProgressDlg() const { return m_pProgressDlg.get(); }
  // The word the customer sees while the service is asked for the book's
  // parameters (waiting), shown until it is called with false.
  void ShowServiceWait(bool waiting);
  // The album editor (control 311), created with the view.
  CKeepsakeEditView* EditView() const { return m_pEditView; }
  // Asks the editor's start road for the book (ac::BookRoads::Start) of the
  // parameters the start read (the editor's known ones): the work left in
  // the work folder, the album of the parameters' template address, or a new
  // book of empty pages. album: the work folder's album file that recovery
  // or the start's open chose (empty: the saved copy; a stand-alone start:
  // the template address); recoveredEdits: the work taken back holds edits
  // in no saved work. 1 when the book stands.
  int InitData(bool fromWorkData, const QString& album = QString(), bool recoveredEdits = false);
  // What the book roads ask (ac::IBookHost through the editor's host).
  ac::ParamFetch FetchParams(ST_DEFAULT_PARAM& params) override;
  QString FullDiskFolder() const override;
  // The parameters of the open book, else those known last (read-only: the editor's).
  const ST_DEFAULT_PARAM& Params() const;

  // ---- the service's price list and the open book's entry in it ----
  // Loads the list once and writes price.js (1 loaded, 0 not to be had).
  int GetPriceInfo() { return m_PriceList.GetPriceInfo(); }
  int GetCoverKid() const { return m_PriceList.GetCoverKid(Params()); }
  // The notice of the chosen material cover, if it has one.
  void LeatherCoverUseCheck() { m_PriceList.LeatherCoverUseCheck(Params()); }

  // The application's start-up state (run parameters, parameter address).
  ac::StartupState* App() const override { return m_pApp; }

  // What the start dialog does instead of showing CStartDlg (tests; null:
  // the dialog): the customer's choice, 1 a new book, 2 open saved work.
  void SetStartDialog(std::function<int()> run) { m_runStartDialog = std::move(run); }

  // ---- opened and saved work ------------------------------------------------------
  // What opening saved work takes from this view (parameters, progress),
  // on top of base.
  ac::OpenWorkHooks OpenHooks(const ac::OpenWorkHooks& base = {}) override;
  ac::IAlbumLoadHost& AlbumLoadHost() override { return *m_pLoadHost; }
  // The editor holds opened work: the book is open, its location remembered.
  void WorkOpened(const ac::WorkLocation& location) override;
  // The progress window as the file layer steps it.
  ac::IProgress* ProgressSink() override;

  // ---- what the editor asks of it (ac::IEditViewOwner) ----------------------------
  bool BookOpen() const override;
  // Folder and name (without extension) of the open work: what the next save proposes.
  ac::WorkLocation Work() const override { return m_Work; }
  // Remembered beside the work folder too, for a recovery after an abnormal end.
  void SetWork(const ac::WorkLocation& location) override;
  ac::PriceList& Prices() override { return m_PriceList; }
  const ac::PriceList& Prices() const { return m_PriceList; }
  // The link with the browser plug-in of a start from the service's page.
  ac::PluginLink& Plugin() override { return m_PluginLink; }
  // The clip-art catalogue, loaded on first use (InitClipArt).
  ClipArtFolderList& ClipArtCatalogue() override;
  QString ClipArtAddress() const override { return Params().m_strURL_ClipArt; }
  void EnableOrderButton(bool enable) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // Loads the clip-art catalogue when it is empty (1 loaded).
  int InitClipArt();
  void OnStartTimer();
  void OnStartChoice(int choice);

  ac::StartupState* m_pApp;
  ac::PluginLink m_PluginLink;
  ClipArtFolderList m_lstClipArtFolder;
  std::function<int()> m_runStartDialog;
  ac::WorkLocation m_Work;
  ac::IOuterViewFrame* m_pMainFrame = nullptr;
  // The service's price list (book products and prices; price.js for the book chooser).
  ac::PriceList m_PriceList;
  CKeepsakeEditView* m_pEditView = nullptr;
  QBrush m_brBackground;
  QTimer m_startTimer;
  std::unique_ptr<CProgressDlg> m_pProgressDlg;
  std::unique_ptr<ac::IProgress> m_pProgressSink;
  // the downloader window and the connection of album loads
  std::unique_ptr<ac::IAlbumLoadHost> m_pLoadHost;
  // the folder whose disk was full at the last fetch of a book's parameters
  QString m_strFullDiskFolder;
  // The start (Init) runs: its service steps' writes are watched together.
  bool m_bStarting = false;
  // The folder whose disk was too full to keep what the start's service steps received.
  QString m_strStartFullDisk;
  // Runs a service step of the start with its writes watched (other times
  // it just runs it): a full disk is noted for the start's end (true),
  // another failed write told as the replies' writer tells it.
  bool WatchStartStep(const std::function<void()>& step);
  // The start's one message of a full disk: which folder, what is kept
  // (the book taken back from the work folder, else that nothing was lost).
  void TellStartFullDisk(bool recovered);
  // Notes the first folder whose disk the start found full, and tells the
  // autosave that the customer hears of it at the start's end.
  void NoteStartFullDisk(const QString& folder);
};
