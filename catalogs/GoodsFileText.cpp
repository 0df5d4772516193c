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

/** What a character read from well-formed UTF-8 is in a goods list. */
enum class Utf8Char
{
    Text,
    /** A format character no one sees (a zero-width space, a mark inside a line): it tells no encoding. */
    Invisible,
    NoText,
};

/**
 * Any letter, mark, number, sign or space of any script is text, and so are the joiners and tags of emoji
 * sequences; controls, line separators, private use, unassigned code points and non-characters are not.
 */
Utf8Char utf8Char(char32_t c)
{
    if (c == 0x200C || c == 0x200D || (c >= 0xE0020 && c <= 0xE007F))
        return Utf8Char::Text;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return Utf8Char::NoText;
    switch (QChar::category(c)) {
    case QChar::Other_Format:
        return Utf8Char::Invisible;
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return Utf8Char::NoText;
    default:
        return Utf8Char::Text;
    }
}

/** A letter of the Russian alphabet: its UTF-8 bytes read in windows-1251 as "Р" or "С" and a sign ("Р»"). */
bool isRussianLetter(char32_t c)
{
    return c == 0x401 || c == 0x451 || (c >= 0x410 && c <= 0x44F);
}

/** The byte windows-1251 leaves undefined, and its soft hyphen, which no one sees. */
constexpr uchar kUndefinedInWindows1251 = 0x98;
constexpr uchar kSoftHyphen = 0xAD;
constexpr uchar kNoBreakSpace = 0xA0;

bool isAsciiLetter(uchar byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

/** What a line says of the file's encoding. */
enum class LineKind
{
    /** Nothing past ASCII: alike in both. */
    Ascii,
    /** Nothing past ASCII but invisible UTF-8 characters: read as UTF-8, deciding nothing else. */
    Invisible,
    Utf8,
    Windows1251,
    Either,
    Neither,
};

/** A span of a line's bytes that makes one of its readings no text; at < 0 when there is none. */
struct Fault
{
    qsizetype at = -1;
    int length = 0;
};

struct LineJudgement
{
    /** From 1. */
    int number = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    LineKind kind = LineKind::Ascii;
    /** The line is well-formed UTF-8. */
    bool wellFormed = true;
    /** Where the UTF-8 reading fails: a byte that begins no character, or a character that is no text. */
    Fault utf8;
    /** Where the windows-1251 reading fails. */
    Fault windows1251;
};

/**
 * The judgement of the line bytes[begin, end) by what its bytes are. Its UTF-8 reading is text when the bytes are
 * well-formed and every character is text; invisible characters are passed over, telling nothing either way.
 * Its windows-1251 reading is no text where it holds the byte windows-1251 leaves undefined or the soft hyphen no
 * one sees, or where it shows UTF-8 read as windows-1251: a UTF-8 Russian letter ("Р»" for "л"), and, on a line
 * of well-formed UTF-8, any UTF-8 character standing inside a word, glued to letters on both sides ("ГЋnghe", "Oʻr"
 * read "OК»r"). On a line that is not well-formed, only a run of UTF-8 Russian letters ("РњРѕ") tells that: its
 * lone pairs are windows-1251 capitals before a sign ("ТЁМНОЕ", "«РОС»").
 */
LineJudgement judgeLine(const QByteArray &bytes, qsizetype begin, qsizetype end)
{
    LineJudgement judged;
    judged.begin = begin;
    judged.end = end;
    const char *data = bytes.constData();
    qsizetype at = begin;
    while (at < end && uchar(data[at]) < 0x80)
        ++at;
    if (at == end)
        return judged;
    bool utf8Text = true;
    bool seen = false;
    Fault undefined;
    Fault run;
    Fault single;
    qsizetype lastEnd = -1;
    bool lastRussian = false;
    const auto note = [](Fault *fault, qsizetype where, int length) {
        if (fault->at < 0)
            *fault = {where, length};
    };
    while (at < end) {
        const uchar byte = uchar(data[at]);
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const int length = sequenceAt(bytes, at);
        if (length == 0) {
            judged.wellFormed = false;
            seen = true;
            note(&judged.utf8, at, 1);
            if (byte == kUndefinedInWindows1251 || byte == kSoftHyphen)
                note(&undefined, at, 1);
            lastEnd = -1;
            ++at;
            continue;
        }
        for (int next = 0; next < length; ++next) {
            const uchar part = uchar(data[at + next]);
            if (part == kUndefinedInWindows1251 || part == kSoftHyphen)
                note(&undefined, at + next, 1);
        }
        const char32_t c = codePoint(bytes, at, length);
        const Utf8Char kind = utf8Char(c);
        if (kind == Utf8Char::Invisible) {
            at += length;
            continue;
        }
        seen = true;
        if (kind == Utf8Char::NoText) {
            utf8Text = false;
            note(&judged.utf8, at, length);
        }
        const bool russian = length == 2 && isRussianLetter(c);
        if (russian) {
            note(&single, at, length);
            if (lastRussian && lastEnd == at)
                note(&run, at - 2, 4);
        }
        // Glued inside a word in its windows-1251 reading: a no-break space of that reading ends the word.
        const uchar before = at > begin ? uchar(data[at - 1]) : ' ';
        const uchar after = at + length < end ? uchar(data[at + length]) : ' ';
        const bool spaced = std::find(data + at + 1, data + at + length, char(kNoBreakSpace)) != data + at + length;
        if (!spaced && (isAsciiLetter(before) || (before >= 0x80 && before != kNoBreakSpace))
            && (isAsciiLetter(after) || (after >= 0x80 && after != kNoBreakSpace))) {
            note(&single, at, length);
        }
        lastEnd = at + length;
        lastRussian = russian;
        at += length;
    }
    if (!seen) {
        judged.kind = LineKind::Invisible;
        return judged;
    }
    judged.windows1251 = undefined.at >= 0 ? undefined : run.at >= 0 ? run : judged.wellFormed ? single : Fault();
    const bool utf8 = judged.wellFormed && utf8Text;
    const bool windows1251 = judged.windows1251.at < 0;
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

/**
 * The lines named (as lineNumbers names them), each with its reading in UTF-8 and in windows-1251 and, when given,
 * what makes them no text.
 */
QString readings(const QList<GoodsFileText::DoubtLine> &lines, const QStringList &faults = {})
{
    QString told;
    for (qsizetype index = 0; index < std::min(lines.size(), kNamedLines); ++index) {
        const GoodsFileText::DoubtLine &line = lines.at(index);
        told += QStringLiteral("\r\nСтрока %1: в UTF-8 [%2], в windows-1251 [%3]")
                    .arg(QString::number(line.line), line.utf8, line.windows1251);
        if (index < faults.size() && !faults.at(index).isEmpty())
            told += QStringLiteral(": ") + faults.at(index);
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

QString codePointName(char32_t c)
{
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString byteName(uchar byte)
{
    return QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

/** Why the UTF-8 reading of a line is no text: the byte that begins no character, or the character. */
QString utf8Fault(const QByteArray &bytes, const LineJudgement &judged)
{
    const Fault &fault = judged.utf8;
    if (fault.at < 0)
        return QString();
    if (sequenceAt(bytes, fault.at) == 0)
        return QStringLiteral("в UTF-8 байт %1 не начинает знака").arg(byteName(uchar(bytes.at(fault.at))));
    return QStringLiteral("в UTF-8 знак %1 не текст").arg(codePointName(codePoint(bytes, fault.at, fault.length)));
}

/** Why the windows-1251 reading of a line is no text: a byte it does not have or shows no one, or UTF-8 read so. */
QString windows1251Fault(const QByteArray &bytes, const LineJudgement &judged, QTextCodec *windows1251)
{
    const Fault &fault = judged.windows1251;
    if (fault.at < 0)
        return QString();
    if (fault.length == 1) {
        return uchar(bytes.at(fault.at)) == kSoftHyphen
            ? QStringLiteral("в windows-1251 байт AD — невидимый мягкий перенос (U+00AD)")
            : QStringLiteral("в windows-1251 байта 98 нет");
    }
    const QByteArray written = bytes.mid(fault.at, fault.length);
    return QStringLiteral("в windows-1251 «%1» — это «%2» в UTF-8, прочитанный как windows-1251")
        .arg(windows1251->toUnicode(written), QString::fromUtf8(written));
}

/** What makes each of the lines' readings no text, in order. */
QStringList faultsOf(const QByteArray &bytes, const QList<LineJudgement> &lines, QTextCodec *windows1251)
{
    QStringList faults;
    for (const LineJudgement &judged : lines) {
        QStringList why {utf8Fault(bytes, judged), windows1251Fault(bytes, judged, windows1251)};
        why.removeAll(QString());
        faults.append(why.join(QStringLiteral(", ")));
    }
    return faults;
}

QList<int> numbersOf(const QList<LineJudgement> &lines)
{
    QList<int> numbers;
    numbers.reserve(lines.size());
    for (const LineJudgement &judged : lines)
        numbers.append(judged.number);
    return numbers;
}

constexpr char kUtf8Mark[] = "\xef\xbb\xbf";
} // namespace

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
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    if (!windows1251) {
        *message = QStringLiteral("Ошибка: файл %1 не прочитан: windows-1251 недоступна").arg(path);
        return false;
    }
    const bool marked = bytes.startsWith(kUtf8Mark);
    // Lines past ASCII, each judged; certainUtf8 when one of them can only be UTF-8.
    QList<LineJudgement> judged;
    QList<LineJudgement> neither;
    QList<LineJudgement> either;
    QList<LineJudgement> notUtf8;
    bool certainUtf8 = false;
    bool anyWindows1251 = false;
    int number = 1;
    for (qsizetype begin = marked ? 3 : 0; begin <= bytes.size(); ++number) {
        qsizetype end = bytes.indexOf('\n', begin);
        if (end < 0)
            end = bytes.size();
        LineJudgement line = judgeLine(bytes, begin, end);
        begin = end + 1;
        if (line.kind == LineKind::Ascii)
            continue;
        line.number = number;
        if (marked) {
            // The mark says UTF-8 for the whole file: a line that is not is damage, whatever it reads as otherwise.
            if (!line.wellFormed)
                notUtf8.append(line);
            else if (line.utf8.at >= 0)
                neither.append(line);
            continue;
        }
        switch (line.kind) {
        case LineKind::Neither:
            neither.append(line);
            break;
        case LineKind::Either:
            either.append(line);
            break;
        case LineKind::Utf8:
            certainUtf8 = true;
            break;
        case LineKind::Windows1251:
            anyWindows1251 = true;
            break;
        case LineKind::Ascii:
        case LineKind::Invisible:
            break;
        }
        judged.append(line);
    }
    const auto shown
        = [&](const QList<LineJudgement> &lines) { return linesRead(bytes, numbersOf(lines), windows1251); };
    if (!notUtf8.isEmpty()) {
        *message = damagedUtf8(path, numbersOf(notUtf8)) + readings(shown(notUtf8));
        return false;
    }
    // A line that reads as text in neither encoding is refused whatever the rest of the file says.
    if (!neither.isEmpty()) {
        *message = readsNeitherWay(path, numbersOf(neither))
            + readings(shown(neither), faultsOf(bytes, neither, windows1251));
        return false;
    }
    if (marked) {
        // The decoder drops the mark itself.
        *text = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)(bytes);
        return true;
    }
    // Well-formed UTF-8 text does not arise from windows-1251 by accident: lines that can only be UTF-8 decide the
    // lines that read as text both ways. Lines that can only be windows-1251 decide none: a UTF-8 line pasted into
    // their list may read as text both ways ("0,5 Р»" is no text, but "Г–KO" is).
    // A file with lines of both encodings for certain is no list of one with lines pasted in: nothing decides.
    bool eitherAsWindows1251 = false;
    if ((!certainUtf8 || anyWindows1251) && !either.isEmpty()) {
        if (reading == Reading::Judged) {
            const QList<DoubtLine> lines = shown(either);
            *message = readsBothWays(path, numbersOf(either)) + readings(lines);
            if (doubt)
                *doubt = lines;
            return false;
        }
        eitherAsWindows1251 = reading == Reading::Windows1251;
        logDebug(kGoodsLogTag, nullptr,
            QStringLiteral("goods file lines in doubt read as %1, the operator's choice: %2")
                .arg(eitherAsWindows1251 ? QStringLiteral("windows-1251") : QStringLiteral("UTF-8"), path));
    }
    const auto isWindows1251 = [&](const LineJudgement &line) {
        return line.kind == LineKind::Windows1251 || (line.kind == LineKind::Either && eitherAsWindows1251);
    };
    if (!anyWindows1251 && !eitherAsWindows1251) {
        *asWritten = true;
        return true;
    }
    if (std::all_of(judged.cbegin(), judged.cend(), isWindows1251)) {
        *text = windows1251->toUnicode(bytes);
        logDebug(kGoodsLogTag, nullptr, QStringLiteral("goods file read as windows-1251: ") + path);
        return true;
    }
    // Each line in its own encoding.
    text->clear();
    text->reserve(bytes.size());
    qsizetype from = 0;
    for (const LineJudgement &line : std::as_const(judged)) {
        *text += QString::fromUtf8(bytes.constData() + from, line.begin - from);
        const QByteArray written = QByteArray::fromRawData(bytes.constData() + line.begin, line.end - line.begin);
        *text += isWindows1251(line) ? windows1251->toUnicode(written) : QString::fromUtf8(written);
        from = line.end;
    }
    *text += QString::fromUtf8(bytes.constData() + from, bytes.size() - from);
    logDebug(kGoodsLogTag, nullptr, QStringLiteral("goods file read line by line in UTF-8 and windows-1251: ") + path);
    return true;
}
