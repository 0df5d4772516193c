#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

class QGuiApplication;
class QWindow;

/**
 * Keys typed while a form, box or question opens, between its showing and the keyboard's arrival in it. On X11 the
 * window blocks the one under it as soon as it shows, while the X server still sends keys to that window until the
 * window manager has moved the keyboard: Qt drops such keys unseen, before any filter or the input guard could hold
 * or tell them. The relay takes them from the platform's queue and, once the keyboard has arrived, has the X server
 * send them again, in the order they were typed, ahead of any key typed after them; the input guard judges each by
 * when it came (WaitInputGuard::noteKeyArrived), so a box's read time holds however late the keyboard arrives.
 * Nothing elsewhere: on other platforms keys reach the window that has the keyboard.
 */
class KeyboardRelay : public QObject, public QAbstractNativeEventFilter
{
public:
    /** Watches the application's X keys; does nothing on another platform. */
    static void install(QGuiApplication *application);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit KeyboardRelay(QGuiApplication *application);
    /** The window of that X id a form or box blocks while the keyboard has not yet arrived in it. */
    bool isBlockedWhileFormOpens(quint32 windowId) const;
    /** Has the keys held sent again to window, which has the keyboard. */
    void sendHeld(QWindow *window);

    /** Key events as the X server sent them, 32 bytes each. */
    std::vector<QByteArray> m_held;
    /** Keys sent again and not yet come back: keys typed meanwhile go behind them. */
    int m_inFlight = 0;
    quint32 m_sentTo = 0;
    QElapsedTimer m_sentAt;
    /** How long keys wait for the keyboard to arrive in the form; past it they go where it is. */
    QTimer m_limit;
};
