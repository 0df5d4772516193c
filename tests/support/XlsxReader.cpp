/*
 * Reads the first worksheet of an xlsx file by extracting its XML entries with "unzip -p" and
 * parsing them with QDomDocument. The shared strings and the style number formats are read first,
 * so that each cell can resolve its string index and style index against them. Column widths, the
 * row count and the presence of hyperlinks are gathered alongside the cells.
 */
#include "XlsxReader.h"

#include "TestWaits.h"

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace XlsxReader {

namespace {

QByteArray unzipEntry(const QString &file, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    // A timeout or a nonzero exit gives empty bytes, and the callers' setContent then fails on
    // them.
    if (!unzip.waitForFinished(TestWaits::limitMs()) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QStringList readSharedStrings(const QString &file)
{
    QStringList shared;
    QDomDocument doc;
    const QByteArray xml = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"));
    // Without shared strings the list stays empty, so string cells later resolve to empty text
    // through value().
    if (xml.isEmpty() || !doc.setContent(xml))
        return shared;
    // Decoded as a spreadsheet program shows them: "_xHHHH_" stands for the character HHHH.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("si"));
    for (int i = 0; i < items.size(); ++i) {
        // text() joins the text of every run inside the item, so rich text comes back as one plain
        // string.
        const QString stored = items.at(i).toElement().text();
        QString shown;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = escape.globalMatch(stored); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            shown += QStringView(stored).mid(from, match.capturedStart() - from);
            // For example, "_x0041_" becomes "A". Text between the matches is copied as it stands.
            shown += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
            from = match.capturedEnd();
        }
        shown += QStringView(stored).mid(from);
        shared << shown;
    }
    return shared;
}

// The format code of each cell style, by style index.
QStringList readStyleFormats(const QString &file)
{
    QDomDocument doc;
    if (!doc.setContent(unzipEntry(file, QStringLiteral("xl/styles.xml"))))
        return {};
    // Ids 0 and 49 are built into the format and are not listed among numFmt. A custom numFmt with
    // the same id replaces them.
    QMap<int, QString> codes {{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
    const QDomNodeList numFmts = doc.elementsByTagName(QStringLiteral("numFmt"));
    for (int i = 0; i < numFmts.size(); ++i) {
        const QDomElement numFmt = numFmts.at(i).toElement();
        codes.insert(
            numFmt.attribute(QStringLiteral("numFmtId")).toInt(), numFmt.attribute(QStringLiteral("formatCode")));
    }
    QStringList formats;
    // The position in this list is the style index that cells name in their "s" attribute. An
    // unknown numFmtId shows as "?".
    const QDomElement cellXfs = doc.elementsByTagName(QStringLiteral("cellXfs")).at(0).toElement();
    for (QDomElement xf = cellXfs.firstChildElement(QStringLiteral("xf")); !xf.isNull();
         xf = xf.nextSiblingElement(QStringLiteral("xf")))
        formats << codes.value(xf.attribute(QStringLiteral("numFmtId")).toInt(), QStringLiteral("?"));
    return formats;
}

} // namespace

Sheet readSheet(const QString &file)
{
    Sheet sheet;
    const QStringList shared = readSharedStrings(file);
    const QStringList formats = readStyleFormats(file);

    QDomDocument sheetDoc;
    if (!sheetDoc.setContent(unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"))))
        return sheet;
    sheet.hasHyperlinks = !sheetDoc.elementsByTagName(QStringLiteral("hyperlinks")).isEmpty();
    // This counts the row elements present, not the highest row number.
    sheet.rowCount = sheetDoc.elementsByTagName(QStringLiteral("row")).size();
    const QDomNodeList cols = sheetDoc.elementsByTagName(QStringLiteral("col"));
    for (int i = 0; i < cols.size(); ++i) {
        const QDomElement col = cols.at(i).toElement();
        // A col element covers a range: min 2, max 4 and width 12 give columns 2 to 4 a width of
        // 12.
        for (int c = col.attribute("min").toInt(); c <= col.attribute("max").toInt(); ++c)
            sheet.widths[c] = col.attribute("width").toDouble();
    }
    const QDomNodeList cells = sheetDoc.elementsByTagName(QStringLiteral("c"));
    for (int i = 0; i < cells.size(); ++i) {
        const QDomElement c = cells.at(i).toElement();
        Cell cell;
        const QString v = c.firstChildElement(QStringLiteral("v")).text();
        // A formula takes precedence over everything else, and the value kept is the formula text
        // rather than its cached result.
        if (!c.firstChildElement(QStringLiteral("f")).isNull()) {
            cell.type = QStringLiteral("f");
            cell.value = c.firstChildElement(QStringLiteral("f")).text();
        } else if (c.attribute(QStringLiteral("t")) == QLatin1String("s")) {
            cell.type = QStringLiteral("s");
            // Here v is an index into the shared strings, and an index out of range gives empty
            // text.
            cell.value = shared.value(v.toInt());
        } else {
            cell.type = QStringLiteral("n");
            cell.value = v;
        }
        // Without an "s" attribute the cell uses style 0.
        cell.numberFormat = formats.value(c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt());
        // Cells are keyed by their reference, such as "B3".
        sheet.cells.insert(c.attribute(QStringLiteral("r")), cell);
    }
    return sheet;
}

double storedWidth(int characters)
{
    // This is the width the file stores for a column meant to hold this many characters. For
    // example, 10 characters give (70 + 5) / 7.0, about 10.714.
    return (characters * 7 + 5) / 7.0;
}

} // namespace XlsxReader
