/*
 * Checks how Vorel::JCashDocument turns its "Type", "Refund" and "IsDeposit" keys into an
 * operation kind, with a caption, a code and a signed total. It also checks that toJson writes the
 * unsigned total back, how payment kinds are summed up in a short text, and how the document
 * passes the code, cash box, author and payment filters. The kind tables are compared text by
 * text, including their trailing blanks. Any Qt warning fails the test that raised it.
 */
#include "JCashDocument.h"

#include <QJsonDocument>
#include <QTest>

#include <type_traits>

// Reading a record from JSON is always spelled out.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::JCashDocument>);

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds a sale document with one payment of sum 1 for each kind in the list, repeats kept, so the
// tests can count and order kinds.
QJsonObject withPayments(const QList<int> &kinds)
{
    QJsonArray payments;
    for (int kind : kinds)
        payments.append(QJsonObject {{QStringLiteral("TypeFlag"), kind}, {QStringLiteral("Sum"), 1}});
    return QJsonObject {{QStringLiteral("Type"), QStringLiteral("Check")}, {QStringLiteral("Payments"), payments}};
}

} // namespace

class TestJCashDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void kindTables_exactTexts();
    void operationKind_data();
    void operationKind();
    void toJson_undoesTheSign();
    void paymentKindsText_data();
    void paymentKindsText();
    void filters_data();
    void filters();
    void texts();
};

void TestJCashDocument::init()
{
    // The pattern matches every message, so a warning logged while reading a document fails the
    // current test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestJCashDocument::kindTables_exactTexts()
{
    const QMap<int, QString> payments {{1, "НАЛИЧНЫЕ"}, {2, "КАРТА"}, {3, "СЕРТИФИКАТ"}, {4, "КРЕДИТ"}, {5, "ПРОЧИЕ"}};
    // The captions for kinds 5 and 7 end in a blank, and that blank is part of the expected text.
    const QMap<int, QString> captions {{0, "?"}, {1, "Z-отчет"}, {2, "Продажа"}, {3, "Возврат"}, {4, "Внесение"},
        {5, "Изъятие "}, {6, "Выдача"}, {7, "Аннулир "}};
    const QMap<int, QString> codes {{0, "OPR_UNKN"}, {1, "OPR_ZREP"}, {2, "OPR_SALE"}, {3, "OPR_RTRN"}, {4, "OPR_DEPT"},
        {5, "OPR_WTDR"}, {6, "OPR_ISNG"}, {7, "OPR_CNCL"}};
    QCOMPARE(PaymentKindNames(), payments);
    QCOMPARE(OperationKindCaptions(), captions);
    QCOMPARE(OperationKindCodes(), codes);
    // A key missing from a table gives an empty text rather than a fallback.
    QCOMPARE(PaymentKindNames().value(6), QString());
    QCOMPARE(OperationKindCaptions().value(-1), QString());
}

void TestJCashDocument::operationKind_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("total");

    // Refund, withdrawal, issuing and cancellation make the total negative. A cancellation stays
    // kind 7 even when "Refund" is set. A type with a different case, a missing type, or a type
    // that is not text gives kind 0, and the total keeps its sign.
    QTest::newRow("shift report") << parse(R"({"Type": "CashShift", "TotalSum": 500})") << 1 << "Z-отчет" << 500.0;
    QTest::newRow("sale") << parse(R"({"Type": "Check", "TotalSum": 150})") << 2 << "Продажа" << 150.0;
    QTest::newRow("refund is negative") << parse(R"({"Type": "Check", "Refund": true, "TotalSum": 150})") << 3
                                        << "Возврат" << -150.0;
    QTest::newRow("deposit") << parse(R"({"Type": "MoneyOrder", "IsDeposit": true, "TotalSum": 20})") << 4 << "Внесение"
                             << 20.0;
    QTest::newRow("a money order without IsDeposit is a withdrawal")
        << parse(R"({"Type": "MoneyOrder", "TotalSum": 20})") << 5 << "Изъятие " << -20.0;
    QTest::newRow("issuing is negative") << parse(R"({"Type": "IssuingCash", "TotalSum": 30})") << 6 << "Выдача"
                                         << -30.0;
    QTest::newRow("cancellation is negative, flags aside")
        << parse(R"({"Type": "Cancellation", "Refund": true, "TotalSum": 40})") << 7 << "Аннулир " << -40.0;
    QTest::newRow("the type is compared in its case")
        << parse(R"({"Type": "check", "Refund": true, "TotalSum": 9})") << 0 << "?" << 9.0;
    QTest::newRow("no type") << parse(R"({"TotalSum": 9})") << 0 << "?" << 9.0;
    QTest::newRow("a type that is no text") << parse(R"({"Type": 2, "TotalSum": 9})") << 0 << "?" << 9.0;
}

void TestJCashDocument::operationKind()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(double, total);

    const Vorel::JCashDocument document(json);
    QCOMPARE(document.operationKind(), kind);
    QCOMPARE(document.operationCaption(), caption);
    QCOMPARE(document.totalSum(), total);
    // Each kind, including 0, passes a code filter that holds just its own code.
    QVERIFY(document.matchesOperationCodes({OperationKindCodes().value(kind)}));

    // A copy keeps the kind, the caption and the negative total of its source.
    const Vorel::JCashDocument copy(document);
    QCOMPARE(copy.operationKind(), kind);
    QCOMPARE(copy.operationCaption(), caption);
    QCOMPARE(copy.totalSum(), total);
}

void TestJCashDocument::toJson_undoesTheSign()
{
    const Vorel::JCashDocument document(parse(R"({"Id": "j1", "Type": "Check", "Refund": true, "TotalSum": 150,
        "Number": "12", "SerialId": "SN", "StatusFlag": 2, "Position": "2024-02-03T04:05:06.007Z",
        "Author": {"Id": "u1", "Name": "Кассир", "Password": "digest"}, "Shift": 3,
        "Payments": [{"TypeFlag": 2, "Sum": 150, "Rrn": "r"}]})"));

    // Although totalSum() gives -150 for this refund, the full form writes 150 again. SrcType
    // repeats Type. IsDeposit and an empty CashPosition are added. The author's Password and the
    // payment's Rrn are not written.
    const QJsonObject full = document.toJson(false);
    QCOMPARE(full, parse(R"({"Id": "j1", "Deleted": false, "Type": "Check", "SrcType": "Check", "Refund": true,
        "IsDeposit": false, "TotalSum": 150, "Number": "12", "SerialId": "SN", "StatusFlag": 2,
        "Position": "2024-02-03T04:05:06.007Z", "CashPosition": "", "Author": {"Id": "u1", "Name": "Кассир"},
        "Shift": 3, "Payments": [{"TypeFlag": 2, "Sum": 150}]})"));

    // The compact form drops Type and Shift but keeps SrcType and the unsigned total.
    const QJsonObject compact = document.toJson(true);
    QVERIFY(!compact.contains(QLatin1String("Type")));
    QVERIFY(!compact.contains(QLatin1String("Shift")));
    QCOMPARE(compact.value(QLatin1String("TotalSum")).toDouble(), 150.0);
    QCOMPARE(compact.value(QLatin1String("SrcType")).toString(), QStringLiteral("Check"));
}

void TestJCashDocument::paymentKindsText_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QString>("expected");

    // Each payment kind shows at most once, and always in the order cash, card, certificate,
    // however the payments were listed. Credit and other add nothing, so {4, 5} gives an empty
    // text.
    QTest::newRow("no payments") << QList<int> {} << QString();
    QTest::newRow("cash only, several times") << QList<int> {1, 1, 1} << "НАЛ.";
    QTest::newRow("three cash and one card") << QList<int> {1, 1, 2, 1} << "НАЛ. Б/К.";
    QTest::newRow("card before cash gives the same order") << QList<int> {2, 1} << "НАЛ. Б/К.";
    QTest::newRow("all three") << QList<int> {3, 2, 1} << "НАЛ. Б/К. ИНЫЕ";
    QTest::newRow("certificate only") << QList<int> {3} << "ИНЫЕ";
    QTest::newRow("credit and other add nothing") << QList<int> {4, 5} << QString();
}

void TestJCashDocument::paymentKindsText()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QString, expected);
    QCOMPARE(Vorel::JCashDocument(withPayments(kinds)).paymentKindsText(), expected);
}

// Each filter passes when its list is empty, or when the document's value is in it. Serials and
// author ids are compared with case. The document passes only when all four filters pass.
void TestJCashDocument::filters_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QList<int>>("paymentTypes");
    QTest::addColumn<bool>("expected");

    // The document: a sale of cash box SN-1 by user u1, paid by card.
    QTest::newRow("empty filters let it through")
        << QStringList() << QStringList() << QStringList() << QList<int>() << true;
    QTest::newRow("its operation code") << QStringList {"OPR_RTRN", "OPR_SALE"} << QStringList() << QStringList()
                                        << QList<int>() << true;
    QTest::newRow("another operation code")
        << QStringList {"OPR_RTRN"} << QStringList() << QStringList() << QList<int>() << false;
    QTest::newRow("its cash box") << QStringList() << QStringList {"SN-1"} << QStringList() << QList<int>() << true;
    QTest::newRow("a cash box in another case")
        << QStringList() << QStringList {"sn-1"} << QStringList() << QList<int>() << false;
    QTest::newRow("its author") << QStringList() << QStringList() << QStringList {"u1"} << QList<int>() << true;
    QTest::newRow("another author") << QStringList() << QStringList() << QStringList {"U1"} << QList<int>() << false;
    QTest::newRow("its payment kind") << QStringList() << QStringList() << QStringList() << QList<int> {1, 2} << true;
    QTest::newRow("other payment kinds") << QStringList() << QStringList() << QStringList() << QList<int> {1, 3}
                                         << false;
}

void TestJCashDocument::filters()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, serials);
    QFETCH(QStringList, authors);
    QFETCH(QList<int>, paymentTypes);
    QFETCH(bool, expected);

    const Vorel::JCashDocument document(parse(R"({"Type": "Check", "SerialId": "SN-1", "Author": {"Id": "u1"},
        "Payments": [{"TypeFlag": 2, "Sum": 5}]})"));
    const bool all = document.matchesOperationCodes(codes) && document.matchesSerials(serials)
        && document.matchesAuthors(authors) && document.matchesPaymentTypes(paymentTypes);
    QCOMPARE(all, expected);

    // Without payments a document passes only an empty payment filter.
    const Vorel::JCashDocument unpaid(parse(R"({"Type": "Check"})"));
    // Without payments, no payment kind can match, so only an empty list lets the document
    // through. A credit payment (4) does not match {1, 2, 3}.
    QCOMPARE(unpaid.matchesPaymentTypes(paymentTypes), paymentTypes.isEmpty());
    QVERIFY(!Vorel::JCashDocument(withPayments({4})).matchesPaymentTypes({1, 2, 3}));
}

void TestJCashDocument::texts()
{
    // A Position without a zone is shown as day.month.year in positionText and as ISO date and
    // time in displayText. The "%2" number appears as it is, not filled in. A date-only text that
    // can't be parsed gives an empty positionText.
    const Vorel::JCashDocument document(parse(R"({"Type": "Check", "Number": "%2", "Author": {"Name": "Сидорова"},
        "Position": "2024-02-03T04:05:06.007"})"));
    QCOMPARE(document.positionText(), QStringLiteral("03.02.2024 04:05:06"));
    QCOMPARE(document.displayText(), QStringLiteral("JCashDocument %2 2024-02-03 04:05:06"));
    QCOMPARE(document.authorName(), QStringLiteral("Сидорова"));
    QCOMPARE(document.defaultSort(), QStringList {QStringLiteral("+Position")});
    QCOMPARE(Vorel::JCashDocument(parse(R"({"Position": "03.02.2024"})")).positionText(), QString());
}

QTEST_GUILESS_MAIN(TestJCashDocument)
#include "tst_jcashdocument.moc"
