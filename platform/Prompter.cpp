/*
 * Sends message boxes and file dialogs to the installed prompter, or to a scripted default while
 * none is installed. The scripted one records each request, then gives the oldest queued answer,
 * or a fixed one when the queue is empty. Its mutex guards both queues and records.
 */
#include "platform/Prompter.h"

#include <QGuiApplication>
#include <atomic>

namespace ac {
namespace {
ScriptedPrompter& defaultPrompter() {
  static ScriptedPrompter p;
  return p;
}
std::atomic<IPrompter*> g_prompter{nullptr};
}  // namespace

IPrompter& Prompter() {
  // Loaded once, so a SetPrompter(nullptr) on another thread cannot make it null between the test
  // and the use.
  IPrompter* p = g_prompter.load();
  return p ? *p : defaultPrompter();
}

void SetPrompter(IPrompter* prompter) { g_prompter.store(prompter); }

int ShowMessage(const QString& text, unsigned style) {
  const QString caption = QGuiApplication::applicationDisplayName();
  return Prompter().MessageBox(text, caption, style);
}

int ScriptedPrompter::MessageBox(const QString& text, const QString& caption, unsigned style) {
  std::lock_guard lock(m_mutex);
  m_shown.push_back({text, caption, style});
  if (!m_answers.empty()) {
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  // The low four bits select the button set; icon and topmost bits drop out: MB_YESNO | MB_TOPMOST
  // is 0x40004, which leaves 4 and gives IDYES.
  switch (style & 0xf) {
    case MB_YESNO: case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

QStringList ScriptedPrompter::FileDialog(const FileDialogRequest& request) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(request);
  if (m_files.empty()) return {};
  QStringList f = m_files.front();
  m_files.pop_front();
  return f;
}

void ScriptedPrompter::QueueAnswer(int answer) { std::lock_guard lock(m_mutex); m_answers.push_back(answer); }
void ScriptedPrompter::QueueFiles(const QStringList& files) { std::lock_guard lock(m_mutex); m_files.push_back(files); }
// Copied under the lock, so later prompts do not alter the caller's list.
std::vector<ScriptedPrompter::Shown> ScriptedPrompter::Messages() const { std::lock_guard lock(m_mutex); return m_shown; }
std::vector<FileDialogRequest> ScriptedPrompter::FileRequests() const { std::lock_guard lock(m_mutex); return m_requests; }
void ScriptedPrompter::Clear() {
  std::lock_guard lock(m_mutex);
  m_answers.clear(); m_files.clear(); m_shown.clear(); m_requests.clear();
}

}  // namespace ac
