#pragma once
// What the page panel calls on the album editor: its thumbnails open pages,
// its buttons add and delete pages and pin the page column.
#include "editor/EditorQueries.h"

#include <cstdint>

namespace ac {

class IPagePanelCommands : public virtual IEditorQueries {
public:
  // The run-type bits of the start (kRunTypePcid, editor/BookKinds.h).
  virtual std::uint32_t RunType() const = 0;
  // Makes the page of thumbnail item index current (nothing when it is already).
  virtual void ShowThumbPage(int index) = 0;
  virtual void AddPage() = 0;
  virtual void DeletePage() = 0;
  // Widens (true) or narrows the page column of the main window.
  virtual void ShowPagePanel(bool show) = 0;
};

// The page panel's commands of no editor: every call does nothing.
class NoPagePanelCommands : public IPagePanelCommands, public virtual NoEditorQueries {
public:
  std::uint32_t RunType() const override { return 0; }
  void ShowThumbPage(int /*index*/) override {}
  void AddPage() override {}
  void DeletePage() override {}
  void ShowPagePanel(bool /*show*/) override {}
};

}  // namespace ac
