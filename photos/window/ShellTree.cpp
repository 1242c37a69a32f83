#include "photos/window/ShellTree.h"

#include "services/core/Settings.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Icons and type names from what an entry is, never from what it holds: the
// model asks them of every entry of a folder it lists, on the GUI thread,
// and the system's guess of a file's type reads the file, which for a file
// that blocks on reading (a kernel file such as /proc/kmsg, a device) would
// hang the window.
class EntryKindIcons : public QAbstractFileIconProvider {
public:
  QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    return info.isDir() ? QAbstractFileIconProvider::icon(info) : icon(File);
  }
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QAbstractFileIconProvider::type(info) : QStringLiteral("File");
  }
};

}  // namespace

CShellTree::CShellTree(QWidget* parent)
    : QTreeView(parent), m_model(new QFileSystemModel(this)), m_icons(std::make_unique<EntryKindIcons>()) {
  m_model->setIconProvider(m_icons.get());
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setReadOnly(true);
  m_model->setRootPath(QDir::rootPath());
  setModel(m_model);
  for (int c = 1; c < m_model->columnCount(); ++c) hideColumn(c);
  header()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::NoContextMenu);  // no shell menu on Linux
  m_strRootPath = QDir::homePath();
  // The top item stays open.
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (!index.parent().isValid()) expand(index);
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (current.isValid()) emit folderSelected(m_model->filePath(current));
  });
  // Folders listed later push the selected one down: it is brought back into
  // view once the view has laid out what came in.
  m_scrollTimer.setSingleShot(true);
  m_scrollTimer.setInterval(0);
  connect(&m_scrollTimer, &QTimer::timeout, this, [this] { KeepSelectionInView(); });
  auto later = [this] {
    if (m_bKeepInView) m_scrollTimer.start();
  };
  connect(m_model, &QFileSystemModel::directoryLoaded, this, later);
  connect(m_model, &QAbstractItemModel::rowsInserted, this, later);
  connect(m_model, &QAbstractItemModel::layoutChanged, this, later);
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
    connect(bar, &QAbstractSlider::actionTriggered, this, [this](int) { m_bKeepInView = false; });
}

CShellTree::~CShellTree() {
  // The model's file-information thread asks the icons until the model goes.
  setModel(nullptr);
  delete m_model;
}

bool CShellTree::SelectPath(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir()) return false;
  const QModelIndex index = m_model->index(info.absoluteFilePath());
  if (!index.isValid()) return false;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) expand(up);
  setCurrentIndex(index);
  m_bKeepInView = true;
  KeepSelectionInView();
  return true;
}

QString CShellTree::StartFolder(const QString& last, const QString& pictures, const QString& home) {
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return home;
}

void CShellTree::FillTree() {
  expand(m_model->index(QDir::rootPath()));
  const QString last = GetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"));
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!SelectPath(StartFolder(last, pictures, m_strRootPath))) SelectPath(m_strRootPath);
}

void CShellTree::KeepSelectionInView() {
  if (!m_bKeepInView || !currentIndex().isValid()) return;
  scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void CShellTree::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  // the view has its size only now; the layout of its rows follows
  if (m_bKeepInView) m_scrollTimer.start();
}

void CShellTree::mousePressEvent(QMouseEvent* event) {
  m_bKeepInView = false;
  QTreeView::mousePressEvent(event);
}

void CShellTree::wheelEvent(QWheelEvent* event) {
  m_bKeepInView = false;
  QTreeView::wheelEvent(event);
}

void CShellTree::keyPressEvent(QKeyEvent* event) {
  m_bKeepInView = false;
  QTreeView::keyPressEvent(event);
}

int CShellTree::GetSelectedPath(QString* path) const {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return 0;
  if (path) *path = m_model->filePath(current);
  return 1;
}

int CShellTree::GetSelectedLabelPath(QString* labels) const {
  QStringList names;
  for (QModelIndex i = currentIndex(); i.isValid(); i = i.parent()) {
    if (!i.parent().isValid() && !names.isEmpty()) break;  // below the top item
    names.prepend(m_model->fileName(i));
  }
  if (labels) *labels = names.join(u'\\');
  return 1;
}
