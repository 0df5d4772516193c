#pragma once

#include <QList>
#include <QString>
#include <QtTest>

// Header only: it needs nothing from the test-support library.

/** A password as written into a server's address, with the name of its case. */
struct PasswordForm
{
    QString name;
    QString written;
};

/** The pieces every password of passwordForms() holds before and after its character. */
inline const QString kPasswordHead = QStringLiteral("Kx3");
inline const QString kPasswordTail = QStringLiteral("Zq8");
/** The user name the tests write before those passwords. */
inline const QString kPasswordUser = QStringLiteral("Vu7");

/**
 * A password around every character one may hold: each character from 1 to 127 (blanks, control characters
 * and every sign among them) and letters of other scripts (Latin-1, Cyrillic, beyond Latin-1, beyond the basic
 * plane), each written bare and as its percent code, between kPasswordHead and kPasswordTail. Where any of
 * them shows, a part of the password does.
 */
inline QList<PasswordForm> passwordForms()
{
    QList<QString> characters;
    for (char16_t code = 1; code < 0x80; ++code)
        characters.append(QString(QChar(code)));
    characters << QStringLiteral("é") << QStringLiteral("Ж") << QStringLiteral("€") << QStringLiteral("😀");
    QList<PasswordForm> forms;
    for (const QString &c : std::as_const(characters)) {
        const QString code = QString::fromLatin1(c.toUtf8().toHex().toUpper());
        QString percent;
        for (qsizetype i = 0; i < code.size(); i += 2)
            percent += QLatin1Char('%') + code.mid(i, 2);
        const QString shown
            = c.at(0).isPrint() ? c : QStringLiteral("U+%1").arg(c.at(0).unicode(), 4, 16, QLatin1Char('0'));
        forms.append({QStringLiteral("'%1' bare").arg(shown), kPasswordHead + c + kPasswordTail});
        forms.append({QStringLiteral("'%1' as %2").arg(shown, percent), kPasswordHead + percent + kPasswordTail});
    }
    return forms;
}

/** A test's rows over passwordForms(): the column "password", each row a written form. */
inline void addPasswordFormRows()
{
    QTest::addColumn<QString>("password");
    for (const PasswordForm &form : passwordForms())
        QTest::newRow(qPrintable(form.name)) << form.written;
}

/** The first of the user name and the pieces of the password that text holds; empty when it holds none. */
inline QString shownCredentialPiece(const QString &text)
{
    for (const QString &piece : {kPasswordUser, kPasswordHead, kPasswordTail}) {
        if (text.contains(piece))
            return piece;
    }
    return QString();
}
