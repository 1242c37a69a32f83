// The order road's host in the program: the printed photos are checked
// before anything is composed; a broken one is marked, its pages are named
// to the user and the composition does not start.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/OrderRoadHost.h"
#include "platform/Prompter.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

class OrderHost : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    m_good = Write("good.jpg", jpeg);
    m_bad = Write("bad.jpg", jpeg.left(200));
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(ac::test::WriteFile(path, bytes));
    return path;
  }
  CImageObj* AddSpreadWithPhoto(const QString& path) {
    ac::EditorState& ed = m_view->Editor();
    auto page = ed.NewPage();
    page->m_PageType = PAGETYPE_SPREAD;
    auto photo = std::make_unique<CImageObj>();
    photo->m_strPath = path;
    CImageObj* raw = photo.get();
    page->AddObject(std::move(photo));
    ed.PutPage(ed.Pages().size(), std::move(page));
    return raw;
  }

  QTemporaryDir m_dir;
  QString m_good, m_bad;
};

TEST_F(OrderHost, ABrokenPhotoStopsTheOrderBeforeTheComposition) {
  AddSpreadWithPhoto(m_good);
  CImageObj* photo = AddSpreadWithPhoto(m_bad);
  CKeepsakeOrderHost& host = m_view->OrderHost();
  int composed = 0;
  host.m_runComposition = [&composed](const QString&) {
    ++composed;
    return true;
  };
  EXPECT_FALSE(host.RunComposition(m_dir.filePath("Composition")));
  EXPECT_EQ(composed, 0);
  EXPECT_EQ(photo->m_bBroken, 1);
  EXPECT_EQ(photo->m_strPath, m_bad);  // the reference stays: the user puts the photo in again
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(m_prompter.Messages()[0].text.contains(QStringLiteral("3~4"))) << m_prompter.Messages()[0].text.toStdString();

  // Put in again, the photo passes and the composition runs.
  QFile::remove(m_bad);
  QFile::copy(m_good, m_bad);
  EXPECT_TRUE(host.RunComposition(m_dir.filePath("Composition")));
  EXPECT_EQ(composed, 1);
  EXPECT_EQ(photo->m_bBroken, 0);
}

}  // namespace
