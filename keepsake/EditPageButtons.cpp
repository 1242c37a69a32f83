/*
 * Builds two skinned buttons whose clicks go straight to the session's page turning. Position,
 * visibility and enabled state all come from the caller through Place, which also swaps the skin
 * set when the form changes.
 */
#include "keepsake/EditPageButtons.h"

#include "editor/EditCommandIds.h"
#include "editor/EditSession.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

CEditPageButtons::CEditPageButtons(QWidget* view, ac::EditSession& session)
    : m_prev(new CxSkinButton(view)), m_next(new CxSkinButton(view)) {
  m_prev->setObjectName(QStringLiteral("PrevPage"));
  m_next->setObjectName(QStringLiteral("NextPage"));
  // Matches the initial m_navigatorSkins, so a first Place in the arrow form finds the skins
  // already loaded.
  UseSkins(false);
  m_prev->setToolTip(LoadFormatString(215));
  m_next->setToolTip(LoadFormatString(216));
  m_prev->hide();
  m_next->hide();
  // The view is the connection's context, so the connection ends with it; the session is captured
  // by reference and must outlive the clicks.
  QObject::connect(m_prev, &QAbstractButton::clicked, view, [&session] { session.TurnPage(ac::kCmdPreviousPage); });
  QObject::connect(m_next, &QAbstractButton::clicked, view, [&session] { session.TurnPage(ac::kCmdNextPage); });
}

void CEditPageButtons::UseSkins(bool navigator) {
  m_navigatorSkins = navigator;
  if (navigator) {
    m_prev->SetSkin(560, 559, 561, 558, 0, 1, 4);
    m_next->SetSkin(548, 547, 549, 546, 0, 1, 4);
  } else {
    m_prev->SetSkin(972, 973, 973, 0, 0, 1, 4);
    m_next->SetSkin(970, 971, 971, 0, 0, 1, 4);
  }
}

void CEditPageButtons::Place(const ac::PageButtonPlaces& places) {
  if (places.navigator != m_navigatorSkins) UseSkins(places.navigator);
  m_prev->setGeometry(places.prev);
  m_next->setGeometry(places.next);
  m_prev->setVisible(places.prevShown);
  m_next->setVisible(places.nextShown);
  m_prev->setEnabled(places.prevEnabled);
  m_next->setEnabled(places.nextEnabled);
}
