#pragma once
// The small floating tool windows without widgets: their pictures and
// shapes, where they are placed, what their switches do to the editor's snap
// state, and the QR-code window's address rules. The windows reach the
// editor through IToolWindowEditor, whose calls default to a logged "not
// available" so that the windows work against whatever part of the editor exists.
#include "editor/Snap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <optional>

namespace ac {

// ---- pictures and shapes -------------------------------------------------------------

// The pixels whose alpha is above zero, gathered row by row in runs.
QRegion RegionFromAlpha(const QImage& image);
// The close mark of a picture-shaped window of the given width (client coordinates).
QRect ToolCloseMark(int width);

// The page tool's picture (121 x 77): the top, centre and bottom pieces, or
// mirrored top to bottom when the window stands above the dock's button.
// The pieces' transparent parts are the window's outside.
QImage PageToolPicture(bool above);
// The QR-code tool's background (240 x 205) and the snap tool's (300 x 206):
// the window's body on black, which is the window's outside.
QImage QrToolPicture();
QImage SnapToolPicture();

// ---- placement ----------------------------------------------------------------------

inline constexpr QSize kPageToolSize{121, 77};
struct PageToolPlace {
  QPoint pos;
  bool above = false;
};
// Under the dock's Page button, moved left to stay inside the work area
// (never left of 0); above the button when it would pass the bottom.
PageToolPlace PlacePageTool(const QRect& pageButton, const QRect& workArea);
// 10 px right of the object, level with its top, kept inside the work area.
QPoint PlaceBesideObject(const QRect& object, QSize window, const QRect& workArea);
// At the Snap button's left edge and the bottom of the dock's button row,
// kept inside the work area (above the row when it would pass the bottom).
QPoint PlaceUnderDock(const QRect& snapButton, int rowTop, int rowBottom, QSize window, const QRect& workArea);

// ---- snap switches ---------------------------------------------------------------------

// The window shows and changes the editor's snap settings (editor/Snap.h):
// the same bits, the same keys of section "CSnapToolDlg", read and written
// only through editor/Snap.
enum SnapControl { SnapCtlGrid = 547, SnapCtlStep = 545, SnapCtlDot = 1073, SnapCtlObject = 1020, SnapCtlGuideLine = 1096 };
// Applies a check box of the window to the settings; returns the switch to
// store its check state under (nullopt for a control that is no switch).
std::optional<SnapSwitch> ApplySnapCheck(SnapSettings& state, int control, bool checked);
// The step typed into the window: digits only, at least 1, at most
// kSnapStepMax; nullopt for text that is no step.
std::optional<int> ParseSnapStep(const QString& text);

// ---- QR-code address -------------------------------------------------------------------

// The address to open in the browser: "http://" is put in front when no
// scheme is given; nullopt for any scheme but http and https, or no host.
std::optional<QString> QrBrowsableUrl(const QString& typed);
// Checks that the address answers 200 over http or https (the HTTP client's
// IsValideURL). 0 with the reason in *reason otherwise; other schemes are
// refused without a request.
int CheckQrAddress(const QString& typed, QString* reason);

// ---- the editor behind the tool windows ------------------------------------------------

class IToolWindowEditor {
public:
  virtual ~IToolWindowEditor() = default;
  // Page tool.
  virtual void ExchangePage() = 0;
  virtual void ReversePage() = 0;
  // QR-code tool: each an undoable step of the editor.
  virtual void AddQRCode(const QString& address) = 0;
  virtual void ModifyQRCode(const QString& address) = 0;
  virtual void DeleteQRCode() = 0;
  // Drops the selection and hides the object tools (text panel, QR and snap tools).
  virtual void ReleaseSelect() = 0;
  // Snap tool.
  // The editor's snap settings; a change takes effect in the running editor at once.
  virtual SnapSettings Snap() const = 0;
  virtual void SetSnap(const SnapSettings& state) = 0;
  virtual void HideSnapTool() = 0;
  virtual void Invalidate() = 0;
};

// The tool windows before an editor is given to them: nothing happens; the
// snap settings are those of the settings file.
class NoToolWindowEditor : public IToolWindowEditor {
public:
  void ExchangePage() override {}
  void ReversePage() override {}
  void AddQRCode(const QString& /*address*/) override {}
  void ModifyQRCode(const QString& /*address*/) override {}
  void DeleteQRCode() override {}
  void ReleaseSelect() override {}
  SnapSettings Snap() const override;
  void SetSnap(const SnapSettings& /*state*/) override {}
  void HideSnapTool() override {}
  void Invalidate() override {}
};

}  // namespace ac
