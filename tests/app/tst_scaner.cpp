/*
 * Tests the barcode scanner reader against a pseudo-terminal pair that socat makes. The tests
 * cover how init reads its settings, how codes are normalized, how serial reads become whole
 * codes, how noise is dropped, and how the port is reopened after the device goes away. Each
 * serial test starts a PtyPair and inits a Scaner on the pair's scanner end. It then counts
 * scanerEvent emissions with a QSignalSpy and ends with finitCommScanner. Any warning not declared
 * beforehand with ignoreMessage fails the test, so each expected warning is declared before the
 * step that causes it.
 */
#include "LogCapture.h"
#include "PtyPair.h"
#include "Scaner.h"

#include "voreldebug.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The baud rate is given as a JSON number, because the init rows show that a textual baud rate
// falls back to 9600.
QJsonObject portSettings(const QString &port)
{
    return QJsonObject {{"Port", port}, {"Baudrate", 9600}};
}

} // namespace

class TestScaner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void initCommScanner_settings_data();
    void initCommScanner_settings();
    void initCommScanner_missingPortFails();
    void normalizeCode_cases_data();
    void normalizeCode_cases();
    void pollPort_reads_data();
    void pollPort_reads();
    void pollPort_unplugAndReplug();

private:
    // One temporary directory serves the whole test object and is passed to every PtyPair as its
    // base path.
    QTemporaryDir m_dir;
};

void TestScaner::initTestCase()
{
    // A failure in initTestCase stops every test of the class, so a missing socat gives one
    // message instead of a failure in each serial test.
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QFAIL("socat is required (scripts/setup installs it)");
}

void TestScaner::init()
{
    // failOnWarning holds only for the current test function, so it is set again before each one.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestScaner::initCommScanner_settings_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QString>("expectedLog");

    // Rows without a usable port expect the skip message at info level, and the others expect the
    // init line at debug level; a port that is not a string, such as 5, is treated as absent.
    QTest::newRow("no port configured is skipped")
        << QJsonObject {} << "Comm scanner port not defined, skip initialization.";
    QTest::newRow("a port of the wrong type counts as missing")
        << QJsonObject {{"Port", 5}} << "Comm scanner port not defined, skip initialization.";
    QTest::newRow("baud rate given as text gives 9600")
        << QJsonObject {{"Port", "PTY"}, {"Baudrate", "19200"}} << "Init with port [PTY] baudrate [9600]";
    QTest::newRow("baud rate as number is used")
        << QJsonObject {{"Port", "PTY"}, {"Baudrate", 19200}} << "Init with port [PTY] baudrate [19200]";
}

void TestScaner::initCommScanner_settings()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QString, expectedLog);

    PtyPair pty(m_dir.path());
    QVERIFY(pty.start());
    // A port given as "PTY" is replaced by the pair's scanner end in both the settings and the
    // expected log line, so init opens a real terminal.
    if (settings.value("Port").toString() == "PTY")
        settings["Port"] = pty.scannerEnd();
    // ignoreMessage compares the whole text, so the line is built with the same SCANNER tag prefix
    // the logger writes.
    expectedLog = formatTaggedLine("SCANNER", nullptr, expectedLog.replace("PTY", pty.scannerEnd()));

    Scaner scaner;
    // The message type is chosen from the text, because a type that does not match the logged one
    // would leave the message unmatched.
    QTest::ignoreMessage(expectedLog.contains("skip") ? QtInfoMsg : QtDebugMsg, qPrintable(expectedLog));
    // A skipped init still returns true and leaves the error text empty.
    QVERIFY(scaner.initCommScanner(settings));
    QVERIFY(scaner.getErrorText().isEmpty());
}

void TestScaner::initCommScanner_missingPortFails()
{
    // The pty is made only after the scanner tried its name.
    PtyPair pty(m_dir.path());
    Scaner scaner;
    const QString port = pty.scannerEnd();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Init with port"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SCANNER +Open port .*/scanner error "));
    QVERIFY(!scaner.initCommScanner(portSettings(port)));
    // The error text ends with the port name exactly as it was passed in.
    QCOMPARE(scaner.getErrorText(), QStringLiteral("Ошибка открытия COM порта сканера штрихкодов ") + port);

    // It stays silent afterwards: no timer polls a port that never opened, so a device that turns up
    // under its name later is not read.
    QSignalSpy events(&scaner, &Scaner::scanerEvent);
    QVERIFY(pty.start());
    QVERIFY(pty.send("111\r\n"));
    // No emission within a second shows the scanner is not reading the port that appeared late.
    QVERIFY(!events.wait(1000));
}

void TestScaner::normalizeCode_cases_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // Character 29 is the group separator that GS1 codes carry.
    const QString gs(QChar(29));
    QTest::newRow("plain EAN-13 stays") << "4810001234567"
                                        << "4810001234567";
    QTest::newRow("doubled characters are undoubled") << "4466"
                                                      << "46";
    QTest::newRow("one differing pair keeps the code") << "4460"
                                                       << "4460";
    QTest::newRow("odd length is not undoubled") << "446"
                                                 << "446";
    // After the application identifier 01 come 14 digits, 04810001234567; their leading 0 is
    // dropped to give the 13-digit code, and the trailing 21ABC123 is not kept.
    QTest::newRow("GS1 with GTIN starting with 0 gives EAN-13") << "0104810001234567"
                                                                   "21ABC123"
                                                                << "4810001234567";
    QTest::newRow("GS1 with GTIN not starting with 0 keeps 14 digits") << "0114810001234567"
                                                                          "21ABC123"
                                                                       << "14810001234567";
    QTest::newRow("extra leading zero goes first") << "00104810001234567"
                                                      "21ABC123"
                                                   << "4810001234567";
    QTest::newRow("group separator before 0 is removed") << gs + "0123456789"
                                                         << "0123456789";
    QTest::newRow("group separator in a short code stays") << gs + "01234567" << gs + "01234567";
    QTest::newRow("blanks are trimmed") << "  123 "
                                        << "123";
    QTest::newRow("only blanks give nothing") << "   "
                                              << "";
}

void TestScaner::normalizeCode_cases()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(Scaner::normalizeCode(code), expected);
}

void TestScaner::pollPort_reads_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("expected");
    // This is the number of "noise dropped" warnings the row causes, each declared ignored before
    // the writes.
    QTest::addColumn<int>("noiseDropped");

    QTest::newRow("one code with CR LF") << QList<QByteArray> {"4810001234567\r\n"} << QStringList {"4810001234567"}
                                         << 0;
    QTest::newRow("two codes in one read") << QList<QByteArray> {"111\r\n222\r\n"} << QStringList {"111", "222"} << 0;
    QTest::newRow("a code split across reads")
        << QList<QByteArray> {"48100", "01234567\n"} << QStringList {"4810001234567"} << 0;
    QTest::newRow("CR and LF in separate reads")
        << QList<QByteArray> {"123\r", "\n456\r\n"} << QStringList {"123", "456"} << 0;
    QTest::newRow("a blank line gives nothing") << QList<QByteArray> {"   \r\n", "789\n"} << QStringList {"789"} << 0;
    QTest::newRow("cyrillic text arrives whole")
        << QList<QByteArray> {"Код-1\n"} << QStringList {QStringLiteral("Код-1")} << 0;
    // "д" is D0 B4 in UTF-8: the first write ends after its first byte.
    QTest::newRow("a cyrillic letter split across two reads arrives whole")
        << QList<QByteArray> {"\xD0\x9A\xD0\xBE\xD0", "\xB4-1\r\n"} << QStringList {QStringLiteral("Код-1")} << 0;
    QTest::newRow("a group separator inside a code is part of it")
        << QList<QByteArray> {QByteArray("ABC") + char(0x1D) + "123\r\n"}
        << QStringList {QStringLiteral("ABC") + QChar(0x1D) + QStringLiteral("123")} << 0;
    QTest::newRow("a noise line is dropped, the next code comes whole")
        << QList<QByteArray> {QByteArrayLiteral("\x00\x07\x1B\r\n"), "4810001234567\r\n"}
        << QStringList {"4810001234567"} << 1;
    // The two noise bytes have no line end, yet they must not become the start of the code written
    // next.
    QTest::newRow("noise without a line end is not glued to the next code")
        << QList<QByteArray> {QByteArrayLiteral("\x00\xFF"), "4810001234567\r\n"} << QStringList {"4810001234567"} << 1;
    // A NUL inside a line drops the whole line, so only the next code, 222, is emitted.
    QTest::newRow("a code with a noise byte inside is not passed on")
        << QList<QByteArray> {QByteArray("48100") + '\0' + "01234567\r\n", "222\r\n"} << QStringList {"222"} << 1;
    QTest::newRow("bytes that are no UTF-8 are noise")
        << QList<QByteArray> {QByteArray("\xFF\xFE") + "12\r\n", "333\r\n"} << QStringList {"333"} << 1;
}

void TestScaner::pollPort_reads()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, expected);
    QFETCH(int, noiseDropped);

    PtyPair pty(m_dir.path());
    QVERIFY(pty.start());
    Scaner scaner;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Init with port"));
    QVERIFY(scaner.initCommScanner(portSettings(pty.scannerEnd())));
    QSignalSpy events(&scaner, &Scaner::scanerEvent);
    for (int i = 0; i < noiseDropped; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SCANNER +Scanner COMM noise dropped, "));
    // The scanner's serial port is found as its child object, so the test can watch readyRead and
    // bytesAvailable directly.
    const QSerialPort *port = scaner.findChild<QSerialPort *>();
    QVERIFY(port);
    QSignalSpy arrived(port, &QIODevice::readyRead);

    // Each write is its own read: the next goes out once the port has taken this one's bytes in and
    // a poll has read them all.
    for (const QByteArray &bytes : writes) {
        // The spy is cleared first, so a readyRead left from the previous write cannot satisfy the
        // wait below.
        arrived.clear();
        QVERIFY(pty.send(bytes));
        QTRY_VERIFY(!arrived.isEmpty() && port->bytesAvailable() == 0);
    }
    // The count is awaited before the codes are compared, since the last code may be emitted a
    // poll after its bytes were read.
    QTRY_COMPARE(events.count(), expected.size());
    QStringList codes;
    for (const QList<QVariant> &args : events)
        codes << args.at(0).toString();
    QCOMPARE(codes, expected);
    scaner.finitCommScanner();
}

void TestScaner::pollPort_unplugAndReplug()
{
    PtyPair pty(m_dir.path());
    QVERIFY(pty.start());
    Scaner scaner;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Init with port"));
    QVERIFY(scaner.initCommScanner(portSettings(pty.scannerEnd())));
    QSignalSpy events(&scaner, &Scaner::scanerEvent);
    // LogCapture keeps the logged texts, so the test can wait for a given message; ignoreMessage
    // only lets that message pass.
    LogCapture log;

    QVERIFY(pty.send("111\n"));
    QTRY_COMPARE(events.count(), 1);

    // Unplugged until a reopen has failed, and a few poll intervals more: the loss and the failing
    // reopen are reported once each.
    QTest::ignoreMessage(QtWarningMsg, "Serial port scanner resoucre error - try close");
    // These texts are compared letter for letter with what the scanner logs.
    QTest::ignoreMessage(QtWarningMsg, "Serial port scanner - try reopen");
    QTest::ignoreMessage(QtWarningMsg, "Serial port scanner - unable open port");
    QVERIFY(pty.stop());
    QTRY_VERIFY(log.contains(QStringLiteral("Serial port scanner - unable open port")));
    // The scanner's only timer child is its poll timer, and counting its timeouts measures time in
    // poll intervals.
    const QTimer *poll = scaner.findChild<QTimer *>();
    QVERIFY(poll);
    QSignalSpy polls(poll, &QTimer::timeout);
    // Three more polls with the pair still down would log repeated warnings, and failOnWarning
    // would fail the test, if the reopen failure were reported more than once.
    QTRY_COMPARE(polls.count(), 3);

    QTest::ignoreMessage(QtInfoMsg, "Serial port scanner - sucess reopened port");
    QVERIFY(pty.start());
    QTRY_VERIFY(log.contains(QStringLiteral("Serial port scanner - sucess reopened port")));
    QVERIFY(pty.send("222\n"));
    QTRY_COMPARE(events.count(), 2);
    // The code read after the reopen arrives as the second event, so no stale or duplicate line
    // came between.
    QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("222"));
    scaner.finitCommScanner();
}

// The test runs without a GUI; the core event loop alone drives the serial port and the poll
// timer.
QTEST_GUILESS_MAIN(TestScaner)
#include "tst_scaner.moc"
