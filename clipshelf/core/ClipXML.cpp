/*
 * Gets the catalogue's bytes from the web or from disk, parses them into a document tree and
 * copies its folders and items into plain records. Both the constructor and LoadFromBytes go
 * through Load, which is where the status and error text of a load are set together.
 * GetClipArtData then reads the finished tree, so a load must have succeeded before it can return
 * anything.
 */
#include "clipshelf/core/ClipXML.h"

#include "clipshelf/core/ClipHttp.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"
#include "platform/System.h"
#include "services/core/StringTable.h"
#include "services/net/TransferLimits.h"
#include "services/xml/XmlEncoding.h"

#include <pugixml.hpp>

#include <cstdint>
#include <new>

namespace ac {
namespace {

// Element text as the catalogue's writers mean it: all text below the
// element, blanks at both ends removed.
QString elementText(const pugi::xml_node& node) {
  // Walks the subtree in document order without recursion, so deep nesting costs no stack. An
  // element holding "a", a child with "1" and then ".png" gives "a1.png".
  std::string text;
  for (pugi::xml_node n = node.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != node && !n.next_sibling()) n = n.parent();
    // Climbing back to the starting element ends the walk; going on would collect the text of its
    // siblings.
    if (!n || n == node) break;
    n = n.next_sibling();
  }
  return QString::fromUtf8(text).trimmed();
}

bool isHttpAddress(const QString& path) {
  return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

int ClipTypeId(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint64_t value = 0;
  bool overflow = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + uint64_t(*text - '0');
    // Clamping at each digit also keeps the 64-bit value from wrapping, however many digits
    // follow.
    if (value > UINT32_MAX) overflow = true, value = UINT32_MAX;
  }
  uint32_t result = overflow ? UINT32_MAX : uint32_t(value);
  // "-5" becomes 4294967291 here and -5 again as an int. An overflowing text skips the negation
  // and comes back as -1, with or without a minus sign.
  if (negative && !overflow) result = uint32_t(0) - result;
  return int(result);
}

bool FetchCatalogue(const QString& path, QByteArray* bytes, QString* reason) {
  if (isHttpAddress(path)) {
    const http::Result r = http::Perform(ClipRequest(path, http::FileKind::Xml));
    *reason = ClipReplyFailure(path, r);
    if (!reason->isEmpty()) return false;
    *bytes = r.body;
    return true;
  }
  // Only a regular file, read no further than the bound.
  BoundedRead read = ReadBoundedFile(path, http::MaxBytes(http::FileKind::Xml));
  switch (read.status) {
    case BoundedReadStatus::kRead: *bytes = std::move(read.bytes); break;
    case BoundedReadStatus::kTooLarge: *reason = QStringLiteral("%1 is too large").arg(path); return false;
    case BoundedReadStatus::kNotAFile: *reason = QStringLiteral("%1 is no file").arg(path); return false;
    default: *reason = QStringLiteral("cannot open %1: %2").arg(path, ErrorText(read.error)); return false;
  }
  return true;
}

}  // namespace ac

CClipXML::CClipXML(const QString& path, int load) : m_strPath(path) {
  try {
    m_pDoc = std::make_unique<pugi::xml_document>();
  } catch (const std::bad_alloc&) {
    m_strError = LoadFormatString(5010, 0x8007000E);
    m_bLoadStatus = 0;
    return;
  }
  // Without a load the status stays 1 over an empty document, and GetClipArtData returns 0 until
  // LoadFromBytes succeeds.
  if (load) Load(nullptr);
}

CClipXML::~CClipXML() = default;

// When the constructor could not create the document, this returns 0 and keeps the error text set
// there.
int CClipXML::LoadFromBytes(const QByteArray& bytes) { return m_pDoc ? Load(&bytes) : 0; }

int CClipXML::Load(const QByteArray* given) {
  QString reason;
  bool loaded = false;
  try {
    QByteArray bytes;
    // Given bytes bypass the path entirely; otherwise a failed fetch has already filled in the
    // reason and parsing is skipped.
    if (given || ac::FetchCatalogue(m_strPath, &bytes, &reason)) loaded = Parse(given ? *given : bytes, &reason);
  } catch (const std::bad_alloc&) {
    reason = QStringLiteral("not enough memory");
  }
  if (loaded) {
    m_bLoadStatus = 1;
    m_strError.clear();
    return 1;
  }
  // A failed load leaves no half document for the reading.
  m_pDoc->reset();
  m_strError = LoadFormatString(5011, reason);
  m_bLoadStatus = 0;
  return 0;
}

bool CClipXML::Parse(QByteArray bytes, QString* reason) {
  // pugixml has no Shift-JIS decoder, so such text is turned into UTF-8 before parsing.
  if (ac::IsShiftJisEncoding(ac::XmlDeclaredEncoding(bytes))) bytes = ac::FromCodePage(bytes).toUtf8();
  // Default parsing: the DOCTYPE is skipped, entities other than the five
  // predefined ones and character references are left as text.
  const pugi::xml_parse_result result =
      m_pDoc->load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_auto);
  if (result) {
    int roots = 0;
    // pugixml accepts several top-level elements, so they are counted here; comments and the
    // declaration don't count.
    for (const pugi::xml_node& n : m_pDoc->children()) roots += n.type() == pugi::node_element;
    if (roots == 1) return true;
    *reason = roots ? QStringLiteral("more than one root element") : QStringLiteral("no root element");
    return false;
  }
  *reason = QStringLiteral("%1 (at byte %2)").arg(QString::fromUtf8(result.description())).arg(qint64(result.offset));
  return false;
}

int CClipXML::GetClipArtData(int& count, std::vector<CXMLFolder>& folders) {
  // This early return leaves count and folders as the caller passed them.
  if (!m_pDoc || !m_pDoc->document_element()) return 0;
  try {
    // A Folder inside another Folder gets its own record and, being a child element, is also
    // listed as an item of the outer one.
    const pugi::xpath_node_set list = m_pDoc->select_nodes("//Folder");
    count = int(list.size());
    folders.assign(list.size(), CXMLFolder{});
    int result = 1;
    for (size_t i = 0; i < list.size(); ++i) {
      const pugi::xml_node folder = list[i].node();
      const pugi::xml_attribute name = folder.attribute("Name");
      const pugi::xml_attribute title = folder.attribute("Title");
      // Tests for presence only: an empty Name or Title is accepted.
      if (!name || !title) {
        result = 0;
        break;
      }
      folders[i].m_strName = QString::fromUtf8(name.value());
      folders[i].m_strTitle = QString::fromUtf8(title.value());
      for (pugi::xml_node item = folder.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        // A missing TypeID reads as an empty text, which ClipTypeId turns into 0.
        folders[i].m_listFiles.push_back(CXMLFile{ac::elementText(item), ac::ClipTypeId(item.attribute("TypeID").value())});
      }
    }
    return result;
  } catch (const std::exception&) {
    // Out of memory in the XPath evaluation or the records.
    count = 0;
    folders.clear();
    return 0;
  }
}
