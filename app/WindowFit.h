#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSet>

class QWindow;

/**
 * Keeps every window of the program wholly on the screen it is on, title bar and frame included: a
 * place remembered under a smaller font or on a larger screen, or a form grown with the font, would
 * otherwise run past the screen's edges or put the title bar above it. A window is fitted each time it
 * is shown, once the window manager has framed it; while it is up, the operator may place it as they like.
 */
class WindowFit : public QObject
{
    Q_OBJECT

public:
    /**
     * The client geometry that puts the window, with its frame, wholly inside available: moved as little
     * as it must, and made smaller only where it is larger than the room there is.
     */
    static QRect fitted(const QRect &client, const QMargins &frame, const QRect &available);

    /** Fits every window of the application whenever it is shown; the watcher lives as long as the application. */
    static void watchApplication();
    /** Fits the window now, to the frame it has now. */
    static void fitNow(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    /** The windows fitted since they were last shown. */
    QSet<QWindow *> m_fitted;
    /** The windows whose end is watched, so that neither set keeps a window that is gone. */
    QSet<QWindow *> m_known;
};
