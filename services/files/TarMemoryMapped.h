#pragma once
// The saved-work archive (.wqk): 512-byte entry headers, each followed by its
// data without padding, no end marker. Entry paths are UTF-16LE, split over
// two 100-byte header fields, and start with the archived folder's own name
// (Temp, Temp\images, Temp\images\1234.jpg). Archives are shared with other
// installations, so the layout below is fixed:
//
//   offset length content
//        0    100 path code units 1..50
//      124     12 low 32 bits of the data size, octal ASCII, NUL ended
//      156      1 type: '5' folder, '1' picture, '2' rich text, '0' other
//      157    100 path code units 51..100
//      263      1 version: '2' written; NUL and '1' read too
//   (every other byte is zero)
//
// Entries of version NUL have their data padded to a multiple of 512 bytes.
//
// Writing goes to "<archive>.tmp", is verified by reading it back, flushed
// and renamed over the archive: a failed write keeps the previous archive.
// Files are opened as regular files only, without waiting
// (OpenRegularFile, platform/BoundedRead.h): a pipe or a device in the
// folder fails the write, one named as the archive fails the read at once.
// Reading joins every entry name to the target folder through safeChildPath
// and writes into a new folder beside the target, which replaces the target
// (keeping its other files) only when every entry was written; no link below
// the target is ever followed.
// One object serves one save (with its retry) or one open, on the GUI thread.
#include "services/files/PageList.h"
#include "services/core/Progress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TarMemoryMapped {
public:
  static constexpr uint32_t kChunkSize = 65536;  // one progress step of the writer
  // One chunk is also the write buffer: small enough to stay in the CPU's
  // cache between the read from a file and the write to the archive.
  static constexpr size_t kWriteBuffer = kChunkSize;
  static constexpr int kHeaderSize = 512;
  // The largest archive read: a work folder of under 4 GiB (the save refuses
  // more) with room for its entries' headers. A larger file, or one that is
  // no regular file, is refused at the open, before any of it is read.
  static constexpr uint64_t kMaxArchiveSize = (uint64_t(1) << 32) + (uint64_t(512) << 20);
  static constexpr int kMaxPathUnits = 100;
  enum Mode : unsigned { PicturesOnly = 1, BesideArchive = 2 };

  TarMemoryMapped() = default;
  TarMemoryMapped(const TarMemoryMapped&) = delete;
  TarMemoryMapped& operator=(const TarMemoryMapped&) = delete;

  // Files not used by these pages are left out of the archive (null: every file).
  void SetPageList(const ac::IPageList* pages) { m_pPages = pages; }
  // Files (full paths) left out of the archive whatever the page list says.
  void SetLeftOut(const QStringList& paths) { m_lstLeftOut = paths; }

  // Writes the archive of a folder (or of one file). archiveSize is the size
  // that GetDirectorySize gives in header mode; the archive must come out at
  // exactly that size. progress advances one step per 64 KiB written and is
  // reset to 0 before the retry. With the retry flag a failed write or
  // verification is tried once more from scratch.
  bool CreateTarFile(const QString& source, const QString& archive, ac::IProgress* progress, uint64_t archiveSize,
                     bool retry);
  // Reads every entry; unless checking only, extracts them into the work
  // folder, or with BesideArchive into a folder named like the archive
  // without its extension. PicturesOnly extracts only the files below the
  // archived folder's "images" folder, without that folder level.
  // A failed extraction leaves FailureText for the caller to tell. The
  // progress goes to each entry's end as it is written, and through a large
  // entry piece by piece (ac::CopyRange), so that the windows stay painted.
  bool UnTar(const QString& archive, ac::IProgress* progress, bool checkOnly, unsigned mode);
  // What the last UnTar could not extract, in the customer's words (text
  // 64005 naming the entry); empty when it failed otherwise (a damaged
  // archive, which the caller tells in its own words) or when the disk was
  // full under a watch of the writes, whose owner tells it.
  const QString& FailureText() const { return m_strFailure; }
  // The folder BesideArchive extracts into: the archive's path without its extension.
  static QString BesideArchiveFolder(const QString& archive);

  // The album's own data files: during the next UnTar every file entry named
  // *.xml of at most kMaxDataFile bytes is also read into `out` (its name
  // without the archived folder's own name, '/'-separated), whatever the mode
  // extracts. Null stops the collecting.
  static constexpr uint64_t kMaxDataFile = 8u << 20;
  struct DataFile {
    QString name;
    QByteArray bytes;
  };
  void CollectDataFiles(std::vector<DataFile>* out) { m_pDataFiles = out; }

  // Set when the last write stopped at an empty file, with that file's name.
  bool EmptyFileStop() const { return m_bEmptyFile; }
  const QString& EmptyFileName() const { return m_strEmptyFile; }
  // The errno of the last write of the archive file that failed (0: none),
  // so that a full disk can be told from other failures.
  int WriteError() const { return m_nWriteError; }

private:
  bool WriteArchive(const QString& source, const QString& archive, ac::IProgress* progress, uint64_t archiveSize);
  bool EnumFiles(const QString& folder, const QString& entryPath);
  bool setVectorDataFromFile(const QString& file, const QString& entryPath);
  bool CreateHeader(const QString& entryPath, uint64_t size, char type);
  bool CopyData(const char* data, size_t size);
  bool FlushChunk();
  // Writes one entry's data to root/rel ('/'-separated) through a temporary
  // file beside it; the folders on the way are made, never followed links.
  // copied is told the bytes done after each piece (ac::CopyRange).
  bool Extract(int archive, const QString& root, const QString& rel, uint64_t offset, uint64_t size,
               const std::function<void(uint64_t)>& copied);

  const ac::IPageList* m_pPages = nullptr;
  QStringList m_lstLeftOut;
  QString m_strEmptyFile;
  bool m_bEmptyFile = false;
  QString m_strFailure;
  int m_nWriteError = 0;
  std::vector<DataFile>* m_pDataFiles = nullptr;

  // writing state
  std::vector<char> m_chunk;
  size_t m_nFill = 0;
  uint64_t m_uWritten = 0;  // bytes handed to the archive file so far
  uint64_t m_uLimit = 0;    // the archive size the caller computed
  int m_fd = -1;
  ac::IProgress* m_pProgress = nullptr;
};
