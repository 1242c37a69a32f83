#pragma once
// Text objects in the album editor without widgets: adding a text, the
// formatting commands on the selected text (when the in-place editor is not
// open), turning, deleting, measuring and fitting, and the geometry of the
// in-place editor (where it goes, how it grows, when the input limit is
// reached). The editor view forwards its commands here and shows the editing
// control where this says. An in-place edit reaches the one text object here
// as changes (editor/TextChange.h); whoever shows the text observes it.
#include "editor/EditorState.h"
#include "editor/TextChange.h"
#include "editor/TextPanelState.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

namespace ac {

// The inset of the text area from the bleed margins, in page pixels at zoom 1.
inline constexpr double kTextInset = 47.74409448818898;
// The in-place editor over the spine title is at least this wide (screen
// pixels); a spine thinner than this on the screen is edited magnified to it.
inline constexpr int kTitleEditorMinWidth = 24;

// The page draws the text turned (any angle but a whole turn).
bool IsTurned(const CTextObj& text);

// The rectangle moved (size kept) so that, turned by the angle about its
// centre, it lies inside the area; centred on the area along an axis where it
// is larger.
RECT KeepTurnedBoxInArea(const RECT& rc, float angle, const RECT& area);

// A turned text's box once its lines changed: lines, measured from the box
// it had (was) by their alignment, moved back by what turning them about
// their new centre would shift, so that the words that stood keep their
// place on the page (the start, centre or end of its lines) and it grows
// along its turned direction. One that lay in the area and grew past its
// edge moves back just into it; one that lay beyond it stays. Never cut.
RECT TurnedBoxOfLines(const RECT& was, const RECT& lines, float angle, const RECT& area);

// The area texts are kept in on a page of w x h page pixels: inside the
// bleed margins of the book's page kind by kSnapBand, on an inside cover its
// printed half only.
RECT TextSafeArea(int bookType, int coverType, int pageKind, int w, int h);

// Where a new text of the measured size goes on the page (null: none known):
// the first spot of shown (the part of the safe area in view) clear of the
// page's texts and QR codes but text, else of the whole safe area, else
// shown's top-left corner; clipped to the area.
RECT NewTextPlace(const CCartItem* page, const CTextObj* text, QSize size, const RECT& shown, const RECT& area);
// Where the text would go added new to the page (w x h page pixels, of the
// book and cover types) when the page is not in view: measured by the
// engine as a new text is, placed by NewTextPlace in the whole safe area.
// The open lays a text whose saved rectangle no page holds there
// (AlbumLoad.cpp).
RECT FreshTextPlace(CRichEditCtrlEx& engine, const CCartItem& page, const CTextObj& text, int bookType, int coverType,
                    int w, int h);

// The box the spine title of a cover of w x h page pixels is drawn in
// (spine: its width), in page pixels: (x, y, x + length, y + spine), the
// length running down the spine from kSnapBand below the top bleed to
// kSnapBand above the bottom one. The title edited takes it as its
// rectangle, and so does a title opened (the album file holds none).
RECT SpineTitleBox(int bookType, int coverType, int pageKind, int spine, int w, int h);

// Points to a character height in twips at the screen's resolution, and back.
int PointsToTwips(int points, int logPixelsY = CRichEditCtrlEx::kLogPixels);
int TwipsToPoints(int twips, int logPixelsY = CRichEditCtrlEx::kLogPixels);

// What the text panel shows for a format (editor/TextPanelState.h).
TextPanelState PanelStateFromFormat(int alignment, const CharFormat& cf, bool shadow);

class TextEditing {
public:
  explicit TextEditing(EditorState& editor);
  // The observers still registered hear that this editor goes.
  ~TextEditing();
  TextEditing(const TextEditing&) = delete;
  TextEditing& operator=(const TextEditing&) = delete;

  // The hidden converting and measuring instances.
  CRichEditCtrlEx m_RichEditInput;
  CRichEditCtrlEx m_RichEditCalc;
  // The selected text's state before the next change.
  CTextObj m_ObjControlOrg;
  // The in-place editor holds the spine title.
  bool m_bEditTitle = false;
  int m_nReqWidth = 0;
  int m_nReqHeight = 0;
  // The scale of the last placed in-place editor: the editor's zoom, or more
  // for a spine title on a thin spine.
  float m_fEditorZoom = 1.0f;

  // Makes the text the selection and keeps its state for the next change.
  void SelectText(CTextObj* text);

  // The text safe area of a page kind for a page of w x h page pixels.
  RECT SafeArea(int pageKind, int w, int h) const;
  // The part of that safe area the editor shows now (page pixels): all of it
  // at the fit zoom, the visible part when zoomed in; the whole area when
  // none of it is in view.
  RECT SafeAreaInView(int pageKind, int w, int h) const;
  // The text's extent in *r; with an area, whether it fits (see the model's CalcTextRect).
  int CalcTextRect(RECT* r, CTextObj* obj, int pageKind, bool insideCheck, const RECT& area);
  // Where a text's box stands once its lines changed -- new words, size,
  // face, bold, another page -- on the page it is on (w x h page
  // pixels; a page of null is the current one). Its lines are measured from
  // the box it has, each by its alignment; an un-turned text's box becomes
  // that extent clipped to the page's safe area, a turned text's stands
  // where its words stood (TurnedBoxOfLines). A new text (an empty
  // rectangle) goes to the first free spot of the safe area in view; the
  // spine title keeps the spine's box. book: the page's book when it is not
  // the open one (a page converted beside it), else null. Every road that
  // changes a text's lines places its box here.
  void FitTextObject(CTextObj* obj, const CCartItem* page, int w, int h, const BookSettings* book = nullptr);
  // The order's check of a text on its page: measured, turned by its angle,
  // it lies inside area less the page's bleed margins.
  bool TextFits(const CCartItem& page, const CTextObj& text, const RECT& area);

  // 0 when a text may be added on the current page, else the message number (249, 435).
  int CanAddText() const;
  // A new text on the current page, recorded and selected; null when no text
  // may be added (the message number in *refused).
  CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment, COLORREF color,
                          bool bold, bool italic, bool underline, bool shadow, int* refused = nullptr);

  // The in-place editor's control (null: none); it outlives this editor or
  // is taken back before it goes.
  void SetEditControl(ITextEditControl* control) { m_pControl = control; }
  // The control shows an edit.
  bool ControlEditing() const { return m_pControl && m_pControl->IsEditing(); }

  // The text panel's commands. While the in-place editor shows an edit the
  // formatting commands format its selection (recorded when the edit ends)
  // and shadow, turn and delete only give it the focus back (false);
  // otherwise each changes the selected text as one recorded step (false
  // when there is none).
  bool SetTextColor(COLORREF color);
  bool SetTextBold(bool on);
  bool SetTextItalic(bool on);
  bool SetTextUnderLine(bool on);
  bool SetTextAlign(int alignment);
  bool SetTextFontSize(int points);
  bool SetTextFontName(const QString& face);
  bool SetTextShadow(bool on);
  bool RotateText();
  bool DeleteTextObject();

  // ---- the in-place edit: the control changes the one text object ---------------
  // The in-place editor opens over a text (the spine title when title): the
  // text is selected and its state kept for the edit's one undo step.
  void BeginEdit(CTextObj* text, bool title);
  // The in-place editor opens empty for a new text on empty page space; the
  // new text is not on the page until the edit ends.
  void BeginNewText();
  // The text the open edit changes; null outside an edit.
  const CTextObj* EditedText() const { return m_pEditing; }
  // An edit in the control: the edited text takes the content (its RTF, the
  // stored form, written here once); nothing is recorded until the edit
  // ends. The observers hear of it and the view is repainted once.
  void ApplyChange(const TextChange& change);
  // The format at the control's caret, for the observers.
  void ApplyCaretFormat(int alignment, const CharFormat& format);
  // The end of the edit, after the control's last change: an emptied text
  // goes (RemoveEmptiedText), a new text becomes a text object at the
  // editor's window, client pixels (CommitNewText), an edited text is
  // recorded when it changed, standing where the editor's window showed it,
  // a turned text where it stood (one undo step with its text). The
  // observers then hear of the selected text.
  void EndEdit(const QRect& window, bool newTextShadow);
  // The observers hear of the selected text (caret 0) when it holds any, and
  // of its format as the in-place editor would report it with the caret
  // before the first character: that character's face, size, colour and
  // effects, the first line's alignment and the text's shadow.
  void ShowSelectedText();
  void AddObserver(ITextObserver* observer);
  void RemoveObserver(ITextObserver* observer);

  // The end of in-place editing of a text the user typed new on the page:
  // it becomes a text object at the editor's window (client pixels), added,
  // recorded and selected. Null for an empty text or where no text may go.
  CTextObj* CommitNewText(const QString& rtf, const QString& plain, const QRect& window, bool shadow);
  // The in-place editor was emptied: the selected text is removed (one undo
  // step), the spine title emptied. false when nothing was selected.
  bool RemoveEmptiedText();

  // Where the in-place editor goes over a text (screen pixels of the view),
  // and whether the text is already past its area.
  struct EditorPlacement {
    QRect window;
    bool show = false;
    bool full = false;
    float zoom = 1.0f;  // the scale the editor shows the text at (page pixels to screen pixels)
    QPointF origin;     // where the letters stand in the window (the window stands on whole pixels)
  };
  EditorPlacement PlaceTextEditor(CTextObj* obj);
  // The page took another frame or zoom under the open editor (they were
  // frameBefore and zoomBefore; the window stands at window): where its
  // window goes now, over the same place of the page at the page's new scale.
  // The edit goes on; its end places the text as the window then stands.
  EditorPlacement FollowPage(const QRect& window, const RECT& frameBefore, float zoomBefore);
  // The spine title's box on the current cover in page pixels, as the page
  // draws it: (x, y, x + length, y + thickness), the length running down the
  // spine from 47 below the top bleed to 47 above the bottom one.
  RECT SpineTitleBox() const;
  // The in-place editor's answer to its text asking for the size requested
  // (screen pixels, at the editor's scale): where the window goes (move) and
  // the input-limit flag.
  struct ResizeAnswer {
    bool changed = false;  // the proposal differs from the window
    bool move = false;
    QRect window;
    bool full = false;
  };
  ResizeAnswer OnEditorRequestResize(const QRect& window, const QSize& requested, bool multiLine, int alignment,
                                     bool fullNow) const;

private:
  // Hands the command to the control when it shows an edit; true when it did.
  bool ToControl(const std::function<void(ITextEditControl&)>& command);
  // Loads the selected text into the converter, applies the change to all of
  // it, stores the RTF, refits when asked, records and marks the album; a
  // change that leaves the text as it was records nothing.
  bool ChangeSelected(const std::function<void(CRichEditCtrlEx&)>& change, bool refit);
  void RecordTextChange(CTextObj* text);
  // A panel command is about to change the selected text: its state as it is
  // now is the one its step's undo brings back.
  void KeepStateBeforeChange(CTextObj* text);
  // The text's RTF (set by the caller) against its original, as the engine
  // writes both: recorded when they differ, else the original bytes are put
  // back. A changed text (not the spine title) stands where the in-place
  // editor's window (client pixels) showed it; a turned one, and one without
  // a window, is refitted where it stood (FitTextObject).
  // true when recorded.
  bool CommitText(CTextObj* text, const QString& original, const QRect& window);
  // The text's box from the in-place editor's window as it ends: moved and
  // grown as the window moved and grew since it was placed over the text,
  // then fitted to its lines there.
  void StandWhereTheEditorShowedIt(CTextObj* text, const QRect& window);
  void TellObservers(const std::function<void(ITextObserver&)>& tell);
  void Notify(const CTextObj& text, const QString& plain, std::uint32_t caret);
  // The edited text while it is still the one the edit began on, else null.
  CTextObj* LiveEditedText() const;
  // The plain text of an RTF, read by the converting instance.
  QString PlainOf(const QString& rtf);
  CCartItem* Page() const { return m_Editor.EditCartItem(); }
  int PageKind() const;
  QSize FrameSize() const;
  // The page on screen less the bleed margins and the inset at the zoom.
  QRect ScreenTextArea() const;

  EditorState& m_Editor;
  const CTextObj* m_pOrgOf = nullptr;
  // The open in-place edit: its text, the new text typed on the page, and
  // the edited text's RTF when the edit began.
  CTextObj* m_pEditing = nullptr;
  CTextObj m_NewText;
  QString m_strEditOrg;
  std::vector<ITextObserver*> m_observers;
  ITextEditControl* m_pControl = nullptr;
  // The in-place editor's last placement: the text it was placed over, its
  // window from the page's corner (screen pixels) and the text's box then.
  const CTextObj* m_placedFor = nullptr;
  QRect m_placedWindow;
  RECT m_placedText{};
  QPointF m_placedOrigin;  // the letters in the window as last placed (none for a new text)
};

}  // namespace ac
