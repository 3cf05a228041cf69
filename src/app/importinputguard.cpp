#include "importinputguard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// Whether the receiver belongs to the modal dialog that is active now.
bool inActiveModal(QObject *receiver) {
  QWidget *modal = QApplication::activeModalWidget();
  if (!modal) return false;
  if (auto *widget = qobject_cast<QWidget *>(receiver)) return widget->window() == modal;
  if (auto *window = qobject_cast<QWindow *>(receiver)) return window == modal->windowHandle();
  return false;
}

bool inWindow(QObject *receiver, QWidget *window) {
  if (auto *widget = qobject_cast<QWidget *>(receiver)) return widget->window() == window;
  if (auto *handle = qobject_cast<QWindow *>(receiver)) return handle == window->windowHandle();
  return false;
}

}  // namespace

ImportInputGuard::ImportInputGuard() {
  qApp->installEventFilter(this);
}

ImportInputGuard::~ImportInputGuard() {
  release();
}

void ImportInputGuard::release() {
  if (!m_active) return;
  // Everything pending is delivered once more with the filter in place, which swallows the input.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(this);
  m_active = false;
}

bool ImportInputGuard::eventFilter(QObject *watched, QEvent *event) {
  if (!m_active || !isUserInput(event->type()) || inActiveModal(watched)) return false;
  if (m_allowed && inWindow(watched, m_allowed)) return false;
  // An accepted override tells the shortcut map that the key is taken, so no action fires.
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  ++m_dropped;
  return true;
}
