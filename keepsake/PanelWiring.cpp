/*
 * Connects panels to the editor by finding a widget's concrete class with qobject_cast and calling
 * that class's own setter; a widget of another class falls through untouched. The frame panel is
 * given a maker instead, which asks for the masks only when it is called and then builds the mask
 * page on them.
 */
#include "keepsake/PanelWiring.h"

#include "editor/EditSession.h"
#include "panels/BgPanel.h"
#include "panels/FramePanel.h"
#include "panels/FrameSubViewMask.h"
#include "panels/LayoutPanel.h"
#include "panels/PagePanel.h"
#include "panels/PanelCommon.h"
#include "panels/PhotoEditPanel.h"
#include "panels/PhotoSelectPanel.h"
#include "panels/StampPanel.h"
#include "panels/TextPanel.h"
#include "services/net/Connectivity.h"
#include "services/xml/DefaultParam.h"

namespace ac {

namespace {

// The mask page as the frame panel sets the selected photo's outline on it.
class FrameMaskPage : public CFrameSubViewMask, public IFrameMaskPage {
public:
  using CFrameSubViewMask::CFrameSubViewMask;
  using CFrameSubViewMask::SetLineInfo;
  // This overload alone would hide the base's SetLineInfo by name; the using-declaration above
  // keeps that one callable, and the last line reaches it with the filled struct.
  void SetLineInfo(float width, float spacing, COLORREF colour, int style, int position) override {
    OutlineValues v;
    v.lineStyle = style;
    v.linePos = position;
    v.lineColor = colour;
    v.lineDepth = width;
    v.linePadding = spacing;
    SetLineInfo(v);  // held within the outline bounds there
  }
};

}  // namespace

void SetPanelEditCommands(QWidget* panel, EditSession* session) {
  if (auto* p = qobject_cast<CSubViewPage*>(panel)) p->SetEditCommands(session);
  else if (auto* p = qobject_cast<CSubViewLayout*>(panel)) p->SetEditCommands(session);
  else if (auto* p = qobject_cast<CSubViewPhotoSelect*>(panel)) p->SetEditCommands(session);
  else if (auto* p = qobject_cast<CSubViewPhotoEdit*>(panel)) p->SetEditCommands(session);
  else if (auto* p = qobject_cast<CSubViewStamp*>(panel)) p->SetEditCommands(session);
  else if (auto* p = qobject_cast<CSubViewTextEdit*>(panel)) p->SetEditCommands(session);
  else if (auto* p = qobject_cast<CSubViewBg*>(panel)) {
    // Read before the commands are set. A panel that already has groups is not initialised again,
    // while one still empty gets another try at the next call with a session that has parameters.
    const bool first = p->Groups().empty();
    p->SetEditCommands(session);
    if (first && session && session->DefaultParam()) p->OnInitialUpdate();
  }
}

void WirePhotoPanel(QWidget* panel, IPhotoPlacer* placer) {
  auto* select = qobject_cast<CSubViewPhotoSelect*>(panel);
  if (!select || !placer) return;
  select->SetPhotoPlacer(placer);
}

void WireFramePanel(QWidget* panel, std::function<FrameMaskSource()> source) {
  auto* framePanel = qobject_cast<CSubViewFrame*>(panel);
  if (!framePanel) return;
  framePanel->SetSubPageMaker([source = std::move(source)](int index, QWidget* panel) -> QWidget* {
    // Asked anew at each call, so the page gets the masks of that moment; a null source ends like
    // one without masks, in nullptr below.
    const FrameMaskSource editor = source ? source() : FrameMaskSource{};
    auto* frame = qobject_cast<CSubViewFrame*>(panel);
    if (index != 0 || !editor.masks || !frame) return nullptr;
    // Runs when the page asks for the scope, not now, so a later change on the panel counts. All
    // pages wins over spread, and with neither set the scope is Selected.
    auto scope = [frame] {
      return frame->ScopeAllPages() ? ApplyScope::AllPages : frame->ScopeSpread() ? ApplyScope::Spread
                                                                                  : ApplyScope::Selected;
    };
    auto* page = new FrameMaskPage(panel, editor.masks, scope);
    page->SetPanelLayout(PanelVertical() ? 1 : 0);
    const ST_DEFAULT_PARAM* param = editor.param;
    page->GetMaskData(InternetConnected() != 0, param ? param->m_strURL_Mask : QString());
    return page;
  });
}

void ArmPhotoPanelTimer(QWidget* panel, int id) {
  if (auto* select = qobject_cast<CSubViewPhotoSelect*>(panel)) select->ArmTimer(id);
}

}  // namespace ac
