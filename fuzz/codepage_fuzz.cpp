// Bytes from the service (replies, RTF, EXIF texts) through the code-page
// conversions and back out through the URL encoder.
#include "services/net/UrlEncode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (int codePage : {CP_ACP, CP_UTF8, 1252}) {
    QString text;
    if (MultiByteToWide(bytes, text, codePage) == 0) continue;
    QByteArray back;
    WideToMultiByte(text, back, codePage);
    const QString encoded = URLEncode(text);
    for (const QChar c : encoded)
      if (c.unicode() < 0x21 || c.unicode() > 0x7A) __builtin_trap();  // only safe ASCII leaves the encoder
    Base64Encode(text);
  }
  return 0;
}
