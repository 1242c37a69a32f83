#pragma once
// Work copies for the page model's tests: a photo file copied beside itself
// under a new unique name, as the editor's album document makes them.
#include "model/page/WorkCopies.h"
#include "services/image/ImageFile.h"

#include <QFileInfo>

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
  int calls = 0;
};

}  // namespace ac::test
