#include "editor/TextObjects.h"

#include "editor/FontCatalogue.h"
#include "editor/FreeSpot.h"
#include "editor/Recording.h"
#include "model/graphics/Geometry.h"
#include "model/render/TextDrawing.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ac {

bool IsTurned(const CTextObj& text) { return std::fmod(double(text.m_fAngle), 360.0) != 0.0; }

RECT NewTextPlace(const CCartItem* page, const CTextObj* text, QSize size, const RECT& shown, const RECT& area) {
  // Where the customer looks, inside the safe area, clear of the texts and
  // QR codes already there (the first free spot from the top-left corner
  // down); over them only when the area has no room left.
  RECT placed{shown.left, shown.top, shown.left + size.width(), shown.top + size.height()};
  if (page) {
    const std::vector<RECT> taken = PageTextAndCodeBoxes(*page, text);
    std::optional<RECT> spot = FreeSpot(shown, size.width(), size.height(), taken);
    if (!spot) spot = FreeSpot(area, size.width(), size.height(), taken);
    if (spot) placed = *spot;
  }
  // A text larger than its area is clipped to it.
  placed.right = std::min(placed.right, std::max(area.right, shown.left + 1));
  placed.bottom = std::min(placed.bottom, std::max(area.bottom, shown.top + 1));
  return placed;
}

RECT FreshTextPlace(CRichEditCtrlEx& engine, const CCartItem& page, const CTextObj& text, int bookType, int coverType,
                    int w, int h) {
  // measured as a new text is, from no rectangle, its lines as long as they are
  CTextObj probe;
  CTextObj::CopyFrom(&probe, &text);
  probe.m_rtText = RECT{};
  probe.m_bExtend = 1;
  RECT bleed;
  GetBleedRect(bookType, page.m_PageType, coverType, 1.0f, &bleed);
  RECT r{};
  ::CalcTextRect(engine, probe, page.m_PageType, bleed, false, RECT{}, &r);
  const RECT area = TextSafeArea(bookType, coverType, page.m_PageType, w, h);
  return NewTextPlace(&page, &text, QSize(r.Width(), r.Height()), area, area);
}

int PointsToTwips(int points, int logPixelsY) {
  if (logPixelsY <= 0) return 0;
  return int(std::lround(points * 6000.0 / logPixelsY));
}

int TwipsToPoints(int twips, int logPixelsY) { return int(std::lround(twips * double(logPixelsY) / 6000.0)); }

TextPanelState PanelStateFromFormat(int alignment, const CharFormat& cf, bool shadow) {
  TextPanelState s;
  s.faceName = cf.szFaceName;
  const int points = TwipsToPoints(cf.yHeight);
  const auto* it = std::find(std::begin(kTextSizeList), std::end(kTextSizeList), points);
  s.sizeIndex = it == std::end(kTextSizeList) ? -1 : int(it - std::begin(kTextSizeList));
  s.sizeText = QString::number(points);
  s.bold = cf.dwEffects & CFE_BOLD;
  s.italic = cf.dwEffects & CFE_ITALIC;
  s.underline = cf.dwEffects & CFE_UNDERLINE;
  s.shadow = shadow;
  s.alignment = (alignment == PFA_RIGHT || alignment == PFA_CENTER) ? alignment : PFA_LEFT;
  s.color = cf.crTextColor;
  s.colorText = QString::asprintf("#%.2x%.2x%.2x", unsigned(cf.crTextColor & 0xFF), unsigned((cf.crTextColor >> 8) & 0xFF),
                                  unsigned((cf.crTextColor >> 16) & 0xFF));
  return s;
}

TextEditing::TextEditing(EditorState& editor) : m_Editor(editor) {
  m_RichEditInput.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  m_RichEditCalc.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
}

int TextEditing::PageKind() const { return Page() ? Page()->m_PageType : 0; }

QSize TextEditing::FrameSize() const { return {m_Editor.Frame().Width(), m_Editor.Frame().Height()}; }

void TextEditing::SelectText(CTextObj* text) {
  m_Editor.SetEditText(text);
  m_pOrgOf = text;
  if (text) CTextObj::CopyFrom(&m_ObjControlOrg, text);
}

void TextEditing::KeepStateBeforeChange(CTextObj* text) {
  // Taken now, not when the text was selected: a drag, an undo or a redo
  // may have changed it since, and its undo brings back what it was just
  // before this change.
  SelectText(text);
}

RECT KeepTurnedBoxInArea(const RECT& rc, float angle, const RECT& area) {
  // The turned box's half extents about the rectangle's centre.
  const QSizeF half = TurnedHalfExtents(rc.Width(), rc.Height(), angle);
  const double hw = half.width(), hh = half.height();
  const double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  auto shift = [](double centre, double half, int lo, int hi) {
    if (2.0 * half >= double(hi - lo)) return (lo + hi) / 2.0 - centre;  // larger than the area: centred on it
    if (centre - half < lo) return lo - (centre - half);
    if (centre + half > hi) return hi - (centre + half);
    return 0.0;
  };
  const int dx = int(std::lround(shift(cx, hw, area.left, area.right)));
  const int dy = int(std::lround(shift(cy, hh, area.top, area.bottom)));
  return ShiftedRect(rc, dx, dy);
}

RECT TurnedBoxOfLines(const RECT& was, const RECT& lines, float angle, const RECT& area) {
  // The page draws the box turned about its own centre: with its centre
  // moved by d, the letters that stood would be drawn d - turn(d) off their
  // place. The box goes that far back, so that they keep their place and
  // the text grows along its turned direction.
  const QPointF d((lines.left + lines.right - was.left - was.right) / 2.0,
                  (lines.top + lines.bottom - was.top - was.bottom) / 2.0);
  QTransform turn;
  turn.rotate(double(angle));
  const QPointF back = turn.map(d) - d;
  const int dx = int(std::lround(back.x())), dy = int(std::lround(back.y()));
  const RECT grown{lines.left + dx, lines.top + dy, lines.right + dx, lines.bottom + dy};
  // A text that lay in the safe area and grew past its edge moves back just
  // so far that it lies in it again, as an un-turned text's editor moves
  // while it grows at the area's edge; one that lay beyond it is left where
  // it was put. Never cut: the box holds all its lines.
  const bool inside = KeepTurnedBoxInArea(was, angle, area) == was;
  return inside ? KeepTurnedBoxInArea(grown, angle, area) : grown;
}

RECT TextSafeArea(int bookType, int coverType, int pageKind, int w, int h) {
  RECT bleed;
  GetBleedRect(bookType, pageKind, coverType, 1.0f, &bleed);
  RECT a{bleed.left + kSnapBand, bleed.top + kSnapBand, w - bleed.right - kSnapBand, h - bleed.bottom - kSnapBand};
  if (pageKind == PAGETYPE_INSIDE_FRONT) a.left = std::max(a.left, w / 2);
  if (pageKind == PAGETYPE_INSIDE_BACK) a.right = std::min(a.right, w / 2);
  return a;
}

RECT TextEditing::SafeArea(int pageKind, int w, int h) const {
  return TextSafeArea(m_Editor.BookType(), m_Editor.CoverType(), pageKind, w, h);
}

RECT TextEditing::SafeAreaInView(int pageKind, int w, int h) const {
  const RECT safe = SafeArea(pageKind, w, h);
  const QSize client = m_Editor.Host() ? m_Editor.Host()->ClientSize() : QSize();
  const float z = m_Editor.GetZoom();
  if (client.isEmpty() || z <= 0) return safe;
  // the view's client area in page pixels
  const RECT& f = m_Editor.Frame();
  const RECT view{int(std::ceil(float(-f.left) / z)), int(std::ceil(float(-f.top) / z)),
                  int(float(client.width() - f.left) / z), int(float(client.height() - f.top) / z)};
  const RECT shown{std::max(safe.left, view.left), std::max(safe.top, view.top), std::min(safe.right, view.right),
                   std::min(safe.bottom, view.bottom)};
  return shown.left < shown.right && shown.top < shown.bottom ? shown : safe;
}

int TextEditing::CalcTextRect(RECT* r, CTextObj* obj, int pageKind, bool insideCheck, const RECT& area) {
  if (!obj) return 1;
  RECT bleed;
  GetBleedRect(m_Editor.BookType(), pageKind, m_Editor.CoverType(), 1.0f, &bleed);
  RECT extent = r ? *r : RECT{};
  const bool fits = ::CalcTextRect(m_RichEditCalc, *obj, pageKind, bleed, insideCheck, area, &extent);
  m_nReqWidth = std::max(0, obj->m_nMinWidth - 2);
  m_nReqHeight = obj->m_nMinHeight;
  if (r) *r = extent;
  return fits ? 1 : 0;
}

void TextEditing::FitTextObject(CTextObj* obj, const CCartItem* page, int w, int h, const BookSettings* book) {
  if (!obj) return;
  const CCartItem* on = page ? page : Page();
  if (on && obj == &on->m_Title) {
    // The spine title is drawn in the spine's box whatever its lines are:
    // the box stays the spine's, for the check of its length.
    if (on == Page()) obj->m_rtText = SpineTitleBox();
    return;
  }
  const int kind = page ? page->m_PageType : PageKind();
  RECT area;
  RECT r{};
  const RECT was = obj->m_rtText;
  if (book) {
    // a page of a book beside the open one: its own book's areas
    area = TextSafeArea(book->nBookType, book->nCoverType, kind, w, h);
    RECT bleed;
    GetBleedRect(book->nBookType, kind, book->nCoverType, 1.0f, &bleed);
    ::CalcTextRect(m_RichEditCalc, *obj, kind, bleed, false, RECT{}, &r);
    m_nReqWidth = std::max(0, obj->m_nMinWidth - 2);
    m_nReqHeight = obj->m_nMinHeight;
  } else {
    area = SafeArea(kind, w, h);
    CalcTextRect(&r, obj, kind, false, RECT{});
  }
  if (IsRectEmpty(was)) {
    const RECT shown = (!page || page == Page()) ? SafeAreaInView(kind, w, h) : area;
    obj->m_rtText = NewTextPlace(on, obj, QSize(r.Width(), r.Height()), shown, area);
    return;
  }
  if (IsTurned(*obj)) {
    if (!IsRectEmpty(r)) obj->m_rtText = TurnedBoxOfLines(was, r, obj->m_fAngle, area);
    return;
  }
  RECT both{std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
            std::min(r.bottom, area.bottom)};
  if (both.left < both.right && both.top < both.bottom) obj->m_rtText = both;
}

bool TextEditing::TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) {
  // Measured on a copy: the measurement keeps its smallest size with the object.
  CTextObj probe;
  CTextObj::CopyFrom(&probe, &text);
  return CalcTextRect(nullptr, &probe, page.m_PageType, false, area) != 0;
}

int TextEditing::CanAddText() const {
  if (!Page() || !m_Editor.DefaultParam()) return 249;
  if (m_Editor.IsLockedCover(Page())) return kTextCoverLocked;
  return 0;
}

CTextObj* TextEditing::AddTextObject(const QString& text, const QString& face, int points, int alignment,
                                     COLORREF color, bool bold, bool italic, bool underline, bool shadow,
                                     int* refused) {
  const int refuse = CanAddText();
  if (refused) *refused = refuse;
  if (refuse) {
    AC_LOG("%s", LoadFormatString(refuse));
    return nullptr;
  }
  auto obj = std::make_unique<CTextObj>();
  obj->m_strRTF.clear();
  obj->m_bShadow = 0;
  obj->m_bExtend = 1;
  m_Editor.ReleaseSelect();
  m_Editor.Host()->CloseObjectTools();

  CRichEditCtrlEx& rich = m_RichEditInput;
  rich.SetWindowText(QString());
  rich.SetWindowText(text);
  rich.SetSel(0, -1);
  // A face this machine lacks (or none) gives the new text the default face.
  rich.SetCharName(FaceShown(face));
  rich.SetCharSize(CRichEditCtrlEx::kLogPixels, points);
  rich.SetAlignment(alignment);
  rich.SetCharColor(color);
  rich.SetCharEffect(CFE_BOLD, CFM_BOLD, bold);
  rich.SetCharEffect(CFE_ITALIC, CFM_ITALIC, italic);
  rich.SetCharEffect(CFE_UNDERLINE, CFM_UNDERLINE, underline);
  obj->m_strRTF = rich.GetRTF(SF_RTF);
  obj->m_bShadow = shadow ? 1 : 0;
  const QSize frame = FrameSize();
  FitTextObject(obj.get(), Page(), frame.width(), frame.height());

  auto* added = static_cast<CTextObj*>(Page()->AddObject(std::move(obj)));
  if (!added) return nullptr;
  bool first = true;
  RecordAdded(m_Editor, CommandId::AddText, Page(), added, &first);
  SelectText(added);
  m_Editor.SetModifyFlag(1);
  m_Editor.Host()->Invalidate();
  return added;
}

void TextEditing::RecordTextChange(CTextObj* text) {
  if (m_pOrgOf != text) {
    // No state was kept for this text: what it holds now is the best "before".
    AC_LOG("no state kept for the text; recorded from its current state");
  }
  auto saved = std::make_unique<CTextObj>();
  CTextObj::CopyFrom(saved.get(), &m_ObjControlOrg);
  bool first = true;
  RecordChange(m_Editor, CommandId::Text, Page(), text, std::move(saved), &first);
  CTextObj::CopyFrom(&m_ObjControlOrg, text);
  m_pOrgOf = text;
  m_Editor.Host()->Invalidate();
  m_Editor.SetModifyFlag(1);
}

bool TextEditing::ChangeSelected(const std::function<void(CRichEditCtrlEx&)>& change, bool refit) {
  CTextObj* text = m_Editor.EditText();
  if (!text) return false;
  KeepStateBeforeChange(text);
  m_RichEditInput.SetRTF(text->m_strRTF);
  const QString before = m_RichEditInput.GetRTF(SF_RTF);
  m_RichEditInput.SetSel(0, -1);
  change(m_RichEditInput);
  const QString after = m_RichEditInput.GetRTF(SF_RTF);
  // A format the text has already (the size box told again as it loses the
  // focus) changes nothing and is no step to undo.
  if (after == before) return true;
  text->m_strRTF = after;
  if (refit) {
    const QSize frame = FrameSize();
    FitTextObject(text, Page(), frame.width(), frame.height());
  }
  RecordTextChange(text);
  return true;
}

bool TextEditing::ToControl(const std::function<void(ITextEditControl&)>& command) {
  if (!ControlEditing()) return false;
  command(*m_pControl);
  return true;
}

// Each format is one change of the control's selection or of the selected text.
bool TextEditing::SetTextColor(COLORREF color) {
  if (ToControl([&](ITextEditControl& c) { c.SetCharColor(color); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetCharColor(color); }, false);
}
bool TextEditing::SetTextBold(bool on) {
  if (ToControl([&](ITextEditControl& c) { c.SetCharEffect(CFE_BOLD, CFM_BOLD, on); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetCharEffect(CFE_BOLD, CFM_BOLD, on); }, true);
}
bool TextEditing::SetTextItalic(bool on) {
  if (ToControl([&](ITextEditControl& c) { c.SetCharEffect(CFE_ITALIC, CFM_ITALIC, on); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetCharEffect(CFE_ITALIC, CFM_ITALIC, on); }, false);
}
bool TextEditing::SetTextUnderLine(bool on) {
  if (ToControl([&](ITextEditControl& c) { c.SetCharEffect(CFE_UNDERLINE, CFM_UNDERLINE, on); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetCharEffect(CFE_UNDERLINE, CFM_UNDERLINE, on); }, false);
}
bool TextEditing::SetTextAlign(int alignment) {
  if (ToControl([&](ITextEditControl& c) { c.SetAlignment(alignment); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetAlignment(alignment); }, false);
}
bool TextEditing::SetTextFontSize(int points) {
  if (ToControl([&](ITextEditControl& c) { c.SetCharSize(points); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetCharSize(CRichEditCtrlEx::kLogPixels, points); }, true);
}
bool TextEditing::SetTextFontName(const QString& face) {
  if (face.isEmpty()) return false;
  if (ToControl([&](ITextEditControl& c) { c.SetCharName(face); })) return true;
  return ChangeSelected([&](CRichEditCtrlEx& r) { r.SetCharName(face); }, true);
}

bool TextEditing::SetTextShadow(bool on) {
  if (ToControl([](ITextEditControl& c) { c.TakeFocus(); })) return false;
  CTextObj* text = m_Editor.EditText();
  if (!text) return false;
  KeepStateBeforeChange(text);
  text->m_bShadow = on ? 1 : 0;
  RecordTextChange(text);
  return true;
}

bool TextEditing::RotateText() {
  if (ToControl([](ITextEditControl& c) { c.TakeFocus(); })) return false;
  CTextObj* text = m_Editor.EditText();
  if (!text) return false;
  KeepStateBeforeChange(text);
  const int angle = int(text->m_fAngle);
  if (angle % 90 != 0) {
    text->m_fAngle = 0.0f;
  } else {
    const int next = angle + 90;
    text->m_fAngle = next >= 360 ? 0.0f : float(next);
  }
  // Turned about its centre, a text near an edge would reach past the page:
  // it moves back so that its turned box lies in the safe area.
  const QSize frame = FrameSize();
  text->m_rtText = KeepTurnedBoxInArea(text->m_rtText, text->m_fAngle, SafeArea(PageKind(), frame.width(), frame.height()));
  RecordTextChange(text);
  return true;
}

bool TextEditing::DeleteTextObject() {
  CTextObj* text = m_Editor.EditText();
  CCartItem* page = Page();
  if (!text || !page) return false;
  if (ToControl([](ITextEditControl& c) { c.TakeFocus(); })) return false;
  if (text == &page->m_Title) {
    KeepStateBeforeChange(text);
    text->m_strRTF.clear();
    RecordTextChange(text);
  } else {
    std::unique_ptr<CObjControl> taken;
    const int position = page->PositionOf(text);
    if (!page->RemoveObject(text, &taken) || !taken) return false;
    bool first = true;
    RecordRemoved(m_Editor, CommandId::DeleteText, page, std::move(taken), position, &first);
  }
  m_Editor.SetEditText(nullptr);
  m_pOrgOf = nullptr;
  m_Editor.Host()->Invalidate();
  m_Editor.SetModifyFlag(1);
  return true;
}

bool TextEditing::CommitText(CTextObj* text, const QString& original, const QRect& window) {
  // Compare the texts as the engine writes them, not the bytes handed in.
  m_RichEditInput.SetRTF(original);
  const QString before = m_RichEditInput.GetRTF(SF_RTF);
  m_RichEditInput.SetRTF(text->m_strRTF);
  const QString after = m_RichEditInput.GetRTF(SF_RTF);
  if (after == before) {
    text->m_strRTF = original;
    return false;
  }
  text->m_strRTF = after;
  if (m_bEditTitle) {
    // the spine title keeps its box
  } else if (!IsTurned(*text) && !window.isEmpty()) {
    StandWhereTheEditorShowedIt(text, window);
  } else {
    // A turned text was shown un-turned in the editor, so its window says
    // nothing of where it goes: it grows where it stands, line by line.
    if (IsTurned(*text)) text->m_bExtend = 1;
    const QSize frame = FrameSize();
    FitTextObject(text, Page(), frame.width(), frame.height());
  }
  RecordTextChange(text);
  return true;
}

void TextEditing::StandWhereTheEditorShowedIt(CTextObj* text, const QRect& window) {
  const double z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0;
  const RECT& f = m_Editor.Frame();
  // The window on the page (screen pixels from the page's corner), and where
  // it stood over the text when it opened: each edge of the text moves as
  // the window's did, so that a window that neither moved nor grew leaves
  // the text where it was (the window stands on whole pixels, the text may not).
  const QRect now = window.translated(-f.left, -f.top);
  QRect was;
  RECT from{};
  if (m_placedFor == text && std::fabs(m_fEditorZoom - z) < 1e-6) {
    was = m_placedWindow;
    from = m_placedText;
  } else {
    was = now;
    from = RECT{int(std::lround(now.left() / z)), int(std::lround(now.top() / z)),
                int(std::lround((now.left() + now.width()) / z)), int(std::lround((now.top() + now.height()) / z))};
  }
  const auto moved = [z](int edge, int before, int after) { return edge + int(std::lround((after - before) / z)); };
  text->m_rtText = RECT{moved(from.left, was.left(), now.left()), moved(from.top, was.top(), now.top()),
                        moved(from.right, was.left() + was.width(), now.left() + now.width()),
                        moved(from.bottom, was.top() + was.height(), now.top() + now.height())};
  text->m_bExtend = 1;
  // Its lines measured there (the editor's window may be wider than they
  // are): the box holds them where they stand, each line by its alignment.
  RECT extent{};
  CalcTextRect(&extent, text, PageKind(), false, RECT{});
  if (!IsRectEmpty(extent)) text->m_rtText = extent;
}

// ---- the in-place edit ---------------------------------------------------------------------

void TextEditing::BeginEdit(CTextObj* text, bool title) {
  m_bEditTitle = title;
  m_placedFor = nullptr;
  m_placedOrigin = QPointF();
  SelectText(text);
  m_pEditing = text;
  m_strEditOrg = text ? text->m_strRTF : QString();
}

void TextEditing::BeginNewText() {
  m_Editor.SetEditText(nullptr);
  m_pOrgOf = nullptr;
  m_bEditTitle = false;
  m_placedOrigin = QPointF();
  CTextObj blank;
  CTextObj::CopyFrom(&m_NewText, &blank);
  m_pEditing = &m_NewText;
  m_strEditOrg.clear();
}

QString TextEditing::PlainOf(const QString& rtf) {
  m_RichEditInput.SetRTF(rtf);
  return m_RichEditInput.GetRTF(SF_TEXT);
}

void TextEditing::TellObservers(const std::function<void(ITextObserver&)>& tell) {
  // Over a copy: an observer may come or go while one is told.
  const std::vector<ITextObserver*> observers = m_observers;
  for (ITextObserver* o : observers)
    if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) tell(*o);
}

void TextEditing::Notify(const CTextObj& text, const QString& plain, std::uint32_t caret) {
  TellObservers([&](ITextObserver& o) { o.OnTextChanged(text, plain, caret); });
}

CTextObj* TextEditing::LiveEditedText() const {
  // A text that lost the selection meanwhile (its page gone, say) is no longer edited.
  if (m_pEditing == &m_NewText || (m_pEditing && m_pEditing == m_Editor.EditText())) return m_pEditing;
  return nullptr;
}

void TextEditing::ApplyChange(const TextChange& change) {
  CTextObj* text = LiveEditedText();
  if (!text) {
    AC_LOG("no text is being edited");
    return;
  }
  m_RichEditInput.SetDocument(change.content);
  text->m_strRTF = m_RichEditInput.GetRTF(SF_RTF);
  Notify(*text, m_RichEditInput.GetRTF(SF_TEXT), change.caret);
  m_Editor.Host()->Invalidate();
}

void TextEditing::ApplyCaretFormat(int alignment, const CharFormat& format) {
  const CTextObj* text = m_Editor.EditText();
  const TextPanelState state = PanelStateFromFormat(alignment, format, text && text->m_bShadow);
  TellObservers([&](ITextObserver& o) { o.OnCaretFormat(state); });
}

void TextEditing::EndEdit(const QRect& window, bool newTextShadow) {
  CTextObj* text = LiveEditedText();
  const bool isNew = text == &m_NewText;
  const QString original = m_strEditOrg;
  m_pEditing = nullptr;
  m_strEditOrg.clear();
  if (text) {
    const QString plain = PlainOf(text->m_strRTF);
    if (plain.isEmpty()) {
      // An emptied text goes as it was before the edit (its undo brings that back).
      if (!isNew) {
        text->m_strRTF = original;
        RemoveEmptiedText();
      }
    } else if (isNew) {
      CommitNewText(text->m_strRTF, plain, window, newTextShadow);
    } else {
      CommitText(text, original, window);
    }
  }
  m_NewText.m_strRTF.clear();
  m_bEditTitle = false;
  m_placedFor = nullptr;
  if (const CTextObj* selected = m_Editor.EditText()) Notify(*selected, PlainOf(selected->m_strRTF), 0);
}

void TextEditing::ShowSelectedText() {
  const CTextObj* text = m_Editor.EditText();
  if (!text || text->m_strRTF.isEmpty()) return;
  Notify(*text, PlainOf(text->m_strRTF), 0);
  // The format as the in-place editor reports it with the caret before the
  // first character: that character's, and its line's alignment.
  m_RichEditInput.SetRTF(text->m_strRTF);
  m_RichEditInput.SetSel(0, 0);
  CharFormat cf = m_RichEditInput.GetSelectionCharFormat();
  cf.szFaceName = ConvertFaceName(cf.szFaceName, false);
  ApplyCaretFormat(m_RichEditInput.GetAlignment(), cf);
}

TextEditing::~TextEditing() {
  const std::vector<ITextObserver*> observers = std::move(m_observers);
  m_observers.clear();
  for (ITextObserver* o : observers) o->OnTextEditorGone();
}

void TextEditing::AddObserver(ITextObserver* observer) {
  if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
    m_observers.push_back(observer);
}

void TextEditing::RemoveObserver(ITextObserver* observer) {
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

CTextObj* TextEditing::CommitNewText(const QString& rtf, const QString& plain, const QRect& window, bool shadow) {
  CCartItem* page = Page();
  if (!page || plain.isEmpty() || CanAddText()) return nullptr;
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  RECT bleed;
  GetBleedRect(m_Editor.BookType(), PageKind(), m_Editor.CoverType(), 1.0f, &bleed);
  const RECT& f = m_Editor.Frame();
  const int left = window.left() - f.left, top = window.top() - f.top;
  const int w = std::max(window.width(), bleed.left + 47), h = std::max(window.height(), bleed.top + 47);
  auto obj = std::make_unique<CTextObj>();
  obj->m_strRTF = rtf;
  obj->m_bExtend = 1;
  obj->m_bShadow = shadow ? 1 : 0;
  obj->m_rtText = RECT{int(left / z), int(top / z), int((left + w) / z), int((top + h) / z)};
  auto* added = static_cast<CTextObj*>(page->AddObject(std::move(obj)));
  if (!added) return nullptr;
  bool first = true;
  RecordAdded(m_Editor, CommandId::AddText, page, added, &first);
  SelectText(added);
  m_Editor.SetModifyFlag(1);
  return added;
}

bool TextEditing::RemoveEmptiedText() {
  CTextObj* text = m_Editor.EditText();
  if (!text || !Page()) return false;
  if (m_pOrgOf != text) SelectText(text);
  if (text == &Page()->m_Title) {
    const bool had = !m_ObjControlOrg.m_strRTF.isEmpty();
    text->m_strRTF.clear();
    if (had) RecordTextChange(text);
    m_Editor.SetEditText(nullptr);
    m_pOrgOf = nullptr;
    return true;
  }
  return DeleteTextObject();
}

QRect TextEditing::ScreenTextArea() const {
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  const RECT& f = m_Editor.Frame();
  RECT bleed;
  GetBleedRect(m_Editor.BookType(), PageKind(), m_Editor.CoverType(), z, &bleed);
  const int inset = int(double(z) * kTextInset);
  const int w = int(f.Width() * z), h = int(f.Height() * z);
  int left = bleed.left + inset, right = w - bleed.right - inset;
  if (PageKind() == PAGETYPE_INSIDE_FRONT) left = std::max(left, w / 2);
  if (PageKind() == PAGETYPE_INSIDE_BACK) right = std::min(right, w / 2);
  return QRect(QPoint(f.left + left, f.top + bleed.top + inset), QPoint(f.left + right - 1, f.top + h - bleed.bottom - inset - 1));
}

RECT SpineTitleBox(int bookType, int coverType, int pageKind, int spine, int w, int h) {
  RECT bleed;
  GetBleedRect(bookType, pageKind, coverType, 1.0f, &bleed);
  const int x = (w - spine) / 2;
  const int y = bleed.top + kSnapBand;
  const int length = h - (bleed.top + bleed.bottom + 2 * kSnapBand);
  return RECT{x, y, x + std::max(0, length), y + std::max(0, spine)};
}

RECT TextEditing::SpineTitleBox() const {
  const CCartItem* page = Page();
  if (!page) return RECT{};
  const QSize frame = FrameSize();
  return ac::SpineTitleBox(m_Editor.BookType(), m_Editor.CoverType(), PageKind(), page->m_nSpineWidthOrg,
                           frame.width(), frame.height());
}

TextEditing::EditorPlacement TextEditing::PlaceTextEditor(CTextObj* obj) {
  EditorPlacement out;
  if (!obj) return out;
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  const QSize frame = FrameSize();
  const bool title = m_bEditTitle && Page() && obj == &Page()->m_Title;
  // The spine title takes the box the page draws it in (a new book's title
  // has none yet): its length limits the typing.
  if (title) obj->m_rtText = SpineTitleBox();
  // The area in page pixels: the safe area, or the spine title's own box.
  RECT area = m_bEditTitle ? obj->m_rtText : SafeArea(PageKind(), frame.width(), frame.height());
  RECT r{};
  const int inside = CalcTextRect(&r, obj, PageKind(), m_bEditTitle, area);
  if (m_bEditTitle && inside) out.full = false;
  else out.full = !(r.Width() < area.Width() && r.Height() < area.Height());
  const RECT& t = obj->m_rtText;
  const RECT& f = m_Editor.Frame();
  out.zoom = z;
  if (title) {
    // Down the spine: as wide as the spine, as long as the title's box. A
    // spine thinner on the screen than a legible character is edited
    // magnified: the editor's scale makes it kTitleEditorMinWidth wide.
    const float spine = float(t.Height()) * z;
    if (t.Height() > 0 && spine < float(kTitleEditorMinWidth)) out.zoom = float(kTitleEditorMinWidth) / float(t.Height());
    const int width = std::max(int(float(t.Height()) * out.zoom), kTitleEditorMinWidth);
    const int centre = f.left + int((float(t.left) + float(t.Height()) / 2.0f) * z);
    const int top = f.top + int(float(t.top) * z);
    int length = int(float(t.Width()) * out.zoom);
    // A magnified title runs no further than the view's bottom edge (the editor scrolls).
    if (out.zoom > z && m_Editor.Host()) {
      const int room = m_Editor.Host()->ClientSize().height() - top;
      if (room > width) length = std::min(length, room);
    }
    out.window = QRect(centre - width / 2, top, width, length);
  } else {
    out.window = QRect(f.left + int(t.left * z), f.top + int(t.top * z), int(t.Width() * z), int(t.Height() * z));
    out.origin = QPointF(f.left + t.left * z - out.window.left(), f.top + t.top * z - out.window.top());
  }
  out.show = out.window.width() > 0 && out.window.height() > 0;
  m_fEditorZoom = out.zoom;
  m_placedFor = obj;
  m_placedWindow = out.window.translated(-f.left, -f.top);
  m_placedText = t;
  m_placedOrigin = out.origin;
  return out;
}

TextEditing::EditorPlacement TextEditing::FollowPage(const QRect& window, const RECT& frameBefore, float zoomBefore) {
  CTextObj* text = LiveEditedText();
  // The spine title's window is its box on the spine, wherever the spine now stands.
  if (text && m_bEditTitle) return PlaceTextEditor(text);
  EditorPlacement out;
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  const double k = zoomBefore > 0 ? double(z) / double(zoomBefore) : 1.0;
  const RECT& f = m_Editor.Frame();
  // Each place from the page's corner scaled as the page was; the window on
  // whole pixels, the letters where the page draws them.
  const auto scaled = [k](const QRect& r, QPointF* fraction = nullptr) {
    const double left = r.left() * k, top = r.top() * k;
    const QPoint corner(int(std::floor(left)), int(std::floor(top)));
    if (fraction) *fraction = QPointF(left - corner.x(), top - corner.y());
    return QRect(corner, QSize(int(std::lround(r.width() * k)), int(std::lround(r.height() * k))));
  };
  QPointF fraction;
  out.window = scaled(window.translated(-frameBefore.left, -frameBefore.top), &fraction).translated(f.left, f.top);
  out.origin = m_placedOrigin * k + fraction;
  out.zoom = z;
  out.show = out.window.width() > 0 && out.window.height() > 0;
  m_fEditorZoom = z;
  m_placedOrigin = out.origin;
  if (m_placedFor) m_placedWindow = scaled(m_placedWindow);
  return out;
}

TextEditing::ResizeAnswer TextEditing::OnEditorRequestResize(const QRect& window, const QSize& requested,
                                                            bool multiLine, int alignment, bool fullNow) const {
  ResizeAnswer a;
  a.full = fullNow;
  QRect proposal(window.topLeft(), requested);
  if (multiLine) {
    if (alignment == PFA_RIGHT) proposal.moveRight(window.right());
    else if (alignment == PFA_CENTER) proposal.moveLeft(window.left() + (window.width() - requested.width()) / 2);
  }
  if (proposal == window) return a;
  a.changed = true;
  QRect limit;
  const float z = m_Editor.GetZoom() > 0 ? m_Editor.GetZoom() : 1.0f;
  if (!multiLine) {
    // The title's length grown by a fifth, at the scale the editor shows the
    // text at (the request is measured at that scale).
    const float ez = m_fEditorZoom > 0 ? m_fEditorZoom : z;
    const CTextObj* text = m_Editor.EditText();
    const RECT t = text ? text->m_rtText : RECT{};
    limit = QRect(window.topLeft(), QSize(int(t.Width() * 1.2 * ez), int(t.Height() * ez)));
    if (proposal.width() < limit.width()) a.full = false;
    else a.full = true;
    return a;
  }
  // The area the text may grow in; a window standing a pixel beyond it (a
  // text at its edge, the area's inset rounded at the screen's pixels) grows
  // where it stands, so that the letters being typed never move.
  limit = ScreenTextArea().united(window);
  if (limit.contains(proposal)) {
    a.full = false;
  } else if (proposal.width() < limit.width() && proposal.height() < limit.height()) {
    if (proposal.left() < limit.left()) proposal.moveLeft(limit.left());
    if (proposal.right() > limit.right()) proposal.moveRight(limit.right());
    if (proposal.top() < limit.top()) proposal.moveTop(limit.top());
    if (proposal.bottom() > limit.bottom()) proposal.moveBottom(limit.bottom());
    a.full = false;
  } else {
    a.full = true;
  }
  const bool keep = alignment != PFA_LEFT && window.width() >= proposal.width() && window.height() >= proposal.height();
  if (!keep) {
    a.move = true;
    a.window = proposal.intersected(limit);
  }
  return a;
}

}  // namespace ac
