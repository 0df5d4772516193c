#pragma once

#include <QString>
#include <QWindow>
#include <QtTest>

namespace TypedKeys {
/**
 * Types keys into the window as the platform delivers them, press then release: "\r" is Enter, "\t" Tab,
 * "\x01" Insert, "\x02" Ctrl+Enter, "\x1b" Escape, anything else the key of that Latin character.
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
        else
            QTest::keyClick(window, key.toLatin1());
    }
}
} // namespace TypedKeys
