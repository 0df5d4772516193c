/*
 * Tests that a payment record writes only its three known keys, TypeFlag, Sum and Description,
 * whatever JSON it was read from. The compact form, the full form and a copy must all give the
 * same object. A second test builds a payment from plain values and checks that it keeps no
 * leftover JSON.
 */
#include "Payment.h"

#include <QJsonDocument>
#include <QTest>

#include <type_traits>

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Compilation fails if moving a payment could throw.
static_assert(std::is_nothrow_move_constructible_v<Vorel::Payment>);

} // namespace

class TestPayment : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void toJson_knownKeysOnly_data();
    void toJson_knownKeysOnly();
    void constructFromValues();
};

void TestPayment::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestPayment::toJson_knownKeysOnly_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QJsonObject>("expected");

    QTest::newRow("a description is written") << parse(R"({"TypeFlag": 2, "Sum": 10.5, "Description": "****1234"})")
                                              << parse(R"({"TypeFlag": 2, "Sum": 10.5, "Description": "****1234"})");
    QTest::newRow("an empty description is left out")
        << parse(R"({"TypeFlag": 1, "Sum": 3, "Description": ""})") << parse(R"({"TypeFlag": 1, "Sum": 3})");
    QTest::newRow("unknown keys are dropped")
        << parse(R"({"TypeFlag": 1, "Sum": 3, "Rrn": "x", "Id": "p"})") << parse(R"({"TypeFlag": 1, "Sum": 3})");
    // A text TypeFlag reads as 0 and a null Sum as 0. A numeric Description reads as an empty
    // text, which is then left out like any empty description.
    QTest::newRow("wrong types read as empty values")
        << parse(R"({"TypeFlag": "1", "Sum": null, "Description": 5})") << parse(R"({"TypeFlag": 0, "Sum": 0})");
}

void TestPayment::toJson_knownKeysOnly()
{
    QFETCH(QJsonObject, json);
    QFETCH(QJsonObject, expected);
    const Vorel::Payment payment(json);
    // Both forms give the same object here, because a payment keeps nothing aside that only the
    // full form would add.
    QCOMPARE(payment.toJson(false), expected);
    QCOMPARE(payment.toJson(true), expected);
    QCOMPARE(Vorel::Payment(payment).toJson(false), expected);
}

void TestPayment::constructFromValues()
{
    const Vorel::Payment payment(3, 12.25, QStringLiteral("сертификат 7"));
    QCOMPARE(payment.typeFlag(), 3);
    QCOMPARE(payment.sum(), 12.25);
    QCOMPARE(payment.description(), QStringLiteral("сертификат 7"));
    // A payment built from values holds no JSON kept beside its fields.
    QVERIFY(payment.keptObject().isEmpty());
}

QTEST_GUILESS_MAIN(TestPayment)
#include "tst_payment.moc"
