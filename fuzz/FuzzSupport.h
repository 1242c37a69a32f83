#pragma once
// Shared by the fuzz targets of the XML readers: messages of bad documents
// are expected and dropped, and "URLs" load the fuzzer's input.
#include "platform/Prompter.h"
#include "services/xml/XML.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace ac::fuzz {

class QuietPrompter : public IPrompter {
public:
  int MessageBox(const QString&, const QString&, unsigned) override { return IDOK; }
  QStringList FileDialog(const FileDialogRequest&) override { return {}; }
};

// Installs the quiet prompter and a URL fetcher that answers with *input.
inline void InstallXmlInput(const QByteArray* input) {
  static QuietPrompter prompter;
  SetPrompter(&prompter);
  SetXmlUrlFetcher([input](const QString&, QByteArray* body, QString*) {
    *body = *input;
    return true;
  });
}

// Writes the input after its first byte (which picks the case) as the file
// at path; false when it cannot be written.
inline bool WriteInputTail(const QString& path, const std::uint8_t* data, std::size_t size) {
  QFile file(path);
  if (size < 1 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1)) == qint64(size - 1);
}

}  // namespace ac::fuzz
