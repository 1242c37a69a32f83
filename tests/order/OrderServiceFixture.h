#pragma once
// The stand-in print service as the order's tests meet it: started before
// each test with page uploads accepted and a short transfer time limit,
// stopped after it, and the service address the connectivity check
// probes; the requests it recorded, by address path; an address where
// nothing listens; and a system that reports itself offline.
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

namespace ac::test {

inline const std::string kUploadPath = "/photobook/upload.php";

class OrderServiceFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_service.Start());
    http::SetTimeLimitForTesting(1000);
    m_service.SetCanned(kUploadPath, standin::Canned{200, "TRANSRES=1"});
    // Uploads and registrations go out only while the service is reachable:
    // the connectivity check probes this stand-in.
    qunsetenv("ALBUMCRAFT_SERVICE");
    SetServiceBase(BaseUrl());
    SetSystemConnectionQuery(nullptr);
    ResetConnectivityState();
  }
  void TearDown() override {
    SetSystemConnectionQuery(nullptr);
    ResetConnectivityState();
    SetServiceBase({});
    http::SetTimeLimitForTesting(0);
    m_service.Stop();
  }
  // The system reports itself offline (true) or leaves the answer to the probe.
  static void SetOffline(bool offline) {
    if (offline)
      SetSystemConnectionQuery([](unsigned* flags) {
        *flags = kConnectionOffline;
        return true;
      });
    else
      SetSystemConnectionQuery(nullptr);
  }
  QString BaseUrl() const { return QString::fromStdString(m_service.BaseUrl()); }
  // The requests that reached `path`, in the order they arrived.
  std::vector<standin::RecordedRequest> Posts(const std::string& path) const {
    std::vector<standin::RecordedRequest> out;
    for (const auto& rq : m_service.Requests())
      if (rq.path == path) out.push_back(rq);
    return out;
  }
  // The address of a stand-in that has stopped again: connections to it are refused.
  static QString RefusingAddress() {
    standin::StandInService gone;
    EXPECT_TRUE(gone.Start());
    const QString address = QString::fromStdString(gone.BaseUrl());
    gone.Stop();
    return address;
  }

  standin::StandInService m_service;
  TempFolder m_dir;
};

}  // namespace ac::test
