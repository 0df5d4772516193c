#include "WaitInputGuard.h"

#include <QCoreApplication>
#include <QEvent>

WaitInputGuard::WaitInputGuard()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

WaitInputGuard::~WaitInputGuard()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool WaitInputGuard::isDropped(int eventType)
{
    switch (eventType) {
    case QEvent::KeyPress:
    // The key that started the wait is still being handled: its release, delivered inside that
    // handler, leaves Qt Quick taking the press for unhandled and passing it on to the form again.
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool WaitInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse releases still pass: a button pressed before the wait is let go as it was pressed.
    if (isDropped(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}
