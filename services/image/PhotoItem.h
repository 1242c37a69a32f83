#pragma once
// One entry of a photo list (the picker's lists, the clip-art lists and the
// selection panel's photo list). A plain record, copied field by field.
#include "services/image/ImageFormat.h"

#include <QString>
#include <cstdint>

struct CPhotoItem {
  // Kind bits of m_dwFlags.
  static constexpr uint32_t kLocal = 0x001;
  static constexpr uint32_t kFreeMaterial = 0x002;
  static constexpr uint32_t kClipArt = 0x004;
  static constexpr uint32_t kSharedAlbumPhoto = 0x040;
  static constexpr uint32_t kFolder = 0x100;

  QString m_szFileName;   // display name, at most 255 characters
  QString m_szFilePath;   // local file, at most 515 characters
  int32_t m_nState = 0;
  int32_t m_nUseCount = 0;
  uint32_t m_dwFlags = 0;
  QUuid m_guidFormat;      // raw format of the picture; null until read
  QString m_szTitle;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  QString m_szServerURL;  // at most 2082 characters
  int64_t m_tDate = 0;    // seconds since 1970; 0 when unknown
};
