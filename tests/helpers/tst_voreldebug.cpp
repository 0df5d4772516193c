/*
 * Tests the logging helpers from voreldebug.h. Column formatting, thread labels and rotateLogFile
 * are called directly in this process, and one test calls initLogs and debugMessagesHandler
 * directly. The other handler tests start the program named by LOGSTART_CHILD with a folder, a
 * debug flag and filters, then read the debug.log, info.log and error.log it leaves under logs/.
 * m_dir lives as long as the test object, so rows that share a folder can read the files of one
 * child run.
 */
#include "voreldebug.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives an empty string when the file cannot be opened, so a missing log reads as empty text,
// which callers check for.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A failing QVERIFY or QCOMPARE here returns only from this helper; the failure is recorded but
// the calling test goes on.
void writeBytes(const QString &path, qint64 size, char fill = 'x')
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(QByteArray(size, fill)), size);
}

// The tagged part of a line as the child program writes it: TAG padded to 10, 8 blanks, message.
QString tagged(const QString &message)
{
    // CHILD is 5 characters, so 5 blanks pad it to 10. Then come 1 separating blank, 8 blanks for
    // the null object and 1 blank before the message: 15 blanks in all.
    return QStringLiteral("CHILD") + QString(5 + 1 + 8 + 1, QLatin1Char(' ')) + message;
}

} // namespace

class TestVorelDebug : public QObject
{
    Q_OBJECT

private:
    // logs is the path of the child's log folder, not its contents; stderrText is whatever the
    // child wrote to standard error.
    struct ChildRun
    {
        QString logs;
        QString stderrText;
    };
    ChildRun runChild(const QString &folder, bool debugOn, const QStringList &filters = {});
    QTemporaryDir m_dir;

private slots:
    void formatTaggedLine_columns_data();
    void formatTaggedLine_columns();
    void threadLabel_namedAndUnnamed();
    void handler_levelsReachTheirFiles_data();
    void handler_levelsReachTheirFiles();
    void handler_lineShape();
    void handler_filters_data();
    void handler_filters();
    void handler_lineOfMegabytesIsCut();
    void rotateLogFile_threshold_data();
    void rotateLogFile_threshold();
    void rotateLogFile_onlyFirstGeneration();
    void initLogs_repeatedStartsKeepFiveGenerations();
};

TestVorelDebug::ChildRun TestVorelDebug::runChild(const QString &folder, bool debugOn, const QStringList &filters)
{
    QProcess child;
    // The child takes the folder, then "1" or "0" for debug output, then each filter as a further
    // argument.
    QStringList args {folder, debugOn ? QStringLiteral("1") : QStringLiteral("0")};
    args += filters;
    child.start(QStringLiteral(LOGSTART_CHILD), args);
    // A child that times out or exits with a nonzero code is only reported as a warning; the
    // checks on its files then show what went wrong.
    if (!child.waitForFinished(TestWaits::limitMs()) || child.exitCode() != 0)
        qWarning() << "child failed" << child.readAllStandardError();
    return {folder + QStringLiteral("logs/"), QString::fromUtf8(child.readAllStandardError())};
}

void TestVorelDebug::formatTaggedLine_columns_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<quintptr>("object");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    const QString blanks8(8, QLatin1Char(' '));
    // COREAPP is 7 characters and gets 3 blanks to reach 10, then a blank, 8 blanks for a null
    // object, a blank and the message.
    QTest::newRow("short tag is padded, null object is 8 blanks") << "COREAPP" << quintptr(0) << "Init - done."
                                                                  << "COREAPP    " + blanks8 + " Init - done.";
    QTest::newRow("tag of exactly 10 characters stays") << "ABCDEFGHIJ" << quintptr(0) << "m"
                                                        << "ABCDEFGHIJ " + blanks8 + " m";
    // The 12-character tag is upper-cased and cut to its first 10 characters, MODEL_CASH.
    QTest::newRow("longer tag is upper-cased and cut") << "Model_CashSr" << quintptr(0) << "m"
                                                       << "MODEL_CASH " + blanks8 + " m";
    // The 9 characters of "WS_REQ   " include its blanks, so only one more blank pads it to 10.
    QTest::newRow("trailing blanks of a tag count") << "WS_REQ   " << quintptr(0) << "m"
                                                    << "WS_REQ     " + blanks8 + " m";
    QTest::newRow("cyrillic tag is upper-cased")
        << QStringLiteral("склад") << quintptr(0) << "m" << QStringLiteral("СКЛАД      ") + blanks8 + " m";
    // Kassa_1234 already fills 10 characters, so the emoji after it is dropped.
    QTest::newRow("an emoji past the width is left out") << QStringLiteral("Kassa_1234\U0001F600") << quintptr(0) << "m"
                                                         << "KASSA_1234 " + blanks8 + " m";
    // The emoji takes two UTF-16 units and would need columns 10 and 11. It is dropped whole and a
    // blank pads the tag to 10 instead of keeping half of it.
    QTest::newRow("an emoji the width would split is left out whole") << QStringLiteral(
        "Kassa_123\U0001F600x") << quintptr(0) << "m" << QStringLiteral("KASSA_123  ") + blanks8 + " m";
    // 0x1a2b is written as 4 hex digits after 4 blanks, filling the 8-wide column from the right.
    QTest::newRow("short address is right-aligned") << "Dao" << quintptr(0x1a2b) << "m"
                                                    << "DAO            1a2b m";
    // Twelve hex digits do not fit 8 columns; they are all written and the line grows wider.
    QTest::newRow("long address is written whole") << "Dao" << quintptr(0x7f12345678ab) << "m"
                                                   << "DAO        7f12345678ab m";
    // The message is not passed through QString::arg, so %1 and a lone % come out as typed.
    QTest::newRow("percent sequences in the message stay") << "Dao" << quintptr(0) << "value %1 and %2%"
                                                           << "DAO        " + blanks8 + " value %1 and %2%";
}

void TestVorelDebug::formatTaggedLine_columns()
{
    QFETCH(QString, tag);
    QFETCH(quintptr, object);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(formatTaggedLine(tag, reinterpret_cast<const void *>(object), message), expected);
}

void TestVorelDebug::threadLabel_namedAndUnnamed()
{
    const auto unnamed = reinterpret_cast<const void *>(quintptr(0xabc));
    // A thread with no registered name is shown by its address in hex, right-aligned in 8 columns.
    QCOMPARE(threadLabel(unnamed), QStringLiteral("     abc"));

    const auto named = reinterpret_cast<const void *>(quintptr(0x5000));
    // registerThreadName logs this debug message; ignoreMessage makes the test expect it instead
    // of printing it.
    QTest::ignoreMessage(QtDebugMsg, "Register QThread Name [SCANNER-] is alias of [    5000]");
    // The name is upper-cased and cut to 8 characters, giving SCANNER-.
    registerThreadName(named, QStringLiteral("scanner-thread"));
    QCOMPARE(threadLabel(named), QStringLiteral("SCANNER-"));
    QTest::ignoreMessage(QtDebugMsg, "Register QThread Name [GUI     ] is alias of [    5000]");
    // Registering the same thread again replaces its label, and a short name is padded to 8.
    registerThreadName(named, QStringLiteral("gui"));
    QCOMPARE(threadLabel(named), QStringLiteral("GUI     "));
    // An emoji the width would split is left out whole; the column stays 8 wide.
    QTest::ignoreMessage(QtDebugMsg, "Register QThread Name [КАССА-1 ] is alias of [    5000]");
    // КАССА-1 is 7 characters and the two-unit emoji would need columns 8 and 9, so it is dropped
    // and one blank pads the label.
    registerThreadName(named, QStringLiteral("касса-1\U0001F600"));
    QCOMPARE(threadLabel(named), QStringLiteral("КАССА-1 "));
}

void TestVorelDebug::handler_levelsReachTheirFiles_data()
{
    QTest::addColumn<bool>("debugOn");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Tagged lines plus an untagged "plain info" line, which every file for info and above must
    // hold.
    const QStringList infoAndUp {tagged("info line"), tagged("critical line %1"), "plain info"};
    // With debug off, debug.log still gets info and above but neither debug lines nor any
    // setDebugLevel message.
    QTest::newRow("debug off: debug.log holds info and up")
        << false << "debug.log" << infoAndUp << QStringList {"debug line", "setDebugLevel"};
    QTest::newRow("debug off: info.log holds info and up")
        << false << "info.log" << infoAndUp << QStringList {"debug line"};
    QTest::newRow("debug off: error.log holds warnings and errors")
        << false << "error.log" << QStringList {"warning line", tagged("critical line %1")}
        << QStringList {"info line", "plain info", "debug line"};
    // With debug on, debug.log also holds the set-up's own messages about the installed filter and
    // the registered main thread name.
    QTest::newRow("debug on: debug.log gets debug lines")
        << true << "debug.log"
        << QStringList {tagged("debug line"), "installDebugMessagesFilter, appeded items: 1",
               "Register QThread Name [MAIN    ]", tagged("info line")}
        << QStringList {};
    QTest::newRow("debug on: info.log still without debug lines")
        << true << "info.log" << infoAndUp << QStringList {"debug line", "Register QThread"};
}

void TestVorelDebug::handler_levelsReachTheirFiles()
{
    QFETCH(bool, debugOn);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    // One folder for each debug setting; the child runs only when the row's file is not there yet,
    // so rows with the same setting read the files of a single run.
    const QString folder = m_dir.filePath(QStringLiteral("levels-%1/").arg(debugOn));
    if (!QFile::exists(folder + "logs/" + file))
        runChild(folder, debugOn, {QStringLiteral("nothing matches this")});
    const QString text = readFile(folder + "logs/" + file);
    // Empty text means the file is missing or holds nothing.
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    for (const QString &line : present)
        QVERIFY2(text.contains(line), qPrintable(line + " missing in:\n" + text));
    for (const QString &line : absent)
        QVERIFY2(!text.contains(line), qPrintable(line + " unexpected in:\n" + text));
}

void TestVorelDebug::handler_lineShape()
{
    const QString folder = m_dir.filePath(QStringLiteral("shape/"));
    const ChildRun run = runChild(folder, false);

    // The set-up's own messages go to the default output only; once the files are ready nothing
    // else is passed on.
    QVERIFY2(run.stderrText.contains("logs dir:"), qPrintable(run.stderrText));
    QVERIFY(!run.stderrText.contains("info line"));

    const QStringList lines = readFile(run.logs + "info.log").split('\n', Qt::SkipEmptyParts);
    // Each line starts with a two-digit, two-digit, four-digit date and a time with milliseconds,
    // then a level letter and a hex thread id, each in brackets.
    const QRegularExpression stamp(
        QStringLiteral(R"(^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3} \[([DIWEF])\] \[0x[0-9a-f]+\] )"));
    QStringList letters;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = stamp.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        letters << match.captured(1);
        // Every line also ends with one blank after the message.
        QVERIFY2(line.endsWith(' '), qPrintable(line));
    }
    // With debug off, info.log must hold exactly these five levels in the order the child logs
    // them, and no D.
    QCOMPARE(letters, QStringList({"I", "W", "E", "I", "W"}));
    // The first line is the tagged info line and the fourth is the untagged one.
    QVERIFY(lines.at(0).endsWith("] " + tagged("info line") + " "));
    QVERIFY(lines.at(3).endsWith("] plain info "));
    // The set-up's own message seen on stderr above must not appear in the file.
    QVERIFY(!readFile(run.logs + "info.log").contains("logs dir:"));
}

void TestVorelDebug::handler_filters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("dropped");

    // The filter text occurs in one warning only, so that warning is gone while the other lines
    // stay.
    QTest::newRow("a matching filter drops the message everywhere") << QStringList {
        "Secret"} << QStringList {"info line", "warning line"} << QStringList {"filtered Secret warning"};
    // Neither SECRET nor secret occurs in "Secret", so the warning is kept.
    QTest::newRow("filters are case-sensitive")
        << QStringList {"SECRET", "secret"} << QStringList {"filtered Secret warning"} << QStringList {};
    // "line %1" matches the literal text of the critical message, so filters see the message
    // before any %1 is filled in.
    QTest::newRow("any of several filters drops")
        << QStringList {"zzz", "line %1"} << QStringList {"info line"} << QStringList {"critical line"};
    // The empty string occurs in every message, so nothing is written at all.
    QTest::newRow("an empty filter drops every message")
        << QStringList {""} << QStringList {} << QStringList {"info line", "warning line", "plain info"};
}

void TestVorelDebug::handler_filters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, written);
    QFETCH(QStringList, dropped);

    // Each row gets its own folder named by its data tag, with blanks replaced by underscores, so
    // every row starts a fresh child.
    const QString folder = m_dir.filePath(QStringLiteral("filter-%1/").arg(QTest::currentDataTag()).replace(' ', '_'));
    const ChildRun run = runChild(folder, true, filters);
    // The three files are joined, so a dropped message must be absent from all of them.
    const QString all
        = readFile(run.logs + "debug.log") + readFile(run.logs + "info.log") + readFile(run.logs + "error.log");
    for (const QString &text : written)
        QVERIFY2(all.contains(text), qPrintable(text));
    for (const QString &text : dropped) {
        QVERIFY2(!all.contains(text), qPrintable(text));
        // A dropped message must not reach standard error either.
        QVERIFY2(!run.stderrText.contains(text), qPrintable(text));
    }
}

// A text of megabytes in a message (a server's refusal, a dump) reaches each log file as its first mebibyte and the
// length it had, not whole at every try.
void TestVorelDebug::handler_lineOfMegabytesIsCut()
{
    const QString folder = m_dir.filePath(QStringLiteral("long/"));
    // Logging is set up in this process and the handler is called directly, so no child program is
    // involved.
    initLogs(folder);
    const QString sentence = QStringLiteral("Сервер не смог выполнить запрос. ");
    // The sentence has 33 characters and 10 * 1024 * 1024 / 33 gives 317750 repeats, so the
    // message is 10485750 characters long.
    const QString message = sentence.repeated(10 * 1024 * 1024 / sentence.size());
    debugMessagesHandler(QtCriticalMsg, QMessageLogContext(), message);
    for (const QString &file : {QStringLiteral("debug.log"), QStringLiteral("info.log"), QStringLiteral("error.log")}) {
        const QString text = readFile(folder + QStringLiteral("logs/") + file);
        QVERIFY2(text.contains(sentence), qPrintable(file));
        // The limit of 1100 * 1024 = 1126400 characters is about a tenth of the message, and the
        // marker must report the full length of 10485750.
        QVERIFY2(text.size() < 1100 * 1024, qPrintable(QStringLiteral("%1: %2").arg(file).arg(text.size())));
        QVERIFY2(text.contains(QStringLiteral(" ... [line cut: %1 characters in all] ").arg(message.size())),
            qPrintable(text.right(200)));
    }
}

void TestVorelDebug::rotateLogFile_threshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    // -1 writes no file at all.
    QTest::newRow("missing file") << qint64(-1) << false;
    QTest::newRow("1999999 bytes stay") << qint64(1999999) << false;
    // The threshold is exactly 2000000 bytes: one byte less stays in place.
    QTest::newRow("2000000 bytes rotate") << qint64(2000000) << true;
}

void TestVorelDebug::rotateLogFile_threshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    QTemporaryDir dir;
    const QString path = dir.filePath("info.log");
    if (size >= 0)
        writeBytes(path, size);

    rotateLogFile(path);

    QCOMPARE(QFile::exists(path + ".1"), rotated);
    // A rotated file is renamed away, so the plain name exists only when a file was written and
    // not rotated.
    QCOMPARE(QFile::exists(path), size >= 0 && !rotated);
}

void TestVorelDebug::rotateLogFile_onlyFirstGeneration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("debug.log");
    // The current file is filled with 'n' and the older .1 with 'o', so the check below can tell
    // where each one went.
    writeBytes(path, 2000000, 'n');
    writeBytes(path + ".1", 10, 'o');

    rotateLogFile(path);

    // The current file becomes .1 and the old .1 becomes .2; with no .2 before, nothing reaches
    // .3.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QFileInfo(path + ".1").size(), qint64(2000000));
    QCOMPARE(readFile(path + ".2"), QString(10, 'o'));
    QVERIFY(!QFile::exists(path + ".3"));
}

void TestVorelDebug::initLogs_repeatedStartsKeepFiveGenerations()
{
    const QString folder = m_dir.filePath(QStringLiteral("starts/"));
    const QString errorLog = folder + "logs/error.log";
    // The logs folder must exist before the first writeBytes can create error.log.
    QVERIFY(QDir().mkpath(folder + "logs"));

    // Each start finds a full file, marked with the number of the start that left it.
    for (int start = 1; start <= 7; ++start) {
        // Each start finds an error.log of 2000000 bytes, which is at the rotation threshold,
        // filled with the digit of that start.
        writeBytes(errorLog, 2000000, char('0' + start));
        runChild(folder, false);
        // The new error.log the child begins after rotating holds its warning.
        QVERIFY(readFile(errorLog).contains("warning line"));
    }

    for (int generation = 1; generation <= 5; ++generation) {
        QFile file(errorLog + "." + QString::number(generation));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // Generation 1 holds what start 7 found; generation 5 what start 3 found.
        QCOMPARE(file.read(1), QByteArray(1, char('0' + 8 - generation)));
    }
    // No sixth generation is kept.
    QVERIFY(!QFile::exists(errorLog + ".6"));
}

QTEST_GUILESS_MAIN(TestVorelDebug)
#include "tst_voreldebug.moc"
