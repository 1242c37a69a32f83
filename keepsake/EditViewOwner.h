#pragma once
// What the album editor view and its order road's host ask of the view they
// sit in (the outer view, CKeepsakeView): the one progress window, the open
// work and what opening it asks and tells, and what the outer view keeps for
// the whole program (price list, browser plug-in link, start-up state,
// clip-art catalogue).
// The editor's pieces hold this interface, never the outer view itself, so
// that they do not include their owner.
#include "editor/AlbumLoad.h"
#include "editor/BookRoads.h"
#include "editor/OpenWork.h"
#include "editor/SaveWork.h"
#include "services/catalog/Catalog.h"

#include <QString>

class QWidget;

namespace ac {

class PluginLink;
class PriceList;
struct StartupState;

class IEditViewOwner {
public:
  virtual ~IEditViewOwner() = default;

  // ---- the one progress window of long steps ----
  // A new window replaces an open one, centred on parent (null: the outer view).
  virtual void ShowProgress(QWidget* parent, const QString& title, const QString& message, int steps) = 0;
  // One step on (reset: back to 0).
  virtual void StepProgress(bool reset) = 0;
  virtual void CloseProgress() = 0;
  // The progress window as the file layer steps it.
  virtual IProgress* ProgressSink() = 0;

  // ---- the book and the open work ----
  // A book stands in the editor.
  virtual bool BookOpen() const = 0;
  // Folder and name of the open work: what the next save proposes.
  virtual WorkLocation Work() const = 0;
  virtual void SetWork(const WorkLocation& location) = 0;
  // What opening saved work takes from the outer view (parameters, progress), on top of base.
  virtual OpenWorkHooks OpenHooks(const OpenWorkHooks& base) = 0;
  // The downloader window and the connection of an album load.
  virtual IAlbumLoadHost& AlbumLoadHost() = 0;
  // What the editor's book roads ask (ac::IBookHost): the size of a book,
  // the service's parameters of a book (and the folder of a disk too full
  // to keep them).
  virtual BookSize BookSizeOf(int bookType, QChar coverCode) const = 0;
  virtual ParamFetch FetchParams(ST_DEFAULT_PARAM& params) = 0;
  virtual QString FullDiskFolder() const = 0;
  // The editor holds the album of opened work now: the book is open.
  virtual void WorkOpened(const WorkLocation& location) = 0;

  // ---- what the outer view keeps ----
  virtual PriceList& Prices() = 0;
  virtual PluginLink& Plugin() = 0;
  // The run parameters and the parameter address (null: a start without them, as in tests).
  virtual StartupState* App() const = 0;
  // The clip-art catalogue (loaded on first use) and the address it came from.
  virtual ClipArtFolderList& ClipArtCatalogue() = 0;
  virtual QString ClipArtAddress() const = 0;
  // The tool bar's order button.
  virtual void EnableOrderButton(bool enable) = 0;
};

}  // namespace ac
