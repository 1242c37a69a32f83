/*
 * Turns key presses into editor commands and into changes of the selected object. The free
 * functions compute steps, areas and frames without touching the editor, and KeyEditor applies
 * their results. A key that changes a frame runs in a fixed order: keep a copy of the object,
 * change it, record the step if something differs, then mark the key as held. KeyUp relies on that
 * mark and on the recorded flag to settle the object and close the gesture, so a press must be
 * followed by its release.
 */
#include "editor/EditKeys.h"

#include "editor/EditCommandIds.h"
#include "editor/EditorState.h"
#include "editor/Recording.h"
#include "editor/commands/StateCommands.h"
#include "model/graphics/Geometry.h"
#include "services/catalog/BookGeometry.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace ac {

// The base is a distance on screen, divided by the zoom to get page pixels: 5 at zoom 0.5 moves
// 10. Ctrl wins over Shift. At zoom 4 the Ctrl step rounds to 0, so the minimum of 1 keeps the key
// working.
int ArrowStep(float zoom, bool ctrl, bool shift) {
  const int base = ctrl ? 1 : shift ? 10 : 5;
  const float z = zoom > 0.0f ? zoom : 1.0f;
  return std::max(1, int(std::lround(float(base) / z)));
}

// Truncates where ArrowStep rounds: zoom 0.3 gives 3, and any zoom above 1 gives 1.
int ResizeStep(float zoom) {
  const float z = zoom > 0.0f ? zoom : 1.0f;
  return std::max(1, int(1.0f / z));
}

// Kind 2 leaves the right half, kind 3 the left half. With an odd width of 1001 these are 500 to
// 1001 and 0 to 501, so both are 501 wide and share the middle column.
RECT EditAreaOf(int pageKind, int frameWidth, int frameHeight) {
  RECT area{0, 0, frameWidth, frameHeight};
  if (pageKind == 2) area.left = frameWidth / 2;
  if (pageKind == 3) area.right = frameWidth - frameWidth / 2;
  return area;
}

RECT KeyMoveArea(const RECT& editArea, const RECT& bleed) {
  return RECT{editArea.left + bleed.left + kKeyMoveBand, editArea.top + bleed.top + kKeyMoveBand,
              editArea.right - bleed.right - kKeyMoveBand, editArea.bottom - bleed.bottom - kKeyMoveBand};
}

// Moves the rectangle without resizing it. The right and bottom edges are checked last and win
// when it is too large: width 120 in an area from 0 to 100 ends at left -20.
void PushInside(RECT* rc, const RECT& area) {
  if (!rc) return;
  const int w = rc->right - rc->left, h = rc->bottom - rc->top;
  if (rc->left < area.left) rc->left = area.left;
  if (rc->left + w > area.right) rc->left = area.right - w;
  if (rc->top < area.top) rc->top = area.top;
  if (rc->top + h > area.bottom) rc->top = area.bottom - h;
  rc->right = rc->left + w;
  rc->bottom = rc->top + h;
}

// An empty result means the key is no arrow; callers use this as their test for arrow keys.
std::optional<QPoint> ArrowOffset(EditKey key, int step) {
  switch (key) {
    case EditKey::Left: return QPoint(-step, 0);
    case EditKey::Right: return QPoint(step, 0);
    case EditKey::Up: return QPoint(0, -step);
    case EditKey::Down: return QPoint(0, step);
    default: return std::nullopt;
  }
}

namespace {

// The right and bottom edges are exclusive, so a centre lying exactly on them counts as outside.
bool CentreInside(const RECT& rc, const RECT& area) {
  const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  return cx >= area.left && cx < area.right && cy >= area.top && cy < area.bottom;
}

}  // namespace

// Moves the bottom right corner while left and top stay, so Right and Down enlarge and Left and Up
// shrink. The result is empty when the key is no arrow, when no permitted frame is found or when
// nothing would change.
std::optional<RECT> KeyResizeFrame(const RECT& frame, float angle, EditKey key, int step, QSize maxSize, int minSize,
                                   const RECT& area) {
  const auto offset = ArrowOffset(key, step);
  if (!offset) return std::nullopt;
  POINT moved{frame.right + offset->x(), frame.bottom + offset->y()};
  RECT wanted = frame;
  if (angle == 0.0f) {
    wanted.right = moved.x;
    wanted.bottom = moved.y;
  } else {
    // For a rotated frame the corner is turned about the new frame's centre and about the old
    // one's. The difference between the two points is added to the size, so one arrow can change
    // both width and height.
    POINT now = moved;
    RotatePoint(angle, (frame.left + moved.x) / 2, (frame.top + moved.y) / 2, &now);
    POINT before{frame.right, frame.bottom};
    RotatePoint(angle, (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2, &before);
    wanted.right += now.x - before.x;
    wanted.bottom += now.y - before.y;
  }
  // The upper limit is raised to minSize when the picture allows less, because std::clamp requires
  // its low bound not to exceed the high one.
  const int maxW = std::max(minSize, maxSize.width()), maxH = std::max(minSize, maxSize.height());
  wanted.right = wanted.left + std::clamp(int(wanted.right - wanted.left), minSize, maxW);
  wanted.bottom = wanted.top + std::clamp(int(wanted.bottom - wanted.top), minSize, maxH);
  // When the new centre would leave the area, the change of width alone is tried, then that of
  // height alone, before the key is given up.
  if (!CentreInside(wanted, area)) {
    RECT widthOnly = wanted;
    widthOnly.bottom = frame.bottom;
    RECT heightOnly = wanted;
    heightOnly.right = frame.right;
    if (CentreInside(widthOnly, area))
      wanted = widthOnly;
    else if (CentreInside(heightOnly, area))
      wanted = heightOnly;
    else
      return std::nullopt;
  }
  // A frame already at its limit comes back unchanged from the clamping and is reported as no
  // resize.
  if (wanted == frame) return std::nullopt;
  return wanted;
}

// Works only on screens up to 768 pixels high. A move is refused once the new position reaches two
// thirds of the window's size on either axis: a window 900 wide at x 590 can't go right, since 610
// is past 600.
std::optional<QPoint> MoveMainWindowByKey(QPoint pos, QSize size, int screenHeight, EditKey key) {
  if (screenHeight > 768) return std::nullopt;
  const auto offset = ArrowOffset(key, 20);
  if (!offset) return std::nullopt;
  const QPoint next = pos + *offset;
  if (std::abs(next.x()) >= size.width() * 2 / 3 || std::abs(next.y()) >= size.height() * 2 / 3) return std::nullopt;
  if (next == pos) return std::nullopt;
  return next;
}

namespace {

// One row of the accelerator table. Plus and minus stand for the main
// keyboard's "=" and "-" keys and the numeric keypad's "+" and "-".
enum : int { kPlus = -1, kMinus = -2 };
struct Accelerator {
  int key;
  bool ctrl, shift;
  int command;
};
// Both modifiers must match exactly, which lets one key serve several rows: Ctrl+C copies the
// object, Ctrl+Shift+C the page.
constexpr Accelerator kAccelerators[] = {
    {Qt::Key_C, true, false, kCmdCopy},          {Qt::Key_Insert, true, false, kCmdCopy},
    {Qt::Key_X, true, false, kCmdCut},           {Qt::Key_Delete, false, true, kCmdCut},
    {Qt::Key_V, true, false, kCmdPaste},         {Qt::Key_Insert, false, true, kCmdPaste},
    {Qt::Key_C, true, true, kCmdPageCopy},       {Qt::Key_X, true, true, kCmdPageCut},
    {Qt::Key_V, true, true, kCmdPagePaste},      {Qt::Key_Z, true, false, kCmdUndo},
    {Qt::Key_Y, true, false, kCmdRedo},          {Qt::Key_N, true, false, kCmdNew},
    {kPlus, true, true, kCmdPageAdd},            {kMinus, true, true, kCmdPageDelete},
    {Qt::Key_M, true, false, kCmdOrder},         {Qt::Key_O, true, false, kCmdOpen},
    {Qt::Key_S, true, false, kCmdSave},          {Qt::Key_R, true, false, kCmdTemplate},
    {Qt::Key_F6, false, false, kCmdNextPane},    {Qt::Key_F6, false, true, kCmdPrevPane},
    {kPlus, true, false, kCmdZoomIn},            {kMinus, true, false, kCmdZoomOut},
};

}  // namespace

int AcceleratorCommand(int key, bool ctrl, bool shift, bool keypad) {
  int k = key;
  // With Shift held, the main "=" key can arrive as Key_Plus and "-" as Key_Underscore. Folding
  // them into one code lets Ctrl+Shift with these keys still find the page commands.
  if (keypad ? key == Qt::Key_Plus : (key == Qt::Key_Equal || key == Qt::Key_Plus)) k = kPlus;
  if (key == Qt::Key_Minus || (!keypad && key == Qt::Key_Underscore)) k = kMinus;
  for (const Accelerator& a : kAccelerators)
    if (a.key == k && a.ctrl == ctrl && a.shift == shift) return a.command;
  return 0;
}

bool AcceleratorsEnabled(std::uint32_t runType, bool inPlaceEditorVisible) {
  return !(runType & kRunTypePcid) && !inPlaceEditorVisible;
}

// The order of tests matters: an object with both the QR code and clip art bits is treated as a QR
// code. A photo frame is deleted itself only when its path is empty; otherwise just its picture is
// cleared.
CommandId DeleteActionKind(const CObjControl& obj) {
  if (obj.m_dwImageType & IMAGETYPE_QRCODE) return CommandId::DeleteQrCode;
  if (obj.m_dwImageType & IMAGETYPE_CLIPART) return CommandId::DeleteClipArt;
  if (obj.m_strPath.isEmpty()) return CommandId::DeleteImage;
  return CommandId::ClearPhoto;
}

// ---- the keys on a selected object ----------------------------------------------------

KeyEditor::KeyEditor(EditorState& editor) : m_Editor(editor) {}
KeyEditor::~KeyEditor() = default;

RECT KeyEditor::EditArea() const {
  const int kind = m_Editor.EditCartItem() ? m_Editor.EditCartItem()->m_PageType : 0;
  return EditAreaOf(kind, m_Editor.Frame().Width(), m_Editor.Frame().Height());
}

// Taken at scale 1, so the margins are in page pixels like the edit area. The editor's guide is
// used when it has one.
RECT KeyEditor::Bleed() const {
  RECT bleed{};
  const int kind = m_Editor.EditCartItem() ? m_Editor.EditCartItem()->m_PageType : 0;
  if (m_Editor.Guide())
    GetBleedRect(*m_Editor.Guide(), m_Editor.BookType(), kind, m_Editor.CoverType(), 1.0f, &bleed);
  else
    GetBleedRect(m_Editor.BookType(), kind, m_Editor.CoverType(), 1.0f, &bleed);
  return bleed;
}

void KeyEditor::KeepOriginal(const CObjControl& obj) { m_ObjControlOrg = CopyObjectState(obj); }

void KeyEditor::RecordKeyStep(CObjControl* obj) {
  // The copy is taken out even if nothing is recorded, so each step needs its own KeepOriginal
  // beforehand.
  std::unique_ptr<CObjControl> before = std::move(m_ObjControlOrg);
  if (!before || !obj) return;
  // A picture can shift inside an unmoved frame, so both of its rectangles are compared.
  const bool moved = obj->m_nObjKind == OBJKIND_TEXT
                         ? !(before->m_rtText == obj->m_rtText)
                         : !(before->m_rtLayout == obj->m_rtLayout && before->m_rtImage == obj->m_rtImage);
  if (!moved) return;
  // The steps of one hold merge into the first; the release ends the gesture.
  if (RecordGestureStep(m_Editor, CommandId::Move, m_Editor.EditCartItem(), obj, std::move(before), true))
    m_bStepRecorded = true;
}

KeyOutcome KeyEditor::Tail(bool modified) {
  if (modified) m_Editor.SetModifyFlag(1);
  // Without this mark KeyUp returns at once and would neither settle the object nor end the
  // gesture.
  m_bKeyMove = true;
  m_Editor.Host()->Invalidate();
  return KeyOutcome::Consumed;
}

KeyOutcome KeyEditor::KeyDown(EditKey key, bool ctrl, bool shift, bool textPanelFocus) {
  if (!m_Editor.DefaultParam() || !m_Editor.EditCartItem()) return KeyOutcome::Pass;
  if (m_Editor.EditText()) return TextKey(key, ctrl, shift, textPanelFocus);
  if (m_Editor.EditLayout()) return PictureKey(key, ctrl, shift);
  return KeyOutcome::Pass;
}

KeyOutcome KeyEditor::TextKey(EditKey key, bool ctrl, bool shift, bool textPanelFocus) {
  CTextObj* text = m_Editor.EditText();
  if (const auto offset = ArrowOffset(key, ArrowStep(m_Editor.GetZoom(), ctrl, shift))) {
    KeepOriginal(*text);
    text->m_rtText.left += offset->x();
    text->m_rtText.right += offset->x();
    text->m_rtText.top += offset->y();
    text->m_rtText.bottom += offset->y();
    // At the edge this puts the text back where it was, and RecordKeyStep then finds no difference
    // and adds no undo step.
    PushInside(&text->m_rtText, KeyMoveArea(EditArea(), Bleed()));
    RecordKeyStep(text);
    return Tail(true);
  }
  switch (key) {
    case EditKey::Enter: return KeyOutcome::OpenTextEditor;
    case EditKey::Escape:
      m_Editor.SetEditText(nullptr);
      m_Editor.Host()->ShowTextEditPanel(0, false);
      return Tail(false);
    case EditKey::Delete: {
      // With the focus in the text panel, Delete is consumed but the text object stays.
      if (textPanelFocus) return Tail(false);
      CommandRequest action;
      action.id = CommandId::DeleteText;
      action.pPage = m_Editor.EditCartItem();
      action.bGroupFirst = true;
      // The position must be read while the text is still on the page; the step carries it
      // together with the removed object.
      action.nPosition = m_Editor.EditCartItem()->PositionOf(text);
      m_Editor.EditCartItem()->RemoveObject(text, &action.pOwned);
      m_Editor.SetEditText(nullptr);
      m_Editor.SetHoverObject(nullptr);
      if (action.pOwned) m_Editor.AddAction(std::move(action));
      return Tail(true);
    }
    default: return KeyOutcome::Pass;
  }
}

KeyOutcome KeyEditor::PictureKey(EditKey key, bool ctrl, bool shift) {
  CImageObj* obj = m_Editor.EditLayout();
  // Done before the branches because ResizeKey records its step from this copy too.
  KeepOriginal(*obj);
  // QR codes don't resize by key; with Ctrl+Shift they fall through to a move by the Ctrl step.
  if (ctrl && shift && !(obj->m_dwImageType & IMAGETYPE_QRCODE)) return ResizeKey(key);
  if (const auto offset = ArrowOffset(key, ArrowStep(m_Editor.GetZoom(), ctrl, shift))) {
    if (!obj->MoveObject(0, offset->x(), offset->y(), EditArea(), Bleed())) return KeyOutcome::Consumed;
    RecordKeyStep(obj);
    return Tail(true);
  }
  switch (key) {
    case EditKey::Enter:
      if (!(obj->m_dwImageType & IMAGETYPE_NOT_PHOTO) && obj->m_strPath.isEmpty()) {
        Tail(false);
        return KeyOutcome::OpenPhotoPicker;
      }
      return Tail(false);
    case EditKey::Escape: {
      const bool qr = obj->m_dwImageType & IMAGETYPE_QRCODE;
      m_Editor.SetEditLayout(nullptr);
      if (qr) m_Editor.ShowQRCodeTool(0);
      return Tail(false);
    }
    case EditKey::Delete: DeletePicture(); return Tail(true);
    default: return KeyOutcome::Pass;
  }
}

KeyOutcome KeyEditor::ResizeKey(EditKey key) {
  if (key == EditKey::Escape || key == EditKey::Enter) return KeyOutcome::Consumed;
  if (key != EditKey::Left && key != EditKey::Right && key != EditKey::Up && key != EditKey::Down)
    return KeyOutcome::Pass;
  CImageObj* obj = m_Editor.EditLayout();
  const RECT area = EditArea();
  int maxW = 0, maxH = 0;
  obj->GetImageSize(&maxW, &maxH, area.right - area.left, area.bottom - area.top);
  const bool clip = obj->m_dwImageType & IMAGETYPE_CLIPART;
  const auto resized = KeyResizeFrame(obj->m_rtLayout, obj->m_fAngle, key, ResizeStep(m_Editor.GetZoom()),
                                      QSize(maxW, maxH), clip ? 100 : 300, area);
  if (!resized) return KeyOutcome::Consumed;
  // Clip art fills its frame, so both rectangles stay equal. For a photo the frame is assigned
  // here only if it has no path or FitPictureToFrame returns zero.
  if (clip) {
    obj->m_rtLayout = *resized;
    obj->m_rtImage = *resized;
  } else if (obj->m_strPath.isEmpty() || !obj->FitPictureToFrame(0, *resized, area)) {
    obj->m_rtLayout = *resized;
  }
  // Recorded as a Move like the arrow steps, so a held resize key also merges into one step.
  RecordKeyStep(obj);
  return Tail(true);
}

void KeyEditor::CutPicture() {
  CImageObj* obj = m_Editor.EditLayout();
  if (!obj || !m_Editor.EditCartItem()) return;
  // The photo leaves its frame first (its use count follows), then the frame the page.
  const bool photo = DeleteActionKind(*obj) == CommandId::ClearPhoto;
  DeletePicture(true);
  // Passing false keeps this step in the group begun by the first call. The selection check
  // ensures that it is still the same frame that gets removed.
  if (photo && m_Editor.EditLayout() == obj) DeletePicture(false);
  m_Editor.SetModifyFlag(1);
  m_Editor.Host()->Invalidate();
}

// Needs a selected picture and a current page, since neither is checked here; KeyDown and
// CutPicture test both before getting here.
void KeyEditor::DeletePicture(bool groupFirst) {
  CImageObj* obj = m_Editor.EditLayout();
  CCartItem* page = m_Editor.EditCartItem();
  CommandRequest action;
  action.id = DeleteActionKind(*obj);
  action.pPage = page;
  action.bGroupFirst = groupFirst;
  if (action.id == CommandId::ClearPhoto) {  // only the picture leaves; the frame stays selected
    // Must come before ClearImage, which changes the object the step has to restore.
    action.pSaved = CopyObjectState(*obj);
    action.pObj = obj;
    obj->ClearImage(m_Editor.Document());
    m_Editor.AddAction(std::move(action));
    return;
  }
  const bool qr = action.id == CommandId::DeleteQrCode;
  action.nPosition = page->PositionOf(obj);
  page->RemoveObject(obj, &action.pOwned);
  m_Editor.SetEditLayout(nullptr);
  m_Editor.SetHoverObject(nullptr);
  if (action.pOwned) m_Editor.AddAction(std::move(action));
  if (qr) m_Editor.ShowQRCodeTool(0);
}

void KeyEditor::KeyUp() {
  if (!m_bKeyMove) return;
  m_bKeyMove = false;
  m_ObjControlOrg.reset();
  // The flag is set only by a recorded step, so a release after Escape or Delete just redraws.
  if (m_bStepRecorded) {
    m_bStepRecorded = false;
    if (CImageObj* obj = m_Editor.EditLayout(); obj && !m_Editor.EditText()) {
      obj->MoveObject(0, 0, 0, EditArea(), Bleed());  // settles it inside the edit area
      if (m_Editor.EditCartItem())
        m_Editor.EditCartItem()->ReorderImageObj(obj, m_Editor.Frame().Width(), m_Editor.Frame().Height());
    }
    // Comes after the settling and reordering, so these still fall within the gesture of the held
    // key.
    m_Editor.EndGesture();
    m_Editor.SetModifyFlag(1);
  }
  m_Editor.Host()->Invalidate();
}

// Keys without a meaning here become Other, which KeyEditor passes on.
EditKey EditKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left: return EditKey::Left;
    case Qt::Key_Right: return EditKey::Right;
    case Qt::Key_Up: return EditKey::Up;
    case Qt::Key_Down: return EditKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditKey::Enter;
    case Qt::Key_Escape: return EditKey::Escape;
    case Qt::Key_Delete: return EditKey::Delete;
    case Qt::Key_Space: return EditKey::Space;
    default: return EditKey::Other;
  }
}

}  // namespace ac
