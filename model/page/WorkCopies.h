#pragma once
// How the page model deals with the picture files of its photos. The page
// model does no file work itself: it asks the editor, which makes every work
// copy in one place (editor/AlbumDocument) and decides which picture files
// may be deleted and whether a picture file is there to be loaded.
#include <QString>

#include <optional>

class IWorkCopies {
public:
  virtual ~IWorkCopies() = default;
  // A new work copy of the photo file at path, in the same folder under a
  // new unique name; nullopt when the file is missing or could not be copied.
  // Copying a page or a photo object gives the copy a picture file of its own.
  virtual std::optional<QString> CopyPhotoFile(const QString& path) = 0;
  // Whether the photo file at path is there to be loaded (a missing or empty
  // file is not).
  virtual bool PhotoFileExists(const QString& path) = 0;
  // A photo object no longer shows the picture file at path (its picture was
  // cleared). A file that belonged to that object alone is deleted; every
  // other file stays. false only when such a file could not be deleted: the
  // object then keeps the path, so that the file is not lost track of.
  virtual bool ReleasePhotoFile(const QString& path) = 0;
};
