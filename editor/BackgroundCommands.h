#pragma once
// What the background panel calls on the album editor: a background picture
// or colour on a half of the current page or on every page.
#include "editor/EditorQueries.h"
#include "platform/Rect.h"

#include <QString>

namespace ac {

class IBackgroundCommands : public virtual IEditorQueries {
public:
  // page null: every page. left 1 the left half, 0 the right half. The path
  // names an existing local picture.
  virtual void SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) = 0;
  virtual void SetBackGroundColor(int left, COLORREF colour, int all) = 0;
};

// The background panel's commands of no editor: every call does nothing.
class NoBackgroundCommands : public IBackgroundCommands, public virtual NoEditorQueries {
public:
  void SetBackGroundImage(CCartItem* /*page*/, int /*left*/, const QString& /*path*/, int /*wrap*/) override {}
  void SetBackGroundColor(int /*left*/, COLORREF /*colour*/, int /*all*/) override {}
};

}  // namespace ac
