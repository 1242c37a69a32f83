/*
 * Loads the spine table from one of three sources: the service address, the local copy or the
 * table built into the program. GetGuideInfo first sets the caller's tables to their defaults,
 * parses the source into tables of its own and then merges row by row, so a failed load leaves the
 * defaults standing. An online load that was read also renews the local copy, which later offline
 * calls use.
 */
#include "keepsake/shell/GuideInfo.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "services/catalog/GuideFile.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFile>

namespace ac {

void InitGuideInfo(CGuideTables* t) {
  if (!t) return;
  for (auto& c : t->m_Cover) {
    c = ST_GUIDE_COVER{};
    c.m_fTop = 2.0f;
    c.m_fBottom = 2.0f;
    c.m_fAvr = 0.275f;
    c.m_fSpace = 2.26f;
    c.m_fAdjustMin = 0.24f;
    c.m_fAdjustMax = 0.7f;
    c.m_strColor = QStringLiteral("54,255,255");
  }
  for (auto& h : t->m_HardCover) {
    h = ST_GUIDE_HARDCOVER{};
    h.m_fTop = 5.0f;
    h.m_fBottom = 5.0f;
  }
}

QString LocalGuideFile() {
  const QString folder = GetDataPath(12);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/GuideLineHeight_v2.xml");
}

namespace {

// The program's own spine table; empty when it is missing (logged).
QByteArray BuiltInGuideTable() {
  QFile seed(QStringLiteral(":/seed/spine_table.xml"));
  if (!seed.open(QIODevice::ReadOnly)) {
    AC_LOG("no built-in spine table");
    return {};
  }
  return seed.readAll();
}

}  // namespace

bool SeedLocalGuideFile() {
  const QString local = LocalGuideFile();
  if (local.isEmpty()) return false;
  // An existing copy is kept as it stands, since it may hold a newer table fetched from the
  // service.
  if (IsExistFile(local)) return true;
  const QByteArray bytes = BuiltInGuideTable();
  if (bytes.isEmpty()) return false;
  if (!QDir().mkpath(GetDataPath(12)) || !WriteFileAtomically(local, bytes)) {
    AC_LOG("spine table seed not written: %s", local);
    return false;
  }
  AC_LOG("spine table seeded: %s", local);
  return true;
}

bool GetGuideInfo(CGuideTables* t, bool online) {
  if (!t) return false;
  InitGuideInfo(t);
  QString source;
  // Offline without a local copy that could be written, the program's own table.
  bool builtIn = false;
  if (online) {
    source = RebaseServiceUrl(LoadFormatString(288));
  } else {
    // True when no local copy exists and none could be written; the table is then parsed from
    // memory further down.
    builtIn = !SeedLocalGuideFile();
    source = builtIn ? QStringLiteral(":/seed/spine_table.xml") : LocalGuideFile();
  }
  AC_LOG("GuideInfo : %s", source);
  if (source.isEmpty()) return false;
  CXML xml(source, builtIn ? 0 : 1);
  if (builtIn) {
    const QByteArray bytes = BuiltInGuideTable();
    const bool loaded = xml.Document() && !bytes.isEmpty() &&
                        bool(xml.Document()->load_buffer(bytes.constData(), size_t(bytes.size())));
    // The status is set by hand here, so that the one test below covers all three sources.
    xml.m_bLoadStatus = loaded ? 1 : 0;
  }
  CGuideTables read;
  if (!xml.m_bLoadStatus || GetGuideInfoData(xml, &read) != 1) {
    AC_LOG("xml.m_bLoadStatus : %d", xml.m_bLoadStatus);
    return false;
  }
  for (int i = 0; i < kGuideBookTypes; ++i) {
    const ST_GUIDE_COVER& c = read.m_Cover[size_t(i)];
    ST_GUIDE_COVER& a = t->m_Cover[size_t(i)];
    // These three are taken even when they are 0; the fields after them keep their default when
    // the table gives 0 or an empty colour.
    a.m_fTop = c.m_fTop;
    a.m_fBottom = c.m_fBottom;
    a.m_nDimension = c.m_nDimension;
    if (c.m_fAvr != 0.0f) a.m_fAvr = c.m_fAvr;
    if (c.m_fSpace != 0.0f) a.m_fSpace = c.m_fSpace;
    // The limits are taken only as a pair: a row with 0.3 and 0 keeps 0.24 and 0.7, so a read
    // limit is not mixed with a default one.
    if (c.m_fAdjustMin != 0.0f && c.m_fAdjustMax != 0.0f) {
      a.m_fAdjustMin = c.m_fAdjustMin;
      a.m_fAdjustMax = c.m_fAdjustMax;
    }
    if (!c.m_strColor.isEmpty()) a.m_strColor = c.m_strColor;
    ST_GUIDE_HARDCOVER& h = t->m_HardCover[size_t(i)];
    // The hard-cover row is replaced whole, so its 5.0 defaults last only when the load fails.
    h = std::move(read.m_HardCover[size_t(i)]);
    read.m_HardCover[size_t(i)].m_lstSpine.clear();
    for (const ST_GUIDE_SPINE& b : h.m_lstSpine)
      AC_LOG("nIndex : %.2d, m_dwPage : %.2d, m_fSpine : %.5f, m_strColor : %s", i, int(b.m_dwPage),
             double(b.m_fSpine), b.m_strColor);
    AC_LOG("nIndex : %.2d, m_fAvr : %.5f, m_fSpace : %.5f, m_fAdjustMin : %.5f, m_fAdjustMax : %.5f, m_strColor : %s",
           i, double(a.m_fAvr), double(a.m_fSpace), double(a.m_fAdjustMin), double(a.m_fAdjustMax), a.m_strColor);
  }
  // Saved only after the table was read, so an unreadable reply does not replace a good copy. A
  // save that fails does not change the result.
  if (online) {
    const QString local = LocalGuideFile();
    if (!local.isEmpty() && QDir().mkpath(GetDataPath(12))) xml.SaveXML(local);
  }
  return true;
}

}  // namespace ac
