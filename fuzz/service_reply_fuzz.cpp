// The readers of the print service's replies: the TRANSRES value of a
// plain-text reply and the trimming of an XML reply, on any bytes.
#include "services/net/ServiceReply.h"
#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const char* codePage : {"cp932", "UTF-8"}) {
    const QString reply = ac::FromCodePage(bytes, codePage);
    const QString value = ac::TransResValue(reply, 2);
    if (value.size() > 2) __builtin_trap();
    (void)ac::TransResNumber(value);
    (void)ac::TransResAccepted(reply);
    const QString trimmed = ac::TrimXmlReply(reply);
    if (!trimmed.isEmpty() && !trimmed.endsWith(u'>')) __builtin_trap();
  }
  (void)ac::TrimXmlReplyBytes(bytes, 65001);
  (void)ac::TrimXmlReplyBytes(bytes, 932);
  return 0;
}
