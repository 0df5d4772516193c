// The HTML of every cash-document kind, compared with the expected pages in data/.
#include "GenHtmlCancellation.h"
#include "GenHtmlCashShift.h"
#include "GenHtmlCheck.h"
#include "GenHtmlIssuingCash.h"
#include "GenHtmlMoneyOrder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// Maps a kind name to its generator. An unknown name gives an empty pointer, so the kinds in the
// data rows must be among these five.
std::unique_ptr<GenHtmlBase> generatorFor(const QString &kind)
{
    if (kind == QLatin1String("Check"))
        return std::make_unique<GenHtmlCheck>();
    if (kind == QLatin1String("CashShift"))
        return std::make_unique<GenHtmlCashShift>();
    if (kind == QLatin1String("MoneyOrder"))
        return std::make_unique<GenHtmlMoneyOrder>();
    if (kind == QLatin1String("IssuingCash"))
        return std::make_unique<GenHtmlIssuingCash>();
    if (kind == QLatin1String("Cancellation"))
        return std::make_unique<GenHtmlCancellation>();
    return {};
}

QByteArray readData(const QString &name)
{
    // VR_TEST_DATA_DIR is joined to "/" as a string literal at compile time. A file that cannot be
    // opened gives an empty array, which the callers catch with their isEmpty checks.
    QFile file(QStringLiteral(VR_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject fixture(const QString &name)
{
    // An empty or malformed file gives an empty object.
    return QJsonDocument::fromJson(readData(name)).object();
}

} // namespace

class TestGenHtmlDocuments : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void getHtml_matchesExpectedPage_data();
    void getHtml_matchesExpectedPage();
    void getHtml_emptyObjectGivesDefaults_data();
    void getHtml_emptyObjectGivesDefaults();
    void getHtml_dataIsEscapedAndFilledOnce();
    void getHtml_checkWithoutLinesAndPayments();
    void getHtml_shiftDatesAndSums();
    void getHtml_checkRemaindersPrintAsZero();
};

void TestGenHtmlDocuments::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Each row names a generator and the base name shared by a JSON input and its expected .html page
// in the data directory.
void TestGenHtmlDocuments::getHtml_matchesExpectedPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("sale check") << "Check"
                                << "check_sale";
    QTest::newRow("refund check with several payments") << "Check"
                                                        << "check_refund";
    QTest::newRow("shift report") << "CashShift"
                                  << "cashshift";
    QTest::newRow("deposit") << "MoneyOrder"
                             << "moneyorder_deposit";
    QTest::newRow("withdrawal") << "MoneyOrder"
                                << "moneyorder_withdrawal";
    QTest::newRow("issuing of cash") << "IssuingCash"
                                     << "issuingcash";
    QTest::newRow("cancellation") << "Cancellation"
                                  << "cancellation";
}

void TestGenHtmlDocuments::getHtml_matchesExpectedPage()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    const QJsonObject document = fixture(name + QStringLiteral(".json"));
    QVERIFY(!document.isEmpty());
    const QString expected = QString::fromUtf8(readData(name + QStringLiteral(".html")));
    QVERIFY(!expected.isEmpty());
    // The pages are compared exactly, so any change in whitespace or markup needs the expected
    // page updated.
    QCOMPARE(generatorFor(kind)->getHtml(document), expected);
}

// With an empty object, each generator must still print its default heading and a 0.00 sum row.
// The heading column holds only the text after the centered-paragraph tag.
void TestGenHtmlDocuments::getHtml_emptyObjectGivesDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("sumRow");
    QTest::newRow("check is a sale") << "Check" << QStringLiteral("Документ операция продажи №")
                                     << QStringLiteral("ИТОГО: ");
    // The shift report prints number 0 where the other documents print nothing after №.
    QTest::newRow("shift report, whose record numbers it 0")
        << "CashShift" << QStringLiteral("Документ закрытия смены (Z-отчет) №0")
        << QStringLiteral("Итог сменных продаж: ");
    QTest::newRow("money order is a withdrawal")
        << "MoneyOrder" << QStringLiteral("Документ изъятия денежных средств №") << QStringLiteral("Сумма: ");
    QTest::newRow("issuing of cash") << "IssuingCash" << QStringLiteral("владельцам банковских карт №")
                                     << QStringLiteral("Сумма: ");
    QTest::newRow("cancellation") << "Cancellation" << QStringLiteral("Документ аннулирования операции продажи №")
                                  << QStringLiteral("Сумма: ");
}

void TestGenHtmlDocuments::getHtml_emptyObjectGivesDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, heading);
    QFETCH(QString, sumRow);
    const QString html = generatorFor(kind)->getHtml(QJsonObject());
    QVERIFY(html.startsWith(QStringLiteral("<html><head><meta charset=\"UTF-8\"></head><body>\n")));
    // Each generator's empty-object page must end with a closed table, a rule and the end of the
    // body.
    QVERIFY(html.endsWith(QStringLiteral("</table>\n<hr>\n</body></html>\n")));
    QVERIFY(html.contains(QStringLiteral("<p style=\"text-align:center\">%1</p></h2>\n").arg(heading)));
    // An unset date prints as an empty value, a missing sum as 0.00.
    const QString emptyValue = QStringLiteral("<td align=\"left\" style=\"width:50%\"><b></b></td>");
    QVERIFY(html.contains(QStringLiteral("style=\"width:50%\">УИ: </td>") + emptyValue));
    QVERIFY(html.contains(sumRow + QStringLiteral("</td><td align=\"left\" style=\"width:50%\"><b>0.00</b>")));
}

// The number 7%2<i> keeps its %2 and has <i> escaped, and the author's markup is escaped as well,
// so no raw <i> appears in the page. In the issuing document the number sits on the second heading
// line, and %1 stays as typed.
void TestGenHtmlDocuments::getHtml_dataIsEscapedAndFilledOnce()
{
    const QJsonObject order {{"Number", "7%2<i>"}, {"IsDeposit", true}, {"Author", QJsonObject {{"Name", "<b>x</b>"}}}};
    const QString html = GenHtmlMoneyOrder().getHtml(order);
    QVERIFY(html.contains(QStringLiteral("Документ внесения денежных средств №7%2&lt;i&gt;</p>")));
    QVERIFY(html.contains(QStringLiteral("<b>&lt;b&gt;x&lt;/b&gt;</b>")));
    QVERIFY(!html.contains(QStringLiteral("<i>")));

    const QString issuing = GenHtmlIssuingCash().getHtml(QJsonObject {{"Number", "%1"}});
    QVERIFY(issuing.contains(QStringLiteral("Документ выдачи денежных средств</p>")));
    QVERIFY(issuing.contains(QStringLiteral("владельцам банковских карт №%1</p>")));
}

void TestGenHtmlDocuments::getHtml_checkWithoutLinesAndPayments()
{
    // A refund check with no lines or payments still prints the ИТОГО row with 0.00, but no 70%
    // line table and no total-discount row.
    const QString html = GenHtmlCheck().getHtml(QJsonObject {{"Number", "5"}, {"Refund", true}});
    QVERIFY(html.contains(QStringLiteral("Документ операция возврата №5</p>")));
    QVERIFY(html.endsWith(QStringLiteral("</table>\n<br>\n<br>\n<table width=\"100%\">\n<br>\n"
                                         "<tr><td align=\"right\" style=\"width:50%\">ИТОГО: </td>"
                                         "<td align=\"left\" style=\"width:50%\"><b>0.00</b></td></tr>\n"
                                         "</table>\n<hr>\n</body></html>\n")));
    QVERIFY(!html.contains(QStringLiteral("width=\"70%\"")));
    QVERIFY(!html.contains(QStringLiteral("всего: ")));
}

void TestGenHtmlDocuments::getHtml_shiftDatesAndSums()
{
    QJsonObject shift = fixture(QStringLiteral("cashshift.json"));
    // The inserted sums check two decimals, no grouping and a kept minus. The open and close times
    // come from the fixture and print as dd.MM.yyyy hh:mm:ss.
    shift.insert(QStringLiteral("SaleCashlessSum"), 1234.5);
    shift.insert(QStringLiteral("MoneyBackSum"), -0.5);
    const QString html = GenHtmlCashShift().getHtml(shift);
    auto row = [](const QString &label, const QString &value) {
        return QStringLiteral("style=\"width:50%\">%1</td><td align=\"left\" style=\"width:50%\"><b>%2</b>")
            .arg(label, value);
    };
    QVERIFY(html.contains(row(QStringLiteral("Из них безналичными: "), QStringLiteral("1234.50"))));
    QVERIFY(html.contains(row(QStringLiteral("Возвратов средств платежа на сумму: "), QStringLiteral("-0.50"))));
    QVERIFY(html.contains(row(QStringLiteral("Открытие смены: "), QStringLiteral("05.03.2026 08:30:15"))));
    QVERIFY(html.contains(row(QStringLiteral("Закрытие смены: "), QStringLiteral("05.03.2026 18:00:00"))));
}

void TestGenHtmlDocuments::getHtml_checkRemaindersPrintAsZero()
{
    // Sums left over from subtractions in floating point: 0.1 + 0.2 - 0.3 is 5.55e-17, not 0.
    const double remainder = 0.1 + 0.2 - 0.3;
    // Every amount is ±5.55e-17, so any value printed with its raw sign would show as -0.00 or
    // -0.000.
    const QJsonObject line {{"Quantity", -remainder}, {"Price", 2.5}, {"TotalSum", -remainder},
        {"DiscountSum", remainder}, {"Goods", QJsonObject {{"Name", "Хлеб"}}}};
    const QJsonObject check {{"Number", "9"}, {"DiscountSum", -remainder}, {"TotalSum", -remainder},
        {"Lines", QJsonArray {line}}, {"Payments", QJsonArray {QJsonObject {{"TypeFlag", 1}, {"Sum", -remainder}}}}};
    const QString html = GenHtmlCheck().getHtml(check);
    QVERIFY2(!html.contains(QStringLiteral("-0.0")), qPrintable(html));
    // A discount that rounds to zero prints neither the line discount nor the total-discount row.
    QVERIFY(!html.contains(QStringLiteral("скидка/надбавка")));
    QVERIFY(!html.contains(QStringLiteral("всего: ")));
    // The quantity prints with three decimals and the line total with two, both as zero.
    QVERIFY(html.contains(QStringLiteral("<td align=\"right\" style=\"width:25%\">*0.000</td>"
                                         "<td align=\"right\" style=\"width:25%\">=0.00</td>")));
    QVERIFY(html.contains(QStringLiteral("НАЛИЧНЫЕ: </td><td align=\"left\" style=\"width:50%\"><b>0.00</b>")));
    QVERIFY(html.contains(QStringLiteral("ИТОГО: </td><td align=\"left\" style=\"width:50%\"><b>0.00</b>")));

    // One cent is a discount all the same.
    QJsonObject cent = check;
    // A discount of one cent still prints its total row, shown negated as -0.01.
    cent.insert(QStringLiteral("DiscountSum"), 0.01);
    QVERIFY(GenHtmlCheck().getHtml(cent).contains(
        QStringLiteral("Скидка всего: </td><td align=\"left\" style=\"width:50%\"><b>-0.01</b>")));
}

QTEST_GUILESS_MAIN(TestGenHtmlDocuments)
#include "tst_genhtmldocuments.moc"
