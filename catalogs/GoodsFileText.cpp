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

char32_t codePoint(const QByteArray &bytes, qsizetype at, int length)
{
    static constexpr uchar kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = uchar(bytes.at(at)) & kLeadBits[length];
    for (int next = 1; next < length; ++next)
        c = c << 6 | (uchar(bytes.at(at + next)) & 0x3F);
    return c;
}

/**
 * Whether the UTF-8 reading of a character of two or more bytes is text a goods list holds where it stands: a
 * sign or letter of Latin-1 and Latin Extended-A, the apostrophe ʼ, a Greek letter, every character of the
 * Cyrillic block, a combining mark after a letter (as decomposed text writes "é" and "й"), and every visible
 * character of three or four bytes (dashes, quotes, №, €, ₽, superscripts, symbols, other scripts). Controls,
 * invisible formatting, private use and unassigned code points are no text; nor are the other letters of two
 * bytes (Latin Extended-B, IPA, Armenian, Hebrew, Arabic), which no goods list of the region writes.
 */
bool isUtf8Text(char32_t c, int length, char32_t before)
{
    if (length > 2) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return false;
        default:
            return !(c >= 0xFDD0 && c <= 0xFDEF);
        }
    }
    if ((c >= 0xA0 && c <= 0x17F) || (c >= 0x400 && c <= 0x4FF) || c == 0x2BC)
        return true;
    if (c >= 0x370 && c <= 0x3FF)
        return QChar::isLetter(c);
    return c >= 0x300 && c <= 0x36F && QChar::isLetter(before);
}

/** The byte windows-1251 leaves undefined. */
constexpr uchar kUndefinedInWindows1251 = 0x98;
constexpr uchar kNoBreakSpace = 0xA0;

/** Capital letters among the windows-1251 bytes 80-BF: Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ. */
bool isWindows1251UpperHalfCapital(uchar byte)
{
    switch (byte) {
    case 0x80:
    case 0x81:
    case 0x8A:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
    case 0xA1:
    case 0xA3:
    case 0xA5:
    case 0xA8:
    case 0xAA:
    case 0xAF:
    case 0xB2:
    case 0xBD:
        return true;
    default:
        return false;
    }
}

bool isAsciiLetter(uchar byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isDigit(uchar byte)
{
    return byte >= '0' && byte <= '9';
}

/** A letter of windows-1251: Russian (C0-FF) or one of the upper half. */
bool isWindows1251Letter(uchar byte)
{
    if (byte >= 0xC0)
        return true;
    switch (byte) {
    case 0x83:
    case 0x90:
    case 0x9A:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
    case 0xA2:
    case 0xB3:
    case 0xB4:
    case 0xB8:
    case 0xBA:
    case 0xBC:
    case 0xBE:
    case 0xBF:
        return true;
    default:
        return isWindows1251UpperHalfCapital(byte);
    }
}

/** The upper-half capitals Belarusian, Ukrainian and Russian write: Ў Ґ Ё Є Ї І. */
bool isRegionUpperHalfCapital(uchar byte)
{
    return byte == 0xA1 || byte == 0xA5 || byte == 0xA8 || byte == 0xAA || byte == 0xAF || byte == 0xB2;
}

/** A small letter, Latin or windows-1251: a capital glued to one is inside a word of small letters. */
bool isSmallLetter(uchar byte)
{
    return (byte >= 'a' && byte <= 'z') || byte >= 0xE0
        || (byte >= 0x80 && byte < 0xC0 && isWindows1251Letter(byte) && !isWindows1251UpperHalfCapital(byte));
}

bool isLetterOrDigit(uchar byte)
{
    return isAsciiLetter(byte) || isDigit(byte) || isWindows1251Letter(byte);
}

bool isOpeningQuote(uchar byte)
{
    // " ' « „ “ ‘ ‹
    return byte == '"' || byte == '\'' || byte == 0xAB || byte == 0x84 || byte == 0x93 || byte == 0x91 || byte == 0x8B;
}

/**
 * Whether the windows-1251 reading of the pair at bytes[at] (a capital В-Я before a byte of the upper half, on a
 * line of no stray byte, which begins at lineBegin and ends at lineEnd) is text as a goods list writes it.
 *
 * A capital stands at a word's start or in a word of capitals, or after a number as its unit: not glued to a
 * small letter before it, nor to a sign that closes something ("%", ")"). What follows it is:
 * - a capital Ў Ґ Ё Є Ї І, in a word of capitals ("ЛЁН"); the capitals of other languages (Ђ Ѓ Љ Њ Ќ Ћ Џ Ј
 *   Ѕ) are not written here, and a small letter of the upper half after a capital would go on with Russian
 *   small letters, which no line of well-formed UTF-8 holds;
 * - a no-break space, which ends the word ("В⍽complex", "250Г⍽Arabica");
 * - a dash glued to what follows ("Е–400", "Х–L"), not after a number, and never before a blank: a dash is
 *   spaced on both sides or on neither;
 * - an ellipsis or a closing quote (after an opening one) before a blank or the end, an apostrophe before a
 *   letter ("О’КЕЙ"), the ™ ® © after a word, not after a lone capital ("Coca-Cola В® 0,33L" is UTF-8's ®);
 * - a degree after С ("-18С°"), a № before a number, a ± or · after a number's unit ("220В±10%").
 * After a number only the blank, the degree, a closing quote, ± and · read as a unit's.
 */
bool isWindows1251PairText(const QByteArray &bytes, qsizetype at, qsizetype lineBegin, qsizetype lineEnd)
{
    const char *data = bytes.constData();
    const uchar before = at > lineBegin ? uchar(data[at - 1]) : ' ';
    const uchar capital = uchar(data[at]);
    const uchar sign = uchar(data[at + 1]);
    const uchar after = at + 2 < lineEnd ? uchar(data[at + 2]) : ' ';
    const bool afterNumber = isDigit(before);
    if (isSmallLetter(before) || before == '%' || before == ')' || before == ']' || before == '}')
        return false;
    const bool wordAfter = isLetterOrDigit(after);
    // The capital ends a word of letters, or one joined by a hyphen ("Type-С®").
    const bool wordBefore = isAsciiLetter(before) || isWindows1251Letter(before) || before == '-';
    const auto openedBefore = [&] {
        for (qsizetype index = lineBegin; index < at; ++index) {
            if (isOpeningQuote(uchar(data[index])))
                return true;
        }
        return false;
    };
    switch (sign) {
    case 0xA0:
        return true;
    case 0xB0:
        return capital == 0xD1 && !wordAfter;
    case 0xB1:
    case 0xB7:
        return afterNumber && wordAfter;
    case 0x92:
    case 0x94:
    case 0xBB:
    case 0x9B:
        return (!wordAfter && openedBefore())
            || (sign == 0x92 && !afterNumber && (isAsciiLetter(after) || isWindows1251Letter(after)));
    default:
        break;
    }
    if (afterNumber)
        return false;
    switch (sign) {
    case 0x96:
    case 0x97:
        // Not a dash into a small letter: "Г–sterreich" is UTF-8's "Österreich".
        return wordAfter && !isSmallLetter(after);
    case 0x85:
        return !wordAfter;
    case 0x99:
    case 0xAE:
    case 0xA9:
        return wordBefore && !wordAfter;
    case 0xB9:
        return isDigit(after) || after == ' ' || after == 0xA0;
    default:
        return isRegionUpperHalfCapital(sign) && !isSmallLetter(after);
    }
}

/**
 * Three bytes read in windows-1251 as a small letter and two of the upper half: text only as a word's end before
 * a blank, the small letter followed by an ellipsis or a closing quote (after an opening one) or ™ ® ©.
 */
bool isWindows1251TripleText(const QByteArray &bytes, qsizetype at, qsizetype lineBegin)
{
    const char *data = bytes.constData();
    if (uchar(data[at + 2]) != kNoBreakSpace)
        return false;
    switch (uchar(data[at + 1])) {
    case 0x85:
    case 0x99:
    case 0xAE:
    case 0xA9:
        return true;
    case 0x92:
    case 0x94:
    case 0xBB:
    case 0x9B:
        return std::any_of(data + lineBegin, data + at, [](char byte) { return isOpeningQuote(uchar(byte)); });
    default:
        return false;
    }
}

/** What a line says of the file's encoding. */
enum class LineKind
{
    Ascii,
    Stray,
    Utf8,
    Windows1251,
    Either,
    Neither,
};

struct LineJudgement
{
    LineKind kind = LineKind::Ascii;
    /** The line holds a stray byte. */
    bool stray = false;
    /** The line holds a byte windows-1251 does not have. */
    bool undefined = false;
};

/**
 * The judgement of the line bytes[begin, end); sequences counts its well-formed multi-byte sequences, strays its
 * bytes that begin none.
 *
 * In windows-1251 a well-formed sequence reads as a capital В-Я followed by a sign or letter of the upper half
 * (80-BF), or a small letter а-ф followed by two or three of them. On a line with other Cyrillic (a stray byte)
 * such pairs stand inside Russian words and are text; on a line without, each is judged where it stands
 * (isWindows1251PairText), and a small letter glued to three is no text. On any line the sequences run on into
 * one word only as capitals do ("ЛЁН®"): a word whose capitals are glued to signs or small letters ("РЎРѕРє",
 * "Р°Р»") is UTF-8 Cyrillic read in the wrong letters.
 */
LineJudgement judgeLine(const QByteArray &bytes, qsizetype begin, qsizetype end, int *sequences, int *strays)
{
    LineJudgement judged;
    const char *data = bytes.constData();
    qsizetype at = begin;
    while (at < end && uchar(data[at]) < 0x80)
        ++at;
    if (at == end)
        return judged;
    bool stray = false;
    bool utf8 = true;
    // Sequences glued into one word otherwise than capitals are.
    bool glued = false;
    // Pairs standing where no windows-1251 text writes them; only lines without a stray byte are judged so.
    bool unlikePairs = false;
    char32_t before = at > begin ? uchar(data[at - 1]) : 0;
    // Where the last sequence ended, and the last byte of it.
    qsizetype lastEnd = -1;
    uchar lastByte = 0;
    while (at < end) {
        const uchar byte = uchar(data[at]);
        if (byte < 0x80) {
            before = byte;
            ++at;
            continue;
        }
        // A sequence never runs past the line: a line feed is no continuation byte.
        const int length = sequenceAt(bytes, at);
        if (length == 0) {
            stray = true;
            ++*strays;
            judged.undefined = judged.undefined || byte == kUndefinedInWindows1251;
            before = 0;
            ++at;
            continue;
        }
        ++*sequences;
        const char32_t c = codePoint(bytes, at, length);
        utf8 = utf8 && isUtf8Text(c, length, before);
        for (int next = 1; next < length; ++next)
            judged.undefined = judged.undefined || uchar(data[at + next]) == kUndefinedInWindows1251;
        if (length == 4 || (length == 3 && !isWindows1251TripleText(bytes, at, begin))
            || (length == 2 && !isWindows1251PairText(bytes, at, begin, end))) {
            unlikePairs = true;
        }
        if (at == lastEnd && (length != 2 || !isWindows1251UpperHalfCapital(lastByte)))
            glued = true;
        lastEnd = at + length;
        lastByte = uchar(data[at + length - 1]);
        before = c;
        at += length;
    }
    judged.stray = stray;
    if (stray) {
        // Only windows-1251 can read it; its sequences are judged as above but for a small letter's run of signs,
        // which a word of a line with other Cyrillic may end in ("й»…").
        judged.kind = judged.undefined || glued ? LineKind::Neither : LineKind::Stray;
        return judged;
    }
    const bool windows1251 = !judged.undefined && !glued && !unlikePairs;
    if (utf8 != windows1251)
        judged.kind = utf8 ? LineKind::Utf8 : LineKind::Windows1251;
    else
        judged.kind = utf8 ? LineKind::Either : LineKind::Neither;
    return judged;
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

/** A UTF-16 or UTF-32 text, or a windows-1251 one with UTF-8 lines: saved again in UTF-8, it reads whole. */
QString damaged(const QString &path, const QString &encoding, const QList<int> &lines, bool utf8Lines = false)
{
    const QString note = !utf8Lines ? QString()
        : lines.size() == 1         ? QStringLiteral(" (строка в UTF-8)")
                                    : QStringLiteral(" (строки в UTF-8)");
    return QStringLiteral("Ошибка: файл %1 в кодировке %2 повреждён в %3%4; исправьте файл или сохраните его в "
                          "UTF-8 заново")
        .arg(path, encoding, lineNumbers(lines), note);
}

/** A UTF-8 text with lines that are not: saving it in UTF-8 again keeps them, so only mending them helps. */
QString damagedUtf8(const QString &path, const QList<int> &lines)
{
    return QStringLiteral("Ошибка: файл %1 в кодировке UTF-8 повреждён в %2; %3")
        .arg(path, lineNumbers(lines),
            lines.size() == 1 ? QStringLiteral("исправьте эту строку в файле")
                              : QStringLiteral("исправьте эти строки в файле"));
}

constexpr qsizetype kShownBytes = 400;

/** The lines named (as lineNumbers names them), each with its reading in UTF-8 and in windows-1251. */
QString readings(const QList<GoodsFileText::DoubtLine> &lines)
{
    QString told;
    for (qsizetype index = 0; index < std::min(lines.size(), kNamedLines); ++index) {
        const GoodsFileText::DoubtLine &line = lines.at(index);
        told += QStringLiteral("\r\nСтрока %1: в UTF-8 [%2], в windows-1251 [%3]")
                    .arg(QString::number(line.line), line.utf8, line.windows1251);
    }
    return told;
}

/**
 * The lines with their readings in UTF-8 and in windows-1251, trimmed. A line past kShownBytes (a JSON file
 * written on one line) is shown from a little before its first byte past ASCII.
 */
QList<GoodsFileText::DoubtLine> linesRead(const QByteArray &bytes, const QList<int> &lines, QTextCodec *windows1251)
{
    QList<GoodsFileText::DoubtLine> read;
    int line = 1;
    qsizetype begin = 0;
    for (const int wanted : lines) {
        for (; line < wanted; ++line)
            begin = bytes.indexOf('\n', begin) + 1;
        qsizetype end = bytes.indexOf('\n', begin);
        if (end < 0)
            end = bytes.size();
        QByteArray written = bytes.mid(begin, end - begin).trimmed();
        if (wanted == 1 && written.startsWith("\xef\xbb\xbf"))
            written.remove(0, 3);
        if (written.size() > kShownBytes) {
            const auto first = std::find_if(written.cbegin(), written.cend(), [](char byte) { return byte < 0; });
            qsizetype from = std::max<qsizetype>(0, (first - written.cbegin()) - 40);
            while (from > 0 && uchar(written.at(from)) >= 0x80)
                --from;
            written = written.mid(from, kShownBytes);
            while (!written.isEmpty() && uchar(written.back()) >= 0x80)
                written.chop(1);
            written = (from > 0 ? "\xe2\x80\xa6" : "") + written + "\xe2\x80\xa6";
        }
        read.append({wanted, QString::fromUtf8(written), windows1251->toUnicode(written)});
    }
    return read;
}

QString readsBothWays(const QString &path, const QList<int> &lines)
{
    return QStringLiteral("Ошибка: файл %1 не прочитан: по нему не понять, сохранён он в UTF-8 или в windows-1251, а "
                          "в %2 эти кодировки дают разный текст, и оба прочтения похожи на названия; загрузите файл на "
                          "вкладке «Товары» и выберите прочтение, в котором названия написаны верно")
        .arg(path, lineNumbers(lines));
}

QString readsNeitherWay(const QString &path, const QList<int> &lines)
{
    return QStringLiteral("Ошибка: файл %1 не прочитан: %2 ни в UTF-8, ни в windows-1251 не читается как названия "
                          "товаров; %3")
        .arg(path,
            lines.size() == 1 ? QStringLiteral("строка ") + QString::number(lines.first())
                              : QStringLiteral("в ") + lineNumbers(lines) + QStringLiteral(" текст"),
            lines.size() == 1 ? QStringLiteral("исправьте эту строку в файле")
                              : QStringLiteral("исправьте эти строки в файле"));
}

QString notUtf8NorWindows1251(const QString &path, int line)
{
    return QStringLiteral("Ошибка: файл %1 не в кодировке UTF-8 и не в windows-1251 (строка %2); сохраните его в UTF-8")
        .arg(path, QString::number(line));
}

constexpr char kUtf8Mark[] = "\xef\xbb\xbf";
} // namespace

GoodsFileText::Census GoodsFileText::census(const QByteArray &bytes)
{
    Census census;
    census.marked = bytes.startsWith(kUtf8Mark);
    int line = 1;
    for (qsizetype begin = census.marked ? 3 : 0; begin <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', begin);
        if (end < 0)
            end = bytes.size();
        int sequences = 0;
        const LineJudgement judged = judgeLine(bytes, begin, end, &sequences, &census.strays);
        switch (judged.kind) {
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
        case LineKind::Neither:
            census.neitherLines.append(line);
            if (judged.undefined)
                census.undefinedLines.append(line);
            if (judged.stray)
                census.damagedLines.append(line);
            break;
        }
        census.sequences += sequences;
        begin = end + 1;
    }
    return census;
}

bool GoodsFileText::decode(const QByteArray &bytes, const QString &path, QString *text, QString *message,
    Reading reading, QList<DoubtLine> *doubt)
{
    bool asWritten = false;
    if (!decode(bytes, path, text, message, reading, doubt, &asWritten))
        return false;
    if (asWritten)
        *text = QString::fromUtf8(bytes);
    return true;
}

bool GoodsFileText::decode(const QByteArray &bytes, const QString &path, QString *text, QString *message,
    Reading reading, QList<DoubtLine> *doubt, bool *asWritten)
{
    *asWritten = false;
    const std::optional<QStringConverter::Encoding> wide = QStringConverter::encodingForData(bytes);
    if (wide && *wide != QStringConverter::Utf8) {
        // UTF-16 or UTF-32 with its mark. The decoder passes a lone surrogate through and drops a cut-short
        // last character; the line would then be passed over as a heading without a word.
        const int line = firstDamagedLine(bytes, *wide);
        if (line > 0) {
            *message = damaged(path, encodingName(*wide), {line});
            return false;
        }
        // The mark itself is dropped.
        *text = QStringDecoder(*wide, QStringConverter::Flag::Default)(bytes);
        return true;
    }
    const Census found = census(bytes);
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    if (!windows1251) {
        *message = notUtf8NorWindows1251(path, 1);
        return false;
    }
    const auto asUtf8 = [&] {
        *asWritten = !found.marked;
        // The decoder drops a leading byte-order mark itself.
        if (found.marked)
            *text = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(bytes);
        return true;
    };
    const auto asWindows1251 = [&] {
        *text = windows1251->toUnicode(found.marked ? bytes.mid(3) : bytes);
        logDebug(kGoodsLogTag, nullptr, QStringLiteral("goods file read as windows-1251: ") + path);
        return true;
    };
    // A line that reads as text in neither encoding is refused whatever the rest of the file says.
    if (!found.undefinedLines.isEmpty() && found.undefinedLines == found.neitherLines) {
        *message = notUtf8NorWindows1251(path, found.undefinedLines.first());
        return false;
    }
    // A line with a stray byte can only be windows-1251, and so can one whose UTF-8 reading is no text.
    QList<int> notUtf8 = found.strayLines + found.windows1251Lines;
    std::sort(notUtf8.begin(), notUtf8.end());
    // A marked file says it is UTF-8: its windows-1251 lines are damage, and a list with lines of both encodings
    // (one pasted from a file of the other) is damaged in the encoding most of it is in. Lines decide as well as
    // bytes, for a list of Latin names with a Cyrillic letter here and there holds few sequences.
    const bool utf8Damaged = found.marked
        || (!found.utf8Lines.isEmpty()
            && (found.utf8Lines.size() >= notUtf8.size() || (found.strays > 0 && found.utf8Sequences >= found.strays)));
    if (!found.neitherLines.isEmpty()) {
        // In a UTF-8 file a line with a stray byte among UTF-8 letters is a UTF-8 line damaged.
        if (utf8Damaged && found.damagedLines == found.neitherLines) {
            QList<int> lines = notUtf8 + found.neitherLines;
            std::sort(lines.begin(), lines.end());
            *message = damagedUtf8(path, lines) + readings(linesRead(bytes, lines, windows1251));
            return false;
        }
        *message
            = readsNeitherWay(path, found.neitherLines) + readings(linesRead(bytes, found.neitherLines, windows1251));
        return false;
    }
    if (!notUtf8.isEmpty() && utf8Damaged) {
        *message = damagedUtf8(path, notUtf8) + readings(linesRead(bytes, notUtf8, windows1251));
        return false;
    }
    if (!notUtf8.isEmpty() && !found.utf8Lines.isEmpty()) {
        // Windows-1251 text leaves a stray byte on almost every line with Cyrillic. A line whose only reading as
        // text is UTF-8 was written in UTF-8 and would come out in wrong letters.
        *message = damaged(path, QStringLiteral("windows-1251"), found.utf8Lines, true)
            + readings(linesRead(bytes, found.utf8Lines, windows1251));
        return false;
    }
    // Lines of one encoding for certain settle those that read as text both ways.
    if (!found.utf8Lines.isEmpty() || found.eitherLines.isEmpty())
        return notUtf8.isEmpty() ? asUtf8() : asWindows1251();
    if (!notUtf8.isEmpty())
        return asWindows1251();
    // Nothing settles these lines: never read by default, only in the reading the operator took.
    if (reading == Reading::Utf8)
        return asUtf8();
    if (reading == Reading::Windows1251)
        return asWindows1251();
    const QList<DoubtLine> lines = linesRead(bytes, found.eitherLines, windows1251);
    *message = readsBothWays(path, found.eitherLines) + readings(lines);
    if (doubt)
        *doubt = lines;
    return false;
}
