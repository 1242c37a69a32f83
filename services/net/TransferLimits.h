#pragma once
// The largest body the program takes from the network, per kind of file.
// Every transfer has one (http::Request::maxBodyBytes); this is the one place
// where the limits are chosen. They lie far above the largest real file of
// each kind, so only a broken or hostile answer reaches them; such an answer
// is refused as it arrives (by its Content-Length, or when the bytes pass the
// limit) and nothing of it is stored.
//
//   kind      limit    what
//   Reply      1 MB    short text answers of the service (TRANSRES, cover id)
//   Xml       64 MB    XML replies and lists (parameters, catalogues, login)
//   Picture  256 MB    photos, backgrounds, frames, masks, clip art, other files
//   Font     256 MB    TrueType / OpenType fonts and collections
//   Archive    4 GB    saved-work archives (the program saves at most 4 GB)
#include <QString>
#include <cstdint>

namespace ac::http {

enum class FileKind { Reply, Xml, Picture, Font, Archive };

inline constexpr int64_t kMaxReplyBytes = int64_t(1) << 20;
inline constexpr int64_t kMaxXmlBytes = int64_t(64) << 20;
inline constexpr int64_t kMaxPictureBytes = int64_t(256) << 20;
inline constexpr int64_t kMaxFontBytes = int64_t(256) << 20;
inline constexpr int64_t kMaxArchiveBytes = int64_t(4) << 30;

// The limit of a kind (cut by SetSizeLimitForTesting).
int64_t MaxBytes(FileKind kind);
// The kind of a file by its name's extension; a name of no known kind counts
// as a picture.
FileKind KindOfFile(const QString& name);

// Tests: every limit is cut to at most bytes (0: as above).
void SetSizeLimitForTesting(int64_t bytes);

}  // namespace ac::http
