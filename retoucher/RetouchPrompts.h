#pragma once
// The retoucher's questions and messages, replaceable so that tests can
// answer them: a topmost message box and the save dialog.
#include <QString>

#include <functional>

class QWidget;

namespace ac::retouch {

struct Prompts {
  // Shows a message (OK only).
  std::function<void(QWidget* parent, const QString& text)> message;
  // Asks for the path to save under, starting in folder with the proposed
  // name; empty when the user cancels.
  std::function<QString(QWidget* parent, const QString& folder, const QString& proposed)> saveAs;
  // Runs when a written photo is flushed, just before it replaces the file;
  // false stops the replacement (an interrupted save). Unset in use.
  std::function<bool()> beforeReplace;
};

// The prompts in use (message boxes and the system's save dialog by default).
Prompts& CurrentPrompts();
void ShowRetoucherMessage(QWidget* parent, const QString& text);

}  // namespace ac::retouch
