// Reads the colour facts of arbitrary bytes as a JPEG header (the photo RGB test).
#include "model/graphics/DrawUtil.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return 0;
  const JpegColourInfo info = ReadJpegColourInfo(f);
  std::fclose(f);
  return info.ok && info.iccHead.size() > 50 ? 1 : 0;
}
