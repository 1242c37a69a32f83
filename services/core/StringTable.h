#pragma once
// The string table: numbered texts of the program, loaded once from the
// compiled-in resource files, formatted printf-style with type-checked
// arguments. A missing text gives an empty string; a placeholder without a
// fitting argument stays empty and is logged.
#include "platform/Format.h"

#include <QString>
#include <vector>

namespace ac {
// The raw text of a number, or an empty string.
QString LoadStringResource(unsigned number);
// Every number that has a text (sorted), for tests and tools.
std::vector<unsigned> StringTableNumbers();
QString LoadFormatStringV(unsigned number, const std::vector<FormatArg>& args);
}  // namespace ac

// The text numbered `number` formatted with the arguments.
template <class... A>
QString LoadFormatString(unsigned number, const A&... args) {
  return ac::LoadFormatStringV(number, std::vector<ac::FormatArg>{ac::FormatArg(args)...});
}
