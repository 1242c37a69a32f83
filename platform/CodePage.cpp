/*
 * Converts text between Qt strings and the bytes of a named code page, with an ICU converter
 * opened for each call and closed when it returns. Both directions work alike: empty input returns
 * at once, and an unknown code page falls back to Latin-1 and counts as lossy. A caller that asks
 * about loss gets a trial pass that stops at the first bad character, before the pass that
 * substitutes and produces the result.
 */
#include "platform/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace ac {
namespace {
struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open(const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &err));
  // Only errors count here: ICU's warnings, such as an ambiguous alias, still leave a usable
  // converter.
  if (U_FAILURE(err)) return nullptr;
  return c;
}
}  // namespace

bool IsKnownCodePage(const char* codePage) { return open(codePage) != nullptr; }

QByteArray CodePageName(int cp) {
  switch (cp) {
    case 932: return "cp932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 65001: return "UTF-8";
    default: break;
  }
  if (cp >= 1250 && cp <= 1258) return "windows-" + QByteArray::number(cp);
  if (cp == 874) return "windows-874";
  return {};
}

QByteArray ToCodePage(const QString& text, const char* codePage, bool* lossless) {
  if (lossless) *lossless = true;
  if (text.isEmpty()) return {};
  Converter c = open(codePage);
  if (!c) {
    if (lossless) *lossless = false;
    return text.toLatin1();
  }
  UErrorCode err = U_ZERO_ERROR;
  // Detect substitutions: first try with the stop callback.
  if (lossless) {
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    err = U_ZERO_ERROR;
    const int32_t need = ucnv_fromUChars(c.get(), nullptr, 0, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &err);
    // With no buffer the trial only measures, so convertible text ends in the overflow error;
    // another failure means the stop callback met a character the code page lacks.
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) *lossless = false;
    (void)need;
    ucnv_reset(c.get());
    // ICU calls do nothing while err holds a failure, so the trial's result must be cleared.
    err = U_ZERO_ERROR;
  }
  ucnv_setSubstChars(c.get(), "?", 1, &err);
  // A code page that refuses a one-byte substitute keeps its own, and the conversion still runs.
  err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  err = U_ZERO_ERROR;
  // Room for the longest form of every UTF-16 unit: 3 units at 2 bytes each give 14.
  const int32_t cap = int32_t(text.size()) * ucnv_getMaxCharSize(c.get()) + 8;
  QByteArray out(cap, Qt::Uninitialized);
  const int32_t n = ucnv_fromUChars(c.get(), out.data(), cap, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &err);
  if (U_FAILURE(err)) {
    if (lossless) *lossless = false;
    return {};
  }
  out.resize(n);
  return out;
}

QString FromCodePage(const QByteArray& bytes, const char* codePage, bool* lossless) {
  if (lossless) *lossless = true;
  if (bytes.isEmpty()) return {};
  Converter c = open(codePage);
  if (!c) {
    if (lossless) *lossless = false;
    return QString::fromLatin1(bytes);
  }
  UErrorCode err = U_ZERO_ERROR;
  // Detect invalid or unmapped sequences: first try with the stop callback.
  if (lossless) {
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    err = U_ZERO_ERROR;
    ucnv_toUChars(c.get(), nullptr, 0, bytes.constData(), int32_t(bytes.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) *lossless = false;
    ucnv_reset(c.get());
    err = U_ZERO_ERROR;
    // Left in place, the stop callback would make the real pass fail at the first bad sequence.
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    err = U_ZERO_ERROR;
  }
  // Two units a byte and 8 spare: 5 bytes give 18. Output beyond that would fail below and return
  // empty.
  const int32_t cap = int32_t(bytes.size()) * 2 + 8;
  QString out(cap, Qt::Uninitialized);
  const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()), cap, bytes.constData(), int32_t(bytes.size()), &err);
  if (U_FAILURE(err)) {
    if (lossless) *lossless = false;
    return {};
  }
  out.resize(n);
  return out;
}

}  // namespace ac
