#pragma once
// Replacing files safely: saved work, the album XML, settings and downloads
// are never overwritten in place. The data goes to a temporary file in the
// same folder, is flushed to disk and then renamed over the old file, so a
// failed or interrupted write leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace ac {

// Writes data to path as described above. False (with a readable reason when
// asked) when any step fails; the temporary file is then removed. durable
// false skips the flushes to disk, for caches (thumbnails) that only need the
// all-or-nothing replacement.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* reason = nullptr, bool durable = true);

}  // namespace ac
