#pragma once
// A saved work (.wqk) changed as a damaged disk would leave it: its album
// file (albumcraft.xml in the archive) taken out, changed and put back, the
// rest of the archive as it was. Used by the tests that open such a work.
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace ac::test {

// The album file of the saved work at work given to change, then written
// back into the archive.
inline void ChangeSavedAlbum(const QString& work, const std::function<void(QString& album)>& change) {
  {
    TarMemoryMapped untar;
    ASSERT_TRUE(untar.UnTar(work, nullptr, false, TarMemoryMapped::BesideArchive));
  }
  const QString folder = TarMemoryMapped::BesideArchiveFolder(work);
  const QString xml = folder + QStringLiteral("/albumcraft.xml");
  QString album = QString::fromUtf8(ReadFile(xml));
  ASSERT_FALSE(album.isEmpty()) << "the album file in the archive";
  ASSERT_NO_FATAL_FAILURE(change(album));
  ASSERT_TRUE(WriteFile(xml, album.toUtf8()));
  uint64_t size = 0;
  ASSERT_TRUE(GetDirectorySize(folder, size, true, nullptr));
  TarMemoryMapped tar;
  ASSERT_TRUE(tar.CreateTarFile(folder, work, nullptr, size, false));
  QDir(folder).removeRecursively();
}

// Attributes of a record (an element of the album) as written: name -> text.
using RecordAttributes = std::map<QString, QString>;

// The element's attributes that changes names (each of which it holds)
// written as given.
inline void ChangeAttributes(QString& element, const RecordAttributes& changes) {
  for (const auto& [name, text] : changes) {
    const QRegularExpression attribute(QStringLiteral(R"re(\b%1="[^"]*")re").arg(name));
    ASSERT_TRUE(element.contains(attribute)) << name.toStdString() << " in " << element.toStdString();
    element.replace(attribute, QStringLiteral("%1=\"%2\"").arg(name, text));
  }
}

// Each Image element of the album whose FileName (without its leading
// backslash) is a key of changes: every attribute its change names, which
// the element must hold, given the text written. Each key names one element.
inline void ChangePhotoRecords(QString& album, const std::map<QString, RecordAttributes>& changes) {
  const QRegularExpression image(QStringLiteral(R"re(<Image [^>]*FileName="\\?([^"]+)"[^>]*>)re"));
  QString changed;
  qsizetype from = 0;
  std::size_t found = 0;
  for (auto it = image.globalMatch(album); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const auto change = changes.find(m.captured(1));
    if (change == changes.end()) continue;
    ++found;
    QString element = m.captured(0);
    ASSERT_NO_FATAL_FAILURE(ChangeAttributes(element, change->second));
    changed += album.mid(from, m.capturedStart(0) - from) + element;
    from = m.capturedEnd(0);
  }
  ASSERT_EQ(found, changes.size()) << "a record a photo, each of its own file";
  album = changed + album.mid(from);
}

// The elements of one name (ClipArt, QRCode, Text, ...) of the album, of
// which it must hold count: the n-th of them in the file's order (from 0)
// whose n is a key of changes gets every attribute its change names, which
// it must hold, written as given.
inline void ChangeNthElements(QString& album, const QString& name, std::size_t count,
                              const std::map<std::size_t, RecordAttributes>& changes) {
  const QRegularExpression element(QStringLiteral(R"re(<%1 [^>]*>)re").arg(name));
  QString changed;
  qsizetype from = 0;
  std::size_t n = 0;
  for (auto it = element.globalMatch(album); it.hasNext(); ++n) {
    const QRegularExpressionMatch m = it.next();
    const auto change = changes.find(n);
    if (change == changes.end()) continue;
    QString e = m.captured(0);
    ASSERT_NO_FATAL_FAILURE(ChangeAttributes(e, change->second));
    changed += album.mid(from, m.capturedStart(0) - from) + e;
    from = m.capturedEnd(0);
  }
  ASSERT_EQ(n, count) << name.toStdString() << " elements in the album";
  album = changed + album.mid(from);
}

}  // namespace ac::test
