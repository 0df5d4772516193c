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

/**
 * Whether the well-formed sequence of length at bytes[at] reads in UTF-8 as a character a goods name holds: a
 * Russian letter; a sign or letter of Latin-1 (but the diaeresis, cedilla and superscript one, which windows-1251
 * writes as "ВЁ", "Вё" and "В№") or a letter of Latin Extended-A, as imported goods are named; a Greek letter;
 * a combining mark after a letter (afterName: right after a character of a name), as decomposed text writes "é"
 * and "й"; or a character of three or four bytes, which windows-1251 writes only as a small letter followed by
 * two or three signs.
 */
bool isNameCharacter(const QByteArray &bytes, qsizetype at, int length, bool afterName)
{
    if (length > 2)
        return true;
    const char32_t c = char32_t(uchar(bytes.at(at)) & 0x1F) << 6 | (uchar(bytes.at(at + 1)) & 0x3F);
    if (c == 0x401 || c == 0x451 || (c >= 0x410 && c <= 0x44F))
        return true;
    if (c >= 0xA0 && c <= 0x17F)
        return c != 0xA8 && c != 0xB8 && c != 0xB9;
    if (c >= 0x386 && c <= 0x3CE)
        return true;
    return c >= 0x300 && c <= 0x36F && (afterName || (at > 0 && isAsciiLetter(uchar(bytes.at(at - 1)))));
}

/**
 * The signs a name writes in windows-1251 right after a capital letter: – — ™, a no-break space, Ё, ®, °, ё,
 * №. After В, Г, Д, Е or Р they make a pair that UTF-8 reads as a letter or sign too ("Р°" is "а").
 */
bool isSignAfterCapital(uchar byte)
{
    switch (byte) {
    case 0x96:
    case 0x97:
    case 0x99:
    case 0xA0:
    case 0xA8:
    case 0xAE:
    case 0xB0:
    case 0xB8:
    case 0xB9:
        return true;
    default:
        return false;
    }
}

/** Which reading of a well-formed multi-byte sequence among the bytes of a goods list is the likely one. */
enum class Reading
{
    Utf8,
    Windows1251,
    Either,
};

/**
 * The likely reading of the sequence of length at bytes[at]; afterName: a sequence that reads as a character of a
 * name ends right before it. In windows-1251 every such pair is a capital В-Я followed by a byte from 80 to BF.
 * UTF-8 is the likely reading where it gives a character of a name that windows-1251 would give as a capital
 * before a sign nobody writes there ("Рі" is "г", "С…" is "х"). A capital before one of the signs written after
 * capitals is windows-1251 unless the pair stands in a run of characters of a name ("кг", "Жи") or inside a Latin
 * word ("Crème"). UTF-8 writes the signs of Latin-1 (a no-break space, °, ®) as C2 and a byte; a list holds them
 * far more often than a lone В before a sign. name tells whether the sequence reads as a character of a name.
 */
Reading readingAt(const QByteArray &bytes, qsizetype at, int length, bool afterName, bool *name)
{
    *name = isNameCharacter(bytes, at, length, afterName);
    if (!*name)
        return Reading::Windows1251;
    if (length > 2 || uchar(bytes.at(at)) == 0xC2 || !isSignAfterCapital(uchar(bytes.at(at + 1))))
        return Reading::Utf8;
    const auto byte = [&](qsizetype index) { return index >= 0 && index < bytes.size() ? uchar(bytes.at(index)) : 0; };
    const int next = byte(at + 2) >= 0x80 ? sequenceAt(bytes, at + 2) : 0;
    if (afterName || (next > 0 && isNameCharacter(bytes, at + 2, next, true)))
        return Reading::Utf8;
    return isAsciiLetter(byte(at - 1)) && isAsciiLetter(byte(at + 2)) ? Reading::Utf8 : Reading::Either;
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

/** note follows the line number, as " (строка в UTF-8)". */
QString damaged(const QString &path, const QString &encoding, int line, const QString &note = {})
{
    return QStringLiteral("Ошибка: файл %1 в кодировке %2 повреждён в строке %3%4; исправьте файл или сохраните его в "
                          "UTF-8 заново")
        .arg(path, encoding, QString::number(line), note);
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
    int line = 1;
    int lineStrays = 0;
    int lineUtf8 = 0;
    int lineWindows1251 = 0;
    const auto endLine = [&] {
        if (lineStrays > 0) {
            ++census.strayLines;
            if (census.firstStrayLine == 0)
                census.firstStrayLine = line;
        } else if (lineUtf8 > lineWindows1251) {
            ++census.utf8Lines;
            if (census.firstUtf8Line == 0)
                census.firstUtf8Line = line;
        }
        ++line;
        lineStrays = 0;
        lineUtf8 = 0;
        lineWindows1251 = 0;
    };
    // Where the last sequence that reads as a character of a name ended.
    qsizetype nameEnd = -1;
    for (qsizetype at = 0; at < bytes.size();) {
        const uchar byte = uchar(bytes.at(at));
        if (byte < 0x80) {
            if (byte == '\n')
                endLine();
            ++at;
            continue;
        }
        const int length = sequenceAt(bytes, at);
        if (length == 0) {
            ++census.strays;
            ++lineStrays;
            ++at;
            continue;
        }
        ++census.sequences;
        bool name = false;
        switch (readingAt(bytes, at, length, nameEnd == at, &name)) {
        case Reading::Utf8:
            ++census.utf8Sequences;
            ++lineUtf8;
            break;
        case Reading::Windows1251:
            ++census.windows1251Sequences;
            ++lineWindows1251;
            break;
        case Reading::Either:
            break;
        }
        if (name)
            nameEnd = at + length;
        at += length;
    }
    endLine();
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
            *message = damaged(path, encodingName(*marked), line);
            return false;
        }
        // The mark itself is dropped.
        *text = QStringDecoder(*marked, QStringConverter::Flag::Default)(bytes);
        return true;
    }
    const Census found = census(bytes);
    // Bytes that hold no stray are UTF-8 unless most of their pairs read better as windows-1251: a list of Latin
    // names whose only Cyrillic is capitals before signs ("Vitamin С–1000", "Honey МЁД", "Box Н№5").
    if (found.strays == 0 && (marked || found.windows1251Sequences <= found.utf8Sequences)) {
        // The decoder drops a leading byte-order mark itself.
        *text = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(bytes);
        return true;
    }
    // A marked file says it is UTF-8. A UTF-8 list with a stray byte, cut short inside a letter or with a
    // line pasted from a windows-1251 file is damaged: read as windows-1251 it would rename every goods item
    // with a Cyrillic name. Lines decide as well as bytes, for a list of Latin names with a Cyrillic letter
    // here and there holds few sequences.
    if (found.strays > 0 && (marked || found.utf8Sequences >= found.strays || found.utf8Lines >= found.strayLines)) {
        *message = damaged(path, QStringLiteral("UTF-8"), found.firstStrayLine);
        return false;
    }
    // Windows-1251 text leaves a stray byte on almost every line with Cyrillic, and the pairs it makes by
    // chance (a capital before a sign) read better as windows-1251. A line with no stray whose pairs read
    // better as UTF-8 was written in UTF-8 and would come out in wrong letters.
    if (found.utf8Lines > 0) {
        *message
            = damaged(path, QStringLiteral("windows-1251"), found.firstUtf8Line, QStringLiteral(" (строка в UTF-8)"));
        return false;
    }
    // A file between the two is not read on a guess.
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    if ((found.strays > 0 && found.strays + found.windows1251Sequences < 4 * found.utf8Sequences) || !windows1251) {
        *message = notUtf8NorWindows1251(path, found.firstStrayLine);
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
