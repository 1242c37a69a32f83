#pragma once
// Clip art in the album editor without widgets: the picker's chosen items
// cascaded onto the current page as one undo step, stamps dropped from the
// stamp list, and the recently-used list rewritten from the whole book.
#include "editor/EditorState.h"
#include "services/catalog/Catalog.h"

#include <QPoint>
#include <QString>
#include <optional>

namespace ac {

class ClipArtEditing {
public:
  explicit ClipArtEditing(EditorState& editor) : m_Editor(editor) {}

  // The picker's QR page flag at its last closing, and its remembered catalogue item.
  int m_nClipArtMode = 0;
  int m_nClipArtCategory = -1;
  // Where the next dropped stamp goes (page pixels from the page's top-left),
  // kept for as long as the editor lives; (0, 0) at start.
  POINT m_DropPoint{0, 0};

  // 0 when clip art may be added on the current page, else the message number (249, 435).
  int CanAddClipart() const;
  // The start of the picker's cascade on the current page (page pixels).
  POINT CascadeStart() const;
  // Adds the chosen items in order at the cascade, as one undo step; the last
  // added becomes the selection. Returns how many were added.
  int AddChosenClipArt(const ClipDataList& items);
  // What the picker leaves for the next one when it closes.
  void PickerClosed(bool qrPage, int category);
  // A stamp dropped at a view point (client pixels at the zoom; nullopt
  // continues at the drop point): the file is a name below the ClipArts
  // folder. Returns the added object, or null (nothing changed, nothing marked;
  // a leather cover refused with text 435, told for the first of a drop).
  CImageObj* OnUserAddClipArtImage(std::optional<QPoint> point, const QString& fileName, std::uint32_t clipType,
                                   bool groupFirst);
  // Puts a stamp the view has prepared onto the page as one undo step (the
  // first of a drop, or a follower of it); the placed object, or null.
  CObjControl* PlaceStamp(CCartItem* page, std::unique_ptr<CImageObj> stamp, bool groupFirst);
  // Rewrites the recently-used clip-art file from the book's clip art.
  void SaveRecentlyUsedCliparts() const;
  // One record per clip art of the book, in book order.
  ClipDataList RecentlyUsedRecords() const;

private:
  // Loads and places one item at *at (advanced by the placement); null on failure.
  CImageObj* AddOne(const QString& path, std::uint32_t clipType, POINT* at, bool groupFirst, int anchor = 0);

  EditorState& m_Editor;
};

}  // namespace ac
