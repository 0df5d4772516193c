#include "GoodsExporter.h"

#include "FileTexts.h"
#include "GoodsLogTag.h"
#include "XlsxSheet.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <functional>

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

constexpr XlsxSheet::CellFormat kTextCell = XlsxSheet::CellFormat::Text;

// The label prints the name in lines of this many characters; a "|" starts the next line.
constexpr qsizetype kScaleNameLineLength = 25;
// The scales take at most five characters as the PLU.
constexpr qsizetype kMaxScaleVendorCodeLength = 5;

const QByteArray kMassaKHeader
    = QByteArrayLiteral("PLU;TYPE;LABEL_NUMBER;BARCODE_NUMBER;BARCODE_PREFIX;PRICE;TARE;CODE;BEST_BEFORE;SHELF_LIFE;"
                        "CERTIFICATE;GROUP;CENTERING;NAME;CONTENT;INFO_TYPE;INFO\r\n");

const QStringList kGoodsTitles = {QStringLiteral("Штрихкод"), QStringLiteral("Наименование"), QStringLiteral("Цена"),
    QStringLiteral("Артикул"), QStringLiteral("Группа"), QStringLiteral("Тип"), QStringLiteral("Ед.изм."),
    QStringLiteral("Маркировка"), QStringLiteral("Страна"), QStringLiteral("Рейтинг"), QStringLiteral("НДС ставка"),
    QStringLiteral("Срок годности"), QStringLiteral("Макс.надб.,%"), QStringLiteral("Надб.поставщ.,%"),
    QStringLiteral("Масса нетто"), QStringLiteral("Отдел"), QStringLiteral("Примечание")};

const QStringList kScaleTitles = {QStringLiteral("ID"), QStringLiteral("Код"), QStringLiteral("Наименование"),
    QStringLiteral("Тип"), QStringLiteral("Цена"), QStringLiteral("Состав"), QStringLiteral("Срок  годности"),
    QStringLiteral("PLU/ Штрихкод")};

GoodsExportResult failed(const QString &operation, const QString &errorText, const QString &logDetail = QString())
{
    const QString detail = logDetail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(logDetail);
    logWarning(kGoodsLogTag, nullptr, QStringLiteral("%1 error: %2%3").arg(operation, errorText, detail));
    GoodsExportResult result;
    result.errorText = errorText;
    return result;
}

GoodsExportResult succeeded()
{
    GoodsExportResult result;
    result.ok = true;
    return result;
}

QString dateText(const QDateTime &value)
{
    return value.isValid() ? value.toString(kDateFormat) : QString();
}

QString priceText(double price)
{
    return QString::number(price, 'f', 2);
}

bool isWeighed(const Vorel::Goods &item)
{
    return item.fractionFlag() == Vorel::Goods::FractionWeighed;
}

// Empty when every byte reached the file, else the reason. A short write without a system error
// (the disk filled up halfway) still gets a reason the operator can read.
QString writeBytes(QFile &file, const QByteArray &bytes)
{
    const qint64 written = file.write(bytes);
    if (written == bytes.size() && file.flush())
        return QString();
    if (file.error() != QFileDevice::NoError)
        return Vorel::fileErrorText(file);
    return QStringLiteral("записано %1 байт из %2")
        .arg(QString::number(std::max<qint64>(written, 0)), QString::number(bytes.size()));
}

// The scale program reads its upload file as Windows-1251 whatever system wrote it. The locale
// cannot tell: the program sets its locale codec to UTF-8 at start-up, and Linux locales are UTF-8
// anyway. So the encoding is fixed here; a character that code page lacks becomes "?".
QTextCodec *scaleCodec()
{
    return QTextCodec::codecForName("Windows-1251");
}

// The scales split a line at ";", and the name is the only field the file quotes. The
// unquoted fields (the vendor code as PLU and code, the memo) get a blank for a line break, "," for
// ";" and "'" for a double quote, so no value can add a field or a line, whether or not the reader
// honours quotes. Quoting them instead would change the bytes of every ordinary memo and put quotes
// into the PLU, which must stay a bare number.
QString plainScaleField(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    return text;
}

// The quoted name (inner quotes doubled) cut into label lines of 25 characters joined by "|". A
// doubled quote counts as one piece that is never cut: a "|" between its halves would end the
// quoted field early.
QString scaleName(const QString &name)
{
    QStringList pieces {QStringLiteral("\"")};
    for (const QChar c : name) {
        if (c == QLatin1Char('"'))
            pieces << QStringLiteral("\"\"");
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            pieces << QStringLiteral(" ");
        else
            pieces << QString(c);
    }
    pieces << QStringLiteral("\"");

    QString text;
    qsizetype lineLength = 0;
    for (const QString &piece : std::as_const(pieces)) {
        if (lineLength >= kScaleNameLineLength) {
            text += QLatin1Char('|');
            lineLength = 0;
        }
        text += piece;
        lineLength += piece.size();
    }
    return text;
}

QString massaKLine(const Vorel::Goods &item, const QString &name)
{
    const QString code = plainScaleField(item.vendorCode());
    const QString memo = item.memo().isEmpty() ? QStringLiteral("0") : plainScaleField(item.memo());
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    const QStringList fields = {code, zero, one, one, QStringLiteral("22"), priceText(item.price()), zero, code,
        dateText(item.expDate()), zero, zero, zero, zero, name, memo, zero, zero};
    return fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

// Decides which weighed goods go to the scales and words each refusal, numbered by one count over
// both reasons. Expiry is checked first, so an expired item is refused once and never written.
class ScaleSelection
{
public:
    explicit ScaleSelection(const QDate &today)
        : m_today(today)
    {
    }

    const QDate &today() const { return m_today; }

    // shownName: how a vendor code refusal names the item.
    bool accept(const Vorel::Goods &item, const QString &shownName)
    {
        // An item that expires today is still sold today.
        if (item.expDate().isValid() && item.expDate().date() < m_today) {
            m_rejections += QStringLiteral("%1) %2 - срок годности просрочен %3\n")
                                .arg(QString::number(++m_rejected), item.name(), dateText(item.expDate()));
            return false;
        }
        const QString &code = item.vendorCode();
        if (code.isEmpty() || code.size() > kMaxScaleVendorCodeLength) {
            logWarning(kGoodsLogTag, nullptr,
                QStringLiteral("exportToMassaK goods: %1 %2 vendor code incorrect").arg(item.name(), code));
            m_rejections += QStringLiteral("%1) %2 %3 - слишком длинный артикул\n")
                                .arg(QString::number(++m_rejected), shownName, code);
            return false;
        }
        return true;
    }

    void addExported() { ++m_exported; }

    GoodsExportResult finish(const QString &operation, const QString &filePath) const
    {
        logInfo(kGoodsLogTag, nullptr,
            QStringLiteral("%1 file: %2 goods: %3 items exported, %4 incorrect")
                .arg(operation, filePath, QString::number(m_exported), QString::number(m_rejected)));
        GoodsExportResult result = succeeded();
        result.exportedCount = m_exported;
        result.rejectedCount = m_rejected;
        // Names go in after the numbers are filled, so a "%1" in a name stays as it is.
        result.summaryText
            = QStringLiteral("Экспорт товаров в файл весов Масса-К завершен.\nЭкспортировано: %1\nОтклонено: %2\n\n")
                  .arg(QString::number(m_exported), QString::number(m_rejected))
            + m_rejections;
        return result;
    }

private:
    QDate m_today;
    int m_exported = 0;
    int m_rejected = 0;
    QString m_rejections;
};

// Why a file cannot be written there now; empty when it can. Append leaves a file already there untouched,
// and a file made only to ask goes again.
QString writeRefusal(const QString &filePath)
{
    QFile file(filePath);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Vorel::fileErrorText(file);
    file.close();
    if (!existed)
        file.remove();
    return QString();
}

// The operator's reason for a workbook that was not saved; the library's own words, in English, are for the log.
QString sheetFailureText(const XlsxSheet &sheet, const QString &filePath)
{
    switch (sheet.failure()) {
    case XlsxSheet::Failure::Cell:
        if (sheet.failedRow() >= 0) {
            return QStringLiteral("значение не записано в ячейку (строка %1, столбец %2)")
                .arg(QString::number(sheet.failedRow() + 1), QString::number(sheet.failedColumn() + 1));
        }
        return QStringLiteral("ширину столбцов не удалось задать");
    case XlsxSheet::Failure::Save: {
        // The file could be written a moment ago: what the file system says now is the likeliest reason.
        const QString refusal = writeRefusal(filePath);
        return refusal.isEmpty() ? QStringLiteral("ошибка записи файла") : refusal;
    }
    case XlsxSheet::Failure::None:
    case XlsxSheet::Failure::Workbook:
    case XlsxSheet::Failure::Worksheet:
        break;
    }
    return QStringLiteral("книгу не удалось создать");
}

// Fills a one-sheet workbook and saves it; nothing is saved when a cell could not be written. A failure
// says "Ошибка сохранения файла", the file and the reason.
GoodsExportResult saveSheet(
    const QString &operation, const QString &filePath, const std::function<void(XlsxSheet &sheet)> &fill)
{
    const QString failure = QStringLiteral("Ошибка сохранения файла %1: %2");
    // The library writes the file only at the very end and then tells no more than "usually a permissions
    // error": the file is tried first, as the JSON export opens it, so that the operator reads the reason
    // (a closed or missing folder, a disk only for reading).
    const QString refusal = writeRefusal(filePath);
    if (!refusal.isEmpty())
        return failed(operation, failure.arg(filePath, refusal));

    XlsxSheet sheet(filePath);
    if (sheet.failure() == XlsxSheet::Failure::None)
        fill(sheet);
    if (sheet.save())
        return succeeded();
    return failed(operation, failure.arg(filePath, sheetFailureText(sheet, filePath)), sheet.failureReason());
}

void writeTitles(XlsxSheet &sheet, const QStringList &titles)
{
    for (int col = 0; col < titles.size(); ++col)
        sheet.writeText(0, col, titles.at(col));
}

// The first twelve columns (codes, names, kinds, the date) carry the text format, so that a barcode
// keeps its leading zeros when someone edits the sheet; the kinds stay numbers all the same.
void writeGoodsRow(XlsxSheet &sheet, int row, const Vorel::Goods &item)
{
    sheet.writeText(row, 0, item.barcode(), kTextCell);
    sheet.writeText(row, 1, item.name(), kTextCell);
    sheet.writeText(row, 2, priceText(item.price()), kTextCell);
    sheet.writeText(row, 3, item.vendorCode(), kTextCell);
    sheet.writeText(row, 4, item.salesGroup(), kTextCell);
    sheet.writeNumber(row, 5, item.fractionFlag(), kTextCell);
    sheet.writeText(row, 6, item.measure(), kTextCell);
    sheet.writeNumber(row, 7, item.markType(), kTextCell);
    sheet.writeText(row, 8, item.country(), kTextCell);
    sheet.writeNumber(row, 9, item.ratingFlag(), kTextCell);
    sheet.writeNumber(row, 10, item.vatRate(), kTextCell);
    sheet.writeText(row, 11, dateText(item.expDate()), kTextCell);
    sheet.writeNumber(row, 12, item.maximumMarkup());
    sheet.writeNumber(row, 13, item.supplierMarkup());
    sheet.writeNumber(row, 14, item.netto());
    sheet.writeNumber(row, 15, item.departament());
    sheet.writeText(row, 16, item.memo());
}

QString daysToExpiryText(const QDate &today, const QDateTime &expDate)
{
    return QString::number(expDate.isValid() ? today.daysTo(expDate.date()) : 0);
}

} // namespace

QList<Vorel::Goods> GoodsExporter::chosenGoods(const QList<Vorel::Goods> &rows, QList<int> markedRows)
{
    if (markedRows.isEmpty())
        return rows;
    std::sort(markedRows.begin(), markedRows.end());
    QList<Vorel::Goods> goods;
    goods.reserve(markedRows.size());
    for (int row : std::as_const(markedRows)) {
        if (row >= 0 && row < rows.size())
            goods.append(rows.at(row));
    }
    return goods;
}

GoodsExportResult GoodsExporter::exportToJson(const QList<Vorel::Goods> &goods, const QString &filePath)
{
    const QString operation = QStringLiteral("exportToJson");
    QJsonArray array;
    for (const Vorel::Goods &item : goods) {
        QJsonObject json = item.toJson(false);
        // Keys of the server's storage: a file loaded into another base must not bring them along.
        json.remove(QStringLiteral("_id"));
        json.remove(QStringLiteral("Modified"));
        array.append(json);
    }
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);

    QFile file(filePath);
    // NewOnly creates the file or fails in one step, so an existing file is never touched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(
            operation, QStringLiteral("Ошибка открытия файла %1: %2").arg(filePath, Vorel::fileErrorText(file)));
    const QString writeError = writeBytes(file, text);
    if (!writeError.isEmpty()) {
        // The file is ours, created above: half a JSON array is of no use to anyone.
        file.close();
        file.remove();
        return failed(operation, QStringLiteral("Ошибка записи в файл %1: %2").arg(filePath, writeError));
    }
    file.close();
    logInfo(kGoodsLogTag, nullptr,
        QStringLiteral("%1 file: %2 goods: %3").arg(operation, filePath, QString::number(goods.size())));
    return succeeded();
}

GoodsExportResult GoodsExporter::exportToXlsx(const QList<Vorel::Goods> &goods, const QString &filePath)
{
    const QString operation = QStringLiteral("exportToXlsx");
    const GoodsExportResult saved = saveSheet(operation, filePath, [&goods](XlsxSheet &sheet) {
        writeTitles(sheet, kGoodsTitles);
        for (int i = 0; i < goods.size(); ++i)
            writeGoodsRow(sheet, i + 1, goods.at(i));
    });
    if (!saved.ok)
        return saved;
    logInfo(kGoodsLogTag, nullptr,
        QStringLiteral("%1 file: %2 goods: %3").arg(operation, filePath, QString::number(goods.size())));
    return succeeded();
}

GoodsExportResult GoodsExporter::exportToMassaK(const QList<Vorel::Goods> &goods, const QString &filePath)
{
    const QString operation = QStringLiteral("exportToMassaK");
    QTextCodec *codec = scaleCodec();
    if (!codec) {
        return failed(
            operation, QStringLiteral("Ошибка создания файла %1: %2").arg(filePath, QStringLiteral("нет кодировки")));
    }
    // The scale program loads the whole file: an old one goes first, nothing of it may stay.
    QFile file(filePath);
    if (file.exists())
        file.remove();
    // Unbuffered, so that a short write shows at the line that failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return failed(
            operation, QStringLiteral("Ошибка создания файла %1: %2").arg(filePath, Vorel::fileErrorText(file)));

    ScaleSelection selection(QDate::currentDate());
    QString writeError = writeBytes(file, kMassaKHeader);
    for (qsizetype i = 0; i < goods.size() && writeError.isEmpty(); ++i) {
        const Vorel::Goods &item = goods.at(i);
        if (!isWeighed(item))
            continue;
        const QString name = scaleName(item.name());
        if (!selection.accept(item, name))
            continue;
        writeError = writeBytes(file, codec->fromUnicode(massaKLine(item, name)));
        if (writeError.isEmpty())
            selection.addExported();
    }
    if (!writeError.isEmpty()) {
        // A cut file would load part of the goods into the scales without anyone noticing.
        file.close();
        file.remove();
        return failed(operation, QStringLiteral("Ошибка записи в файл файла %1: %2").arg(filePath, writeError));
    }
    file.close();
    return selection.finish(operation, filePath);
}

GoodsExportResult GoodsExporter::exportToMassaKXlsx(const QList<Vorel::Goods> &goods, const QString &filePath)
{
    const QString operation = QStringLiteral("exportToMassaKXlsx");
    ScaleSelection selection(QDate::currentDate());
    const GoodsExportResult saved = saveSheet(operation, filePath, [&goods, &selection](XlsxSheet &sheet) {
        writeTitles(sheet, kScaleTitles);
        int row = 1;
        for (const Vorel::Goods &item : goods) {
            if (!isWeighed(item) || !selection.accept(item, item.name()))
                continue;
            const QString &code = item.vendorCode();
            const QStringList cells = {code, code, item.name(), QStringLiteral("0"), priceText(item.price()),
                item.memo(), daysToExpiryText(selection.today(), item.expDate()), code};
            for (int col = 0; col < cells.size(); ++col)
                sheet.writeText(row, col, cells.at(col), kTextCell);
            ++row;
            selection.addExported();
        }
    });
    if (!saved.ok)
        return saved;
    return selection.finish(operation, filePath);
}
