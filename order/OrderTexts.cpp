/*
 * Turns the results of uploading, composing and registering into the texts the customer reads, and
 * progress counts into a time and a percentage. CompositionErrorText builds on UploadErrorText
 * when an upload failed; the other functions stand alone. Nothing is kept here between calls.
 */
#include "order/OrderTexts.h"

#include "platform/AtomicFile.h"
#include "services/core/StringTable.h"

#include <QDir>
#include <QFileInfo>

namespace ac {

// For the known codes, an empty error gives a message naming the file; a recorded one is quoted
// instead and the file name is left out.
QString UploadErrorText(int code, const QString& error, const QString& fileName) {
  const QString toEditor = LoadStringResource(257), back = LoadStringResource(258);
  const bool none = error.isEmpty();
  switch (code) {
    case kUploadLocalOpen: return none ? LoadFormatString(298, toEditor, fileName) : LoadFormatString(299, error);
    case kUploadLocalRead: return none ? LoadFormatString(300, toEditor, fileName) : LoadFormatString(301, error);
    case kUploadRequest: return none ? LoadFormatString(302, toEditor, fileName) : LoadFormatString(303, back, error);
    case kUploadSend:
      if (none) return LoadFormatString(304, toEditor, fileName);
      return error.contains(QLatin1String("ErrorCode")) ? LoadFormatString(305, back, error) : LoadFormatString(306, error);
    case kUploadRefused: return none ? LoadFormatString(307, toEditor, fileName) : LoadFormatString(308, back, error);
    default: return LoadFormatString(318, code);
  }
}

QString CompositionErrorText(const CompositionResult& result) {
  // Texts of our own beside the order's long-standing numbered texts.
  constexpr unsigned kConnectionLost = 64000, kNotAllSent = 64001, kNoSession = 64002, kNoCoverId = 64003;
  constexpr unsigned kServiceRefused = 64020;
  constexpr unsigned kDiskFull = 64030;
  // The first cause that matches wins, and the causes down to the refused upload return their text
  // without text 290 around it. A lost connection is therefore told as such even when an upload
  // code was recorded too.
  if (result.offline) return LoadStringResource(359);
  if (IsDiskFullError(result.writeError))
    return LoadFormatString(kDiskFull, QDir::toNativeSeparators(QFileInfo(result.writeFile).absolutePath()));
  if (result.connectionLost) return LoadStringResource(kConnectionLost);
  // The service would not take a file, even once more: nothing the customer
  // did; the book stays and a later order goes.
  if (result.uploadCode == kUploadRefused) return LoadStringResource(kServiceRefused);
  QString reason;
  switch (result.failure) {
    case kCompNoPages:
    case kCompCover:
    case kCompPage:
    case kCompIndex:
    // These failure values double as the numbers of their texts, so renumbering one changes the
    // message loaded.
    case kCompAlbumXml: reason = LoadStringResource(unsigned(result.failure)); break;
    case kCompSession: reason = LoadStringResource(kNoSession); break;
    case kCompCoverId: reason = LoadStringResource(kNoCoverId); break;
    default: reason = LoadStringResource(kNotAllSent); break;
  }
  // The empty error makes UploadErrorText choose the wording with the file's name, so no recorded
  // error text gets into the message.
  if (result.uploadCode != kUploadOk)
    reason = UploadErrorText(result.uploadCode, QString(), result.fileName) + QStringLiteral("\n") + reason;
  return LoadFormatString(290, reason);
}

QStringList RegistrationErrorTexts(RegistrationOutcome outcome) {
  constexpr unsigned kRegistrationConnectionLost = 64004, kRegistrationNotTaken = 64021;
  switch (outcome) {
    case RegistrationOutcome::kRegistered: return {};
    case RegistrationOutcome::kOffline: return {LoadStringResource(359), LoadStringResource(313)};
    case RegistrationOutcome::kUnreachable: return {LoadStringResource(kRegistrationConnectionLost)};
    case RegistrationOutcome::kNotTaken: return {LoadStringResource(kRegistrationNotTaken)};
    case RegistrationOutcome::kRefused: break;
  }
  return {LoadStringResource(313)};
}

QString RemainingTimeText(int seconds) {
  const int t = std::max(0, seconds);
  const int h = (t % 86400) / 3600, m = (t % 3600) / 60, s = t % 60;
  return h ? LoadFormatString(394, h, m, s) : LoadFormatString(395, m, s);
}

// Composing and sending count as one run, rounded down: 10 of 10 composed and 5 of 10 sent is 15
// of 20, so 75. With nothing planned the answer is 0, which also avoids dividing by zero.
int ProgressPercent(const CompositionProgress& p) {
  const unsigned total = p.compTotal + p.sendTotal;
  if (total == 0) return 0;
  const unsigned pos = std::min(p.compDone + p.sendDone, total);
  return int(pos * 100 / total);
}

}  // namespace ac
