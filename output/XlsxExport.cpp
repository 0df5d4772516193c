#include "XlsxExport.h"

#include "voreldebug.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const QString kLogTag = QStringLiteral("XLSX_EXP");

// Excel refuses wider columns.
constexpr double kMaxColumnWidth = 255.0;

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
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // A NaN or an infinity has no spreadsheet form: it goes in as the text Qt shows for it.
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

class SheetWriter
{
public:
    explicit SheetWriter(lxw_worksheet *sheet)
        : m_sheet(sheet)
    {
    }

    // Text always goes through the string writer: a text beginning with "=" or looking like a
    // link stays the text the model shows, never a formula or a hyperlink.
    void write(int row, int col, const QVariant &value)
    {
        if (m_error != LXW_NO_ERROR || !value.isValid())
            return;
        const QString text = value.toString();
        lxw_error result;
        if (isNumber(value))
            result = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value.toDouble(), nullptr);
        else
            result
                = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr);
        if (result != LXW_NO_ERROR) {
            m_error = result;
            m_errorRow = row;
            m_errorCol = col;
            return;
        }
        if (size_t(col) >= m_widths.size())
            m_widths.resize(size_t(col) + 1, 0);
        m_widths[size_t(col)] = std::max(m_widths[size_t(col)], int(text.length()));
    }

    // libxlsxwriter 1.1.4 has no automatic sizing: each column gets its longest text plus one.
    bool applyWidths()
    {
        for (size_t col = 0; col < m_widths.size() && m_error == LXW_NO_ERROR; ++col) {
            if (m_widths[col] == 0)
                continue;
            const double width = std::min(kMaxColumnWidth, double(m_widths[col] + 1));
            m_error = worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr);
        }
        return m_error == LXW_NO_ERROR;
    }

    lxw_error error() const { return m_error; }
    int errorRow() const { return m_errorRow; }
    int errorCol() const { return m_errorCol; }

private:
    lxw_worksheet *m_sheet;
    std::vector<int> m_widths;
    lxw_error m_error = LXW_NO_ERROR;
    int m_errorRow = -1;
    int m_errorCol = -1;
};

QByteArray encodedFileName(const QString &filePath)
{
#ifdef Q_OS_WIN
    // libxlsxwriter turns UTF-8 names into wide ones for the Windows file functions.
    return filePath.toUtf8();
#else
    return QFile::encodeName(filePath);
#endif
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

    lxw_workbook *workbook = workbook_new(encodedFileName(filePath).constData());
    if (!workbook)
        return fail(
            errorText, QStringLiteral("writeTableModelToXlsx error: не удалось создать книгу %1").arg(filePath));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        lxw_workbook_free(workbook);
        return fail(errorText, QStringLiteral("writeTableModelToXlsx error: не удалось создать лист %1").arg(filePath));
    }

    const int rowCount = model->rowCount(QModelIndex());
    const int columnCount = model->columnCount(QModelIndex());

    SheetWriter writer(sheet);
    writer.write(0, 0, title);
    int headerRow = 1;
    if (!subtitle.isEmpty()) {
        writer.write(1, 0, subtitle);
        headerRow = 2;
    }
    for (int col = 0; col < columnCount; ++col)
        writer.write(headerRow, col, model->headerData(col, Qt::Horizontal, Qt::DisplayRole));
    for (int row = 0; row < rowCount && writer.error() == LXW_NO_ERROR; ++row) {
        for (int col = 0; col < columnCount; ++col)
            writer.write(headerRow + 1 + row, col, model->data(model->index(row, col, QModelIndex()), Qt::DisplayRole));
    }

    // A cell that could not be written would leave a file that silently lacks data: save nothing.
    if (!writer.applyWidths()) {
        const QString reason = QString::fromUtf8(lxw_strerror(writer.error()));
        lxw_workbook_free(workbook);
        return fail(errorText,
            QStringLiteral("writeTableModelToXlsx error: ячейка (%1, %2) не записана: %3")
                .arg(QString::number(writer.errorRow() + 1), QString::number(writer.errorCol() + 1), reason));
    }

    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        return fail(errorText,
            QStringLiteral("writeTableModelToXlsx error: файл %1 не сохранен: %2")
                .arg(filePath, QString::fromUtf8(lxw_strerror(result))));
    }
    logDebug(kLogTag, nullptr,
        QStringLiteral("writeTableModelToXlsx saved rows:%1 file:%2").arg(QString::number(rowCount), filePath));
    return true;
}

bool exportTableModelToXlsx(
    const QAbstractItemModel *model, const QString &title, const QString &subtitle, QString *errorText)
{
    if (errorText)
        errorText->clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return fail(errorText, QStringLiteral("exportTableModelToXlsx error: не найдена папка документов"));
    if (!QDir().mkpath(documents)) {
        return fail(
            errorText, QStringLiteral("exportTableModelToXlsx error: не удалось создать папку %1").arg(documents));
    }
    const QString filePath = QDir::toNativeSeparators(QDir(documents).filePath(title + QStringLiteral(".xlsx")));
    if (!writeTableModelToXlsx(model, title, subtitle, filePath, errorText))
        return false;
    QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
    return true;
}
