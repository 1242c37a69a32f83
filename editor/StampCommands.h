#pragma once
// What the stamp panel and its list call on the album editor: the clip-art
// picker, stamps dropped on the page, the used-stamp list, and where the
// editor window and its page are under a drag.
//
// Points are the editor window's client coordinates.
#include "editor/EditorQueries.h"
#include "platform/Rect.h"

#include <QPoint>

#include <cstdint>
#include <optional>

struct ST_XML_FILE;

namespace ac {

class IStampCommands : public virtual IEditorQueries {
public:
  // The editor window's client point under a global (screen) point, and
  // whether that window is visible at all.
  virtual std::optional<QPoint> EditorClientPoint(QPoint global) const = 0;
  // The current page's frame in editor client coordinates (empty without a page).
  virtual RECT PageFrame() const = 0;
  // Opens the clip-art picker and places what the user chooses.
  virtual void AddClipart() = 0;
  // Places one stamp: point packed y << 16 | x in client coordinates (0 for
  // the drop position of the call before), first 1 for the first of a drop.
  // 0 when nothing was placed.
  virtual int OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) = 0;
  // Writes every clip-art object of the album into the used-stamp list.
  virtual void SaveRecentlyUsedCliparts() = 0;
};

// The stamp panel's commands of no editor: no window, nothing placed.
class NoStampCommands : public IStampCommands, public virtual NoEditorQueries {
public:
  std::optional<QPoint> EditorClientPoint(QPoint /*global*/) const override { return std::nullopt; }
  RECT PageFrame() const override { return RECT{}; }
  void AddClipart() override {}
  int OnUserAddClipArtImage(std::uint32_t /*point*/, const ST_XML_FILE* /*file*/, int /*first*/) override {
    return 0;
  }
  void SaveRecentlyUsedCliparts() override {}
};

}  // namespace ac
