#pragma once
// Code-page conversions through ICU. The service's and the old files' "ANSI"
// code page is CP932 (Shift_JIS with the Windows extensions); Qt 6 has no
// converter for it.
#include <QByteArray>
#include <QString>

namespace ac {

inline constexpr const char* kAnsiCodePage = "cp932";

// Text to bytes of the code page. Characters the code page cannot hold
// become '?' (as the Windows conversion does); *lossless tells whether any did.
QByteArray ToCodePage(const QString& text, const char* codePage = kAnsiCodePage, bool* lossless = nullptr);
// Bytes of the code page to text; invalid sequences become U+FFFD (or the
// code page's own substitute); *lossless tells whether any did.
QString FromCodePage(const QByteArray& bytes, const char* codePage = kAnsiCodePage, bool* lossless = nullptr);
// True when ICU knows the code page ("cp932", "windows-1252", "ibm-1252"...).
bool IsKnownCodePage(const char* codePage);
// The ICU name for a Windows code-page number (932, 1252, 936, ...); empty when unknown.
QByteArray CodePageName(int windowsCodePage);

}  // namespace ac
