#pragma once
// The album's pages as the file layer sees them: for each page unit, the
// photo objects of its photo and frame list, in album order. The editor's
// page list provides it; the archive and the folder measures use it to keep
// only the files that the album still uses.
#include <QString>
#include <functional>

namespace ac {

struct PhotoObjectRef {
  QString path;        // the picture's file (m_strPath), may use '\' separators
  QString sourcePath;  // the local photo the object was placed from
  QString serverRef;   // the service photo's address it was placed from
};

class IPageList {
public:
  virtual ~IPageList() = default;
  // Calls visit for every photo object of every page unit; stops early when
  // visit returns false.
  virtual void ForEachPhoto(const std::function<bool(const PhotoObjectRef&)>& visit) const = 0;
};

}  // namespace ac
