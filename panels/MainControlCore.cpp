#include "panels/MainControlCore.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/ServiceAddress.h"

namespace ac {

// ---- tables ---------------------------------------------------------------------------

namespace {

// The chooser's size field holds 12 characters with its terminator.
constexpr int kSizeChars = 11;

}  // namespace

bool BookTypeToLetterSize(int index, QChar* letter, QString* size) {
  if (!letter || !size) return false;
  const BookKind* kind = FindBookKind(index);
  if (!kind) return true;
  *letter = QChar::fromLatin1(kind->letter);
  *size = QString::fromLatin1(kind->size).left(kSizeChars);
  return true;
}

bool IsSideColumnBookType(int index) { return IsPortraitBook(index); }

const std::array<ToolBarButton, 15>& ToolBarButtons() {
  static const std::array<ToolBarButton, 15> kButtons = {{
      {IDC_BUTTON_BOOK, false, {424, 423, 425, 422}, 0, 0},
      {IDC_BUTTON_LOAD, false, {401, 400, 402, 399}, 0, 0},
      {IDC_BUTTON_TEMPLATE, false, {450, 449, 451, 448}, 0, 0},
      {IDC_RADIO_LAYOUT, true, {420, 419, 421, 418}, 0, 0},
      {IDC_RADIO_PHOTOSELECT, true, {462, 461, 463, 460}, 0, 0},
      {IDC_RADIO_PHOTOEDIT, true, {458, 457, 459, 456}, 0, 0},
      {IDC_RADIO_FRAME, true, {405, 404, 406, 403}, 0, 0},
      {IDC_RADIO_STAMP, true, {570, 569, 571, 568}, 0, 0},
      {IDC_RADIO_TEXTEDIT, true, {664, 663, 665, 662}, 0, 0},
      {IDC_BUTTON_PREVIEW, false, {487, 485, 488, 484}, 0, 0},
      {IDC_BUTTON_UNDO, false, {361, 360, 362, 359}, 1, 4},
      {IDC_BUTTON_REDO, false, {349, 348, 350, 347}, 1, 4},
      {IDC_BUTTON_HELP, false, {409, 408, 410, 407}, 0, 0},
      {IDC_BUTTON_SAVE, false, {518, 517, 519, 516}, 0, 0},
      {IDC_BUTTON_MAKEBOOK, false, {446, 445, 447, 444}, 0, 0},
  }};
  return kButtons;
}

std::array<unsigned, 4> BookFaces(bool empty) {
  return empty ? std::array<unsigned, 4>{428, 427, 429, 426} : std::array<unsigned, 4>{424, 423, 425, 422};
}

std::optional<QRect> ToolBarButtonRect(int id, QSize client) {
  const int W = client.width(), H = client.height();
  // The row of nine 50 x 61 buttons from x 16, stepping by 55.
  static constexpr int kRow[] = {IDC_BUTTON_BOOK,     IDC_BUTTON_LOAD,  IDC_BUTTON_TEMPLATE,
                                 IDC_RADIO_LAYOUT,    IDC_RADIO_PHOTOSELECT, IDC_RADIO_PHOTOEDIT,
                                 IDC_RADIO_FRAME,     IDC_RADIO_STAMP,  IDC_RADIO_TEXTEDIT,
                                 IDC_BUTTON_PREVIEW};
  for (int i = 0; i < int(std::size(kRow)); ++i)
    if (kRow[i] == id) return QRect(16 + 55 * i, 9, 50, 61);
  switch (id) {
    case IDC_BUTTON_UNDO: return QRect(606, (H - 20) / 2, 20, 20);
    case IDC_BUTTON_REDO: return QRect(631, (H - 20) / 2, 20, 20);
    case IDC_BUTTON_HELP: return QRect(661, (H - 20) / 2, 20, 20);
    case IDC_BUTTON_SAVE: return QRect(W - 174, (H - 36) / 2, 54, 36);
    case IDC_BUTTON_MAKEBOOK: return QRect(W - 115, (H - 36) / 2, 99, 36);
    default: return std::nullopt;
  }
}

// The radios stand in the order of the panels from the layout to the text panel.
int PanelOfRadio(int id) {
  return id >= IDC_RADIO_LAYOUT && id <= IDC_RADIO_TEXTEDIT ? kPanelLayout + (id - IDC_RADIO_LAYOUT) : -1;
}
int RadioOfPanel(int panel) {
  return panel >= kPanelLayout && panel <= kPanelText ? IDC_RADIO_LAYOUT + (panel - kPanelLayout) : 0;
}

ToolBarButtonState ComputeControlState(const ToolBarStateInput& in) {
  ToolBarButtonState s;
  const bool open = !in.empty;
  s.bookEnabled = true;
  s.loadEnabled = !in.pcid;
  s.templateEnabled = open;
  s.radiosEnabled = open;
  s.previewEnabled = open;
  // Undo and Redo as the editor's history stands: a flow that ends without
  // another book (the chooser left, a road that did not stand) keeps the steps.
  s.undoEnabled = open && in.canUndo;
  s.redoEnabled = open && in.canRedo;
  s.makeBookVisible = open;
  s.makeBookEnabled = open && in.editorExists && in.pageCount >= in.pageMin;
  // Save as the editor lit it: a work just opened or saved has nothing to save.
  s.saveEnabled = open && !in.pcid && in.modified;
  return s;
}

// ---- flows ----------------------------------------------------------------------------

namespace {

constexpr int kTextSaveQuestion = 231;
constexpr int kTextOffline = 359;
constexpr int kTextHelpPage = 513;
constexpr int kTextUnknownCoverKind = 9431;
// The chooser's answer names no book the program makes (the chooser's own
// words for a choice it cannot read).
constexpr int kTextNoBookChosen = 528;
// The price list could not be stored for want of room on the disk (which
// folder), with a book open (which stays) or none.
constexpr int kTextNoRoomForPriceListBookKept = 64436;
constexpr int kTextNoRoomForPriceList = 64437;

}  // namespace

void ShowPhotoPanel(IToolBarPanels& host) {
  if (!host.SwitchView(kPanelPhotoSelect)) return;
  host.CheckRadio(IDC_RADIO_PHOTOSELECT);
  host.ShowPanelTip(kPanelPhotoSelect);
}

void FollowStandingBook(IToolBarHost& host) {
  const BookParams book = host.Params();
  // the panels beside or below the editor, as the book's shape wants them
  host.ChangePanelLayout(book.bookType);
  // the price list the page panel's summary prices the book from (loaded once)
  host.GetPriceInfo();
  host.SetControlState(false);
  host.UpdateUndoRedoButton();
  host.PinPagePanel();
  host.ReloadFonts(book.urlFont);
  // the panels that depend on the book take it: the layout and background
  // panels load their catalogues again for another type or page size (a
  // panel not made yet loads them when first shown)
  host.SetBookOfPanels();
  host.RecountUseCounts();  // the photos this album uses
  host.RecalcLayout();
  // last, once the window stands: the notice of the book's material cover
  host.LeatherCoverUseCheck();
}

int RunBookFlow(IToolBarHost& host, int newBook) {
  host.ResetMouseMode();
  host.SetControlState(newBook != 0);
  // What is sold, its sizes and prices come from the price list: without it
  // no book can be chosen (it would have no price), and the customer is told
  // so once for each click, in words, also right after the start told the
  // full disk (the click is answered); the next try loads it again.
  const QString fullFolder = host.GetPriceInfo();
  if (!host.HasPriceKinds()) {
    AC_LOG("no price list: no book can be chosen");
    const int noRoom = host.BookOpen() ? kTextNoRoomForPriceListBookKept : kTextNoRoomForPriceList;
    host.Tell(fullFolder.isEmpty() ? NoPriceListText(host.BookOpen()) : LoadFormatString(noRoom, fullFolder),
              MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return 0;
  }

  const BookParams before = host.Params();
  BookChoice choice;
  BookTypeToLetterSize(before.bookType, &choice.letter, &choice.size);
  choice.kind = 0;
  if (host.HasPriceKinds()) {
    choice.kind = host.GetCoverKid();
    choice.colorId = before.colorId;
  }
  if (choice.kind == 0) choice.kind = CoverKindOf(before.mainCode, before.coverName).kind;
  choice.bookOpen = newBook == 0;
  choice.bookInEditor = host.BookOpen();
  if (!host.RunBookChooser(choice)) return 0;
  // A kind outside the ones the program makes would be ordered as the print cover:
  // it is refused and the book stays as it was.
  const Cover* cover = FindCoverKind(choice.kind);
  if (!cover) {
    AC_LOG("unknown cover kind %d refused", choice.kind);
    host.Tell(LoadFormatString(kTextUnknownCoverKind, choice.kind), MB_OK | MB_TOPMOST);
    return 0;
  }
  // A size the catalogue does not know names no book: it is refused, never
  // made the first type, and the book stays as it was. The chooser offers
  // only the catalogue's sizes, so this is no choice of the customer's.
  const std::optional<int> bookType = BookTypeOfChoice(choice.letter, choice.size);
  if (!bookType) {
    AC_LOG("unknown size refused: %s %s (kind %d)", QString(choice.letter), choice.size, choice.kind);
    host.Tell(LoadFormatString(kTextNoBookChosen), MB_OK | MB_TOPMOST);
    return 0;
  }
  // A size the price list does not sell in that cover would make a book
  // with no cover picture and no price that cannot be ordered: refused, and
  // the book stays as it was.
  const BookOffers offers = host.SoldBooks();
  if (!offers.empty() && !FindOffer(offers, choice)) {
    AC_LOG("not sold: kind %d colour %d %s %s", choice.kind, choice.colorId, QString(choice.letter), choice.size);
    host.Tell(NotSoldText(offers, choice, host.BookOpen()), MB_OK | MB_TOPMOST);
    return 0;
  }

  BookProduct product;
  product.bookType = std::uint32_t(*bookType);
  product.coverType = std::uint32_t(cover->coverType);
  product.mainCode = cover->Code();
  product.coverName = cover->Name();
  product.colorId = choice.colorId;

  // Nothing of the open book changes before the editor's road builds the
  // new one: a step that stops here leaves it as it was.
  host.ReleaseSelect();

  if (host.Modified()) {
    if (host.Ask(LoadFormatString(kTextSaveQuestion), MB_YESNO | MB_TOPMOST) == IDYES) {
      AC_LOG("Call SaveUserData");
      // a save that did not save has told the customer why: the book stays
      if (host.SaveUserData() != 1) return 0;
    }
  }

  unsigned maximum = kDefaultPageMaximum;
  const int counted = host.GetBookMaximumCount(&maximum, *bookType, product.mainCode);
  if (counted == 0) AC_LOG("GetBookMaximumCount Failed : %ld, %c, %ld", *bookType, product.mainCode, maximum);
  if (counted != 1 || !host.EditorExists()) return 0;
  product.pageMax = maximum;

  // The editor's road builds the book (a new one beside the open one, with
  // the service's parameters fetched for it, or the open one converted); the
  // open book, its undo history and its modified flag stay until the new
  // book stands, and stay when it does not. The window follows the book
  // that stands when the editor tells it (FollowStandingBook).
  bool built = false;
  if (!newBook) {
    built = host.ChangeBook(product);
    if (!built) AC_LOG("ReplaceBookData Failed");
  } else {
    built = host.NewBook(product);
    if (!built) AC_LOG("LoadDefaultData Failed");
  }
  if (!built) {
    host.SetControlState(!host.BookOpen());
    host.RecalcLayout();
    return 0;
  }
  // the pages the converted book holds against its page maximum
  host.CheckMaxPage();
  ShowPhotoPanel(host);
  return 1;
}

int RunLoadFlow(IToolBarHost& host) {
  host.ResetMouseMode();
  if (!host.EditorExists()) return 0;
  if (host.LoadXML() == 0) return 0;
  ShowPhotoPanel(host);
  return 1;
}

int RunTemplateFlow(IToolBarHost& host) {
  host.ResetMouseMode();
  if (!host.BookOpen() || host.PcidMode()) return 0;
  if (!host.Online()) {
    host.Tell(LoadFormatString(kTextOffline), MB_OK | MB_TOPMOST);
    return 0;
  }
  QString reference;
  if (!host.RunGallery(&reference) || !host.EditorExists()) return 0;
  // An empty choice (an empty list) changes nothing.
  if (reference.isEmpty()) return 0;
  host.LoadTheme(reference);
  return 1;
}

void RunHelpFlow(IToolBarHost& host) {
  host.ResetMouseMode();
  host.ShowHelp(RebaseServiceUrl(LoadFormatString(kTextHelpPage)));
}

int RunSaveFlow(IToolBarEditor& host) {
  host.ResetMouseMode();
  if (!host.BookOpen() || !host.EditorExists()) return -1;
  AC_LOG("Call SaveUserData");
  // a failed save has told the customer why, once
  return host.SaveUserData();
}

void RunUndoFlow(IToolBarEditor& host, bool redo) {
  host.ResetMouseMode();
  if (!host.BookOpen() || !host.EditorExists()) return;
  if (redo) host.Redo();
  else host.Undo();
}

void RunPreviewFlow(IToolBarEditor& host) {
  host.ResetMouseMode();
  if (host.BookOpen() && host.EditorExists()) host.Preview();
}

void RunMakeBookFlow(IToolBarEditor& host) {
  host.ResetMouseMode();
  if (host.BookOpen() && host.EditorExists()) host.MakeBook();
}

int RunPanelRadio(IToolBarPanels& host, int id) {
  const int panel = PanelOfRadio(id);
  if (panel < 0) return -1;
  if (panel == host.CurrentSubView()) {
    host.CheckRadio(0);
    host.HideSubViewPane();
    return -1;
  }
  if (host.SwitchView(PanelIndex(panel))) return panel;
  host.CheckRadio(RadioOfPanel(host.CurrentSubView()));
  return -1;
}

}  // namespace ac

namespace ac {

std::optional<BookChoice> ParseBookChoice(const QString& address) {
  const qsizetype hash = address.indexOf(u'#');
  if (hash < 0) return std::nullopt;
  const QStringList parts = address.mid(hash + 1).split(u'_');
  if (parts.size() != 4) return std::nullopt;
  bool kindOk = false, colourOk = false;
  BookChoice c;
  c.kind = parts[0].toInt(&kindOk);
  c.colorId = parts[3].toInt(&colourOk);
  if (!kindOk || !colourOk || parts[1].size() != 1 || c.kind < 0 || c.colorId < 0) return std::nullopt;
  c.letter = parts[1][0];
  if (c.letter != u'h' && c.letter != u'v' && c.letter != u'r') return std::nullopt;
  c.size = parts[2];
  // Only the sizes of the book-type table.
  QChar letter;
  QString size;
  bool known = false;
  for (int i = 0; i < kBookTypeCount; ++i) {
    BookTypeToLetterSize(i, &letter, &size);
    if (size == c.size) known = true;
  }
  if (!known) return std::nullopt;
  return c;
}

}  // namespace ac
