#pragma once
// Shared set-up of the shell tests: a fresh private home for each case, the
// stand-in service with the fixtures of tests/fixtures/service, a scripted
// prompter, and a check of the texts shown.
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace ac::test {

// The start of a string-table text up to its first placeholder or line break,
// enough to tell which text was shown.
inline QString TextHead(int number) {
  QString t = LoadStringResource(unsigned(number));  // as written: a text with placeholders too
  for (const QChar stop : {QChar(u'%'), QChar(u'\n')}) {
    const qsizetype at = t.indexOf(stop);
    if (at >= 0) t.truncate(at);
  }
  return t;
}

// The numbers of the texts shown, in order, as far as they are known texts.
inline std::vector<int> ShownTexts(const ScriptedPrompter& prompter, const std::vector<int>& candidates) {
  std::vector<int> out;
  for (const auto& m : prompter.Messages()) {
    int found = -1;
    for (int n : candidates)
      if (!TextHead(n).isEmpty() && m.text.startsWith(TextHead(n))) found = n;
    out.push_back(found);
  }
  return out;
}

class ShellTest : public ::testing::Test {
public:  // the rows of the decision tables reach the fixture
  void SetUp() override {
    if (m_oldHome.isEmpty()) m_oldHome = qgetenv("HOME");
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toLocal8Bit());
    // The settings file and the log of the program: fresh with the home.
    if (m_oldProgramData.isEmpty()) m_oldProgramData = qgetenv("ALBUMCRAFT_PROGRAM_DATA");
    qputenv("ALBUMCRAFT_PROGRAM_DATA", (m_home->path() + "/program").toLocal8Bit());
    qunsetenv("ALBUMCRAFT_SERVICE");
    m_service = std::make_unique<standin::StandInService>(FixturePath(QStringLiteral("service")).toStdString());
    ASSERT_TRUE(m_service->Start());
    SetServiceBase(Base());
    ResetConnectivityState();
    http::SetTimeLimitForTesting(3000);
    m_prompter.Clear();
    SetPrompter(&m_prompter);
  }
  void TearDown() override {
    SetPrompter(nullptr);
    SetLog(nullptr);
    http::SetTimeLimitForTesting(0);
    if (m_service) m_service->Stop();
    SetServiceBase(QString());
    ResetConnectivityState();
    qputenv("HOME", m_oldHome);
    qputenv("ALBUMCRAFT_PROGRAM_DATA", m_oldProgramData);
  }
  QString Base() const { return QString::fromStdString(m_service->BaseUrl()); }
  // The service goes away: every later exchange finds it offline.
  void GoOffline() {
    m_service->Stop();
    ResetConnectivityState();
  }
  QString Home() const { return m_home->path(); }

  std::unique_ptr<QTemporaryDir> m_home;
  QByteArray m_oldHome;
  QByteArray m_oldProgramData;
  std::unique_ptr<standin::StandInService> m_service;
  ScriptedPrompter m_prompter;
  PromptedNotices m_notices;  // the reports of services/ shown, as the program shows them
};

}  // namespace ac::test
