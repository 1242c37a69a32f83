/*
 * Brings the per-user resource folder in line with the list the service publishes. Each listed
 * file is checked for an acceptable name and source, then its listed version is compared with the
 * one recorded at the last successful download. Files that need fetching go into the caller's
 * queue, and their versions are held back until the queue's dialog ends with OK. Only then is the
 * version record rewritten, so it never runs ahead of the files.
 */
#include "services/queries/ResourceUpdate.h"

#include "services/catalog/Catalog.h"
#include "services/net/Connectivity.h"
#include "services/core/DataPath.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"
#include "services/catalog/ResourceList.h"
#include "services/image/PictureDecode.h"
#include "services/xml/XmlValues.h"

#include "platform/Art.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QRegularExpression>
#include <map>

namespace {

const char16_t kVersionsFile[] = u"ResourceVersions.xml";

// A missing or unreadable record gives an empty map. The files on disk then count as having no
// known version and are fetched again.
std::map<QString, QString> readVersions(const QString& folder) {
  std::map<QString, QString> out;
  const QString path = folder + u'/' + QString::fromUtf16(kVersionsFile);
  if (!QFileInfo::exists(path)) return out;
  CXML xml(path, 1);
  if (!xml.m_bLoadStatus) return out;
  CXML::Node root = xml.SelectRoot("Resources", "UpdateResource");
  for (CXML::Node f = root.child("File"); f; f = f.next_sibling("File")) {
    QString name, version;
    ac::xml::GetAttributeData(f, "name", &name);
    ac::xml::GetAttributeData(f, "version", &version);
    // A File without a name is dropped; of two with the same name the later version stands.
    if (!name.isEmpty()) out[name] = version;
  }
  return out;
}

// Builds the file anew from the map instead of editing the old one, so versions must hold the
// entries of untouched files too, or those would be forgotten.
bool writeVersions(const QString& folder, const std::map<QString, QString>& versions) {
  CXML xml(folder + u'/' + QString::fromUtf16(kVersionsFile), 0);
  if (!xml.Document() || !xml.AppendDeclaration()) return false;
  CXML::Node root = xml.Document()->append_child("Resources");
  for (const auto& [name, version] : versions) {
    CXML::Node f = root.append_child("File");
    ac::xml::SetAttributeText(f, "name", name);
    ac::xml::SetAttributeText(f, "version", version);
  }
  return xml.Save() == 0;
}

// A base address of the list must lie on the service itself: its scheme,
// host and port.
bool onService(const QString& base) {
  const auto origin = ac::http::OriginOf(base);
  // The first test matters: without it, two addresses that both yield no origin would compare
  // equal and be accepted.
  return origin && origin == ac::http::OriginOf(ac::GetServiceBase());
}

}  // namespace

namespace ac {

// Compares part by part, split at dots or commas, and the first differing part decides. A missing
// part counts as 0, so "1.2" equals "1.2.0".
int CompareVersions(const QString& a, const QString& b) {
  const QStringList pa = a.split(QRegularExpression(QStringLiteral("[.,]")));
  const QStringList pb = b.split(QRegularExpression(QStringLiteral("[.,]")));
  for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const QString x = pa.value(i).trimmed(), y = pb.value(i).trimmed();
    bool okX = false, okY = false;
    const qlonglong nx = x.isEmpty() ? 0 : x.toLongLong(&okX), ny = y.isEmpty() ? 0 : y.toLongLong(&okY);
    // Two numeric or empty parts compare as numbers (10 is above 9). If either is other text, or
    // too large for 64 bits, both compare as text: "2b" comes after "2".
    if ((okX || x.isEmpty()) && (okY || y.isEmpty())) {
      if (nx != ny) return nx < ny ? -1 : 1;
    } else if (const int c = x.compare(y); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  return 0;
}

bool IsInstallableResource(const QString& name) {
  static const QStringList kinds = {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("xml"),
                                    QStringLiteral("ttf"), QStringLiteral("otf"), QStringLiteral("ttc"),
                                    QStringLiteral("emf")};
  // Only the last suffix counts, in any case: "a.PNG" passes, "a.png.exe" does not, nor does a
  // name without a suffix.
  const QString suffix = QFileInfo(name).suffix().toLower();
  return kinds.contains(suffix);
}

}  // namespace ac

QString GetResourceFolder() {
  const QString base = GetDataPath(0);
  // An empty base must stay empty; appending to it would name a folder at the root of the disk.
  return base.isEmpty() ? QString() : base + QStringLiteral("/Resources");
}

int ac::UpdateResourceWith(IDownloadQueue& download) {
  if (!InternetConnected()) return 1;
  const QString folder = GetResourceFolder();
  if (folder.isEmpty()) return 0;
  ac::art::SetUserArtFolder(folder, &ac::DecodeResourcePicture);
  const QString address = ac::ServiceUrl(QStringLiteral("/ksake/ResourceUpdate.xml"));
  CXML xml(address, 1);
  if (!xml.m_bLoadStatus) {
    AC_LOG("GetXMLData Load Failed : %s", address);
    return 0;
  }
  ResourceInfoList entries;
  int outcome = GetResourceInfo(xml, &entries);
  std::map<QString, QString> versions = readVersions(folder);
  // Kept apart from versions so that a cancelled download is not recorded as installed.
  std::map<QString, QString> queued;  // name -> listed version
  for (const auto& entry : entries) {
    if (entry->strName.isEmpty()) continue;
    const auto installed = ac::safeChildPath(folder, entry->strName);
    // Only a plain file name is taken; one with a separator is refused even if it would stay below
    // the folder.
    if (!installed || entry->strName.contains(u'/') || entry->strName.contains(u'\\') ||
        !ac::IsInstallableResource(entry->strName)) {
      AC_LOG("Resource refused : %s", entry->strName);
      continue;
    }
    // The downloader writes to the name and would follow a link found there:
    // a link is no installed resource, it goes (the link itself, not its target).
    if (QFileInfo(*installed).isSymLink()) {
      AC_LOG("Resource link removed : %s", entry->strName);
      if (!QFile::remove(*installed)) {
        AC_LOG("Resource refused : %s", entry->strName);
        outcome = 0;
        continue;
      }
    }
    // Looked up after the link check, so a removed link shows as no file and the resource is
    // fetched anew.
    const QFileInfo info(*installed);
    QString installedVersion;
    // The recorded version counts only while a non-empty file is there; a deleted or zero-byte
    // file is fetched again.
    if (info.isFile() && info.size() > 0) installedVersion = versions.count(entry->strName) ? versions[entry->strName] : QString();
    AC_LOG("Server file name    : %s", entry->strName);
    AC_LOG("Server file URL     : %s", entry->strURL);
    AC_LOG("Server file version : %s", entry->strVersion);
    AC_LOG("%s Version : %s", entry->strName, installedVersion);
    if (!installedVersion.isEmpty() && !entry->strVersion.isEmpty() && installedVersion == entry->strVersion) {
      AC_LOG("Resource Update Successed");
      outcome = 1;
      continue;
    }
    // With 1.2.10 installed, a listed 1.2.9 is passed over. A listed entry without a version
    // counts as 0 and so loses to an installed 1.0.
    if (!installedVersion.isEmpty() && ac::CompareVersions(entry->strVersion, installedVersion) < 0) {
      AC_LOG("Resource kept : %s %s is newer than %s", entry->strName, installedVersion, entry->strVersion);
      outcome = 1;
      continue;
    }
    if (!entry->strURL.isEmpty() && onService(entry->strURL)) {
      // The name is encoded for the address only; the path on disk uses it as listed.
      const QString url = ac::FormatPrintf(QStringLiteral("%s/%s"), entry->strURL, ac::PathSegment(entry->strName));
      if (download.SetDownLoadList(url, *installed))
        queued[entry->strName] = entry->strVersion;
    } else {
      outcome = 0;
      AC_LOG("Resource Update Failed");
    }
  }
  if (outcome != 0 && download.QueuedCount() > 0) {
    if (download.DoModal() == ac::IDOK) {
      outcome = 1;
      AC_LOG("Resource Update Successed");
      // Merged over the old entries, because writeVersions replaces the whole file. If that write
      // fails the outcome stays 1, and the next run still sees the old versions.
      for (const auto& [name, version] : queued) versions[name] = version;
      if (!writeVersions(folder, versions)) AC_LOG("ResourceVersions.xml not written");
    } else {
      outcome = 0;
      AC_LOG("Resource Download Failed");
    }
  }
  return outcome;
}
