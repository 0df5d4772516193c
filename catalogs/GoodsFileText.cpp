#include "GoodsFileText.h"

#include "voreldebug.h"

#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>
#include <optional>

namespace {
const QString kLogTag = QStringLiteral("Model_Goods");

/** The length of the well-formed UTF-8 sequence at bytes[at] (a non-ASCII byte); 0 when there is none. */
int sequenceAt(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype index) { return index < bytes.size() ? uchar(bytes.at(index)) : 0; };
    const uchar lead = byte(at);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms, no surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int next = 2; next < length; ++next) {
        if (byte(at + next) < 0x80 || byte(at + next) > 0xBF)
            return 0;
    }
    return length;
}

/** The line, from 1, that the byte at offset lies on. */
int lineOf(const QByteArray &bytes, qsizetype offset)
{
    return 1 + int(std::count(bytes.cbegin(), bytes.cbegin() + offset, '\n'));
}

QString notUtf8NorWindows1251(const QString &path, int line)
{
    return QStringLiteral("Ошибка: файл %1 не в кодировке UTF-8 и не в windows-1251 (строка %2); сохраните его в UTF-8")
        .arg(path, QString::number(line));
}
} // namespace

GoodsFileText::Census GoodsFileText::census(const QByteArray &bytes)
{
    Census census;
    for (qsizetype at = 0; at < bytes.size();) {
        if (uchar(bytes.at(at)) < 0x80) {
            ++at;
            continue;
        }
        const int length = sequenceAt(bytes, at);
        if (length > 0) {
            ++census.sequences;
            at += length;
            continue;
        }
        if (census.firstStray < 0)
            census.firstStray = at;
        ++census.strays;
        ++at;
    }
    return census;
}

bool GoodsFileText::decode(const QByteArray &bytes, const QString &path, QString *text, QString *message)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        // UTF-16 or UTF-32 with its mark; the mark itself is dropped.
        *text = QStringDecoder(*marked, QStringConverter::Flag::Default)(bytes);
        return true;
    }
    const Census found = census(bytes);
    if (found.strays == 0) {
        // The decoder drops a leading byte-order mark itself.
        *text = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(bytes);
        return true;
    }
    const int line = lineOf(bytes, found.firstStray);
    if (marked) {
        *message = notUtf8NorWindows1251(path, line);
        return false;
    }
    // A UTF-8 list with a stray byte or cut short inside a letter: read as windows-1251 it would rename
    // every goods item with a Cyrillic name.
    if (found.sequences >= found.strays) {
        *message = QStringLiteral("Ошибка: файл %1 в кодировке UTF-8 повреждён в строке %2; исправьте файл или "
                                  "сохраните его в UTF-8 заново")
                       .arg(path, QString::number(line));
        return false;
    }
    // Windows-1251 text makes a well-formed pair only by chance ("Я»" is DF BB), a few among many strays;
    // a file between the two is not read on a guess.
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    if (found.strays < 4 * found.sequences || !windows1251) {
        *message = notUtf8NorWindows1251(path, line);
        return false;
    }
    QString decoded = windows1251->toUnicode(bytes);
    // The one byte windows-1251 leaves undefined (0x98) comes out as a control character or a replacement.
    const auto undefined = std::find_if(decoded.cbegin(), decoded.cend(),
        [](QChar c) { return c == QChar::ReplacementCharacter || (c.unicode() >= 0x80 && c.unicode() <= 0x9F); });
    if (undefined != decoded.cend()) {
        *message = notUtf8NorWindows1251(path, lineOf(bytes, undefined - decoded.cbegin()));
        return false;
    }
    logDebug(kLogTag, nullptr, QStringLiteral("goods file read as windows-1251: ") + path);
    *text = std::move(decoded);
    return true;
}
