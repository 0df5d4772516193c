#include "GenHtmlPriceTags.h"
#include "PrintHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <qrcodegen.hpp>

namespace {

const QRegularExpression kImage(QStringLiteral("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]*)\" width=\"40\" "
                                               "height=\"40\" style=\"image-rendering: pixelated\"   />"));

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
    if (!zbar.waitForFinished(30000))
        return {};
    QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

// The page printed to PDF through the rich-text printer, then rasterised at 300 dpi as a print driver does.
QString renderAt300Dpi(const QString &page, const QString &folder)
{
    const QString pdf = QDir(folder).filePath(QStringLiteral("tags.pdf"));
    const QString png = QDir(folder).filePath(QStringLiteral("tags"));
    PrintHelper helper;
    if (!helper.printHtmlToPdf(page, pdf))
        return {};
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
    if (!raster.waitForFinished(30000) || raster.exitCode() != 0)
        return {};
    return png + QStringLiteral(".png");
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
    void getHtmlOfPriceTags_everyCodeScansAt300Dpi();

private:
    QTemporaryDir m_dir;
};

void TestGenHtmlPriceTags::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestGenHtmlPriceTags::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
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
    QCOMPARE(page.count(QStringLiteral("<td>")), rows * 3);
    QCOMPARE(page.count(QStringLiteral("<div class=\"firmname\"></div>")), rows * 3);
    QCOMPARE(page.count(QStringLiteral("<div class=\"price\">0.00 р</div>")), rows * 3 - count);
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
                                            "<td>&lt;Firm %2&gt;||&nbsp;|&nbsp;|&nbsp;|</td>");
    QCOMPARE(page.left(expected.size()), expected);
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
                       "<td>: 0.00 (Ромашка)<br></td>"
                       "<td>: 0.00 (Ромашка)<br></td></tr>\n"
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

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("getHtmlOfPriceTags error: Ошибка открытия")));
    QCOMPARE(gen.getHtmlOfPriceTags(fourGoods(), QString(), m_dir.filePath("missing.html")), QString());
    QVERIFY(gen.error.startsWith(QStringLiteral("Ошибка открытия файла ")));
}

void TestGenHtmlPriceTags::makeQrImage_decodesToTheLibraryCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelsPerModule");
    // At least 160 pixels (four per shown pixel) where whole pixels per module allow.
    QTest::newRow("EAN-13 barcode: version 1, 29 modules with the quiet zone") << "4810000000017" << 6;
    QTest::newRow("cyrillic text") << QStringLiteral("Товар-001") << 6;
    QTest::newRow("text of 300 letters") << QString(300, QLatin1Char('b')) << 3;
    QTest::newRow("biggest code, version 40") << QString(7089, QLatin1Char('7')) << 1;
}

void TestGenHtmlPriceTags::makeQrImage_decodesToTheLibraryCode()
{
    QFETCH(QString, text);
    QFETCH(int, pixelsPerModule);
    const qrcodegen::QrCode code
        = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
    const int n = code.getSize();
    const int quiet = 4;

    // Every code, the biggest too, is shown at the tag's size.
    const QString element = GenHtmlPriceTags::makeQrImage(text);
    QVERIFY2(kImage.match(element).hasMatch(), qPrintable(element.right(120)));
    const QImage image = imageOf(element);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize((n + 2 * quiet) * pixelsPerModule, (n + 2 * quiet) * pixelsPerModule));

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

void TestGenHtmlPriceTags::getHtmlOfPriceTags_everyCodeScansAt300Dpi()
{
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
    const QString picture = renderAt300Dpi(page, dir.path());
    QVERIFY(!picture.isEmpty());
    QStringList expected = barcodes;
    expected.sort();
    QCOMPARE(decodeQrCodes(picture), expected);
}

QTEST_MAIN(TestGenHtmlPriceTags)
#include "tst_genhtmlpricetags.moc"
