#include "ui/dialogs/WidgetPrompter.h"

#include "platform/Log.h"
#include "services/core/AppThread.h"
#include "services/core/StringTable.h"
#include "ui/dialogs/JapaneseFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace ac {
namespace {
bool onGuiThread() { return !qApp || QThread::currentThread() == qApp->thread(); }

// Whether a window is painting now: a picture found unreadable while a page
// is drawn for the screen asks for its box from inside the paint.
bool WindowPainting() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (QBackingStore* store = w->backingStore(); store && store->paintDevice() && store->paintDevice()->paintingActive())
      return true;
  return false;
}

// Marks the prompter's own boxes and file dialogs: one asked for while another
// stands is in front of it and takes the answer first, as any question asked
// later.
constexpr char kPrompterBox[] = "acPrompterBox";

// The prompter's boxes standing now, in the order they were asked: a later
// one stands in front of an earlier one and is answered first.
std::vector<QPointer<QWidget>>& StandingBoxes() {
  static std::vector<QPointer<QWidget>> boxes;
  return boxes;
}

// Whether window is box or a window of its own (a window it opened).
bool OpensFrom(const QWidget* window, const QWidget* box) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == box) return true;
  return false;
}

// Keeps a box answerable while it stands. A modal window that opens after it
// by itself (a panel's timer opening the photo picker inside the box's loop)
// is the one Qt lets the mouse and keys into, and the box would stand there
// taking neither until that window closed. Each such window, as it shows,
// takes the box as its own transient, which Qt's modality leaves usable, and
// the boxes standing are raised in front of it in the order they were asked,
// the last made active; when that window goes, the box belongs to the window
// it stood over before.
class KeepBoxAnswerable : public QObject {
public:
  explicit KeepBoxAnswerable(QWidget* box) : m_box(box) {
    box->setProperty(kPrompterBox, true);
    StandingBoxes().emplace_back(box);
    qApp->installEventFilter(this);
  }
  ~KeepBoxAnswerable() override {
    qApp->removeEventFilter(this);
    std::erase_if(StandingBoxes(), [this](const QPointer<QWidget>& b) { return !b || b == m_box; });
  }
  KeepBoxAnswerable(const KeepBoxAnswerable&) = delete;
  KeepBoxAnswerable& operator=(const KeepBoxAnswerable&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !m_box || !m_box->isVisible() || OpensFrom(window, m_box)) return false;
    if (type == QEvent::Show && window->isModal() && !window->property(kPrompterBox).toBool()) Over(window);
    if (type == QEvent::Hide) Leave(window);
    return false;
  }

private:
  void Over(QWidget* window) {
    QWindow* box = m_box->windowHandle();
    QWindow* over = window->windowHandle();
    if (!box || !over) return;
    if (m_over.empty()) m_before = box->transientParent();
    m_over.emplace_back(window);
    box->setTransientParent(over);
    // in front once the window that opened is on the screen
    QMetaObject::invokeMethod(m_box, [] {
      QWidget* last = nullptr;
      for (const QPointer<QWidget>& b : StandingBoxes())
        if (b && b->isVisible()) (last = b)->raise();
      if (last) last->activateWindow();
    }, Qt::QueuedConnection);
  }
  void Leave(QWidget* window) {
    if (std::erase_if(m_over, [window](const QPointer<QWidget>& w) { return !w || w == window; }) == 0) return;
    QWindow* box = m_box->windowHandle();
    if (!box) return;
    QWindow* standing = m_over.empty() ? m_before.data() : m_over.back()->windowHandle();
    if (box->transientParent() != standing) box->setTransientParent(standing);
  }

  QPointer<QWidget> m_box;
  std::vector<QPointer<QWidget>> m_over;  // the windows opened over the box, in order
  QPointer<QWindow> m_before;             // the box's own before any opened
};
}  // namespace

QWidget* QuestionOwner(QWidget* fallback) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return fallback;
  if (!modal->property(kPassingWindow).toBool()) return modal;
  // A passing window (a progress window) goes when its work ends, maybe while
  // the question is up, and would take the question with it: the question
  // belongs to the innermost other modal window that stands, else fallback.
  std::vector<QWidget*> standing;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal() && !w->property(kPassingWindow).toBool()) standing.push_back(w);
  for (QWidget* candidate : standing) {
    bool ownsAnother = false;
    for (const QWidget* other : standing)
      for (const QWidget* up = other->parentWidget(); up && !ownsAnother && other != candidate; up = up->parentWidget())
        ownsAnother = up == candidate;
    if (!ownsAnother) return candidate;
  }
  return fallback;
}

void BringForwardWithWindowsOver(QWidget* window) {
  if (!window) return;
  window->raise();
  std::vector<QWidget*> over;
  std::vector<QWidget*> modal;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == window || !w->isVisible() || w->isMinimized() || w->property(kPrompterBox).toBool()) continue;
    (w->isModal() ? modal : over).push_back(w);
  }
  const auto depth = [](const QWidget* w) {
    int d = 0;
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) ++d;
    return d;
  };
  QWidget* const input = QApplication::activeModalWidget();
  std::stable_sort(modal.begin(), modal.end(), [&](const QWidget* a, const QWidget* b) {
    if ((a == input) != (b == input)) return b == input;
    return depth(a) < depth(b);
  });
  QWidget* last = nullptr;
  for (QWidget* w : over) w->raise();
  for (QWidget* w : modal) (last = w)->raise();
  for (const QPointer<QWidget>& b : StandingBoxes())
    if (b && b->isVisible()) (last = b)->raise();
  (last ? last : window)->activateWindow();
}

ArrowOverBox::ArrowOverBox() : m_set(QGuiApplication::overrideCursor() != nullptr) {
  if (m_set) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

ArrowOverBox::~ArrowOverBox() {
  if (m_set) QGuiApplication::restoreOverrideCursor();
}

QString MessageButtonText(int id) {
  switch (id) {
    case IDYES: return LoadFormatString(63501);
    case IDNO: return LoadFormatString(63502);
    case IDCANCEL: return LoadFormatString(63503);
    case IDABORT: return LoadFormatString(63505);
    case IDRETRY: return LoadFormatString(63506);
    case IDIGNORE: return LoadFormatString(63507);
    default: return LoadFormatString(63504);
  }
}

int WidgetPrompter::MessageBox(const QString& text, const QString& caption, unsigned style) {
  if (!onGuiThread()) {
    int result = IDCANCEL;
    QMetaObject::invokeMethod(qApp, [&] { result = MessageBox(text, caption, style); }, Qt::BlockingQueuedConnection);
    return result;
  }
  // A box's own event loop must not run inside a paint: the paint nested in
  // it would end the window's painting under the painter still drawing (and
  // a click on the page could free what the drawing holds). A box that asks
  // nothing is shown once the paint has ended.
  if ((style & 0xf) == MB_OK && WindowPainting()) {
    AC_LOG("box asked for while a window paints: shown once the paint has ended");
    PostToAppThread([parent = QPointer<QWidget>(m_parent), text, caption, style] {
      WidgetPrompter(parent.data()).MessageBox(text, caption, style);
    });
    return IDOK;
  }
  // A question belongs to the window that asked it: the modal window open
  // at the time (a chooser in its overlay, a picker), else the main window.
  // Owned by the main window while a modal window is open, it would stand
  // behind that window.
  // Made on the heap and watched: should its owner go while it stands, the
  // box goes with it and is answered as cancelled (never deleted twice).
  QPointer<QMessageBox> box = new QMessageBox(QuestionOwner(m_parent));
  const auto done = qScopeGuard([&box] { delete box.data(); });
  box->setWindowTitle(caption);
  box->setText(text);
  switch (style & 0xf0) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
  }
  if (style & MB_TOPMOST) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  struct B { QMessageBox::StandardButton b; int id; };
  std::vector<B> buttons;
  switch (style & 0xf) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.b;
  box->setStandardButtons(set);
  // The buttons read as the messages name them (「はい」「いいえ」), whatever
  // the system's language.
  for (const auto& b : buttons)
    if (QAbstractButton* button = box->button(b.b)) button->setText(MessageButtonText(b.id));
  const ArrowOverBox arrow;
  const KeepBoxAnswerable answerable(box);
  const int r = box->exec();
  if (!box) {
    AC_LOG("the window a question stood over went before it was answered");
    return (style & 0xf) == MB_OK ? IDOK : IDCANCEL;
  }
  for (const auto& b : buttons)
    if (r == b.b) return b.id;
  return (style & 0xf) == MB_OK ? IDOK : IDCANCEL;
}

QStringList WidgetPrompter::FileDialog(const FileDialogRequest& rq) {
  if (!onGuiThread()) {
    QStringList result;
    QMetaObject::invokeMethod(qApp, [&] { result = FileDialog(rq); }, Qt::BlockingQueuedConnection);
    return result;
  }
  // On the heap and watched, as a message box is.
  QPointer<CJapaneseFileDialog> dialog = new CJapaneseFileDialog(QuestionOwner(m_parent), rq.title, rq.folder, rq.filter);
  const auto done = qScopeGuard([&dialog] { delete dialog.data(); });
  if (!rq.fileName.isEmpty() && rq.kind != FileDialogRequest::Folder) dialog->selectFile(rq.fileName);
  switch (rq.kind) {
    case FileDialogRequest::Open: dialog->setFileMode(QFileDialog::ExistingFile); break;
    case FileDialogRequest::OpenMany: dialog->setFileMode(QFileDialog::ExistingFiles); break;
    case FileDialogRequest::Save:
      dialog->setAcceptMode(QFileDialog::AcceptSave);
      dialog->setFileMode(QFileDialog::AnyFile);
      dialog->setOption(QFileDialog::DontConfirmOverwrite, !rq.confirmOverwrite);
      break;
    case FileDialogRequest::Folder:
      dialog->setFileMode(QFileDialog::Directory);
      dialog->setOption(QFileDialog::ShowDirsOnly);
      break;
  }
  const ArrowOverBox arrow;
  const KeepBoxAnswerable answerable(dialog);
  if (dialog->exec() != QDialog::Accepted || !dialog) return {};
  QStringList chosen = dialog->selectedFiles();
  if (rq.kind != FileDialogRequest::OpenMany && chosen.size() > 1) chosen = chosen.mid(0, 1);
  chosen.removeAll(QString());
  return chosen;
}

}  // namespace ac
