#pragma once
// How the page model gets a work copy of a photo file. Copying a page or a
// photo object gives the copy a picture file of its own; the page model does
// no file work itself and asks the editor, which makes every work copy in one
// place (editor/AlbumDocument).
#include <QString>

#include <optional>

class IWorkCopies {
public:
  virtual ~IWorkCopies() = default;
  // A new work copy of the photo file at path, in the same folder under a
  // new unique name; nullopt when the file is missing or could not be copied.
  virtual std::optional<QString> CopyPhotoFile(const QString& path) = 0;
};
