#include "PrintHelper.h"

#include "voreldebug.h"
#include "vorelutils.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString kLogTag = QStringLiteral("PrintHelpr");

// The HTML is written in CSS pixels, 1/96 inch on paper whatever the screen or the printer.
constexpr qreal kCssPixelsPerInch = 96.0;

QImage documentImage(QTextDocument *document, const QTextImageFormat &format)
{
    const QVariant data = document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    switch (data.typeId()) {
    case QMetaType::QImage:
        return data.value<QImage>();
    case QMetaType::QPixmap:
        return data.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(data.toByteArray());
    default:
        return {};
    }
}

/**
 * Draws the images of a printed document at the size the HTML gives them to a fraction of a pixel (the
 * built-in handler rounds it to whole pixels, which makes the modules of a code uneven dots on paper)
 * and without lossy compression (the PDF writer stores a picture as JPEG otherwise, blurring the edges).
 */
class PrintImageHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override
    {
        Q_UNUSED(position)
        const QTextImageFormat imageFormat = format.toImageFormat();
        const bool hasWidth = imageFormat.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = imageFormat.hasProperty(QTextFormat::ImageHeight);
        if (hasWidth && hasHeight)
            return QSizeF(imageFormat.width(), imageFormat.height());
        const QSizeF natural = documentImage(document, imageFormat).size();
        if (natural.isEmpty())
            return QSizeF(hasWidth ? imageFormat.width() : 0, hasHeight ? imageFormat.height() : 0);
        // One side given: the other keeps the picture's proportions.
        if (hasWidth)
            return QSizeF(imageFormat.width(), imageFormat.width() * natural.height() / natural.width());
        if (hasHeight)
            return QSizeF(imageFormat.height() * natural.width() / natural.height(), imageFormat.height());
        return natural;
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
        const QTextFormat &format) override
    {
        Q_UNUSED(position)
        const QImage image = documentImage(document, format.toImageFormat());
        if (image.isNull())
            return;
        painter->save();
        painter->setRenderHint(QPainter::LosslessImageRendering);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(rect, image);
        painter->restore();
    }
};

// Where a table row is on a laid-out document: from its border above its text to its border below.
struct RowSpan
{
    qreal top = 0;
    qreal bottom = 0;
};

RowSpan rowSpan(QTextDocument *document, QTextTable *table, int row)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QTextTableFormat tableFormat = table->format();
    const qreal edge = tableFormat.border() + tableFormat.cellSpacing();
    RowSpan span {std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest()};
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!cell.isValid() || cell.row() != row || cell.column() != column || cell.rowSpan() != 1)
            continue;
        const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
        const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
        span.top = std::min(span.top, first.top() - cellFormat.topPadding() - edge);
        span.bottom = std::max(span.bottom, last.bottom() + cellFormat.bottomPadding() + edge);
    }
    return span;
}

/**
 * The first row of a table, from fromRow on, that must start a page: one that a page break cuts though it
 * fits on a page, or one that the layout already put on a later page than the row before it. Rows spanned
 * by a cell of several rows are never taken apart. -1 when there is none.
 */
int firstRowToMove(QTextDocument *document, QTextTable *table, int fromRow)
{
    const qreal pageHeight = document->pageSize().height();
    const auto pageOf = [pageHeight](qreal y) { return int(std::floor(y / pageHeight)); };
    int previousBottomPage = -1;
    for (int row = 0; row < table->rows(); ++row) {
        bool spanned = false;
        for (int column = 0; column < table->columns() && !spanned; ++column)
            spanned = table->cellAt(row, column).rowSpan() != 1;
        const RowSpan span = spanned ? RowSpan {1, 0} : rowSpan(document, table, row);
        if (span.top > span.bottom) {
            previousBottomPage = -1;
            continue;
        }
        // Half a pixel each way keeps a row that just touches a page edge where it is.
        const int topPage = pageOf(span.top + 0.5);
        const int bottomPage = pageOf(span.bottom - 0.5);
        const int lastPage = previousBottomPage;
        previousBottomPage = bottomPage;
        if (row < fromRow)
            continue;
        // A row cut by a break has its lines moved down: it ends on a later page than it starts.
        if (topPage != bottomPage && span.bottom - span.top <= pageHeight)
            return row;
        // A break between two rows of one table drops the border under the upper row (with collapsed
        // borders it is drawn as the top border of the lower one, on the next page): the cutting line
        // under the last row of tags on the page would be missing. A table of its own on each page
        // draws both.
        if (lastPage >= 0 && topPage > lastPage)
            return row;
    }
    return -1;
}

/**
 * Moves every table row that a page break would cut to the top of the next page, so that a page holds
 * only whole rows (a row of price tags cut in two is two unusable halves). The rich-text layout keeps
 * only text lines whole: it would print the top lines of a row on one page and the rest on the next.
 * The table is split there in two, the second part starting a new page; each part keeps the table's
 * format and the cells theirs. A table is split as well where a break falls between two rows, so
 * that each page's rows have all their borders. A row taller than a page stays as it is.
 */
void keepTableRowsWhole(QTextDocument *document)
{
    // Each split moves at least one row, which bounds the work for any document. What lies before a
    // split stays where it is, so the search goes on from the table that moved, not from the top.
    int splitsLeft = document->characterCount();
    int scanFrom = 0;
    for (bool split = true; split && splitsLeft > 0; --splitsLeft) {
        split = false;
        const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
        for (QTextFrame *frame : frames) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table || table->firstPosition() < scanFrom || table->format().headerRowCount() > 0)
                continue;
            QTextTableFormat format = table->format();
            // A table that starts a page has nowhere better for its first row.
            const bool startsPage = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            const int row = firstRowToMove(document, table, startsPage ? 1 : 0);
            if (row < 0)
                continue;
            format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            if (row == 0) {
                // The whole table starts on the next page (and may need a cut there).
                table->setFormat(format);
                scanFrom = table->firstPosition();
                split = true;
                break;
            }
            const int rows = table->rows();
            QTextCursor selection(document);
            selection.setPosition(table->cellAt(row, 0).firstPosition());
            selection.setPosition(
                table->cellAt(rows - 1, table->columns() - 1).lastPosition(), QTextCursor::KeepAnchor);
            const QTextDocumentFragment tail(selection);

            QTextCursor after(document);
            after.setPosition(table->lastPosition() + 1);
            after.beginEditBlock();
            after.insertBlock();
            after.insertFragment(tail);
            table->removeRows(row, rows - row);
            after.endEditBlock();

            QTextTable *tailTable = nullptr;
            const QList<QTextFrame *> now = document->rootFrame()->childFrames();
            for (QTextFrame *next : now) {
                if (next->firstPosition() > table->lastPosition()) {
                    tailTable = qobject_cast<QTextTable *>(next);
                    break;
                }
            }
            if (!tailTable)
                return;
            // The second part has the original's width, borders and column widths, and any break after
            // it; the first part ends where the page does.
            tailTable->setFormat(format);
            QTextTableFormat headFormat = table->format();
            headFormat.setPageBreakPolicy(headFormat.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
            table->setFormat(headFormat);
            scanFrom = tailTable->firstPosition();
            split = true;
            break;
        }
    }
}

/**
 * Prints the HTML laid out on the printer's printable area measured in CSS pixels, so that every length
 * of the HTML (fonts, widths, images) comes out at its size on paper. Laid out on the printer itself, a
 * pixel would be one printer dot: 1/1200 inch in a PDF file.
 */
void printHtmlOn(QPrinter &printer, const QString &htmlContent)
{
    PrintImageHandler images;
    QTextDocument document;
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, &images);
    // Splitting tables for the pages need not be undoable.
    document.setUndoRedoEnabled(false);
    document.setHtml(htmlContent);
    document.setPageSize(QSizeF(printer.width() * kCssPixelsPerInch / printer.logicalDpiX(),
        printer.height() * kCssPixelsPerInch / printer.logicalDpiY()));
    keepTableRowsWhole(&document);
    document.print(&printer);
}

} // namespace

PrintHelper::PrintHelper(QObject *parent)
    : QObject(parent)
{
}

PrintHelper::~PrintHelper() = default;

QString PrintHelper::localPathFromText(const QString &fileName)
{
    // Only a real "file:" URL is taken apart. A plain path, even one with blanks, "#" or a drive
    // letter (which QUrl would read as a scheme), is used as it stands.
    if (fileName.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(fileName, QUrl::TolerantMode);
        if (url.isValid() && url.isLocalFile())
            return QDir::toNativeSeparators(url.toLocalFile());
    }
    return QDir::toNativeSeparators(fileName);
}

bool PrintHelper::printHtmlToPdf(const QString &htmlContent, const QString &fileName)
{
    const QString path = localPathFromText(fileName);
    // An empty output name would send the document to the default printer instead of a file.
    if (path.isEmpty()) {
        logWarning(kLogTag, this, QStringLiteral("printHtmlToPdf error: no file name in '%1'").arg(fileName));
        return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName() != path) {
        logWarning(kLogTag, this, QStringLiteral("printHtmlToPdf error: PDF output refused for %1").arg(path));
        return false;
    }

    // A file left exactly as it stood before was not written. The comparison is with the old file,
    // not with our clock: FAT drives keep times in 2-second steps and a network share stamps files
    // with its own clock, either of which can date a fresh file before the call began.
    const QFileInfo before(path);
    const bool existed = before.exists();
    const qint64 sizeBefore = existed ? before.size() : -1;
    const QDateTime modifiedBefore = existed ? before.lastModified() : QDateTime();

    printHtmlOn(printer, htmlContent);

    const QFileInfo written(path);
    const bool unchanged = existed && written.size() == sizeBefore && written.lastModified() == modifiedBefore;
    if (printer.printerState() == QPrinter::Error || !written.exists() || written.size() == 0 || unchanged) {
        logWarning(kLogTag, this, QStringLiteral("printHtmlToPdf error: file not written %1").arg(path));
        return false;
    }
    logDebug(kLogTag, this, QStringLiteral("printHtmlToPdf %1").arg(path));
    return true;
}

QString PrintHelper::getError() const
{
    return m_lastError;
}

bool PrintHelper::fail(const QString &errorText, const QString &logText)
{
    m_lastError = errorText;
    logWarning(kLogTag, this, logText);
    return false;
}

bool PrintHelper::printHtml(const QString &htmlContent)
{
    m_lastError.clear();
    if (QPrinterInfo::defaultPrinter().isNull()) {
        return fail(QStringLiteral("В системе не настроен принтер: установите принтер и выберите его принтером "
                                   "по умолчанию"),
            QStringLiteral("printHtml error: no default printer"));
    }
    QPrinter printer(QPrinter::ScreenResolution);
    // Without a printer Qt quietly switches to PDF output; that must not pass for printing.
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid()) {
        return fail(QStringLiteral("Принтер по умолчанию %1 недоступен").arg(printer.printerName()),
            QStringLiteral("printHtml error: default printer unusable"));
    }
    printHtmlOn(printer, htmlContent);
    if (printer.printerState() == QPrinter::Error) {
        return fail(QStringLiteral("Принтер %1 сообщил об ошибке печати").arg(printer.printerName()),
            QStringLiteral("printHtml error: printer %1 failed").arg(printer.printerName()));
    }
    logDebug(kLogTag, this, QStringLiteral("printHtml %1").arg(printer.printerName()));
    return true;
}

QString PrintHelper::saveFolderUrl() const
{
    const QString documents = Vorel::getDocumentsFolder();
    return QUrl::fromLocalFile(documents.isEmpty() ? QDir::homePath() : documents).toString();
}

namespace {
QString openFolderKey(const QString &kind)
{
    return QStringLiteral("OpenFolders/") + kind;
}
} // namespace

QString PrintHelper::openFolderUrl(const QString &kind) const
{
    const QString remembered = QSettings().value(openFolderKey(kind)).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return QUrl::fromLocalFile(remembered).toString();
    return saveFolderUrl();
}

void PrintHelper::rememberOpenFolder(const QString &kind, const QString &fileName)
{
    const QString path = localPathFromText(fileName);
    if (path.isEmpty() || kind.isEmpty())
        return;
    QSettings().setValue(openFolderKey(kind), QFileInfo(path).absolutePath());
}

QString PrintHelper::chosenFilePath(const QString &selected, const QString &folder, const QString &suffix) const
{
    const QString path = localPathFromText(selected);
    if (path.isEmpty())
        return {};
    // A name without its folder would otherwise land in the program's working folder, and the desktop
    // would be asked to open it relative to the screen's own address.
    const QString base = localPathFromText(folder);
    QString chosen = QDir::cleanPath(QDir(base.isEmpty() ? QDir::homePath() : base).absoluteFilePath(path));
    // Qt's dialog adds its default suffix only to a path with no dot anywhere in it, folders included
    // ("/home/ivan.petrov", "Отчет 01.02"). The file holds what the dialog saves whatever its name says,
    // so another suffix gets this one after it, as desktop programs do. A text naming a folder, not a
    // file, is left as it is.
    const QString name = QDir::fromNativeSeparators(path).section(QLatin1Char('/'), -1);
    const QString dotted = QLatin1Char('.') + suffix;
    if (!suffix.isEmpty() && !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !chosen.endsWith(dotted, Qt::CaseInsensitive))
        chosen += chosen.endsWith(QLatin1Char('.')) ? suffix : dotted;
    return QDir::toNativeSeparators(chosen);
}

QString PrintHelper::savedFileText(const QString &fileName) const
{
    return ::savedFileText(localPathFromText(fileName));
}

bool PrintHelper::openUrl(const QString &fileName)
{
    const QString path = localPathFromText(fileName);
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        logWarning(kLogTag, this, QStringLiteral("openUrl error: not opened %1").arg(path));
    return opened;
}

#include "PrintHelper.moc"
