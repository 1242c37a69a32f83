// The editing session's work roads: saving (with the page thumbnails written
// beside the album), opening other saved work, closing, and the order road.
#include "editor/CloseRoad.h"
#include "editor/EditCommandIds.h"
#include "editor/EditSession.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/ServiceAddress.h"

#include <QBuffer>
#include <QDir>
#include <QCursor>
#include <QGuiApplication>

namespace ac {

int EditSession::SaveUserData() {
  m_Autosave.Flush();
  SaveWorkHooks hooks = m_saveHooks;
  if (!hooks.showProgress)
    hooks.showProgress = [this](const QString& title, const QString& text, int steps) {
      return m_canvas.SaveProgress(title, text, steps);
    };
  if (!hooks.closeProgress) hooks.closeProgress = [this] { CloseProgress(); };
  if (!hooks.busy)
    hooks.busy = [](bool on) {
      if (on) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
      else QGuiApplication::restoreOverrideCursor();
    };
  if (!hooks.writeThumbnails)
    hooks.writeThumbnails = [this](const QString& folder) {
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
    };
  WorkLocation location = m_canvas.Work();
  const int result = ac::SaveUserData(m_Editor, GetDataPath(2), location, hooks);
  m_canvas.SetWork(location);
  m_canvas.Repaint();
  return result;
}

void EditSession::OnMenuSave() {
  if (!m_Editor.DefaultParam() || (m_Editor.RunType() & kRunTypePcid)) return;
  AC_LOG("Call SaveUserData");
  if (SaveUserData() == 0) ShowMessage(LoadFormatString(232));
}

int EditSession::LoadXML() {
  std::optional<OpenWorkHooks> open = m_canvas.OpenHooks(m_openHooks);
  if (!open) return 0;
  m_Autosave.Flush();
  OpenCommandHooks hooks;
  hooks.open = std::move(*open);
  hooks.open.markRecoveredEdits = [this] {
    m_Editor.SetMakeBookDone(0);
    m_Editor.SetModifyFlag(1);
  };
  hooks.saveUserData = [this] { return SaveUserData(); };
  hooks.loadAlbum = [this](const QString& xml, const WorkLocation& location) {
    m_Autosave.Discard();
    return m_canvas.LoadAlbum(xml, location);
  };
  hooks.reloadPrevious = [this] {
    const auto xml = ChooseRecoveryXml(GetDataPath(2));
    if (!xml) return;
    m_canvas.ReloadAlbum(*xml);
  };
  m_Autosave.SetEnabled(false);
  const int result = OpenSavedWork(m_Editor, hooks);
  m_Autosave.SetEnabled(true);
  SetControlPos();
  m_canvas.Repaint();
  return result;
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

int EditSession::Close() {
  m_Autosave.Flush();
  m_Editor.ReleaseSelect();
  m_canvas.Repaint();
  CloseInputs in;
  in.makeBookDone = m_Editor.MakeBookDone();
  in.modified = m_Editor.ModifyFlag();
  in.runType = m_Editor.RunType();
  in.workFolder = GetDataPath(2);
  in.imagesFolder = GetDataPath(6);
  CloseHooks hooks;
  hooks.saveUserData = [this] { return SaveUserData(); };
  hooks.deleteFolder = [](const QString& folder) { return FolderOperation(folder, QString(), FO_DELETE_KIND, false); };
  const int result = RunEditorClose(in, hooks);
  // the work folder may be gone: nothing is written into it any more
  if (result) m_Autosave.SetEnabled(false);
  m_canvas.Repaint();
  return result;
}

void EditSession::UseTextPanelInWrites() {
  AlbumWriteHooks hooks;
  hooks.commitText = [this] { m_canvas.EndTextEdit(); };
  hooks.panelFont = [this](QString* face, uint32_t* size, COLORREF* colour) {
    const std::optional<TextAttributes> a = m_pPanels ? m_pPanels->TextPanelAttributes() : std::nullopt;
    if (!a) return false;
    *face = a->face;
    *size = uint32_t(a->points);
    *colour = a->colour;
    return true;
  };
  m_Autosave.SetHooks(hooks);
  m_saveHooks.album = hooks;
}

// ---- the order road -------------------------------------------------------------------

void EditSession::MakeBook() {
  OrderRoadContext context;
  context.runType = m_Editor.RunType();
  m_canvas.FillOrderContext(context);
  // a login of the order road, or of the panels (shared albums)
  context.loginDone = context.loginDone || m_bLogin != 0;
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
