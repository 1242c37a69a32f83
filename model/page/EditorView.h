#pragma once
// What the album editor holds that the page model reads: its zooms, the book
// settings and the object being edited. The editor implements IEditorView;
// tests (and code that draws without a view) use CEditorViewData.
class CObjControl;

// The book the editor works on.
struct BookSettings {
  int nBookType = 0;
  int nCoverType = 0;
};

class IEditorView {
public:
  virtual ~IEditorView() = default;
  // Page pixels to screen pixels, at most 1.0.
  virtual float GetZoom() const = 0;
  // The zoom at which the whole page fits the window; the zoom never goes below it.
  virtual float GetFitZoom() const = 0;
  // The zoom last asked for by the user (equals GetZoom except while zoomed in
  // beyond the fitted page).
  virtual float GetRequestZoom() const = 0;
  virtual const BookSettings& GetBookSettings() const = 0;
  // The page object being edited, or null.
  virtual CObjControl* GetEditLayout() const = 0;
  // The text under the open in-place text editor (the editor shows it, the
  // page leaves it out), or null.
  virtual const CObjControl* GetInPlaceText() const = 0;
};

// Plain values behind the interface.
class CEditorViewData : public IEditorView {
public:
  float m_fZoom = 1.0f;
  float m_fFitZoom = 1.0f;
  float m_fRequestZoom = 1.0f;
  BookSettings m_BookSettings;
  CObjControl* m_pEditLayout = nullptr;

  float GetZoom() const override { return m_fZoom; }
  float GetFitZoom() const override { return m_fFitZoom; }
  float GetRequestZoom() const override { return m_fRequestZoom; }
  const BookSettings& GetBookSettings() const override { return m_BookSettings; }
  CObjControl* GetEditLayout() const override { return m_pEditLayout; }
  const CObjControl* GetInPlaceText() const override { return nullptr; }  // no in-place editor here
};

// The page zoom of a view; 1 where there is no view.
inline float PageZoom(const IEditorView* view) { return view ? view->GetZoom() : 1.0f; }
