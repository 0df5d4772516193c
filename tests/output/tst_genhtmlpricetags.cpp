#include "GenHtmlPriceTags.h"
#include "PdfReader.h"
#include "PrintHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <qrcodegen.hpp>

namespace {

// The shown size is the same both ways: a decimal number of CSS pixels.
const QRegularExpression kImage(QStringLiteral("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]*)\" "
                                               "width=\"([0-9]+(?:\\.[0-9]+)?)\" height=\"\\2\" "
                                               "style=\"image-rendering: pixelated\"   />"));

Vorel::Goods goods(const QString &name, double price, const QString &barcode, const QJsonObject &more = {})
{
    QJsonObject json = more;
    json.insert(QStringLiteral("Name"), name);
    json.insert(QStringLiteral("Price"), price);
    json.insert(QStringLiteral("Barcode"), barcode);
    return Vorel::Goods(json);
}

QList<Vorel::Goods> fourGoods()
{
    return {
        goods(QStringLiteral("Молоко 3,2%"), 3, QStringLiteral("4810000000017"),
            {{"Netto", 0.5}, {"Measure", QStringLiteral("кг")}, {"Country", QStringLiteral("Беларусь")},
                {"VendorCode", "A-17"}}),
        goods(QStringLiteral("Хлеб \"Дарницкий\""), 1.2, QStringLiteral("4810000000024"),
            {{"Netto", 0.0}, {"Measure", QStringLiteral("кг")}}),
        goods(QStringLiteral("Соль"), 0.99, QString(), {{"Netto", 1.0}, {"Measure", ""}}),
        goods(QStringLiteral("Сыр <Гауда> & %5"), 12.345, QStringLiteral("<qr>")),
    };
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The page with every QR image replaced by a short marker, so that it can be compared as text.
QString withoutImages(QString page)
{
    return page.replace(kImage, QStringLiteral("<img QR>"));
}

// Every QR code zbarimg finds in a picture, one text each, sorted.
QStringList decodeQrCodes(const QString &pngPath)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
        {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
            QStringLiteral("-Sqrcode.enable"), pngPath});
    if (!zbar.waitForFinished(TestWaits::limitMs()))
        return {};
    QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

// Every page of the page printed to PDF through the rich-text printer, rasterised at dpi as a print driver
// does: the paths of the pictures in page order.
QStringList renderPagesAtDpi(const QString &page, const QString &folder, int dpi)
{
    const QString pdf = QDir(folder).filePath(QStringLiteral("pages.pdf"));
    PrintHelper helper;
    if (!helper.printHtmlToPdf(page, pdf))
        return {};
    return pdfPagePictures(pdf, dpi, folder);
}

QImage imageOf(const QString &element)
{
    const QRegularExpressionMatch match = kImage.match(element);
    if (!match.hasMatch())
        return {};
    return QImage::fromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG");
}

} // namespace

class TestGenHtmlPriceTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fonts_onlyThoseTheSetupInstalls();
    void getHtml_isDummy();
    void getTemplatesList_standardFirstThenFilesByName();
    void getTemplatesList_besideTheProgram();
    void getHtmlOfPriceTags_standardPage();
    void getHtmlOfPriceTags_rowsOfThree_data();
    void getHtmlOfPriceTags_rowsOfThree();
    void getHtmlOfPriceTags_valuesAreEscapedAndFilledOnce();
    void getHtmlOfPriceTags_nameCutAt110_data();
    void getHtmlOfPriceTags_nameCutAt110();
    void getHtmlOfPriceTags_fileTemplate();
    void getHtmlOfPriceTags_brokenTemplateGivesNoPage();
    void makeQrImage_decodesToTheLibraryCode_data();
    void makeQrImage_decodesToTheLibraryCode();
    void makeQrImage_emptyAndTooLongGiveNoImage();
    void getHtmlOfPriceTags_everyCodeScansAt300Dpi_data();
    void getHtmlOfPriceTags_everyCodeScansAt300Dpi();
    void getHtmlOfPriceTags_pagesHoldWholeRowsOfTags_data();
    void getHtmlOfPriceTags_pagesHoldWholeRowsOfTags();

private:
    QTemporaryDir m_dir;
};

void TestGenHtmlPriceTags::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An A4 page rendered at 600 dpi is over the reader's default limit of 128 MB.
    QImageReader::setAllocationLimit(512);
}

void TestGenHtmlPriceTags::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestGenHtmlPriceTags::fonts_onlyThoseTheSetupInstalls()
{
    // The suites run with the project's fontconfig, so that a layout holding here holds on a new machine
    // too: a developer's extra fonts (a narrower Helvetica clone) would hide a tag row too tall for a page.
    // Qt lists its names of the generic families besides the fonts.
    const QStringList setupFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("DejaVu Serif"), QStringLiteral("Symbola"), QStringLiteral("Sans Serif"),
        QStringLiteral("Serif"), QStringLiteral("Monospace")};
    const QStringList families = QFontDatabase::families();
    QVERIFY(families.contains(QStringLiteral("DejaVu Sans")));
    for (const QString &family : families)
        QVERIFY2(
            setupFamilies.contains(family), qPrintable(family + QStringLiteral(" is not a font of scripts/setup")));

    // The tags name the installed font first.
    QVERIFY(
        GenHtmlPriceTags::builtInHeader().contains(QStringLiteral("font-family: \"DejaVu Sans\", Arial, sans-serif;")));
    QFont tagFont;
    tagFont.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"), QStringLiteral("sans-serif")});
    QCOMPARE(QFontInfo(tagFont).family(), QStringLiteral("DejaVu Sans"));
}

void TestGenHtmlPriceTags::getHtml_isDummy()
{
    GenHtmlPriceTags gen;
    QCOMPARE(gen.getHtml(QJsonObject {{"Number", "1"}}), QStringLiteral("dummy"));
}

void TestGenHtmlPriceTags::getTemplatesList_standardFirstThenFilesByName()
{
    const QString folder = m_dir.filePath(QStringLiteral("templates"));
    QCOMPARE(GenHtmlPriceTags::getTemplatesList(folder),
        (QVariantList {QVariantMap {{"fldText", QStringLiteral("Стандартный")}, {"fldValue", "_STANDARD_"}}}));

    QVERIFY(QDir().mkpath(folder));
    for (const char *name :
        {"PriceTag_big.html", "PriceTag_Alpha.html", "PriceTag_Cyr Ценник.html", "other.html", "PriceTag_x.xml"})
        QVERIFY(writeFile(QDir(folder).filePath(QString::fromUtf8(name)), "<t/>"));
    const QVariantList list = GenHtmlPriceTags::getTemplatesList(folder);
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).toMap().value("fldValue").toString(), StandardTemplateId);
    QStringList texts;
    for (const QVariant &entry : list.mid(1))
        texts << entry.toMap().value("fldText").toString();
    QCOMPARE(texts, (QStringList {"Alpha", "big", QStringLiteral("Cyr Ценник")}));
    QCOMPARE(list.at(2).toMap().value("fldValue").toString(), QDir(folder).absoluteFilePath("PriceTag_big.html"));
}

void TestGenHtmlPriceTags::getTemplatesList_besideTheProgram()
{
    QDir programDir(QCoreApplication::applicationDirPath());
    QDir templates(programDir.filePath(QStringLiteral("PrintTemplates")));
    templates.removeRecursively();
    QCOMPARE(GenHtmlPriceTags::getTemplatesList().size(), 1);
    QVERIFY(programDir.mkpath(QStringLiteral("PrintTemplates")));
    QVERIFY(writeFile(templates.filePath(QStringLiteral("PriceTag_Big.html")), "<t/>"));
    const QVariantList list = GenHtmlPriceTags::getTemplatesList();
    templates.removeRecursively();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).toMap().value("fldText").toString(), QStringLiteral("Big"));
    QCOMPARE(list.at(1).toMap().value("fldValue").toString(), templates.absoluteFilePath("PriceTag_Big.html"));
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_standardPage()
{
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags(fourGoods(), QStringLiteral("ООО \"Ромашка\""), StandardTemplateId);
    QVERIFY(gen.error.isEmpty());
    const QString expected = readFile(QStringLiteral(VR_TEST_DATA_DIR "/pricetags_standard.html"));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(withoutImages(page), expected);
    // Images for the two goods with a barcode and the one with "<qr>"; none for the empty ones.
    QCOMPARE(page.count(kImage), 3);
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_rowsOfThree_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::newRow("no goods: header and footer only") << 0 << 0;
    QTest::newRow("one item fills its row with two empty tags") << 1 << 1;
    QTest::newRow("three items make one full row") << 3 << 1;
    QTest::newRow("seven items make three rows") << 7 << 3;
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_rowsOfThree()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    QList<Vorel::Goods> list;
    for (int i = 0; i < count; ++i)
        list << goods(QStringLiteral("Товар %1").arg(i + 1), i + 1, QString::number(4810000000000LL + i));
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags(list, QString(), QString());
    QCOMPARE(page.count(QStringLiteral("<tr>\n")), rows);
    QCOMPARE(page.count(QStringLiteral("</tr>\n")), rows);
    QCOMPARE(page.count(QStringLiteral("<td")), rows * 3);
    // The rich-text printer takes the widths only from attributes, not from the style sheet.
    QCOMPARE(page.count(QStringLiteral("<td width=\"33%\">")), rows * 3);
    QVERIFY(page.contains(QStringLiteral("<table width=\"95%\">")));
    QCOMPARE(page.count(QStringLiteral("<div class=\"firmname\"></div>")), count);
    // The tags filling up the last row are blank: no firm, no name, no price of "0.00".
    QCOMPARE(page.count(QStringLiteral("<td width=\"33%\"></td>")), rows * 3 - count);
    QCOMPARE(page.count(QStringLiteral("<div class=\"price\">")), count);
    QVERIFY(!page.contains(QStringLiteral("0.00")));
    QVERIFY(page.startsWith(GenHtmlPriceTags::builtInHeader()));
    QVERIFY(page.endsWith((rows ? QStringLiteral("</td>\n</tr>\n") : QString()) + GenHtmlPriceTags::builtInFooter()));
    for (int i = 0; i < count; ++i)
        QVERIFY(page.contains(QStringLiteral("Товар %1</div>").arg(i + 1)));
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_valuesAreEscapedAndFilledOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("PriceTag_Min.html"));
    QVERIFY(writeFile(path,
        "<t><__HEADER__>[</__HEADER__><__ROW__><![CDATA[<td>%1|%2|%4|%5|%6|%7</td>]]>"
        "</__ROW__><__FOOTER__>]</__FOOTER__></t>"));
    const QList<Vorel::Goods> list = {goods(QStringLiteral("Сыр <b>%5</b> & %1"), 3, QStringLiteral("\"1\""),
        {{"Country", "<i>"}, {"VendorCode", "%6&"}, {"Netto", 2.0}, {"Measure", "<kg>"}})};
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags(list, QStringLiteral("<Firm %2>"), path);
    const QString expected = QStringLiteral("[<tr>\n<td>&lt;Firm %2&gt;|Сыр &lt;b&gt;%5&lt;/b&gt; &amp; %1|&lt;i&gt;|"
                                            "Цена 1.50 р. за 1 &lt;kg&gt;|%6&amp;|&quot;1&quot;</td>"
                                            "<td></td><td></td></tr>\n]");
    QCOMPARE(page, expected);
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_nameCutAt110_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString name109 = QString(109, QChar(0x0416));
    const QString name110 = name109 + QLatin1Char('&');
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString shortI = QStringLiteral("\u0438\u0306"); // и with a combining breve: й
    QTest::newRow("110 characters stay whole") << name110 << name110;
    QTest::newRow("longer name is cut to 110") << name110 + QStringLiteral("XYZ") << name110;
    QTest::newRow("surrogate pair across the cut goes whole") << name109 + smile + QStringLiteral("XYZ") << name109;
    QTest::newRow("surrogate pair ending at the cut stays")
        << QString(108, QChar(0x0416)) + smile + QLatin1Char('X') << QString(108, QChar(0x0416)) + smile;
    QTest::newRow("combining mark after the cut takes its letter along")
        << name109 + shortI + QStringLiteral("XYZ") << name109;
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_nameCutAt110()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags({goods(name, 1, QString())}, QString(), StandardTemplateId);
    const QString expected = QStringLiteral("<div class=\"product-name\">%1</div>").arg(shown.toHtmlEscaped());
    QVERIFY2(page.contains(expected),
        qPrintable(page.mid(page.indexOf(QStringLiteral("<div class=\"product-name\">")), 300)));
    QVERIFY(!page.contains(QStringLiteral("XYZ")));
    QVERIFY(page.isValidUtf16());
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_fileTemplate()
{
    const QString path = m_dir.filePath(QStringLiteral("PriceTag_Small.html"));
    QVERIFY(writeFile(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n"
        "<__HEADER__><![CDATA[<html><body><table>]]></__HEADER__>\n"
        "<__ROW__>\n  &lt;td&gt;%2: %3 (%1)&lt;br&gt;%8&lt;/td&gt;\n</__ROW__>\n"
        "<__FOOTER__><![CDATA[</table></body></html>]]></__FOOTER__>\n</template>\n"));
    QList<Vorel::Goods> list;
    for (int i = 1; i <= 4; ++i)
        list << goods(QStringLiteral("Товар %1").arg(i), i * 1.5, QStringLiteral("481000000000%1").arg(i));
    GenHtmlPriceTags gen;
    const QString page = withoutImages(gen.getHtmlOfPriceTags(list, QStringLiteral("Ромашка"), path));
    QCOMPARE(page,
        QStringLiteral("<html><body><table><tr>\n"
                       "<td>Товар 1: 1.50 (Ромашка)<br><img QR></td>"
                       "<td>Товар 2: 3.00 (Ромашка)<br><img QR></td>"
                       "<td>Товар 3: 4.50 (Ромашка)<br><img QR></td></tr>\n<tr>\n"
                       "<td>Товар 4: 6.00 (Ромашка)<br><img QR></td>"
                       "<td></td>"
                       "<td></td></tr>\n"
                       "</table></body></html>"));
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_brokenTemplateGivesNoPage()
{
    const QString path = m_dir.filePath(QStringLiteral("PriceTag_NoRow.html"));
    QVERIFY(writeFile(path, "<t><__HEADER__>h</__HEADER__><__FOOTER__>f</__FOOTER__></t>"));
    GenHtmlPriceTags gen;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("getHtmlOfPriceTags error: .*__ROW__")));
    QCOMPARE(gen.getHtmlOfPriceTags(fourGoods(), QString(), path), QString());
    QCOMPARE(gen.error, QStringLiteral("Не найден элемент детализации [__ROW__] файла шаблона %1 ").arg(path));

    // A row part without text makes no tag, whatever the other two parts hold.
    QVERIFY(writeFile(path, "<t><__HEADER__>h</__HEADER__><__ROW__>\n</__ROW__><__FOOTER__>f</__FOOTER__></t>"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("getHtmlOfPriceTags error: Пустой элемент")));
    QCOMPARE(gen.getHtmlOfPriceTags(fourGoods(), QString(), path), QString());
    QCOMPARE(gen.error,
        QStringLiteral("Пустой элемент детализации [__ROW__] файла шаблона %1: ценникам не из чего строиться")
            .arg(path));
    QVERIFY(writeFile(path, "<t><__HEADER__/><__ROW__/><__FOOTER__/></t>"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("getHtmlOfPriceTags error: Шаблон .* пуст")));
    QCOMPARE(gen.getHtmlOfPriceTags(fourGoods(), QString(), path), QString());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("getHtmlOfPriceTags error: Ошибка открытия")));
    QCOMPARE(gen.getHtmlOfPriceTags(fourGoods(), QString(), m_dir.filePath("missing.html")), QString());
    QVERIFY(gen.error.startsWith(QStringLiteral("Ошибка открытия файла ")));
}

void TestGenHtmlPriceTags::makeQrImage_decodesToTheLibraryCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelsPerModule");
    QTest::addColumn<QString>("shownSize");
    // One pixel per printed 1/300 inch: as many per module as fit in 40 CSS pixels (125/300 inch).
    QTest::newRow("EAN-13 barcode: version 1, 29 modules with the quiet zone") << "4810000000017" << 4 << "37.12";
    QTest::newRow("cyrillic text") << QStringLiteral("Товар-001") << 4 << "37.12";
    QTest::newRow("30 capitals and digits: version 2, 33 modules") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" << 3 << "31.68";
    QTest::newRow("text of 300 letters: version 11, 69 modules") << QString(300, QLatin1Char('b')) << 1 << "22.08";
    // Too big for one dot per module within the room: still shown in it, not over the next tag.
    QTest::newRow("biggest code, version 40") << QString(7089, QLatin1Char('7')) << 1 << "40";
}

void TestGenHtmlPriceTags::makeQrImage_decodesToTheLibraryCode()
{
    QFETCH(QString, text);
    QFETCH(int, pixelsPerModule);
    QFETCH(QString, shownSize);
    const qrcodegen::QrCode code
        = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
    const int n = code.getSize();
    const int quiet = 4;

    // Every code, the biggest too, is shown within the tag's room of 40 CSS pixels.
    const QString element = GenHtmlPriceTags::makeQrImage(text);
    const QRegularExpressionMatch match = kImage.match(element);
    QVERIFY2(match.hasMatch(), qPrintable(element.right(120)));
    QCOMPARE(match.captured(2), shownSize);
    const QImage image = imageOf(element);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize((n + 2 * quiet) * pixelsPerModule, (n + 2 * quiet) * pixelsPerModule));
    // Where it fits, a printed pixel of the bitmap is exactly 1/300 inch (a CSS pixel being 1/96 inch),
    // so a module is a whole number of dots at 300, 600 and 1200 dpi.
    const double shownInches = match.captured(2).toDouble() / 96;
    if (image.width() * 96 <= 40 * 300)
        QCOMPARE(qRound(shownInches * 300 * 1000), image.width() * 1000);
    else
        QCOMPARE(match.captured(2), QStringLiteral("40"));

    // Every pixel of a module has the module's colour, so all modules are equally wide; the quiet zone
    // is light all round.
    for (int py = 0; py < image.height(); ++py) {
        for (int px = 0; px < image.width(); ++px) {
            const int x = px / pixelsPerModule - quiet;
            const int y = py / pixelsPerModule - quiet;
            const bool inCode = x >= 0 && y >= 0 && x < n && y < n;
            const bool dark = qGray(image.pixel(px, py)) < 128;
            if (dark != (inCode && code.getModule(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 (module %3,%4) differs").arg(px).arg(py).arg(x).arg(y)));
        }
    }
}

void TestGenHtmlPriceTags::makeQrImage_emptyAndTooLongGiveNoImage()
{
    QCOMPARE(GenHtmlPriceTags::makeQrImage(QString()), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("makeQrImage error: text of 5000 bytes")));
    QCOMPARE(GenHtmlPriceTags::makeQrImage(QString(5000, QLatin1Char('x'))), QString());

    // A page with such a barcode still comes out, without that one image.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("makeQrImage error: text of 5000 bytes")));
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags(
        {goods("A", 1, QString(5000, QLatin1Char('x'))), goods("B", 2, "1")}, QString(), StandardTemplateId);
    QCOMPARE(page.count(kImage), 1);
    QVERIFY(page.contains(QString(5000, QLatin1Char('x'))));
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_everyCodeScansAt300Dpi_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("300 dpi: four dots per module") << 300;
    QTest::newRow("600 dpi: eight dots per module") << 600;
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_everyCodeScansAt300Dpi()
{
    QFETCH(int, dpi);
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QFAIL("zbarimg is required (scripts/setup installs zbar-tools)");
    // Codes of the kinds the shop prints: EAN-13, EAN-8, a weight code, a GS1 mark, a vendor code.
    const QStringList barcodes = {QStringLiteral("4810000000017"), QStringLiteral("48100012"),
        QStringLiteral("2000000012345"), QStringLiteral("0104810001234567215ABCDE"), QStringLiteral("ART-2024-000125"),
        QStringLiteral("4607001234567")};
    QList<Vorel::Goods> list;
    for (const QString &barcode : barcodes)
        list << goods(QStringLiteral("Товар ") + barcode, 10, barcode);
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags(list, QStringLiteral("Ромашка"), StandardTemplateId);
    QCOMPARE(page.count(kImage), barcodes.size());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList pictures = renderPagesAtDpi(page, dir.path(), dpi);
    QCOMPARE(pictures.size(), 1);
    const QString picture = pictures.first();

    // The page is laid out in CSS pixels on the printable width of A4: the grid of three tags a row takes
    // nearly all of it, and the two rows of tags, texts of readable size, a good part of its height.
    const QImage sheet = QImage(picture).convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(sheet.width(), qCeil(595 * dpi / 72.0)); // A4 of 595 points
    const QRect grid = inkBox(sheet);
    QVERIFY2(grid.width() > sheet.width() * 0.85,
        qPrintable(QStringLiteral("grid %1 of %2 dots wide").arg(grid.width()).arg(sheet.width())));
    QVERIFY2(grid.height() > sheet.height() * 0.35,
        qPrintable(QStringLiteral("grid %1 of %2 dots high").arg(grid.height()).arg(sheet.height())));

    // Each tag, cut out of the picture along the table's borders as a scanner sees one tag, gives its
    // own code. (A whole sheet misleads the decoder: the finder patterns of codes in line with each other
    // get paired across tags, and a code is missed now and then whatever its print quality.)
    const QList<QPair<int, int>> columns = gridLines(sheet, grid, Qt::Vertical);
    const QList<QPair<int, int>> rows = gridLines(sheet, grid, Qt::Horizontal);
    QCOMPARE(columns.size(), 4);
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < barcodes.size(); ++i) {
        const int row = i / 3;
        const int column = i % 3;
        const QRect cell(QPoint(columns.at(column).second + 1, rows.at(row).second + 1),
            QPoint(columns.at(column + 1).first - 1, rows.at(row + 1).first - 1));
        // About a third of the printable width (95% of 210 mm less two margins of 10 points): some 60 mm.
        QVERIFY2(cell.width() > 0.28 * sheet.width() && cell.width() < sheet.width() / 3,
            qPrintable(QStringLiteral("tag %1 of %2 dots wide").arg(cell.width()).arg(sheet.width())));
        const QString cellPath = dir.filePath(QStringLiteral("tag%1.png").arg(i));
        QVERIFY(sheet.copy(cell).save(cellPath));
        QCOMPARE(decodeQrCodes(cellPath), QStringList {barcodes.at(i)});
    }
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_pagesHoldWholeRowsOfTags_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("minPages");
    // Three rows of these tags and a part of the fourth fill an A4 page.
    QTest::newRow("30 tags: ten rows") << QString(StandardTemplateId) << 30 << 3;
    QTest::newRow("13 tags: five rows") << QString(StandardTemplateId) << 13 << 2;

    // A shop's own template with taller tags: the breaks fall elsewhere.
    const QString path = m_dir.filePath(QStringLiteral("PriceTag_Big.html"));
    QString header = GenHtmlPriceTags::builtInHeader();
    header.replace(QStringLiteral(".price { font-size: 30px;"), QStringLiteral(".price { font-size: 60px;"));
    QVERIFY(header.contains(QStringLiteral("60px")));
    QVERIFY(writeFile(path,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n"
                       "<__HEADER__><![CDATA[%1]]></__HEADER__>\n<__ROW__><![CDATA[%2]]></__ROW__>\n"
                       "<__FOOTER__><![CDATA[%3]]></__FOOTER__>\n</template>\n")
            .arg(header, GenHtmlPriceTags::builtInRow(), GenHtmlPriceTags::builtInFooter())
            .toUtf8()));
    QTest::newRow("file template, 24 tags") << path << 24 << 3;
}

void TestGenHtmlPriceTags::getHtmlOfPriceTags_pagesHoldWholeRowsOfTags()
{
    QFETCH(QString, templateName);
    QFETCH(int, count);
    QFETCH(int, minPages);
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QFAIL("zbarimg is required (scripts/setup installs zbar-tools)");
    QStringList barcodes;
    QList<Vorel::Goods> list;
    for (int i = 0; i < count; ++i) {
        barcodes << QStringLiteral("48100000%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        // Long names take the two lines the tag has for them, so the rows are as tall as they get.
        list << goods(QStringLiteral("Товар %1 с длинным названием, которое занимает две строки ценника").arg(i + 1),
            10 + i, barcodes.last(), {{"Country", QStringLiteral("Беларусь")}, {"VendorCode", "A-17"}});
    }
    GenHtmlPriceTags gen;
    const QString page = gen.getHtmlOfPriceTags(list, QStringLiteral("Ромашка"), templateName);
    QCOMPARE(page.count(kImage), count);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList pictures = renderPagesAtDpi(page, dir.path(), 300);
    QVERIFY2(pictures.size() >= minPages, qPrintable(QString::number(pictures.size())));

    // On every page the ink is a grid of whole rows of tags: nothing above its top border or below its
    // bottom one (a cut row leaves its text there without a border), each tag giving its own code.
    QStringList found;
    for (int p = 0; p < pictures.size(); ++p) {
        const QImage sheet = QImage(pictures.at(p)).convertToFormat(QImage::Format_Grayscale8);
        const QRect grid = inkBox(sheet);
        QVERIFY2(!grid.isEmpty(), qPrintable(QStringLiteral("page %1 is blank").arg(p + 1)));
        const QList<QPair<int, int>> columns = gridLines(sheet, grid, Qt::Vertical);
        const QList<QPair<int, int>> rows = gridLines(sheet, grid, Qt::Horizontal);
        QCOMPARE(columns.size(), 4);
        QVERIFY2(rows.size() >= 2, qPrintable(QStringLiteral("page %1: %2 borders").arg(p + 1).arg(rows.size())));
        QCOMPARE(rows.first().first, grid.top());
        QCOMPARE(rows.last().second, grid.bottom());
        QCOMPARE(columns.first().first, grid.left());
        QCOMPARE(columns.last().second, grid.right());
        for (int row = 0; row + 1 < rows.size(); ++row) {
            const int height = rows.at(row + 1).first - rows.at(row).second;
            // A whole tag: 120 CSS pixels of text and padding at least, 1/96 inch each.
            QVERIFY2(height > 120 * 300 / 96,
                qPrintable(QStringLiteral("page %1 row %2: %3 dots high").arg(p + 1).arg(row + 1).arg(height)));
            for (int column = 0; column < 3; ++column) {
                const QRect cell(QPoint(columns.at(column).second + 1, rows.at(row).second + 1),
                    QPoint(columns.at(column + 1).first - 1, rows.at(row + 1).first - 1));
                const QString cellPath = dir.filePath(QStringLiteral("tag-%1-%2-%3.png").arg(p).arg(row).arg(column));
                QVERIFY(sheet.copy(cell).save(cellPath));
                found << decodeQrCodes(cellPath);
            }
        }
    }
    // Every tag once, in the order of the list (the empty tags filling the last row have no code).
    QCOMPARE(found, barcodes);
}

QTEST_MAIN(TestGenHtmlPriceTags)
#include "tst_genhtmlpricetags.moc"
