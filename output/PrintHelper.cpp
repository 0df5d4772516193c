#include "PrintHelper.h"

#include "voreldebug.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QUrl>

namespace {
const QString kLogTag = QStringLiteral("PrintHelpr");
}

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

    QTextDocument document;
    document.setHtml(htmlContent);
    document.print(&printer);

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
    QTextDocument document;
    document.setHtml(htmlContent);
    document.print(&printer);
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
