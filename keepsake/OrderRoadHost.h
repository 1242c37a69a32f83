#pragma once
// The order road's calls into the program's windows: the parameter refresh,
// the save, the login and composition dialogs, the browser and the main
// window's close. The road itself (editor/OrderRoad) has no widgets: it
// checks the photos and prepares the composition job, which the host only
// shows in the composition window. The host works on the editing session and
// stands over the editor's window; what the outer view keeps (price list,
// plug-in link, run parameters) it asks through the editor view's owner
// interface.
#include "editor/OrderRoad.h"

#include <functional>

class QWidget;

namespace ac {
class EditSession;
class IEditViewOwner;
}  // namespace ac

class CKeepsakeOrderHost : public ac::IOrderRoadHost {
public:
  // parent: the editor's window (the dialogs' parent, repainted as the road
  // shows pages); owner: the outer view (null: none, as in tests).
  CKeepsakeOrderHost(QWidget* parent, ac::IEditViewOwner* owner) : m_pParent(parent), m_pOwner(owner) {}

  // The session the road runs in: made after this host, whose calls it takes.
  void SetSession(ac::EditSession& session);

  // Tests: the composition window is replaced (job → OK).
  std::function<bool(const ac::CompositionJob&)> m_runComposition;

  void SetRedraw(bool on) override;
  void ShowPage(CCartItem* page) override;
  bool IsAct() override;
  bool PluginRunning() override;
  void SendOrderDone() override;
  bool UpdateDefaultParam(ST_DEFAULT_PARAM& params) override;
  bool RefreshPriceList() override;
  QString OrderPrice() override;
  int SaveUserData() override;
  QString WorkName() override;
  bool Login(ILoginEditor& editor) override;
  ac::CompositionEnd ShowComposition(ac::CompositionJob job) override;
  void SendUploadFailed(int event) override;
  // The editor's measurement of the text on its page (a text past the edge stops the order).
  bool TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) override;
  void SetOrderSent() override { m_bOrderSent = true; }
  void CloseProgram() override;

  bool m_bOrderSent = false;

private:
  ac::EditSession& Session() const { return *m_pSession; }

  QWidget* m_pParent;
  ac::IEditViewOwner* m_pOwner;
  ac::EditSession* m_pSession = nullptr;
};
