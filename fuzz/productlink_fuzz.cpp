// Outside data around the book as a product: the plug-in's message block,
// the fragment the book chooser's page navigates to, a basket path from a
// login reply and service text written into price.js. None of it may
// overrun a field, leave the service host or break out of its string.
#include "editor/BookChoice.h"
#include "editor/PriceList.h"
#include "fuzz/FuzzService.h"
#include "keepsake/shell/PluginLink.h"
#include "services/queries/OrderQueries.h"
#include "services/net/ServiceAddress.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ac::fuzz::InstallLocalService();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);

  QByteArray block = bytes;
  if (block.size() < ac::kMessageBlockSize) block.append(QByteArray(ac::kMessageBlockSize - block.size(), '\0'));
  if (const auto m = ac::ParseMessageBlock(block); !m || m->message.size() > 255) __builtin_trap();

  ac::BookChoice choice;
  ac::ApplyBookFragment(text, &choice);
  if (choice.size.size() > ac::kMaxBookSizeChars) __builtin_trap();

  const QString basket = ac::BasketPageUrl(text, text, text, text);
  if (!basket.isEmpty() && !ac::IsOnServiceHost(basket)) __builtin_trap();

  const QString literal = ac::JsStringLiteral(text);
  for (qsizetype i = 0; i < literal.size(); ++i) {
    const QChar c = literal[i];
    if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) __builtin_trap();
    if (c == u'\\') ++i;  // an escape and what it escapes
    else if (c == u'\'' || c == u'"') __builtin_trap();
  }
  return 0;
}
