#pragma once
// The program's prompter: message boxes and file dialogs as widgets. A call
// from a worker thread is carried to the GUI thread and waits for the answer.
// A box belongs to the modal window up when it is asked (QuestionOwner); one
// whose owner goes while it stands goes with it, answered as cancelled. A box
// that asks nothing, asked for while a window paints (a picture found
// unreadable as the page is drawn), is shown once the paint has ended: no box
// runs its event loop inside a paint. A modal window that opens after a box,
// while it stands (a panel's timer opening the photo picker), takes the box as
// its own: the box stays in front and takes the mouse and keys. The program
// called forward (BringForwardWithWindowsOver) brings every window standing
// over the main window forward with it, the one that asks now in front.
#include "platform/Prompter.h"

class QWidget;

namespace ac {

// The words of a message box's button by its answer (IDYES: 「はい」 and so on).
QString MessageButtonText(int id);

// The window a question or file dialog is shown over: the modal window open
// now, else fallback (the main window). A passing window (kPassingWindow: a
// progress window, which its work closes whenever it ends) owns no question:
// then the innermost other modal window standing does, else fallback.
QWidget* QuestionOwner(QWidget* fallback);

// Brings window (the main window, as a second start calls the program
// forward) to the front with every window of the program that stands over
// it: the tool windows and tips, the modal windows in the order they opened
// (an owner below the windows it owns, the one Qt gives the input to above
// the others), the boxes standing last in the order they were asked. The
// last one raised is made active. Without a window manager nothing keeps a
// dialog over its owner: raised alone, window would cover the picker or the
// box that waits for an answer, and the program would look frozen.
void BringForwardWithWindowsOver(QWidget* window);

// While a road shows its busy pointer for the whole program (an override
// cursor), the pointer is an arrow over a box it opens; as long as this lives.
class ArrowOverBox {
public:
  ArrowOverBox();
  ~ArrowOverBox();
  ArrowOverBox(const ArrowOverBox&) = delete;
  ArrowOverBox& operator=(const ArrowOverBox&) = delete;

private:
  bool m_set;
};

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
