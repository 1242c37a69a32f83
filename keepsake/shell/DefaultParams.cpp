#include "keepsake/shell/DefaultParams.h"

#include "keepsake/shell/ServiceCheck.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/ServiceAddress.h"
#include "services/net/UrlEncode.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFileInfo>

void ReleaseDefaultParam(ST_DEFAULT_PARAM* p) {
  if (!p) return;
  *p = ST_DEFAULT_PARAM{};
  p->m_dwPageMax = 60;
  p->m_dwPageMin = 16;
  p->m_strCoverName = ac::PrintedCover().Name();
  p->m_chCoverCode = ac::PrintedCover().Code();
  p->m_dwLogPeriod = 5;
}

bool CheckDefaultParam(const ST_DEFAULT_PARAM& p) {
  return !p.m_strNewSessionID.isEmpty() && !p.m_strURL_Server.isEmpty() && !p.m_strURL_Upload.isEmpty() &&
         !p.m_strURL_DBUpdate.isEmpty();
}

void TakeReadParams(const ST_DEFAULT_PARAM& r, ST_DEFAULT_PARAM* d, uint32_t runType) {
  if (!d) return;
  const QString unique = r.m_strUniqueID.isEmpty() ? d->m_strUniqueID : r.m_strUniqueID;
  *d = r;
  d->m_strUniqueID = unique;
  AC_LOG("CoverType : %d, CoverName : %s, MainCode : %s, ColorID : %d", int(d->m_dwCoverType), d->m_strCoverName,
         QString(d->m_chCoverCode), d->m_nColorID);
  // A start for one cover order orders the printed cover whatever the file names.
  const bool coverOrder = (runType & ac::kRunWithParams) && (runType & ac::kRunCoverOrder);
  const ac::SettledCover cover = ac::SettleCover(d->m_chCoverCode, d->m_strCoverName, !coverOrder);
  d->m_dwCoverType = uint32_t(cover.coverType);
  d->m_strCoverName = cover.name;
  d->m_chCoverCode = cover.code;
  AC_LOG("CoverType : %d, CoverName : %s, MainCode : %s, ColorID : %d", int(d->m_dwCoverType), d->m_strCoverName,
         QString(d->m_chCoverCode), d->m_nColorID);
}

namespace ac {

namespace {

void LogIds(const ST_DEFAULT_PARAM& p) {
  AC_LOG("UniqueID : %s, MemberID : %s, NewSessionID : %s", p.m_strUniqueID, p.m_strMemberID, p.m_strNewSessionID);
}

// The documents folder's Parameter.xml, where fetched parameters land first.
QString FetchedParameterFile() {
  const QString docs = GetDataPath(1);
  if (docs.isEmpty() || !QDir().mkpath(docs)) return {};
  return docs + QStringLiteral("/Parameter.xml");
}

}  // namespace

int GetDefaultParam(const RunParams& run, ST_DEFAULT_PARAM* dest, const std::function<void(bool)>& waiting) {
  if (!dest) return 0;
  if (!InternetConnected()) {
    ShowMessage(LoadFormatString(359));
    return 0;
  }
  LogIds(*dest);
  if ((run.m_strSID.isEmpty() && run.m_strCID.isEmpty()) || run.m_strURL.isEmpty()) {
    AC_LOG("no session, cover or service address on the command line");
    ShowMessage(LoadFormatString(120));
    return 0;
  }
  const QString url = QStringLiteral("%1?sid=%2&cid=%3&uid=%4&mid=%5")
                          .arg(run.m_strURL, URLEncode(run.m_strSID), URLEncode(run.m_strCID), URLEncode(run.m_strUID),
                               URLEncode(run.m_strMID));
  AC_LOG("URL : %s", url);
  // The fetch's and the reader's own words go to the log; the customer is told once.
  constexpr unsigned kNoParameters = 64224;
  const QString file = FetchedParameterFile();
  // No room for the reply: the disk, not the service, is told.
  constexpr unsigned kNoRoomForParameters = 64435;
  if (waiting) waiting(true);
  int fetched = 0;
  int writeError = 0;
  QString failedFile;
  {
    WriteFailureWatch watch;
    fetched = file.isEmpty() ? 0 : GetXMLData(file, 65001, 10, url, false);
    writeError = watch.Error();
    failedFile = watch.Path();
  }
  if (waiting) waiting(false);
  if (!fetched && IsDiskFullError(writeError)) {
    AC_LOG("reply not stored : %s (%s)", failedFile, ErrorText(writeError));
    ShowMessage(LoadFormatString(kNoRoomForParameters, QDir::toNativeSeparators(QFileInfo(failedFile).absolutePath())));
    return 0;
  }
  if (!fetched) {
    AC_LOG("%s", LoadFormatString(116, QStringLiteral("GetDefaultParam")));
    ShowMessage(LoadFormatString(kNoParameters));
    return 0;
  }
  CXML xml(file, CXML::kLoadQuiet);
  ST_DEFAULT_PARAM read;
  ReleaseDefaultParam(&read);
  if (!xml.m_bLoadStatus || !GetDefaultParam(xml, &read, 0)) {
    AC_LOG("%s", LoadFormatString(115, QStringLiteral("GetDefaultParam"), xml.m_bLoadStatus ? 2 : 1));
    ShowMessage(LoadFormatString(kNoParameters));
    return 0;
  }
  TakeReadParams(read, dest, run.m_dwRunType);
  AC_LOG("CoverID : %s", run.m_strCID);
  LogIds(*dest);
  return 1;
}

namespace {

// How a refresh of the parameters ended.
enum class Refresh {
  kDone,
  kOffline,
  kNoAddress,    // no version resource, or a book type outside 0-11
  kFetch,        // step 1: the service could not be reached or answered with an error
  kUnreadable,   // step 2: the reply is no XML
  kNoRecord,     // step 3: the reply holds no parameters
  kIncomplete,   // step 4: session or addresses missing
  kNotWritten,   // the work folder's Parameter.xml could not be written
};

// The refresh's work; the fetch and the reader tell the customer themselves
// only when tellFetch is set. *workFolder names the folder of a failed write.
Refresh RefreshParams(const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest, bool tellFetch,
                      QString* workFolder, bool writeWork = true) {
  if (!InternetConnected()) return Refresh::kOffline;
  LogIds(*dest);
  QString base = paramURL ? *paramURL : QString();
  if (base.isEmpty()) {
    QString own;
    if (!GetFileVersion(GetProgramPath(false), own)) return Refresh::kNoAddress;
    ServiceVersion v;
    // (quiet: the road that asked tells what a failed refresh means)
    if (GetServiceVersion(&v, false) == 1) base = AcceptParamURL(v.paramURL);
    if (paramURL) *paramURL = base;
  }
  const QString query = BookParameterQuery(int(dest->m_dwBookType));
  if (query.isEmpty()) return Refresh::kNoAddress;
  const QString tail = QStringLiteral("%1&covername=%2&maincode=%3")
                           .arg(query, URLEncode(dest->m_strCoverName), URLEncode(QString(dest->m_chCoverCode)));
  const QString url = base.isEmpty() ? ServiceUrl(QStringLiteral("/photobook/GetNewParameter.php")) + u'?' + tail
                                     : base + u'?' + tail;
  const QString file = FetchedParameterFile();
  if (file.isEmpty() || !GetXMLData(file, 65001, 20, url, tellFetch)) return Refresh::kFetch;
  CXML xml(file, tellFetch ? 1 : CXML::kLoadQuiet);
  if (!xml.m_bLoadStatus) return Refresh::kUnreadable;
  ST_DEFAULT_PARAM read;
  ReleaseDefaultParam(&read);
  if (!GetDefaultParam(xml, &read, 0)) return Refresh::kNoRecord;
  if (!CheckDefaultParam(read)) return Refresh::kIncomplete;
  if (!read.m_strUniqueID.isEmpty() && (run.m_dwRunType & kRunStandAlone)) dest->m_strUniqueID = read.m_strUniqueID;
  dest->m_strNewSessionID = read.m_strNewSessionID;
  dest->m_strURL_Server = read.m_strURL_Server;
  dest->m_strURL_Upload = read.m_strURL_Upload;
  dest->m_strURL_DBUpdate = read.m_strURL_DBUpdate;
  dest->m_dwPageMax = read.m_dwPageMax;
  dest->m_dwPageMin = read.m_dwPageMin;
  dest->m_strURL_Image = read.m_strURL_Image;
  dest->m_strURL_ClipArt = read.m_strURL_ClipArt;
  dest->m_strURL_Font = read.m_strURL_Font;
  dest->m_strURL_Mask = read.m_strURL_Mask;
  if (!writeWork) {
    LogIds(*dest);
    return Refresh::kDone;
  }
  const QString work = GetDataPath(2);
  if (workFolder) *workFolder = work;
  if (work.isEmpty() || !QDir().mkpath(work)) return Refresh::kNotWritten;
  CXML out(work + QStringLiteral("/Parameter.xml"), 0);
  const int written = SaveDefaultParam(out, dest);
  LogIds(*dest);
  return written ? Refresh::kDone : Refresh::kNotWritten;
}

// The step number text 115 names for a reader or content failure; 0 for the others.
int RefreshStep(Refresh r) {
  switch (r) {
    case Refresh::kFetch: return 1;
    case Refresh::kUnreadable: return 2;
    case Refresh::kNoRecord: return 3;
    case Refresh::kIncomplete: return 4;
    default: return 0;
  }
}

// A refresh that did not finish, for the log: the step it stopped at where
// it has one (text 115 names the function), else the outcome.
void LogRefreshFailure(Refresh r, const QString& function) {
  if (const int step = RefreshStep(r)) AC_LOG("%s", LoadFormatString(115, function, step));
  else AC_LOG("%s Failed (%d)", function, int(r));
}

}  // namespace

int UpdateDefaultParam(bool showOffline, const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest) {
  if (!dest) return 0;
  // The fetch's and the reader's words and the step go to the log; the road
  // that asked says in its own words what the failure means for the customer.
  const Refresh r = RefreshParams(run, paramURL, dest, false, nullptr);
  if (r == Refresh::kOffline && showOffline) ShowMessage(LoadFormatString(359));
  if (r != Refresh::kDone) LogRefreshFailure(r, QStringLiteral("UpdateDefaultParam"));
  return r == Refresh::kDone ? 1 : 0;
}

int FetchBookParams(const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest, QString* fullFolder) {
  if (!dest) return 0;
  ST_DEFAULT_PARAM fetched = *dest;
  Refresh r;
  int writeError = 0;
  QString failedFile;
  {
    WriteFailureWatch watch;  // the reply's writer only logs: the book road tells the customer
    r = RefreshParams(run, paramURL, &fetched, false, nullptr, false);
    writeError = watch.Error();
    failedFile = watch.Path();
  }
  if (r == Refresh::kOffline) return -1;
  if (r != Refresh::kDone) {
    LogRefreshFailure(r, QStringLiteral("FetchBookParams"));
    if (writeError) AC_LOG("reply not stored : %s (%s)", failedFile, ErrorText(writeError));
    if (r == Refresh::kFetch && IsDiskFullError(writeError)) {
      if (fullFolder) *fullFolder = QDir::toNativeSeparators(QFileInfo(failedFile).absolutePath());
      return -2;
    }
    return 0;
  }
  *dest = fetched;
  return 1;
}

int RefreshDefaultParamForOrder(const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest) {
  if (!dest) return 0;
  // The order's own texts: the connection is gone; the service gave no
  // usable parameters; they could not be kept in the work folder (its disk is full).
  constexpr unsigned kConnectionLost = 64000, kNoParameters = 64022, kNotStored = 64006, kDiskFull = 64030;
  QString workFolder;
  Refresh r;
  int writeError = 0;
  QString failedFile;
  {
    WriteFailureWatch watch;  // the writers of the reply and of the parameter file only log: the message is ours
    r = RefreshParams(run, paramURL, dest, false, &workFolder);
    writeError = watch.Error();
    failedFile = watch.Path();
  }
  if (r == Refresh::kDone) return 1;
  LogRefreshFailure(r, QStringLiteral("UpdateDefaultParam"));
  const QString folder = QDir::toNativeSeparators(workFolder);
  switch (r) {
    case Refresh::kOffline: ShowMessage(LoadStringResource(kConnectionLost)); break;
    case Refresh::kNotWritten:
      ShowMessage(IsDiskFullError(writeError) ? LoadFormatString(kDiskFull, folder) : LoadFormatString(kNotStored, folder));
      break;
    case Refresh::kFetch:
      if (writeError == 0) {
        ShowMessage(LoadStringResource(kNoParameters));
      } else {
        // the reply came but could not be stored: which folder, and whether its disk is full
        AC_LOG("reply not stored : %s (%s)", failedFile, ErrorText(writeError));
        const QString replyFolder = QDir::toNativeSeparators(QFileInfo(failedFile).absolutePath());
        ShowMessage(IsDiskFullError(writeError) ? LoadFormatString(kDiskFull, replyFolder)
                                                : LoadFormatString(kNotStored, replyFolder));
      }
      break;
    default: ShowMessage(LoadStringResource(kNoParameters)); break;
  }
  return 0;
}

}  // namespace ac
