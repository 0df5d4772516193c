/*
 * Checks the static HTML appenders of GenHtmlBase, its placeholder filler, its money formatter,
 * and loadTemplate, which takes header, row and footer parts either from the texts passed in or
 * from an XML template file. The appender tests call each static function on a string and compare
 * the exact markup, including how data values are escaped. The template tests write files into a
 * temporary directory owned by the test object, then check the header, row, footer and error
 * fields that loadTemplate leaves on the generator. PlainGen supplies an empty getHtml so that the
 * tests can create a generator and reach those fields.
 */
#include "GenHtmlBase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class PlainGen : public GenHtmlBase
{
public:
    QString getHtml(QJsonObject) override { return {}; }
};

// Fails both when the file cannot be opened for writing and when fewer bytes than given were
// written. Empty content writes a zero-length file and succeeds.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}

} // namespace

// m_dir lives as long as the test object, so a file written by one test is still there in later
// tests.
class TestGenHtmlBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void appenders_exactTexts_data();
    void appenders_exactTexts();
    void appenders_escapeDataAndFillInOnePass();
    void fillPlaceholders_cases_data();
    void fillPlaceholders_cases();
    void moneyToText_twoDecimals_data();
    void moneyToText_twoDecimals();
    void loadTemplate_builtInParts_data();
    void loadTemplate_builtInParts();
    void loadTemplate_fileParts();
    void loadTemplate_failures_data();
    void loadTemplate_failures();
    void loadTemplate_missingPartKeepsEarlierParts();
    void loadTemplate_externalEntityIsNotFetched();

private:
    QTemporaryDir m_dir;
};

void TestGenHtmlBase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Pins the identifier that loadTemplate treats as the built-in template, which
    // loadTemplate_missingPartKeepsEarlierParts passes by name.
    QCOMPARE(StandardTemplateId, QStringLiteral("_STANDARD_"));
}

void TestGenHtmlBase::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestGenHtmlBase::appenders_exactTexts_data()
{
    QTest::addColumn<QString>("produced");
    QTest::addColumn<QString>("expected");
    // Starts from "x", so these rows prove that the appenders add to the text already there
    // instead of replacing it.
    auto make = [](void (*fn)(QString &)) {
        QString out = QStringLiteral("x");
        fn(out);
        return out;
    };
    // Calls a one-argument appender on an empty string. The arguments here hold no markup, so
    // escaping does not show in these rows.
    auto make1 = [](void (*fn)(QString &, const QString &), const QString &a) {
        QString out;
        fn(out, a);
        return out;
    };
    QString out;
    QTest::newRow("htmlBegin appends to what is there")
        << make(&GenHtmlBase::htmlBegin) << "x<html><head><meta charset=\"UTF-8\"></head><body>\n";
    QTest::newRow("htmlEnd") << make(&GenHtmlBase::htmlEnd) << "x</body></html>\n";
    QTest::newRow("addBr") << make(&GenHtmlBase::addBr) << "x<br>\n";
    QTest::newRow("addHr") << make(&GenHtmlBase::addHr) << "x<hr>\n";
    QTest::newRow("tableEnd") << make(&GenHtmlBase::tableEnd) << "x</table>\n";
    QTest::newRow("addH1") << make1(&GenHtmlBase::addH1, "T") << "<h1><p style=\"text-align:center\">T</p></h1>\n";
    QTest::newRow("addH2") << make1(&GenHtmlBase::addH2, "T") << "<h2><p style=\"text-align:center\">T</p></h2>\n";
    QTest::newRow("addH3") << make1(&GenHtmlBase::addH3, "T") << "<h3><p style=\"text-align:center\">T</p></h3>\n";
    QTest::newRow("addH4") << make1(&GenHtmlBase::addH4, "T") << "<h4><p style=\"text-align:center\">T</p></h4>\n";
    QTest::newRow("tableBegin") << make1(&GenHtmlBase::tableBegin, "100%") << "<table width=\"100%\">\n";
    QTest::newRow("addUnderlined") << make1(&GenHtmlBase::addUnderlined, "u") << "<u>u</u><br>\n";
    QTest::newRow("addLine") << make1(&GenHtmlBase::addLine, "l") << "l<br>\n";
    out.clear();
    GenHtmlBase::addCenteredBold(out, "a", "b");
    QTest::newRow("addCenteredBold") << out << "<p style=\"text-align:center\">a<b>b</b></p>\n";
    out.clear();
    GenHtmlBase::addRow2(out, QStringLiteral("Кассир: "), QStringLiteral("Иванова"));
    QTest::newRow("addRow2") << out
                             << QStringLiteral("<tr><td align=\"right\" style=\"width:50%\">Кассир: </td>"
                                               "<td align=\"left\" style=\"width:50%\"><b>Иванова</b></td></tr>\n");
    out.clear();
    // An empty first cell still produces its own td.
    GenHtmlBase::addRow4(out, "", "1.50", "*2.000", "=3.00");
    QTest::newRow("addRow4") << out
                             << "<tr><td align=\"right\" style=\"width:25%\"></td>"
                                "<td align=\"right\" style=\"width:25%\">1.50</td>"
                                "<td align=\"right\" style=\"width:25%\">*2.000</td>"
                                "<td align=\"right\" style=\"width:25%\">=3.00</td></tr>\n";
}

void TestGenHtmlBase::appenders_exactTexts()
{
    QFETCH(QString, produced);
    QFETCH(QString, expected);
    QCOMPARE(produced, expected);
}

// The label goes in as given, with its %2 kept, while the value is HTML-escaped. A value full of
// markup and quotes must not fill the %2 marker in the label.
void TestGenHtmlBase::appenders_escapeDataAndFillInOnePass()
{
    QString out;
    GenHtmlBase::addRow2(out, QStringLiteral("Товар %2: "), QStringLiteral("<script>alert(\"x\")</script> & Co"));
    QCOMPARE(out,
        QStringLiteral("<tr><td align=\"right\" style=\"width:50%\">Товар %2: </td>"
                       "<td align=\"left\" style=\"width:50%\"><b>&lt;script&gt;alert(&quot;x&quot;)"
                       "&lt;/script&gt; &amp; Co</b></td></tr>\n"));
    out.clear();
    // %2%1 stays as written and <i> is escaped, so neither argument is substituted into the other.
    GenHtmlBase::addCenteredBold(out, QStringLiteral("%2%1"), QStringLiteral("<i>"));
    QCOMPARE(out, QStringLiteral("<p style=\"text-align:center\">%2%1<b>&lt;i&gt;</b></p>\n"));
}

// Each %N takes values[N-1] in a single pass. Text that came from a value is not scanned again, a
// marker takes all of its digits, and %0 or a number past the list stays as written.
void TestGenHtmlBase::fillPlaceholders_cases_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in order") << "%1-%2" << QStringList {"a", "b"} << "a-b";
    QTest::newRow("repeated and reversed") << "%2%1%2" << QStringList {"a", "b"} << "bab";
    QTest::newRow("value holding a later marker is not filled again") << "%1 %2" << QStringList {"x%2", "y"} << "x%2 y";
    // Each marker takes its own index: %3 gets the third value even though %2 is absent.
    QTest::newRow("missing marker does not shift the values") << "%1 %3" << QStringList {"a", "b", "c"} << "a c";
    QTest::newRow("marker past the values stays") << "%1 %4" << QStringList {"a"} << "a %4";
    // %10 reads as marker 10, which is past the single value, so it stays. It is not read as %1
    // followed by 0.
    QTest::newRow("two-digit marker") << "%10|%1" << QStringList {"a"} << "%10|a";
    QTest::newRow("percent signs without digits stay") << "100% %% %" << QStringList {"a"} << "100% %% %";
    QTest::newRow("zero marker stays") << "%0%1" << QStringList {"a"} << "%0a";
}

void TestGenHtmlBase::fillPlaceholders_cases()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(GenHtmlBase::fillPlaceholders(pattern, values), expected);
}

// Two decimals, a dot, no grouping. A result that rounds to zero prints 0.00 with no minus, while
// a negative of at least half a cent keeps its sign.
void TestGenHtmlBase::moneyToText_twoDecimals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("one decimal") << 1234.5 << "1234.50";
    QTest::newRow("no group separator") << 1234567.0 << "1234567.00";
    QTest::newRow("negative keeps sign") << -5.0 << "-5.00";
    // 2.675 itself is stored as a double just below 2.675, so the row uses 2.675001 to test
    // rounding up without depending on that.
    QTest::newRow("rounded") << 2.675001 << "2.68";
    // 0.1 + 0.2 − 0.3 is about 5.55e-17; negated, it is a tiny negative that must not print as
    // -0.00.
    QTest::newRow("tiny negative remainder is zero") << (0.1 + 0.2 - 0.3) * -1 << "0.00";
    QTest::newRow("negative that rounds to zero") << -0.004 << "0.00";
    QTest::newRow("one negative cent keeps its sign") << -0.006 << "-0.01";
}

void TestGenHtmlBase::moneyToText_twoDecimals()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(moneyToText(amount), expected);
}

void TestGenHtmlBase::loadTemplate_builtInParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name") << QString();
    QTest::newRow("standard id") << QStringLiteral("_STANDARD_");
}

// An empty name and the standard id both take the passed header, row and footer texts without
// reading a file, and they clear an earlier error.
void TestGenHtmlBase::loadTemplate_builtInParts()
{
    QFETCH(QString, name);
    PlainGen gen;
    gen.error = QStringLiteral("old");
    QVERIFY(gen.loadTemplate(name, "H", "R", "F"));
    QCOMPARE(gen.error, QString());
    QCOMPARE(gen.header, QStringLiteral("H"));
    QCOMPARE(gen.row, QStringLiteral("R"));
    QCOMPARE(gen.footer, QStringLiteral("F"));
}

void TestGenHtmlBase::loadTemplate_fileParts()
{
    // Part text is trimmed, entities are decoded, CDATA comes through as raw markup, and a footer
    // that holds only whitespace is accepted as empty because the other parts have text.
    const QString path = m_dir.filePath(QStringLiteral("PriceTag_Test.html"));
    QVERIFY(writeFile(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<template>\n"
        "  <__HEADER__>\n\n   &lt;table&gt;\n\n  </__HEADER__>\n"
        "  <__ROW__><![CDATA[<td>%1 <b>%2</b></td>]]></__ROW__>\n"
        "  <__FOOTER__>   \n\t  </__FOOTER__>\n"
        "  <group><__ROW__>deeper</__ROW__></group>\n"
        "</template>\n"));
    PlainGen gen;
    QVERIFY(gen.loadTemplate(path, "H", "R", "F"));
    QCOMPARE(gen.error, QString());
    QCOMPARE(gen.header, QStringLiteral("<table>"));
    QCOMPARE(gen.row, QStringLiteral("<td>%1 <b>%2</b></td>"));
    QCOMPARE(gen.footer, QString());

    // The parts count only directly under the root: a deeper "__ROW__" is not found.
    const QString nested = m_dir.filePath(QStringLiteral("nested.html"));
    QVERIFY(writeFile(nested,
        "<t><__HEADER__>h</__HEADER__><x><__ROW__>r</__ROW__></x>"
        "<__FOOTER__>f</__FOOTER__></t>"));
    // The __ROW__ inside <x> is not a direct child of the root, so the load fails and the error
    // names the missing part.
    QVERIFY(!gen.loadTemplate(nested, "H", "R", "F"));
    QVERIFY(gen.error.contains(QStringLiteral("[__ROW__]")));
}

// Each row pairs a file with its exact error text, where %1 stands for the full path. The error
// texts for missing parts end with a space.
void TestGenHtmlBase::loadTemplate_failures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedPattern");
    QTest::newRow("missing file") << QByteArray() << "none.html" << QStringLiteral("Ошибка открытия файла %1");
    QTest::newRow("not well-formed") << QByteArray("<t><__HEADER__>h</t>") << "bad.html"
                                     << QStringLiteral("Ошибка парсинга XML шаблона файла %1");
    QTest::newRow("no header") << QByteArray("<t><__ROW__>r</__ROW__></t>") << "nohead.html"
                               << QStringLiteral("Не найден элемент заголовка [__HEADER__] файла шаблона %1 ");
    QTest::newRow("no footer") << QByteArray("<t><__HEADER__>h</__HEADER__><__ROW__>r</__ROW__></t>")
                               << "nofoot %2.html"
                               << QStringLiteral("Не найден элемент окончания [__FOOTER__] файла шаблона %1 ");
    // Three parts with only whitespace or nothing, the self-closed <__ROW__/> included, count as
    // an empty template.
    QTest::newRow("three empty parts")
        << QByteArray("<t><__HEADER__> </__HEADER__><__ROW__/><__FOOTER__></__FOOTER__></t>") << "empty.html"
        << QStringLiteral("Шаблон %1 пуст: в элементах [__HEADER__], [__ROW__] и [__FOOTER__] нет текста");
}

void TestGenHtmlBase::loadTemplate_failures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fileName);
    QFETCH(QString, expectedPattern);
    const QString path = m_dir.filePath(fileName);
    // Empty content leaves the file unwritten, which produces the missing-file case.
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    PlainGen gen;
    gen.header = QStringLiteral("H0");
    QVERIFY(!gen.loadTemplate(path, "H", "R", "F"));
    // replace is used rather than arg so that a path holding %2 goes into the expected text
    // literally.
    QCOMPARE(gen.error, QString(expectedPattern).replace(QStringLiteral("%1"), path));
}

// The header is read, trimmed and stored before the missing row stops the load, so the row and
// footer keep their old values.
void TestGenHtmlBase::loadTemplate_missingPartKeepsEarlierParts()
{
    const QString path = m_dir.filePath(QStringLiteral("norow.html"));
    QVERIFY(writeFile(path, "<t><__HEADER__> new header </__HEADER__><__FOOTER__>new footer</__FOOTER__></t>"));
    PlainGen gen;
    gen.header = QStringLiteral("old header");
    gen.row = QStringLiteral("old row");
    gen.footer = QStringLiteral("old footer");
    QVERIFY(!gen.loadTemplate(path, "H", "R", "F"));
    QCOMPARE(gen.error, QStringLiteral("Не найден элемент детализации [__ROW__] файла шаблона %1 ").arg(path));
    QCOMPARE(gen.header, QStringLiteral("new header"));
    QCOMPARE(gen.row, QStringLiteral("old row"));
    QCOMPARE(gen.footer, QStringLiteral("old footer"));

    // A later successful load clears the message.
    QVERIFY(gen.loadTemplate(StandardTemplateId, "H", "R", "F"));
    QVERIFY(gen.error.isEmpty());
}

void TestGenHtmlBase::loadTemplate_externalEntityIsNotFetched()
{
    const QString secret = m_dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(secret, "TOP-SECRET-CONTENT"));
    const QString path = m_dir.filePath(QStringLiteral("entity.html"));
    // The DOCTYPE declares an entity that points at a local file. The header must not contain that
    // file's text whether or not the load succeeds, so the result of loadTemplate is not checked.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE t [<!ENTITY ext SYSTEM \"file://"
        + QFile::encodeName(secret)
        + "\">]>\n<t><__HEADER__>a&ext;b</__HEADER__><__ROW__>r</__ROW__><__FOOTER__>f</__FOOTER__></t>";
    QVERIFY(writeFile(path, xml));
    PlainGen gen;
    gen.loadTemplate(path, "H", "R", "F");
    // On failure, the message prints the header that was read.
    QVERIFY2(!gen.header.contains(QStringLiteral("TOP-SECRET")), qPrintable(gen.header));
}

QTEST_GUILESS_MAIN(TestGenHtmlBase)
#include "tst_genhtmlbase.moc"
