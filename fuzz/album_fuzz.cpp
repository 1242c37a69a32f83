// Fuzzes the album data file reader (and the wrapper's other readers) with
// arbitrary documents. Whatever reads successfully is written back and must
// read again.
#include "fuzz/FuzzSupport.h"
#include "platform/Prompter.h"
#include "services/xml/AlbumData.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/ClipArtFileList.h"
#include "services/xml/DefaultParam.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {


// The fetcher installed at start-up keeps this object's address, so it must live as long as the
// process; each run only replaces its contents.
QByteArray g_input;
QString g_outPath;

// Puts each attribute through every typed reader, whatever its text looks like, so a number reader
// also meets dates and words.
void exerciseAttributes(CXML::Node element) {
  for (const pugi::xml_attribute a : element.attributes()) {
    QString text;
    char16_t buffer[8];
    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    RECT r;
    int64_t t = 0;
    std::pair<int32_t, int32_t> pair;
    ac::xml::GetAttributeData(element, a.name(), &text);
    ac::xml::GetAttributeData(element, a.name(), buffer, sizeof buffer / sizeof buffer[0]);
    // A capacity of one leaves no room for text beside a terminator.
    ac::xml::GetAttributeData(element, a.name(), buffer, 1);
    ac::xml::GetAttributeInt(element, a.name(), &i);
    ac::xml::GetAttributeUInt(element, a.name(), &u);
    ac::xml::GetAttributeFloat(element, a.name(), &f);
    // f is whatever the float reader left, so odd values from the document reach the rectangle
    // readers too.
    ac::xml::GetAttributeRect(element, a.name(), &r, f);
    ac::xml::GetAttributeCropRect(element, a.name(), &r, f);
    ac::xml::GetAttributeDate(element, a.name(), &t);
    ac::xml::GetAttributePair(element, a.name(), &pair);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ac::fuzz::InstallXmlInput(&g_input);
  const QString shm = QStringLiteral("/dev/shm");
  // The process id keeps parallel fuzzing processes from overwriting each other's file.
  g_outPath = (QDir(shm).exists() ? shm : QDir::tempPath()) + QStringLiteral("/album_fuzz_%1.xml").arg(getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Must be set before the CXML below is built, since its constructor loads the document through
  // the fetcher.
  g_input = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  CXML xml(QStringLiteral("http://fuzz.invalid/albumcraft.xml"), 1);
  if (!xml.m_bLoadStatus) return 0;

  ST_DEFAULT_PARAM param;
  GetDefaultParam(xml, &param, 0);
  XmlFileList files, hot, fresh;
  GetClipArtFileList(xml.SelectRoot("ClipArtList", "fuzz"), &files, &hot, &fresh);
  if (const CXML::Node root = xml.Document()->document_element()) {
    exerciseAttributes(root);
    for (CXML::Node child : root.children()) exerciseAttributes(child);
  }

  ST_XML_TEMPLATEDATA theme;
  GetTemplateData(xml, &theme, 1);
  ST_XML_TEMPLATEDATA album;
  // Only a document that reads as an album with this last argument goes on to the round trip.
  if (!GetTemplateData(xml, &album, 0)) return 0;

  // save is given the address of album.Pages, so album must outlive the writing.
  ST_XML_SAVEDATA save = SaveDataOf(album, &album.Pages);
  {
    // The inner scope destroys the writer before the file is opened again.
    CXML writer(g_outPath, 0);
    if (!SaveTemplateData(writer, &save)) std::abort();
  }
  CXML back(g_outPath, 1);
  ST_XML_TEMPLATEDATA again;
  // The second read must return exactly 1 and give the same page count: three pages written, three
  // read.
  if (!back.m_bLoadStatus || GetTemplateData(back, &again, 0) != 1 || again.PageCount() != album.PageCount())
    std::abort();  // what the writer wrote must read again
  // Not reached after an abort, so the file that failed stays on disk.
  QFile::remove(g_outPath);
  return 0;
}
