/*
 * Unit tests for Vorel::Document, run by QTest, covering default construction, reading and writing
 * JSON in full and compact form, the status operations, the display text, and how copy, assignment
 * and move treat the author. Most records are built from JSON through the local parse helper, or
 * from a User that carries a password, role and cashier code, so each test can see which author
 * fields survive a given path. The status operations share one data-driven test: each table row
 * gives a starting state and the expected result, status, deleted flag, number and position. init
 * runs before every test and turns any warning into a failure.
 */
#include "Document.h"

#include <QJsonDocument>
#include <QTest>

#include <type_traits>

// Reading a record from JSON is always spelled out.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::Document>);

namespace {

// Invalid JSON, or JSON that is not an object, yields an empty QJsonObject, which reads as a
// default document.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Set as the position before each status operation, so rows whose position must not move can
// compare against it exactly.
const QDateTime kOldPosition(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);

// A kind whose setClosed refuses, to see that close() asks the kind.
class StubbornDocument : public Vorel::Document
{
public:
    using Vorel::Document::Document;
    // Counts each call and always refuses, so close_asksTheKindsSetClosed can check that close
    // goes through this override and fails with it.
    bool setClosed() override
    {
        ++setClosedCalls;
        return false;
    }
    int setClosedCalls = 0;
};

// The role, cashier code and password are set to non-default values so the tests can tell whether
// they survive a copy, an assignment or a move.
Vorel::User userWithSecrets()
{
    return Vorel::User(parse(R"({"Id": "u1", "Name": "Иванов", "RoleFlag": 1, "Password": "digest",
                                 "CashierCodeFlag": 7})"));
}

static_assert(std::is_nothrow_move_constructible_v<Vorel::Document>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::Document>);

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void read_emptyObject();
    void toJson_fullAndCompact();
    void read_statusOutsideRangeStays();

    void statusOperation_data();
    void statusOperation();
    void close_asksTheKindsSetClosed();

    void displayText_data();
    void displayText();

    void copy_keepsOnlyAuthorReference();
    void assignmentAndMove_keepWholeAuthor();
    void growingList_keepsWholeAuthor();
    void constructorFromAuthor();
    void debugText_masksPassword();
};

void TestDocument::init()
{
    // The pattern matches every message, so any warning logged during a test fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestDocument::read_emptyObject()
{
    const Vorel::Document document;
    // The default constructor gives the document and its author each a fresh 36-character id, and
    // the two ids differ.
    QCOMPARE(document.id().size(), 36);
    QCOMPARE(document.statusFlag(), 0);
    QVERIFY(!document.position().isValid());
    QVERIFY(document.number().isEmpty());
    QCOMPARE(document.totalSum(), 0.0);
    QVERIFY(document.author().name().isEmpty());
    QCOMPARE(document.author().id().size(), 36);
    QVERIFY(document.author().id() != document.id());

    // An invalid position and cash position are still written, as empty strings, and the author is
    // written with only Id and Name.
    const QJsonObject json = document.toJson(false);
    QCOMPARE(json.value(QLatin1String("Position")).toString(), QString());
    QCOMPARE(json.value(QLatin1String("CashPosition")).toString(), QString());
    const QJsonObject author {{QStringLiteral("Id"), document.author().id()}, {QStringLiteral("Name"), QString()}};
    QCOMPARE(json.value(QLatin1String("Author")).toObject(), author);
    // With no position the date part is empty, so the text ends right after "от ", as the "no
    // position" display row also shows.
    QVERIFY(document.displayText().endsWith(QStringLiteral("от ")));
    QCOMPARE(document.typeName(), QStringLiteral("Document"));
    QCOMPARE(document.collectionName(), QStringLiteral("Document"));
    QCOMPARE(document.defaultSort(), QStringList {QStringLiteral("+Position")});
}

void TestDocument::toJson_fullAndCompact()
{
    // Deleted arrives as the string "true", CashPosition has no milliseconds, Extra is an unknown
    // key, and the author carries a password and role.
    const Vorel::Document document(parse(R"({"Id": "d1", "Deleted": "true", "StatusFlag": 1,
        "Position": "2024-01-31T12:34:56.789Z", "CashPosition": "2024-01-31T12:35:00Z", "Number": "15",
        "Signature": "sig", "SerialId": "SN-1", "TotalSum": 12.5, "Extra": [1, 2],
        "Author": {"Id": "u1", "Name": "Иванов", "Password": "digest", "RoleFlag": 1}})"));

    // The full form writes Deleted as a boolean, adds ".000" milliseconds to CashPosition, keeps
    // the unknown Extra key, and cuts the author down to Id and Name.
    QCOMPARE(document.toJson(false), parse(R"({"Id": "d1", "Deleted": true, "StatusFlag": 1,
        "Position": "2024-01-31T12:34:56.789Z", "CashPosition": "2024-01-31T12:35:00.000Z", "Number": "15",
        "Signature": "sig", "SerialId": "SN-1", "TotalSum": 12.5, "Extra": [1, 2],
        "Author": {"Id": "u1", "Name": "Иванов"}})"));
    // The compact form also leaves out Deleted and Extra.
    QCOMPARE(document.toJson(true), parse(R"({"Id": "d1", "StatusFlag": 1,
        "Position": "2024-01-31T12:34:56.789Z", "CashPosition": "2024-01-31T12:35:00.000Z", "Number": "15",
        "Signature": "sig", "SerialId": "SN-1", "TotalSum": 12.5, "Author": {"Id": "u1", "Name": "Иванов"}})"));
    // What was read is whole in memory; only the written form drops the author's secrets.
    QCOMPARE(document.author().password(), QStringLiteral("digest"));
    QCOMPARE(document.author().roleFlag(), 1);
}

void TestDocument::read_statusOutsideRangeStays()
{
    // Status 7 is read as given, not clamped; beginClose and reopen both refuse it, and it is
    // written back unchanged.
    Vorel::Document document(parse(R"({"StatusFlag": 7})"));
    QCOMPARE(document.statusFlag(), 7);
    QVERIFY(!document.beginClose(QStringLiteral("1")));
    QVERIFY(!document.reopen());
    QCOMPARE(document.toJson(true).value(QLatin1String("StatusFlag")).toInt(), 7);
}

void TestDocument::statusOperation_data()
{
    // Inputs are the operation, the starting status and the deleted flag; the other columns are
    // the expected return value, status, deleted flag, number, and whether the position moves to
    // the current time.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<bool>("expectedDeleted");
    QTest::addColumn<QString>("expectedNumber");
    QTest::addColumn<bool>("positionMoves");

    // Row names give the meaning of the statuses: 0 is editable, 1 is closing and 2 is closed.
    // beginClose moves only 0 to 1, sets the number and moves the position.
    QTest::newRow("beginClose of an editable document")
        << "beginClose" << 0 << false << true << 1 << false << "N" << true;
    QTest::newRow("beginClose refused while closing")
        << "beginClose" << 1 << false << false << 1 << false << "old" << false;
    QTest::newRow("beginClose refused when closed")
        << "beginClose" << 2 << false << false << 2 << false << "old" << false;
    // close succeeds from each of the three statuses and always ends at 2 with the new number,
    // signature, cash position and a fresh position.
    QTest::newRow("close from editable") << "close" << 0 << false << true << 2 << false << "N" << true;
    QTest::newRow("close from closing") << "close" << 1 << false << true << 2 << false << "N" << true;
    QTest::newRow("close of a closed document") << "close" << 2 << false << true << 2 << false << "N" << true;
    // setClosed only sets status 2, leaving the number and the position alone.
    QTest::newRow("setClosed from editable") << "setClosed" << 0 << false << true << 2 << false << "old" << false;
    // reopen works only from status 1; it returns to 0 and also clears the deleted flag.
    QTest::newRow("reopen while closing, undeletes") << "reopen" << 1 << true << true << 0 << false << "old" << true;
    QTest::newRow("reopen refused when editable") << "reopen" << 0 << true << false << 0 << true << "old" << false;
    QTest::newRow("reopen refused when closed") << "reopen" << 2 << true << false << 2 << true << "old" << false;
    // markDeleted succeeds even on a closed document and moves the position; initNew keeps the
    // status and only dates the document.
    QTest::newRow("markDeleted in any status") << "markDeleted" << 2 << false << true << 2 << true << "old" << true;
    QTest::newRow("initNew dates the document") << "initNew" << 1 << false << true << 1 << false << "old" << true;
}

void TestDocument::statusOperation()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(bool, deleted);
    QFETCH(bool, result);
    QFETCH(int, expectedStatus);
    QFETCH(bool, expectedDeleted);
    QFETCH(QString, expectedNumber);
    QFETCH(bool, positionMoves);

    Vorel::Document document;
    document.setStatusFlag(status);
    document.setDeleted(deleted);
    document.setNumber(QStringLiteral("old"));
    document.setPosition(kOldPosition);
    // Snapshot for the refused rows. Its author is the default one, so losing author fields in the
    // copy does not affect the JSON comparison.
    const Vorel::Document before = document;
    const QDateTime cashPosition(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

    // Taken before the call, so a moved position must fall between this time and the time of the
    // check.
    const QDateTime started = QDateTime::currentDateTime();
    // Starts true because initNew returns nothing and its row expects true.
    bool actual = true;
    if (operation == QLatin1String("beginClose"))
        actual = document.beginClose(QStringLiteral("N"));
    else if (operation == QLatin1String("close"))
        actual = document.close(QStringLiteral("N"), QStringLiteral("S"), cashPosition);
    else if (operation == QLatin1String("setClosed"))
        actual = document.setClosed();
    else if (operation == QLatin1String("reopen"))
        actual = document.reopen();
    else if (operation == QLatin1String("markDeleted"))
        actual = document.markDeleted();
    else if (operation == QLatin1String("initNew"))
        document.initNew();
    else
        QFAIL("unknown operation");

    QCOMPARE(actual, result);
    QCOMPARE(document.statusFlag(), expectedStatus);
    QCOMPARE(document.deleted(), expectedDeleted);
    QCOMPARE(document.number(), expectedNumber);
    if (positionMoves) {
        QVERIFY(document.position() >= started && document.position() <= QDateTime::currentDateTime());
    } else {
        QCOMPARE(document.position(), kOldPosition);
    }
    if (operation == QLatin1String("close")) {
        QCOMPARE(document.signature(), QStringLiteral("S"));
        QCOMPARE(document.cashPosition(), cashPosition);
    }
    // The whole written form is compared, so a refused operation may not touch any field.
    if (!result) // a refused operation changes nothing at all
        QCOMPARE(document.toJson(false), before.toJson(false));
}

void TestDocument::close_asksTheKindsSetClosed()
{
    StubbornDocument document;
    // close consults setClosed once; because it refuses, close returns false and the status stays
    // at 0.
    QVERIFY(!document.close(QStringLiteral("N"), QStringLiteral("S"), QDateTime()));
    QCOMPARE(document.setClosedCalls, 1);
    QCOMPARE(document.statusFlag(), 0);
}

void TestDocument::displayText_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");

    // The text is " № ", the number, " от ", then the position with T replaced by a space and
    // milliseconds dropped; a UTC position keeps its Z.
    QTest::newRow("local time, milliseconds dropped") << "2024-01-31T12:34:56.789"
                                                      << "15"
                                                      << " № 15 от 2024-01-31 12:34:56";
    QTest::newRow("UTC keeps its designator") << "2024-01-31T12:34:56.000Z"
                                              << "7"
                                              << " № 7 от 2024-01-31 12:34:56Z";
    QTest::newRow("no position") << ""
                                 << "1"
                                 << " № 1 от ";
    // The number is inserted as it is, so placeholders such as %1 inside it are not filled again.
    QTest::newRow("a number holding %1 is not filled again") << "2024-01-31T12:34:56"
                                                             << "%3%1"
                                                             << " № %3%1 от 2024-01-31 12:34:56";
}

void TestDocument::displayText()
{
    QFETCH(QString, position);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    // Built with the explicit QJsonObject constructor, since the static_assert forbids an implicit
    // conversion.
    const Vorel::Document document(
        QJsonObject {{QStringLiteral("Position"), position}, {QStringLiteral("Number"), number}});
    QCOMPARE(document.displayText(), expected);
}

void TestDocument::copy_keepsOnlyAuthorReference()
{
    // A copy keeps every document field, but only the author's id and name; role, cashier code and
    // password fall back to their defaults.
    const Vorel::Document source(userWithSecrets(), QStringLiteral("SN"), 5);
    const Vorel::Document copy(source);
    QCOMPARE(copy.id(), source.id());
    QCOMPARE(copy.author().id(), QStringLiteral("u1"));
    QCOMPARE(copy.author().name(), QStringLiteral("Иванов"));
    QCOMPARE(copy.author().roleFlag(), 0);
    QCOMPARE(copy.author().cashierCodeFlag(), 0);
    QVERIFY(copy.author().password().isEmpty());
    QCOMPARE(copy.serialId(), QStringLiteral("SN"));
    QCOMPARE(copy.totalSum(), 5.0);
}

void TestDocument::assignmentAndMove_keepWholeAuthor()
{
    const Vorel::Document source(userWithSecrets(), QStringLiteral("SN"), 5);
    Vorel::Document assigned;
    // Unlike copy construction, copy assignment keeps the whole author, and a move then keeps it
    // too.
    assigned = source;
    QCOMPARE(assigned.author().roleFlag(), 1);
    QCOMPARE(assigned.author().password(), QStringLiteral("digest"));

    Vorel::Document moved(std::move(assigned));
    QCOMPARE(moved.author().roleFlag(), 1);
    QCOMPARE(moved.author().password(), QStringLiteral("digest"));
    QCOMPARE(moved.id(), source.id());
}

void TestDocument::growingList_keepsWholeAuthor()
{
    // A re-read through JSON would drop the author's roles, so this shows the list moves its records.
    QList<Vorel::Document> list;
    // Reserving a single slot makes the appends and the insert at the front grow and shift the
    // list, and every record must still have role 1 afterwards.
    list.reserve(1);
    list.append(Vorel::Document(userWithSecrets(), QStringLiteral("SN"), 1));
    for (int i = 0; i < 50; ++i)
        list.append(Vorel::Document(userWithSecrets(), QStringLiteral("SN"), i));
    list.insert(0, Vorel::Document(userWithSecrets(), QStringLiteral("front"), 0));
    for (const Vorel::Document &document : std::as_const(list))
        QCOMPARE(document.author().roleFlag(), 1);
}

void TestDocument::constructorFromAuthor()
{
    // Constructing from a User keeps the whole author, stores the serial id and total sum, starts
    // at status 0 and creates a new 36-character id.
    const Vorel::Document document(userWithSecrets(), QStringLiteral("SN-9"), 42.5);
    QCOMPARE(document.author().id(), QStringLiteral("u1"));
    QCOMPARE(document.author().cashierCodeFlag(), 7);
    QCOMPARE(document.serialId(), QStringLiteral("SN-9"));
    QCOMPARE(document.totalSum(), 42.5);
    QCOMPARE(document.statusFlag(), 0);
    QCOMPARE(document.id().size(), 36);
}

void TestDocument::debugText_masksPassword()
{
    // A top-level Password in the document's JSON, plus the author's password, must both be hidden
    // in the debug text and replaced by "***".
    Vorel::Document document(parse(R"({"Id": "d1", "Password": "kept-secret"})"));
    document.setAuthor(userWithSecrets());
    QString text;
    QDebug(&text) << document;
    QVERIFY2(!text.contains(QLatin1String("kept-secret")) && !text.contains(QLatin1String("digest")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String(R"("Password":"***")")), qPrintable(text));
}

// Supplies main with a non-GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
