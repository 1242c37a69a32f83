#pragma once
// The order road's calls into the program's windows: the parameter refresh,
// the save, the login and composition dialogs, the browser and the main
// window's close. The road itself (editor/OrderRoad) has no widgets.
#include "editor/OrderRoad.h"
#include "ui/dialogs/LoginDlg.h"

#include <functional>

class CKeepsakeEditView;

namespace ac { struct StartupState; }

class CKeepsakeOrderHost : public ac::IOrderRoadHost, public ILoginEditor {
public:
  explicit CKeepsakeOrderHost(CKeepsakeEditView* view) : m_pView(view) {}

  ac::OrderRoad* m_pRoad = nullptr;    // the road it serves
  ac::StartupState* m_pApp = nullptr;  // the run parameters and the parameter address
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
  CKeepsakeEditView* m_pView;
};
