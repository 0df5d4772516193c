/*
 * Tests PrintHelper: turning dialog text into local paths and final file names, printing HTML into
 * PDF files, refusing to print without a printer, opening paths through URLs, and remembering
 * dialog folders. The PDF tests read their results back through the PdfReader helpers: pdfPages
 * and pdfText for page count and text, pdfPagePictures to rasterise pages, and inkBox with
 * gridLines to find a table's border lines on a picture. Every test makes its own PrintHelper.
 * Written files go into m_dir, which lives for the whole run. init clears the recorder and turns
 * every warning into a failure, so each expected warning is declared with ignoreMessage before the
 * call that emits it.
 */
#include "PrintHelper.h"

#include "FileOpenRecorder.h"
#include "GenHtmlCheck.h"
#include "PdfReader.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// A one-page document with a Cyrillic heading and a bold name in a table cell; the tests look for
// both texts in the extracted PDF text, so the text must survive printing as real Cyrillic
// characters.
const QString kDocument = QStringLiteral("<html><body><h2>Документ операция продажи №17</h2>"
                                         "<table><tr><td>Кассир: </td><td><b>Иванова</b></td></tr></table>"
                                         "</body></html>");

} // namespace

// Each slot with a _data twin runs once per row of that twin, fetching the row's columns by name.
class TestPrintHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void localPathFromText_cases_data();
    void localPathFromText_cases();
    void printHtmlToPdf_writesFile_data();
    void printHtmlToPdf_writesFile();
    void printHtmlToPdf_longDocumentHasSeveralPages();
    void printHtmlToPdf_tableRowsKeepTheirBordersOnEveryPage_data();
    void printHtmlToPdf_tableRowsKeepTheirBordersOnEveryPage();
    void printHtmlToPdf_checkPageShowsItsTexts();
    void printHtmlToPdf_unwritablePathFails_data();
    void printHtmlToPdf_unwritablePathFails();
    void printHtmlToPdf_replacesOldFile();
    void printHtmlToPdf_emptyNameNeverPrints();
    void printHtml_withoutPrinterWritesNothing();
    void openUrl_pathIsTurnedIntoFileUrl_data();
    void openUrl_pathIsTurnedIntoFileUrl();
    void saveFolderUrl_documentsMadeOrHome();
    void openFolderUrl_theLastFolderOfItsKind();
    void chosenFilePath_cases_data();
    void chosenFilePath_cases();

private:
    // Shared by every test in the run, so each test writes under its own file name.
    QTemporaryDir m_dir;
    // Collects each URL that openUrl hands on; its list is emptied before every test, so a test
    // sees only its own openings.
    FileOpenRecorder m_recorder;
};

void TestPrintHelper::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The PDF checks need the tools pdfinfo and pdftotext on the path; failing here stops the
    // whole run before any test gives a misleading result.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty());
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
}

void TestPrintHelper::init()
{
    // Matches every message, so a test fails on any warning it did not announce with ignoreMessage
    // beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_recorder.opened.clear();
}

void TestPrintHelper::localPathFromText_cases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only text with the file scheme is URL-decoded: %20 becomes a blank here, while the plain
    // path below keeps its %20 and # untouched.
    QTest::newRow("file URL from a save dialog") << "file:///tmp/a%20b/doc.pdf"
                                                 << "/tmp/a b/doc.pdf";
    QTest::newRow("plain path stays as it is") << "/tmp/a b/doc.pdf"
                                               << "/tmp/a b/doc.pdf";
    QTest::newRow("plain path with percent and hash") << "/tmp/50%20#1.pdf"
                                                      << "/tmp/50%20#1.pdf";
    QTest::newRow("cyrillic path") << QStringLiteral("/tmp/Отчеты/Чек №1.pdf")
                                   << QStringLiteral("/tmp/Отчеты/Чек №1.pdf");
    QTest::newRow("relative name") << "doc.pdf"
                                   << "doc.pdf";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPrintHelper::localPathFromText_cases()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The expected value is written with slashes and made native, so the same rows hold where the
    // separator is a backslash.
    QCOMPARE(PrintHelper::localPathFromText(text), QDir::toNativeSeparators(expected));
}

void TestPrintHelper::printHtmlToPdf_writesFile_data()
{
    QTest::addColumn<bool>("asUrl");
    QTest::newRow("file URL") << true;
    QTest::newRow("plain path") << false;
}

void TestPrintHelper::printHtmlToPdf_writesFile()
{
    QFETCH(bool, asUrl);
    const QString path
        = m_dir.filePath(asUrl ? QStringLiteral("Чек из диалога.pdf") : QStringLiteral("plain path.pdf"));
    // The file URL form percent-encodes the blanks; both forms must end up in the same file at
    // path.
    const QString name = asUrl ? QUrl::fromLocalFile(path).toString() : path;
    PrintHelper helper;
    QVERIFY(helper.printHtmlToPdf(kDocument, name));
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(pdfPages(path), 1);
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Документ операция продажи №17")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Иванова")));
}

void TestPrintHelper::printHtmlToPdf_longDocumentHasSeveralPages()
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= 150; ++i)
        html += QStringLiteral("<p>Строка %1</p>").arg(i);
    html += QStringLiteral("</body></html>");
    const QString path = m_dir.filePath(QStringLiteral("long.pdf"));
    PrintHelper helper;
    QVERIFY(helper.printHtmlToPdf(html, path));
    QVERIFY(pdfPages(path) > 1);
    const QString text = pdfText(path);
    // The newline after "Строка 1" keeps the check from matching "Строка 10" through "Строка 150".
    QVERIFY(text.contains(QStringLiteral("Строка 1\n")));
    QVERIFY(text.contains(QStringLiteral("Строка 150")));
}

void TestPrintHelper::printHtmlToPdf_tableRowsKeepTheirBordersOnEveryPage_data()
{
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("rows");
    // pages counts PDF pages; a rowHeight of zero or less picks rows of text lines instead of
    // pictures. With two such rows to a page, 7 rows give 4 pages: 2, 2, 2 and 1.
    QTest::addColumn<int>("pages");
    // A page holds some 1,090 CSS pixels. Rows of one picture each: the layout takes a row that does not
    // fit whole to the next page, the break falling between two rows.
    QTest::newRow("break between rows of pictures") << 300 << 5 << 2;
    // Rows of several lines (two to a page): a row that does not fit would be cut, its first lines left
    // on the page.
    QTest::newRow("break across a row of lines") << -1 << 7 << 4;
}

void TestPrintHelper::printHtmlToPdf_tableRowsKeepTheirBordersOnEveryPage()
{
    QFETCH(int, rowHeight);
    QFETCH(int, rows);
    QFETCH(int, pages);
    // A white picture leaves only the borders as ink.
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is kept in memory and embedded as a data URL; the width and height attributes
    // stretch its 4 by 4 pixels to 100 by rowHeight CSS pixels.
    QVERIFY(buffer.open(QIODevice::WriteOnly) && white.save(&buffer, "PNG"));
    const QString picture = QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"100\" height=\"%2\">")
                                .arg(QString::fromLatin1(png.toBase64()), QString::number(rowHeight));
    // Eleven paragraphs of 20px white text: they take room in the layout but leave no ink.
    const QString lines = QString(QStringLiteral("<p style=\"font-size: 20px; color: white\">строка</p>")).repeated(11);
    // Collapsed borders let neighbouring cells share one line, so three columns give the four
    // vertical lines checked below.
    QString html = QStringLiteral("<html><body><table width=\"95%\" style=\"border-collapse: collapse\">");
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < 3; ++column)
            html += QStringLiteral("<td width=\"33%\" style=\"border: 1px solid black; padding: 5px\">%1</td>")
                        .arg(rowHeight > 0 ? picture : lines);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    const QString path = m_dir.filePath(QStringLiteral("rows.pdf"));
    PrintHelper helper;
    QVERIFY(helper.printHtmlToPdf(html, path));
    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    // At 96 dpi one dot of the picture is one CSS pixel.
    const QStringList sheets = pdfPagePictures(path, 96, pictures.path());
    QCOMPARE(sheets.size(), pages);
    // Each page: whole rows, every one with its border above and below (nothing below the last border
    // but the side borders running on), and every row once.
    int rowsPrinted = 0;
    for (int p = 0; p < sheets.size(); ++p) {
        const QImage sheet = QImage(sheets.at(p)).convertToFormat(QImage::Format_Grayscale8);
        const QRect grid = inkBox(sheet);
        const QList<QPair<int, int>> borders = gridLines(sheet, grid, Qt::Horizontal);
        // Each border is a pair of its first and last dot; the grid must begin with a border and
        // end with one, so no row is cut at a page edge.
        QVERIFY2(borders.size() >= 2, qPrintable(QStringLiteral("page %1: %2 borders").arg(p + 1).arg(borders.size())));
        QCOMPARE(borders.first().first, grid.top());
        QCOMPARE(borders.last().second, grid.bottom());
        QCOMPARE(gridLines(sheet, grid, Qt::Vertical).size(), 4);
        // n horizontal borders on a page bound n - 1 rows; the sum over all pages must equal the
        // rows written, so no row is lost or printed twice.
        rowsPrinted += borders.size() - 1;
    }
    QCOMPARE(rowsPrinted, rows);
}

void TestPrintHelper::printHtmlToPdf_checkPageShowsItsTexts()
{
    QFile fixture(QStringLiteral(VR_TEST_DATA_DIR "/check_sale.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The page comes from GenHtmlCheck and the JSON fixture, so this checks the receipt page as
    // the program builds it.
    const QString html = GenHtmlCheck().getHtml(QJsonDocument::fromJson(fixture.readAll()).object());
    const QString path = m_dir.filePath(QStringLiteral("check.pdf"));
    PrintHelper helper;
    QVERIFY(helper.printHtmlToPdf(html, QUrl::fromLocalFile(path).toString()));
    QCOMPARE(pdfPages(path), 1);
    const QString text = pdfText(path);
    for (const QString &expected : {QStringLiteral("Документ операция продажи №117"), QStringLiteral("Иванова Мария"),
             QStringLiteral("Сигареты \"Бонд\""), QStringLiteral("*1.235"), QStringLiteral("ИТОГО:"),
             QStringLiteral("8.02")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
}

void TestPrintHelper::printHtmlToPdf_unwritablePathFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folderAtPath");
    QTest::newRow("folder of the file missing") << QStringLiteral("no such folder/doc.pdf") << false;
    // Something already stands there and cannot be replaced: it must not count as the written file.
    QTest::newRow("folder standing at the path") << QStringLiteral("taken.pdf") << true;
}

void TestPrintHelper::printHtmlToPdf_unwritablePathFails()
{
    QFETCH(QString, name);
    QFETCH(bool, folderAtPath);
    const QString path = m_dir.filePath(name);
    if (folderAtPath)
        QVERIFY(QDir().mkpath(path));
    PrintHelper helper;
    // Qt's painter warning comes first and the helper's own warning second; both are expected, and
    // any other warning still fails the test.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("printHtmlToPdf error: file not written")));
    QVERIFY(!helper.printHtmlToPdf(kDocument, path));
    // Where the folder was missing nothing is created; where a folder stood, it is left as it was.
    QCOMPARE(QFileInfo::exists(path), folderAtPath);
    QCOMPARE(QFileInfo(path).isDir(), folderAtPath);
}

void TestPrintHelper::printHtmlToPdf_replacesOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write("old content") > 0);
        QVERIFY(
            old.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC), QFileDevice::FileModificationTime));
    }
    PrintHelper helper;
    // The old file must give way to a real one-page PDF holding the new text; its old content
    // would fail both checks.
    QVERIFY(helper.printHtmlToPdf(kDocument, QUrl::fromLocalFile(path).toString()));
    QCOMPARE(pdfPages(path), 1);
    QVERIFY(pdfText(path).contains(QStringLiteral("Иванова")));
}

void TestPrintHelper::printHtmlToPdf_emptyNameNeverPrints()
{
    PrintHelper helper;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("printHtmlToPdf error: no file name")));
    // An empty name returns false and warns instead of printing.
    QVERIFY(!helper.printHtmlToPdf(kDocument, QString()));
}

void TestPrintHelper::printHtml_withoutPrinterWritesNothing()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a real default printer is installed; the test does not print on it");
    // The file names in the current folder before printing; the same list afterwards shows that no
    // output file was written anywhere there in place of the missing printer.
    const QStringList before = QDir::current().entryList(QDir::Files);
    PrintHelper helper;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("printHtml error: no default printer")));
    QVERIFY(!helper.printHtml(kDocument));
    QCOMPARE(QDir::current().entryList(QDir::Files), before);
    // The error text is kept for the caller and read back through getError.
    QVERIFY2(
        helper.getError().startsWith(QStringLiteral("В системе не настроен принтер")), qPrintable(helper.getError()));
}

void TestPrintHelper::openUrl_pathIsTurnedIntoFileUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    // A # read as URL text would start a fragment and cut the path; the round trip through
    // toLocalFile below shows the whole name survived.
    const QString spaced = m_dir.filePath(QStringLiteral("Ценники магазина #2.html"));
    QTest::newRow("path with blanks, hash and cyrillic letters") << spaced << spaced;
    QTest::newRow("file URL") << QUrl::fromLocalFile(spaced).toString() << spaced;
}

void TestPrintHelper::openUrl_pathIsTurnedIntoFileUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    PrintHelper helper;
    QVERIFY(helper.openUrl(text));
    QCOMPARE(m_recorder.opened.size(), 1);
    QCOMPARE(m_recorder.opened.first().toLocalFile(), path);
}

void TestPrintHelper::saveFolderUrl_documentsMadeOrHome()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder is deleted and blocked below, so it must lie under the home folder first.
    QVERIFY(documents.startsWith(QDir::homePath()));
    QDir(documents).removeRecursively();
    // Also clears a file left at that path by an earlier run, since a file there keeps the folder
    // from being made.
    QFile::remove(documents);
    PrintHelper helper;
    // A missing Documents folder is made: the dialog lists what its path names.
    QCOMPARE(helper.saveFolderUrl(), QUrl::fromLocalFile(documents).toString());
    QVERIFY(QFileInfo(documents).isDir());

    // Where it cannot be made (a file stands there), the dialog starts in the home folder.
    QVERIFY(QDir(documents).removeRecursively());
    {
        QFile blocker(documents);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // With a file blocking the Documents path, the home folder is the fallback; the blocker is
    // removed again so later tests find the path free.
    QCOMPARE(helper.saveFolderUrl(), QUrl::fromLocalFile(QDir::homePath()).toString());
    QVERIFY(QFile::remove(documents));
}

void TestPrintHelper::openFolderUrl_theLastFolderOfItsKind()
{
    PrintHelper helper;
    const QString documents = helper.saveFolderUrl();
    // Nothing taken yet: the Documents folder, never the program's own.
    QCOMPARE(helper.openFolderUrl(QStringLiteral("goodsImport")), documents);

    const QString prices = m_dir.filePath(QStringLiteral("прайсы"));
    const QString waybills = m_dir.filePath(QStringLiteral("накладные"));
    QVERIFY(QDir().mkpath(prices));
    QVERIFY(QDir().mkpath(waybills));
    // One kind is given a file URL and the other a plain path, both naming a file; each is kept as
    // the folder that holds the file.
    helper.rememberOpenFolder(QStringLiteral("goodsImport"), QUrl::fromLocalFile(prices + "/goods.csv").toString());
    helper.rememberOpenFolder(QStringLiteral("waybill"), waybills + "/ЭТН 1.xml");
    // Each kind keeps its own folder, also for the next dialog of a later run.
    PrintHelper later;
    QCOMPARE(later.openFolderUrl(QStringLiteral("goodsImport")), QUrl::fromLocalFile(prices).toString());
    QCOMPARE(later.openFolderUrl(QStringLiteral("waybill")), QUrl::fromLocalFile(waybills).toString());

    // A folder that is gone gives the Documents folder again.
    QVERIFY(QDir(prices).removeRecursively());
    // The Documents folder is also the fallback when the remembered folder no longer exists.
    QCOMPARE(later.openFolderUrl(QStringLiteral("goodsImport")), documents);
}

void TestPrintHelper::chosenFilePath_cases_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    // chosenFilePath works on text only: none of these folders has to exist for the rows below.
    const QString documents = QStringLiteral("/home/кассир/Документы");
    const QString folderUrl = QUrl::fromLocalFile(documents).toString();
    QTest::newRow("file URL stays where it points")
        << QUrl::fromLocalFile(QStringLiteral("/tmp/a b/Чек 1.pdf")).toString() << folderUrl << "pdf"
        << "/tmp/a b/Чек 1.pdf";
    QTest::newRow("absolute path") << "/tmp/x.pdf" << folderUrl << "pdf"
                                   << "/tmp/x.pdf";
    QTest::newRow("bare name goes into the dialog's folder")
        << QStringLiteral("Чек 1.pdf") << folderUrl << "pdf" << documents + QStringLiteral("/Чек 1.pdf");
    QTest::newRow("relative name with a folder")
        << "sub/x.pdf" << documents << "pdf" << documents + QStringLiteral("/sub/x.pdf");
    // With no folder given, a bare name is placed in the home folder.
    QTest::newRow("no folder known: the home folder")
        << "x.pdf" << QString() << "pdf" << QDir::homePath() + QStringLiteral("/x.pdf");
    // An empty selection gives an empty path, not the folder.
    QTest::newRow("nothing chosen") << QString() << folderUrl << "pdf" << QString();

    // Qt's dialog leaves its default suffix off a typed name wherever the path has a dot.
    const QString dotted = QStringLiteral("/home/ivan.petrov/Документы");
    const QString dottedUrl = QUrl::fromLocalFile(dotted).toString();
    QTest::newRow("typed name in a dotted folder, as a path")
        << dotted + QStringLiteral("/Сверка") << dottedUrl << "pdf" << dotted + QStringLiteral("/Сверка.pdf");
    QTest::newRow("typed name in a dotted folder, as a file URL")
        << QUrl::fromLocalFile(dotted + QStringLiteral("/Сверка")).toString() << dottedUrl << "pdf"
        << dotted + QStringLiteral("/Сверка.pdf");
    QTest::newRow("bare name in a dotted folder")
        << QStringLiteral("Сверка") << dottedUrl << "pdf" << dotted + QStringLiteral("/Сверка.pdf");
    QTest::newRow("dotted name") << QStringLiteral("Отчет 01.02") << folderUrl << "pdf"
                                 << documents + QStringLiteral("/Отчет 01.02.pdf");
    QTest::newRow("name already with the suffix in a dotted folder")
        << dotted + QStringLiteral("/Сверка.pdf") << dottedUrl << "pdf" << dotted + QStringLiteral("/Сверка.pdf");
    QTest::newRow("upper-case suffix stays as typed")
        << QStringLiteral("Сверка.PDF") << dottedUrl << "pdf" << dotted + QStringLiteral("/Сверка.PDF");
    // The file is a PDF whatever the name says: the dialog's suffix goes after another one.
    QTest::newRow("another suffix gets the dialog's after it")
        << "report.txt" << folderUrl << "pdf" << documents + QStringLiteral("/report.txt.pdf");
    // A trailing dot is not doubled: "report." becomes report.pdf.
    QTest::newRow("name ending in a dot gets just the suffix")
        << "report." << folderUrl << "pdf" << documents + QStringLiteral("/report.pdf");
    QTest::newRow("suffix letters without their dot")
        << "reportpdf" << folderUrl << "pdf" << documents + QStringLiteral("/reportpdf.pdf");
    // A dot in a folder name does not count as the file's suffix, so .pdf is still added to
    // report.
    QTest::newRow("suffix on a folder only") << "/tmp/old.pdf/report" << folderUrl << "pdf"
                                             << "/tmp/old.pdf/report.pdf";
    QTest::newRow("spreadsheet name from the goods export")
        << QStringLiteral("Товары 01.02") << dottedUrl << "xlsx" << dotted + QStringLiteral("/Товары 01.02.xlsx");
    QTest::newRow("scale file with its suffix in capitals")
        << "products.CSV" << dottedUrl << "csv" << dotted + QStringLiteral("/products.CSV");
    // An empty suffix leaves the typed name without anything added.
    QTest::newRow("no suffix asked for") << "report" << folderUrl << QString() << documents + QStringLiteral("/report");
    // The trailing slash is dropped and no suffix is added to text that names a folder.
    QTest::newRow("text naming a folder, not a file") << "/tmp/reports/" << folderUrl << "pdf"
                                                      << "/tmp/reports";
}

void TestPrintHelper::chosenFilePath_cases()
{
    QFETCH(QString, selected);
    QFETCH(QString, folder);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    PrintHelper helper;
    // The expected paths are made native, as the function's result is compared in the platform's
    // separators.
    QCOMPARE(helper.chosenFilePath(selected, folder, suffix), QDir::toNativeSeparators(expected));
}

QTEST_MAIN(TestPrintHelper)
#include "tst_printhelper.moc"
