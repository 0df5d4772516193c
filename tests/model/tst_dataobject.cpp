/*
 * Tests the record base Vorel::DataObject and Catalog together with the free numeric and text
 * helpers the records use. Two local records, TestCatalog and TestDerived, read their fields from
 * a FieldSource over JSON. Copy construction writes toJson(false) and rereads it, while moves and
 * assignments are member-wise; the global toJsonCalls counter tells the two paths apart. roundTo
 * and truncTo are compared bit for bit with plain floor and trunc formulas, and the number-to-text
 * helpers are checked against typed and displayed texts. The remaining slots cover Id and Deleted
 * reading, JSON forms, equality, dates and secret masking.
 */
#include "DataObject.h"
#include "FieldSource.h"

#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include <cmath>
#include <cstring>
#include <random>
#include <type_traits>

namespace {

// Counts calls to TestCatalog::toJson, including those made from TestDerived. Tests reset it to 0
// and read it afterwards to see whether a copy, move or assignment went through JSON.
int toJsonCalls = 0;

// The rounding rule as it is written; the product is stored so that nothing fuses it with the addition.
double plainRoundTo(double value, int decimals)
{
    // volatile forces the product to be stored as a double before 0.5 is added. So 1.005 × 100
    // stays below 100.5 and floors to 100, as the roundTo rows expect.
    const volatile double scaled = value * std::pow(10.0, decimals);
    // Halves go towards plus infinity: −0.125 × 100 = −12.5, plus 0.5 gives −12, so the result is
    // −0.12.
    return std::floor(scaled + 0.5) / std::pow(10.0, decimals);
}

double plainTruncTo(double value, int decimals)
{
    // Cuts towards zero with the same stored product: −2.5879 at 3 decimals is −2587.9, then
    // −2587, then −2.587.
    const volatile double scaled = value * std::pow(10.0, decimals);
    return std::trunc(scaled) / std::pow(10.0, decimals);
}

bool sameDouble(double a, double b)
{
    // Compares bit patterns, so 0.0 and −0.0 count as different and any two NaNs count as equal;
    // == would decide the opposite way in both cases.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

QJsonObject parse(const char *text)
{
    // Gives the top-level object of a JSON text; anything that is not a JSON object yields an
    // empty object.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The smallest concrete catalog record, so the base behaviour is tested without any real record.
class TestCatalog : public Vorel::Catalog
{
public:
    // The default record reads an empty object, which is how it gets a fresh id.
    TestCatalog()
        : TestCatalog(QJsonObject())
    {
    }
    // JsonObjectFields wraps the object, and self() yields the FieldSource reference the reading
    // constructor takes. The temporary lives until the delegated constructor has returned.
    explicit TestCatalog(const QJsonObject &json)
        : TestCatalog(Vorel::JsonObjectFields(json).self())
    {
    }
    // Catalog reads its own keys from the source. Keys read here, or later in a derived
    // constructor such as Code, stay out of keptObject, as move_isMemberWise expects.
    explicit TestCatalog(Vorel::FieldSource &fields)
        : Vorel::Catalog(fields)
    {
    }
    // Copying writes the source's full JSON and rereads it, so any key a derived class writes
    // survives as a kept key. This is the single toJson call that copy_goesThroughJson counts.
    TestCatalog(const TestCatalog &other)
        : TestCatalog(other.toJson(false))
    {
    }
    // Moves and both assignments are member-wise and call no toJson, which the move and assignment
    // tests check through toJsonCalls.
    TestCatalog(TestCatalog &&other) noexcept = default;
    TestCatalog &operator=(const TestCatalog &other) = default;
    TestCatalog &operator=(TestCatalog &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override
    {
        // Counted before delegating, so every full or compact write through this class is seen.
        ++toJsonCalls;
        return Vorel::Catalog::toJson(compact);
    }
    // typeName is the name the debug text prints after Type:.
    QString typeName() const override { return QStringLiteral("TestCatalog"); }
    QString collectionName() const override { return QStringLiteral("TestCatalogs"); }
};

// A derived record with a key of its own and a secret, to see what a copy into the base keeps.
class TestDerived : public TestCatalog
{
public:
    TestDerived()
        : TestDerived(QJsonObject())
    {
    }
    explicit TestDerived(const QJsonObject &json)
        : TestDerived(Vorel::JsonObjectFields(json).self())
    {
    }
    // Code and Secret are read after the base part, so they join the known keys. A missing key is
    // expected to give the empty text, as the base copy's Secret shows.
    explicit TestDerived(Vorel::FieldSource &fields)
        : TestCatalog(fields)
    {
        m_code = fields.text(QLatin1String("Code"));
        m_secret = fields.text(QLatin1String("Secret"));
    }
    // A derived copy also goes through the full JSON, where Code and Secret are written on top of
    // the base's keys.
    TestDerived(const TestDerived &other)
        : TestDerived(other.toJson(false))
    {
    }
    TestDerived(TestDerived &&other) noexcept = default;
    TestDerived &operator=(const TestDerived &other) = default;
    TestDerived &operator=(TestDerived &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override
    {
        // Code and Secret are always written, even when empty, so every full form of a derived
        // record carries both keys.
        QJsonObject json = TestCatalog::toJson(compact);
        json.insert(QLatin1String("Code"), m_code);
        json.insert(QLatin1String("Secret"), m_secret);
        return json;
    }
    QString typeName() const override { return QStringLiteral("TestDerived"); }

    // Public so that tests can change a copy's fields directly and check that the source is
    // untouched.
    QString m_code;
    QString m_secret;
};

// The records must move without throwing; any copy would go through toJson, which the list growth
// test counts.
static_assert(std::is_nothrow_move_constructible_v<TestCatalog>);
static_assert(std::is_nothrow_move_assignable_v<TestCatalog>);
static_assert(std::is_nothrow_move_constructible_v<TestDerived>);
// DataObject and Catalog cannot be instantiated on their own; TestCatalog is the smallest record
// here that can.
static_assert(std::is_abstract_v<Vorel::DataObject>);
static_assert(std::is_abstract_v<Vorel::Catalog>);
// Key constants are compile-time constants, so no static initialiser can see them unbuilt.
static_assert(Vorel::DataObject::kId.size() == 2);
static_assert(Vorel::Catalog::kName.size() == 4);
// Server data becomes a record only on purpose, while `return {};` still gives the empty record.
static_assert(!std::is_convertible_v<QJsonObject, TestCatalog>);
// Exists only to compile: with the JSON constructor explicit, an empty braced return must still
// reach the default constructor.
[[maybe_unused]] TestCatalog emptyRecord()
{
    return {};
}

} // namespace

class TestDataObject : public QObject
{
    Q_OBJECT

private slots:
    void roundTo_edgeValues_data();
    void roundTo_edgeValues();
    void truncTo_cutsTowardsZero_data();
    void truncTo_cutsTowardsZero();
    void roundingGivesThePlainFormulasDouble();
    void parsedNumber_typedTexts_data();
    void parsedNumber_typedTexts();
    void roundedText_theRecordsRoundingWritten_data();
    void roundedText_theRecordsRoundingWritten();
    void fieldText_storedNumbersAsFieldsStart_data();
    void fieldText_storedNumbersAsFieldsStart();

    void read_emptyObject();
    void read_id_data();
    void read_id();
    void read_deleted_data();
    void read_deleted();
    void read_knownKeysLeaveKeptObject();

    void toJson_fullAndCompact_data();
    void toJson_fullAndCompact();
    void reference_forms();

    void copy_goesThroughJson();
    void copy_derivedIntoBaseKeepsItsKeys();
    void copy_isIndependent();
    void move_isMemberWise();
    void copyAssignment_isMemberWise();
    void vectorGrowth_doesNotReread();

    void equality_byIdAlone();
    void newId_replacesId();

    void dateTime_roundTrip_data();
    void dateTime_roundTrip();
    void date_fromText_data();
    void date_fromText();

    void debugText_showsTypeAndFullForm();
    void debugText_masksSecrets();
    void maskedSecrets_keysInAnyCase_data();
    void maskedSecrets_keysInAnyCase();
};

void TestDataObject::roundTo_edgeValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("a positive half goes up") << 0.125 << 2 << 0.13;
    QTest::newRow("a negative half goes up too") << -0.125 << 2 << -0.12;
    QTest::newRow("1.005 is held a hair below the half and goes down") << 1.005 << 2 << 1.0;
    QTest::newRow("2.675 times 100 is 267.5 as a double and goes up") << 2.675 << 2 << 2.68;
    // 0.08 × 1.8125 is 0.145 in decimal, but the double product lies slightly below it, so times
    // 100 it stays under 14.5 and goes to 0.14.
    QTest::newRow("a product held a hair below the half goes down") << 0.08 * 1.8125 << 2 << 0.14;
    QTest::newRow("a large amount whose product is the half goes up") << 12345678.905 << 2 << 12345678.91;
    QTest::newRow("a value a real hair below the half goes down") << 1.0049999 << 2 << 1.0;
    QTest::newRow("2.5 to whole goes up") << 2.5 << 0 << 3.0;
    // floor(−2.5 + 0.5) = −2, whereas std::round would give −3; halves are not rounded away from
    // zero.
    QTest::newRow("-2.5 to whole goes towards plus infinity") << -2.5 << 0 << -2.0;
    QTest::newRow("a quantity to 3 decimals") << 1.23449 << 3 << 1.234;
    // 0.00005 at 4 decimals lands on the half and is expected to round up to 0.0001.
    QTest::newRow("a price to 4 decimals") << 0.00005 << 4 << 0.0001;
    QTest::newRow("zero stays zero") << 0.0 << 2 << 0.0;
    QTest::newRow("a value already rounded stays") << 12.34 << 2 << 12.34;
}

void TestDataObject::roundTo_edgeValues()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    // The unqualified roundTo, visible from the included headers, must agree with Vorel::roundTo.
    QCOMPARE(roundTo(value, decimals), expected);
    QCOMPARE(Vorel::roundTo(value, decimals), expected);
}

void TestDataObject::parsedNumber_typedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("emptyIsZero");
    QTest::addColumn<double>("expected");

    const double nan = qQNaN();
    // The values JavaScript's Number() gives the forms for these texts, rounded with roundTo.
    // clang-format off
    QTest::newRow("a price as typed")                             << "2.01"     << -1 << false << 2.01;
    QTest::newRow("blanks around it")                             << "  2.01 "  << -1 << false << 2.01;
    // A decimal comma is taken like a point, but the two-comma and two-point rows below show that
    // only one separator is allowed.
    QTest::newRow("a decimal comma")                              << "2,01"     << -1 << false << 2.01;
    QTest::newRow("a point at the end")                           << "5."       << -1 << false << 5.0;
    QTest::newRow("no digit before the point")                    << ".5"       << -1 << false << 0.5;
    QTest::newRow("signs")                                        << "-.5"      << -1 << false << -0.5;
    QTest::newRow("a plus sign")                                  << "+5"       << -1 << false << 5.0;
    QTest::newRow("leading zeros")                                << "00012"    << -1 << false << 12.0;
    QTest::newRow("an exponent")                                  << "1e3"      << -1 << false << 1000.0;
    // 1e-400 underflows to 0 and is accepted, while 1e400 overflows and counts as no number.
    QTest::newRow("an exponent too small for a double is 0")      << "1e-400"   << -1 << false << 0.0;
    QTest::newRow("an exponent too large is no number")           << "1e400"    << -1 << false << nan;
    QTest::newRow("empty, no number")                             << ""         << -1 << false << nan;
    QTest::newRow("blanks only, no number")                       << "   "      << 2  << false << nan;
    // emptyIsZero changes only the empty text. Blanks only still give NaN, and letters or trailing
    // letters give NaN even with emptyIsZero set.
    QTest::newRow("empty as zero")                                << ""         << 1  << true  << 0.0;
    QTest::newRow("letters")                                      << "abc"      << -1 << true  << nan;
    QTest::newRow("a number with letters after it")               << "1x"       << 1  << true  << nan;
    QTest::newRow("two points")                                   << "1.2.3"    << -1 << false << nan;
    QTest::newRow("two commas")                                   << "1,2,3"    << -1 << false << nan;
    QTest::newRow("a sign alone")                                 << "-"        << -1 << false << nan;
    QTest::newRow("a point alone")                                << "."        << -1 << false << nan;
    QTest::newRow("a blank inside")                               << "1 2"      << -1 << false << nan;
    QTest::newRow("nan is no number")                             << "nan"      << -1 << false << nan;
    QTest::newRow("inf is no number")                             << "inf"      << -1 << false << nan;
    QTest::newRow("Infinity is no finite number")                 << "Infinity" << -1 << false << nan;
    QTest::newRow("a hexadecimal code is no number")              << "0x10"     << -1 << false << nan;
    // decimals −1 in the other rows leaves the value unrounded (2.01 stays 2.01); here 25.04 is
    // rounded to one decimal, 25.0.
    QTest::newRow("a mark-up rounded to one decimal")             << "25.04"    << 1  << true  << 25.0;
    QTest::newRow("a price rounded to two, 1.005 held below")     << "1.005"    << 2  << false << 1.0;
    QTest::newRow("a half goes up")                               << "0,125"    << 2  << false << 0.13;
    QTest::newRow("a mass rounded to three decimals")             << "0.3335"   << 3  << true  << 0.334;
    QTest::newRow("a negative half goes up")                      << "-0.125"   << 2  << false << -0.12;
    // clang-format on
}

void TestDataObject::parsedNumber_typedTexts()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, emptyIsZero);
    QFETCH(double, expected);
    const double value = Vorel::parsedNumber(text, decimals, emptyIsZero);
    // NaN never compares equal, so no-number rows are checked with qIsNaN and print the parsed
    // value on failure.
    if (qIsNaN(expected))
        QVERIFY2(qIsNaN(value), qPrintable(QString::number(value)));
    else
        QCOMPARE(value, expected);
}

void TestDataObject::roundedText_theRecordsRoundingWritten_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // The texts the screens show: roundTo's value, never the double's own digits nor JavaScript's toFixed.
    // clang-format off
    QTest::newRow("a sum of 0.30, -0.10 and -0.20 is no minus zero") << 0.30 + -0.10 + -0.20 << 2 << "0.00";
    QTest::newRow("a negative half goes up")                         << -0.125             << 2 << "-0.12";
    QTest::newRow("a positive half goes up")                         << 0.125              << 2 << "0.13";
    QTest::newRow("1.005 is held below the half")                    << 1.005              << 2 << "1.00";
    QTest::newRow("2.675 times 100 is the half and goes up")         << 2.675              << 2 << "2.68";
    QTest::newRow("249.855 times 100 is the half and goes up")       << 249.855            << 2 << "249.86";
    QTest::newRow("a price to four decimals")                        << 1.23456            << 4 << "1.2346";
    QTest::newRow("a quantity to three decimals")                    << 1.2345             << 3 << "1.235";
    QTest::newRow("zeros are written")                               << 24.9               << 2 << "24.90";
    QTest::newRow("minus zero")                                      << -0.0               << 2 << "0.00";
    QTest::newRow("a small negative rounds to zero")                 << -0.004             << 2 << "0.00";
    QTest::newRow("no group separators")                             << 1234567.891        << 2 << "1234567.89";
    QTest::newRow("2.5 to whole")                                    << 2.5                << 0 << "3";
    QTest::newRow("a large amount whose product is the half goes up") << 12345678.905       << 2 << "12345678.91";
    QTest::newRow("a quantity to grams, a half up")                  << 0.0625             << 3 << "0.063";
    // toFixed switches to exponent notation from 1e21 on; roundedText must keep writing plain
    // digits.
    QTest::newRow("from 1e21 on still in fixed notation")            << 1e21               << 0 << "1000000000000000000000";
    // Non-finite values give the empty text rather than any spelling of NaN or infinity.
    QTest::newRow("no number leaves the field empty")                << qQNaN()            << 2 << "";
    QTest::newRow("infinite leaves the field empty")                 << qInf()             << 2 << "";
    QTest::newRow("minus infinite leaves the field empty")           << -qInf()            << 2 << "";
    // clang-format on
}

void TestDataObject::roundedText_theRecordsRoundingWritten()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Vorel::roundedText(value, decimals), text);
}

void TestDataObject::fieldText_storedNumbersAsFieldsStart_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("zeroIsEmpty");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("a price without trailing zeros")               << 12.5                << 2 << true  << "12.5";
    QTest::newRow("a whole price")                                << 3.0                 << 2 << true  << "3";
    QTest::newRow("a sum's binary remainder is not shown")        << 0.1 + 0.2           << 2 << true  << "0.3";
    // 1e-7 rounds to 0 at one decimal, so it is written as 0, or as the empty text when zero is to
    // be left empty.
    QTest::newRow("a tiny mark-up is no exponent but zero")       << 1e-7                << 1 << false << "0";
    QTest::newRow("a tiny mark-up of an empty-for-zero field")    << 1e-7                << 1 << true  << "";
    QTest::newRow("2.675 as the records round it")                << 2.675               << 2 << true  << "2.68";
    QTest::newRow("an income price to four decimals")             << 1.23456             << 4 << false << "1.2346";
    QTest::newRow("a negative rate")                              << -7.5                << 1 << false << "-7.5";
    QTest::newRow("a quantity to grams")                          << 1.2574              << 3 << false << "1.257";
    QTest::newRow("a whole number of many digits keeps its zeros") << 1000.0             << 0 << false << "1000";
    QTest::newRow("zero shown as 0")                              << 0.0                 << 2 << false << "0";
    QTest::newRow("zero left empty")                              << 0.0                 << 2 << true  << "";
    // −0.0001 rounds to zero at two decimals and must be written without a sign.
    QTest::newRow("minus zero is no \"-0\"")                     << -0.0001             << 2 << false << "0";
    QTest::newRow("no number leaves the field empty")             << qQNaN()             << 2 << false << "";
    // clang-format on
}

void TestDataObject::fieldText_storedNumbersAsFieldsStart()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, zeroIsEmpty);
    QFETCH(QString, text);
    QCOMPARE(Vorel::fieldText(value, decimals, zeroIsEmpty), text);
    // What the field starts with reads back as the value the records keep.
    if (!text.isEmpty())
        QCOMPARE(
            Vorel::parsedNumber(text, decimals, false), roundTo(value, decimals) == 0 ? 0.0 : roundTo(value, decimals));
}

void TestDataObject::truncTo_cutsTowardsZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // As a double, 1.5 × 0.15 lies slightly below 0.225, so cutting at 3 decimals gives 0.224,
    // where rounding would give 0.225.
    QTest::newRow("a product held a hair below a whole tenth of a kopeck is cut below it") << 1.5 * 0.15 << 0.224;
    QTest::newRow("8.075 is held a hair below and cut to 8.074") << 8.075 << 8.074;
    QTest::newRow("more decimals are cut, not rounded") << 11.3649 << 11.364;
    // Cutting goes towards zero, so −2.5879 becomes −2.587, not −2.588.
    QTest::newRow("a negative value is cut towards zero") << -2.5879 << -2.587;
}

void TestDataObject::truncTo_cutsTowardsZero()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(Vorel::truncTo(value, 3), expected);
}

void TestDataObject::roundingGivesThePlainFormulasDouble()
{
    // Halves and their neighbours on both sides at every decimals in use, then values spread over the
    // magnitudes money, quantities and prices take: each must give the very double of the plain formula.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    qint64 compared = 0;
    // Prints the value with both results and both plain results, then returns false, so the
    // QVERIFY calls stop at the first mismatch with the detail in the log.
    const auto check = [&compared](double value, int decimals) {
        const double rounded = Vorel::roundTo(value, decimals);
        const double expectedRound = plainRoundTo(value, decimals);
        const double cut = Vorel::truncTo(value, decimals);
        const double expectedCut = plainTruncTo(value, decimals);
        ++compared;
        if (!sameDouble(rounded, expectedRound) || !sameDouble(cut, expectedCut)) {
            qWarning("%.17g to %d decimals: round %.17g (plain %.17g), cut %.17g (plain %.17g)", value, decimals,
                rounded, expectedRound, cut, expectedCut);
            return false;
        }
        return true;
    };
    // decimals runs from −2, hundreds, to 8. For each k in ±100000, k + 0.5 scaled gives an exact
    // half, and nextafter gives its two nearest doubles on either side.
    for (int decimals = -2; decimals <= 8; ++decimals) {
        const double factor = std::pow(10.0, decimals);
        for (qint64 k = -100000; k <= 100000; ++k) {
            const double half = (double(k) + 0.5) / factor;
            QVERIFY(check(half, decimals));
            QVERIFY(check(std::nextafter(half, -HUGE_VAL), decimals));
            QVERIFY(check(std::nextafter(half, HUGE_VAL), decimals));
        }
    }
    for (int i = 0; i < 2000000; ++i) {
        // A mantissa in [−1, 1) scaled by 10 to the power −6 through 13, rounded to between 0 and
        // 6 decimals.
        const double value = mantissa(random) * std::pow(10.0, int(random() % 20) - 6);
        QVERIFY(check(value, int(random() % 7)));
    }
    // Zero of both signs, huge values, the smallest subnormal, both infinities and NaN must also
    // match the plain formulas bit for bit.
    for (const double odd : {0.0, -0.0, 1e300, -1e300, 5e-324, qInf(), -qInf(), qQNaN()}) {
        for (int decimals = 0; decimals <= 4; ++decimals)
            QVERIFY(check(odd, decimals));
    }
    // The first loop alone makes 11 × 200001 × 3 = 6600033 checks, so a count below this bound
    // means the loops ran short.
    QVERIFY(compared > 6000000);
}

void TestDataObject::read_emptyObject()
{
    const TestCatalog first;
    // The braced empty object uses the explicit JSON constructor. Both records must get fresh UUID
    // texts of 36 characters without braces, and distinct ones, so two empty records never compare
    // equal.
    const TestCatalog second {QJsonObject()};
    QCOMPARE(first.id().size(), 36);
    QVERIFY(!first.id().contains(QLatin1Char('{')));
    QCOMPARE(first.id().count(QLatin1Char('-')), 4);
    QVERIFY(!first.deleted());
    QVERIFY(first.name().isEmpty());
    QVERIFY(first.keptObject().isEmpty());
    QVERIFY(first.id() != second.id());
    QVERIFY(!(first == second));
}

void TestDataObject::read_id_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // empty: a fresh UUID is expected

    // Only a non-empty JSON string is taken as the id; numbers, null, objects and the empty text
    // all get a new one.
    QTest::newRow("a text is taken as it stands") << QByteArray(R"({"Id": "abc"})") << QStringLiteral("abc");
    QTest::newRow("a missing key gets a fresh id") << QByteArray("{}") << QString();
    QTest::newRow("an empty text gets a fresh id") << QByteArray(R"({"Id": ""})") << QString();
    QTest::newRow("a number gets a fresh id") << QByteArray(R"({"Id": 123})") << QString();
    QTest::newRow("null gets a fresh id") << QByteArray(R"({"Id": null})") << QString();
    QTest::newRow("an object gets a fresh id") << QByteArray(R"({"Id": {"Id": "x"}})") << QString();
}

void TestDataObject::read_id()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const TestCatalog record(parse(json));
    if (expected.isEmpty()) {
        QCOMPARE(record.id().size(), 36);
        // QUuid::fromString gives a null UUID for text it cannot parse, so this checks that the
        // fresh id is a real UUID.
        QVERIFY(!QUuid::fromString(record.id()).isNull());
    } else {
        QCOMPARE(record.id(), expected);
    }
    // Id counts as a known key even when its value is rejected, so it never shows up among the
    // kept keys.
    QVERIFY(!record.keptObject().contains(QLatin1String("Id")));
}

void TestDataObject::read_deleted_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("expected");

    // Only the JSON bool true, or the texts true, True and TRUE, mark a record deleted. Other
    // texts, the number 1, null, surrounding blanks and a missing key give false.
    QTest::newRow("JSON true") << QByteArray(R"({"Deleted": true})") << true;
    QTest::newRow("JSON false") << QByteArray(R"({"Deleted": false})") << false;
    QTest::newRow("the text TRUE") << QByteArray(R"({"Deleted": "TRUE"})") << true;
    QTest::newRow("the text True") << QByteArray(R"({"Deleted": "True"})") << true;
    QTest::newRow("the text true") << QByteArray(R"({"Deleted": "true"})") << true;
    QTest::newRow("the text false") << QByteArray(R"({"Deleted": "false"})") << false;
    QTest::newRow("the text yes") << QByteArray(R"({"Deleted": "yes"})") << false;
    QTest::newRow("the text 1") << QByteArray(R"({"Deleted": "1"})") << false;
    QTest::newRow("the text true with blanks") << QByteArray(R"({"Deleted": " true"})") << false;
    QTest::newRow("the number 1") << QByteArray(R"({"Deleted": 1})") << false;
    QTest::newRow("null") << QByteArray(R"({"Deleted": null})") << false;
    QTest::newRow("missing") << QByteArray("{}") << false;
}

void TestDataObject::read_deleted()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, expected);
    const TestCatalog record(parse(json));
    QCOMPARE(record.deleted(), expected);
    QVERIFY(!record.keptObject().contains(QLatin1String("Deleted")));
    // Written back always as a JSON bool, never as the text it was read from.
    QCOMPARE(record.toJson(false).value(QLatin1String("Deleted")), QJsonValue(expected));
}

void TestDataObject::read_knownKeysLeaveKeptObject()
{
    // A catalog reads only Id, Deleted and Name, so everything else, nested objects included, is
    // kept as it stands.
    const TestCatalog record(parse(R"({"Id": "a", "Deleted": true, "Name": "b", "Extra": 1, "More": {"x": 2}})"));
    QCOMPARE(record.keptObject(), parse(R"({"Extra": 1, "More": {"x": 2}})"));
}

void TestDataObject::toJson_fullAndCompact_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("compact");

    // The compact form carries only Id and Name. Deleted, unknown keys and nested objects go only
    // into the full form, where Deleted is written as a bool.
    QTest::newRow("unknown keys stay in the full form only")
        << QByteArray(R"({"Id": "a", "Name": "b", "Extra": 1})")
        << QByteArray(R"({"Deleted": false, "Extra": 1, "Id": "a", "Name": "b"})")
        << QByteArray(R"({"Id": "a", "Name": "b"})");
    QTest::newRow("a deleted record writes Deleted only in the full form")
        << QByteArray(R"({"Id": "a", "Name": "b", "Deleted": "TRUE", "Nested": {"Password": "p"}})")
        << QByteArray(R"({"Deleted": true, "Id": "a", "Name": "b", "Nested": {"Password": "p"}})")
        << QByteArray(R"({"Id": "a", "Name": "b"})");
    // A Name that is not a string is read as the empty text and written back as such in both
    // forms.
    QTest::newRow("a non-text name is written as the empty text")
        << QByteArray(R"({"Id": "a", "Name": 5})") << QByteArray(R"({"Deleted": false, "Id": "a", "Name": ""})")
        << QByteArray(R"({"Id": "a", "Name": ""})");
}

void TestDataObject::toJson_fullAndCompact()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, compact);
    const TestCatalog record(parse(input));
    QCOMPARE(record.toJson(false), parse(full));
    QCOMPARE(record.toJson(true), parse(compact));
}

void TestDataObject::reference_forms()
{
    // Called on the record, reference() gives Id and Name. Through a DataObject reference the base
    // form is chosen instead, with Id alone, so the catalog's version hides rather than overrides
    // it.
    const TestDerived record(parse(R"({"Id": "a", "Name": "b", "Code": "c", "Extra": 1})"));
    QCOMPARE(record.reference(), parse(R"({"Id": "a", "Name": "b"})"));
    const Vorel::DataObject &base = record;
    QCOMPARE(base.reference(), parse(R"({"Id": "a"})"));
}

void TestDataObject::copy_goesThroughJson()
{
    // Deleted given as the text True is read as true and written back as a bool, so the copy still
    // reads as deleted.
    const TestCatalog source(parse(R"({"Id": "a", "Name": "b", "Deleted": "True", "Extra": [1, 2]})"));
    toJsonCalls = 0;
    const TestCatalog copy(source);
    // Exactly one toJson call: the copy constructor writes the source once and rereads that
    // object.
    QCOMPARE(toJsonCalls, 1);
    QCOMPARE(copy.id(), QStringLiteral("a"));
    QVERIFY(copy.deleted());
    QCOMPARE(copy.name(), QStringLiteral("b"));
    QCOMPARE(copy.keptObject(), parse(R"({"Extra": [1, 2]})"));
    // == looks at ids only, so this confirms that the id survived the round trip.
    QVERIFY(copy == source);
}

void TestDataObject::copy_derivedIntoBaseKeepsItsKeys()
{
    // Copying a derived record into the base keeps every key. Code and Secret, unknown to the
    // base, land in keptObject, with Secret as the empty text because TestDerived writes it even
    // when it is absent.
    const TestDerived derived(parse(R"({"Id": "a", "Name": "b", "Code": "c", "Extra": 1})"));
    const TestCatalog base(derived);
    QCOMPARE(base.keptObject(), parse(R"({"Code": "c", "Extra": 1, "Secret": ""})"));
    // The base's full form therefore equals the derived one key for key.
    QCOMPARE(base.toJson(false), derived.toJson(false));
}

void TestDataObject::copy_isIndependent()
{
    // The copy must share no state: changing its name, code and deleted flag leaves the source as
    // it was read, while both keep the same id.
    TestDerived source(parse(R"({"Id": "a", "Name": "b", "Code": "c"})"));
    TestDerived copy(source);
    copy.setName(QStringLiteral("changed"));
    copy.m_code = QStringLiteral("other");
    copy.setDeleted(true);
    QCOMPARE(source.name(), QStringLiteral("b"));
    QCOMPARE(source.m_code, QStringLiteral("c"));
    QVERIFY(!source.deleted());
    QCOMPARE(copy.id(), source.id());
}

void TestDataObject::move_isMemberWise()
{
    TestDerived source(parse(R"({"Id": "a", "Name": "b", "Code": "c", "Deleted": "TRUE", "Extra": 1})"));
    // Reset after construction, so only the move construction and the move assignment are counted;
    // both must cost no toJson call.
    toJsonCalls = 0;
    TestDerived moved(std::move(source));
    QCOMPARE(toJsonCalls, 0);
    QCOMPARE(moved.id(), QStringLiteral("a"));
    QCOMPARE(moved.name(), QStringLiteral("b"));
    QCOMPARE(moved.m_code, QStringLiteral("c"));
    QVERIFY(moved.deleted());
    QCOMPARE(moved.keptObject(), parse(R"({"Extra": 1})"));

    TestDerived target;
    target = std::move(moved);
    QCOMPARE(toJsonCalls, 0);
    QCOMPARE(target.id(), QStringLiteral("a"));
    QCOMPARE(target.m_code, QStringLiteral("c"));
}

void TestDataObject::copyAssignment_isMemberWise()
{
    const TestDerived source(parse(R"({"Id": "a", "Name": "b", "Code": "c", "Extra": 1})"));
    TestDerived target(parse(R"({"Id": "z", "Other": 2})"));
    toJsonCalls = 0;
    // The target's own Id z and kept key Other are replaced member-wise, with no JSON round trip.
    target = source;
    QCOMPARE(toJsonCalls, 0);
    QCOMPARE(target.id(), QStringLiteral("a"));
    QCOMPARE(target.name(), QStringLiteral("b"));
    QCOMPARE(target.m_code, QStringLiteral("c"));
    QCOMPARE(target.keptObject(), parse(R"({"Extra": 1})"));
}

void TestDataObject::vectorGrowth_doesNotReread()
{
    QList<TestCatalog> list;
    list.append(TestCatalog(parse(R"({"Id": "first"})")));
    // Reset after the first append. The 100 appends grow the list, the insert at 0 shifts every
    // element and removeAt drops the old first record, and none of this may call toJson.
    toJsonCalls = 0;
    for (int i = 0; i < 100; ++i)
        list.append(TestCatalog(QJsonObject {{QStringLiteral("Name"), QString::number(i)}}));
    list.insert(0, TestCatalog(parse(R"({"Id": "front"})")));
    list.removeAt(1);
    QCOMPARE(toJsonCalls, 0);
    // 1 + 100 + 1 − 1 = 101 records, with the inserted one first.
    QCOMPARE(list.size(), 101);
    QCOMPARE(list.at(0).id(), QStringLiteral("front"));
    QCOMPARE(list.at(100).name(), QStringLiteral("99"));
}

void TestDataObject::equality_byIdAlone()
{
    const TestCatalog a(parse(R"({"Id": "same", "Name": "one", "Deleted": true})"));
    const TestDerived b(parse(R"({"Id": "same", "Name": "two", "Code": "x"})"));
    const TestCatalog c(parse(R"({"Id": "SAME", "Name": "one"})"));
    // a and b share an id though their names, deleted flags and classes differ, so they are equal.
    // Ids compare case-sensitively, so SAME differs from same.
    QVERIFY(a == b);
    QVERIFY(!(a != b));
    QVERIFY(a != c);
}

void TestDataObject::newId_replacesId()
{
    TestCatalog record(parse(R"({"Id": "a"})"));
    const TestCatalog before(record);
    // before keeps id a; newId gives a fresh 36-character id, so the record no longer equals its
    // earlier copy.
    record.newId();
    QCOMPARE(record.id().size(), 36);
    QVERIFY(record != before);
}

void TestDataObject::dateTime_roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    // Each read text is written back with three fraction digits and the time spec it came with: Z
    // for UTC, an offset, or nothing for local time.
    QTest::newRow("UTC with milliseconds")
        << QStringLiteral("2024-03-05T10:11:12.345Z") << QStringLiteral("2024-03-05T10:11:12.345Z");
    QTest::newRow("an offset time keeps its offset")
        << QStringLiteral("2024-03-05T10:11:12.345+03:00") << QStringLiteral("2024-03-05T10:11:12.345+03:00");
    QTest::newRow("local time has no designator")
        << QStringLiteral("2024-03-05T10:11:12.345") << QStringLiteral("2024-03-05T10:11:12.345");
    QTest::newRow("no milliseconds are read as zero")
        << QStringLiteral("2024-03-05T10:11:12Z") << QStringLiteral("2024-03-05T10:11:12.000Z");
    QTest::newRow("local time without milliseconds")
        << QStringLiteral("2024-03-05T10:11:12") << QStringLiteral("2024-03-05T10:11:12.000");
    QTest::newRow("one digit of a fraction")
        << QStringLiteral("2024-03-05T10:11:12.5") << QStringLiteral("2024-03-05T10:11:12.500");
    // 24:00:00 is accepted as the midnight that ends the day and is written as 00:00 of the next
    // day.
    QTest::newRow("midnight written as 24:00 is the next day")
        << QStringLiteral("2024-03-05T24:00:00") << QStringLiteral("2024-03-06T00:00:00.000");
    // Out-of-range fields, a leap day in a common year, a sixtieth second and stray letters give
    // an invalid date-time, which is written as the empty text.
    QTest::newRow("a thirteenth month") << QStringLiteral("2024-13-05T10:11:12") << QString();
    QTest::newRow("29 February of a common year") << QStringLiteral("2023-02-29T00:00:00.000") << QString();
    QTest::newRow("a sixtieth second") << QStringLiteral("2024-03-05T10:11:60") << QString();
    QTest::newRow("a letter among the digits") << QStringLiteral("2024-03-0aT10:11:12") << QString();
    QTest::newRow("the empty text is an invalid date-time") << QString() << QString();
    QTest::newRow("garbage is an invalid date-time") << QStringLiteral("yesterday") << QString();
}

void TestDataObject::dateTime_roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const QDateTime value = Vorel::AbstractJsonObject::dateTimeFromText(text);
    QCOMPARE(value.isValid(), !written.isEmpty());
    QCOMPARE(Vorel::AbstractJsonObject::dateTimeToText(value), written);
    // The server's usual form is read without Qt's parser: the value must be the one Qt would give.
    if (!text.isEmpty()) {
        // Qt::ISODateWithMs serves as the reference: both the value and the time spec must match
        // Qt's parse of the same text, invalid results included.
        const QDateTime qt = QDateTime::fromString(text, Qt::ISODateWithMs);
        QCOMPARE(value, qt);
        QCOMPARE(value.timeSpec(), qt.timeSpec());
    }
}

void TestDataObject::date_fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("a date") << QStringLiteral("2024-03-05") << QDate(2024, 3, 5);
    QTest::newRow("a date-time gives its date part") << QStringLiteral("2024-03-05T23:59:59.999Z") << QDate(2024, 3, 5);
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("garbage") << QStringLiteral("2024-13-45") << QDate();
    // Only the fixed width YYYY-MM-DD is accepted: 2024-3-5 is too short, and month 13 with day 45
    // is invalid.
    QTest::newRow("too short") << QStringLiteral("2024-3-5") << QDate();
}

void TestDataObject::date_fromText()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const QDate value = Vorel::AbstractJsonObject::dateFromText(text);
    QCOMPARE(value, expected);
    // A valid date writes back as the first 10 characters of its text, so a date-time text loses
    // its time part; an invalid date writes the empty text.
    QCOMPARE(Vorel::AbstractJsonObject::dateToText(value), expected.isValid() ? text.left(10) : QString());
}

void TestDataObject::debugText_showsTypeAndFullForm()
{
    const TestCatalog record(parse(R"({"Id": "a", "Name": "b", "Extra": 1})"));
    QString text;
    // The expected text has next right after the closing parenthesis, so streaming a record must
    // leave no space behind it. The full form follows typeName, with sorted keys and Deleted
    // false.
    QDebug(&text) << record << "next";
    QCOMPARE(
        text, QStringLiteral(R"(DataObject(Type:TestCatalog({"Deleted":false,"Extra":1,"Id":"a","Name":"b"}))next)"));
}

void TestDataObject::debugText_masksSecrets()
{
    // Secret values sit at the top level, in a nested object and in an object inside an array;
    // Secret is also the TestDerived field that its toJson writes.
    const TestDerived record(parse(R"({"Id": "a", "Secret": "s3", "Password": "p1",
                                       "Nested": {"Password": "p2", "List": [{"Secret": "s4"}]}})"));
    QString text;
    QDebug(&text) << record;
    QVERIFY2(!text.contains(QLatin1String("p1")) && !text.contains(QLatin1String("p2")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("s3")) && !text.contains(QLatin1String("s4")), qPrintable(text));
    // Four masked values: Password and Secret at the top, Password in Nested, and Secret inside
    // the list.
    QCOMPARE(text.count(QLatin1String(R"("***")")), 4);
    // What goes to the server is unchanged.
    QCOMPARE(record.toJson(false).value(QLatin1String("Password")).toString(), QStringLiteral("p1"));
}

void TestDataObject::maskedSecrets_keysInAnyCase_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("secret");
    QTest::newRow("Password") << QStringLiteral("Password") << true;
    QTest::newRow("password") << QStringLiteral("password") << true;
    QTest::newRow("PASSWORD") << QStringLiteral("PASSWORD") << true;
    QTest::newRow("pAsSwOrD") << QStringLiteral("pAsSwOrD") << true;
    QTest::newRow("secret") << QStringLiteral("secret") << true;
    QTest::newRow("SECRET") << QStringLiteral("SECRET") << true;
    // Matching compares the whole key, ignoring case, so keys that merely begin or end with one of
    // the words stay visible.
    QTest::newRow("a key that only begins like one") << QStringLiteral("passwordHint") << false;
    QTest::newRow("a key that only ends like one") << QStringLiteral("ClientSecret") << false;
}

void TestDataObject::maskedSecrets_keysInAnyCase()
{
    QFETCH(QString, key);
    QFETCH(bool, secret);
    const QJsonValue value(QStringLiteral("v4lue"));
    // The same key at the top level, inside an object and inside an array element checks that
    // masking descends through both objects and arrays.
    const QJsonObject json {{key, value}, {QStringLiteral("Nested"), QJsonObject {{key, value}}},
        {QStringLiteral("List"), QJsonArray {QJsonObject {{key, value}}}}};
    const QJsonObject masked = Vorel::maskedSecrets(json);
    const QJsonValue shown = secret ? QJsonValue(QStringLiteral("***")) : value;
    QCOMPARE(masked.value(key), shown);
    QCOMPARE(masked.value(QStringLiteral("Nested")).toObject().value(key), shown);
    QCOMPARE(masked.value(QStringLiteral("List")).toArray().at(0).toObject().value(key), shown);
    // isSecretKey gives the same verdict as the masking for the same key.
    QCOMPARE(Vorel::isSecretKey(key), secret);
}

// Supplies main with a non-GUI application object and runs every slot.
QTEST_GUILESS_MAIN(TestDataObject)
#include "tst_dataobject.moc"
