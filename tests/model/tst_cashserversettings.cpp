/*
 * Qt Test cases for Vorel::CashServerSettings. They read it from a JSON object and check its
 * members and both forms of toJson. The compact form is toJson(true) and the full form is
 * toJson(false). DefaultCashiers entries appear as serial=cashier texts, and the tests also cover
 * the record's names and its meta-type. initTestCase registers the record types before the first
 * test. init runs before each test and turns any warning into a failure, so a test that expects a
 * warning must announce it with ignoreMessage first.
 */
#include "CashServerSettings.h"
#include "RecordTypes.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QVariant>

#include <type_traits>

// A settings object must move without throwing; a change that breaks this fails the build.
static_assert(std::is_nothrow_move_constructible_v<Vorel::CashServerSettings>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::CashServerSettings>);

namespace {

QJsonObject parse(const QByteArray &text)
{
    // Invalid JSON, or JSON that is not an object, gives an empty QJsonObject.
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestCashServerSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void read_members();
    void forms_emptyRecord();
    void defaultCashiers_roundTrip_data();
    void defaultCashiers_roundTrip();
    void defaultCashiers_droppedWithWarning_data();
    void defaultCashiers_droppedWithWarning();
    void defaultCashiers_emptyEntryLeftOutQuietly();
    void names_andMetaType();
};

void TestCashServerSettings::initTestCase()
{
    Vorel::registerRecordTypes();
}

void TestCashServerSettings::init()
{
    // The pattern matches every message, so an unannounced warning fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestCashServerSettings::read_members()
{
    // The 5 in Users and the unknown key Extra test how the reader treats values it does not
    // expect.
    const Vorel::CashServerSettings settings(parse(R"({"Id": "cs1", "Storage": "st1", "Users": ["a", 5, "b"],
        "Address": "Minsk", "RetailName": "Shop", "WorkingHours": ["9-18", "10-16"], "PriceId": "p1",
        "DefaultCashiers": [{"SerialId": "S1", "CashierId": "U7"}], "Extra": true})"));
    QCOMPARE(settings.id(), QStringLiteral("cs1"));
    QCOMPARE(settings.storage(), QStringLiteral("st1"));
    // A non-string item in Users becomes an empty text, in its place.
    QCOMPARE(settings.users(), (QStringList {QStringLiteral("a"), QString(), QStringLiteral("b")}));
    QCOMPARE(settings.address(), QStringLiteral("Minsk"));
    QCOMPARE(settings.retailName(), QStringLiteral("Shop"));
    QCOMPARE(settings.workingHours(), (QStringList {QStringLiteral("9-18"), QStringLiteral("10-16")}));
    // Each DefaultCashiers object becomes the text serial=cashier.
    QCOMPARE(settings.defaultCashiers(), QStringList {QStringLiteral("S1=U7")});
    QCOMPARE(settings.priceId(), QStringLiteral("p1"));
    // Keys that are not members are kept apart, so they can be written back.
    QCOMPARE(settings.keptObject(), parse(R"({"Extra": true})"));
    // The full form writes Users back with the empty text in place of the number.
    QCOMPARE(settings.toJson(false).value(QLatin1String("Users")),
        QJsonValue(parse(R"({"a": ["a", "", "b"]})").value(QLatin1String("a"))));
    QCOMPARE(settings.toJson(false).value(QLatin1String("Extra")), QJsonValue(true));
    // Kept keys go only into the full form; the compact form leaves them out.
    QVERIFY(!settings.toJson(true).contains(QLatin1String("Extra")));
}

void TestCashServerSettings::forms_emptyRecord()
{
    // Users that is not a list reads as an empty list.
    const Vorel::CashServerSettings settings(parse(R"({"Id": "cs1", "Users": "not a list"})"));
    // Every member is written even when absent from the input: empty texts and empty lists.
    const QJsonObject compact = parse(R"({"Id": "cs1", "Storage": "", "Address": "", "RetailName": "", "PriceId": "",
                                          "Users": [], "WorkingHours": [], "DefaultCashiers": []})");
    QCOMPARE(settings.toJson(true), compact);
    QJsonObject full = compact;
    // Only the full form carries Deleted, here false.
    full.insert(QStringLiteral("Deleted"), false);
    QCOMPARE(settings.toJson(false), full);
}

void TestCashServerSettings::defaultCashiers_roundTrip_data()
{
    QTest::addColumn<QByteArray>("array");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("one register") << QByteArray(R"([{"SerialId": "S1", "CashierId": "U7"}])")
                                  << QStringList {QStringLiteral("S1=U7")}
                                  << QByteArray(R"([{"SerialId": "S1", "CashierId": "U7"}])");
    // An empty object reads as "=" and is written back with both ids empty.
    QTest::newRow("an empty object becomes = and comes back with empty texts") << QByteArray(
        "[{}]") << QStringList {QStringLiteral("=")} << QByteArray(R"([{"SerialId": "", "CashierId": ""}])");
    // A non-string serial reads as empty. A non-object item such as "x" reads as "=".
    QTest::newRow("a numeric serial reads as the empty text")
        << QByteArray(R"([{"SerialId": 12, "CashierId": "U1"}, "x"])")
        << QStringList {QStringLiteral("=U1"), QStringLiteral("=")}
        << QByteArray(R"([{"SerialId": "", "CashierId": "U1"}, {"SerialId": "", "CashierId": ""}])");
    // Place markers such as %1 and %2 pass through unchanged.
    QTest::newRow("place markers in ids are kept as they are")
        << QByteArray(R"([{"SerialId": "%2", "CashierId": "%1"}])") << QStringList {QStringLiteral("%2=%1")}
        << QByteArray(R"([{"SerialId": "%2", "CashierId": "%1"}])");
}

void TestCashServerSettings::defaultCashiers_roundTrip()
{
    QFETCH(QByteArray, array);
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, written);
    const Vorel::CashServerSettings settings(parse("{\"DefaultCashiers\": " + array + "}"));
    QCOMPARE(settings.defaultCashiers(), texts);
    const QJsonArray expected = QJsonDocument::fromJson(written).array();
    QCOMPARE(settings.toJson(false).value(QLatin1String("DefaultCashiers")).toArray(), expected);
    // Both forms write DefaultCashiers the same way.
    QCOMPARE(settings.toJson(true).value(QLatin1String("DefaultCashiers")).toArray(), expected);
}

void TestCashServerSettings::defaultCashiers_droppedWithWarning_data()
{
    QTest::addColumn<QString>("bad");

    QTest::newRow("no equals sign") << QStringLiteral("S1U7");
    QTest::newRow("a serial holding an equals sign") << QStringLiteral("S=1=U7");
}

void TestCashServerSettings::defaultCashiers_droppedWithWarning()
{
    QFETCH(QString, bad);
    Vorel::CashServerSettings settings;
    settings.setDefaultCashiers({QStringLiteral("S0=U0"), bad});
    // The setter stores the bad text as given; only toJson checks the entries.
    QCOMPARE(settings.defaultCashiers().size(), 2); // the member keeps it until read back

    // The entry text is escaped so that its equals signs and other characters match literally.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("toJson dropped DefaultCashiers entry:%1$").arg(QRegularExpression::escape(bad))));
    const QJsonObject saved = settings.toJson(false);
    QCOMPARE(saved.value(QLatin1String("DefaultCashiers")).toArray(),
        QJsonDocument::fromJson(R"([{"SerialId": "S0", "CashierId": "U0"}])").array());
    // Reading the saved object back shows that only the well-formed entry survived.
    const Vorel::CashServerSettings readBack(saved);
    QCOMPARE(readBack.defaultCashiers(), QStringList {QStringLiteral("S0=U0")});
}

void TestCashServerSettings::defaultCashiers_emptyEntryLeftOutQuietly()
{
    // What an empty field of the form gives: one empty entry, with nothing typed to lose.
    Vorel::CashServerSettings settings;
    // The empty entry is dropped with no warning; under failOnWarning a warning here would fail
    // the test.
    settings.setDefaultCashiers({QString(), QStringLiteral("S0=U0")});
    QCOMPARE(settings.toJson(false).value(QLatin1String("DefaultCashiers")).toArray(),
        QJsonDocument::fromJson(R"([{"SerialId": "S0", "CashierId": "U0"}])").array());
}

void TestCashServerSettings::names_andMetaType()
{
    Vorel::CashServerSettings settings(parse(R"({"Id": "cs1", "RetailName": "Shop", "Address": "x"})"));
    // displayText gives "--" for this record even with an Id and a RetailName set, and it stays so
    // after setRetailName.
    QCOMPARE(settings.displayText(), QStringLiteral("--"));
    settings.setRetailName(QStringLiteral("Other"));
    QCOMPARE(settings.displayText(), QStringLiteral("--"));
    QCOMPARE(settings.typeName(), QStringLiteral("CashServerSettings"));
    QCOMPARE(settings.collectionName(), QStringLiteral("CashServerSettings"));
    QCOMPARE(settings.defaultSort(), QStringList {QStringLiteral("+Id")});

    // The type is found by its registered name, and a QVariant round trip gives back an equal
    // record.
    QVERIFY(QMetaType::fromName("Vorel::CashServerSettings").isValid());
    const QVariant variant = QVariant::fromValue(settings);
    const auto back = variant.value<Vorel::CashServerSettings>();
    QCOMPARE(back.toJson(false), settings.toJson(false));
    QVERIFY(back == settings);
}

QTEST_GUILESS_MAIN(TestCashServerSettings)
#include "tst_cashserversettings.moc"
