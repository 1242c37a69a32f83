// Saved-work archive reader on arbitrary bytes: it must never crash, and
// nothing may appear outside the folder beside the archive.
#include "platform/Prompter.h"
#include "services/files/TarMemoryMapped.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir* g_base = nullptr;
ac::ScriptedPrompter* g_prompter = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  g_base = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/archive-fuzz-XXXXXX"));
  std::atexit([] { delete g_base; });  // libFuzzer ends with exit()
  g_prompter = new ac::ScriptedPrompter;
  ac::SetPrompter(g_prompter);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString box = g_base->path() + QStringLiteral("/box");
  QDir(box).removeRecursively();
  QDir().mkpath(box);
  const QString archive = box + QStringLiteral("/in.wqk");
  {
    QFile f(archive);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const unsigned mode = TarMemoryMapped::BesideArchive | ((size & 1) ? TarMemoryMapped::PicturesOnly : 0u);
  TarMemoryMapped reader;
  const bool checked = reader.UnTar(archive, nullptr, true, mode);
  const bool extracted = reader.UnTar(archive, nullptr, false, mode);
  if (extracted && !checked) std::abort();  // extraction checks everything first
  // only the archive and its extraction folder may exist
  const QStringList top = QDir(g_base->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  const QStringList inBox = QDir(box).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  if (top != QStringList{QStringLiteral("box")}) std::abort();
  for (const QString& name : inBox)
    if (name != QLatin1String("in.wqk") && name != QLatin1String("in")) std::abort();
  g_prompter->Clear();
  return 0;
}
