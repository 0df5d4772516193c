/*
 * Checks that the three cash-operation records read their fields from a JSON object, report fixed
 * type, collection and title texts, and write themselves back in a compact and a full form. Each
 * test builds a record straight from parsed JSON, then compares the accessors with the results of
 * toJson(true) and toJson(false). init makes any Qt warning fail the running test.
 */
#include "Cancellation.h"
#include "IssuingCash.h"
#include "MoneyOrder.h"

#include <QJsonDocument>
#include <QTest>

#include <type_traits>

// Reading a record from JSON is always spelled out.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::MoneyOrder>);
static_assert(!std::is_convertible_v<QJsonObject, Vorel::IssuingCash>);
static_assert(!std::is_convertible_v<QJsonObject, Vorel::Cancellation>);

namespace {

// Malformed text would give an empty object, because QJsonDocument::fromJson returns a null
// document whose object() is empty. The tests pass only valid literals.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// The three small cash-operation documents: the money order and, alike in shape, the issuing and
// the cancellation.
class TestMoneyOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void moneyOrder_data();
    void moneyOrder();
    void cancellation_keepsDocumentNumber();
    void issuingCash();
};

void TestMoneyOrder::init()
{
    // Runs before every test function, so a warning logged anywhere during a test, whatever its
    // text, turns that test into a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestMoneyOrder::moneyOrder_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("isDeposit");
    QTest::addColumn<QString>("title");

    QTest::newRow("deposit") << parse(R"({"IsDeposit": true})") << true << "Внесение денег";
    QTest::newRow("withdrawal") << parse(R"({"IsDeposit": false})") << false << "Изъятие денег";
    // A missing IsDeposit key reads as false, so the record falls back to the withdrawal title.
    QTest::newRow("no flag is a withdrawal") << parse(R"({})") << false << "Изъятие денег";
}

void TestMoneyOrder::moneyOrder()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, isDeposit);
    QFETCH(QString, title);

    // An unknown key is added to every row to show that the compact form drops it while the full
    // form keeps it.
    json.insert(QStringLiteral("Extra"), 1);
    const Vorel::MoneyOrder order(json);
    QCOMPARE(order.isDeposit(), isDeposit);
    QCOMPARE(order.documentTitle(), title);
    QCOMPARE(order.typeName(), QStringLiteral("MoneyOrder"));
    QCOMPARE(order.collectionName(), QStringLiteral("CashDocuments"));
    QCOMPARE(order.toJson(true).value(QLatin1String("IsDeposit")), QJsonValue(isDeposit));
    QVERIFY(!order.toJson(true).contains(QLatin1String("Extra")));
    QCOMPARE(order.toJson(false).value(QLatin1String("Extra")).toInt(), 1);
    // A copy must carry the deposit flag over.
    QCOMPARE(Vorel::MoneyOrder(order).isDeposit(), isDeposit);
}

void TestMoneyOrder::cancellation_keepsDocumentNumber()
{
    // CanceledDocNumber is kept as text, so its leading zeros survive into the title.
    const Vorel::Cancellation cancellation(parse(R"({"CanceledDocNumber": "000123", "Number": "5"})"));
    QCOMPARE(cancellation.documentTitle(), QStringLiteral("Аннулирование документа №000123"));
    // There is no date in the JSON, so the display text is the title, then the number 5, then an
    // empty date part after the trailing space.
    QCOMPARE(cancellation.displayText(), QStringLiteral("Аннулирование документа №000123 № 5 от "));
    QCOMPARE(cancellation.typeName(), QStringLiteral("Cancellation"));
    QCOMPARE(cancellation.collectionName(), QStringLiteral("CashDocuments"));
    QCOMPARE(cancellation.toJson(true).value(QLatin1String("CanceledDocNumber")).toString(), QStringLiteral("000123"));
    QCOMPARE(Vorel::Cancellation(cancellation).canceledDocNumber(), QStringLiteral("000123"));
}

void TestMoneyOrder::issuingCash()
{
    const Vorel::IssuingCash issuing(parse(R"({"Id": "i1", "TotalSum": 50, "Bank": "x"})"));
    QCOMPARE(issuing.documentTitle(), QStringLiteral("Выдача"));
    QCOMPARE(issuing.typeName(), QStringLiteral("IssuingCash"));
    QCOMPARE(issuing.collectionName(), QStringLiteral("CashDocuments"));
    // The full form writes Bank and TotalSum back unchanged.
    QCOMPARE(issuing.toJson(false).value(QLatin1String("Bank")).toString(), QStringLiteral("x"));
    QCOMPARE(issuing.toJson(false).value(QLatin1String("TotalSum")).toDouble(), 50.0);
}

QTEST_GUILESS_MAIN(TestMoneyOrder)
#include "tst_moneyorder.moc"
