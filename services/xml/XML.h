#pragma once
// The XML document. Every XML data file of the program, local or fetched from
// the print service, is loaded into and saved from a CXML, on pugixml; each
// file format has its own reader and writer functions in a header of its own
// (the album file and the parameter file here in services/xml, the service's
// catalogues and lists in services/catalog), and the typed values they read
// and write are in services/xml/XmlValues.h.
//
// A CXML object lives for one task: construct it with the path (or an http(s)
// URL) and the load flag, test m_bLoadStatus, hand it to one reader or writer
// and let it go. Readers find their root with "//Name" (the first element of
// that name anywhere), log "not exist root node" when it is missing, leave a
// field unchanged when its element or attribute is missing (callers preset
// their defaults) and show no message boxes of their own. Writers build a
// fresh document on an object constructed without loading and save it to its
// path as UTF-8 with the declaration version="1.0" encoding="UTF-8"; the file
// is replaced atomically. No DTD or entity is processed.
#include <pugixml.hpp>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ac {

// Fetches the body of an http(s) URL for CXML: true with the body, or false
// with a readable reason. The HTTP client installs the program's fetcher at
// start-up; without one, loading a URL fails.
using XmlUrlFetcher = std::function<bool(const QString& url, QByteArray* body, QString* reason)>;
void SetXmlUrlFetcher(XmlUrlFetcher fetcher);
// The program's fetcher (the HTTP client: redirects followed, 200 only);
// used while no other is set.
XmlUrlFetcher DefaultXmlUrlFetcher();
// True for the paths that are loaded through the fetcher (http:// and https://).
bool IsXmlUrl(const QString& path);

// Failure codes in the document's error reports.
inline constexpr uint32_t kXmlFail = 0x80004005;         // unspecified failure
inline constexpr uint32_t kXmlOutOfMemory = 0x8007000E;  // an allocation failed
// The largest file a CXML loads from the disk (the largest XML it takes from
// the service too); only a regular file is loaded at all (platform/BoundedRead.h).
inline constexpr qint64 kMaxXmlFileBytes = qint64(64) << 20;

}  // namespace ac

class CXML {
public:
  using Node = pugi::xml_node;

  // Creates the document and, when load is non-zero, loads the path (a file
  // or an http(s) URL). Never fails outward: the outcome is m_bLoadStatus and
  // the message reported to the customer (services/core/Notices.h; text 335 with the parser's reason on a failed load).
  // With load kLoadQuiet a failed load is only logged: the caller tells the
  // user in its own words what could not be done. A path that holds no
  // regular file (a pipe, a device, a folder) or a file larger than
  // ac::kMaxXmlFileBytes fails the load at once.
  CXML(const QString& path, int load);
  static constexpr int kLoadQuiet = 2;
  virtual ~CXML();
  CXML(const CXML&) = delete;
  CXML& operator=(const CXML&) = delete;

  // 1 from construction on; 0 after the document could not be created or the load failed.
  int m_bLoadStatus = 1;

  // Saves the document to its own path. 0 means saved; otherwise a positive
  // code, after "Failed to save %s:\n%s\n" was reported.
  int Save();
  // Saves the document under another path (a local copy of a service file).
  // 1 saved, 0 not (logged, nothing shown).
  int SaveXML(const QString& path);

  const QString& Path() const { return m_strPath; }
  // The document, or null when it could not be created.
  pugi::xml_document* Document() const { return m_pDoc.get(); }
  // The document as saved (UTF-8 with the declaration); empty without a document.
  QByteArray ToBytes() const;

  // The first element named name anywhere in the document (the "//name"
  // selection). When there is none, logs "not exist root node" under the
  // caller's function name and returns an empty node.
  Node SelectRoot(const char* name, const char* function) const;
  // Appends the declaration version="1.0" encoding="UTF-8" to an empty
  // document; false when there is no document or it cannot be appended.
  bool AppendDeclaration();
  // A list writer's start: the declaration and a fresh root element named
  // name. When either cannot be made, text 119 is reported and the node is empty.
  Node BeginListDocument(const char* name);

  // The error report for an unexpected failure inside the document: code,
  // meaning, source and description, logged and reported.
  static void ReportComError(const char* operation, uint32_t code, const QString& description);
  // A writer could not build its document: text 119 with the code and the
  // message is reported and the message logged; nothing is saved.
  static void ReportWriteError(uint32_t code, const QString& message);
  // Reports a message of the document to the customer (services/core/Notices.h):
  // the editor tells it on the application's thread; this returns at once.
  static void ReportXmlMessage(const QString& text);

private:
  int Init(int load);
  bool LoadDocument(QString* reason);

  std::unique_ptr<pugi::xml_document> m_pDoc;
  QString m_strPath;
};
