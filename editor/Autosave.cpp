/*
 * Writes the work folder's parameter and album files, and decides when an edit leads to a write
 * and what the user is told when one fails. An edit marks the autosave pending and calls the
 * scheduler once; a flush then ends in Write, which goes through SaveTempData to WriteWorkFiles.
 * There both files are written under staged names and switched together. The -pcid start takes a
 * shorter path that writes the parameters alone. Pending and failure flags carry over from one
 * write to the next, so a repeated failure is not shown after each edit.
 */
#include "editor/Autosave.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/files/StagedFiles.h"
#include "services/net/UrlEncode.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>

namespace ac {

QString AutosaveXmlPath(const QString& work) { return work + QStringLiteral("/albumcraft_temp.xml"); }
QString SavedXmlPath(const QString& work) { return work + QStringLiteral("/albumcraft.xml"); }
QString ParameterXmlPath(const QString& work) { return work + QStringLiteral("/Parameter.xml"); }

bool DeleteWorkFolder(const QString& folder) {
  const QString parameters = ParameterXmlPath(folder);
  // A failed removal is only logged; the folder deletion is still tried and alone decides the
  // result.
  if (QFileInfo::exists(parameters) && !QFile::remove(parameters)) AC_LOG("not deleted: %s", parameters);
  return FolderOperation(folder, QString(), FO_DELETE_KIND, false);
}

void EditorPageList::ForEachPhoto(const std::function<bool(const PhotoObjectRef&)>& visit) const {
  for (const auto& page : m_editor.Pages()) {
    if (!page) continue;
    for (const auto& obj : page->m_ImageObjList) {
      if (!obj) continue;
      // Returning here leaves both loops, so a visitor that answers false sees no photo of later
      // pages either.
      if (!visit(PhotoObjectRef{obj->m_strPath, obj->m_strFilePath, obj->m_strFileURL})) return;
    }
  }
}

int SaveDefaultParam(const QString& path, const ST_DEFAULT_PARAM* param) {
  if (path.isEmpty() || !param) return 0;
  // A temporary "<name>.tmp" that an ended writer of an older version left
  // beside the file is of no use to anyone.
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot counts as an extension only after the last slash: "/w/Parameter.xml" gives
  // "/w/Parameter.tmp", while "/a.b/data" keeps its whole path and gives "/a.b/data.tmp".
  QString stale = (dot > path.lastIndexOf(u'/') ? path.left(dot) : path) + QStringLiteral(".tmp");
  if (QFileInfo(stale).isFile()) DeleteTempFile(stale, 0);
  CXML xml(path, 0);
  const int written = SaveDefaultParam(xml, param);
  if (!written) AC_LOG("DefaultParameter info setting fail.");
  return written;
}

int WriteWorkParameters(const QString& work, const ST_DEFAULT_PARAM* param) {
  if (work.isEmpty() || !param || !QDir().mkpath(work)) return 0;
  const QString path = ParameterXmlPath(work);
  SaveDefaultParam(path, param);
  if (IsExistFile(path)) return 1;
  // once more, directly
  CXML xml(path, 0);
  SaveDefaultParam(xml, param);
  return IsExistFile(path) ? 1 : 0;
}

int WriteWorkFiles(EditorState& editor, const QString& work, const QString& xmlPath, const AlbumWriteHooks& hooks) {
  if (work.isEmpty() || !editor.DefaultParam() || !QDir().mkpath(work)) return 0;
  // a change an ended writer left half done is finished (or dropped) first
  SettleStagedFiles(work);
  const QString params = ParameterXmlPath(work);
  {
    // The block ends the life of xml before the album is written and the pair is switched.
    CXML xml(StagedPath(params), 0);
    if (!SaveDefaultParam(xml, editor.DefaultParam()) || !IsExistFile(StagedPath(params))) {
      AC_LOG("DefaultParameter info setting fail.");
      QFile::remove(StagedPath(params));
      return 0;
    }
  }
  // When the album fails, the finished parameters go too, since a staged file is of use only with
  // its partner.
  if (!SaveAlbum(editor, StagedPath(xmlPath), hooks)) {
    QFile::remove(StagedPath(params));
    QFile::remove(StagedPath(xmlPath));
    return 0;
  }
  QString reason;
  // Only bare file names are passed, so xmlPath has to lie directly in work.
  if (!CommitStagedFiles(work, {QFileInfo(params).fileName(), QFileInfo(xmlPath).fileName()}, &reason)) {
    AC_LOG("work files not replaced : %s", reason);
    return 0;
  }
  return 1;
}

int SaveTempData(EditorState& editor, const QString& work, const QString& name, QString* outPath,
                 const AlbumWriteHooks& hooks) {
  if (hooks.commitText) hooks.commitText();
  if (work.isEmpty()) return 0;
  // Only whether name is empty counts; its text never becomes part of the path.
  const QString xmlPath = name.isEmpty() ? AutosaveXmlPath(work) : SavedXmlPath(work);
  AC_LOG("%s", xmlPath);
  // Set before anything is written, so the caller gets the path even when the result is 0.
  if (outPath) *outPath = xmlPath;
  // the -pcid start keeps no album XML: only the parameters are written
  if (editor.RunType() & kRunTypePcid) {
    WriteWorkParameters(work, editor.DefaultParam());
    return 0;
  }
  return WriteWorkFiles(editor, work, xmlPath, hooks);
}

Autosave::Autosave(EditorState& editor, QString workFolder, AlbumWriteHooks hooks)
    : m_editor(editor), m_strWork(std::move(workFolder)), m_hooks(std::move(hooks)) {}

void Autosave::OnEdited() {
  // Edits made while autosaving is off are not remembered; they leave no pending write behind.
  if (!m_bEnabled) return;
  const bool wasPending = m_bPending;
  m_bPending = true;
  // Three edits in a row call the scheduler once, because the second and third find the flag
  // already set.
  if (!wasPending && m_schedule) m_schedule();
}

int Autosave::Flush() { return Write(0); }

int Autosave::FlushBookChange() { return Write(64206); }

int Autosave::FlushNewBook(bool bookBefore) { return Write(bookBefore ? 64440 : 64441); }

int Autosave::Write(unsigned roadDiskFullText) {
  // Texts of our own: a full disk under the work folder after an edit; after
  // a change of book or a new book, the text the road gives.
  constexpr unsigned kDiskFullAutosave = 64205;
  const bool afterRoad = roadDiskFullText != 0;
  if (!m_bPending || !m_bEnabled) return 1;
  // Cleared before the write, so an edit recorded while it runs, for instance by committing text,
  // counts as new and is scheduled again. A failed write is therefore not retried until the next
  // edit.
  m_bPending = false;
  ++m_nWrites;
  int written = 0;
  // Has to exist before the write starts, as its error and path are read after a failure.
  const WriteFailureWatch watch;  // what failed is told here, once
  if (m_editor.RunType() & kRunTypePcid) {
    // the -pcid start keeps no album XML: only the parameters are written
    if (m_hooks.commitText) m_hooks.commitText();
    // Called directly because SaveTempData returns 0 for this start even when the parameters were
    // written, which would count as a failure here.
    written = WriteWorkParameters(m_strWork, m_editor.DefaultParam());
  } else {
    written = SaveTempData(m_editor, m_strWork, QString(), nullptr, m_hooks);
  }
  if (written) {
    m_bFailureShown = false;
    m_bFullDiskTold = false;
    return 1;
  }
  const bool full = IsDiskFullError(watch.Error());
  AC_LOG("autosave failed : %s (%s: %s)", AutosaveXmlPath(m_strWork), watch.Path(),
         watch.Error() ? ErrorText(watch.Error()) : QStringLiteral("no write failed"));
  // With edits that fail, fail, succeed and fail, the first and the last are shown: success clears
  // the flag. A road's failure passes both silent exits.
  if (m_bFailureShown && !afterRoad) return 0;
  if (full && m_bFullDiskTold && !afterRoad) {
    m_bFailureShown = true;  // told at the start
    return 0;
  }
  m_bFailureShown = true;
  const QString folder = QDir::toNativeSeparators(m_strWork);
  if (full) ShowMessage(LoadFormatString(afterRoad ? roadDiskFullText : kDiskFullAutosave, folder));
  else ShowMessage(LoadFormatString(236));
  return 0;
}

}  // namespace ac
