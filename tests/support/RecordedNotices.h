#pragma once
// What the layers without windows report to the customer
// (services/core/Notices.h), in place of the editor's teller for the life of
// the object: recorded (with whether each came on the application's thread),
// or shown through the prompter as the program shows it.
#include "services/core/AppThread.h"
#include "services/core/Notices.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <mutex>
#include <vector>

class RecordedNotices final : public ac::INoticeListener {
public:
  struct Notice {
    QString text;
    unsigned style;
    bool onAppThread;
  };
  RecordedNotices() : m_before(ac::NoticeListener()) { ac::SetNoticeListener(this); }
  ~RecordedNotices() override { ac::SetNoticeListener(m_before); }
  RecordedNotices(const RecordedNotices&) = delete;
  RecordedNotices& operator=(const RecordedNotices&) = delete;

  void OnNotice(const QString& text, unsigned style) override {
    const bool app = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const std::lock_guard lock(m_mutex);
    m_notices.push_back({text, style, app});
  }
  std::vector<Notice> Notices() const {
    const std::lock_guard lock(m_mutex);
    return m_notices;
  }
  QStringList Texts() const {
    QStringList texts;
    for (const Notice& n : Notices()) texts << n.text;
    return texts;
  }
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_notices.clear();
  }

private:
  ac::INoticeListener* m_before;
  mutable std::mutex m_mutex;
  std::vector<Notice> m_notices;
};

// For tests of a library below the editor that play a road of the program
// (the start chain, the order's upload): what services/ reports is shown
// through the prompter on the application's thread, as the editor's teller
// that the program installs shows it.
class PromptedNotices final : public ac::INoticeListener {
public:
  PromptedNotices() : m_before(ac::NoticeListener()) { ac::SetNoticeListener(this); }
  ~PromptedNotices() override { ac::SetNoticeListener(m_before); }
  PromptedNotices(const PromptedNotices&) = delete;
  PromptedNotices& operator=(const PromptedNotices&) = delete;
  void OnNotice(const QString& text, unsigned style) override {
    ac::RunOnAppThread([text, style] { ac::ShowMessage(text, style); });
  }

private:
  ac::INoticeListener* m_before;
};
