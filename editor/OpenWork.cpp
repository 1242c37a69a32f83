#include "editor/OpenWork.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"
#include "platform/System.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/files/FolderSize.h"
#include "services/files/StagedFiles.h"
#include "services/files/TarMemoryMapped.h"
#include "services/files/WorkAside.h"
#include "services/net/ServiceAddress.h"
#include "services/net/UrlEncode.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ac {

namespace {

constexpr qint64 kShortestArchive = 512;
// Saved work that found the work folder's disk full as it was taken out: the folder, what is kept.
constexpr unsigned kDiskFullOpen = 64231;
// Too little room to take saved work out: the saved work kept, and the open book where one is open.
constexpr unsigned kTextNotOpenedBookKept = 64724;
constexpr unsigned kTextNotOpened = 64725;
// A parameters file holds a few dozen short values: anything larger is not
// read (a crafted one would cost its size many times over in memory).
constexpr qint64 kMaxParameterXmlBytes = 1024 * 1024;

QString archiveExtension() { return LoadFormatString(352); }

bool fileExists(const QString& path) { return QFileInfo(path).isFile() && QFileInfo(path).size() > 0; }

void LogIds(const ST_DEFAULT_PARAM* p) {
  if (p) AC_LOG("UniqueID : %s, MemberID : %s, SessionID : %s", p->m_strUniqueID, p->m_strMemberID, p->m_strNewSessionID);
}

// Reads Parameter.xml of a folder (member identifier skipped). 1 read, 0
// missing, -1 damaged (no XML, or the reader failed), -2 too large to read.
// Nothing is shown: the caller tells the customer in its own words.
int ReadParameters(const QString& work, ST_DEFAULT_PARAM* read) {
  const QString path = ParameterXmlPath(work);
  if (!fileExists(path)) return 0;
  if (QFileInfo(path).size() > kMaxParameterXmlBytes) {
    AC_LOG("parameters file too large : %s (%I64d bytes)", path, QFileInfo(path).size());
    return -2;
  }
  CXML xml(path, CXML::kLoadQuiet);
  if (!xml.m_bLoadStatus) {
    AC_LOG("parameters file is no XML : %s", path);
    return -1;
  }
  if (!GetDefaultParam(xml, read, 1)) {
    AC_LOG("parameters file unreadable : %s", path);
    return -1;
  }
  return 1;
}

// Saved work whose parameters are damaged; the work file is unchanged.
constexpr unsigned kTextWorkParamsDamaged = 64223;

// The book type an album XML was written for; nullopt when the file cannot
// be read or names none.
std::optional<uint32_t> AlbumBookType(const QString& path) {
  // only a look ahead: an album that cannot be read is told by its load
  CXML xml(path, CXML::kLoadQuiet);
  if (!xml.m_bLoadStatus) return std::nullopt;
  const CXML::Node root = xml.SelectRoot("TemplateData", "AlbumBookType");
  uint32_t type = 0;
  if (!root || !xml::GetElementUInt(root, "BookType", &type)) return std::nullopt;
  return type;
}

// An album opens only with parameters of its own book type. The two files
// are written as one pair, but a work folder (or saved work) written before
// that, or a parameters file rewritten alone, may hold parameters of
// another book: the album is the work itself, so its book type is taken.
bool TakeAlbumBookType(const QString& album, ST_DEFAULT_PARAM* param) {
  const auto type = AlbumBookType(album);
  if (!type || !param || *type == param->m_dwBookType) return false;
  AC_LOG("BookType of Parameter.xml (%d) differs from the album's (%d) : the album's is taken", int(param->m_dwBookType),
         int(*type));
  param->m_dwBookType = *type;
  return true;
}

// The parameters of opened work taken into the running program's.
void TakeParameters(const ST_DEFAULT_PARAM& read, const OpenWorkHooks& h, bool withColour) {
  ST_DEFAULT_PARAM* p = h.param;
  if (!p) return;
  if (h.runType & 1) {
    ST_DEFAULT_PARAM taken = read;
    KeepServiceAddresses(*p, &taken);
    if (h.replaceParams) h.replaceParams(taken, *p);
    else *p = taken;
    return;
  }
  p->m_dwPageMax = read.m_dwPageMax;
  p->m_dwPageMin = read.m_dwPageMin;
  p->m_dwBookType = read.m_dwBookType;
  p->m_dwPageCnt = read.m_dwPageCnt;
  p->m_strOldSessionID = read.m_strOldSessionID;
  if (withColour) p->m_nColorID = read.m_nColorID;
  // The cover settled as a start settles it: a code and a name that disagree
  // would leave the parts that ask the code and those that ask the type on
  // two different covers.
  const SettledCover cover = SettleCover(read.m_chCoverCode, read.m_strCoverName);
  p->m_strCoverName = cover.name;
  p->m_chCoverCode = cover.code;
  p->m_dwCoverType = uint32_t(cover.coverType);
}

// Deletes the ".tmp" files of a folder (what an ended writer left).
void DeleteTempFiles(const QString& folder) {
  for (const FolderEntry& e : ListFolder(folder)) {
    if (e.folder) continue;
    QString path = e.path;
    DeleteTempFile(path, 0);
  }
}

QString DefaultOpenDialog(const QString& start);

}  // namespace

int ChooseOpenXml(const QString& work, const OpenWorkHooks& h, QString* xmlPath, QString* folder, QString* name,
                  bool* fromAutosave) {
  const QString autosave = AutosaveXmlPath(work);
  const QString saved = SavedXmlPath(work);
  const bool hasAutosave = fileExists(autosave);
  const bool hasSaved = fileExists(saved);
  if (hasAutosave && hasSaved &&
      QFileInfo(autosave).lastModified() > QFileInfo(saved).lastModified()) {
    if (ShowMessage(LoadFormatString(159), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) {
      *xmlPath = autosave;
      if (!folder->isEmpty() && !name->isEmpty()) {
        if (const auto old = safeChildPath(*folder, *name))
          FolderOperation(*old + QStringLiteral("/ThumbImages"), QString(), FO_DELETE_KIND, false);
      }
      if (fromAutosave) *fromAutosave = true;
      if (h.markRecoveredEdits) h.markRecoveredEdits();
    } else {
      DeleteTempFiles(work + QStringLiteral("/images"));
      DeleteTempFiles(work + QStringLiteral("/RTFTexts"));
      FolderOperation(autosave, QString(), FO_DELETE_KIND, false);
      *xmlPath = saved;
    }
  } else if (hasSaved) {
    *xmlPath = saved;
  } else if (hasAutosave) {
    ShowMessage(LoadFormatString(160));
    *xmlPath = autosave;
    // the autosave copy holds edits that no saved work has
    if (fromAutosave) *fromAutosave = true;
    if (h.markRecoveredEdits) h.markRecoveredEdits();
  } else {
    folder->clear();
    name->clear();
    ShowMessage(LoadFormatString(161));
    return 0;
  }
  return 1;
}

namespace {

QString DefaultOpenDialog(const QString& start) {
  FileDialogRequest rq;
  rq.kind = FileDialogRequest::Open;
  rq.folder = start;
  rq.filter = QtFileFilter(LoadFormatString(154));
  const QStringList files = Prompter().FileDialog(rq);
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

void KeepServiceAddresses(const ST_DEFAULT_PARAM& running, ST_DEFAULT_PARAM* taken) {
  if (!taken) return;
  QString ST_DEFAULT_PARAM::*const fields[] = {
      &ST_DEFAULT_PARAM::m_strURL_Server, &ST_DEFAULT_PARAM::m_strURL_Upload, &ST_DEFAULT_PARAM::m_strURL_DBUpdate,
      &ST_DEFAULT_PARAM::m_strURL_Image,  &ST_DEFAULT_PARAM::m_strURL_ClipArt, &ST_DEFAULT_PARAM::m_strURL_Font,
      &ST_DEFAULT_PARAM::m_strURL_Mask};
  for (auto field : fields) {
    QString& value = taken->*field;
    if (!(running.*field).isEmpty()) {
      value = running.*field;
    } else if (!value.isEmpty() && !IsOnServiceHost(value)) {
      AC_LOG("address of the opened work not taken (not the service host) : %s", value);
      value.clear();
    }
  }
}

void RememberOpenFolder(const QString& folder) {
  // A convenience: replaced whole but not flushed to disk, and not written
  // when it is this folder already.
  if (folder.isEmpty() || GetINIString(QStringLiteral("Save"), QStringLiteral("SavePath")) == folder) return;
  const DeferDiskSyncs noFlush;
  SetINIString(QStringLiteral("Save"), QStringLiteral("SavePath"), folder);
}

std::optional<QString> ChooseRecoveryXml(const QString& work) {
  const QString autosave = AutosaveXmlPath(work);
  const QString saved = SavedXmlPath(work);
  const bool hasAutosave = fileExists(autosave);
  const bool hasSaved = fileExists(saved);
  if (hasAutosave && hasSaved)
    return QFileInfo(autosave).lastModified() >= QFileInfo(saved).lastModified() ? autosave : saved;
  if (hasAutosave) return autosave;
  if (hasSaved) return saved;
  return std::nullopt;
}

int LoadTempData(const QString& work, const OpenWorkHooks& hooks, QString* albumPath) {
  if (work.isEmpty()) return 0;
  AC_LOG("LoadTempData : %s", work);
  // a replacement of the work files that the ended run left half done
  SettleStagedFiles(work);
  ST_DEFAULT_PARAM read;
  const int got = ReadParameters(work, &read);
  if (got == 0) {
    AC_LOG("no %s files", ParameterXmlPath(work));
    return 0;
  }
  if (got < 0) {
    // the start tells the customer that the work left could not be taken back
    AC_LOG("fail to load %s", ParameterXmlPath(work));
    return 0;
  }
  const auto xml = ChooseRecoveryXml(work);
  if (!xml) {
    AC_LOG("no %s xml files", work);
    return 0;
  }
  TakeAlbumBookType(*xml, &read);
  TakeParameters(read, hooks, false);
  AC_LOG("bRet : %d / xmlPath : %s", 1, *xml);
  if (albumPath) *albumPath = *xml;
  return 1;
}

int LoadLocalWorkData(const QString& file, const OpenWorkHooks& hooks, QString* xmlPath, QString* folder,
                      QString* name, bool* fromAutosave) {
  if (!xmlPath || !folder || !name) return 0;
  if (fromAutosave) *fromAutosave = false;
  LogIds(hooks.param);
  QString source = file;
  if (source.isEmpty()) {
    QString start = GetINIString(QStringLiteral("Save"), QStringLiteral("SavePath"));
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = DefaultSaveFolder();
    source = hooks.chooseFile ? hooks.chooseFile(start) : DefaultOpenDialog(start);
    if (source.isEmpty()) return 0;
  }
  const QFileInfo info(source);
  *folder = info.absolutePath();
  const QString fileName = info.fileName();
  const qsizetype dot = fileName.lastIndexOf(u'.');
  *name = dot < 0 ? fileName : fileName.left(dot);
  const QString extension = dot < 0 ? QString() : fileName.mid(dot);

  const QString work = GetDataPath(2);
  if (work.isEmpty()) return 0;
  auto progressOn = [&hooks] {
    return hooks.showProgress ? hooks.showProgress(LoadFormatString(174), LoadFormatString(175), 100) : nullptr;
  };
  auto progressOff = [&hooks] {
    if (hooks.closeProgress) hooks.closeProgress();
  };
  const bool archive = extension.compare(archiveExtension(), Qt::CaseInsensitive) == 0;
  const QString kept = LoadFormatString(hooks.bookOpen ? kTextNotOpenedBookKept : kTextNotOpened);
  // Too little room (or a work too large) is told before anything is taken out.
  const auto roomFor = [&work, &kept](const QString& what) {
    QString noRoom;
    const int space = CheckFreeDiskSize(what, work, false, nullptr, kept, &noRoom);
    if (!noRoom.isEmpty()) ShowMessage(noRoom);
    return space != DISK_SPACE_IS_NOT_ENOUGH;
  };
  if (archive && info.isFile() && uint64_t(info.size()) > TarMemoryMapped::kMaxArchiveSize) {
    // larger than any saved work: damaged, told once (the archive reader
    // refuses it unread as well)
    AC_LOG("archive of %I64d bytes is no saved work : %s", info.size(), source);
    ShowMessage(LoadFormatString(156));
    return 0;
  }
  if (archive && info.isFile() && info.size() >= kShortestArchive) {
    if (!roomFor(source)) return 0;
    AC_LOG("UnTar[%s]", source);
    IProgress* progress = progressOn();
    TarMemoryMapped tar;
    const WriteFailureWatch watch;  // a full disk under the work folder is told here, not as damaged work
    const bool ok = tar.UnTar(source, progress, false, 0);
    progressOff();
    if (!ok) {
      AC_LOG("UnTar Failed");
      if (!tar.FailureText().isEmpty()) ShowMessage(tar.FailureText(), MB_OK);
      if (IsDiskFullError(watch.Error())) {
        AC_LOG("no room in the work folder : %s (%s)", watch.Path(), ErrorText(watch.Error()));
        ShowMessage(LoadFormatString(kDiskFullOpen, QDir::toNativeSeparators(work)));
      } else {
        ShowMessage(LoadFormatString(156));
      }
      return 0;
    }
  } else {
    // older saved work: a folder of the work's name beside the file
    const QString old = *folder + u'/' + *name;
    if (name->isEmpty() || !QFileInfo(old).isDir()) {
      AC_LOG("no saved work folder : %s", old);
      ShowMessage(LoadFormatString(156));
      return 0;
    }
    // read no further than an archive of saved work is: a folder larger than
    // any saved work is damaged, told at once, before anything is copied
    uint64_t oldSize = 0;
    if (!GetDirectorySize(old, oldSize, false, nullptr) || oldSize > TarMemoryMapped::kMaxArchiveSize) {
      AC_LOG("saved work folder of %I64u bytes is no saved work : %s", oldSize, old);
      ShowMessage(LoadFormatString(156));
      return 0;
    }
    if (!roomFor(old)) return 0;
    IProgress* progress = progressOn();
    QDir().mkpath(work);
    const bool ok = CopyDirectory(old, work, progress);
    progressOff();
    if (!ok) {
      AC_LOG("CopyDirectory Failed\n%s to %s", old, work);
      ShowMessage(LoadFormatString(156));
      return 0;
    }
  }

  if (!QFileInfo(work).isDir()) {
    ShowMessage(LoadFormatString(156));
    return 0;
  }
  SettleStagedFiles(work);
  if (!fileExists(ParameterXmlPath(work))) {
    ShowMessage(LoadFormatString(157));
    return 0;
  }
  ST_DEFAULT_PARAM read;
  if (const int got = ReadParameters(work, &read); got != 1) {
    ShowMessage(got == -2 ? LoadFormatString(156) : LoadFormatString(kTextWorkParamsDamaged, *name));
    folder->clear();
    name->clear();
    return 0;
  }
  TakeParameters(read, hooks, true);
  if (hooks.afterParams && hooks.param) hooks.afterParams(*hooks.param);

  if (!read.m_strNewSessionID.isEmpty()) {
    AC_LOG("// Rename File Scrapline_%s.xml to Scrapline.xml", read.m_strNewSessionID);
    const auto older = safeChildPath(work, QStringLiteral("albumcraft_") + read.m_strNewSessionID + QStringLiteral(".xml"));
    if (older && fileExists(*older)) FolderOperation(*older, SavedXmlPath(work), FO_RENAME_KIND, false);
  }
  if (!ChooseOpenXml(work, hooks, xmlPath, folder, name, fromAutosave)) return 0;
  if (hooks.param && TakeAlbumBookType(*xmlPath, hooks.param) && hooks.afterParams) hooks.afterParams(*hooks.param);
  LogIds(hooks.param);
  return 1;
}

int OpenSavedWork(EditorState& editor, const OpenCommandHooks& hooks) {
  // The open album stays shown, its current page included, until the other
  // one has taken its place: every question and message of the road stands
  // over it.
  CCartItem* current = editor.EditCartItem();
  editor.ReleaseSelect();
  editor.Host()->CloseObjectTools();
  editor.Host()->Invalidate();
  auto keepPage = [&] {
    if (editor.IndexOf(current) >= 0 && editor.EditCartItem() != current) editor.SetEditCartItem(current);
    editor.Host()->Invalidate();
  };

  const int wasModified = editor.ModifyFlag();
  if (wasModified) {
    if (ShowMessage(LoadFormatString(231), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES) {
      AC_LOG("Call SaveUserData");
      const int saved = hooks.saveUserData ? hooks.saveUserData() : 0;
      if (saved == 0 && !hooks.saveUserData) ShowMessage(LoadFormatString(232));  // a save tells its own failure
      if (saved != 1) {
        // a failed or cancelled save leaves the album where it is
        keepPage();
        return 0;
      }
    }
  }

  // The work to open is chosen before anything of the open work is touched.
  QString start = GetINIString(QStringLiteral("Save"), QStringLiteral("SavePath"));
  if (start.isEmpty() || !QFileInfo(start).isDir()) start = DefaultSaveFolder();
  const QString file = hooks.open.chooseFile ? hooks.open.chooseFile(start) : DefaultOpenDialog(start);
  if (file.isEmpty()) {
    keepPage();
    return 0;
  }

  const QString work = GetDataPath(2);
  const QString backup = GetDataPath(3);
  if (work.isEmpty() || backup.isEmpty()) {
    keepPage();
    return 0;
  }
  // The backup and the mark below are watched: a full disk under the work
  // folder is told once, as such, not by the XML writer nor as damaged work.
  const WriteFailureWatch asideWatch;
  // The backup is the open work as it stands, edits not yet saved included.
  if (editor.ModifyFlag() && !editor.Pages().empty() && !SaveTempData(editor, work, QString()) &&
      !IsDiskFullError(asideWatch.Error()))
    ShowMessage(LoadFormatString(236));
  FolderOperation(backup, QString(), FO_DELETE_KIND, true);
  // The work set aside carries a mark until the other work is loaded: an
  // open that ends abnormally leaves it for the next start to put back.
  bool setAside = false;
  if (QFileInfo(work).exists()) {
    setAside = MarkOpening(work) && FolderOperation(work, backup, FO_RENAME_KIND, true);
    if (!setAside) {
      UnmarkOpening(work);
      AC_LOG("work folder not set aside : %s", work);
      if (IsDiskFullError(asideWatch.Error())) {
        AC_LOG("no room in the work folder : %s (%s)", asideWatch.Path(), ErrorText(asideWatch.Error()));
        ShowMessage(LoadFormatString(kDiskFullOpen, QDir::toNativeSeparators(work)));
      } else {
        ShowMessage(LoadFormatString(156));
      }
      keepPage();
      return 0;
    }
  }
  auto putBack = [&] {
    if (!setAside) return;
    FolderOperation(work, QString(), FO_DELETE_KIND, true);
    if (!FolderOperation(backup, work, FO_RENAME_KIND, true)) AC_LOG("work folder not put back : %s", backup);
    else UnmarkOpening(work);
  };

  QString xmlPath;
  WorkLocation location;
  bool fromAutosave = false;
  OpenWorkHooks open = hooks.open;
  open.bookOpen = !editor.Pages().empty();  // what a failure says is kept
  if (!LoadLocalWorkData(file, open, &xmlPath, &location.folder, &location.name, &fromAutosave)) {
    putBack();
    keepPage();
    return 0;
  }
  const int loaded = hooks.loadAlbum ? hooks.loadAlbum(xmlPath, location) : 0;
  if (!loaded) {
    AC_LOG("the opened album did not load : %s", xmlPath);
    putBack();
    editor.SetModifyFlag(wasModified);
    keepPage();
    return 0;
  }
  // Edits taken from an autosave copy are in no saved work yet.
  editor.SetModifyFlag(fromAutosave ? 1 : 0);
  // only work that opened is where the next open and save start
  RememberOpenFolder(location.folder);
  // out of the way in one step, then removed: a backup half deleted is never put back
  if (setAside && !DiscardSetAside(backup)) AC_LOG("set-aside work not removed : %s", backup);
  return 1;
}

}  // namespace ac
