// Fuzzes the clip-art picker's catalogue reader with arbitrary documents and
// checks what it hands on: every folder record within the count, and item
// names that the cache either refuses or keeps below its folder.
#include "clipshelf/core/ClipCache.h"
#include "clipshelf/core/ClipXML.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CClipXML xml(QString(), 0);
  if (!xml.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) return 0;
  int count = 0;
  std::vector<CXMLFolder> folders;
  xml.GetClipArtData(count, folders);
  if (count < 0 || size_t(count) != folders.size()) std::abort();
  for (const CXMLFolder& folder : folders) {
    for (const CXMLFile& item : folder.m_listFiles) {
      const std::optional<QString> name = ac::ClipItemName(folder.m_strTitle, item.m_strFileName);
      if (name) {
        // Exactly a folder and a file below the cache.
        const QStringList parts = name->split(u'/');
        if (parts.size() != 2) std::abort();
        for (const QString& part : parts)
          if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) std::abort();
      }
      ac::ClipDownloadUrl(QStringLiteral("http://127.0.0.1/clip/ClipArtList.xml"), folder.m_strName, item.m_strFileName);
    }
  }
  return 0;
}
