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
 * when it was typed (WaitInputGuard::noteKeyArrived: its X stamp), so a box's read time holds however late the keyboard
 * arrives. So are keys the X server sent to a window of the program that has gone meanwhile (a form hides and Qt lets
 * its X window go, while a key typed just after the one that closed it is still on its way to it): they go where the
 * keyboard arrives next. Keys with nowhere to go are told. Nothing elsewhere: on other platforms keys reach the window
 * that has the keyboard.
 *
 * The platform reads every key the X server has sent before Qt hands the first to a window: on a busy machine the key
 * that opens a form and the keys typed after it come in one go, and those after it are on their way to the window the
 * form blocks as it shows. The relay takes them back as the window is blocked and sends them after the ones before.
 * Keys are sent again only once the keyboard is in the form: Qt hands a key to the window that has the keyboard,
 * whatever window the X server named. A window manager that has not moved it within the limit is asked once more;
 * past a second limit the keys are told, not sent to be dropped unseen.
 *
 * A form or box that closes with the keyboard would leave it nowhere until the window manager moves it to the window
 * beneath: the X server drops the keys typed meanwhile before any program sees them. The relay moves it there itself,
 * before the X server hides the closing window.
 */
class KeyboardRelay : public QObject, public QAbstractNativeEventFilter
{
public:
    /** Watches the application's X keys; does nothing on another platform. dropped hears of keys with nowhere to go. */
    static void install(QGuiApplication *application, std::function<void(int keys)> dropped = {});

    /** True while keys wait for the keyboard to arrive, or are on their way back from the X server. */
    static bool isHolding();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardRelay(QGuiApplication *application);
    /** window is owner, or one of its own: a child or a form or box it opened, at any depth. */
    static bool isWithin(const QWindow *window, const QWindow *owner);
    /** The window of that X id a form or box blocks while the keyboard has not yet arrived in it. */
    bool isBlockedWhileFormOpens(quint32 windowId) const;
    /** An X window of the program's that Qt no longer has: keys sent to it would be dropped unseen. */
    static bool isGoneWindow(quint32 windowId);
    /** Has the keys held sent again to window, which has the keyboard; with no window to take them they are told. */
    void sendHeld(QWindow *window);
    /** The keyboard has not arrived in the form within the limit: asked for once more, then the keys are told. */
    void keyboardLate();
    /** The keys let through to window that Qt has not handed to it yet: it is blocked now and would drop them. */
    void takeBack(QWindow *window);
    void onVisibleChanged(bool visible);
    /** A form or box closing with the keyboard gives it to the window it stood over (see the class). */
    void handOverKeyboard(QWindow *closing);
    /** Drops the keys held, telling their presses. */
    void dropHeld();

    /** A key as the X server sent it, and when the relay saw it. */
    struct SeenKey
    {
        QByteArray event;
        qint64 at = 0;
    };
    /** Drops the keys seen longer ago than the keyboard is waited for: they have gone their way. */
    void forgetPastTheLimit(std::vector<SeenKey> &keys) const;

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
    /** The limit has passed once without the keyboard arriving in the form. */
    bool m_askedAgain = false;
    /** Keys let through to a window of the program that Qt has not handed to it yet, in order. */
    std::vector<SeenKey> m_passed;
    /** Keys taken back from a blocked window: should Qt hand them to it after all, it does not. */
    std::vector<SeenKey> m_takenBack;
    QElapsedTimer m_clock;
    std::function<void(int)> m_dropped;
};
