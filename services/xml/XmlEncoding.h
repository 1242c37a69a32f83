#pragma once
// The encoding an XML file declares, for the readers on pugixml, which takes
// only the Unicode forms: files of the service may be Shift_JIS.
#include <QByteArray>

namespace ac {

// The encoding named in the declaration, lower case; empty when none.
QByteArray XmlDeclaredEncoding(const QByteArray& bytes);
// True for the names Shift_JIS (code page 932) goes by.
bool IsShiftJisEncoding(const QByteArray& encoding);

}  // namespace ac
