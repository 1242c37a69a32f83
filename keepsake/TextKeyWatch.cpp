#include "keepsake/TextKeyWatch.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

bool ac::TakesTyping(const QObject* watched) {
  if (auto* line = qobject_cast<const QLineEdit*>(watched)) return !line->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(watched)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(watched)) return !plain->isReadOnly();
  if (qobject_cast<const QAbstractSpinBox*>(watched)) return true;
  // an editable box (the text panel's size) hands its keys to its own field
  if (auto* box = qobject_cast<const QComboBox*>(watched); box && box->isEditable() && box->lineEdit())
    return !box->lineEdit()->isReadOnly();
  // a text box's keys arrive at its viewport
  if (auto* viewport = qobject_cast<const QWidget*>(watched); viewport && viewport->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()); area && area->viewport() == viewport)
      return TakesTyping(area);
  return false;
}

CTextKeyWatch::CTextKeyWatch(QWidget* editor) : m_editor(editor), m_main(editor->window()) {
  // (installed after the main window's own filter, it sees the keys first)
  qApp->installEventFilter(this);
}

CTextKeyWatch::~CTextKeyWatch() { qApp->removeEventFilter(this); }

bool CTextKeyWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // (the editor's own keys, and a key handed to it on its way up through its parents, pass at once)
      if (watched == m_editor || m_handing) return false;
      auto* widget = qobject_cast<QWidget*>(watched);
      return widget && OnKey(widget, static_cast<QKeyEvent*>(event));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Hide:
      if (auto* widget = qobject_cast<QWidget*>(watched)) OnInput(widget, event);
      return false;
    default:
      return false;
  }
}

CTextKeyWatch::Window CTextKeyWatch::WindowOf(const QWidget* widget) const {
  Window kind = Window::Main;
  const QWidget* window = widget ? widget->window() : nullptr;
  while (window && window != m_main) {
    // a window standing for one of the main window's counts as it does
    const QWidget* owner = window->parentWidget();
    if (!owner) return Window::None;
    if (window->windowType() == Qt::Popup) kind = Window::List;
    else if (window->windowType() != Qt::Tool || window->isModal()) return Window::None;
    else if (kind != Window::List) kind = Window::Tool;
    window = owner->window();
  }
  return window ? kind : Window::None;
}

bool CTextKeyWatch::Chosen(const QWidget* field) const {
  const QWidget* chosen = m_chosen;
  return field && chosen && (field == chosen || field->isAncestorOf(chosen) || chosen->isAncestorOf(field));
}

bool CTextKeyWatch::OnKey(QWidget* widget, QKeyEvent* key) {
  if (!m_editor || !m_editor->isVisible() || m_editor->isAncestorOf(widget)) return false;
  // Only the key's first delivery, to what has the keys in the window it came
  // to (the window itself when none of its controls has them): a key left by
  // a control goes on up through its parents as it would anyway. The window
  // system may still send the keys to a window of ours the customer has left
  // (a tool window while the main window is made active again).
  QWidget* window = widget->window();
  if (widget != (window->focusWidget() ? window->focusWidget() : window)) return false;
  const Window where = WindowOf(widget);
  switch (where) {
    case Window::None: return false;
    case Window::List:
      // A list that shows keeps every key: a box's list moves to the row of a
      // letter typed, a menu to its item; once it closes the keys come back.
      return false;
    case Window::Main:
    case Window::Tool:
      // A field the customer typed into keeps its keys; a box whose list was opened was not typed into.
      if (ac::TakesTyping(widget) && Chosen(widget)) return false;
      // (the editor takes the keys from here on; a list showing gets the focus back as it closes)
      m_editor->setFocus(Qt::OtherFocusReason);
      // The window system sends the next keys to the main window.
      if (where == Window::Tool || QApplication::activeWindow() != m_main) m_main->activateWindow();
      break;
  }
  QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                 key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
  // The key may end the edit, and this watch with it.
  const QPointer<CTextKeyWatch> alive(this);
  m_handing = true;
  QApplication::sendEvent(m_editor, &copy);
  if (alive) m_handing = false;
  return true;
}

void CTextKeyWatch::OnInput(QWidget* widget, QEvent* event) {
  if (!m_editor || !m_editor->isVisible()) return;
  const QEvent::Type type = event->type();
  if (type == QEvent::Hide) {
    if (!widget->isWindow() || widget == m_main) return;
    // A dialog or box that stood over the editor closed: without a window
    // manager to hand the keyboard back, no window of the program would have it.
    if (qobject_cast<QDialog*>(widget)) KeysBackLater(true);
    // A box's list closed, a row chosen or not (the box took the focus with the press that opened it).
    else if (widget->windowType() == Qt::Popup && WindowOf(widget) == Window::List) KeysBackLater();
    return;
  }
  if (widget == m_editor || m_editor->isAncestorOf(widget)) {
    if (type == QEvent::MouseButtonPress) m_chosen = nullptr;
    return;
  }
  const Window where = WindowOf(widget);
  if (where == Window::None) return;
  switch (type) {
    case QEvent::MouseButtonPress:
      // A press into a field one types into puts the keyboard there; a press
      // on a box (its arrow) or anything else takes it from the field.
      m_chosen = ac::TakesTyping(widget) && !qobject_cast<QComboBox*>(widget) ? widget : nullptr;
      return;
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && ac::TakesTyping(widget)) {
        m_chosen = widget;
        return;
      }
      // A press under way gives the focus back after its release (a list or a
      // tool window gives it back at the release alone).
      if (where == Window::Main && QGuiApplication::mouseButtons() == Qt::NoButton && !Chosen(widget)) KeysBackLater();
      return;
    }
    case QEvent::MouseButtonRelease:
      // (a click into a field of a tool window one types into leaves it the keys)
      if (where != Window::Tool || !Chosen(widget)) KeysBackLater();
      return;
    default:  // the main window active again
      if (where == Window::Main && widget == m_main) KeysBackLater();
      return;
  }
}

void CTextKeyWatch::KeysBackLater(bool closedOver) {
  m_closedOver = m_closedOver || closedOver;
  if (m_posted) return;
  m_posted = true;
  // After the event under way: the control's action (a click comes with the release) first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_posted = false;
        const bool closedOver = std::exchange(m_closedOver, false);
        if (!m_editor || !m_main || !m_editor->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton) return;
        // A list still showing keeps the focus until it closes.
        if (QApplication::activePopupWidget()) return;
        // A window standing over the main window keeps its keys; they come back as it closes.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_main) return;
        // A tool window keeps them in a field the customer typed into.
        const QWidget* active = QApplication::activeWindow();
        const bool fromTool =
            active && active != m_main && WindowOf(active) == Window::Tool && !Chosen(active->focusWidget());
        if (active && active != m_main && !fromTool) return;
        // (the main window's focus, also while it is not active: it comes back there)
        QWidget* focus = m_main->focusWidget();
        if (!focus || (focus != m_editor && !m_editor->isAncestorOf(focus) && !Chosen(focus)))
          m_editor->setFocus(Qt::OtherFocusReason);
        // The window closed over the main window left none of the program's active; a tool window gives it back.
        if ((!active && closedOver) || fromTool) m_main->activateWindow();
      },
      Qt::QueuedConnection);
}
