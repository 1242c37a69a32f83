#pragma once
// The program's prompter: message boxes and file dialogs as widgets. A call
// from a worker thread is carried to the GUI thread and waits for the answer.
#include "platform/Prompter.h"

class QWidget;

namespace ac {

// The words of a message box's button by its answer (IDYES: 「はい」 and so on).
QString MessageButtonText(int id);

// The window a question or file dialog is shown over: the modal window open
// now, else fallback (the main window).
QWidget* QuestionOwner(QWidget* fallback);

class WidgetPrompter : public IPrompter {
public:
  explicit WidgetPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
  int MessageBox(const QString& text, const QString& caption, unsigned style) override;
  QStringList FileDialog(const FileDialogRequest& request) override;
  void SetParent(QWidget* parent) { m_parent = parent; }

private:
  QWidget* m_parent;
};

}  // namespace ac
