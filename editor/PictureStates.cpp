#include "editor/PictureStates.h"

#include "editor/EditorState.h"
#include "services/core/AppThread.h"
#include "services/image/JpegHandOver.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ac {

namespace {

struct KeptAlbum {
  EditorState* editor;
  std::function<void(CCartItem*)> redraw;
};
std::mutex g_mutex;
std::vector<KeptAlbum> g_albums;  // the open albums (their editors)

std::vector<EditorState*> Editors() {
  std::lock_guard lock(g_mutex);
  std::vector<EditorState*> editors;
  for (const KeptAlbum& a : g_albums) editors.push_back(a.editor);
  return editors;
}

// The album's strip redraw; empty when the editor has left.
std::function<void(CCartItem*)> Kept(EditorState* editor) {
  std::lock_guard lock(g_mutex);
  for (const KeptAlbum& a : g_albums)
    if (a.editor == editor) return a.redraw;
  return {};
}

// Each picture of a page: its photos, clip art and backgrounds.
template <typename Visit>
void ForEachPicture(CCartItem& page, Visit&& visit) {
  for (const auto& obj : page.m_ImageObjList) visit(*obj);
  for (const auto& obj : page.m_ClipArtList) visit(*obj);
  visit(page.m_LeftBg);
  visit(page.m_RightBg);
}

// A file's verdict, found by a road that read it as it is now: what the
// file is, not a circumstance of one drawing (a playback out of its time).
bool VerdictOfTheFile(PictureState state) { return state != PictureState::Whole && state != PictureState::OutOfTime; }

// A verdict with the file it was found of: one that reaches the
// application's thread after the file was put back or replaced is of a file
// that is no longer there, and is not set.
struct Found {
  PictureReport report;
  FileStamp stamp;
};

class Keeper final : public IPictureStateListener, public IPictureStateChanges {
public:
  void OnPictureStates(const std::vector<PictureReport>& reports) override {
    std::vector<Found> found;
    for (const PictureReport& r : reports)
      if (VerdictOfTheFile(r.state) && !r.path.isEmpty()) found.push_back({r, FileStamp::Of(r.path)});
    if (found.empty()) return;
    PostToAppThread([found = std::move(found)] {
      std::vector<Found> standing;
      for (const Found& f : found)
        if (FileStamp::Of(f.report.path) == f.stamp) standing.push_back(f);
      SetStanding(standing);
    });
  }

  // Verdicts of files as they stand now, on every open album.
  static void SetStanding(const std::vector<Found>& found) {
    if (found.empty()) return;
    for (EditorState* editor : Editors()) Set(*editor, found);
  }

  void OnPictureStateChanged(const CImageObj& obj, PictureState /*was*/) override {
    // Compared by address alone until it is found in an open album: the
    // object may be a copy that a drawing has let go of since.
    const CImageObj* changed = &obj;
    PostToAppThread([changed] {
      for (EditorState* editor : Editors()) Redraw(*editor, changed);
    });
  }

private:
  static void Set(EditorState& editor, const std::vector<Found>& found) {
    if (!Kept(&editor)) return;
    for (const auto& page : editor.Pages()) {
      if (!page) continue;
      ForEachPicture(*page, [&](CImageObj& obj) {
        for (const auto& [r, stamp] : found) {
          if (obj.m_strPath != r.path || !obj.SetState(r.state, stamp)) continue;
          // The picture in memory was read from the file as it was: it is
          // let go, and read again (by its own loader, no window) where its
          // page is shown.
          obj.ReleaseDisplayBitmaps();
          if (page.get() == editor.EditCartItem() && !ShownAsMissing(r.state)) obj.SetBitmapEdit(&editor, obj.m_strPath);
        }
      });
    }
  }

  static void Redraw(EditorState& editor, const CImageObj* changed) {
    const auto redraw = Kept(&editor);
    if (!redraw) return;
    for (const auto& page : editor.Pages()) {
      if (!page) continue;
      bool holds = false;
      ForEachPicture(*page, [&](const CImageObj& obj) { holds |= &obj == changed; });
      if (!holds) continue;
      redraw(page.get());
      if (page.get() == editor.EditCartItem()) editor.Host()->Invalidate();
      return;
    }
  }
};

Keeper& TheKeeper() {
  static Keeper keeper;
  return keeper;
}

}  // namespace

void KeepPictureStates(EditorState* editor, std::function<void(CCartItem*)> redraw) {
  SetPictureStateKeeper(&TheKeeper());
  SetPictureStateChanges(&TheKeeper());
  std::lock_guard lock(g_mutex);
  g_albums.push_back({editor, std::move(redraw)});
}

void SetFoundState(const QString& path, PictureState state) {
  if (path.isEmpty() || !VerdictOfTheFile(state)) return;
  PictureReport report;
  report.path = path;
  report.state = state;
  Keeper::SetStanding({{report, FileStamp::Of(path)}});
}

void LeavePictureStates(EditorState* editor) {
  std::lock_guard lock(g_mutex);
  g_albums.erase(std::remove_if(g_albums.begin(), g_albums.end(), [editor](const KeptAlbum& a) { return a.editor == editor; }),
                 g_albums.end());
}

}  // namespace ac
