#pragma once
// What the album editor gives the page model beyond its zooms: the progress
// window, the book's page sizes and the cancel request of an order's
// composition. The page model records no undo steps: operations that the
// editor must be able to undo report their changes (CCartItem::ReplaceTemplate).
// The editor implements IPageEditor; tests fill CPageEditorData.
#include "model/page/EditorView.h"
#include "model/page/ObjControl.h"
#include "platform/Rect.h"

#include <QSize>
#include <QString>

#include <vector>

class CCartItem;

// Message a progress window gets before each object and background is drawn.
inline constexpr unsigned kWmUserDrawStep = 0x0400 + 33;

// Drawing flags of a page.
inline constexpr int DRAW_EDIT = 0x1;         // the edit screen: broken objects never stop the page
inline constexpr int DRAW_COMPOSITION = 0x2;  // output for an order: the first failure ends the page
inline constexpr int DRAW_PROGRESS = 0x4;     // a progress window is stepped between layers
inline constexpr int DRAW_ZOOM1 = 0x10;       // the painter is at zoom 1

// The progress window of a long drawing (composition, page loading).
class IProgressWindow {
public:
  virtual ~IProgressWindow() = default;
  // Mode 0 advances the bar by one, mode 1 sets it to value.
  virtual void Step(int mode, int value) = 0;
  // A message sent to the window (kWmUserDrawStep).
  virtual void Notify(unsigned message) = 0;
};

class IPageEditor : public IEditorView {
public:
  // The outer view's progress window: open with two texts and a step count,
  // step (mode 0 advance, 1 reset), close.
  virtual void ShowProgress(const QString& title, const QString& text, int count) = 0;
  virtual void StepProgress(int mode) = 0;
  virtual void CloseProgress() = 0;
  // The book's page size and, for hard covers, the front cover's size (page pixels).
  virtual QSize GetPageSize() const = 0;
  virtual QSize GetCoverSize() const = 0;
  // True once the user asked to cancel the order being composed.
  virtual bool IsCancelRequested() const = 0;
};

// Plain values behind the interface; progress calls are kept in order.
class CPageEditorData : public IPageEditor {
public:
  float m_fZoom = 1.0f;
  BookSettings m_BookSettings;
  CObjControl* m_pEditLayout = nullptr;
  QSize m_PageSize;
  QSize m_CoverSize;
  bool m_bCancel = false;
  std::vector<QString> m_Progress;  // "show title|text|count", "step N", "close"

  float GetZoom() const override { return m_fZoom; }
  float GetFitZoom() const override { return m_fZoom; }
  float GetRequestZoom() const override { return m_fZoom; }
  const BookSettings& GetBookSettings() const override { return m_BookSettings; }
  CObjControl* GetEditLayout() const override { return m_pEditLayout; }
  const CObjControl* GetInPlaceText() const override { return nullptr; }
  void ShowProgress(const QString& title, const QString& text, int count) override {
    m_Progress.push_back(QStringLiteral("show %1|%2|%3").arg(title, text).arg(count));
  }
  void StepProgress(int mode) override { m_Progress.push_back(QStringLiteral("step %1").arg(mode)); }
  void CloseProgress() override { m_Progress.push_back(QStringLiteral("close")); }
  QSize GetPageSize() const override { return m_PageSize; }
  QSize GetCoverSize() const override { return m_CoverSize; }
  bool IsCancelRequested() const override { return m_bCancel; }
};
