#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class QGuiApplication;
class QWindow;

/**
 * Keys typed while a form, box or question opens, between its showing and the keyboard's arrival in it. On X11 the
 * window blocks the one under it as soon as it shows, while the X server still sends keys to that window until the
 * window manager has moved the keyboard: Qt drops such keys unseen, before any filter or the input guard could hold
 * or tell them. The relay takes them from the platform's queue and, once the keyboard has arrived, has the X server
 * send them again, in the order they were typed, ahead of any key typed after them; the input guard judges each by
 * when it came (WaitInputGuard::noteKeyArrived), so a box's read time holds however late the keyboard arrives. So are
 * keys the X server sent to a window of the program that has gone meanwhile (a form hides and Qt lets its X window
 * go, while a key typed just after the one that closed it is still on its way to it): they go where the keyboard
 * arrives next. Keys with nowhere to go are told. Nothing elsewhere: on other platforms keys reach the window that
 * has the keyboard.
 */
class KeyboardRelay : public QObject, public QAbstractNativeEventFilter
{
public:
    /** Watches the application's X keys; does nothing on another platform. dropped hears of keys with nowhere to go. */
    static void install(QGuiApplication *application, std::function<void(int keys)> dropped = {});

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit KeyboardRelay(QGuiApplication *application);
    /** The window of that X id a form or box blocks while the keyboard has not yet arrived in it. */
    bool isBlockedWhileFormOpens(quint32 windowId) const;
    /** An X window of the program's that Qt no longer has: keys sent to it would be dropped unseen. */
    static bool isGoneWindow(quint32 windowId);
    /** Has the keys held sent again to window, which has the keyboard; with no window to take them they are told. */
    void sendHeld(QWindow *window);

    /** Key events as the X server sent them, 32 bytes each. */
    std::vector<QByteArray> m_held;
    /** Keys sent again and not yet come back: keys typed meanwhile go behind them. */
    int m_inFlight = 0;
    quint32 m_sentTo = 0;
    QElapsedTimer m_sentAt;
    /** How long keys wait for the keyboard to arrive in the form; past it they go where it is. */
    QTimer m_limit;
    /** Keys held were sent to a window that has gone: they go to the next window to take the keyboard. */
    bool m_toNextWindow = false;
    std::function<void(int)> m_dropped;
};
