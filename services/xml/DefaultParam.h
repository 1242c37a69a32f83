#pragma once
// The default parameters of an editing session (Parameter.xml): identifiers,
// book type and page limits, the chosen cover and colour, and the service
// URLs. The print service sends the file when the editor starts with run
// parameters; a copy is kept in the work folder beside the album data file.
//
// Opening saved or restored work reads the copy with the member flag 1. The
// URLs in that copy are the ones of the session that saved it: whoever opens
// saved work keeps the current session's service URLs rather than adopting
// the stored ones, so that a saved file cannot redirect uploads.
#include <QChar>
#include <QString>
#include <cstdint>

struct ST_DEFAULT_PARAM {
  QString m_strUniqueID;       // UniqueID
  QString m_strNewSessionID;   // NewSessionID
  QString m_strURL_Server;     // URL_Server
  QString m_strURL_Upload;     // URL_Upload
  QString m_strURL_DBUpdate;   // URL_DBUpdate
  uint32_t m_dwPageMax = 0;    // PageMax
  uint32_t m_dwPageMin = 0;    // PageMin
  uint32_t m_dwBookType = 0;   // BookType
  QString m_strURL_Image;      // URL_Image
  QString m_strURL_ClipArt;    // URL_ClipArt
  QString m_strURL_Font;       // URL_Font
  QString m_strURL_Mask;       // URL_Mask
  QString m_strCoverName;      // CoverName
  int32_t m_nColorID = 0;      // ColorID
  QChar m_chCoverCode;         // MainCode, one character
  uint32_t m_dwCoverType = 0;  // CoverType: written, never read back
  uint32_t m_dwPageCnt = 0;    // PageCnt
  QString m_strOldSessionID;   // OldSessionID
  uint32_t m_dwLogPeriod = 0;  // LogPeriod
  QString m_strMemberID;       // MemberID: read with the member flag 0 only, never written
  QString m_strURL_Template;   // URL_Template

  bool operator==(const ST_DEFAULT_PARAM&) const = default;
};
