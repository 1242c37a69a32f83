// The XML wrapper object: creation, loading, saving and its reports.
#include "services/xml/XML.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "platform/System.h"
#include "services/core/Notices.h"
#include "services/core/StringTable.h"
#include "services/xml/XmlEncoding.h"

#include <QFileInfo>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace ac {
namespace {

std::mutex g_fetcherMutex;
XmlUrlFetcher g_fetcher;

XmlUrlFetcher currentFetcher() {
  std::lock_guard lock(g_fetcherMutex);
  return g_fetcher ? g_fetcher : DefaultXmlUrlFetcher();
}

// Comments and processing instructions are nodes as the program has always
// seen them (readers that take every child count them); still no DOCTYPE and
// no entity definitions.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

constexpr uint32_t kOutOfMemory = kXmlOutOfMemory;
constexpr uint32_t kFail = kXmlFail;

struct ByteWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

void SetXmlUrlFetcher(XmlUrlFetcher fetcher) {
  std::lock_guard lock(g_fetcherMutex);
  g_fetcher = std::move(fetcher);
}

bool IsXmlUrl(const QString& path) {
  return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace ac

namespace {

// What a failed load was, in the user's words: not received from the service,
// not opened, or not readable as a data file.
QString loadFailureText(const QString& path) {
  const QString name = ac::leafOf(path);
  if (ac::IsXmlUrl(path)) return LoadFormatString(63511, name);
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile() || !info.isReadable()) return LoadFormatString(63512, name);
  return LoadFormatString(63513, name);
}

}  // namespace

CXML::CXML(const QString& path, int load) : m_strPath(path) {
  try {
    Init(load);
  } catch (const std::bad_alloc&) {
    ReportComError("CXML", ac::kOutOfMemory, QStringLiteral("not enough memory"));
    m_bLoadStatus = 0;
  } catch (const std::exception& e) {
    ReportComError("CXML", ac::kFail, QString::fromUtf8(e.what()));
    m_bLoadStatus = 0;
  }
}

CXML::~CXML() = default;

int CXML::Init(int load) {
  try {
    m_pDoc = std::make_unique<pugi::xml_document>();
  } catch (const std::bad_alloc&) {
    ReportXmlMessage(LoadFormatString(118, ac::kOutOfMemory));
    m_bLoadStatus = 0;
    return 0;
  }
  if (!load) return 1;
  QString reason;
  if (LoadDocument(&reason)) return 1;
  // A failed load leaves no half document behind for the readers.
  m_pDoc->reset();
  AC_LOG("[Failed to load]\n[%s]\n\n%s", m_strPath, reason);
  // The user reads what failed in words; the library's own reason stays in the log.
  if (load != kLoadQuiet) ReportXmlMessage(LoadFormatString(335, loadFailureText(m_strPath)));
  m_bLoadStatus = 0;
  return 0;
}

bool CXML::LoadDocument(QString* reason) {
  // The parser works in place in a buffer of its own allocator, which the
  // document then owns.
  auto allocate = [](size_t size) {
    void* buffer = pugi::get_memory_allocation_function()(size ? size : 1);
    if (!buffer) throw std::bad_alloc();
    return static_cast<char*>(buffer);
  };
  QByteArray bytes;
  if (ac::IsXmlUrl(m_strPath)) {
    const ac::XmlUrlFetcher fetch = ac::currentFetcher();
    if (!fetch) {
      *reason = QStringLiteral("no HTTP client to load %1").arg(m_strPath);
      return false;
    }
    if (!fetch(m_strPath, &bytes, reason)) {
      if (reason->isEmpty()) *reason = QStringLiteral("cannot download %1").arg(m_strPath);
      return false;
    }
  } else {
    // Only a regular file, and no larger than a data file of the program can
    // be: a pipe is not waited on, a link to an endless device not read.
    ac::BoundedRead read = ac::ReadBoundedFile(m_strPath, ac::kMaxXmlFileBytes);
    if (!read.Read()) {
      switch (read.status) {
        case ac::BoundedReadStatus::kNotAFile: *reason = QStringLiteral("%1 is no file").arg(m_strPath); break;
        case ac::BoundedReadStatus::kTooLarge: *reason = QStringLiteral("%1 is too large").arg(m_strPath); break;
        default: *reason = QStringLiteral("cannot read %1: %2").arg(m_strPath, ac::ErrorText(read.error)); break;
      }
      return false;
    }
    bytes = std::move(read.bytes);
  }
  // Files of the service may be Shift_JIS; pugixml reads only the Unicode forms.
  if (ac::IsShiftJisEncoding(ac::XmlDeclaredEncoding(bytes))) bytes = ac::FromCodePage(bytes, ac::kAnsiCodePage).toUtf8();
  const size_t size = size_t(bytes.size());
  char* const buffer = allocate(size);
  if (size) std::memcpy(buffer, bytes.constData(), size);
  bytes = QByteArray();
  const pugi::xml_parse_result result =
      m_pDoc->load_buffer_inplace_own(buffer, size, ac::kParseOptions, pugi::encoding_auto);
  if (result) return true;
  *reason = QStringLiteral("%1 (at byte %2)").arg(QString::fromUtf8(result.description())).arg(qint64(result.offset));
  return false;
}

QByteArray CXML::ToBytes() const {
  if (!m_pDoc) return {};
  ac::ByteWriter writer;
  // Every file is written with the UTF-8 declaration, also a loaded document
  // saved as a local copy (its own declaration is not kept by the parser).
  if (m_pDoc->first_child().type() != pugi::node_declaration)
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  m_pDoc->save(writer, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return QByteArray(writer.out.data(), qsizetype(writer.out.size()));
}

int CXML::Save() {
  QString reason;
  if (!m_pDoc) {
    reason = QStringLiteral("no document");
  } else {
    try {
      if (ac::WriteFileAtomically(m_strPath, ToBytes(), &reason)) {
        AC_LOG("%s is saved", m_strPath);
        return 0;
      }
    } catch (const std::bad_alloc&) {
      reason = QStringLiteral("not enough memory");
    }
  }
  AC_LOG("Failed to save %s:\n%s", m_strPath, reason);
  // A caller that watches its writes says itself what failed.
  if (!ac::WriteFailuresWatched()) ReportXmlMessage(LoadFormatString(63514, ac::leafOf(m_strPath)));
  return 1;
}

int CXML::SaveXML(const QString& path) {
  if (path.isEmpty()) return 0;
  QString reason;
  uint32_t code = ac::kFail;
  if (!m_pDoc) {
    reason = QStringLiteral("no document");
  } else {
    try {
      if (ac::WriteFileAtomically(path, ToBytes(), &reason)) return 1;
    } catch (const std::bad_alloc&) {
      code = ac::kOutOfMemory;
      reason = QStringLiteral("not enough memory");
    }
  }
  AC_LOG("strSavePath : %s\nhr:0x%08x\n%s", path, code, reason);
  return 0;
}

CXML::Node CXML::SelectRoot(const char* name, const char* function) const {
  Node root;
  if (m_pDoc && name && *name) {
    root = m_pDoc->find_node([name](Node n) { return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0; });
  }
  if (!root) {
    if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, function, QStringLiteral("not exist root node"));
  }
  return root;
}

CXML::Node CXML::BeginListDocument(const char* name) {
  Node root;
  if (Document() && AppendDeclaration()) root = Document()->append_child(name);
  if (!root) ReportWriteError(ac::kXmlFail, QStringLiteral("the document cannot be built"));
  return root;
}

bool CXML::AppendDeclaration() {
  if (!m_pDoc) return false;
  Node decl = m_pDoc->append_child(pugi::node_declaration);
  if (!decl) return false;
  return decl.append_attribute("version").set_value("1.0") && decl.append_attribute("encoding").set_value("UTF-8");
}

void CXML::ReportComError(const char* operation, uint32_t code, const QString& description) {
  QString text = QStringLiteral("Error\n");
  text += ac::FormatPrintf(QStringLiteral("\tCode = %08lx\n"), code);
  text += ac::FormatPrintf(QStringLiteral("\tCode meaning = %s\n"),
                           code == ac::kOutOfMemory ? QStringLiteral("Not enough memory resources are available")
                                                    : QStringLiteral("Unspecified error"));
  text += ac::FormatPrintf(QStringLiteral("\tSource = %s\n"), QStringLiteral("CXML"));
  text += ac::FormatPrintf(QStringLiteral("\tDescription = %s\n"), description);
  if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, operation, QStringLiteral("%s"), text);
  ReportXmlMessage(text);
}

void CXML::ReportWriteError(uint32_t code, const QString& message) {
  ReportXmlMessage(LoadFormatString(119, code, message));
  AC_LOG("%s", message);
}

void CXML::ReportXmlMessage(const QString& text) {
  ac::ReportNotice(text, ac::MB_OK | ac::MB_TOPMOST);
}
