/*
 * Reads PDF files back by running the poppler-utils tools pdftotext, pdfinfo and pdftoppm as child
 * processes through runTool, and parsing what they print. Each failure comes back as an empty or
 * -1 result rather than an error. The rasterised pages can be loaded and passed to inkBox and
 * gridLines, which both treat a grey level below 128 as ink.
 */
#include "PdfReader.h"

#include "TestWaits.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Runs a tool, its standard output going into output; false when it could not run or failed.
bool runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // Standard output is read only after the process ends. A tool that cannot be started also
    // makes waitForFinished return false.
    process.start(tool, arguments);
    // Pages rasterised at 600 dpi take a while on a loaded machine.
    if (!process.waitForFinished(TestWaits::limitMs()) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

} // namespace

QString pdfText(const QString &file)
{
    QString text;
    // The result of runTool is ignored here because text stays empty when the tool fails.
    runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")},
        &text);
    return text;
}

int pdfPages(const QString &file)
{
    QString info;
    runTool(QStringLiteral("pdfinfo"), {file}, &info);
    // For example, a line "Pages:          3" gives 3. Empty output from a failed pdfinfo has no
    // match and gives -1.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList pdfPagePictures(const QString &file, int dpi, const QString &folder)
{
    QDir dir(folder);
    const QStringList pattern = {QStringLiteral("page-*.png")};
    // Pictures from an earlier call into the same folder are removed first, so the list below
    // holds only this file's pages.
    for (const QString &old : dir.entryList(pattern, QDir::Files))
        dir.remove(old);
    if (!runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"), file,
                dir.filePath(QStringLiteral("page"))}))
        return {};
    // pdftoppm numbers the pictures with as many digits as the last page number has, so that the names
    // sort in page order.
    QStringList pictures;
    for (const QString &name : dir.entryList(pattern, QDir::Files, QDir::Name))
        pictures << dir.filePath(name);
    return pictures;
}

QRect inkBox(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QRect box;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            // A pixel counts as ink when it is darker than mid-grey. A null QRect united with a
            // 1x1 rectangle becomes that rectangle, and box stays null for a blank picture.
            if (line[x] < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QList<QPair<int, int>> gridLines(const QImage &gray, const QRect &grid, Qt::Orientation orientation)
{
    const bool vertical = orientation == Qt::Vertical;
    QList<int> darkCount(vertical ? grid.width() : grid.height(), 0);
    for (int y = grid.top(); y <= grid.bottom(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = grid.left(); x <= grid.right(); ++x) {
            if (line[x] < 128)
                ++darkCount[vertical ? x - grid.left() : y - grid.top()];
        }
    }
    const int length = vertical ? grid.height() : grid.width();
    const int origin = vertical ? grid.left() : grid.top();
    QList<QPair<int, int>> lines;
    for (int i = 0; i < darkCount.size(); ++i) {
        // A position counts as a line only when it is dark along at least 95% of the grid's other
        // extent. For example, a grid 200 pixels high needs 190 dark pixels in a column.
        if (darkCount.at(i) < length * 0.95)
            continue;
        // Neighbouring positions merge into one run, so dark columns 40, 41 and 42 give the pair
        // (40, 42).
        if (!lines.isEmpty() && lines.last().second == origin + i - 1)
            lines.last().second = origin + i;
        else
            lines.append({origin + i, origin + i});
    }
    return lines;
}
