#include "vorelutils.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

void dumpToFileDt(const QString &folder, const QString &suffix, const QString &content)
{
    dumpToFileDt(folder, suffix, content, QDateTime::currentDateTime());
}

void dumpToFileDt(const QString &folder, const QString &suffix, const QString &content, const QDateTime &moment)
{
    QString stamp = moment.toLocalTime().toString(Qt::ISODateWithMs);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('_'));
    stamp.replace(QLatin1Char('T'), QLatin1Char('_'));
    const QString path = QDir(folder).absoluteFilePath(stamp + suffix + QStringLiteral(".txt"));

    // Truncate: a dump that reuses a name must not keep the tail of the older, longer one.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qDebug() << "Unable dumpToFileDt" << path << file.errorString();
        return;
    }
    file.write(content.toUtf8());
    file.close();
}

void dumpToFile(const QString &filePath, const QString &content)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    file.write(content.toUtf8());
    file.close();
}

QString fixedToText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A tiny negative remainder of a subtraction (-1e-12) would be written as "-0.00".
    if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.');
        }))
        text.remove(0, 1);
    return text;
}

QString formatNumber(double value)
{
    return fixedToText(value, 2);
}

QString formatNumber3(double value)
{
    return fixedToText(value, 3);
}

QString formatNumber1(double value)
{
    return fixedToText(value, 1);
}

namespace {
/** Every run of quotes in text is of even length, as a spreadsheet writes the quotes inside a quoted field. */
bool quotesDoubled(QStringView text, QChar quote)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c == quote) {
            ++run;
        } else if (run % 2 != 0) {
            return false;
        } else {
            run = 0;
        }
    }
    return run % 2 == 0;
}
} // namespace

void dequote(QString &text)
{
    const QChar quote = QLatin1Char('"');
    // A lone quote is no name.
    if (text.size() == 1 && text.at(0) == quote) {
        text.clear();
        return;
    }
    // Only quotes that enclose the whole field go, as a spreadsheet writes one, with the quotes inside doubled:
    // a name's own quotes ("Zorka" паста, Конфеты "Мишка") stay as written. Quotes all doubled without
    // enclosing ones are still a writer's doubling; a single quote is the name's own, and then all stay.
    if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote)
        && quotesDoubled(QStringView(text).mid(1, text.size() - 2), quote)) {
        text = text.mid(1, text.size() - 2);
    } else if (!quotesDoubled(text, quote)) {
        return;
    }
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QByteArray leftWholeUtf8(const QByteArray &utf8, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (utf8.size() <= maxBytes)
        return utf8;
    // The first byte left out continues a character: the cut goes back to where that character begins,
    // over at most three continuation bytes (a longer run is no character, and is cut where asked).
    const auto continues = [&utf8](qsizetype at) { return (uchar(utf8.at(at)) & 0xC0) == 0x80; };
    qsizetype cut = maxBytes;
    while (cut > 0 && maxBytes - cut < 3 && continues(cut))
        --cut;
    if (continues(cut))
        cut = maxBytes;
    return utf8.left(cut);
}

QString leftWholeUtf16(const QString &text, qsizetype maxLength)
{
    if (maxLength <= 0)
        return {};
    if (text.size() <= maxLength)
        return text;
    const bool splitsPair = text.at(maxLength - 1).isHighSurrogate() && text.at(maxLength).isLowSurrogate();
    return text.left(splitsPair ? maxLength - 1 : maxLength);
}

QString readableText(const QString &text, qsizetype maxLength, qsizetype wholeLength)
{
    const qsizetype whole = qMax(wholeLength, text.size());
    if (whole <= maxLength)
        return text;
    const QString shown = leftWholeUtf16(text, maxLength);
    return shown
        + QStringLiteral("…\n(текст сокращён: показаны первые %1 из %2 знаков)")
              .arg(QString::number(shown.size()), QString::number(whole));
}

QString withReason(const QString &words, const QString &reason)
{
    return reason.isEmpty() ? words : words + QStringLiteral(":\n") + reason;
}

QString savedFileText(const QString &filePath)
{
    const QFileInfo file(filePath);
    return QStringLiteral("Файл сохранен: %1\nПапка: %2")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

namespace Vorel {

QString getDataFolder()
{
#ifdef Q_OS_WIN
    // The machine-wide program-data folder is the second generic data location on Windows.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString base = locations.size() > 1 ? locations.at(1)
                                              : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    // Elsewhere the machine-wide locations are not writable by a normal user: use the user's own.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    const QString folder = QDir(base).absoluteFilePath(QStringLiteral(".VorelRetail")) + QLatin1Char('/');
    return QDir::toNativeSeparators(folder);
}

QString getDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A new account may lack the folder: files saved there, and a save dialog started there, need it.
    if (documents.isEmpty() || !QDir().mkpath(documents))
        return {};
    return QDir::toNativeSeparators(QDir(documents).absolutePath());
}

} // namespace Vorel

void readTimeZoneOnce()
{
#ifdef Q_OS_LINUX
    // While TZ is unset, glibc checks /etc/localtime anew (a stat) at every conversion of a local time,
    // several microseconds each; a journal of a day converts thousands. ":/etc/localtime" names the same
    // zone, which glibc then reads once, and Qt takes the zone's name from the same file.
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}
