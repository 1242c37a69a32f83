#pragma once
// What the album editor view and its order road's host ask of the view they
// sit in (the outer view, CKeepsakeView): the one progress window, the open
// work and its loading, and what the outer view keeps for the whole program
// (price list, browser plug-in link, start-up state, clip-art catalogue).
// The editor's pieces hold this interface, never the outer view itself, so
// that they do not include their owner.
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
  // An album is open (the book-open flag of the outer view).
  virtual bool BookOpen() const = 0;
  // Folder and name of the open work: what the next save proposes.
  virtual WorkLocation Work() const = 0;
  virtual void SetWork(const WorkLocation& location) = 0;
  // What opening saved work takes from the outer view (parameters, progress), on top of base.
  virtual OpenWorkHooks OpenHooks(const OpenWorkHooks& base) = 0;
  // Empties the editor before another book is loaded.
  virtual void ClearBookData() = 0;
  // Opens album, a file of the work folder, in the editor as opened work; 1 on success.
  virtual int OpenWorkAlbum(const QString& album) = 0;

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
