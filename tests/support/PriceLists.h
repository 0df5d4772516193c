#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QtEndian>

// Header only: price lists as shops and suppliers write them (tests/catalogs/data/price-lists), and the
// damage a list meets on its way, for the reader, the goods tab and the watched folder alike.
namespace PriceLists {

/** A price list from tests/catalogs/data/price-lists as its bytes; empty when it cannot be read. */
inline QByteArray read(const QString &name)
{
    QFile file(QStringLiteral(VR_SOURCE_DIR "/tests/catalogs/data/price-lists/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** bytes with inserted as its line number line (from 1), ended as the list's lines are. */
inline QByteArray withLine(QByteArray bytes, int line, const QByteArray &inserted)
{
    qsizetype at = 0;
    for (int passed = 1; passed < line && at >= 0; ++passed) {
        at = bytes.indexOf('\n', at);
        at = at < 0 ? -1 : at + 1;
    }
    if (at < 0)
        return {};
    const QByteArray end = bytes.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    return bytes.insert(at, inserted + end);
}

/**
 * dairy-1251.csv with line 152 pasted in UTF-8 for the demo server's milk (4810000000017), "Простокваша 3,2%
 * 0,5 л": read whole as windows-1251, that goods item would be saved as "РџСЂРѕСЃС‚РѕРєРІР°С€Р°…".
 */
inline QByteArray windows1251WithUtf8Line()
{
    return withLine(read(QStringLiteral("dairy-1251.csv")), 152, "4810000000017;Простокваша 3,2% 0,5 л;1.20");
}

/**
 * coffee-utf8.csv with line 120 pasted in windows-1251 for the demo server's milk, "Простокваша «Домашняя»
 * ультрапастеризованная 3,2% 0,5 л": its strays outnumber the list's few UTF-8 sequences.
 */
inline QByteArray utf8WithWindows1251Line()
{
    return withLine(read(QStringLiteral("coffee-utf8.csv")), 120,
        "4810000000017;\xcf\xf0\xee\xf1\xf2\xee\xea\xe2\xe0\xf8\xe0 \xab\xc4\xee\xec\xe0\xf8\xed\xff\xff\xbb "
        "\xf3\xeb\xfc\xf2\xf0\xe0\xef\xe0\xf1\xf2\xe5\xf0\xe8\xe7\xee\xe2\xe0\xed\xed\xe0\xff 3,2% 0,5 \xeb;1.20");
}

/**
 * text as a UTF-16 or UTF-32 file with its byte-order mark, unit by unit: a lone surrogate is written as
 * it stands, as a damaged file holds it.
 */
inline QByteArray wide(const QString &text, QStringConverter::Encoding encoding)
{
    const bool utf32 = encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE;
    const bool bigEndian = encoding == QStringConverter::Utf16BE || encoding == QStringConverter::Utf32BE;
    QByteArray bytes;
    const auto append = [&](char32_t unit) {
        char data[4];
        if (utf32 && bigEndian)
            qToBigEndian<quint32>(unit, data);
        else if (utf32)
            qToLittleEndian<quint32>(unit, data);
        else if (bigEndian)
            qToBigEndian<quint16>(quint16(unit), data);
        else
            qToLittleEndian<quint16>(quint16(unit), data);
        bytes.append(data, utf32 ? 4 : 2);
    };
    append(0xFEFF);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        if (utf32 && unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            append(QChar::surrogateToUcs4(unit, text.at(at + 1)));
            ++at;
        } else {
            append(unit.unicode());
        }
    }
    return bytes;
}

} // namespace PriceLists
