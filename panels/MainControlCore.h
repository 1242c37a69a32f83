#pragma once
// The main tool bar without widgets: the book-type table, the
// places and faces of its buttons, the enabled state of each button, and the
// flows its buttons run (book type, open, template, help, save, undo, redo,
// preview, order, panel radios). The flows reach the program through the
// tool bar's interfaces of its parts (the book, the editor, the panels, on
// the common reads of IToolBarQueries), each flow through the part it
// needs; IToolBarHost is all of them, which the main window implements.
#include "editor/Book.h"
#include "editor/BookChoice.h"
#include "panels/BookOffers.h"
#include "panels/PanelIndex.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/CoverCatalogue.h"

#include <QChar>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace ac {

// ---- book types and cover kinds ------------------------------------------------------

// The book types are the catalogue's (kBookTypeCount, services/catalog/BookCatalogue.h).
// Index to orientation letter ('h', 'v', 'r') and size name ("4x6", ...). An
// index outside the catalogue leaves both untouched and still succeeds; a missing
// output fails. The way back is the catalogue's BookTypeOfChoice: the book
// flow refuses a size it does not know.
bool BookTypeToLetterSize(int index, QChar* letter, QString* size);
// The cover kinds are the cover catalogue's (services/catalog/CoverCatalogue.h):
// the chooser may report only those, any other is refused.
// Portrait book types stand their panels in the side column.
bool IsSideColumnBookType(int index);

// ---- buttons ---------------------------------------------------------------------------

enum ToolBarId : int {
  IDC_BUTTON_BOOK = 1132,
  IDC_BUTTON_LOAD = 1004,
  IDC_BUTTON_TEMPLATE = 1133,
  IDC_RADIO_LAYOUT = 1125,
  IDC_RADIO_PHOTOSELECT = 1126,
  IDC_RADIO_PHOTOEDIT = 1127,
  IDC_RADIO_FRAME = 1128,
  IDC_RADIO_STAMP = 1129,
  IDC_RADIO_TEXTEDIT = 1130,
  IDC_BUTTON_PREVIEW = 1011,
  IDC_BUTTON_UNDO = 1017,
  IDC_BUTTON_REDO = 1021,
  IDC_BUTTON_HELP = 1012,
  IDC_BUTTON_SAVE = 1010,
  IDC_BUTTON_MAKEBOOK = 1013,
  IDC_RADIO_PAGE = 1124,
};

struct ToolBarButton {
  int id;
  bool radio;
  std::array<unsigned, 4> faces;  // normal, pressed, hover, disabled
  short drawMode;
  short margin;
};
// The fifteen placed buttons in their order (the hidden page radio is not among them).
const std::array<ToolBarButton, 15>& ToolBarButtons();
// The Book button's faces: a book is open (change the book) or not (a new book).
std::array<unsigned, 4> BookFaces(bool empty);
// The place of a button in a client area of the given size; nullopt for an unknown id.
std::optional<QRect> ToolBarButtonRect(int id, QSize client);
// Panel index of a panel radio (1125-1130 give the layout to the text panel), or -1.
int PanelOfRadio(int id);
// The radio of a panel index, 0 for a panel without one.
int RadioOfPanel(int panel);

// What decides which buttons can be used.
struct ToolBarStateInput {
  bool empty = true;          // no book yet
  bool pcid = false;          // run type bit 8 (one cover order)
  bool editorExists = false;
  int pageCount = 0;
  int pageMin = 0;
  bool modified = false;      // the album has changes not saved
  bool canUndo = false;       // the editor's undo list holds a step
  bool canRedo = false;       // and its redo list
};
struct ToolBarButtonState {
  bool bookEnabled = true;
  bool loadEnabled = true;
  bool templateEnabled = false;
  bool radiosEnabled = false;
  bool previewEnabled = false;
  bool undoEnabled = false;
  bool redoEnabled = false;
  bool saveEnabled = false;
  bool makeBookVisible = false;
  bool makeBookEnabled = false;
};
ToolBarButtonState ComputeControlState(const ToolBarStateInput& in);

// ---- the program behind the tool bar ---------------------------------------------------

// What the book flow reads of the open book's parameters (else of those known last).
struct BookParams {
  int bookType = 0;
  QString coverName;
  int colorId = 0;
  QChar mainCode = PrintedCover().Code();
  int coverType = kCoverSoft;
  int pageMin = 0;
  QString urlFont;
  QString urlTemplate;
};

// What every flow of the tool bar reads and says: whether a book is open
// and an editor exists, the connection and the cover-order start, the
// questions and messages (string-table texts). The virtual base of the tool
// bar's interfaces, so that the host answers each once.
class IToolBarQueries {
public:
  virtual ~IToolBarQueries() = default;
  virtual bool BookOpen() const = 0;
  virtual bool EditorExists() const = 0;
  virtual bool Online() const = 0;
  virtual bool PcidMode() const = 0;
  virtual int Ask(const QString& text, unsigned style) = 0;
  virtual void Tell(const QString& text, unsigned style) = 0;
};

// The book as the flow reads it, the price list, the book chooser, the book
// roads of the editor (a new book, a change of book) and the model-album
// gallery. The flow asks and listens: the book is the editor's.
class IToolBarBook : public virtual IToolBarQueries {
public:
  // The open book's parameters, else those known last.
  virtual BookParams Params() const = 0;
  // Loads the price list when it is not loaded yet; a list that cannot be
  // had is left for the caller to tell (HasPriceKinds stays false). The
  // folder whose disk was too full to keep the service's list, as the
  // customer knows it (empty: none).
  virtual QString GetPriceInfo() = 0;
  virtual bool HasPriceKinds() const = 0;
  // What the price list sells; empty without a price list.
  virtual BookOffers SoldBooks() const = 0;
  virtual int GetCoverKid() const = 0;
  virtual void LeatherCoverUseCheck() = 0;
  // The book-size chooser in the overlay: true when closed with OK.
  virtual bool RunBookChooser(BookChoice& choice) = 0;
  // The page maximum of a book type and cover code (always answers; the
  // catalogue's kDefaultPageMaximum without the service).
  virtual int GetBookMaximumCount(unsigned* maximum, int bookType, QChar coverCode) = 0;
  // The editor's book roads. The open book switched to another product, or
  // a new book of the product (the service's parameters fetched for it)
  // built beside the open one: true when the new book stands (its undo
  // history empty, the book modified, the panels laid out for it); false
  // with the open book, its history and its modified flag as they were (the
  // user was told what failed). The product is one of the catalogue's book
  // types with a cover kind the program makes, and its page maximum.
  virtual bool ChangeBook(const BookProduct& product) = 0;
  virtual bool NewBook(const BookProduct& product) = 0;
  // The font catalogue again (the text panel lists the reloaded table).
  virtual void ReloadFonts(const QString& url) = 0;
  // The model-album gallery in the overlay: true when closed with OK.
  virtual bool RunGallery(QString* chosenReference) = 0;
  // The model album of the reference laid over the open book.
  virtual void LoadTheme(const QString& albumReference) = 0;
};

// The album editor behind the tool bar's buttons.
class IToolBarEditor : public virtual IToolBarQueries {
public:
  virtual bool Modified() const = 0;
  // The editor's undo and redo lists hold a step.
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual void ResetMouseMode() = 0;
  // The selection let go and the object tools closed.
  virtual void ReleaseSelect() = 0;
  // 1 saved, 0 failed (the customer was told why), 2 cancelled.
  virtual int SaveUserData() = 0;
  // 0: nothing opened.
  virtual int LoadXML() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Preview() = 0;
  virtual void MakeBook() = 0;
  virtual int GetPageCount() const = 0;
  virtual void CheckMaxPage() = 0;
};

// The main window's panels and the tool bar's own buttons.
class IToolBarPanels : public virtual IToolBarQueries {
public:
  virtual void ChangePanelLayout(int bookType) = 0;
  virtual bool SwitchView(PanelIndex panel) = 0;
  // The panel shown, -1 none.
  virtual int CurrentSubView() const = 0;
  virtual void HideSubViewPane() = 0;
  virtual void PinPagePanel() = 0;
  // The panels made that depend on the book (ac::IBookPanel) are handed the
  // book that stands; each loads its lists again only for another book.
  virtual void SetBookOfPanels() = 0;
  virtual void RecountUseCounts() = 0;
  virtual void ShowPanelTip(PanelIndex panel) = 0;
  // The tool bar itself: its buttons' state, its panel radios, its layout,
  // the Undo and Redo buttons, the help page in the overlay.
  virtual void SetControlState(bool empty) = 0;
  virtual void CheckRadio(int id) = 0;
  virtual void RecalcLayout() = 0;
  virtual void UpdateUndoRedoButton() = 0;
  virtual void ShowHelp(const QString& url) = 0;
};

// The whole program behind the tool bar, as the flows that reach every
// part of it take it (the book flow, the open flows); the main window
// implements it.
class IToolBarHost : public IToolBarBook, public IToolBarEditor, public IToolBarPanels {};

// The book-type flow; newBook is 1 when no book is open. 1 when the book was
// (re)built; 0 when the chooser was closed without OK, its choice was refused
// (a cover kind or a size the program does not make, a book not sold), the
// save before the change failed or was cancelled, or a later step failed
// (then the book, its undo history and the tool bar stay as they were). Without the price list
// nothing is chosen (the customer is told); a new book is made only with the
// service's parameters for it.
int RunBookFlow(IToolBarHost& host, int newBook);
// Opening a saved album; 1 when one was opened.
int RunLoadFlow(IToolBarHost& host);
// Another book stands in the editor, whatever road put it in (the start's
// book, a new book, opened work, a change of book done, undone or redone):
// the one place where the window takes it. The panels stand where its shape
// wants them, the price list is loaded, the tool bar is in its open-book
// state with the editor's history, the page column pinned, the font
// catalogue of the book read again, the panels that depend on the book are
// handed it (the layout and background panels load their catalogues again
// only for another type or page size), the photo panel counts the photos
// its album uses, and the notice of its material cover is shown.
void FollowStandingBook(IToolBarHost& host);
// After a road of the customer's put another book in (the Book and Load
// buttons, the start's saved work): the photo panel, its radio checked and
// its tip shown, whatever panel was open. A change undone or redone keeps the
// panel that is open.
void ShowPhotoPanel(IToolBarPanels& host);
// The model-album gallery; 1 when an album was chosen and handed to the editor.
int RunTemplateFlow(IToolBarHost& host);
void RunHelpFlow(IToolBarHost& host);
// 1 saved, 0 failed (the failure was shown), 2 cancelled, -1 not run.
int RunSaveFlow(IToolBarEditor& host);
void RunUndoFlow(IToolBarEditor& host, bool redo);
void RunPreviewFlow(IToolBarEditor& host);
void RunMakeBookFlow(IToolBarEditor& host);
// A panel radio was clicked: the panel shown, or -1 when the pane was hidden
// (the radio of the panel already shown) or the switch was refused.
int RunPanelRadio(IToolBarPanels& host, int id);

}  // namespace ac

namespace ac {
// The choice read back from an address the chooser's page went to; nullopt
// when its part after '#' is not a whole choice of the book-type table.
std::optional<BookChoice> ParseBookChoice(const QString& address);
}  // namespace ac
