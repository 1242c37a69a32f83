#pragma once
// The editor window's link to the outer view (its owner interface) that holds the
// work around the album: its progress window, the work's folder and name,
// the book-open flag, the open road's windows and the reload of an album
// file, the price list's leather pictures, and the browser plug-in told of
// the program's end. Without
// an outer view (a view made alone) each call answers that there is none.
#include "editor/EditorCanvas.h"

class CKeepsakeOrderHost;
class QWidget;

namespace ac {
class IEditViewOwner;
class IProgress;
}  // namespace ac

class CEditOuterLink {
public:
  // view: the editor window the progress window stands over.
  CEditOuterLink(QWidget* view, ac::IEditViewOwner* outer, CKeepsakeOrderHost& orderHost);

  void ShowProgress(const QString& title, const QString& text, int count);
  void StepProgress(int mode);
  void CloseProgress();
  ac::IProgress* SaveProgress(const QString& title, const QString& text, int steps);
  bool IsBookOpen() const;
  ac::WorkLocation Work() const;
  void SetWork(const ac::WorkLocation& location);
  std::optional<ac::OpenWorkHooks> OpenHooks(const ac::OpenWorkHooks& base);
  int LoadAlbum(const QString& xml, const ac::WorkLocation& location);
  void ReloadAlbum(const QString& xml);
  QString LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail);
  // The program may close: the browser plug-in hears of the end (2 after an order, else 1 with -ocid, or 0).
  void TellPluginOfTheEnd(std::uint32_t runType);

private:
  QWidget* m_view;
  ac::IEditViewOwner* m_outer;
  CKeepsakeOrderHost& m_orderHost;
};
