#pragma once
// What the album editor gives the page model beyond its zooms: the undo
// recorder, the progress window, the book's page sizes and the cancel request
// of an order's composition. The editor implements IPageEditor; tests fill
// CPageEditorData.
#include "model/page/EditorView.h"
#include "model/page/ObjControl.h"
#include "platform/Rect.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class CCartItem;

// Undo action kinds the page unit records.
inline constexpr int ACTION_OBJECT_CHANGED = 5;   // pSaved holds the object's record before the change
inline constexpr int ACTION_OBJECT_REMOVED = 17;  // pOwned holds the object taken off the page
inline constexpr int ACTION_OBJECT_ADDED = 18;    // pObj was added to the page

// Every undo action kind of the editor. State kinds (2-10, 19, 20, 21) keep
// the object's record from before the change: the caller passes the live
// object as pObj and either its own copy as pSaved or none (the recorder then
// copies pObj as it is, so record before changing). Add kinds pass the new
// object on the page as pObj; remove kinds pass the object taken off the page
// as pOwned. Page kinds pass the page; ACTION_DELETE_PAGE takes the page out
// of the album into the action. ACTION_ZORDER passes the moved object as pObj
// and the object it followed before as pPrev (null: it was first).
inline constexpr int ACTION_MOVE = 2;
inline constexpr int ACTION_ROTATE = 3;
inline constexpr int ACTION_FLIP = 4;
inline constexpr int ACTION_RESIZE = 5;
inline constexpr int ACTION_CORRECT = 6;
inline constexpr int ACTION_FRAME = 7;
inline constexpr int ACTION_TEXT = 8;
inline constexpr int ACTION_MOVE_PICTURE = 9;
inline constexpr int ACTION_CROP = 10;
inline constexpr int ACTION_DELETE_PAGE = 11;
inline constexpr int ACTION_INSERT_PAGE = 12;
inline constexpr int ACTION_DELETE_TEXT = 13;
inline constexpr int ACTION_ADD_TEXT = 14;
inline constexpr int ACTION_DELETE_CLIPART = 15;
inline constexpr int ACTION_ADD_CLIPART = 16;
inline constexpr int ACTION_DELETE_IMAGE = 17;
inline constexpr int ACTION_ADD_IMAGE = 18;
inline constexpr int ACTION_CLEAR_PHOTO = 19;
inline constexpr int ACTION_SET_PHOTO = 20;
inline constexpr int ACTION_BACKGROUND = 21;
inline constexpr int ACTION_REPLACE_LAYOUT = 22;
inline constexpr int ACTION_SAVED = 23;
inline constexpr int ACTION_MOVE_PAGE_REMOVE = 24;
inline constexpr int ACTION_MOVE_PAGE_INSERT = 25;
inline constexpr int ACTION_ZORDER = 26;
inline constexpr int ACTION_ADD_QRCODE = 27;
inline constexpr int ACTION_DELETE_QRCODE = 28;

// Message a progress window gets before each object and background is drawn.
inline constexpr unsigned kWmUserDrawStep = 0x0400 + 33;

// Drawing flags of a page.
inline constexpr int DRAW_EDIT = 0x1;         // the edit screen: broken objects never stop the page
inline constexpr int DRAW_COMPOSITION = 0x2;  // output for an order: the first failure ends the page
inline constexpr int DRAW_PROGRESS = 0x4;     // a progress window is stepped between layers
inline constexpr int DRAW_ZOOM1 = 0x10;       // the painter is at zoom 1

// One recorded change.
struct PageAction {
  int nAction = 0;
  CCartItem* pPage = nullptr;
  CObjControl* pObj = nullptr;               // the object the action is about
  std::unique_ptr<CObjControl> pSaved;       // earlier record (kind 5)
  std::unique_ptr<CObjControl> pOwned;       // the removed object itself (kind 17)
  bool bGroupFirst = false;                  // first action of one user step
  // Added for the undo engine (see the kinds above).
  int nIndex = -1;                           // page kinds: thumbnail index; -1 lets the recorder look it up
  CObjControl* pPrev = nullptr;              // ACTION_ZORDER: the object pObj followed before
};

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
  // Records one undo action; 1 when kept.
  virtual int AddAction(PageAction action) = 0;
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

// Plain values behind the interface; actions and progress calls are kept in order.
class CPageEditorData : public IPageEditor {
public:
  float m_fZoom = 1.0f;
  BookSettings m_BookSettings;
  CObjControl* m_pEditLayout = nullptr;
  QSize m_PageSize;
  QSize m_CoverSize;
  bool m_bCancel = false;
  std::vector<PageAction> m_Undo;
  std::vector<QString> m_Progress;  // "show title|text|count", "step N", "close"

  float GetZoom() const override { return m_fZoom; }
  float GetFitZoom() const override { return m_fZoom; }
  float GetRequestZoom() const override { return m_fZoom; }
  const BookSettings& GetBookSettings() const override { return m_BookSettings; }
  CObjControl* GetEditLayout() const override { return m_pEditLayout; }
  const CObjControl* GetInPlaceText() const override { return nullptr; }
  int AddAction(PageAction action) override {
    m_Undo.push_back(std::move(action));
    return 1;
  }
  void ShowProgress(const QString& title, const QString& text, int count) override {
    m_Progress.push_back(QStringLiteral("show %1|%2|%3").arg(title, text).arg(count));
  }
  void StepProgress(int mode) override { m_Progress.push_back(QStringLiteral("step %1").arg(mode)); }
  void CloseProgress() override { m_Progress.push_back(QStringLiteral("close")); }
  QSize GetPageSize() const override { return m_PageSize; }
  QSize GetCoverSize() const override { return m_CoverSize; }
  bool IsCancelRequested() const override { return m_bCancel; }
};
