// Decodes arbitrary bytes with the print-size photo decoder: never a crash,
// an overflow or a leak, whatever the file holds.
#include "model/JpegDecode.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return 0;
  const QImage image = DecodeJpegStream(f);
  std::fclose(f);
  return image.isNull() ? 0 : (image.width() > 0 ? 0 : 1);
}
