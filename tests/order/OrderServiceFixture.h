#pragma once
// The stand-in print service as the order's tests meet it: started before
// each test with page uploads accepted and a short transfer time limit,
// stopped after it; the requests it recorded, by address path; and an
// address where nothing listens.
#include "services/net/HttpTransfer.h"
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
  }
  void TearDown() override {
    http::SetTimeLimitForTesting(0);
    m_service.Stop();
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
