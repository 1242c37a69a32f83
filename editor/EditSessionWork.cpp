// The editing session's work roads: saving (with the page thumbnails written
// beside the album), opening other saved work, closing, and the order road.
#include "editor/Autosave.h"
#include "editor/CloseRoad.h"
#include "editor/EditCommandIds.h"
#include "editor/EditSession.h"
#include "editor/PictureTeller.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/AlbumData.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>

namespace ac {

void EditSession::WriteThumbnails(const QString& folder) {
  FinishThumbnails();  // none is written empty
  FolderOperation(folder, QString(), FO_DELETE_KIND, false);
  if (!QDir().mkpath(folder)) return;
  for (std::size_t i = 0; i < m_Thumbs.size(); ++i) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!m_Thumbs[i].save(&buffer, "JPEG", 100) ||
        !WriteFileAtomically(folder + QStringLiteral("/%1.jpg").arg(i), jpeg, nullptr, false))
      AC_LOG("thumbnail %d not written", int(i));
  }
}

int EditSession::SaveUserData() {
  const int result = m_Work.Save(WorkHost());
  m_canvas.Repaint();
  return result;
}

void EditSession::OnMenuSave() {
  if (!m_Editor.DefaultParam() || (m_Editor.RunType() & kRunTypePcid)) return;
  AC_LOG("Call SaveUserData");
  SaveUserData();  // a failure is told once, by the save
}

int EditSession::LoadXML() {
  // the pictures the open and its page strip find, told in one box
  const TellTogether together;
  const int result = m_Work.Open(WorkHost());
  SetControlPos();
  m_canvas.Repaint();
  return result;
}

int EditSession::OpenStartBook(const StartBook& start) {
  const TellTogether together;
  const int result = m_Books.Start(WorkHost(), start);
  m_canvas.Repaint();
  return result;
}

int EditSession::NewBook(const BookProduct& product) {
  const int result = m_Books.NewBook(WorkHost(), product);
  m_canvas.Repaint();
  return result;
}

int EditSession::ChangeBook(IReplaceBookHost& host, const BookProduct& product) {
  return m_Books.ChangeBook(WorkHost(), host, product);
}

void EditSession::BookStands() {
  // The panels take their places for the book first: the page column's room
  // makes the size of the strip's thumbnails.
  if (m_pWindow) m_pWindow->BookStands();
  // The album was swapped in (or converted) while the strip still had the
  // cells of the book before, and which pages have a thumbnail follows the
  // book's cover: the strip is made again for the book that stands, at the
  // thumbnail size of its pages. The one swap puts the book in before its
  // album, whose coming may have filled the strip for this book already: the pictures
  // then asked are being drawn, and asking them again would throw that away.
  const bool filled = m_stripBook == StripBook{m_Editor.OpenBook(), m_Editor.BookType(), m_Editor.CoverType()};
  if (!filled) RefillThumbnails();
  // The strip takes the thumbnail size of this book's pages here
  // (SetThumbnailSize): the pictures the pages brought back from the step
  // that held them were drawn at that size and stand.
  RebuildPageStrip(!filled);
  // One of another size than the strip's now (a strip whose size did not
  // follow) is drawn again.
  for (int i = 0; filled && i < int(m_Thumbs.size()); ++i) {
    CCartItem* page = m_Editor.PageAtThumb(i);
    if (!m_Thumbs[size_t(i)].isNull() && m_Thumbs[size_t(i)].size() != m_ThumbSize && !ThumbPending(page))
      SetThumbImage(page, i, false);
  }
  // A leather cover drawn while opened work came in, before the window had
  // the price list that names its material's picture (fetched as the book
  // stands, above), was drawn blank: the picture is looked for again and
  // the cover's cell drawn with it.
  bool missed = false;
  for (LeatherCache& cache : m_leather)
    if (!cache.key.isEmpty() && cache.picture.isNull()) {
      cache = {};
      missed = true;
    }
  CCartItem* cover = m_Editor.Pages().empty() ? nullptr : m_Editor.Pages().front().get();
  if (missed && m_Editor.IsLockedCover(cover)) SetThumbImage(cover, m_Editor.ThumbIndexOf(cover), false);
  UpdatePageInfo();
  UpdateUndoRedoButton(m_Editor.CanUndo(), m_Editor.CanRedo());
  EnableSaveButton(m_Editor.ModifyFlag() != 0);
  m_canvas.PlaceControls();
  m_canvas.Repaint();
}

void EditSession::SetMemberID(const QString& memberID) {
  m_Editor.SetMemberID(memberID);
}

void EditSession::ReleaseSelection() {
  m_Editor.ReleaseSelect();
  CloseObjectTools();
}

void EditSession::ClearAlbum() {
  m_Editor.RemoveAllActions();
  ReleaseTemplateData(&m_Editor.Document().Record());
  m_Editor.DeleteCartItem();  // told of no album, the page strip empties
}

bool EditSession::OnFileCommand(int id) {
  if (id == kCmdSave) {
    OnMenuSave();
    return true;
  }
  if (id == kCmdOpen) {
    if (!m_Editor.DefaultParam() || (m_Editor.RunType() & kRunTypePcid)) return true;
    if (m_pWindow) m_pWindow->RunOpen();
    else LoadXML();
    return true;
  }
  return false;
}

int EditSession::Close(bool desktopEnd) {
  // The selection goes first, and with it the in-place edit, as on every
  // road that ends the book: the words typed are an edit that the question
  // knows of, a save keeps, and at the desktop's end the work folder holds.
  m_Editor.ReleaseSelect();
  m_Autosave.Flush();
  m_canvas.Repaint();
  CloseInputs in;
  in.makeBookDone = m_Editor.MakeBookDone();
  in.modified = m_Editor.ModifyFlag();
  in.runType = m_Editor.RunType();
  in.desktopEnd = desktopEnd;
  in.workFolder = GetDataPath(2);
  in.imagesFolder = GetDataPath(6);
  CloseHooks hooks;
  hooks.saveUserData = [this] { return SaveUserData(); };
  hooks.deleteFolder = DeleteWorkFolder;
  // the saved or opened work's name for the log's end tag, a save of the close question's included
  hooks.workName = [this] { return WorkHost().Work().name; };
  const int result = RunEditorClose(in, hooks);
  // the work folder may be gone: nothing is written into it any more
  if (result) m_Autosave.SetEnabled(false);
  m_canvas.Repaint();
  return result;
}

void EditSession::UseTextPanelInWrites() {
  AlbumWriteHooks hooks;
  hooks.commitText = [this] { EndTextEdit(); };
  hooks.panelFont = [this](QString* face, uint32_t* size, COLORREF* colour) {
    const std::optional<TextAttributes> a = m_pPanels ? m_pPanels->TextPanelAttributes() : std::nullopt;
    if (!a) return false;
    *face = a->face;
    *size = uint32_t(a->points);
    *colour = a->colour;
    return true;
  };
  m_Autosave.SetHooks(hooks);
  m_Work.album = hooks;
}

// ---- the theme and the book -----------------------------------------------------------

ThemeEnd EditSession::LoadTheme(const QString& url, IThemeHost& host) {
  QString themeUrl = m_Editor.Document().Record().ThemeURL;
  ST_XML_TEMPLATEDATA theme;
  const ThemeEnd end = ac::LoadTheme(m_Editor, url, host, &theme, &themeUrl);
  m_Editor.Document().Record().ThemeURL = themeUrl;
  return end;
}


// ---- the order road -------------------------------------------------------------------

void EditSession::MakeBook() {
  OrderRoadContext context;
  context.runType = m_Editor.RunType();
  if (m_Road.m_strBasketURL.isEmpty() && IsOnServiceHost(m_strBasketURL)) m_Road.m_strBasketURL = m_strBasketURL;
  context.workFolder = GetDataPath(2);
  context.backupFolder = GetDataPath(3);
  const OrderRoadEnd end = m_Road.MakeBook(context);
  AC_LOG("MakeBook end %d", int(end));
}

bool EditSession::OnOrderCommand(int id) {
  if (id != kCmdOrder) return false;
  // The menu and Ctrl+M follow the tool bar's order button: while it is
  // disabled the book is not ready to order and the user is told why.
  if (!m_pWindow) return true;
  if (m_pWindow->OrderButtonEnabled())
    MakeBook();
  else
    Prompter().MessageBox(LoadFormatString(334), QGuiApplication::applicationDisplayName(), MB_OK);
  return true;
}

}  // namespace ac
