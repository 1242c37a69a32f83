#pragma once
// What the editing panels read of the album editor: whether there is an
// editor at all, the open book, the page being edited and the selection.
// Each panel's command interface (editor/*Commands.h) has these reads as its
// virtual base, so a panel holds one pointer to the editor; the panel hub
// holds the reads alone. The editor session (editor/EditSession) answers
// them from its state; no panel reaches that state (editor/EditorState.h).
#include <QSize>

class CCartItem;
class CImageObj;
class CTextObj;
struct ST_DEFAULT_PARAM;

namespace ac {

class IEditorQueries {
public:
  virtual ~IEditorQueries() = default;
  // Whether these are the reads of an editor at all (false: a stand-in without one).
  virtual bool IsEditor() const = 0;
  // An album is open in the editor (the outer view's book-open flag).
  virtual bool IsBookOpen() const = 0;
  virtual const ST_DEFAULT_PARAM* DefaultParam() const = 0;
  // The page being edited, or null.
  virtual CCartItem* EditCartItem() const = 0;
  // The selected photo object (photo frames, not clip art or backgrounds), or null.
  virtual CImageObj* SelectedPhoto() const = 0;
  // The selected text object, or null.
  virtual const CTextObj* SelectedText() const = 0;
  // The book's page size in page pixels (a spread without the spine), its type and cover type.
  virtual QSize BookPageSize() const = 0;
  virtual int BookType() const = 0;
  virtual int CoverType() const = 0;
  virtual int GetPageCount() const = 0;
  // The number of items of the page thumbnail list.
  virtual int ThumbCount() const = 0;
};

// The reads of no editor, for panels shown without one (tests, screen
// shots): not an editor, no book, nothing selected. The stand-ins of the
// panels' commands have it as their virtual base, so a double that stands
// in for several panels answers each read once.
class NoEditorQueries : public virtual IEditorQueries {
public:
  bool IsEditor() const override { return false; }
  bool IsBookOpen() const override { return false; }
  const ST_DEFAULT_PARAM* DefaultParam() const override { return nullptr; }
  CCartItem* EditCartItem() const override { return nullptr; }
  CImageObj* SelectedPhoto() const override { return nullptr; }
  const CTextObj* SelectedText() const override { return nullptr; }
  QSize BookPageSize() const override { return {}; }
  int BookType() const override { return 0; }
  int CoverType() const override { return 0; }
  int GetPageCount() const override { return 0; }
  int ThumbCount() const override { return 0; }
};

}  // namespace ac
