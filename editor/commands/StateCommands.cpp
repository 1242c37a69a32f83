/*
 * Undoes and redoes object changes by swapping the live record with the kept one, which then holds
 * the other state for the next step. StateCommand::Exchange fixes the sequence: note the photo
 * order, swap the records, let the family's AfterExchange rebuild pictures or adjust use counts,
 * then settle the photo order. AfterExchange therefore sees the restored record in m_pLive and the
 * replaced one in m_pKept. The free functions copy a record for keeping, rebuild a picture from
 * its record and choose the command class for a kind.
 */
#include "editor/commands/StateCommands.h"

#include "model/page/CartItem.h"

#include <utility>

namespace ac {

namespace {

CImageObj* AsImage(CObjControl* obj) {
  return obj && obj->m_nObjKind == OBJKIND_IMAGE ? dynamic_cast<CImageObj*>(obj) : nullptr;
}

// Rebuilds the adjusted picture from the kept source picture (no file read).
void ReadjustPicture(const IUndoContext& context, CImageObj* image) {
  if (image && image->m_pbmSrc)
    image->SetAdjustImage(context.ScreenView(), image->m_pbmAdjust, image->m_pbmSrc, 1, image->m_rtImage, image->m_rtLayout, 1);
}

}  // namespace

bool CarriesPhoto(const CObjControl* obj) {
  return obj && obj->m_nObjKind == OBJKIND_IMAGE && (obj->m_dwImageType & IMAGETYPE_PHOTO) && !obj->m_strPath.isEmpty();
}

void ReloadPicture(const IUndoContext& context, CImageObj* image) {
  if (!image) return;
  // Tested first because a QR code is also a CImageObj and would otherwise be handled by its path.
  if (auto* qr = dynamic_cast<CQRCodeObj*>(image)) {
    qr->CreateQRCode();
  } else if (image->m_strPath.isEmpty()) {
    // The slot's former picture has to go, or it would remain beside the empty brush.
    image->ReleaseDisplayBitmaps();
    image->CreateEmptyBrush();
  } else {
    image->SetBitmapEdit(context.ScreenView(), image->m_strPath);
  }
}

// The order of the tests matters: QR codes and backgrounds are picked out before the plain image
// case, which would otherwise take any object of image kind.
std::unique_ptr<CObjControl> CopyObjectState(const CObjControl& obj) {
  std::unique_ptr<CObjControl> copy;
  if (obj.m_nObjKind == OBJKIND_TEXT) {
    copy = std::make_unique<CTextObj>();
  } else if (obj.m_nObjKind == OBJKIND_IMAGE && (obj.m_dwImageType & IMAGETYPE_QRCODE)) {
    copy = std::make_unique<CQRCodeObj>();
  } else if (obj.m_dwImageType & IMAGETYPE_BACKGROUND) {  // a page's background, of no list
    auto image = std::make_unique<CImageObj>();
    image->m_crColor = RGBRef(255, 255, 255);
    image->m_dwDrawType = DRAWTYPE_STRETCH;
    copy = std::move(image);
  } else if (obj.m_nObjKind == OBJKIND_IMAGE) {
    copy = std::make_unique<CImageObj>();
  } else {
    return nullptr;
  }
  CObjControl::Copy(&obj, copy.get(), true);
  KeepFaceCheck(obj, copy.get());
  return copy;
}

// Does nothing unless both objects are pictures, so CopyObjectState can call it for texts too.
void KeepFaceCheck(const CObjControl& from, CObjControl* to) {
  const auto* source = dynamic_cast<const CImageObj*>(&from);
  auto* target = dynamic_cast<CImageObj*>(to);
  if (source && target) target->m_FaceInfo = source->m_FaceInfo;
}

// ---- the exchange -------------------------------------------------------------------

StateCommand::StateCommand(CommandId id, CCartItem* page, CObjControl* live, std::unique_ptr<CObjControl> before)
    : UndoCommand(id, page), m_pLive(live), m_pKept(std::move(before)) {
  if (page) m_orderBefore = PhotoOrderOf(*page);
}

StateCommand::~StateCommand() = default;

CImageObj* StateCommand::LiveImage() const { return AsImage(m_pLive); }

// Object, page and kind must all match, and this step must still be open. It then takes over the
// openness of next: after steps that are open, open and closed, the first has absorbed the other
// two and is closed, so a fourth stays a step of its own.
bool StateCommand::MergeWith(const UndoCommand& next) {
  if (!IsOpen() || next.Id() != Id() || next.Object() != m_pLive || next.Page() != m_pPage) return false;
  SetOpen(next.IsOpen());
  return true;
}

bool StateCommand::Exchange(IUndoContext& context, bool undo) {
  if (!m_pLive || !m_pKept) return false;
  PhotoOrder now;
  // Read before the swap and AfterExchange, so that it is the order the opposite step has to
  // restore.
  if (m_pPage) now = PhotoOrderOf(*m_pPage);
  if (!CObjControl::Swap(m_pLive, m_pKept.get())) return false;
  // The face check's state (shown in the album file) is not part of the
  // record's copy; a correction changes it, so it goes back with the record.
  auto* liveImage = dynamic_cast<CImageObj*>(m_pLive);
  auto* keptImage = dynamic_cast<CImageObj*>(m_pKept.get());
  if (liveImage && keptImage) std::swap(liveImage->m_FaceInfo, keptImage->m_FaceInfo);
  AfterExchange(context, undo);
  CImageObj* image = LiveImage();
  if (m_pPage) {
    // If a change turned the order A B into B A, the first undo reads B A, restores A B and stores
    // B A in m_orderAfter; redo then restores B A and stores A B in m_orderBefore.
    const PhotoOrder& wanted = undo ? m_orderBefore : m_orderAfter;
    const bool restored = !wanted.empty() && RestorePhotoOrder(*m_pPage, wanted);
    // Fallback for when no order is known or it names a photo that has left the page. The type
    // must equal IMAGETYPE_PHOTO exactly, so a picture with further type bits is not reordered.
    if (!restored && Reorders() && image && image->m_dwImageType == IMAGETYPE_PHOTO) {
      const QSize frame = context.FrameSize();
      m_pPage->ReorderImageObj(image, frame.width(), frame.height());
    }
    (undo ? m_orderAfter : m_orderBefore) = std::move(now);
  }
  return true;
}

// ---- the families -------------------------------------------------------------------

void ObjectChangeCommand::AfterExchange(IUndoContext& context, bool /*undo*/) {
  CImageObj* image = LiveImage();
  // Resize can work from the source picture in memory, while the first four kinds build the
  // picture again through ReloadPicture.
  switch (m_id) {
    case CommandId::Rotate:
    case CommandId::Flip:
    case CommandId::Frame:
    case CommandId::MovePicture: ReloadPicture(context, image); break;
    case CommandId::Resize: ReadjustPicture(context, image); break;
    case CommandId::Crop:
      if (image && !image->m_strPath.isEmpty()) {
        const QSize frame = context.FrameSize();
        image->SetBitmap(context.ScreenView(), context.BookType(), context.CoverType(), image->m_strPath, frame.width(), frame.height(),
                         nullptr, 1, 0, m_pPage ? m_pPage->m_PageType : 0, 0);
      }
      break;
    default: break;  // a move only exchanges the records
  }
}

void CorrectionCommand::AfterExchange(IUndoContext& context, bool /*undo*/) { ReadjustPicture(context, LiveImage()); }

void PhotoSlotCommand::AfterExchange(IUndoContext& context, bool undo) {
  ReloadPicture(context, LiveImage());
  // Undoing a set or redoing a clear takes the photo out of the slot.
  const bool taken = (m_id == CommandId::SetPhoto) == undo;
  // The records are already swapped, so a photo just taken out is found in the kept record and one
  // put in is found in the live one.
  const CObjControl* carrier = taken ? m_pKept.get() : m_pLive;
  if (CarriesPhoto(carrier)) context.UpdatePhotoUse(*carrier, taken ? -1 : 1);
}

void BackgroundCommand::AfterExchange(IUndoContext& context, bool /*undo*/) {
  CCartItem* page = m_pPage;
  if (!page) return;
  // The half is recognised by address, so m_pLive must be the page's own background member.
  const bool left = m_pLive == &page->m_LeftBg;
  CImageObj& bg = left ? page->m_LeftBg : page->m_RightBg;
  const QString path = bg.m_strPath;
  if (path.isEmpty()) {
    page->SetBgColor(left, bg.m_crColor);
    return;
  }
  const QSize area = context.PageAreaSize(page);
  const int W = area.width(), H = area.height(), spine = page->m_nSpineWidthEdit;
  // The spine's width is added to the right half. With W 1000, H 500 and spine 20, the left half
  // is 0 to 500 and the right 500 to 1020, within a picture area 1020 wide.
  const RECT half = left ? RECT{0, 0, W / 2, H} : RECT{W / 2, 0, W + spine, H};
  page->SetBgImage(path, bg.m_dwDrawType, W + spine, H, half, left);
}

std::unique_ptr<StateCommand> MakeStateCommand(CommandId id, CCartItem* page, CObjControl* live,
                                               std::unique_ptr<CObjControl> before) {
  switch (id) {
    case CommandId::Correct: return std::make_unique<CorrectionCommand>(page, live, std::move(before));
    case CommandId::Text: return std::make_unique<TextCommand>(page, live, std::move(before));
    case CommandId::SetPhoto:
    case CommandId::ClearPhoto: return std::make_unique<PhotoSlotCommand>(id, page, live, std::move(before));
    case CommandId::Background: return std::make_unique<BackgroundCommand>(page, live, std::move(before));
    default:
      // For a kind that is not a state kind, the record passed in is destroyed on return.
      if (!IsStateKind(id)) return nullptr;
      return std::make_unique<ObjectChangeCommand>(id, page, live, std::move(before));
  }
}

}  // namespace ac
