#pragma once
// Shared by the fuzz targets of the XML readers: messages of bad documents
// are expected and dropped, and "URLs" load the fuzzer's input.
#include "platform/Prompter.h"
#include "services/xml/XML.h"

#include <QByteArray>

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

}  // namespace ac::fuzz
