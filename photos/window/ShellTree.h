#pragma once
// The photo picker's folder tree: the file system from its root down, folders
// only, with the system's folder icons; it reopens the folder chosen last
// time (PhotoSelect/LastDIR of the settings file), else the user's Pictures
// folder, else the home folder, and keeps that folder in view while the
// folders above it are still being listed.
// Folders are listed by QFileSystemModel off the GUI thread, and each
// expansion shows the folders as they are now. No file is read to choose
// its icon (a file that blocks on reading would hang the window).
#include <QTimer>
#include <QTreeView>

#include <memory>

class QAbstractFileIconProvider;
class QFileSystemModel;

class CShellTree : public QTreeView {
  Q_OBJECT
public:
  explicit CShellTree(QWidget* parent = nullptr);
  ~CShellTree() override;

  // Shows the tree and selects the folder used last (StartFolder).
  void FillTree();
  // Where the tree opens: the last folder while it is there, else the
  // Pictures folder when there is one, else the home folder.
  static QString StartFolder(const QString& last, const QString& pictures, const QString& home);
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

protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Brings the selected folder into view (centred) while the tree keeps it there.
  void KeepSelectionInView();

  QFileSystemModel* m_model;
  std::unique_ptr<QAbstractFileIconProvider> m_icons;  // the model's; outlives it (see the destructor)
  QString m_strRootPath;
  // The selection chosen by the program stays in view as the listing fills
  // in above it, until the user scrolls, clicks or types in the tree.
  bool m_bKeepInView = false;
  QTimer m_scrollTimer;  // one scroll after a burst of listing changes
};
