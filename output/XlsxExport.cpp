#include "XlsxExport.h"

#include "XlsxSheet.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

namespace {
const QString kLogTag = QStringLiteral("XLSX_EXP");

// A spreadsheet keeps 15 significant digits; a longer whole number (a code, an id) would lose its
// last digits as a number, so it goes in as its text.
constexpr qulonglong kMaxExactInteger = 999999999999999ULL;

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long: {
        const qlonglong number = value.toLongLong();
        return number >= -qlonglong(kMaxExactInteger) && number <= qlonglong(kMaxExactInteger);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return value.toULongLong() <= kMaxExactInteger;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A cell holds at most 32,767 characters. This export is a picture of a table for reading, so one
// long text (a note, a description) keeps what fits rather than costing the whole workbook; the cut is
// logged.
void writeText(XlsxSheet &sheet, int row, int col, const QString &text)
{
    const QString kept = XlsxSheet::fittingText(text);
    if (kept.size() == text.size()) {
        sheet.writeText(row, col, text);
        return;
    }
    logWarning(kLogTag, nullptr,
        QStringLiteral("writeTableModelToXlsx cell (%1, %2) cut from %3 to %4 characters")
            .arg(QString::number(row + 1), QString::number(col + 1), QString::number(text.size()),
                QString::number(kept.size())));
    sheet.writeText(row, col, kept);
}

// The column is as wide as the text the model shows; a NaN or an infinity goes in as that text.
void writeValue(XlsxSheet &sheet, int row, int col, const QVariant &value)
{
    if (!value.isValid())
        return;
    if (isNumber(value))
        sheet.writeNumber(row, col, value.toDouble(), value.toString());
    else
        writeText(sheet, row, col, value.toString());
}

QString failureText(const XlsxSheet &sheet, const QString &filePath)
{
    switch (sheet.failure()) {
    case XlsxSheet::Failure::Workbook:
        return QStringLiteral("writeTableModelToXlsx error: не удалось создать книгу %1").arg(filePath);
    case XlsxSheet::Failure::Worksheet:
        return QStringLiteral("writeTableModelToXlsx error: не удалось создать лист %1").arg(filePath);
    case XlsxSheet::Failure::Cell:
        return QStringLiteral("writeTableModelToXlsx error: ячейка (%1, %2) не записана: %3")
            .arg(QString::number(sheet.failedRow() + 1), QString::number(sheet.failedColumn() + 1),
                sheet.failureReason());
    case XlsxSheet::Failure::None:
    case XlsxSheet::Failure::Save:
        break;
    }
    return QStringLiteral("writeTableModelToXlsx error: файл %1 не сохранен: %2").arg(filePath, sheet.failureReason());
}

bool fail(QString *errorText, const QString &message)
{
    logWarning(kLogTag, nullptr, message);
    if (errorText)
        *errorText = message;
    return false;
}
}

bool writeTableModelToXlsx(const QAbstractItemModel *model, const QString &title, const QString &subtitle,
    const QString &filePath, QString *errorText)
{
    if (errorText)
        errorText->clear();
    if (!model)
        return fail(errorText, QStringLiteral("writeTableModelToXlsx error: нет таблицы для выгрузки"));

    XlsxSheet sheet(filePath);
    if (sheet.failure() != XlsxSheet::Failure::None)
        return fail(errorText, failureText(sheet, filePath));

    const int rowCount = model->rowCount(QModelIndex());
    const int columnCount = model->columnCount(QModelIndex());

    writeText(sheet, 0, 0, title);
    int headerRow = 1;
    if (!subtitle.isEmpty()) {
        writeText(sheet, 1, 0, subtitle);
        headerRow = 2;
    }
    for (int col = 0; col < columnCount; ++col)
        writeValue(sheet, headerRow, col, model->headerData(col, Qt::Horizontal, Qt::DisplayRole));
    for (int row = 0; row < rowCount && sheet.failure() == XlsxSheet::Failure::None; ++row) {
        for (int col = 0; col < columnCount; ++col)
            writeValue(
                sheet, headerRow + 1 + row, col, model->data(model->index(row, col, QModelIndex()), Qt::DisplayRole));
    }

    // A cell that could not be written would leave a file that silently lacks data: save nothing.
    if (!sheet.save())
        return fail(errorText, failureText(sheet, filePath));
    logDebug(kLogTag, nullptr,
        QStringLiteral("writeTableModelToXlsx saved rows:%1 file:%2").arg(QString::number(rowCount), filePath));
    return true;
}

bool exportTableModelToXlsx(const QAbstractItemModel *model, const QString &title, const QString &subtitle,
    QString *errorText, QString *savedPath)
{
    if (errorText)
        errorText->clear();
    const QString documents = Vorel::getDocumentsFolder();
    if (documents.isEmpty()) {
        return fail(errorText,
            QStringLiteral("exportTableModelToXlsx error: нет папки документов %1")
                .arg(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    }
    const QString filePath = QDir::toNativeSeparators(QDir(documents).filePath(title + QStringLiteral(".xlsx")));
    if (!writeTableModelToXlsx(model, title, subtitle, filePath, errorText))
        return false;
    if (savedPath)
        *savedPath = filePath;
    QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
    return true;
}
