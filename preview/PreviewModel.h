#pragma once
// The page preview without widgets: the zoom steps and the view's mapping,
// the page buttons' states and labels, the cached picture names, and the
// drawing of one page unit at print size into its preview JPEG.
#include "services/image/PictureVerdict.h"

#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <utility>

class CCartItem;
class IPageEditor;
class IProgressWindow;

namespace ac {

class EditorState;

namespace preview {

// ---- zoom ------------------------------------------------------------------------

inline constexpr std::array<float, 7> kZoomSteps{1.0f / 8, 1.0f / 6, 1.0f / 4, 1.0f / 3, 1.0f / 2, 2.0f / 3, 1.0f};
inline constexpr float kZoomMin = 0.05f;
inline constexpr float kZoomMax = 1.0f;
inline constexpr int kTopStep = 6;

float ClampZoom(float zoom);

struct Zoom {
  float zoom = 1.0f;
  int step = kTopStep;  // -1 when the zoom is not one of the steps
  QPointF centre;       // in picture pixels
};

// One step in or out from the current zoom; false (nothing changed) when no
// step is left.
bool ZoomIn(Zoom& z);
bool ZoomOut(Zoom& z);
// The zoom that shows rect of the picture whole in a client area, centred on it.
Zoom ZoomToRect(QSize client, const QRect& rect);
// 100 % when the picture fits the client area, else the whole picture fitted.
Zoom FitToWindow(QSize client, QSize picture);
// Where the picture's top-left corner goes in the client area: centred when
// the scaled picture is smaller, else the centre in the middle without an
// empty band at either edge.
QPoint PictureOrigin(QSize client, QSize picture, const Zoom& z);
// The scroll position (scaled picture pixels) that keeps the centre in the
// middle, clamped to the scroll range.
QPoint ScrollForCentre(QSize client, QSize picture, const Zoom& z);
QPointF CentreForScroll(QSize client, QSize picture, float zoom, QPoint scroll);

// ---- pages -----------------------------------------------------------------------

// Number of ordinary spreads up to and including page (0 for the cover).
int SpreadNumber(const EditorState& editor, const CCartItem* page);
// Whether the next and prior page buttons are enabled on page.
bool NextEnabled(const EditorState& editor, const CCartItem* page);
bool PriorEnabled(const EditorState& editor, const CCartItem* page);
// Zoom Out is disabled at the smallest step, and at 1/6 for cover type 1.
bool ZoomOutEnabled(int step, int coverType);
bool ZoomInEnabled(int step);
// The two halves of the page label under the picture.
std::pair<QString, QString> PageLabels(int pageType, int spreadNumber);
// The cached picture of a page in the preview folder.
QString PreviewFileName(const QString& folder, int pageType, int spreadNumber);

// The pictures one preview drew, each known by the file its worker wrote. A
// page's picture is taken from the folder only while the file under its name
// is still that very file: whatever else stands there (a picture an ended
// run left, anything put under a page's name, a link to a file elsewhere) is
// never read, and the page is drawn anew.
class DrawnPictures {
public:
  // file was just written by this preview's worker, and stood as stamp then.
  void Remember(const QString& file, const FileStamp& stamp);
  // Whether the file under the name is the one this preview wrote there.
  bool Holds(const QString& file) const;
  void Forget(const QString& file) { m_files.remove(file); }

private:
  QHash<QString, FileStamp> m_files;
};

// ---- drawing ---------------------------------------------------------------------

struct RenderJob {
  // The pages' frozen owner (a snapshot of the editor's pages), kept alive
  // by the job, and the page unit to draw, one of its pages.
  std::shared_ptr<IPageEditor> owner;
  const CCartItem* page = nullptr;
  int bookType = 0;
  int coverType = 0;
  QSize spread;      // the book's spread in page pixels
  QSize cover;       // the cover part of a cover unit (the hard-cover size for cover type 2)
  int spineLimit = 0;
  QString file;      // the preview JPEG to write
  std::shared_ptr<std::atomic<bool>> cancel;
  IProgressWindow* progress = nullptr;  // advanced between drawing stages, may be null
};

enum class RenderResult { Done, Cancelled, Failed };

// Draws an inside cover or spread (CreatePagePrevImage) or a cover
// (CreateCoverPrevImage) with the bleed bands and fold lines, and writes the
// JPEG. Runs on a worker; reads only the job.
RenderResult CreatePagePrevImage(const RenderJob& job);
RenderResult CreateCoverPrevImage(const RenderJob& job);
RenderResult RenderPreview(const RenderJob& job);

}  // namespace preview
}  // namespace ac
