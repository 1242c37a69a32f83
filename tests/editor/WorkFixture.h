#pragma once
// A small album in the work folder (GetDataPath(2) of the test's private
// home) with photo objects whose pictures are in its images folder, a folder
// to save into, scripted prompts and a large free space.
#include "editor/Autosave.h"
#include "editor/SaveWork.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace ac::test {

// Every file below a folder as "relative/path" -> content.
inline std::map<QString, QByteArray> Tree(const QString& folder) {
  std::map<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    out[QDir(folder).relativeFilePath(p)] = ReadFile(p);
  }
  return out;
}

// The files an archive holds, extracted beside it into a fresh folder.
inline std::map<QString, QByteArray> ArchiveContent(const QString& archive) {
  TempFolder scratch;
  const QString copy = scratch.File(QStringLiteral("a.wqk"));
  if (!QFile::copy(archive, copy)) return {};
  TarMemoryMapped tar;
  if (!tar.UnTar(copy, nullptr, false, TarMemoryMapped::BesideArchive)) return {};
  return Tree(scratch.File(QStringLiteral("a")));
}

class WorkFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_work = GetDataPath(2);
    QDir(m_work).removeRecursively();
    QDir(GetDataPath(3)).removeRecursively();
    QDir().mkpath(m_work + QStringLiteral("/images"));
    m_param.m_dwBookType = 0;
    m_param.m_dwPageMax = 60;
    m_param.m_dwPageMin = 16;
    m_param.m_strCoverName = QStringLiteral("skin1");
    m_param.m_chCoverCode = u'C';
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1200, 3600, 1200};
    AddPage(1);
    AddPage(0);
    AddPhoto(1, QStringLiteral("a.jpg"), QByteArray(3000, 'a'));
    m_editor.SetEditCartItem(m_editor.Pages()[1].get());
  }
  void TearDown() override {
    ac::SetPrompter(nullptr);
  }

  CCartItem* AddPage(int kind) {
    auto page = m_editor.NewPage();
    page->m_PageType = kind;
    m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    return m_editor.Pages().back().get();
  }
  // A photo object on page index whose picture lies in the work folder's
  // images folder (or at path when given).
  CImageObj* AddPhoto(int pageIndex, const QString& name, const QByteArray& bytes, QString path = QString()) {
    if (path.isEmpty()) path = m_work + QStringLiteral("/images/") + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = path;
    obj->m_rtLayout = obj->m_rtImage = RECT{10, 10, 110, 110};
    auto* raw = obj.get();
    m_editor.Pages()[std::size_t(pageIndex)]->AddObject(std::move(obj));
    return raw;
  }
  // The photo file names the album XML at path holds.
  static QStringList AlbumPhotoNames(const QString& path) {
    CXML xml(path, 1);
    ST_XML_TEMPLATEDATA d;
    QStringList names;
    if (!xml.m_bLoadStatus || !GetTemplateData(xml, &d, 0)) return names;
    for (const auto& page : d.Pages)
      for (const auto& image : page.ImageList) names << image->FileName;
    return names;
  }
  QString LastMessage() const {
    const auto m = m_prompter.Messages();
    return m.empty() ? QString() : m.back().text;
  }
  bool Shown(const QString& text) const {
    for (const auto& m : m_prompter.Messages())
      if (m.text.startsWith(text)) return true;
    return false;
  }

  ScopedLargeDisk m_disk;
  ScriptedPrompter m_prompter;
  EditorState m_editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
  QString m_work;
  TempFolder m_dest;
};

}  // namespace ac::test
