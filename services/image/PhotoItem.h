#pragma once
// One entry of a photo list (the picker's lists, the clip-art lists and the
// selection panel's photo list), and one photo chosen for placing. Plain
// records, copied field by field.
#include "services/image/ImageFormat.h"

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QUuid>
#include <cstdint>

struct CPhotoItem {
  // Kind bits of m_dwFlags.
  static constexpr uint32_t kLocal = 0x001;
  static constexpr uint32_t kFreeMaterial = 0x002;
  static constexpr uint32_t kClipArt = 0x004;
  static constexpr uint32_t kSharedAlbumPhoto = 0x040;
  static constexpr uint32_t kFolder = 0x100;
  static constexpr uint32_t kUpEntry = 0x200;       // with kFolder: back to the album list
  static constexpr uint32_t kSharedFolder = 0x400;  // with kFolder: shared with other members

  // Thumbnail states of m_nState.
  static constexpr int32_t kStateNew = 0;
  static constexpr int32_t kStateTaken = 1;
  static constexpr int32_t kStateReady = 2;
  static constexpr int32_t kStateUnusable = -1;

  // Bounds of the text members, in characters.
  static constexpr qsizetype kMaxName = 255;
  static constexpr qsizetype kMaxPath = 515;
  static constexpr qsizetype kMaxTitle = 255;
  static constexpr qsizetype kMaxUrl = 2082;

  QString m_szFileName;   // display name, at most 255 characters
  QString m_szFilePath;   // local file, at most 515 characters
  int32_t m_nState = kStateNew;
  int32_t m_nUseCount = 0;
  uint32_t m_dwFlags = 0;
  QUuid m_guidFormat;      // raw format of the picture; null until read
  QRect m_rcThumb;         // the thumbnail's place inside its cell
  QString m_szTitle;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  uint32_t m_dwClipType = 0;
  int32_t m_nImageIndex = -2;  // -2: no thumbnail
  int32_t m_nWrapMode = 4;     // clamp
  QString m_szServerURL;  // at most 2082 characters
  QString m_szThumbURL;   // at most 2082 characters
  int64_t m_tDate = 0;    // seconds since 1970; 0 when unknown

  // Prepares a fresh record: the given path, name and flags, everything else
  // cleared, the date the given moment (seconds since 1970) or the current
  // one. Texts are cut to their bounds.
  void Init(const QString& path, const QString& name, uint32_t flags, int64_t date = -1) {
    *this = CPhotoItem();
    m_szFilePath = path.left(kMaxPath);
    m_szFileName = name.left(kMaxName);
    m_dwFlags = flags;
    m_tDate = date >= 0 ? date : QDateTime::currentSecsSinceEpoch();
  }
  // Copies every member of source; nothing without a source.
  void CopyFrom(const CPhotoItem* source) {
    if (source) *this = *source;
  }
  bool IsFolder() const { return (m_dwFlags & kFolder) != 0; }
};

// One photo chosen for placing, as the editor consumes it.
struct CIMAGE_INFO {
  static constexpr uint32_t kDownloaded = 0x001;  // added after a shared-album photo was fetched

  QString m_strSrcPath;  // existing local file; empty when it must be downloaded
  QString m_strDstPath;  // the file the editor uses
  uint32_t m_dwFlags = 0;
  QString m_strURL;      // where m_strDstPath comes from; empty for local photos
  int32_t m_nReserved = 0;
};
