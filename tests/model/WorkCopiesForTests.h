#pragma once
// Work copies for the page model's tests: a photo file copied beside itself
// under a new unique name, as the editor's album document makes them. The
// page model's other file questions are recorded and answered from the
// test's lists, never from the disk, so that a test sees what the model
// asked and that it did no file work of its own.
#include "model/page/WorkCopies.h"
#include "services/image/ImageFile.h"

#include <QFileInfo>
#include <QStringList>

namespace ac::test {

class FileWorkCopies : public IWorkCopies {
public:
  std::optional<QString> CopyPhotoFile(const QString& path) override {
    ++calls;
    if (!QFileInfo::exists(path)) return std::nullopt;
    QString copy = path;
    if (!::FileCopyToResize(path, copy, nullptr)) return std::nullopt;
    return copy;
  }
  bool PhotoFileExists(const QString& path) override {
    asked.append(path);
    return !missing.contains(path);
  }
  bool ReleasePhotoFile(const QString& path) override {
    released.append(path);
    return !undeletable.contains(path);
  }
  int calls = 0;
  QStringList missing;      // answered as missing by PhotoFileExists
  QStringList undeletable;  // answered as not deleted by ReleasePhotoFile
  QStringList asked;        // the paths PhotoFileExists was asked about, in order
  QStringList released;     // the paths ReleasePhotoFile was given, in order
};

}  // namespace ac::test
