#include "XlsxSheet.h"

#include "WholeCharacters.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {
// Excel refuses wider columns.
constexpr double kMaxColumnWidth = 255.0;

QByteArray encodedFileName(const QString &filePath)
{
#ifdef Q_OS_WIN
    // libxlsxwriter turns UTF-8 names into wide ones for the Windows file functions.
    return filePath.toUtf8();
#else
    return QFile::encodeName(filePath);
#endif
}

bool xmlCanHold(char16_t unit)
{
    if (unit < 0x20)
        return unit == u'\t' || unit == u'\n' || unit == u'\r';
    return unit != 0xFFFE && unit != 0xFFFF;
}

// The workbook is XML 1.0, which has no place for most control characters, U+FFFE, U+FFFF or half a
// surrogate pair: one of them would make the whole file unreadable, and a NUL would end the cell's
// text early. They are dropped; the rest of the text stays.
QString xmlText(const QString &text)
{
    QString kept;
    const qsizetype size = text.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate() && xmlCanHold(c.unicode()))
            continue;
        if (kept.isNull())
            kept.reserve(size);
        kept.append(QStringView(text).mid(copied, i - copied));
        copied = i + 1;
    }
    if (copied == 0)
        return text;
    kept.append(QStringView(text).mid(copied));
    return kept;
}

// A spreadsheet program reads "_xHHHH_" in a cell as the character HHHH. Text that merely looks like
// that keeps its own letters when its underscore is written as the escape "_x005F_". libxlsxwriter
// writes a carriage return as "_x000D_", so "_xHHHH" before one becomes such a text in the file too.
QString withEscapedLookalikes(const QString &text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression lookalike(QStringLiteral("_(?=[xX][0-9A-Fa-f]{4}[_\\r])"));
    QString escaped = text;
    escaped.replace(lookalike, QStringLiteral("_x005F_"));
    return escaped;
}
} // namespace

struct XlsxSheet::Book
{
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *worksheet = nullptr;
    // Made on first use, one per kind: a format no cell uses would be of no use in the file.
    std::map<CellFormat, lxw_format *> formats;
    std::vector<qsizetype> widths;
    Failure failure = Failure::None;
    lxw_error error = LXW_NO_ERROR;
    int failedRow = -1;
    int failedColumn = -1;

    // False when writing has stopped, or when the cell's format cannot be made (no memory).
    bool startCell(CellFormat kind, int row, int col, lxw_format **cellFormat)
    {
        if (failure != Failure::None)
            return false;
        *cellFormat = nullptr;
        if (kind == CellFormat::General)
            return true;
        lxw_format *&made = formats[kind];
        if (!made) {
            made = workbook_add_format(workbook);
            if (!made) {
                check(LXW_ERROR_MEMORY_MALLOC_FAILED, row, col);
                return false;
            }
            format_set_num_format(made, numberFormat(kind));
        }
        *cellFormat = made;
        return true;
    }

    static const char *numberFormat(CellFormat kind)
    {
        switch (kind) {
        case CellFormat::Fixed1:
            return "0.0";
        case CellFormat::Fixed2:
            return "0.00";
        case CellFormat::Fixed3:
            return "0.000";
        default:
            return "@";
        }
    }

    // Records the first failing cell; later cells are not written, so no later error hides it.
    void check(lxw_error result, int row, int col)
    {
        if (result == LXW_NO_ERROR)
            return;
        failure = Failure::Cell;
        error = result;
        failedRow = row;
        failedColumn = col;
    }

    void widen(int col, qsizetype characters)
    {
        if (size_t(col) >= widths.size())
            widths.resize(size_t(col) + 1, 0);
        widths[size_t(col)] = std::max(widths[size_t(col)], characters);
    }

    // libxlsxwriter 1.1.4 cannot fit columns itself.
    bool fitColumns()
    {
        for (size_t col = 0; col < widths.size() && failure == Failure::None; ++col) {
            if (widths[col] == 0)
                continue;
            const double width = std::min(kMaxColumnWidth, double(widths[col] + 1));
            check(worksheet_set_column(worksheet, lxw_col_t(col), lxw_col_t(col), width, nullptr), -1, -1);
        }
        return failure == Failure::None;
    }

    void discard()
    {
        if (workbook)
            lxw_workbook_free(workbook);
        workbook = nullptr;
        worksheet = nullptr;
    }
};

XlsxSheet::XlsxSheet(const QString &filePath)
    : m_book(std::make_unique<Book>())
{
    m_book->workbook = workbook_new(encodedFileName(filePath).constData());
    if (!m_book->workbook) {
        m_book->failure = Failure::Workbook;
        return;
    }
    m_book->worksheet = workbook_add_worksheet(m_book->workbook, nullptr);
    if (!m_book->worksheet) {
        m_book->failure = Failure::Worksheet;
        m_book->discard();
    }
}

XlsxSheet::~XlsxSheet()
{
    m_book->discard();
}

void XlsxSheet::writeText(int row, int col, const QString &text, CellFormat format)
{
    lxw_format *cellFormat = nullptr;
    if (!m_book->startCell(format, row, col, &cellFormat))
        return;
    QString kept = xmlText(text);
    QString stored = withEscapedLookalikes(kept);
    // A longer text would make libxlsxwriter refuse the cell and with it the whole file: the text keeps
    // what fits, cut at a whole character.
    if (stored.size() > kMaxCellChars) {
        kept = xmlText(fittingText(text));
        stored = withEscapedLookalikes(kept);
    }
    m_book->check(worksheet_write_string(
                      m_book->worksheet, lxw_row_t(row), lxw_col_t(col), stored.toUtf8().constData(), cellFormat),
        row, col);
    m_book->widen(col, kept.size());
}

QString XlsxSheet::fittingText(const QString &text)
{
    const auto fits = [](const QString &part) { return withEscapedLookalikes(xmlText(part)).size() <= kMaxCellChars; };
    if (fits(text))
        return text;
    // The stored length only grows with the text, so the longest start that fits is found by halving.
    qsizetype low = 0;
    qsizetype high = qMin(text.size(), kMaxCellChars + 1);
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (fits(text.left(middle)))
            low = middle;
        else
            high = middle;
    }
    return leftWholeCharacters(text, low);
}

void XlsxSheet::writeNumber(int row, int col, double value, const QString &shownText, CellFormat format)
{
    if (!std::isfinite(value)) {
        writeText(row, col, shownText, format);
        return;
    }
    lxw_format *cellFormat = nullptr;
    if (!m_book->startCell(format, row, col, &cellFormat))
        return;
    // The library writes 16 significant digits, and the largest doubles round up to a number beyond any double
    // (1.797693134862316E+308), which no reader can take: they are written as the largest 16 digits hold, a
    // change within those 16 digits.
    constexpr double kLargestWritten = 1.797693134862315e308;
    m_book->check(worksheet_write_number(m_book->worksheet, lxw_row_t(row), lxw_col_t(col),
                      std::clamp(value, -kLargestWritten, kLargestWritten), cellFormat),
        row, col);
    m_book->widen(col, shownText.size());
}

void XlsxSheet::writeNumber(int row, int col, double value, CellFormat format)
{
    writeNumber(row, col, value, QString::number(value), format);
}

bool XlsxSheet::save()
{
    // Saved once already, or never started.
    if (!m_book->workbook)
        return false;
    if (m_book->failure != Failure::None || !m_book->fitColumns()) {
        m_book->discard();
        return false;
    }
    // workbook_close frees the workbook whatever it returns.
    const lxw_error result = workbook_close(m_book->workbook);
    m_book->workbook = nullptr;
    m_book->worksheet = nullptr;
    if (result != LXW_NO_ERROR) {
        m_book->failure = Failure::Save;
        m_book->error = result;
        return false;
    }
    return true;
}

XlsxSheet::Failure XlsxSheet::failure() const
{
    return m_book->failure;
}

QString XlsxSheet::failureReason() const
{
    switch (m_book->failure) {
    case Failure::None:
        return QString();
    case Failure::Workbook:
        return QStringLiteral("no workbook");
    case Failure::Worksheet:
        return QStringLiteral("no worksheet");
    case Failure::Cell:
    case Failure::Save:
        break;
    }
    return QString::fromUtf8(lxw_strerror(m_book->error));
}

int XlsxSheet::failedRow() const
{
    return m_book->failedRow;
}

int XlsxSheet::failedColumn() const
{
    return m_book->failedColumn;
}
