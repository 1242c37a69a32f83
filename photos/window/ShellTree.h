#pragma once
// The photo picker's folder tree: the file system from its root down, folders
// only, with the system's folder icons; it reopens the folder chosen last
// time (PhotoSelect/LastDIR of the settings file) or else the home folder.
// Folders are listed by QFileSystemModel off the GUI thread, and each
// expansion shows the folders as they are now. No file is read to choose
// its icon (a file that blocks on reading would hang the window).
#include <QTreeView>

#include <memory>

class QAbstractFileIconProvider;
class QFileSystemModel;

class CShellTree : public QTreeView {
  Q_OBJECT
public:
  explicit CShellTree(QWidget* parent = nullptr);
  ~CShellTree() override;

  // Shows the tree and selects the folder used last (the home folder when
  // it is gone or was never set).
  void FillTree();
  // The selected folder's path; 0 when nothing is selected.
  int GetSelectedPath(QString* path) const;
  // The names of the selected folder and its ancestors below the top item,
  // joined by "\" (the top item alone gives its own name). 1.
  int GetSelectedLabelPath(QString* labels) const;
  // Selects (and scrolls to) the folder at path; false when it is not there.
  bool SelectPath(const QString& path);
  // The folder selected when nothing else is (the home folder).
  QString RootPath() const { return m_strRootPath; }

signals:
  // The selection moved to another folder.
  void folderSelected(const QString& path);

private:
  QFileSystemModel* m_model;
  std::unique_ptr<QAbstractFileIconProvider> m_icons;  // the model's; outlives it (see the destructor)
  QString m_strRootPath;
};
