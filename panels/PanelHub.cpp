/*
 * Passes what the editor reports on to the panels that happen to exist. A call finds its panel by
 * index through m_panelAt, casts it to its own class and drops the report when there is none.
 * Calls that must bring a panel forward go through m_switchView, which shows it and hands it back.
 * The editor queries and the price list are borrowed pointers; without the queries the thumbnails
 * get no size and the page summary stays as it is.
 */
#include "panels/PanelHub.h"

#include "editor/BookKinds.h"
#include "model/page/ImageObj.h"
#include "model/page/CartItem.h"
#include "panels/BgPanel.h"
#include "panels/BookPanel.h"
#include "panels/FramePanel.h"
#include "panels/LayoutPanel.h"
#include "panels/PagePanel.h"
#include "panels/PhotoEditPanel.h"
#include "panels/PhotoSelectPanel.h"
#include "panels/StampPanel.h"
#include "panels/TextPanel.h"
#include "platform/Log.h"
#include "services/xml/DefaultParam.h"
#include "ui/skin/SkinButton.h"

namespace ac {

// A new panel needs its enumerator before kPanelCount, a case here and, if it has work to do when
// shown, a branch in OnPanelShown.
QWidget* CreatePanel(int index, QWidget* parent) {
  switch (index) {
    case kPanelPage: return new CSubViewPage(parent);
    case kPanelLayout: return new CSubViewLayout(parent);
    case kPanelPhotoSelect: return new CSubViewPhotoSelect(parent);
    case kPanelPhotoEdit: return new CSubViewPhotoEdit(parent);
    case kPanelFrame: return new CSubViewFrame(parent);
    case kPanelStamp: return new CSubViewStamp(parent);
    case kPanelBg: return new CSubViewBg(parent);
    case kPanelText: return new CSubViewTextEdit(parent);
    default: return nullptr;
  }
}

// A null panel, or one with no branch here such as the frame panel, passes through untouched,
// because qobject_cast answers null for both.
void OnPanelShown(QWidget* panel) {
  if (auto* p = qobject_cast<CSubViewPhotoSelect*>(panel)) p->ArmTimer(1);
  else if (auto* p = qobject_cast<CSubViewTextEdit*>(panel)) p->OnShown();
  else if (auto* p = qobject_cast<CSubViewLayout*>(panel)) p->ArmLoadTimer();
  else if (auto* p = qobject_cast<CSubViewPhotoEdit*>(panel)) p->ArmShowTimer();
  else if (auto* p = qobject_cast<CSubViewBg*>(panel)) {
    if (p->Groups().empty()) p->OnInitialUpdate();
  }
}

template <class Panel>
Panel* PanelHub::panel(int index) const {
  // The test comes first because calling an empty std::function throws. A panel not made and one
  // of another class both come back null, so callers check one pointer.
  return m_panelAt ? qobject_cast<Panel*>(m_panelAt(index)) : nullptr;
}

void PanelHub::SetPageThumb(int index, const QImage& image, bool insert) {
  auto* page = panel<CSubViewPage>(kPanelPage);
  if (!page) return;
  if (!page->ThumbSize().isValid() && m_pEditor && m_pEditor->IsEditor()) {
    const QSize size = m_pEditor->BookPageSize();
    page->SetThumbSize(size.width(), m_pEditor->BookType(), size.height());
  }
  page->SetThumb(index, image, insert);
}

void PanelHub::RemovePageThumb(int index) {
  auto* page = panel<CSubViewPage>(kPanelPage);
  if (!page) return;
  page->RemoveThumb(index);
  // The book was closed: the next one sizes the thumbnails for its pages.
  if (m_pEditor && m_pEditor->IsEditor() && m_pEditor->ThumbCount() == 0) page->RemoveAllThumb();
}

// The result true says that the page panel exists, not that a size was set: with no editor ready
// the strip is emptied and the answer is still true.
bool PanelHub::RebuildPageStrip() {
  auto* page = panel<CSubViewPage>(kPanelPage);
  if (!page) return false;
  page->RemoveAllThumb();
  // The new book's size now; a list without room yet takes it with the next thumbnail.
  if (m_pEditor && m_pEditor->IsEditor()) {
    const QSize size = m_pEditor->BookPageSize();
    page->SetThumbSize(size.width(), m_pEditor->BookType(), size.height());
  }
  return true;
}

void PanelHub::SelectPageThumb(int index) {
  if (auto* page = panel<CSubViewPage>(kPanelPage)) page->SelectThumb(index);
}

void PanelHub::UpdatePageInfo() {
  auto* page = panel<CSubViewPage>(kPanelPage);
  // param can be non-null only with m_pEditor set, so the test below also covers the later calls
  // through m_pEditor.
  const ST_DEFAULT_PARAM* param = m_pEditor ? m_pEditor->DefaultParam() : nullptr;
  if (!page || !param) return;
  static const PriceKindList kNone;
  const PriceKindList& kinds = m_pPriceKinds ? *m_pPriceKinds : kNone;
  const int bookType = int(param->m_dwBookType);
  page->SetBookType(bookType);
  page->SetCoverType(param->m_chCoverCode, param->m_strCoverName, bookType, param->m_nColorID, kinds);
  const int pages = m_pEditor->GetPageCount();
  page->SetPageCount(pages);
  page->InvalidateInfo();
  page->SetPrice(param->m_strCoverName, pages, kinds, bookType);
}

void PanelHub::SetAdjust(CImageObj* obj) {
  // Reddish faces found in the photo: its corrections are shown at once.
  if (obj && (obj->m_FaceInfo.bAlarm & 1) && m_switchView) m_switchView(kPanelPhotoEdit);
  // Looked up after the switch, so a panel just brought forward can count as visible and get the
  // values. A bAlarm of 3 switches (3 & 1 is 1), 2 does not. A null obj reaches the panel, which
  // then reads the selected photo.
  auto* edit = panel<CSubViewPhotoEdit>(kPanelPhotoEdit);
  if (edit && edit->isVisible()) edit->SetAdjust(obj);
}

void PanelHub::ShowPhotoValues(CImageObj* obj) {
  // Also while hidden: shown again with nothing selected, it keeps what it shows.
  if (auto* edit = panel<CSubViewPhotoEdit>(kPanelPhotoEdit); edit && obj) edit->SetAdjust(obj);
}

void PanelHub::SetLineInfo(CImageObj* obj) {
  auto* frame = panel<CSubViewFrame>(kPanelFrame);
  if (frame && frame->isVisible()) frame->SetLineInfo(obj);
}

void PanelHub::UpdateUseCount(const CObjControl* obj, bool add) {
  if (auto* select = panel<CSubViewPhotoSelect>(kPanelPhotoSelect)) select->UpdateUseCount(obj, add);
}

void PanelHub::RecountUseCounts() {
  if (auto* photos = panel<CSubViewPhotoSelect>(kPanelPhotoSelect)) photos->RecountUseCounts();
}

void PanelHub::RefreshRecentlyList() {
  if (auto* stamp = panel<CSubViewStamp>(kPanelStamp)) stamp->RefreshRecentlyList();
}

void PanelHub::ShowBackgroundPanel(bool leftHalf) {
  // the background panel has no radio of its own: the switch unchecks the panel radios
  QWidget* shown = m_switchView ? m_switchView(kPanelBg) : nullptr;
  if (auto* bg = qobject_cast<CSubViewBg*>(shown)) bg->CheckHalf(leftHalf);
  else AC_LOG("background panel not shown");
}

void PanelHub::SetBook() {
  const std::optional<PanelBook> book = m_pEditor ? StandingBook(*m_pEditor) : std::nullopt;
  if (!book) {
    AC_LOG("no book for the panels");
    return;
  }
  // dynamic_cast crosses from the widget to the interface and gives null for a panel not made or
  // not tied to the book, which is skipped. With no book the loop is not reached and the panels
  // are told nothing.
  for (int index = 0; index < kPanelCount; ++index)
    if (auto* panel = dynamic_cast<IBookPanel*>(m_panelAt ? m_panelAt(index) : nullptr)) panel->SetBook(*book);
}

void PanelHub::PinPagePanel() {
  auto* page = panel<CSubViewPage>(kPanelPage);
  if (!page || page->PinButton()->GetCheck()) return;
  page->PinButton()->SetCheck(1);
  page->RecalcLayout();
}

// ---- the text panel ----------------------------------------------------------------------

bool PanelHub::ShowTextPanel(bool spineTitle, bool editorOpen) { return FollowText(spineTitle, editorOpen, true); }

void PanelHub::FollowEndedTextEdit(bool spineTitle) {
  // Another panel in the row gives way to the text panel, as ever; the
  // text panel shown, or a row hidden, is left as it stands.
  bool otherShown = false;
  // One visible panel is enough, and a panel not made counts as hidden. With the frame panel
  // showing, otherShown becomes true and FollowText switches; with just the text panel showing it
  // stays false and FollowText only sets the buttons.
  for (int index = 0; index < kPanelCount; ++index) {
    if (index == kPanelPage || index == kPanelText) continue;  // the page column is no panel of the row
    const QWidget* shown = m_panelAt ? m_panelAt(index) : nullptr;
    otherShown = otherShown || (shown && shown->isVisible());
  }
  FollowText(spineTitle, false, otherShown);
}

bool PanelHub::FollowText(bool spineTitle, bool editorOpen, bool show) {
  if (!m_switchView || !m_pEditor) return false;
  const CCartItem* page = m_pEditor->EditCartItem();
  // The front cover of a leather book is turned away before the switch, so the row keeps its
  // present panel.
  if (page && page->m_PageType == PAGETYPE_FRONT_COVER && m_pEditor->CoverType() == kCoverLeather) return false;
  auto* text = show ? qobject_cast<CSubViewTextEdit*>(m_switchView(kPanelText)) : panel<CSubViewTextEdit>(kPanelText);
  if (!text) return false;
  // The buttons are live for a selected text that is not the spine title while no editor is open.
  // The result true means only that the panel was there, so it can come with dead buttons.
  const bool selected = m_pEditor->SelectedText() != nullptr;
  text->EnableObjectButtons(selected && !spineTitle && !editorOpen);
  return true;
}

void PanelHub::EnableTextControls(int on) {
  if (auto* text = panel<CSubViewTextEdit>(kPanelText)) text->EnableControls(on);
}

void PanelHub::ClearTextPanel() {
  if (auto* text = panel<CSubViewTextEdit>(kPanelText)) text->ClearText();
}

// nullopt means that there is no text panel; a hidden one still answers.
std::optional<TextAttributes> PanelHub::TextPanelAttributes() const {
  if (auto* text = panel<CSubViewTextEdit>(kPanelText)) return text->Attributes();
  return std::nullopt;
}

}  // namespace ac
