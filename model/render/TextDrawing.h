#pragma once
// The text layer of a page: the page's text objects and the spine title drawn
// through the rich-text engine, with their shadow, the out-of-area warning and
// the empty-title placeholder; and the editor's text measurement.
#include "model/page/ObjControl.h"
#include "model/text/RichEditCtrlEx.h"
#include "platform/Rect.h"

#include <QString>
#include <vector>

class QPainter;

// Texts are page objects (CObjControl of kind OBJKIND_TEXT). The layer reads
// m_strRTF (empty: not drawn), m_rtText (unrotated), m_fAngle, m_bShadow and
// m_bExtend, and the measurement writes m_nMinWidth and m_nMinHeight. Drawing
// only reads the texts (its own measurements go to copies).
// Page kinds the text layer tells apart.
inline constexpr int kPageFrontCover = 1;
inline constexpr int kPageInsideFront = 2;
inline constexpr int kPageInsideBack = 3;

// Drawing flags.
inline constexpr int kDrawEdit = 1;
inline constexpr int kDrawComposition = 2;

// What the page and the editor give the text layer.
struct TextLayerContext {
  int pageKind = 0;
  RECT bleed;            // bleed margins of the page at zoom 1 (GetBleedRect)
  float fitZoom = 1.0f;  // the zoom at which the whole page fits the window
};

// The RTF shown on the edit screen for an empty spine title.
extern const char16_t kTitlePlaceholderRtf[];

// The editor's text measurement: loads the text into the engine and measures
// it (line by line for Extend texts, storing the first measurement as the
// text's smallest size) into *extent. Returns whether it fits: with strict,
// whether the extent lies inside area; otherwise whether the extent turned by
// the text's angle lies inside area less the bleed margins of the page. An
// empty area or an empty text gives true.
bool CalcTextRect(CRichEditCtrlEx& engine, CObjControl& text, int pageKind, const RECT& bleed, bool strict,
                  const RECT& area, RECT* extent);

// The page's texts in list order. selected is skipped while the in-place editor
// shows it or it is being dragged (selection mode 4). Returns the last render's result.
int DrawTextObjList(const std::vector<const CObjControl*>& texts, QPainter* dc, int W, int H, CRichEditCtrlEx* engine,
                    const TextLayerContext& ctx, int flags, const CObjControl* selected, bool editorVisible,
                    int selectionMode);
// The spine title of a front cover in the area (x, y, w, h), turned by 90
// degrees whatever the title's own angle.
int DrawTitle(const CObjControl* title, CRichEditCtrlEx* engine, QPainter* dc, const TextLayerContext& ctx, int flags,
              float x, float y, float w, float h);
// A grey copy of the loaded text 0.54 / fitZoom pixels right and below.
int DrawTextShadow(CRichEditCtrlEx* engine, const CObjControl* text, QPainter* dc, float fitZoom, float x, float y,
                   float w, float h);
// The edit screen's warning tags, each with its words of the string table
// beside it: a text that reaches into the cut band (tag at its top-left
// corner, turned with it), a spine title larger than its spine.
void DrawTextWarning(QPainter* dc, const TextLayerContext& ctx, float angle, float x, float y, float w, float h);
void DrawTitleWarning(QPainter* dc, const TextLayerContext& ctx, float x, float y, float w, float h);
