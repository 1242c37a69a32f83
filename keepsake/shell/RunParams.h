#pragma once
// The run parameters of the command line and the run type derived from them.
//
// The program is started on its own (no arguments, or an album file with
// -fname) or by the print service's web page, which passes the session,
// user, member, cover and colour identifiers and the service address as
// separate options or packed into the query of one address (-scheme_param).
//
// Outside input is taken carefully: a key of the packed query matches only
// as the whole text before its '='; a service address (-url, url=) is kept
// only when it lies on the configured service host; every identifier is
// registered with the log's masking before anything is logged.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ac {

// Run type values and bits of m_dwRunType.
inline constexpr uint32_t kRunStandAlone = 1;   // bit 1: started on its own
inline constexpr uint32_t kRunWithParams = 2;   // bit 2: started by the service
inline constexpr uint32_t kRunCoverFirst = 4;   // bit 4: with a cover identifier of the first kind (-ocid)
inline constexpr uint32_t kRunCoverOrder = 8;   // bit 8: cover-order mode (-pcid)

struct RunParams {
  QString m_strUnTar;     // -untar: archive to extract; the program then ends
  QString m_strFName;     // -fname: album file to open
  QString m_strURL;       // -url: where the default parameters come from (service host only)
  QString m_strSID;       // -sid
  QString m_strUID;       // -uid
  QString m_strMID;       // -mid
  QString m_strCID;       // -pcid or -ocid
  QString m_strColorID;   // -colorid
  int m_bRecovery = 0;    // -recovery given
  uint32_t m_dwRunType = kRunWithParams;  // until the command line is read
  // Addresses from the command line that were refused (not on the service host).
  QStringList m_lstRefused;
};

// Reads the command line (argv order, program path first) into params.
// Returns 1; 0 when the command line cannot be split (text 107 shown).
int GetParameter(const QStringList& arguments, RunParams& params);

// True when url is an http(s) address whose scheme, host and port are the
// configured service's (ServiceAddress.h).
bool IsServiceHostUrl(const QString& url);

// The pairs of a -scheme_param value: the text after the first '?' (the
// whole value when there is none) split at '&'; empty pairs are skipped.
QStringList SchemeQueryPairs(const QString& value);

}  // namespace ac
