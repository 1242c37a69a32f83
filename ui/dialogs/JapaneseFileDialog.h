#pragma once
// Qt's own file dialog in the program's Japanese, whatever the desktop's
// language: the program and the retouching library open every file dialog
// through it. The desktop's dialog would speak the desktop's language and
// Qt's own dialog writes its dates and sizes in the system's locale
// ("14 Dec 2026"), so the dialog is always Qt's own, its words come from
// the Japanese translation the program installs, and its columns read in
// Japanese: dates as "2026/12/14 20:47", sizes as "1.5 MB", each column wide
// enough for what it shows. Header only: the retouching library, which links
// nothing of the program, uses it as well.
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QShowEvent>
#include <QString>
#include <QTreeView>

namespace ac {

// The columns of the file dialog's list (over its QFileSystemModel: name,
// size, type, date) with the date and size written in Japanese.
class CJapaneseFileColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  static constexpr int kSizeColumn = 1;
  static constexpr int kDateColumn = 3;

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
    return QIdentityProxyModel::data(index, role);
  }
};

// The file dialog itself: Qt's own, Japanese in every column, the details
// shown, the size and date columns wide enough for their longest text.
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
    const int dateWidth = metrics.horizontalAdvance(CJapaneseFileColumns::DateText(widest)) + margin;
    QHeaderView* header = details->header();
    if (header->sectionSize(CJapaneseFileColumns::kSizeColumn) < sizeWidth)
      header->resizeSection(CJapaneseFileColumns::kSizeColumn, sizeWidth);
    if (header->sectionSize(CJapaneseFileColumns::kDateColumn) < dateWidth)
      header->resizeSection(CJapaneseFileColumns::kDateColumn, dateWidth);
  }
};

}  // namespace ac
