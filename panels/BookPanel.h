#pragma once
// The one way the window hands the book that stands to the panels whose lists
// depend on it (the layout panel's templates, the background panel's
// catalogue): each keeps the book its lists were loaded for and loads them
// again only for a book of another kind or shape. No widget here.
#include <QSize>

#include <optional>

namespace ac {

class IEditorQueries;

// The book a panel's lists are loaded for: its kind (the book type, which
// picks the catalogue's entries and their shape class) and its shape (the
// page size in page pixels, a spread without the spine, which the layouts'
// pictures are drawn to).
struct PanelBook {
  int kind = -1;
  QSize shape;
  friend bool operator==(const PanelBook&, const PanelBook&) = default;
};

// The book the editor holds now; nothing without an editor's book.
std::optional<PanelBook> StandingBook(const IEditorQueries& editor);

class IBookPanel {
public:
  virtual ~IBookPanel() = default;
  // Another book stands: the panel loads its lists again when the book
  // differs from the one they were loaded for, else keeps them as they are.
  virtual void SetBook(const PanelBook& book) = 0;
  // The book the panel's lists were loaded for (kind -1: none yet).
  virtual PanelBook LoadedBook() const = 0;
};

}  // namespace ac
