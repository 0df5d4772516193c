#include "PrintHelper.h"

#include "voreldebug.h"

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
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QUrl>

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
    document.setHtml(htmlContent);
    document.setPageSize(QSizeF(printer.width() * kCssPixelsPerInch / printer.logicalDpiX(),
        printer.height() * kCssPixelsPerInch / printer.logicalDpiY()));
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

bool PrintHelper::printHtml(const QString &htmlContent)
{
    if (QPrinterInfo::defaultPrinter().isNull()) {
        logWarning(kLogTag, this, QStringLiteral("printHtml error: no default printer"));
        return false;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    // Without a printer Qt quietly switches to PDF output; that must not pass for printing.
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid()) {
        logWarning(kLogTag, this, QStringLiteral("printHtml error: default printer unusable"));
        return false;
    }
    printHtmlOn(printer, htmlContent);
    if (printer.printerState() == QPrinter::Error) {
        logWarning(kLogTag, this, QStringLiteral("printHtml error: printer %1 failed").arg(printer.printerName()));
        return false;
    }
    logDebug(kLogTag, this, QStringLiteral("printHtml %1").arg(printer.printerName()));
    return true;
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
