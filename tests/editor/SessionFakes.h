#pragma once
// What an editing session without widgets is given in the editor's tests:
// a canvas that records what the session asked of its window, a main window
// that records what the session asked of the tool bar and the panes, and an
// order host whose road is never taken.
#include "editor/EditSession.h"
#include "editor/OrderRoad.h"
#include "order/CompositionWorker.h"

#include <optional>
#include <utility>

namespace ac::test {

// What the session asked of its window; it is the host of opening and
// saving too, with no work to open into.
class RecordingCanvas : public ac::IEditorCanvas, public ac::IWorkHost {
public:
  int repaints = 0;
  int stripRefreshes = 0;
  int placed = 0;
  std::optional<bool> orderButton;
  ac::WorkLocation work;
  ac::BookSize bookSize{3000, 2250, 3000, 2250};  // the size of any book asked for

  void Repaint() override { ++repaints; }
  void RepaintNow() override { ++repaints; }
  QSize ClientSize() const override { return {1200, 700}; }
  std::optional<QPoint> ClientPoint(QPoint global) const override { return global; }
  void TakeFocus() override {}
  void PlaceControls() override { ++placed; }
  void ShowProgress(const QString&, const QString&, int) override {}
  void StepProgress(int) override {}
  void CloseProgress() override {}
  void RefreshThumbList() override { ++stripRefreshes; }
  void SelectThumbListPage(CCartItem*) override {}
  std::vector<int> thumbsInView;  // the strip's cells taken as in view
  std::vector<int> ThumbsInView() const override { return thumbsInView; }
  void EnableOrderButton(bool enable) override { orderButton = enable; }
  void ShowQRCodeTool(int, const QString&, bool, const RECT&) override {}
  void ShowPageTool(int) override {}
  void ShowSnapTool(int) override {}
  void SetUndoBusy(bool) override {}
  ac::PickerResult RunPhotoPicker(const ac::PickerRequest&) override { return {}; }
  std::optional<RECT> RunCropDialog(const ac::CropRequest&) override { return std::nullopt; }
  ac::ClipArtPick RunClipArtPicker(int, int) override { return {}; }
  bool IsTextEditorVisible() const override { return false; }
  void EndTextEdit() override {}
  void TextEditorFollowsPage(const RECT&, float) override {}
  bool IsBookOpen() const override { return true; }
  ac::IWorkHost& WorkHost() override { return *this; }
  ac::WorkLocation Work() const override { return work; }
  void SetWork(const ac::WorkLocation& location) override { work = location; }
  ac::SaveWorkHooks SaveHooks(const ac::SaveWorkHooks& base) override { return base; }
  std::optional<ac::OpenWorkHooks> OpenHooks(const ac::OpenWorkHooks&) override { return std::nullopt; }
  ac::IAlbumLoadHost& AlbumLoadHost() override { return ac::OfflineAlbumLoadHost(); }
  ac::BookSize BookSizeOf(int, QChar) override { return bookSize; }
  ac::ParamFetch FetchParams(ST_DEFAULT_PARAM&) override { return ac::ParamFetch::Offline; }
  QString FullDiskFolder() const override { return {}; }
  void WorkOpened(const ac::WorkLocation& location) override { work = location; }
  void AlbumNotOpened() override {}
  QString LeatherCoverPath(const ST_DEFAULT_PARAM&, bool) override { return {}; }
};

// What the session asked of the main window; the order button answers orderEnabled.
class RecordingMainWindow : public ac::IMainWindowLink {
public:
  std::optional<std::pair<bool, bool>> undoRedo;  // the last Undo and Redo buttons
  std::optional<bool> save;                       // the last Save button
  std::optional<bool> pagePanel;                  // the last page column asked for
  int opens = 0;
  int orderAsks = 0;
  int photoPanelTimer = 0;
  int booksStood = 0;  // BookStands
  bool orderEnabled = true;

  void EnableUndoRedo(bool canUndo, bool canRedo) override { undoRedo = std::pair(canUndo, canRedo); }
  void EnableSave(bool enable) override { save = enable; }
  bool OrderButtonEnabled() override {
    ++orderAsks;
    return orderEnabled;
  }
  void RunOpen() override { ++opens; }
  void ShowPagePanel(bool show) override { pagePanel = show; }
  void ArmPhotoPanel(int timerId) override { photoPanelTimer = timerId; }
  void BookStands() override { ++booksStood; }
};

// The order road is not taken here.
class IdleOrderHost : public ac::IOrderRoadHost {
public:
  void SetRedraw(bool) override {}
  void ShowPage(CCartItem*) override {}
  bool IsAct() override { return false; }
  bool PluginRunning() override { return false; }
  bool UpdateDefaultParam(ST_DEFAULT_PARAM&) override { return false; }
  bool RefreshPriceList() override { return false; }
  QString OrderPrice() override { return {}; }
  int SaveUserData() override { return 0; }
  QString WorkName() override { return {}; }
  bool Login(ILoginEditor&) override { return false; }
  CompositionEnd ShowComposition(CompositionJob) override { return {}; }
  void SendUploadFailed(int) override {}
  bool TextFits(const CCartItem&, const CTextObj&, const RECT&) override { return true; }
  void SendOrderDone() override {}
  void SetOrderSent() override {}
  void CloseProgram() override {}
};

}  // namespace ac::test
