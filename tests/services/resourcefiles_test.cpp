// The resource update's files in the user's resource folder, against the
// stand-in service on 127.0.0.1.
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/net/Connectivity.h"
#include "services/net/DownloadQueue.h"
#include "services/net/ServiceAddress.h"
#include "services/queries/ResourceUpdate.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using ac::test::ReadFile;
using ac::test::TempFolder;
using ac::test::WriteFile;

namespace {

// Stores each queued file the way the downloader window does (a QSaveFile
// on the local path), with the bytes the stand-in serves for its address.
class SavingQueue : public ac::IDownloadQueue {
public:
  // Keeps a reference, not a copy, so the fixtures folder has to outlive the queue; the test
  // declares it first for that.
  explicit SavingQueue(const TempFolder& fixtures) : m_fixtures(fixtures) {}
  int SetDownLoadList(const QString& url, const QString& localPath) override {
    m_items.emplace_back(url, localPath);
    return 1;
  }
  int QueuedCount() const override { return int(m_items.size()); }
  int DoModal() override {
    for (const auto& [url, path] : m_items) {
      // QSaveFile resolves a link at its path and would replace the file it points to. The update
      // must therefore have dealt with the link before this runs.
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly)) return 2;
      // Only the last part of the address counts: one ending in /res/a.png reads res/a.png from
      // the fixtures folder, without a request to the service.
      file.write(ReadFile(m_fixtures.File("res/" + url.section(u'/', -1))));
      if (!file.commit()) return 2;
    }
    return 1;
  }

private:
  const TempFolder& m_fixtures;
  std::vector<std::pair<QString, QString>> m_items;
};

}  // namespace

TEST(ResourceFiles, ALinkInTheResourceFolderIsReplacedNotWrittenThrough) {
  TempFolder fixtures;
  TempFolder outside;
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  qunsetenv("ALBUMCRAFT_SERVICE");
  ac::standin::StandInService service(fixtures.Path().toStdString());
  ASSERT_TRUE(service.Start());
  ac::SetServiceBase(QString::fromStdString(service.BaseUrl()));
  ac::ResetConnectivityState();

  ASSERT_TRUE(WriteFile(fixtures.File("res/a.png"), "new picture"));
  ASSERT_TRUE(WriteFile(fixtures.File("ksake/ResourceUpdate.xml"),
                        QStringLiteral("<setup><f folivan='1' name='a.png' version='2' url='%1/res'/></setup>")
                            .arg(QString::fromStdString(service.BaseUrl()))
                            .toUtf8()));
  const QString folder = GetResourceFolder();
  // With an empty folder the link would go to /a.png, and the cleanup's QDir would mean the
  // current directory and delete it.
  ASSERT_FALSE(folder.isEmpty());
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteFile(outside.File("victim.txt"), "keep"));
  ASSERT_TRUE(QFile::link(outside.File("victim.txt"), folder + "/a.png"));

  SavingQueue queue(fixtures);
  EXPECT_EQ(ac::UpdateResourceWith(queue), 1);
  // Checked apart from the content below: had the write gone through the link, a.png would also
  // read "new picture", and only this file would show the damage.
  EXPECT_EQ(ReadFile(outside.File("victim.txt")), "keep");
  EXPECT_FALSE(QFileInfo(folder + "/a.png").isSymLink());
  EXPECT_EQ(ReadFile(folder + "/a.png"), "new picture");

  service.Stop();
  ac::SetServiceBase(QString());
  ac::ResetConnectivityState();
  // The prompter is a local object, so its pointer is withdrawn before the object goes out of
  // scope.
  ac::SetPrompter(nullptr);
  QDir(folder).removeRecursively();
}
