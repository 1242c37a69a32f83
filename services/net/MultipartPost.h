#pragma once
// Posting forms to the print service. Every POST is a multipart form with
// the boundary "---------------------------0l65b55c016", its body built byte
// for byte here (not with libcurl's form API), sent with the header lines of
// kMultipartHeaders.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ac {

// A form of named text fields in their order (delimited like every POST,
// with the closing line), or nullopt when a value holds the boundary or a
// name a double quote (either would end its field early).
std::optional<QString> BuildFormBody(const QList<QPair<QString, QString>>& fields);

// The body's delimiter and closing lines (two hyphens more than the boundary).
QString MultipartDelimiter();  // "-----------------------------0l65b55c016\r\n"
QString MultipartClosing();    // "-----------------------------0l65b55c016--\r\n"
// The header lines of every POST: Accept, Content-Type with the boundary,
// User-Agent.
QList<QByteArray> MultipartHeaders();

// What one page of the album holds that the service wants to hear about.
struct UsedMaterialPage {
  struct Photo {
    QString filePath;
    unsigned imageType = 0;  // object type bits; 0x2 marks a material from the service
    int maskIndex = 0;       // above 0: a mask of the service
  };
  std::vector<Photo> photos;  // the page's photo list, in order
  QStringList clipArts;       // file paths of the page's clip art and stamps
  QString leftBackground;     // image paths of the two backgrounds, empty when none
  QString rightBackground;
};

// The album as PostInfo walks it; the editor provides it.
class IUsedMaterialAlbum {
public:
  virtual ~IUsedMaterialAlbum() = default;
  virtual int PageCount() const = 0;
  virtual UsedMaterialPage Page(int index) const = 0;  // album order
  virtual QString NewSessionID() const = 0;
};

inline constexpr unsigned kImageTypeServerMaterial = 0x2;

// Appends to out the distinct texts "kind,name" of the parallel lists,
// sorted by ordinal comparison.
void SortUsedMaterials(const QStringList& kinds, const QStringList& names, QStringList& out);
// The sorted distinct entries of an album ("b,...", "f,...", "m,3", "s,...").
QStringList CollectUsedMaterials(const IUsedMaterialAlbum& album);
// The form body that reports the entries as post_value[0..n-1].
QString BuildUsedMaterialBody(const QStringList& entries);

}  // namespace ac

// Posts body (a complete multipart form; sent as UTF-8) to url and stores
// the XML reply like GetXMLData: converted from codePage, trimmed, replacing
// localPath only when complete. timeoutSeconds bounds the connect and each
// wait for data, twice it the whole exchange. 1 when the service answered
// 200 and the reply was stored, else 0.
int GetXMLDataToPost(const QString& url, const QString& localPath, const QString& body, int codePage,
                     int timeoutSeconds = 20);

// Reports which materials of the service the album used, after an order.
// 1 when the service accepted the report (its reply's TRANSRES value is 1) or
// when there is nothing to report, else 0. Changes nothing in the album.
int PostInfo(const ac::IUsedMaterialAlbum* album);
