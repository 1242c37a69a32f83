#pragma once
// The clip-art picker's own catalogue reader: one document, from an http(s)
// address or a local file, read with pugixml (no DTD, no entities, nothing
// fetched besides the document itself), turned into folder and item records.
// It shows nothing: a failure leaves its text (string-table texts 5010 and
// 5011) in ErrorText() for the picker to show.
//
// Catalogue format:
//   <ClipArts>                                   looked up, not required
//     <Folder Name="on the server" Title="in the cache and the combo box">
//       <File TypeID="12">flower01.png</File>    any child element is an item
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace pugi { class xml_document; }

// One item of a folder.
struct CXMLFile {
  QString m_strFileName;  // the element's text
  int m_nTypeID = 0;      // its "TypeID" (0 when it has none)
};

// One folder of the catalogue.
struct CXMLFolder {
  QString m_strName;   // "Name": the folder's name on the server
  QString m_strTitle;  // "Title": its name in the cache and in the combo box
  std::vector<CXMLFile> m_listFiles;
};

class CClipXML {
public:
  // Reads the document at path (an http or https address or a local file)
  // when load is non-zero.
  CClipXML(const QString& path, int load);
  virtual ~CClipXML();
  CClipXML(const CClipXML&) = delete;
  CClipXML& operator=(const CClipXML&) = delete;

  // 1 after construction, 0 when the document could not be made or loaded.
  int GetLoadStatus() const { return m_bLoadStatus; }
  // The message for the user of a failed creation or load; empty otherwise.
  QString ErrorText() const { return m_strError; }

  // Reads every Folder element (anywhere in the document), in order, into
  // folders; count gets the number of Folder elements. 1 when every folder
  // was read; 0 when there is no document, or when a folder lacks its Name or
  // Title (reading stops there: the folders before it are kept, the rest
  // stay empty records).
  int GetClipArtData(int& count, std::vector<CXMLFolder>& folders);

  // Reads the document from bytes instead (the load status and error text
  // follow as after a load). 1 when it was read.
  int LoadFromBytes(const QByteArray& bytes);

private:
  // Loads the document from the path, or from *given; records the outcome.
  int Load(const QByteArray* given);
  bool Parse(QByteArray bytes, QString* reason);

  int m_bLoadStatus = 1;
  std::unique_ptr<pugi::xml_document> m_pDoc;
  QString m_strPath;
  QString m_strError;
};

namespace ac {
// The item type id of a "TypeID" text: base 10, leading blanks and a sign
// allowed, read up to the first other character ("007" is 7, no digits 0);
// taken modulo 2^32 as the service's programs read it, overflow gives
// 4294967295; then as the int handed to the host.
int ClipTypeId(const char* text);
// The catalogue as bytes: an http(s) address through the HTTP client (200
// only, redirects on the same host, 20-second time-outs, the XML size limit),
// anything else as a local file. False with a readable reason.
bool FetchCatalogue(const QString& path, QByteArray* bytes, QString* reason);
}  // namespace ac
