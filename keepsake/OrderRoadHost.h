#pragma once
// The order road's calls into the program's windows: the parameter refresh,
// the save, the login and composition dialogs, the browser and the main
// window's close. The road itself (editor/OrderRoad) has no widgets. The host
// works on the editing session and stands over the editor's window; what the
// outer view keeps (price list, plug-in link, run parameters, the work's
// name) it asks through the editor view's owner interface.
#include "editor/OrderRoad.h"
#include "ui/dialogs/LoginDlg.h"

#include <functional>

class QWidget;

namespace ac {
class EditSession;
class IEditViewOwner;
}  // namespace ac

class CKeepsakeOrderHost : public ac::IOrderRoadHost, public ILoginEditor {
public:
  // parent: the editor's window (the dialogs' parent, repainted as the road
  // shows pages); owner: the outer view (null: none, as in tests).
  CKeepsakeOrderHost(QWidget* parent, ac::IEditViewOwner* owner) : m_pParent(parent), m_pOwner(owner) {}

  // The session the road runs in: made after this host, whose calls it takes.
  void SetSession(ac::EditSession& session);

  ac::OrderRoad* m_pRoad = nullptr;  // the road it serves (the session's)
  // Tests: the composition dialog is replaced (folder → OK).
  std::function<bool(const QString&)> m_runComposition;

  void EndTextEditing() override;
  void SetRedraw(bool on) override;
  void ShowPage(CCartItem* page) override;
  bool IsAct() override;
  bool PluginRunning() override;
  void SendOrderDone() override;
  bool UpdateDefaultParam() override;
  int SaveUserData() override;
  bool Login() override;
  bool RunComposition(const QString& folder) override;
  // The editor's measurement of the text on its page (a text past the edge stops the order).
  bool TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) override;
  void SetOrderSent() override { m_bOrderSent = true; }
  void CloseProgram() override;

  // ILoginEditor
  ST_DEFAULT_PARAM* DefaultParam() override;
  void SetLoginFlag(int login) override { m_bLogin = login; }
  void SetBasketURL(const QString& url) override;

  bool m_bOrderSent = false;
  int m_bLogin = 0;

private:
  ac::EditSession& Session() const { return *m_pSession; }

  QWidget* m_pParent;
  ac::IEditViewOwner* m_pOwner;
  ac::EditSession* m_pSession = nullptr;
};
