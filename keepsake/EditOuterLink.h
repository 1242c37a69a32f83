#pragma once
// The editor window's link to the outer view (its owner interface) that holds the
// work around the album: its progress window, the host of opening and
// saving the work (the work's folder and name, the open road's windows and
// parameters, the book size and panel layout of the parameters), the
// book-open flag, the price list's leather pictures, and the browser plug-in
// told of the program's end. Without
// an outer view (a view made alone) each call answers that there is none.
#include "editor/EditorCanvas.h"
#include "editor/WorkFile.h"

class CKeepsakeOrderHost;
class QWidget;

namespace ac {
class IEditViewOwner;
class IProgress;
}  // namespace ac

class CEditOuterLink : public ac::IWorkHost {
public:
  // view: the editor window the progress window stands over.
  CEditOuterLink(QWidget* view, ac::IEditViewOwner* outer, CKeepsakeOrderHost& orderHost);

  void ShowProgress(const QString& title, const QString& text, int count);
  void StepProgress(int mode);
  void CloseProgress();
  bool IsBookOpen() const;
  QString LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail);
  // The program may close: the browser plug-in hears of the end (2 after an order, else 1 with -ocid, or 0).
  void TellPluginOfTheEnd(std::uint32_t runType);

  // ---- ac::IWorkHost: opening and saving the work ----
  ac::WorkLocation Work() const override;
  void SetWork(const ac::WorkLocation& location) override;
  ac::SaveWorkHooks SaveHooks(const ac::SaveWorkHooks& base) override;
  std::optional<ac::OpenWorkHooks> OpenHooks(const ac::OpenWorkHooks& base) override;
  ac::IAlbumLoadHost& AlbumLoadHost() override;
  ac::BookSize BookSizeOf(int bookType, QChar coverCode) override;
  ac::ParamFetch FetchParams(ST_DEFAULT_PARAM& params) override;
  QString FullDiskFolder() const override;
  void WorkOpened(const ac::WorkLocation& location) override;
  // Text 170, unless the service started the program.
  void AlbumNotOpened() override;

private:
  QWidget* m_view;
  ac::IEditViewOwner* m_outer;
  CKeepsakeOrderHost& m_orderHost;
};
