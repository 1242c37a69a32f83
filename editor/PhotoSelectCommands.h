#pragma once
// What the photo selection panel calls on the album editor: the photo picker
// and new empty frames, how often the album uses a photo, the work copies'
// size limits, and the member's login and shared album folders.
#include "editor/EditorQueries.h"
#include "services/catalog/Catalog.h"

#include <QString>

class CObjControl;
class ILoginEditor;
class IPhotoCopyLimits;

namespace ac {

class IPhotoSelectCommands : public virtual IEditorQueries {
public:
  // How many photo objects of the album hold a photo: a local one by its
  // file path (local), a service photo by its address.
  virtual int PhotoUseCount(bool local, const QString& key) const = 0;
  // The size limits of the album's photo work copies (null: none).
  virtual const IPhotoCopyLimits* CopyLimits() const = 0;
  // Opens the photo picker (no list) and places what the user chose;
  // target is an empty photo frame to fill first, or null.
  virtual int PhotoSelect(CObjControl* target) = 0;
  // Adds an empty photo frame to the current page.
  virtual void AddFrame() = 0;
  // A login of this run succeeded (the run's one login state, editor/LoginState.h).
  virtual bool IsLoggedIn() const = 0;
  // The member's shared album folders (filled by the login), the folder
  // shown and the photo source (0 local folder, 1 service materials, 2 shared album).
  virtual AlbumDataList* SharedAlbums() = 0;
  virtual QString SharedFolderName() const = 0;
  virtual void SetSharedFolderName(const QString& name) = 0;
  virtual void SetPhotoSource(int source) = 0;
  // What the login dialog updates of the editor (null: no login possible).
  virtual ILoginEditor* LoginEditor() = 0;
};

// The photo selection panel's commands of no editor: no photo is used, no
// member logged in, every call does nothing and reports failure.
class NoPhotoSelectCommands : public IPhotoSelectCommands, public virtual NoEditorQueries {
public:
  int PhotoUseCount(bool /*local*/, const QString& /*key*/) const override { return 0; }
  const IPhotoCopyLimits* CopyLimits() const override { return nullptr; }
  int PhotoSelect(CObjControl* /*target*/) override { return 0; }
  void AddFrame() override {}
  bool IsLoggedIn() const override { return false; }
  AlbumDataList* SharedAlbums() override { return nullptr; }
  QString SharedFolderName() const override { return {}; }
  void SetSharedFolderName(const QString& /*name*/) override {}
  void SetPhotoSource(int /*source*/) override {}
  ILoginEditor* LoginEditor() override { return nullptr; }
};

}  // namespace ac
