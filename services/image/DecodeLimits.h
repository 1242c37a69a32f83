#pragma once
// What reading and decoding one photo may cost. Photos come from folders a
// customer chooses: a pipe or a device named like a photo (or a link to
// one), a file of gigabytes, or a small file whose header declares a picture
// of gigabytes must fail with a reason, never block a worker or exhaust
// memory.
//
// Reading takes regular files only (links resolved), opened without ever
// waiting for a writer, and at most a given number of bytes.
//
// Decoding holds a reservation in one memory budget shared by every thread
// (the picker's thumbnail workers, the editor, the order): a decode waits
// until its memory is free, and a decode that needs more than the whole
// budget is refused at once.
#include "services/image/ImageFormat.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <optional>

namespace ac {

// The largest photo file read.
inline constexpr qint64 kMaxPhotoFileBytes = 256LL * 1024 * 1024;

// Reads at most limit bytes from the start of a regular file. *fileSize
// gets the file's whole size. Nullopt with a reason for a missing file, a
// folder, a pipe, a device or a socket (links resolved) and a read error.
std::optional<QByteArray> ReadPhotoFile(const QString& path, qint64 limit, qint64* fileSize = nullptr,
                                        QString* error = nullptr);
// The same into buffer, which holds capacity bytes, without allocating
// (threads reading many heads at once never meet in the allocator): the
// number of bytes read, or -1 with the reason.
qint64 ReadPhotoFileInto(const QString& path, char* buffer, qint64 capacity, qint64* fileSize = nullptr,
                         QString* error = nullptr);
// Opens a regular file for reading (links resolved) without waiting for a
// writer, as OpenRegularFile (platform/BoundedRead.h) does: the descriptor,
// which the caller closes, and *size the file's size; -1 with the reason for
// a missing file, a folder, a pipe, a device or a socket ("not a regular
// file" for those four).
int OpenPhotoFile(const QString& path, qint64* size, QString* error = nullptr);
// True when the path is a regular file, links resolved (no open, no wait).
bool IsRegularPhotoFile(const QString& path);

// The memory all decodes of the process hold at once.
inline constexpr qint64 kDecodeBudgetBytes = qint64(kImageAllocationLimitMB) * 1024 * 1024;

// A share of the decode budget, held while it lives.
class DecodeReservation {
public:
  // Waits until bytes are free; more than the whole budget is refused at once.
  explicit DecodeReservation(qint64 bytes);
  ~DecodeReservation();
  DecodeReservation(const DecodeReservation&) = delete;
  DecodeReservation& operator=(const DecodeReservation&) = delete;
  bool ok() const { return m_bytes > 0; }

private:
  qint64 m_bytes = 0;
};

// True when a decode must end now, its picture not made: past its deadline,
// or once the program's end stops the worker it runs on (TaskStopping in
// services/core/WorkerPool.h). Decoders look between two of their rows.
bool DecodeOverdue(const QDeadlineTimer& deadline);
// Why such a decode ended, for the log.
QString DecodeOverdueReason();

// Test knobs: the budget's size (0: kDecodeBudgetBytes), the bytes held and
// the reservations waiting.
void SetDecodeBudgetForTesting(qint64 bytes);
qint64 DecodeBytesHeld();
int DecodeWaiters();

}  // namespace ac
