#pragma once
// Replacing files safely: saved work, the album XML, settings and downloads
// are never overwritten in place. The data goes to a temporary file in the
// same folder, is flushed to disk and then renamed over the old file, so a
// failed or interrupted write leaves the old file as it was.
//
// Temporary names do not grow with the target's name (a name of 255 bytes
// stays writable): ".~ac<pid>.<random>" in the target's folder. The first
// write of a process into a folder removes what writers that have ended
// (killed, crashed) left there under that pattern; entries of live processes,
// this one included, are never touched. A process notes every folder it
// makes temporaries in (and the save's backup files) in a file of its own,
// so that the next start removes what it left even where nothing writes
// again (RemoveLeftoversOfEndedRuns).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ac {

// Writes data to path as described above. False (with a readable reason when
// asked) when any step fails; the temporary file is then removed. durable
// false skips the flushes to disk, for caches (thumbnails) that only need the
// all-or-nothing replacement.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* reason = nullptr, bool durable = true);

// The same for a file written piece by piece: the content goes to a
// temporary file beside it and replaces the file on Commit.
class AtomicFile {
public:
  explicit AtomicFile(const QString& path);
  ~AtomicFile();  // abandons an uncommitted write
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file (a stale one from an earlier crash is replaced).
  bool Open();
  // Appends bytes; false (with Error() set) when not all could be written.
  bool Write(const char* data, size_t size);
  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), size_t(bytes.size())); }
  // Flushes to disk and renames over the final path. False leaves the old file.
  bool Commit();
  // Closes and removes the temporary file.
  void Abandon();

  int Handle() const { return m_fd; }
  QString Path() const { return m_strPath; }
  QString TempPath() const { return m_strTemp; }
  // errno of the last failure (0 when none).
  int Error() const { return m_nError; }

private:
  bool Failed(int error);  // records errno (and notes it for the watches); false

  QString m_strPath;
  QString m_strTemp;
  int m_fd = -1;
  int m_nError = 0;
};

// Flushes a folder's entries (after a rename into it). False on failure.
bool SyncFolder(const QString& folder);

// While one of these lives on a thread, the files replaced there (by
// WriteFileAtomically and AtomicFile) skip their flushes to disk and keep
// only the all-or-nothing replacement. For a save whose files all go into
// one archive: the archive itself is written outside the scope and flushed
// once (the file and its folder), which makes the whole save durable.
class DeferDiskSyncs {
public:
  DeferDiskSyncs();
  ~DeferDiskSyncs();
  DeferDiskSyncs(const DeferDiskSyncs&) = delete;
  DeferDiskSyncs& operator=(const DeferDiskSyncs&) = delete;
};

// True while a DeferDiskSyncs lives on this thread.
bool DiskSyncsDeferred();

// While one of these lives on a thread, the writes of replaced files there
// (WriteFileAtomically, AtomicFile) that fail are noted in it: the errno and
// the target's path of the first failure. Its owner tells the user what
// failed (a full disk apart from any other failure), so writers below it
// that would show a message of their own (CXML::Save) only log theirs.
// Watches nest; each notes the failures made while it lives.
class WriteFailureWatch {
public:
  WriteFailureWatch();
  ~WriteFailureWatch();
  WriteFailureWatch(const WriteFailureWatch&) = delete;
  WriteFailureWatch& operator=(const WriteFailureWatch&) = delete;

  // errno of the first failure (0: none) and the file it was for.
  int Error() const { return m_nError; }
  QString Path() const { return m_strPath; }
  // No other watch lived on this thread when this one began. A step that
  // copies or writes many files watches them all and tells a full disk
  // once; the writers it calls watch their own writes too and tell it
  // themselves only when theirs is the outermost watch.
  bool Outermost() const { return m_pOuter == nullptr; }
  // Notes a failed write (errno, target) for the watches of this thread;
  // for writers that replace files some other way.
  static void Note(int error, const QString& path);

private:
  WriteFailureWatch* m_pOuter;
  int m_nError = 0;
  QString m_strPath;
};

// True while a WriteFailureWatch lives on this thread.
bool WriteFailuresWatched();

// A write that failed for want of room: the disk (or the user's share of it,
// or the largest file allowed) is full.
bool IsDiskFullError(int error);

// Flushes to disk (of files and folders) made by the writers here since the
// program started, all threads together.
uint64_t DiskSyncCount();

// Creates a temporary file beside path exclusively (mode 0666 less the
// umask) and returns its descriptor, or -1 with errno set. *tempPath
// receives its full path.
int CreateUniqueTemp(const QString& path, QString* tempPath);

// The same inside an open folder: *name receives the entry's name.
int CreateTempAt(int folder, QByteArray* name);
// Makes a temporary folder inside an open folder (mode 0777 less the
// umask) under the same pattern; false with errno set. *name receives the
// entry's name.
bool CreateTempFolderAt(int folder, QByteArray* name);

// Removes what ended writers left in the folder (see above). Done once per
// folder and process; the writers here call it themselves.
void RemoveStaleTemps(const QString& folder);

// The folder the notes of each process go into (the program's data folder
// keeps it); empty (the start) notes nothing. Set once at start.
void SetLeftoverNotesFolder(const QString& folder);

// Notes a file this process keeps under a name of the user's while it
// works (the save's backup of the earlier archive, "<name>.bak"): a later
// start removes it when this process has ended without removing it, as
// long as it is still the very file noted (device, inode, size and time)
// and `keeper`, the file it stands beside, is there. The file noted is path
// as it is now, or sameFileAs when given: a hard link about to be made to
// it is noted before it exists, so that no kill falls between the two.
void NoteLeftoverFile(const QString& path, const QString& keeper, const QString& sameFileAs = QString());

// At start: for every process whose notes are there and that has ended,
// removes its temporaries and those of any other ended process in the
// folders it noted (never an entry of a live process, this one or a second
// instance, nor any name of another pattern), and its noted files that are
// still as noted; then its notes. A noted folder is swept only while it is
// the very folder noted, reached through no symbolic link (a link in its
// place or above it is left, nothing it names looked at); a temporary that
// is a folder goes as platform/SafePath's RemoveEntryAt removes it, a link
// inside as a link. The number of entries removed.
int RemoveLeftoversOfEndedRuns();

// Reads up to size bytes of fd into buffer, on until the end of the file:
// the bytes read, or -1 when a read failed (errno tells why).
int64_t ReadFully(int fd, char* buffer, size_t size);

// Copies size bytes of `in` from offset onto `out` at its current position.
// False on a read or write error or when `in` ends early (errno ENODATA).
// The holes of a sparse `in` stay holes when `out` ends at its position (a
// new file): a file of gigabytes of holes is copied in an instant, taking
// no room. With copied given, the data goes in pieces of at most
// kCopyPieceBytes and copied is called with the bytes done after each, so
// that a long copy steps its caller's progress window.
inline constexpr uint64_t kCopyPieceBytes = uint64_t(8) << 20;
bool CopyRange(int in, uint64_t offset, int out, uint64_t size,
               const std::function<void(uint64_t copied)>& copied = {});

}  // namespace ac
