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

bool WaitInputGuard::isPress(int eventType)
{
    switch (eventType) {
    case QEvent::KeyPress:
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
    // Releases still pass: a key or button pressed before the wait ends as it began.
    if (isPress(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}
