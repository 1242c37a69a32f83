#pragma once
// The editor window's two page buttons (previous and next page unit). They
// stand where ac::PlacePageButtons puts them: tall arrows beside the page,
// or, while the zoom navigator is up, small buttons at the bottom centre
// with their own skins. A click turns the editor to the page before or after.
#include "editor/PageButtons.h"

class CxSkinButton;
class QWidget;

namespace ac {
class EditSession;
}

class CEditPageButtons {
public:
  // The buttons are children of the editor window, hidden until placed.
  CEditPageButtons(QWidget* view, ac::EditSession& session);

  // Shows, enables and moves the buttons; their skins follow the form.
  void Place(const ac::PageButtonPlaces& places);
  CxSkinButton* Prev() const { return m_prev; }
  CxSkinButton* Next() const { return m_next; }

private:
  void UseSkins(bool navigator);
  CxSkinButton* m_prev;
  CxSkinButton* m_next;
  bool m_navigatorSkins = false;
};
