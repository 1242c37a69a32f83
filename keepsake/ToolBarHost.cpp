/*
 * Carries out what the tool bar asks for by passing it on to the main view, the editor's session,
 * the frame and its panels. The editor is looked up through the outer view on each call and not
 * kept, so a call made while no book is open does nothing or returns an empty answer. Dialogs run
 * modally in a dimming overlay, and their results are handed back to the caller.
 */
#include "keepsake/ToolBarHost.h"

#include "keepsake/BookHosts.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "editor/EditCommandIds.h"
#include "editor/FontCatalogue.h"
#include "panels/BookDlg.h"
#include "panels/HelpDlg.h"
#include "panels/MainControlView.h"
#include "panels/OpenAlbumDlg.h"
#include "panels/PanelHub.h"
#include "panels/PanelIndex.h"
#include "panels/TextPanel.h"
#include "keepsake/shell/DefaultParams.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/Prompter.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/queries/BookMaximum.h"
#include "ui/skin/TransparentDlg.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Runs a dialog in the dimming overlay over the tool bar's window.
int RunInOverlay(QWidget* parent, QDialog* dialog, unsigned id, int width, int height) {
  // The overlay gets its child and the child's size before exec, which blocks until it closes. The
  // dialog remains the caller's and has to outlive this call.
  CTransparentDlg overlay(parent);
  overlay.m_pChildDlg = dialog;
  overlay.m_nChildID = id;
  overlay.m_nChildWidth = width;
  overlay.m_nChildHeight = height;
  return overlay.exec();
}

}  // namespace

CMainToolBarHost::CMainToolBarHost(ac::IToolBarFrame* frame, CKeepsakeView* outer, CMainControlView* toolBar)
    : m_pFrame(frame), m_pOuter(outer), m_pToolBar(toolBar) {}

CKeepsakeView* CMainToolBarHost::Outer() const { return m_pOuter; }
// Null without an outer view or without an edit view; a non-null result therefore also means that
// Outer() is there.
CKeepsakeEditView* CMainToolBarHost::Edit() const { return Outer() ? Outer()->EditView() : nullptr; }

int CMainToolBarHost::OverlayHeight() const {
  // 50 less than the window's height, but at least 545: a window of 800 gives 750, one of 580
  // gives 545, and so does a missing tool bar.
  return std::max(545, (m_pToolBar ? m_pToolBar->window()->height() : 0) - 50);
}

int CMainToolBarHost::Ask(const QString& text, unsigned style) { return ac::Prompter().MessageBox(text, QString(), style); }
void CMainToolBarHost::Tell(const QString& text, unsigned style) { ac::ShowMessage(text, style); }
bool CMainToolBarHost::Online() const { return InternetConnected() != 0; }

bool CMainToolBarHost::BookOpen() const { return Outer() && Outer()->BookOpen(); }

// Copies the view's current parameters, or returns a default BookParams without a view. A cover
// code not chosen yet becomes the printed cover's code.
ac::BookParams CMainToolBarHost::Params() const {
  ac::BookParams p;
  if (!Outer()) return p;
  const ST_DEFAULT_PARAM& d = Outer()->Params();
  p.bookType = int(d.m_dwBookType);
  p.coverName = d.m_strCoverName;
  p.colorId = d.m_nColorID;
  p.mainCode = d.m_chCoverCode.isNull() ? ac::PrintedCover().Code() : d.m_chCoverCode;
  p.coverType = int(d.m_dwCoverType);
  p.pageMin = int(d.m_dwPageMin);
  p.urlFont = d.m_strURL_Font;
  p.urlTemplate = d.m_strURL_Template;
  return p;
}

// ---- the price list and the book's parameters ----

QString CMainToolBarHost::GetPriceInfo() {
  // A list that cannot be had is told by the book flow, in the customer's
  // words: a list the disk had no room for too (the writer only logs).
  if (!Outer()) return {};
  // Has to exist before the list is fetched, since it is what reports a failed write during the
  // fetch.
  ac::WriteFailureWatch watch;
  Outer()->Prices().GetPriceInfo(false);
  if (!watch.Error()) return {};
  AC_LOG("price list not stored : %s (%s)", watch.Path(), ac::ErrorText(watch.Error()));
  // A path is returned just for a full disk, naming the folder that had no room. Other write
  // failures are logged and give an empty string, the same as success.
  return ac::IsDiskFullError(watch.Error()) ? QDir::toNativeSeparators(QFileInfo(watch.Path()).absolutePath())
                                            : QString();
}

bool CMainToolBarHost::HasPriceKinds() const { return Outer() && !Outer()->Prices().m_lstPriceKind.empty(); }
ac::BookOffers CMainToolBarHost::SoldBooks() const {
  return Outer() ? ac::SoldBooks(Outer()->Prices().m_lstPriceKind) : ac::BookOffers{};
}

int CMainToolBarHost::GetCoverKid() const { return Outer() ? Outer()->GetCoverKid() : 0; }

void CMainToolBarHost::LeatherCoverUseCheck() {
  if (Outer()) Outer()->LeatherCoverUseCheck();
}

bool CMainToolBarHost::ChangeBook(const ac::BookProduct& product) {
  // ReplaceBookOfEditor answers with a number, and 1 alone counts as changed. The check of Edit()
  // covers Outer() too.
  return Edit() && ReplaceBookOfEditor(Outer(), product) == 1;
}

void CMainToolBarHost::LoadTheme(const QString& albumReference) {
  if (Edit()) LoadThemeIntoEditor(Edit(), albumReference);
}

bool CMainToolBarHost::PcidMode() const { return Edit() && (Edit()->Session().Editor().RunType() & ac::kRunTypePcid); }

// The dialog works on its own choice; the caller's is overwritten on acceptance and stays as it
// was after a cancel.
bool CMainToolBarHost::RunBookChooser(ac::BookChoice& choice) {
  CBookDlg dlg(nullptr, choice, SoldBooks());
  const int result = RunInOverlay(m_pToolBar, &dlg, 795, 1000, OverlayHeight());
  if (result != QDialog::Accepted) return false;
  choice = dlg.m_Choice;
  return true;
}

int CMainToolBarHost::GetBookMaximumCount(unsigned* maximum, int bookType, QChar coverCode) {
  // The leading :: is needed: without it the name would find this method and call itself without
  // end.
  return ::GetBookMaximumCount(maximum, bookType, coverCode);
}

bool CMainToolBarHost::NewBook(const ac::BookProduct& product) {
  return Edit() && Edit()->Session().NewBook(product) == 1;
}

bool CMainToolBarHost::EditorExists() const { return Edit() != nullptr; }
bool CMainToolBarHost::Modified() const { return Edit() && Edit()->Session().Editor().ModifyFlag(); }
bool CMainToolBarHost::CanUndo() const { return Edit() && Edit()->Session().Editor().CanUndo(); }
bool CMainToolBarHost::CanRedo() const { return Edit() && Edit()->Session().Editor().CanRedo(); }

void CMainToolBarHost::ResetMouseMode() {
  // The mode is reset just while a page is being edited.
  if (Edit() && Edit()->Session().Editor().EditCartItem()) Edit()->Session().ResetMouseMode();
}

void CMainToolBarHost::ReleaseSelect() {
  if (!Edit()) return;
  Edit()->Session().ReleaseSelection();
  // The object tools close with the selection.
  if (m_pFrame) m_pFrame->HideObjectToolWindows();
  Edit()->update();
}

// Returns the session's result, or 0 when there is no editor, which is logged since nothing was
// saved.
int CMainToolBarHost::SaveUserData() {
  if (Edit()) return Edit()->Session().SaveUserData();
  AC_LOG("SaveUserData: no editor");
  return 0;
}

int CMainToolBarHost::LoadXML() { return Edit() ? Edit()->Session().LoadXML() : 0; }

// Sets both buttons from the editor's own undo state. Undo and Redo call it after their command,
// as each step can change what is possible in either direction.
void CMainToolBarHost::UpdateUndoRedoButton() {
  if (Edit() && m_pToolBar)
    m_pToolBar->EnableUndoRedo(Edit()->Session().Editor().CanUndo(), Edit()->Session().Editor().CanRedo());
}

void CMainToolBarHost::Undo() {
  if (!Edit()) return;
  // Goes through the session's command entry, as the thumbnail list's commands do.
  Edit()->Session().OnEditCommand(ac::kCmdUndo);
  UpdateUndoRedoButton();
  Edit()->update();
}

void CMainToolBarHost::Redo() {
  if (!Edit()) return;
  Edit()->Session().OnEditCommand(ac::kCmdRedo);
  UpdateUndoRedoButton();
  Edit()->update();
}

void CMainToolBarHost::Preview() {
  if (Edit()) Edit()->OnPreview();
}

void CMainToolBarHost::MakeBook() {
  if (Edit()) Edit()->Session().MakeBook();
}

int CMainToolBarHost::GetPageCount() const { return Edit() ? Edit()->Session().Editor().GetPageCount() : 0; }

void CMainToolBarHost::CheckMaxPage() {
  if (Edit()) Edit()->Session().Road().CheckMaxPage();
}

void CMainToolBarHost::ReloadFonts(const QString& url) {
  // Without an address the catalogue stored last is read.
  if (url.isEmpty()) AC_LOG("ReloadFonts: no catalogue address");
  // Called before the panel is filled, so that InitFontControls finds the catalogue already read.
  GetFontList(url);
  // The text panel's font box is filled (once a run: the first book that
  // stands): the service's fonts already on disk are made usable there, so
  // that a work opened again draws (and prints) its texts in their own faces
  // before the panel is first shown.
  if (auto* text = qobject_cast<CSubViewTextEdit*>(m_pFrame ? m_pFrame->GetSubView(ac::kPanelText) : nullptr))
    text->InitFontControls(url);
}

void CMainToolBarHost::ChangePanelLayout(int bookType) {
  if (m_pFrame) m_pFrame->ChangePanelLayout(bookType);
}

bool CMainToolBarHost::SwitchView(ac::PanelIndex panel) { return m_pFrame && m_pFrame->SwitchView(panel) != nullptr; }

// -1 stands for no frame.
int CMainToolBarHost::CurrentSubView() const { return m_pFrame ? m_pFrame->CurrentSubView() : -1; }

void CMainToolBarHost::HideSubViewPane() {
  if (m_pFrame) m_pFrame->HideSubViewPaneForToolBar();
}

ac::PanelHub* CMainToolBarHost::Panels() const { return m_pFrame ? m_pFrame->Panels() : nullptr; }

// The panel hub is told first and the column shown after it; without a hub the column is still
// shown.
void CMainToolBarHost::PinPagePanel() {
  if (!m_pFrame) return;
  // the pin box shows what the column does
  if (ac::PanelHub* panels = Panels()) panels->PinPagePanel();
  m_pFrame->ShowPagePanel(true);
}

void CMainToolBarHost::SetBookOfPanels() {
  if (ac::PanelHub* panels = Panels()) panels->SetBook();
}

void CMainToolBarHost::RecountUseCounts() {
  if (ac::PanelHub* panels = Panels()) panels->RecountUseCounts();
}

void CMainToolBarHost::ShowPanelTip(ac::PanelIndex panel) {
  if (m_pFrame) m_pFrame->ShowToolTip(panel);
}

void CMainToolBarHost::SetControlState(bool empty) {
  // The tool bar takes the state as a number: 1 for empty, 0 otherwise.
  if (m_pToolBar) m_pToolBar->SetControlState(empty ? 1 : 0);
}

void CMainToolBarHost::CheckRadio(int id) {
  if (m_pToolBar) m_pToolBar->CheckRadio(id);
}

void CMainToolBarHost::RecalcLayout() {
  if (m_pToolBar) {
    m_pToolBar->RecalcLayout();
    m_pToolBar->update();
  }
}

// Shows the gallery for the current book type, cover code and size; without an editor the size is
// a default BookSize. The cover code falls back as in Params.
bool CMainToolBarHost::RunGallery(QString* chosenReference) {
  CKeepsakeView* outer = Outer();
  if (!outer) return false;
  const ST_DEFAULT_PARAM& d = outer->Params();
  const ac::BookSize size = Edit() ? Edit()->Session().Editor().BookSizes() : ac::BookSize{};
  COpenAlbumDlg dlg(nullptr, int(d.m_dwBookType), d.m_chCoverCode.isNull() ? ac::PrintedCover().Code() : d.m_chCoverCode,
                    QSize(size.nBookWidth, size.nBookHeight));
  const int result = RunInOverlay(m_pToolBar, &dlg, 879, COpenAlbumDlg::kSize.width(), COpenAlbumDlg::kSize.height());
  // Written after a cancel as well, so a caller must go by the return value before using the
  // reference.
  if (chosenReference) *chosenReference = dlg.m_strAlbumReference;
  return result == QDialog::Accepted;
}

void CMainToolBarHost::ShowHelp(const QString& url) {
  CHelpDlg dlg;
  // The address is set before the overlay starts, because RunInOverlay returns only once the help
  // has closed.
  dlg.SetPageAddress(url);
  RunInOverlay(m_pToolBar, &dlg, 894, 1000, OverlayHeight());
}
