#pragma once
// printf-style formatting of the program's texts, type-checked.
//
// The string table and the log take printf formats ("%s", "%d", "%ld",
// "%I64d", "%-4d" ...). Arguments are captured with their types, so a
// missing argument or one of the wrong kind never reads garbage: the
// placeholder is left empty and the mismatch is reported through the
// optional error callback (the log uses it).
#include <QString>
#include <QByteArray>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ac {

struct FormatArg {
  enum Kind { Int, UInt, Double, String, Pointer };
  Kind kind = Int;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  QString s;
  const void* p = nullptr;

  FormatArg(bool v) : kind(Int), i(v ? 1 : 0) {}
  FormatArg(char v) : kind(Int), i(v) {}
  FormatArg(signed char v) : kind(Int), i(v) {}
  FormatArg(short v) : kind(Int), i(v) {}
  FormatArg(int v) : kind(Int), i(v) {}
  FormatArg(long v) : kind(Int), i(v) {}
  FormatArg(long long v) : kind(Int), i(v) {}
  FormatArg(unsigned char v) : kind(UInt), u(v) {}
  FormatArg(unsigned short v) : kind(UInt), u(v) {}
  FormatArg(unsigned v) : kind(UInt), u(v) {}
  FormatArg(unsigned long v) : kind(UInt), u(v) {}
  FormatArg(unsigned long long v) : kind(UInt), u(v) {}
  FormatArg(char16_t v) : kind(UInt), u(v) {}
  FormatArg(wchar_t v) : kind(UInt), u(static_cast<uint32_t>(v)) {}
  FormatArg(QChar v) : kind(UInt), u(v.unicode()) {}
  FormatArg(float v) : kind(Double), d(v) {}
  FormatArg(double v) : kind(Double), d(v) {}
  FormatArg(const QString& v) : kind(String), s(v) {}
  FormatArg(const char* v) : kind(String), s(v ? QString::fromUtf8(v) : QString()) {}
  FormatArg(const std::string& v) : kind(String), s(QString::fromStdString(v)) {}
  FormatArg(std::string_view v) : kind(String), s(QString::fromUtf8(v.data(), qsizetype(v.size()))) {}
  FormatArg(const QByteArray& v) : kind(String), s(QString::fromUtf8(v)) {}
  FormatArg(const wchar_t* v) : kind(String), s(v ? QString::fromWCharArray(v) : QString()) {}
  FormatArg(const std::wstring& v) : kind(String), s(QString::fromStdWString(v)) {}
  FormatArg(const char16_t* v) : kind(String), s(v ? QString::fromUtf16(v) : QString()) {}
  FormatArg(const void* v) : kind(Pointer), p(v) {}
  FormatArg(std::nullptr_t) : kind(Pointer), p(nullptr) {}
};

// Called once for each placeholder that could not be filled.
using FormatErrorFn = void (*)(const QString& format, const QString& problem);

QString FormatPrintfV(const QString& format, const std::vector<FormatArg>& args,
                      FormatErrorFn onError = nullptr);

template <class... A>
QString FormatPrintf(const QString& format, const A&... args) {
  return FormatPrintfV(format, std::vector<FormatArg>{FormatArg(args)...});
}

}  // namespace ac
