#include "editor/SaveWork.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ac {

namespace {

const QString kSaveSection = QStringLiteral("Save");
const QString kSavePathKey = QStringLiteral("SavePath");

// The new text of the save dialog's own overwrite question.
constexpr int kOverwriteQuestion = 62001;
// The report after a save: the saved file's path and how it is opened again.
constexpr int kSavedReport = 62002;
// The archive could not be written for want of room: the earlier save, or
// (without one) the work in the editor, is kept.
constexpr int kDiskFullArchiveKept = 64203;
constexpr int kDiskFullWorkKept = 64204;
// Too little room found before the save: the book stays as it was before it.
constexpr int kTextNotSavedBookKept = 64723;

QString archiveExtension() { return LoadFormatString(352); }

// "name.ext" -> "name"; a name without '.' stays whole.
QString withoutExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

std::optional<SaveChoice> promptForFile(const QString& folder, const QString& fileName, const WorkLocation& remembered) {
  FileDialogRequest rq;
  rq.kind = FileDialogRequest::Save;
  rq.folder = folder;
  rq.fileName = fileName;
  rq.filter = QtFileFilter(LoadFormatString(353));
  rq.confirmOverwrite = false;  // the rule below decides, and asks where it must
  for (;;) {
    const QStringList files = Prompter().FileDialog(rq);
    if (files.isEmpty()) return std::nullopt;
    const QString path = files.first();
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString destFolder = cut < 0 ? QString() : cut == 0 ? QStringLiteral("/") : path.left(cut);
    const QString typed = path.mid(cut + 1);
    const SaveNameVerdict verdict =
        JudgeSaveName(remembered, destFolder, typed, [](const QString& p) { return IsExistFile(p); });
    if (verdict == SaveNameVerdict::Refuse) {
      ShowMessage(LoadFormatString(240), MB_OK);
      rq.folder = destFolder;
      rq.fileName = typed;
      continue;
    }
    if (verdict == SaveNameVerdict::PassOn && !typed.isEmpty() &&
        !typed.endsWith(archiveExtension(), Qt::CaseInsensitive)) {
      // the dialog completes a bare name with the extension and asks before
      // it replaces another work of that name
      const QString completed = withoutExtension(typed) + archiveExtension();
      const QString target = (destFolder == QLatin1String("/") ? QString() : destFolder) + u'/' + completed;
      if (QFileInfo::exists(target) &&
          ShowMessage(LoadFormatString(kOverwriteQuestion, completed), MB_YESNO | MB_ICONWARNING) != IDYES) {
        rq.folder = destFolder;
        rq.fileName = typed;
        continue;
      }
    }
    return SaveChoice{destFolder, withoutExtension(typed)};
  }
}

bool packWithArchiveWriter(const QString& source, const QString& archive, IProgress* progress, uint64_t size,
                           const IPageList* pages, const QStringList& leftOut, QString* emptyFile, int* writeError) {
  TarMemoryMapped tar;
  tar.SetPageList(pages);
  tar.SetLeftOut(leftOut);
  const bool ok = tar.CreateTarFile(source, archive, progress, size, true);
  if (!ok && tar.EmptyFileStop() && emptyFile) *emptyFile = tar.EmptyFileName();
  if (!ok && writeError) *writeError = tar.WriteError();
  return ok;
}

// Every picture a photo object shows must be in the work folder's images
// folder, which is what the archive holds: one that is elsewhere is copied
// in. False when such a copy fails.
bool GatherPictures(const EditorState& editor, const QString& work) {
  const QString images = work + QStringLiteral("/images");
  for (const auto& page : editor.Pages()) {
    for (const auto& obj : page->m_ImageObjList) {
      if (!obj || obj->m_strPath.isEmpty() || (obj->m_dwImageType & IMAGETYPE_SERVER)) continue;
      const auto target = safeChildPath(images, leafOf(obj->m_strPath));
      if (!target) {
        AC_LOG("picture name refused : %s", obj->m_strPath);
        continue;
      }
      if (QFileInfo::exists(*target)) continue;
      if (!QFileInfo(obj->m_strPath).isFile()) {
        AC_LOG("picture missing : %s", obj->m_strPath);
        continue;
      }
      if (!FolderOperation(obj->m_strPath, *target, FO_COPY_KIND, true)) {
        AC_LOG("picture not copied into the work folder : %s", obj->m_strPath);
        return false;
      }
    }
  }
  return true;
}


// A second name for the archive while the save runs: a hard link (the
// archive itself never leaves its name), or a copy where links are not had.
// Noted first: a run killed before the save's end leaves it to the next start.
bool MakeBackup(const QString& archive, const QString& backup) {
  if (QFileInfo::exists(backup) && !QFile::remove(backup)) return false;
  NoteLeftoverFile(backup, archive, archive);
  if (::link(QFile::encodeName(archive).constData(), QFile::encodeName(backup).constData()) == 0) return true;
  AC_LOG("no link for the backup (%d): copied", errno);
  if (!QFile::copy(archive, backup)) return false;
  NoteLeftoverFile(backup, archive);
  return true;
}

// Puts the backup back under the archive's name (rename replaces atomically;
// where both names are still the same file only the backup's name goes).
void RestoreBackup(const QString& archive, const QString& backup) {
  const QByteArray from = QFile::encodeName(backup);
  const QByteArray to = QFile::encodeName(archive);
  struct stat a {}, b {};
  if (::stat(to.constData(), &a) == 0 && ::stat(from.constData(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    ::unlink(from.constData());
    return;
  }
  if (::rename(from.constData(), to.constData()) != 0) AC_LOG("backup not restored (%d) : %s", errno, backup);
}

class ScopeExit {
public:
  explicit ScopeExit(std::function<void()> f) : m_f(std::move(f)) {}
  ~ScopeExit() {
    if (m_f) m_f();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

private:
  std::function<void()> m_f;
};

}  // namespace

SaveNameVerdict JudgeSaveName(const WorkLocation& remembered, const QString& destFolder, const QString& typedName,
                              const std::function<bool(const QString&)>& exists) {
  if (typedName.isEmpty()) return SaveNameVerdict::PassOn;
  if (!remembered.name.isEmpty() && remembered.folder == destFolder &&
      remembered.name == withoutExtension(typedName))
    return SaveNameVerdict::OwnFile;
  const QString path = (destFolder == QLatin1String("/") ? QString() : destFolder) + u'/' + typedName;
  return exists && exists(path) ? SaveNameVerdict::Refuse : SaveNameVerdict::PassOn;
}

QString QtFileFilter(const QString& designed) {
  const QStringList parts = designed.split(u'|', Qt::SkipEmptyParts);
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // The dialog matches by the patterns in the last brackets, separated by
    // spaces: the description's own list ("(*.a,*.b)") is replaced by the
    // pattern field ("*.a;*.b"), which is what the files are matched by.
    QString desc = parts[i];
    const qsizetype open = desc.lastIndexOf(u'(');
    if (open >= 0 && desc.endsWith(u')')) desc.truncate(open);
    filters << desc.trimmed() + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ').simplified() + u')';
  }
  return filters.join(QStringLiteral(";;"));
}

QString DefaultSaveFolder() {
  const QString folder = GetDataPath(1);
  if (!folder.isEmpty()) QDir().mkpath(folder);
  return folder;
}

int SaveUserData(EditorState& editor, const QString& work, WorkLocation& remembered, const SaveWorkHooks& hooks) {
  editor.ReleaseSelect();  // the words typed in place are saved with the rest
  editor.Host()->CloseObjectTools();
  editor.Host()->Invalidate();
  for (const auto& page : editor.Pages())
    if (page.get() != editor.EditCartItem()) page->FreeImageMemory();

  // the dialog
  QString startFolder = GetINIString(kSaveSection, kSavePathKey);
  if (startFolder.isEmpty() || !QFileInfo(startFolder).isDir()) startFolder = DefaultSaveFolder();
  const QString proposed = (remembered.name.isEmpty() ? LoadFormatString(243) : remembered.name) + archiveExtension();
  const WorkLocation own = remembered.name.isEmpty() ? WorkLocation{} : remembered;
  const auto choice = hooks.chooseFile ? hooks.chooseFile(startFolder, proposed, own)
                                       : promptForFile(startFolder, proposed, own);
  if (!choice) {
    AC_LOG("save cancelled");
    return 2;
  }
  QString folder = choice->folder;
  QString name = choice->name;
  if (folder.isEmpty() || name.isEmpty()) {
    if (folder.isEmpty()) folder = DefaultSaveFolder();
    if (name.isEmpty()) {
      const QDateTime now = hooks.now ? hooks.now() : QDateTime::currentDateTime();
      name = now.toString(QStringLiteral("yyyyMMdd_HHmm"));
    }
    ShowMessage(LoadFormatString(391, folder, name), MB_OK);
  }
  {
    const DeferDiskSyncs preference;  // a preference: the replacement alone is enough
    SetINIString(kSaveSection, kSavePathKey, folder);
  }

  const EditorPageList pages(editor);
  QString noRoom;
  const int space = CheckFreeDiskSize(work, folder, false, &pages, LoadFormatString(kTextNotSavedBookKept), &noRoom);
  if (!noRoom.isEmpty()) ShowMessage(noRoom);
  if (space == DISK_SPACE_IS_NOT_ENOUGH) {
    AC_LOG("CheckFreeDiskSize : DISK_SPACE_IS_NOT_ENOUGH");
    return 0;
  }
  if (space == DATA_SIZE_OVER) {
    AC_LOG("CheckFreeDiskSize : DATA_SIZE_OVER");
    return 2;
  }

  if (hooks.busy) hooks.busy(true);
  const ScopeExit notBusy([&hooks] {
    if (hooks.busy) hooks.busy(false);
  });

  {
    // What goes into the work folder now is made durable by the archive's
    // own flush below: one flush to disk for the whole save, not one per file.
    const DeferDiskSyncs oneFlush;
    const bool gathered = GatherPictures(editor, work);
    remembered = WorkLocation{folder, name};
    if (!gathered) {
      ShowMessage(LoadFormatString(238));
      return 0;
    }
    if (hooks.writeThumbnails) hooks.writeThumbnails(work + QStringLiteral("/ThumbImages"));

    const QString savedXml = SavedXmlPath(work);
    AC_LOG("SaveXML : %s", savedXml);
    // Parameter.xml goes with the album, as one pair
    if (!WriteWorkFiles(editor, work, savedXml, hooks.album)) {
      ShowMessage(LoadFormatString(236));
      return 0;
    }
  }
  uint64_t size = 0;
  QString emptyCounted;
  if (!GetDirectorySize(work, size, true, &pages, &emptyCounted)) {
    AC_LOG("GetDirectorySize Failed");
    // an empty picture is named in the count's own words (text 361)
    ShowMessage(emptyCounted.isEmpty() ? LoadFormatString(236) : emptyCounted);
    return 0;
  }
  // The autosave copy stays in the work folder until the archive is safe,
  // but it is no part of the saved work.
  QStringList leftOut;
  const QFileInfo autosave(AutosaveXmlPath(work));
  if (autosave.isFile() && uint64_t(autosave.size()) + kArchiveHeaderSize <= size) {
    leftOut << QDir::cleanPath(autosave.absoluteFilePath());
    size -= uint64_t(autosave.size()) + kArchiveHeaderSize;
  }

  const QString base = (folder == QLatin1String("/") ? QString() : folder) + u'/' + name;
  const QString archive = base + archiveExtension();
  const QString backup = base + QStringLiteral(".bak");
  const bool hadArchive = QFileInfo(archive).isFile();
  if (hadArchive && !MakeBackup(archive, backup)) {
    ShowMessage(LoadFormatString(236));
    AC_LOG("Data Backup Failed");
    return 0;
  }

  const uint64_t n = (size + TarMemoryMapped::kChunkSize - 1) / TarMemoryMapped::kChunkSize;
  IProgress* progress = hooks.showProgress ? hooks.showProgress(LoadFormatString(241), LoadFormatString(242),
                                                                int(n + uint64_t(double(n) * 0.1)))
                                           : nullptr;
  QString emptyFile;
  int writeError = 0;
  const bool packed = hooks.pack ? hooks.pack(work, archive, progress, size, &pages, &emptyFile)
                                 : packWithArchiveWriter(work, archive, progress, size, &pages, leftOut, &emptyFile,
                                                         &writeError);
  if (hooks.closeProgress) hooks.closeProgress();

  if (!packed) {
    if (!emptyFile.isEmpty() && !emptyFile.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
      ShowMessage(FormatPrintf(QStringLiteral("%s\n%s"), LoadFormatString(361), emptyFile));
    } else if (!emptyFile.isEmpty()) {
      ShowMessage(LoadFormatString(236));
      AC_LOG("%s\nFileName : %s", LoadFormatString(236), emptyFile);
    } else if (IsDiskFullError(writeError)) {
      // the user is told the cause, and that the earlier save (or the work) is kept
      AC_LOG("CreateTarFile Failed : %s (the disk is full)", archive);
      ShowMessage(hadArchive ? LoadFormatString(kDiskFullArchiveKept, QDir::toNativeSeparators(archive))
                             : LoadFormatString(kDiskFullWorkKept, QDir::toNativeSeparators(folder)));
    } else {
      ShowMessage(LoadFormatString(236));
      AC_LOG("CreateTarFile Failed : %s", archive);
    }
    // whatever stands under the archive's name now, the previous one returns
    if (hadArchive) RestoreBackup(archive, backup);
    else if (QFileInfo::exists(archive)) QFile::remove(archive);
    return 0;
  }

  // The archive is safe: what the work folder kept for the time before it can go.
  FolderOperation(base + LoadFormatString(155), QString(), FO_DELETE_KIND, false);
  FolderOperation(AutosaveXmlPath(work), QString(), FO_DELETE_KIND, false);
  for (const auto& page : editor.Pages()) page->ReplaceObjPath(work);
  if (hadArchive && !QFile::remove(backup)) AC_LOG("backup not removed : %s", backup);
  // Saved from here: an end while the report stands leaves nothing to offer.
  editor.SetModifyFlag(0);
  AC_LOG("Save [%s]", name);
  ShowMessage(LoadFormatString(kSavedReport, QDir::toNativeSeparators(archive)), MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
  RefreshDesktop(folder);
  editor.Host()->Invalidate();
  return 1;
}

int OnMenuSave(EditorState& editor, const QString& work, WorkLocation& remembered, const SaveWorkHooks& hooks) {
  if (!editor.DefaultParam() || (editor.RunType() & kRunTypePcid)) return 0;
  AC_LOG("Call SaveUserData");
  // a failed save has told the customer why, once
  return SaveUserData(editor, work, remembered, hooks);
}

}  // namespace ac
