// One running program: a second process finds the first, asks it to come
// forward and ends; once the first is gone the next start runs.
#include "keepsake/shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const char kChildName[] = "ALBUMCRAFT_INSTANCE_CHILD";
const char kChildExpect[] = "ALBUMCRAFT_INSTANCE_EXPECT";

// Runs this test program as another process in the child role; its exit code.
int RunChild(const QString& name, const char* expect) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildName, name);
  env.insert(kChildExpect, expect);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.Role"});
  if (!child.waitForStarted(10000)) return -1;
  QElapsedTimer t;
  t.start();
  // The first instance answers from this event loop.
  while (child.state() != QProcess::NotRunning && t.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    child.waitForFinished(10);
  }
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

TEST(SingleInstance, SecondProcessHandsOverAndEnds) {
  const QString name = QStringLiteral("albumcraft-test::%1").arg(QCoreApplication::applicationPid());
  int raised = 0;
  {
    ac::CSingleInstance first(name);
    first.SetActivateHandler([&] { ++raised; });
    ASSERT_TRUE(first.Acquire());
    EXPECT_EQ(RunChild(name, "second"), 0);
    QElapsedTimer t;
    t.start();
    while (!raised && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(raised, 1);
  }
  // The first is gone: the next start is the first again.
  EXPECT_EQ(RunChild(name, "first"), 0);
}

TEST(SingleInstanceChild, Role) {
  const QByteArray name = qgetenv(kChildName);
  if (name.isEmpty()) GTEST_SKIP() << "runs only as the child of SingleInstance tests";
  ac::CSingleInstance me(QString::fromUtf8(name));
  if (qgetenv(kChildExpect) == "second") {
    EXPECT_FALSE(me.Acquire());
    EXPECT_TRUE(me.Notified());
  } else {
    EXPECT_TRUE(me.Acquire());
  }
}

}  // namespace
