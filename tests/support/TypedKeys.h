#pragma once

#include <QString>
#include <QWindow>
#include <QtTest>

namespace TypedKeys {
/**
 * Types keys into the window as the platform delivers them, press then release: "\r" is Enter, "\t" Tab,
 * "\x01" Insert, anything else the key of that Latin character.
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
        else
            QTest::keyClick(window, key.toLatin1());
    }
}
} // namespace TypedKeys
