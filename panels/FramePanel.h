#pragma once
// CSubViewFrame: the frame panel. It hosts the mask sub-page (mask shapes
// and the photo's outline) and holds the two scope boxes that say to which
// photos a mask or outline applies: the selected photo, every photo of the
// spread, or every photo of the album.
#include "platform/Rect.h"
#include "ui/skin/SkinView.h"

#include <array>
#include <functional>

class CImageObj;
class CxSkinButton;
class QCheckBox;

namespace ac {

// What the frame panel sets on its mask sub-page when the selection
// changes: the selected photo's outline.
class IFrameMaskPage {
public:
  virtual ~IFrameMaskPage() = default;
  virtual void SetLineInfo(float width, float spacing, COLORREF colour, int style, int position) = 0;
};

// Makes a sub-page of the frame panel (index 0 the mask page, 1 the shadow
// page) as a child of the panel; null leaves the panel its empty page.
using FrameSubPageMaker = std::function<QWidget*(int index, QWidget* panel)>;

}  // namespace ac

class CSubViewFrame : public CxSkinView {
  Q_OBJECT
public:
  explicit CSubViewFrame(QWidget* parent = nullptr);
  ~CSubViewFrame() override;

  // Who makes the sub-pages (the mask page over the editor's masks); until
  // one is given the panel shows empty pages, and an empty page made before
  // gives way to the maker's page.
  void SetSubPageMaker(ac::FrameSubPageMaker maker);
  // The sub-page of index 0 or 1, made when first asked for; null otherwise.
  QWidget* CreateSubView(int index);
  void SwitchView(int index);
  QWidget* GetSubView();
  // Shows the object's outline in the mask sub-page.
  void SetLineInfo(const CImageObj* obj);

  // The scope the mask sub-page reads.
  bool ScopeAllPages() const;
  bool ScopeSpread() const;
  QCheckBox* SpreadCheck() const { return m_chkSpread; }
  QCheckBox* AllCheck() const { return m_chkAll; }
  int CurrentSubView() const { return m_nCurSubView; }

  void RecalcLayout();

protected:
  void OnDraw(QPainter& p) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int m_nCurSubView = 0;
  std::array<QWidget*, 2> m_pSubViews{};
  std::array<bool, 2> m_bEmptyPage{};  // the sub-page is the empty stand-in
  ac::FrameSubPageMaker m_maker;
  QCheckBox* m_chkSpread = nullptr;
  QCheckBox* m_chkAll = nullptr;
  std::array<CxSkinButton*, 2> m_btnPages{};
};
