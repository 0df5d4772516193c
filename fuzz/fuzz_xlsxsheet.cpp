// The spreadsheet writer: cells of any text or number, in any format, written to a sheet and saved.
// The input is a run of cells, each [kind] [row] [column] then a length and the text's bytes (UTF-8,
// or UTF-16 that may hold half a surrogate pair), or the 8 bytes of a double; some cells go to the far
// edge of the sheet, where writing may fail.
//
// Properties: a failed save leaves no file and says why; a saved file is a zip whose entries all
// unpack with their checksums and whose XML parts all parse; every cell reads back as written,
// texts without the characters XML cannot hold.

#include "FuzzSupport.h"
#include "XlsxSheet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>

#include <zlib.h>

namespace {

struct Written
{
    bool isText = true;
    QString text;
    double number = 0;
};

QString cellName(int row, int col)
{
    QString letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (n - 1) % 26)));
    return letters + QString::number(row + 1);
}

/** The text as a sheet can hold it: XML 1.0 has no form for the other characters, nor for half a surrogate pair. */
QString xmlCharacters(const QString &text)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += text.mid(i, 2);
            ++i;
            continue;
        }
        const bool allowed
            = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            kept += QChar(u);
    }
    return kept;
}

quint32 le(const QByteArray &bytes, qsizetype at, int width)
{
    if (at < 0 || at + width > bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

/** The entries of a zip file by name, unpacked and checked against their CRC; fails the run when it cannot. */
QHash<QString, QByteArray> unzip(const QByteArray &zip)
{
    const QByteArray endMark("PK\x05\x06", 4);
    const qsizetype end = zip.lastIndexOf(endMark);
    if (end < 0 || end + 22 > zip.size())
        VrFuzz::fail("the saved file is no zip", QString::number(zip.size()));
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = qsizetype(le(zip, end + 16, 4));
    QHash<QString, QByteArray> entries;
    for (quint32 i = 0; i < count; ++i) {
        if (le(zip, at, 4) != 0x02014b50)
            VrFuzz::fail("a broken central directory of the zip", QString::number(at));
        const quint32 method = le(zip, at + 10, 2);
        const quint32 crc = le(zip, at + 16, 4);
        const quint32 packedSize = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extraLength = le(zip, at + 30, 2);
        const quint32 commentLength = le(zip, at + 32, 2);
        const qsizetype local = qsizetype(le(zip, at + 42, 4));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;

        if (le(zip, local, 4) != 0x04034b50)
            VrFuzz::fail("a broken local header in the zip", name);
        const qsizetype dataAt = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (dataAt + qsizetype(packedSize) > zip.size())
            VrFuzz::fail("a zip entry runs past the end of the file", name);
        QByteArray content;
        if (method == 0) {
            content = zip.mid(dataAt, packedSize);
        } else if (method == 8) {
            content.resize(qsizetype(size));
            z_stream stream {};
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                VrFuzz::fail("no inflater", name);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + dataAt));
            stream.avail_in = packedSize;
            stream.next_out = reinterpret_cast<Bytef *>(content.data());
            stream.avail_out = size;
            const int result = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            if (result != Z_STREAM_END || stream.total_out != size)
                VrFuzz::fail("a zip entry does not unpack", name);
        } else {
            VrFuzz::fail("a zip entry of an unknown method", name);
        }
        if (crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc)
            VrFuzz::fail("a zip entry fails its checksum", name);
        entries.insert(name, content);
    }
    return entries;
}

void checkXml(const QString &name, const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        VrFuzz::fail("a part of the workbook is no well-formed XML",
            name + QStringLiteral(": ") + reader.errorString() + QLatin1Char('\n') + QString::fromUtf8(xml.left(3000)));
}

/**
 * The text a spreadsheet program shows for a stored one: "_xHHHH_" stands for the character of that
 * code, which is how a sheet stores characters such as a carriage return.
 */
QString shownText(const QString &stored)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString shown;
    qsizetype copied = 0;
    for (auto it = escape.globalMatch(stored); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += QStringView(stored).mid(copied, match.capturedStart() - copied);
        shown += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        copied = match.capturedEnd();
    }
    shown += QStringView(stored).mid(copied);
    return shown;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si"))
            strings << QString();
        else if (reader.isStartElement() && reader.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += reader.readElementText();
    }
    return strings;
}

/** The cells of the sheet: the name, its "t" attribute and its value. */
struct SheetCell
{
    QString type;
    QString value;
};

QHash<QString, SheetCell> sheetCells(const QByteArray &xml)
{
    QHash<QString, SheetCell> cells;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("c")) {
            current = reader.attributes().value(QLatin1String("r")).toString();
            cells[current].type = reader.attributes().value(QLatin1String("t")).toString();
        } else if (reader.name() == QLatin1String("v") && !current.isEmpty()) {
            cells[current].value = reader.readElementText();
        }
    }
    return cells;
}

void checkCells(const QHash<QString, Written> &written, const QHash<QString, QByteArray> &entries)
{
    const QStringList strings = sharedStrings(entries.value(QStringLiteral("xl/sharedStrings.xml")));
    const QHash<QString, SheetCell> cells = sheetCells(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const SheetCell cell = cells.value(it.key());
        if (it->isText) {
            bool numeric = false;
            const int index = cell.value.toInt(&numeric);
            const QString read
                = cell.type == QLatin1String("s") && numeric ? shownText(strings.value(index)) : QString();
            if (cell.type != QLatin1String("s") || read != xmlCharacters(it->text))
                VrFuzz::fail("a text cell does not read back as written",
                    it.key() + QStringLiteral(" wrote [") + it->text + QStringLiteral("] read [") + read
                        + QStringLiteral("] type ") + cell.type);
        } else {
            bool numeric = false;
            const double read = cell.value.toDouble(&numeric);
            const double scale = qMax(std::fabs(read), std::fabs(it->number));
            if (!cell.type.isEmpty() || !numeric || std::fabs(read - it->number) > scale * 1e-15)
                VrFuzz::fail("a number cell does not read back as written",
                    it.key() + QStringLiteral(" wrote %1 read [%2]").arg(it->number, 0, 'g', 17).arg(cell.value));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    static const QString path = VrFuzz::writeInput(QStringLiteral("sheet.xlsx"), QByteArray());
    QFile::remove(path);

    QHash<QString, Written> written;
    bool saved = false;
    QString reason;
    {
        XlsxSheet sheet(path);
        size_t at = 0;
        auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        while (at < size) {
            const uint8_t kind = next();
            const auto format = XlsxSheet::CellFormat((kind >> 2) % 5);
            const bool far = (kind & 0xE0) == 0xE0;
            const int row = far ? 1048570 + next() % 10 : next() % 16;
            const int col = far ? 16380 + next() % 8 : next() % 8;
            Written cell;
            if (kind & 1) {
                const size_t length = qMin<size_t>(next(), size - at);
                // UTF-8, or raw UTF-16 units, which may hold half a surrogate pair.
                if (kind & 2)
                    cell.text = QString::fromUtf16(
                        reinterpret_cast<const char16_t *>(
                            QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(length & ~size_t(1)))
                                .constData()),
                        qsizetype(length / 2));
                else
                    cell.text = QString::fromUtf8(reinterpret_cast<const char *>(data + at), qsizetype(length));
                at += length;
                sheet.writeText(row, col, cell.text, format);
            } else {
                cell.isText = false;
                std::memset(&cell.number, 0, sizeof cell.number);
                const size_t length = qMin(sizeof cell.number, size - at);
                std::memcpy(&cell.number, data + at, length);
                at += length;
                if (kind & 2)
                    sheet.writeNumber(row, col, cell.number, format);
                else
                    sheet.writeNumber(row, col, cell.number, QStringLiteral("n/a"), format);
                if (!std::isfinite(cell.number)) {
                    cell.isText = true;
                    cell.text = kind & 2 ? QString::number(cell.number) : QStringLiteral("n/a");
                }
            }
            // An empty text makes no cell (libxlsxwriter skips a blank without a format): whatever was
            // there may stay, which no caller relies on either way.
            if (cell.isText && xmlCharacters(cell.text).isEmpty())
                written.remove(cellName(row, col));
            else
                written.insert(cellName(row, col), cell);
        }
        saved = sheet.save();
        reason = sheet.failureReason();
        if (saved != reason.isEmpty())
            VrFuzz::fail("save() and its failure reason disagree", reason);
    }

    QFile file(path);
    if (!saved) {
        if (file.exists())
            VrFuzz::fail("a failed save left a file", reason);
        return 0;
    }
    if (!file.open(QIODevice::ReadOnly))
        VrFuzz::fail("a saved workbook cannot be opened", path);
    const QHash<QString, QByteArray> entries = unzip(file.readAll());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".rels")))
            checkXml(it.key(), it.value());
    }
    if (!entries.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        VrFuzz::fail("the saved workbook has no sheet", QString::number(entries.size()));
    checkCells(written, entries);
    return 0;
}
