#pragma once
// A folder of the customer's that a symbolic link in place of a folder of
// ours names: two files, one of them in a subfolder. The roads that remove
// or clear a folder of ours must leave every file of it as it was.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ac::test {

inline void MakeCustomersFolder(const QString& folder) {
  ASSERT_TRUE(WriteFile(folder + QStringLiteral("/a.txt"), "the customer's a"));
  ASSERT_TRUE(WriteFile(folder + QStringLiteral("/sub/b.txt"), "the customer's b"));
}

// Every file as it was made, and nothing of ours written beside them.
inline void ExpectCustomersFolderWhole(const QString& folder) {
  EXPECT_EQ(ReadFile(folder + QStringLiteral("/a.txt")), "the customer's a");
  EXPECT_EQ(ReadFile(folder + QStringLiteral("/sub/b.txt")), "the customer's b");
  const auto entries = [](const QString& at) {
    return QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  };
  EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub")}));
  EXPECT_EQ(entries(folder + QStringLiteral("/sub")), QStringList{QStringLiteral("b.txt")});
}

// Puts a symbolic link to target at path, whatever stood there removed first.
inline void LinkInPlace(const QString& path, const QString& target) {
  QFile::remove(path);
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) ASSERT_TRUE(QDir(path).removeRecursively());
  ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

}  // namespace ac::test
