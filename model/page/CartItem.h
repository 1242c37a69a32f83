#pragma once
// One page unit of an album: the front cover spread with the spine, an inside
// cover, or a spread of two facing pages. It owns its objects in four lists
// whose order is the drawing order, two backgrounds (left and right half), the
// spine title, and the snap context the editor's dragging works with.
#include "model/page/ImageObj.h"
#include "model/page/PageEditor.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"

#include <QString>

#include <memory>
#include <vector>

struct ST_XML_PAGEDATA;
struct ST_XML_IMAGEDATA;
struct ST_XML_TEXTDATA;
struct ST_XML_QRCODEDATA;
class IWorkCopies;

// m_PageType
inline constexpr int PAGETYPE_SPREAD = 0;
inline constexpr int PAGETYPE_FRONT_COVER = 1;
inline constexpr int PAGETYPE_INSIDE_FRONT = 2;
inline constexpr int PAGETYPE_INSIDE_BACK = 3;

// The spine title always stands turned by a quarter.
inline constexpr float kTitleAngle = 90.0f;

// The page's snap state; the editor's dragging reads and writes it.
struct SnapContext {
  int m_nSnapStep = 10;   // grid step, page pixels
  int m_nSnapReach = 0;   // reach of the snapping
  std::vector<CObjControl*> m_arrObjects;  // snap targets, each once
  int m_nDragIndex = 0;
  RECT* m_prtDrag = nullptr;  // the dragged object's rectangle
  bool m_bDragging = false;
  RECT m_rtSnapLines;         // x left, y top, x right, y bottom of the shown guide lines (0 none)

  void AddObject(CObjControl* obj);     // appended unless already present
  void RemoveObject(CObjControl* obj);  // the first equal pointer
  void RemoveAll();
  void Free();
  bool Contains(const CObjControl* obj) const;
};

using ImageObjList = std::vector<std::unique_ptr<CImageObj>>;
using TextObjList = std::vector<std::unique_ptr<CTextObj>>;
using QRCodeObjList = std::vector<std::unique_ptr<CQRCodeObj>>;

// One change a page operation made to its objects (a layout replacement).
// The page model only reports it; recording it for undo is the editor's.
struct PageObjectChange {
  enum Kind { Changed, Removed, Added };
  Kind kind = Changed;
  CObjControl* obj = nullptr;             // the object on the page (Changed, Added)
  std::unique_ptr<CObjControl> saved;     // Changed: the object's record before
  std::unique_ptr<CObjControl> taken;     // Removed: the object taken off the page
  int position = -1;                      // Removed: its place in its list before
};

// An album file's picture record into a photo, clip art or background: every
// value of the record, and the path of its file name below folder (refused
// names and an empty folder give none; an empty photo frame gets its pattern).
void SetImageRecord(CImageObj& obj, const ST_XML_IMAGEDATA& r, const QString& folder);
// An album file's QR-code record as a QR-code object with its symbol.
std::unique_ptr<CQRCodeObj> QRCodeFromRecord(const ST_XML_QRCODEDATA& r);

class CCartItem {
public:
  explicit CCartItem(IPageEditor* owner);
  ~CCartItem();
  CCartItem(const CCartItem&) = delete;
  CCartItem& operator=(const CCartItem&) = delete;

  IPageEditor* m_pOwner = nullptr;
  CObjControl m_Guide[2];  // snap guides: the page's centre line and, on a front cover, the spine
  SnapContext m_SnapContext;
  int m_PageType = PAGETYPE_SPREAD;
  int m_nSpineWidthOrg = 0;   // spine width for output
  int m_nSpineWidthEdit = 0;  // spine width for the edit screen
  CTextObj m_Title;              // the spine title
  ImageObjList m_ImageObjList;   // photos and photo frames
  ImageObjList m_ClipArtList;    // clip art and stamps
  TextObjList m_TextObjList;
  QRCodeObjList m_QRCodeList;
  CImageObj m_LeftBg;
  CImageObj m_RightBg;
  // Where the editor's next paste of a copied object goes on this page: its
  // step from the corner the object is laid at for the page's book (page
  // pixels; 0, 0 unset: at that corner), so that a page converted to another
  // book keeps it. It counts for the copy numbered m_nPasteCopy only (0: none).
  POINT m_ptPaste;
  unsigned m_nPasteCopy = 0;

  // ---- objects -----------------------------------------------------------
  // Appends the object to its list (text, QR code, clip art or photo) and to
  // the snap context; returns it, or null when it fits no list (then freed).
  CObjControl* AddObject(std::unique_ptr<CObjControl> obj);
  // Takes the object off its list and out of the snap context; a guide only
  // leaves the snap context. The object goes to *taken (destroyed when taken
  // is null). 0 for a null object.
  int RemoveObject(CObjControl* obj, std::unique_ptr<CObjControl>* taken = nullptr);
  // The object's place in its own list (0 first drawn), -1 when not on the page.
  int PositionOf(const CObjControl* obj) const;
  // AddObject at a place in its list (clamped; -1 appends): an object taken
  // off and put back keeps its place in the drawing order.
  CObjControl* AddObjectAt(std::unique_ptr<CObjControl> obj, int position);
  template <class List>
  int AddListToSnapContext(const List* list);
  template <class List>
  int RemoveListFromSnapContext(const List* list);
  // Drops the objects of the list; their picture files stay where they are.
  void DeleteImageObjList(ImageObjList& list);
  void DeleteQRCodeObjList(QRCodeObjList& list);
  void DeleteTextObjList(TextObjList& list);

  // ---- backgrounds ---------------------------------------------------------
  int SetBgImage(const QString& path, int drawType, int width, int height, const RECT& frame, bool left);
  int SetBgColor(bool left, COLORREF color);

  // ---- page operations -----------------------------------------------------
  // Copies the objects and backgrounds of other onto this page; its photos
  // get work copies of their own from copies (without: empty frames).
  int CopyFrom(const CCartItem* other, IWorkCopies* copies);
  int AddDefaultImageObj(int width, int height);
  int ReplaceObjPath(const QString& workFolder);
  // Loads the pictures of the page's objects for the edit screen (the page
  // becomes the shown one). A photo whose file files says is missing, or a
  // photo, clip art or background whose file cannot be read, stays as it is
  // and is shown as missing (m_state): all are reported together
  // (ac::ReportPictureStates; the editor tells each file once as it
  // stands, whichever road met it first), and tried again each time the
  // page is shown. 0 only when a picture was read but its screen copy could
  // not be built.
  int AllocatedImageMemory(IWorkCopies& files);
  int FreeImageMemory();
  // Whether object 2 lies entirely inside object 1 (corners of 2 clamped to the page).
  static int IntersectObject(float angle1, float angle2, int width, int height, const RECT& rc1, const RECT& rc2);
  int ReorderImageObj(CImageObj* obj, int width, int height);
  int IsOnObjectHandle(int width, int height, float zoom, const RECT& area, POINT pt) const;
  // Sets the two snap guides for a page of width x height with a spine of
  // spine pixels, as the editor does each time it draws the page.
  void SetSnapGuides(int width, int height, int spine);

  // ---- layouts and themes --------------------------------------------------
  // Rearranges the photo frames to the layout. What changed is appended to
  // *changes (when given) in the order it happened, so that the editor can
  // record it for undo or put it back. The layout's rectangles are taken as
  // the service gives them (an edge near the trim taken to the page's
  // edge): the editor checks the page laid as it checks a saved work's
  // (ac::CheckPageObjects) before the photos are fitted (ResetImage).
  int ReplaceTemplate(const ST_XML_PAGEDATA* layout, std::vector<PageObjectChange>* changes = nullptr);
  // Lays the model album's page record over the page, keeping its photos.
  // The record's rectangles and mask windows are taken as the theme gives
  // them: the editor checks the page laid as it checks a saved work's
  // (ac::CheckPageObjects).
  int ReplaceTheme(const ST_XML_PAGEDATA* theme, int left, int top, int right, int bottom);
  int ResetImage(int width, int height);

  // ---- page records ----------------------------------------------------------
  // The page's records as the album editor keeps them after a save.
  static int GetPageData(ST_XML_PAGEDATA* record, const CCartItem* page);
  static int GetTextData(const CTextObj* text, ST_XML_TEXTDATA* record);
  static int GetTextDataList(const TextObjList* list, std::vector<std::unique_ptr<ST_XML_TEXTDATA>>* records);
  // Every value the album file holds of the page (for the album writer).
  int GetSavePageData(ST_XML_PAGEDATA* record) const;

  // ---- drawing (reads the page only) ---------------------------------------------
  // What one half's background colour covers on a page of width x height
  // drawn with flags: the two halves meet at the spine and cover the whole
  // page but for the last column of an odd remainder.
  RECT BgColorRect(bool left, int flags, int width, int height) const;
  // Where a background picture lies on a page of width x height drawn with
  // flags: tiles cover the half, a stretched picture keeps its proportions at
  // the page's height and meets the other half at the middle.
  RECT BgPictureRect(bool left, int flags, int width, int height) const;
  // The spine width for the drawing flags.
  int SpineWidth(int flags) const { return (flags & DRAW_EDIT) ? m_nSpineWidthEdit : m_nSpineWidthOrg; }

private:
  ImageObjList* ListFor(const CObjControl* obj);
};

int GetQRCodeDataList(const QRCodeObjList* list, std::vector<std::unique_ptr<ST_XML_QRCODEDATA>>* records);
int GetImageDataList(const ImageObjList* list, std::vector<std::unique_ptr<ST_XML_IMAGEDATA>>* records);
int GetBgData(ST_XML_IMAGEDATA* record, const CImageObj* bg);

// The QR placeholder of an inside back cover: its picture and rectangle.
struct QRPlaceholder {
  const char* name;
  RECT rect;
};
QRPlaceholder GetQRPlaceholder(int width, int height);

template <class List>
int CCartItem::AddListToSnapContext(const List* list) {
  if (!list) return 0;
  for (const auto& obj : *list) m_SnapContext.AddObject(obj.get());
  return 1;
}

template <class List>
int CCartItem::RemoveListFromSnapContext(const List* list) {
  if (!list) return 0;
  for (const auto& obj : *list) m_SnapContext.RemoveObject(obj.get());
  return 1;
}
