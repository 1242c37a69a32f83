#pragma once
// libjpeg error handling that never ends the process: a failing call jumps
// back to the setjmp of the function that made the decompressor.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] inline void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

inline void JpegSilent(j_common_ptr) {}

// A zeroed decompressor whose errors jump to err.jump and print nothing; the
// caller sets the jump point before its first libjpeg call.
inline void PrepareJpegDecompress(jpeg_decompress_struct* cinfo, JpegErrorManager* err) {
  std::memset(cinfo, 0, sizeof *cinfo);
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = JpegErrorExit;
  err->pub.output_message = JpegSilent;
}
