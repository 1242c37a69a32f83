#pragma once
// The text layer of a page: the page's text objects and the spine title drawn
// through the rich-text engine, with their shadow, the out-of-area warning and
// the empty-title placeholder; and the editor's text measurement.
#include "RichEditCtrlEx.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

// A page rectangle {left, top, right, bottom}, right and bottom excluded.
struct TextRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const TextRect&) const = default;
};

// What the text layer reads and writes of a text object.
class ITextItem {
public:
  virtual ~ITextItem() = default;
  virtual QString GetRTF() const = 0;         // the rich text; empty: not drawn
  virtual TextRect GetTextRect() const = 0;   // unrotated, page pixels
  virtual float GetAngle() const = 0;         // degrees, clockwise about the rectangle's centre
  virtual void SetAngle(float angle) = 0;
  virtual bool GetShadow() const = 0;
  virtual bool GetExtend() const = 0;         // each line measured and drawn by itself
  virtual void SetMinSize(int width, int height) = 0;
};

// A plain text item (the title's temporary copy, tests).
class TextItem : public ITextItem {
public:
  TextItem() = default;
  explicit TextItem(const ITextItem& o)
      : m_strRTF(o.GetRTF()), m_rtText(o.GetTextRect()), m_fAngle(o.GetAngle()), m_bShadow(o.GetShadow()),
        m_bExtend(o.GetExtend()) {}
  QString GetRTF() const override { return m_strRTF; }
  TextRect GetTextRect() const override { return m_rtText; }
  float GetAngle() const override { return m_fAngle; }
  void SetAngle(float a) override { m_fAngle = a; }
  bool GetShadow() const override { return m_bShadow; }
  bool GetExtend() const override { return m_bExtend; }
  void SetMinSize(int w, int h) override { m_nMinWidth = w, m_nMinHeight = h; }

  QString m_strRTF;
  TextRect m_rtText;
  float m_fAngle = 0;
  bool m_bShadow = false;
  bool m_bExtend = true;
  int m_nMinWidth = 0, m_nMinHeight = 0;
};

// Bleed margins of a page at zoom 1 (left, top, right, bottom), as the book
// geometry gives them for the book type, page kind and cover type.
struct BleedMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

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
  BleedMargins bleed;
  float fitZoom = 1.0f;  // the zoom at which the whole page fits the window
  // Looks up a picture by its resource name; unset or empty: a drawn stand-in.
  std::function<QImage(const QString&)> picture;
};

// The RTF shown on the edit screen for an empty spine title.
extern const char16_t kTitlePlaceholderRtf[];

// The editor's text measurement: loads the text into the engine and measures
// it (line by line for Extend texts, storing the first measurement as the
// text's smallest size) into *extent. Returns whether it fits: with strict,
// whether the extent lies inside area; otherwise whether the extent turned by
// the text's angle lies inside area less the bleed margins of the page. An
// empty area or an empty text gives true.
bool CalcTextRect(CRichEditCtrlEx& engine, ITextItem& text, int pageKind, const BleedMargins& bleed, bool strict,
                  const TextRect& area, TextRect* extent);

// The page's texts in list order. selected is skipped while the in-place editor
// shows it or it is being dragged (selection mode 4). Returns the last render's result.
int DrawTextObjList(const std::vector<ITextItem*>& texts, QPainter* dc, int W, int H, CRichEditCtrlEx* engine,
                    const TextLayerContext& ctx, int flags, const ITextItem* selected, bool editorVisible,
                    int selectionMode);
// The spine title of a front cover in the area (x, y, w, h), turned by 90 degrees.
int DrawTitle(ITextItem* title, CRichEditCtrlEx* engine, QPainter* dc, const TextLayerContext& ctx, int flags,
              float x, float y, float w, float h);
// A grey copy of the loaded text 0.54 / fitZoom pixels right and below.
int DrawTextShadow(CRichEditCtrlEx* engine, const ITextItem* text, QPainter* dc, float fitZoom, float x, float y,
                   float w, float h);
void DrawTextWarning(QPainter* dc, const TextLayerContext& ctx, float angle, float x, float y, float w, float h);
void DrawTitleWarning(QPainter* dc, const TextLayerContext& ctx, float x, float y, float w, float h);
