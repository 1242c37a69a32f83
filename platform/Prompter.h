#pragma once
// Every message box, question and file dialog of the program goes through one
// interface, so that each road of the program runs headless in tests with
// scripted answers. A worker thread never calls it directly: it asks the GUI
// thread (Prompt() marshals itself when called from elsewhere).
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <vector>

namespace ac {

// Answers of a message box, numbered as the Windows message box numbers them
// (the callers compare with these values).
enum PromptResult { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
// Button sets and icons (values of the Windows message box styles).
enum PromptStyle : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
  MB_TOPMOST = 0x40000,
};

struct FileDialogRequest {
  enum Kind { Open, OpenMany, Save, Folder } kind = Open;
  QString title;
  QString folder;    // start folder
  QString fileName;  // proposed name
  QString filter;    // Qt filter text, e.g. "Album (*.wqk)"
  // Save: whether the dialog itself asks before an existing file is chosen
  // (false where the caller applies its own rule).
  bool confirmOverwrite = true;
};

// The property (a true bool) of a window that comes and goes with the work
// it shows, as a progress window does: no question belongs to it, since its
// work may close it while the question stands.
inline constexpr char kPassingWindow[] = "acPassingWindow";

class IPrompter {
public:
  virtual ~IPrompter() = default;
  // Shows text with caption and style; returns the button pressed.
  virtual int MessageBox(const QString& text, const QString& caption, unsigned style) = 0;
  // Returns the chosen paths; empty when cancelled.
  virtual QStringList FileDialog(const FileDialogRequest& request) = 0;
};

// The prompter in use. The program installs a widget-based one at start-up;
// until then (and in tests that install none) a fake that answers IDOK/empty
// and records the texts is used.
IPrompter& Prompter();
void SetPrompter(IPrompter* prompter);  // not owned; null restores the default

// Convenience: a topmost box with the application title as caption.
int ShowMessage(const QString& text, unsigned style = MB_OK | MB_TOPMOST);

// Tests: records every prompt and answers from queues (IDOK / the default
// button and no file when a queue is empty). Thread-safe.
class ScriptedPrompter : public IPrompter {
public:
  struct Shown {
    QString text;
    QString caption;
    unsigned style;
  };
  int MessageBox(const QString& text, const QString& caption, unsigned style) override;
  QStringList FileDialog(const FileDialogRequest& request) override;

  void QueueAnswer(int answer);
  void QueueFiles(const QStringList& files);
  std::vector<Shown> Messages() const;
  std::vector<FileDialogRequest> FileRequests() const;
  void Clear();

private:
  mutable std::mutex m_mutex;
  std::deque<int> m_answers;
  std::deque<QStringList> m_files;
  std::vector<Shown> m_shown;
  std::vector<FileDialogRequest> m_requests;
};

}  // namespace ac
