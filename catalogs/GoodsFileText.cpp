#include "GoodsFileText.h"

#include "GoodsLogTag.h"
#include "voreldebug.h"

#include <QStringDecoder>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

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

bool isAsciiLetter(uchar byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isLowerAsciiLetter(uchar byte)
{
    return byte >= 'a' && byte <= 'z';
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

/** A character of a line with where its bytes begin; c is 0 for a stray byte. */
struct Unit
{
    qsizetype at = 0;
    int length = 1;
    char32_t c = 0;
};

char32_t codePoint(const QByteArray &bytes, qsizetype at, int length)
{
    static constexpr uchar kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = uchar(bytes.at(at)) & kLeadBits[length];
    for (int next = 1; next < length; ++next)
        c = c << 6 | (uchar(bytes.at(at + next)) & 0x3F);
    return c;
}

bool isRussianLetter(char32_t c)
{
    return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

bool isCyrillicLetter(char32_t c)
{
    return (c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491;
}

/** A letter of Latin-1, Latin Extended-A or the Romanian ș and ț. */
bool isAccentedLatinLetter(char32_t c)
{
    return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x218 && c <= 0x21B);
}

bool isLetter(char32_t c)
{
    return isAsciiLetter(c < 0x80 ? uchar(c) : 0) || isAccentedLatinLetter(c) || isCyrillicLetter(c);
}

/** Signs of Latin-1 a name holds: a no-break space, ¢ £ ¥ © « ® ° ± ² ³ µ · » ¼ ½ ¾, × and ÷. */
bool isLatin1Sign(char32_t c)
{
    switch (c) {
    case 0xA0:
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xA9:
    case 0xAB:
    case 0xAE:
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB5:
    case 0xB7:
    case 0xBB:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xD7:
    case 0xF7:
        return true;
    default:
        return false;
    }
}

/**
 * Whether the UTF-8 reading of units[index] (a multi-byte character) is a character of a goods name where it
 * stands: a Russian letter anywhere; a Ukrainian or Belarusian letter inside a Cyrillic word; an accented Latin
 * letter not glued to a digit or a Cyrillic letter ("Nestlé", "à la", but not "Ŗ400"); a sign of Latin-1, a
 * Greek letter; a combining mark after a letter, as decomposed text writes "é" and "й"; a character of three or
 * four bytes but those of private use and the specials.
 */
bool isUtf8Name(const QList<Unit> &units, qsizetype index)
{
    const char32_t c = units.at(index).c;
    const char32_t before = index > 0 ? units.at(index - 1).c : 0;
    const char32_t after = index + 1 < units.size() ? units.at(index + 1).c : 0;
    if (units.at(index).length > 2)
        return !(c >= 0xE000 && c <= 0xF8FF) && !(c >= 0xFDD0 && c <= 0xFDEF) && c < 0xFFF0 && c < 0xF0000;
    if (isRussianLetter(c) || isLatin1Sign(c) || (c >= 0x386 && c <= 0x3CE))
        return true;
    if (isCyrillicLetter(c))
        return isCyrillicLetter(before) || isCyrillicLetter(after);
    if (isAccentedLatinLetter(c)) {
        return !isDigit(before) && !isDigit(after) && !isCyrillicLetter(before) && !isCyrillicLetter(after);
    }
    return c >= 0x300 && c <= 0x36F && isLetter(before);
}

/**
 * The signs a name writes in windows-1251 right after a capital letter: … ’ “ ” – — ™, a no-break space, Ё,
 * ®, °, №, ». After a capital В-Я each makes a pair that UTF-8 reads too ("Р–" is "Ж").
 */
bool isSignAfterCapital(uchar byte)
{
    switch (byte) {
    case 0x85:
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x96:
    case 0x97:
    case 0x99:
    case 0xA0:
    case 0xA8:
    case 0xAE:
    case 0xB0:
    case 0xB9:
    case 0xBB:
        return true;
    default:
        return false;
    }
}

/** The signs after a unit written after a number ("0,5Л", "220В", "-18С°"): a blank, a degree, a closing quote. */
bool isSignAfterUnit(uchar byte)
{
    return byte == 0xA0 || byte == 0xB0 || byte == 0x92 || byte == 0x93 || byte == 0x94 || byte == 0xBB;
}

bool isClosingQuote(uchar byte)
{
    return byte == 0x93 || byte == 0x94 || byte == 0xBB;
}

/**
 * Whether the windows-1251 reading of the well-formed sequence of length at bytes[at], on the line that begins
 * at lineBegin and ends at lineEnd, is something a goods name holds. Such a pair is a capital В-Я before a byte
 * from 80 to BF: a name writes a sign after a capital ("Е–400", "Н№5", "ЛЁН®"), but not glued to a small Latin
 * letter ("Г–sterreich", "CrГЁme"), not a sign other than Ё right before another capital ("Р°Р»"), after a
 * number only as a unit's blank or closing quote or as "С°" ("50Г—70", "-18В°" are not), and a closing quote only
 * after an opening one. Three bytes are a small letter before two signs, as a word's end before a blank and a
 * dash; four bytes nothing a name holds.
 */
bool isWindows1251Name(const QByteArray &bytes, qsizetype at, int length, qsizetype lineBegin, qsizetype lineEnd)
{
    const uchar before = at > lineBegin ? uchar(bytes.at(at - 1)) : 0;
    const uchar after = at + length < lineEnd ? uchar(bytes.at(at + length)) : 0;
    if (length > 3 || isLowerAsciiLetter(before) || isLowerAsciiLetter(after))
        return false;
    const uchar sign = uchar(bytes.at(at + 1));
    if (length == 3) {
        const uchar next = uchar(bytes.at(at + 2));
        return sign != 0xA8 && sign != 0xB9 && next != 0xA8 && next != 0xB9 && isSignAfterCapital(sign)
            && isSignAfterCapital(next);
    }
    if (!isSignAfterCapital(sign))
        return false;
    if (sign != 0xA8 && after >= 0xC2 && after <= 0xDF)
        return false;
    // Only С (Celsius) takes a degree after a number, and the degree ends the number's unit.
    if (isDigit(before)
        && (!isSignAfterUnit(sign)
            || (sign == 0xB0 && (uchar(bytes.at(at)) != 0xD1 || isAsciiLetter(after) || isDigit(after)))))
        return false;
    if (isClosingQuote(sign)) {
        const QByteArray head = bytes.mid(lineBegin, at - lineBegin);
        return head.contains('"') || head.contains('\xAB') || head.contains('\x84') || head.contains('\x93');
    }
    return true;
}

/** What a line says of the file's encoding. */
enum class LineKind
{
    Ascii,
    Stray,
    Utf8,
    Windows1251,
    Either,
};

/**
 * The kind of the line bytes[begin, end); sequences counts its well-formed multi-byte sequences. characters is
 * only room for the line's characters, kept from line to line.
 */
LineKind lineKind(
    const QByteArray &bytes, qsizetype begin, qsizetype end, int *sequences, int *strays, QList<Unit> *characters)
{
    QList<Unit> &units = *characters;
    units.clear();
    bool stray = false;
    for (qsizetype at = begin; at < end;) {
        const uchar byte = uchar(bytes.at(at));
        if (byte < 0x80) {
            units.append({at, 1, byte});
            ++at;
            continue;
        }
        // A sequence never runs past the line: a line feed is no continuation byte.
        const int length = sequenceAt(bytes, at);
        if (length == 0) {
            stray = true;
            ++*strays;
            units.append({at, 1, 0});
            ++at;
            continue;
        }
        ++*sequences;
        units.append({at, length, codePoint(bytes, at, length)});
        at += length;
    }
    if (stray)
        return LineKind::Stray;
    bool utf8 = true;
    bool windows1251 = true;
    bool multiByte = false;
    for (qsizetype index = 0; index < units.size(); ++index) {
        const Unit &unit = units.at(index);
        if (unit.length == 1)
            continue;
        multiByte = true;
        utf8 = utf8 && isUtf8Name(units, index);
        windows1251 = windows1251 && isWindows1251Name(bytes, unit.at, unit.length, begin, end);
    }
    if (!multiByte)
        return LineKind::Ascii;
    if (utf8 != windows1251)
        return utf8 ? LineKind::Utf8 : LineKind::Windows1251;
    return LineKind::Either;
}

/** The line, from 1, that the character at offset lies on. */
int lineOf(const QString &text, qsizetype offset)
{
    return 1 + int(std::count(text.cbegin(), text.cbegin() + offset, QLatin1Char('\n')));
}

/**
 * The line of the first code unit of a marked UTF-16 or UTF-32 text that forms no character (a lone
 * surrogate, a value past U+10FFFF, a last character cut short); 0 when every one does.
 */
int firstDamagedLine(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    const bool wide = encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE;
    const bool bigEndian = encoding == QStringConverter::Utf16BE || encoding == QStringConverter::Utf32BE;
    const qsizetype width = wide ? 4 : 2;
    const auto unitAt = [&](qsizetype at) -> char32_t {
        const char *data = bytes.constData() + at;
        if (wide)
            return bigEndian ? qFromBigEndian<quint32>(data) : qFromLittleEndian<quint32>(data);
        return bigEndian ? qFromBigEndian<quint16>(data) : qFromLittleEndian<quint16>(data);
    };
    int line = 1;
    // The mark is one unit wide.
    qsizetype at = width;
    for (; at + width <= bytes.size(); at += width) {
        const char32_t unit = unitAt(at);
        if (unit == U'\n') {
            ++line;
        } else if (wide) {
            if (unit > QChar::LastValidCodePoint || QChar::isSurrogate(unit))
                return line;
        } else if (QChar::isHighSurrogate(unit)) {
            if (at + 2 * width > bytes.size() || !QChar::isLowSurrogate(unitAt(at + width)))
                return line;
            at += width;
        } else if (QChar::isLowSurrogate(unit)) {
            return line;
        }
    }
    return at < bytes.size() ? line : 0;
}

QString encodingName(QStringConverter::Encoding encoding)
{
    return encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE ? QStringLiteral("UTF-32")
                                                                                          : QStringLiteral("UTF-16");
}

constexpr qsizetype kNamedLines = 20;

/** "строке 3", "строках 3 и 5", "строках 3, 5 и 9"; past kNamedLines lines, how many more. */
QString lineNumbers(const QList<int> &lines)
{
    if (lines.size() == 1)
        return QStringLiteral("строке ") + QString::number(lines.first());
    QStringList numbers;
    for (qsizetype index = 0; index < std::min(lines.size(), kNamedLines); ++index)
        numbers.append(QString::number(lines.at(index)));
    if (lines.size() > kNamedLines) {
        return QStringLiteral("строках %1 и ещё в %2")
            .arg(numbers.join(QStringLiteral(", ")), QString::number(lines.size() - kNamedLines));
    }
    const QString last = numbers.takeLast();
    return QStringLiteral("строках %1 и %2").arg(numbers.join(QStringLiteral(", ")), last);
}

/** utf8Lines: the lines are told as lines in UTF-8. */
QString damaged(const QString &path, const QString &encoding, const QList<int> &lines, bool utf8Lines = false)
{
    const QString note = !utf8Lines ? QString()
        : lines.size() == 1         ? QStringLiteral(" (строка в UTF-8)")
                                    : QStringLiteral(" (строки в UTF-8)");
    return QStringLiteral("Ошибка: файл %1 в кодировке %2 повреждён в %3%4; исправьте файл или сохраните его в "
                          "UTF-8 заново")
        .arg(path, encoding, lineNumbers(lines), note);
}

/** The lines named (as lineNumbers names them), each with its reading in UTF-8 and in windows-1251. */
QString readings(const QByteArray &bytes, const QList<int> &lines, QTextCodec *windows1251)
{
    QString told;
    const QList<QByteArray> all = bytes.split('\n');
    for (qsizetype index = 0; index < std::min(lines.size(), kNamedLines); ++index) {
        const int line = lines.at(index);
        QByteArray written = all.at(line - 1).trimmed();
        if (line == 1 && written.startsWith("\xef\xbb\xbf"))
            written.remove(0, 3);
        told += QStringLiteral("\r\nСтрока %1: в UTF-8 [%2], в windows-1251 [%3]")
                    .arg(QString::number(line), QString::fromUtf8(written), windows1251->toUnicode(written));
    }
    return told;
}

QString readsBothWays(const QString &path, const QList<int> &lines)
{
    return QStringLiteral("Ошибка: файл %1 не прочитан: по нему не понять, сохранён он в UTF-8 или в windows-1251, а "
                          "в %2 эти кодировки дают разный текст; сохраните файл в UTF-8 или заново в windows-1251")
        .arg(path, lineNumbers(lines));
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
    QList<Unit> characters;
    int line = 1;
    for (qsizetype begin = 0; begin <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', begin);
        if (end < 0)
            end = bytes.size();
        int sequences = 0;
        switch (lineKind(bytes, begin, end, &sequences, &census.strays, &characters)) {
        case LineKind::Ascii:
            break;
        case LineKind::Stray:
            census.strayLines.append(line);
            break;
        case LineKind::Utf8:
            census.utf8Lines.append(line);
            census.utf8Sequences += sequences;
            break;
        case LineKind::Windows1251:
            census.windows1251Lines.append(line);
            break;
        case LineKind::Either:
            census.eitherLines.append(line);
            break;
        }
        census.sequences += sequences;
        begin = end + 1;
    }
    return census;
}

bool GoodsFileText::decode(const QByteArray &bytes, const QString &path, QString *text, QString *message)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        // UTF-16 or UTF-32 with its mark. The decoder passes a lone surrogate through and drops a cut-short
        // last character; the line would then be passed over as a heading without a word.
        const int line = firstDamagedLine(bytes, *marked);
        if (line > 0) {
            *message = damaged(path, encodingName(*marked), {line});
            return false;
        }
        // The mark itself is dropped.
        *text = QStringDecoder(*marked, QStringConverter::Flag::Default)(bytes);
        return true;
    }
    const Census found = census(bytes);
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    if (!windows1251) {
        *message = notUtf8NorWindows1251(path, 1);
        return false;
    }
    // A line with a stray byte is not UTF-8; one of well-formed UTF-8 is windows-1251 for certain only where its
    // UTF-8 reading is nothing a name holds.
    QList<int> notUtf8 = found.strayLines + found.windows1251Lines;
    std::sort(notUtf8.begin(), notUtf8.end());
    // A marked file says it is UTF-8. A UTF-8 list with a stray byte, cut short inside a letter or with a
    // line pasted from a windows-1251 file is damaged: read as windows-1251 it would rename every goods item
    // with a Cyrillic name. Lines decide as well as bytes, for a list of Latin names with a Cyrillic letter
    // here and there holds few sequences.
    const bool utf8 = marked
        || (!found.utf8Lines.isEmpty()
            && (found.utf8Lines.size() >= notUtf8.size() || (found.strays > 0 && found.utf8Sequences >= found.strays)));
    if (utf8 || (notUtf8.isEmpty() && found.eitherLines.isEmpty())) {
        if (marked ? !found.strayLines.isEmpty() : !notUtf8.isEmpty()) {
            const QList<int> &lines = marked ? found.strayLines : notUtf8;
            *message = damaged(path, QStringLiteral("UTF-8"), lines) + readings(bytes, lines, windows1251);
            return false;
        }
        // The decoder drops a leading byte-order mark itself.
        *text = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(bytes);
        return true;
    }
    // Windows-1251 text leaves a stray byte on almost every line with Cyrillic. A line whose only reading as a
    // name is UTF-8 was written in UTF-8 and would come out in wrong letters.
    if (!found.utf8Lines.isEmpty()) {
        *message = damaged(path, QStringLiteral("windows-1251"), found.utf8Lines, true)
            + readings(bytes, found.utf8Lines, windows1251);
        return false;
    }
    // Nothing certain: both readings of these lines are names, and no line tells which was written.
    if (notUtf8.isEmpty()) {
        *message = readsBothWays(path, found.eitherLines) + readings(bytes, found.eitherLines, windows1251);
        return false;
    }
    QString decoded = windows1251->toUnicode(bytes);
    // The one byte windows-1251 leaves undefined (0x98) comes out as a control character or a replacement.
    const auto undefined = std::find_if(decoded.cbegin(), decoded.cend(),
        [](QChar c) { return c == QChar::ReplacementCharacter || (c.unicode() >= 0x80 && c.unicode() <= 0x9F); });
    if (undefined != decoded.cend()) {
        *message = notUtf8NorWindows1251(path, lineOf(decoded, undefined - decoded.cbegin()));
        return false;
    }
    logDebug(kGoodsLogTag, nullptr, QStringLiteral("goods file read as windows-1251: ") + path);
    *text = std::move(decoded);
    return true;
}
