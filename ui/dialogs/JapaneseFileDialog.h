#pragma once
// Qt's own file dialog in the program's Japanese, whatever the desktop's
// language: the program and the retouching library open every file dialog
// through it. The desktop's dialog would speak the desktop's language and
// Qt's own dialog writes its dates and sizes in the system's locale
// ("14 Dec 2026"), so the dialog is always Qt's own, its words come from
// the Japanese translation the program installs, and its columns read in
// Japanese: dates as "2026/12/14 20:47", sizes as "1.5 MB", types as
// "フォトブック" or "JPEG 画像", each column wide enough for what it shows.
// Header only: the retouching library, which links nothing of the program,
// uses it as well.
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QString>
#include <QTreeView>

#include <algorithm>

namespace ac {

// The columns of the file dialog's list (over its QFileSystemModel: name,
// size, type, date) with the date, size and type written in Japanese. The
// type is named from the file's extension: the system's own name of a type
// it does not know is "不明", which tells a customer nothing.
class CJapaneseFileColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  static constexpr int kSizeColumn = 1;
  static constexpr int kTypeColumn = 2;
  static constexpr int kDateColumn = 3;

  // The type column's text of a file (or folder) by its extension.
  static QString TypeText(const QString& suffix, bool folder) {
    if (folder) return QStringLiteral("フォルダー");
    const QString s = suffix.toLower();
    if (s == u"wqk" || s == u"lumoalbum") return QStringLiteral("フォトブック");
    if (s == u"jpg" || s == u"jpeg" || s == u"jpe") return QStringLiteral("JPEG 画像");
    if (s == u"png" || s == u"gif" || s == u"bmp" || s == u"heic" || s == u"webp")
      return s.toUpper() + QStringLiteral(" 画像");
    if (s == u"tif" || s == u"tiff") return QStringLiteral("TIFF 画像");
    if (s.isEmpty()) return QStringLiteral("ファイル");
    return s.toUpper() + QStringLiteral(" ファイル");
  }
  // The widest type text the column is made room for.
  static QString WidestTypeText() { return QStringLiteral("フォトブック"); }

  static QLocale Japanese() { return QLocale(QLocale::Japanese, QLocale::Japan); }
  static QString DateText(const QDateTime& time) {
    return time.isValid() ? Japanese().toString(time.toLocalTime(), QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
  }
  static QString SizeText(qint64 bytes) {
    return Japanese().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || !index.isValid()) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == kDateColumn) return DateText(files->lastModified(source));
    if (index.column() == kSizeColumn && !files->isDir(source)) return SizeText(files->size(source));
    if (index.column() == kTypeColumn) return TypeText(files->fileInfo(source).suffix(), files->isDir(source));
    return QIdentityProxyModel::data(index, role);
  }
};

// The file dialog itself: Qt's own, Japanese in every column, the details
// shown, the size, type and date columns wide enough for their longest text
// and all of them in view.
class CJapaneseFileDialog : public QFileDialog {
public:
  CJapaneseFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
      : QFileDialog(parent, caption, start, filter) {
    setOption(QFileDialog::DontUseNativeDialog);
    setLocale(CJapaneseFileColumns::Japanese());
    setViewMode(QFileDialog::Detail);
    setProxyModel(new CJapaneseFileColumns(this));
  }

  QTreeView* Details() const { return findChild<QTreeView*>(QStringLiteral("treeView")); }

protected:
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    // after the dialog put back the widths it kept from its last use
    QTreeView* details = Details();
    if (!details || !details->header()) return;
    const QFontMetrics metrics(details->font());
    const int margin = 3 * metrics.averageCharWidth();
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58));
    const int sizeWidth = metrics.horizontalAdvance(CJapaneseFileColumns::SizeText(999999999999LL)) + margin;
    const int typeWidth = metrics.horizontalAdvance(CJapaneseFileColumns::WidestTypeText()) + margin;
    const int dateWidth = metrics.horizontalAdvance(CJapaneseFileColumns::DateText(widest)) + margin;
    QHeaderView* header = details->header();
    const int wanted[] = {0, sizeWidth, typeWidth, dateWidth};
    for (int column : {CJapaneseFileColumns::kSizeColumn, CJapaneseFileColumns::kTypeColumn,
                       CJapaneseFileColumns::kDateColumn})
      if (header->sectionSize(column) < wanted[column]) header->resizeSection(column, wanted[column]);
    // Every column in view, the names with room of their own: a dialog too
    // narrow for them grows (within its screen) instead of cutting columns off.
    const int nameWidth = std::max(header->sectionSize(0), 24 * metrics.averageCharWidth());
    const int needed = nameWidth + sizeWidth + typeWidth + dateWidth + details->verticalScrollBar()->sizeHint().width() +
                       2 * details->frameWidth();
    const int lacking = needed - details->width();
    if (lacking <= 0) return;
    int grown = width() + lacking;
    if (const QScreen* screen = this->screen()) grown = std::min(grown, screen->availableGeometry().width());
    if (grown > width()) resize(grown, height());
    if (header->sectionSize(0) < nameWidth) header->resizeSection(0, nameWidth);
  }
};

}  // namespace ac
