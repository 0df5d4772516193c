/*
 * Checks how date text from files and form fields becomes QDate, QDateTime or a form value.
 * dottedDate reads the day.month.year shapes of goods files as they are: any four-digit year, no
 * trimming. typedDate and typedDateTime trim blanks, turn a two-digit year into 20xx and refuse
 * years outside 2000 to 2099; typedDateTime also needs a full hh:mm:ss time in local time.
 * formDateValue and editedDateValue build on these for the form: a null QVariant means no date was
 * typed, and an invalid one means the text was refused.
 */
#include "TypedDates.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

class TestTypedDates : public QObject
{
    Q_OBJECT

private slots:
    void dottedDate_shapesOfGoodsFiles_data();
    void dottedDate_shapesOfGoodsFiles();
    void typedDate_formsDates_data();
    void typedDate_formsDates();
    void typedDateTime_documentMoments_data();
    void typedDateTime_documentMoments();
    void typedDateTime_hourTheClocksSkipIsRefused();
    void formDateValue_emptyNullRefusedUndefined();
    void editedDateValue_storedDateKeptTypedDateJudged_data();
    void editedDateValue_storedDateKeptTypedDateJudged();
};

void TestTypedDates::dottedDate_shapesOfGoodsFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    // clang-format off
    QTest::newRow("four-digit year")                    << "10.04.2024" << QDate(2024, 4, 10);
    // Two digits are read as 2000 plus the number, so 25 gives 2025.
    QTest::newRow("two-digit years count from 2000")    << "31.12.25"   << QDate(2025, 12, 31);
    QTest::newRow("one-digit day and month")            << "1.4.2024"   << QDate(2024, 4, 1);
    // Unlike typedDate, dottedDate takes a four-digit year outside 2000 to 2099.
    QTest::newRow("any four-digit year of a file")      << "10.04.1999" << QDate(1999, 4, 10);
    QTest::newRow("a three-digit year")                 << "10.04.202"  << QDate();
    // 2023 is not a leap year, so the date is refused as a null QDate rather than rolled over into
    // March.
    QTest::newRow("a day the calendar lacks")           << "29.02.2023" << QDate();
    QTest::newRow("a leap day")                         << "29.02.24"   << QDate(2024, 2, 29);
    QTest::newRow("a fourth part")                      << "1.2.3.4"    << QDate();
    QTest::newRow("a three-digit day")                  << "100.4.2024" << QDate();
    QTest::newRow("a slash")                            << "10/04/2024" << QDate();
    // dottedDate does no trimming, while typedDate does (see the "blanks around it" row of
    // typedDate).
    QTest::newRow("blanks are not trimmed here")        << " 10.04.24"  << QDate();
    QTest::newRow("empty")                              << ""           << QDate();
    // clang-format on
}

// A refused text gives a null QDate, which compares equal to the QDate() in the row.
void TestTypedDates::dottedDate_shapesOfGoodsFiles()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(Vorel::dottedDate(text), date);
}

void TestTypedDates::typedDate_formsDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    // clang-format off
    QTest::newRow("a day of the journal")                     << "10.04.2024"   << QDate(2024, 4, 10);
    QTest::newRow("blanks around it")                         << "  10.04.2024 " << QDate(2024, 4, 10);
    QTest::newRow("a two-digit year is of this century")      << "10.04.24"     << QDate(2024, 4, 10);
    QTest::newRow("the first year taken")                     << "01.01.2000"   << QDate(2000, 1, 1);
    QTest::newRow("the last year taken")                      << "31.12.2099"   << QDate(2099, 12, 31);
    // Four digits but outside 2000 to 2099, so it is refused instead of being read as some other
    // year.
    QTest::newRow("year 0024 is no slip into 1924 nor 24")    << "10.04.0024"   << QDate();
    QTest::newRow("a year of the last century")               << "10.04.1924"   << QDate();
    QTest::newRow("the year before the first")                << "31.12.1999"   << QDate();
    QTest::newRow("the year after the last")                  << "01.01.2100"   << QDate();
    QTest::newRow("a year two centuries ahead")               << "10.04.2204"   << QDate();
    // A year before 2000 is refused like any other, so this value never reaches the form as a
    // date.
    QTest::newRow("the unset date of an empty field")         << "31.12.1899"   << QDate();
    QTest::newRow("the 31st of a month of 30 days")           << "31.04.2024"   << QDate();
    QTest::newRow("month 13")                                 << "10.13.2024"   << QDate();
    QTest::newRow("day 0")                                    << "00.04.2024"   << QDate();
    QTest::newRow("letters")                                  << "10.ap.2024"   << QDate();
    // typedDate takes a date alone; text with a time after it is left to typedDateTime.
    QTest::newRow("a time after it")                          << "10.04.2024 10:00:00" << QDate();
    QTest::newRow("empty")                                    << ""             << QDate();
    // clang-format on
}

void TestTypedDates::typedDate_formsDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(Vorel::typedDate(text), date);
}

void TestTypedDates::typedDateTime_documentMoments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment");

    // An invalid QDateTime marks rows that must be refused.
    const QDateTime none;
    // clang-format off
    QTest::newRow("a date and time")                 << "05.03.2024 10:00:00"  << QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    QTest::newRow("the last second of a day")        << "31.12.2099 23:59:59"  << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
    QTest::newRow("a two-digit year")                << "05.03.24 00:00:01"    << QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1));
    // Runs of blanks between the date and the time are taken, as well as around them.
    QTest::newRow("blanks around and between")       << " 05.03.2024   10:00:00 " << QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    QTest::newRow("year 0024")                       << "10.04.0024 10:00:00"  << none;
    QTest::newRow("a year of the last century")      << "10.04.1924 10:00:00"  << none;
    QTest::newRow("a day that does not exist")       << "31.02.2024 10:00:00"  << none;
    QTest::newRow("hour 24")                         << "05.03.2024 24:00:00"  << none;
    QTest::newRow("minute 60")                       << "05.03.2024 10:60:00"  << none;
    QTest::newRow("second 60")                       << "05.03.2024 10:00:60"  << none;
    // The hour needs two digits, while the date part still takes a one-digit day and month.
    QTest::newRow("a one-digit hour")                << "05.03.2024 9:00:00"   << none;
    QTest::newRow("no seconds")                      << "05.03.2024 10:00"     << none;
    QTest::newRow("a date without its time")         << "05.03.2024"           << none;
    QTest::newRow("a time without its date")         << "10:00:00"             << none;
    QTest::newRow("a fraction of a second")          << "05.03.2024 10:00:00.5" << none;
    QTest::newRow("empty")                           << ""                     << none;
    // clang-format on
}

void TestTypedDates::typedDateTime_documentMoments()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);
    const QDateTime parsed = Vorel::typedDateTime(text);
    // Validity is compared first, so that a refused row never compares one invalid QDateTime with
    // another. A taken row must equal the expected moment and carry Qt::LocalTime.
    QCOMPARE(parsed.isValid(), moment.isValid());
    if (moment.isValid()) {
        QCOMPARE(parsed, moment);
        QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
    }
}

// Needs the system zone data for Berlin and is skipped where that file is missing.
void TestTypedDates::typedDateTime_hourTheClocksSkipIsRefused()
{
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
        QSKIP("no time zone data for Europe/Berlin");
    // TZ is saved, and the scope guard puts it back or unsets it on every way out of the slot.
    // That includes a failing QVERIFY, which returns early.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
    });
    // On 31 March 2024 the clocks of Berlin went from 02:00 straight to 03:00.
    qputenv("TZ", "Europe/Berlin");
    // 02:30 never existed on that day in that zone, so it is refused. The 03:30 after the jump is
    // taken as an ordinary local time.
    QVERIFY(!Vorel::typedDateTime(QStringLiteral("31.03.2024 02:30:00")).isValid());
    QCOMPARE(Vorel::typedDateTime(QStringLiteral("31.03.2024 03:30:00")), QDateTime(QDate(2024, 3, 31), QTime(3, 30)));
}

void TestTypedDates::formDateValue_emptyNullRefusedUndefined()
{
    // What a date field hands the form: empty is null (no date typed), refused is undefined (a red field).
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        // Empty text and text of blanks both give a QVariant holding nullptr, whichever value the
        // second argument has.
        const QVariant empty = Vorel::formDateValue(blank, false);
        QCOMPARE(empty.metaType(), QMetaType::fromType<std::nullptr_t>());
        QCOMPARE(Vorel::formDateValue(blank, true).metaType(), QMetaType::fromType<std::nullptr_t>());
    }
    // The second argument chooses whether a time is required: a date alone with true is refused,
    // and a date with a time with false is refused as well.
    QVERIFY(!Vorel::formDateValue(QStringLiteral("10.04.0024"), false).isValid());
    QVERIFY(!Vorel::formDateValue(QStringLiteral("10.04.2024"), true).isValid());
    QVERIFY(!Vorel::formDateValue(QStringLiteral("10.04.2024 10:00:00"), false).isValid());
    // A date-only field still hands the form a QDateTime, set to midnight.
    QCOMPARE(
        Vorel::formDateValue(QStringLiteral("10.04.24"), false), QVariant(QDateTime(QDate(2024, 4, 10), QTime(0, 0))));
    QCOMPARE(Vorel::formDateValue(QStringLiteral("10.04.24 10:20:30"), true),
        QVariant(QDateTime(QDate(2024, 4, 10), QTime(10, 20, 30))));
}

void TestTypedDates::editedDateValue_storedDateKeptTypedDateJudged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("value"); // invalid: refused (a red field); null: no date

    // refused is an invalid QVariant, none holds nullptr, and day builds the midnight QDateTime a
    // date field yields.
    const QVariant refused;
    const QVariant none = QVariant::fromValue(nullptr);
    const auto day
        = [](int year, int month, int date) { return QVariant(QDateTime(QDate(year, month, date), QTime(0, 0))); };
    // clang-format off
    QTest::newRow("a stored year after the typed ones left as it is")  << "01.01.2150"   << "01.01.2150" << day(2150, 1, 1);
    QTest::newRow("a stored year before the typed ones left as it is") << "15.06.1965"   << "15.06.1965" << day(1965, 6, 15);
    QTest::newRow("blanks around the stored date")                     << " 01.01.2150 " << "01.01.2150" << day(2150, 1, 1);
    // 2151 differs from the stored 2150, so the year range applies and the text is refused.
    QTest::newRow("another year past the typed ones typed over it")    << "01.01.2151"   << "01.01.2150" << refused;
    QTest::newRow("a day of this century typed over it")               << "31.12.27"     << "01.01.2150" << day(2027, 12, 31);
    QTest::newRow("the stored date wiped out")                         << ""             << "01.01.2150" << none;
    // With nothing stored, 2150 meets the year range and is refused.
    QTest::newRow("no stored date: the typed years hold")              << "01.01.2150"   << ""           << refused;
    // The text equals the stored one but month 13 is no date, so being kept applies only to a
    // stored text that reads as a real date.
    QTest::newRow("a stored text that is no date")                     << "01.13.2150"   << "01.13.2150" << refused;
    // clang-format on
}

void TestTypedDates::editedDateValue_storedDateKeptTypedDateJudged()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QVariant, value);
    const QVariant edited = Vorel::editedDateValue(text, stored);
    // The kinds must match first. The moment is compared only when a QDateTime is expected,
    // because refused and empty rows carry no date.
    QCOMPARE(edited.metaType(), value.metaType());
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        QCOMPARE(edited.toDateTime(), value.toDateTime());
}

QTEST_GUILESS_MAIN(TestTypedDates)
#include "tst_typeddates.moc"
