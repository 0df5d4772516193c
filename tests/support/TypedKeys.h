#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>
#include <QtTest>

#include <utility>

namespace TypedKeys {
/**
 * Types keys into the window as the platform delivers them, press then release: "\r" is Enter, "\t" Tab,
 * "\x01" Insert, "\x02" Ctrl+Enter, "\x03" Down, "\x1b" Escape, anything else the key of that Latin character.
 */
inline void type(QWindow *window, const QString &keys)
{
    for (const QChar key : keys) {
        if (key == QLatin1Char('\r'))
            QTest::keyClick(window, Qt::Key_Return);
        else if (key == QLatin1Char('\t'))
            QTest::keyClick(window, Qt::Key_Tab);
        else if (key == QLatin1Char('\x01'))
            QTest::keyClick(window, Qt::Key_Insert);
        else if (key == QLatin1Char('\x02'))
            QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        else if (key == QLatin1Char('\x1b'))
            QTest::keyClick(window, Qt::Key_Escape);
        else if (key == QLatin1Char('\x03'))
            QTest::keyClick(window, Qt::Key_Down);
        else
            QTest::keyClick(window, key.toLatin1());
    }
}

/** The key and text of a character as type reads it. */
inline std::pair<int, QString> keyOf(QChar key)
{
    if (key == QLatin1Char('\r'))
        return {Qt::Key_Return, QStringLiteral("\r")};
    if (key == QLatin1Char('\t'))
        return {Qt::Key_Tab, QStringLiteral("\t")};
    if (key == QLatin1Char('\x1b'))
        return {Qt::Key_Escape, QString()};
    if (key == QLatin1Char('\x01'))
        return {Qt::Key_Insert, QString()};
    if (key == QLatin1Char('\x03'))
        return {Qt::Key_Down, QString()};
    return {key.toUpper().unicode(), QString(key)};
}

/**
 * The platform's time of the keys typeAt sends, in ms: far past the test library's own, so that the first key
 * typed so comes long after whatever came before.
 */
inline ulong &keyClock()
{
    static ulong stamp = 1000000000ul;
    return stamp;
}

/** Presses and releases one key, with the text it types, stamped msAfter the key typed before it, as typeAt does. */
inline void keyAt(QWindow *window, int key, const QString &text, int msAfter)
{
    keyClock() += ulong(msAfter);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    press.setTimestamp(keyClock());
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    release.setTimestamp(keyClock() + 1);
    QCoreApplication::sendEvent(window, &release);
}

/**
 * Types keys (as type reads them) stamped msApart one after the other, as a scanner at 5-30 ms
 * a key or a typist sends them; the program gets them at once, as it does when it was busy meanwhile. pauseMs
 * stamps the first key that long after the last key typed so.
 */
inline void typeAt(QWindow *window, const QString &keys, int msApart, int pauseMs = 0)
{
    keyClock() += ulong(pauseMs);
    for (const QChar character : keys) {
        const auto [key, text] = keyOf(character);
        keyAt(window, key, text, msApart);
    }
}
} // namespace TypedKeys
