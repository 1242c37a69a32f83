#pragma once
// The editor tells what the layers without windows report to the customer
// (services/core/Notices.h): one box for each report, on the application's
// thread -- at once when reported there, else queued there without the
// reporting thread waiting for it.
#include "services/core/Notices.h"

namespace ac {

class NoticeTeller final : public INoticeListener {
public:
  void OnNotice(const QString& text, unsigned style) override;
};

// Installs the editor's teller as the run's notice listener (once is enough;
// again changes nothing).
void InstallNoticeTeller();

}  // namespace ac
