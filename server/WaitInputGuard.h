#pragma once

#include <QObject>

/**
 * While an action waits for the server, keys and presses of mouse buttons and wheels reach no window:
 * the wait runs in a local event loop, and a second Enter or click there would start another save
 * or load that the storage has to refuse. Painting, timers and mouse releases go on, so an overlay
 * shown before the wait is drawn. Installed on the application for the guard's lifetime; without an
 * application object it does nothing.
 */
class WaitInputGuard : public QObject
{
public:
    WaitInputGuard();
    ~WaitInputGuard() override;

    /** True for the events the guard drops: keys and presses, not mouse releases or moves. */
    static bool isDropped(int eventType);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
