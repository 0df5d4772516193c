/*
 * Qt Test cases for the helpers declared in vorelutils.h: stripping spreadsheet quotes, writing
 * numbers to a fixed count of decimals, timestamped dump files, the data folder, the time-zone
 * setup, and cutting text without splitting a character. Most checks are data-driven: each slot
 * ending in _data adds columns and rows, and the slot of the same name without the suffix runs
 * once per row, fetching it with QFETCH and comparing the helper's result. File tests write into a
 * QTemporaryDir, which removes itself when the test ends. The environment tests set XDG_DATA_HOME
 * or TZ before calling the helper, and the TZ test puts the previous value back.
 */
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// QTest runs the private slots in declaration order, and it calls each _data slot to feed rows to
// its partner slot rather than running it as a test.
class TestVorelUtils : public QObject
{
    Q_OBJECT

private slots:
    void dequote_cases_data();
    void dequote_cases();
    void dequote_readsWhatASpreadsheetWritesAndLeavesANamesOwnQuotes_data();
    void dequote_readsWhatASpreadsheetWritesAndLeavesANamesOwnQuotes();
    void formatNumber_decimals_data();
    void formatNumber_decimals();
    void fixedToText_theValueAsItIs_data();
    void fixedToText_theValueAsItIs();
    void dumpToFileDt_nameAndContent();
    void dumpToFileDt_sameNameIsReplacedWhole();
    void dumpToFileDt_missingFolderWritesNothing();
    void dumpToFile_keepsExistingFile();
    void getDataFolder_underUserDataLocation();
    void readTimeZoneOnce_sameZoneAndTimes();
    void leftWholeUtf8_neverSplitsACharacter_data();
    void leftWholeUtf8_neverSplitsACharacter();
    void leftWholeUtf16_neverSplitsASurrogatePair_data();
    void leftWholeUtf16_neverSplitsASurrogatePair();
    void readableText_cutWithAWordThatItWas_data();
    void readableText_cutWithAWordThatItWas();
};

// The rows fix the rules of dequote. Outer quotes are stripped and doubled quotes collapse to one,
// even without an enclosing pair. Quotes that don't form a field stay. For example, "a""b" loses
// its outer pair, and its inner pair becomes one quote, giving a"b.
void TestVorelUtils::dequote_cases_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("quoted") << "\"abc\""
                            << "abc";
    QTest::newRow("doubled quote inside") << "\"a\"\"b\""
                                          << "a\"b";
    QTest::newRow("doubled quote without outer quotes") << "a\"\"b"
                                                        << "a\"b";
    // Stripping the outer pair of """a""" leaves ""a"", and collapsing each doubled pair leaves
    // "a".
    QTest::newRow("tripled quotes at both ends") << "\"\"\"a\"\"\""
                                                 << "\"a\"";
    // An empty field and a lone quote both come out as the empty text.
    QTest::newRow("two quotes") << "\"\""
                                << "";
    QTest::newRow("lone quote") << "\""
                                << "";
    // A name's own quotes are no field's quotes: each stays as written.
    QTest::newRow("closing quote only") << "abc\""
                                        << "abc\"";
    QTest::newRow("a brand in quotes in front")
        << QStringLiteral("\"Zorka\" паста 450 г") << QStringLiteral("\"Zorka\" паста 450 г");
    QTest::newRow("a brand in quotes at the end")
        << QStringLiteral("Конфеты \"Мишка\"") << QStringLiteral("Конфеты \"Мишка\"");
    QTest::newRow("quotes at both ends that enclose no field")
        << QStringLiteral("\"Zorka\" паста \"Мишка\"") << QStringLiteral("\"Zorka\" паста \"Мишка\"");
    // This is the field form of the row above: the outer pair goes and each doubled pair inside
    // becomes one quote.
    QTest::newRow("a spreadsheet's field with a brand at the end")
        << QStringLiteral("\"Конфеты \"\"Мишка\"\"\"") << QStringLiteral("Конфеты \"Мишка\"");
    QTest::newRow("cyrillic untouched") << QStringLiteral("\"Молоко \"\"Свежее\"\"\"")
                                        << QStringLiteral("Молоко \"Свежее\"");
}

// These rows make an exhaustive property test rather than picked cases.
void TestVorelUtils::dequote_readsWhatASpreadsheetWritesAndLeavesANamesOwnQuotes_data()
{
    QTest::addColumn<QString>("name");
    // Every text of quotes, letters and blanks up to 7 characters long.
    const QString letters = QStringLiteral("\"a ");
    // Start from the empty text so that length zero is covered too.
    QStringList texts {QString()};
    // Each pass appends every one of the three characters to every text of the previous length.
    // Those texts lie between from and to, so the list grows 1, 3, 9 and so on up to 3^7, which
    // gives 3280 rows in all.
    for (qsizetype from = 0, length = 0; length < 7; ++length) {
        const qsizetype to = texts.size();
        for (qsizetype index = from; index < to; ++index) {
            for (const QChar c : letters)
                texts.append(texts.at(index) + c);
        }
        from = to;
    }
    // The brackets keep the names of the empty and all-blank rows visible and distinct.
    for (const QString &text : std::as_const(texts))
        QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(text))) << text;
}

void TestVorelUtils::dequote_readsWhatASpreadsheetWritesAndLeavesANamesOwnQuotes()
{
    QFETCH(QString, name);
    // The name as a spreadsheet writes it into a field: enclosed in quotes, its own quotes doubled.
    QString field = QStringLiteral("\"%1\"").arg(QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")));
    dequote(field);
    QCOMPARE(field, name);

    // The name as it stands: one with a quote of its own that is no doubling (an odd run of quotes) and no
    // spreadsheet's field keeps every quote; a lone quote is no name.
    static const QRegularExpression oddRun(QStringLiteral("(?:^|[^\"])(?:\"\")*\"(?:[^\"]|$)"));
    static const QRegularExpression spreadsheetField(QStringLiteral("^\"(?:[^\"]|\"\")*\"$"));
    QString asItStands = name;
    dequote(asItStands);
    // Only three kinds of text are checked as they stand. A lone quote becomes empty, and a text
    // with no quotes comes back unchanged. A text with an odd run that is not field-shaped keeps
    // every quote: for example, a"b stays a"b. Field-shaped texts such as "a" get no check in this
    // half.
    if (name == QStringLiteral("\""))
        QCOMPARE(asItStands, QString());
    else if (!name.contains(QLatin1Char('"')))
        QCOMPARE(asItStands, name);
    else if (oddRun.match(name).hasMatch() && !spreadsheetField.match(name).hasMatch())
        QCOMPARE(asItStands, name);
}

void TestVorelUtils::dequote_cases()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // dequote changes its argument in place, so the row's input is compared after the call.
    dequote(input);
    QCOMPARE(input, expected);
}

// One value per row, with the expected text for two, three and one decimals. The text has a point
// as the decimal mark and no group separators.
void TestVorelUtils::formatNumber_decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("two");
    QTest::addColumn<QString>("three");
    QTest::addColumn<QString>("one");
    QTest::newRow("no group separators") << 1234.5 << "1234.50"
                                         << "1234.500"
                                         << "1234.5";
    QTest::newRow("zero") << 0.0 << "0.00"
                          << "0.000"
                          << "0.0";
    QTest::newRow("small value") << 0.04 << "0.04"
                                 << "0.040"
                                 << "0.0";
    QTest::newRow("negative") << -12.345 << "-12.35"
                              << "-12.345"
                              << "-12.3";
    QTest::newRow("large") << 1234567.891 << "1234567.89"
                           << "1234567.891"
                           << "1234567.9";
    // A value that rounds to zero is written without a minus sign, whether it is a tiny negative
    // or minus zero itself.
    QTest::newRow("a negative remainder is no minus zero") << -1e-12 << "0.00"
                                                           << "0.000"
                                                           << "0.0";
    QTest::newRow("minus zero") << -0.0 << "0.00"
                                << "0.000"
                                << "0.0";
    // With one decimal, -0.04 rounds to zero and so loses its sign, while the two- and
    // three-decimal forms keep -0.04.
    QTest::newRow("negative, rounding away from zero") << -0.04 << "-0.04"
                                                       << "-0.040"
                                                       << "0.0";
}

void TestVorelUtils::formatNumber_decimals()
{
    QFETCH(double, value);
    QFETCH(QString, two);
    QFETCH(QString, three);
    QFETCH(QString, one);
    // formatNumber gives two decimals, formatNumber3 three, and formatNumber1 one.
    QCOMPARE(formatNumber(value), two);
    QCOMPARE(formatNumber3(value), three);
    QCOMPARE(formatNumber1(value), one);
}

// fixedToText writes the double's own binary value. A literal stored just below a half therefore
// rounds down, so 1.005 gives 1.00, not 1.01.
void TestVorelUtils::fixedToText_theValueAsItIs_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // Both a negative zero and a negative value that rounds to zero lose the sign.
    QTest::newRow("a negative zero") << -0.0 << 2 << "0.00";
    QTest::newRow("a hair below zero") << -0.0000001 << 3 << "0.000";
    // The nearest two-decimal value of -9.249999999999 is -9.25, so no digits are chopped off
    // before rounding.
    QTest::newRow("a sum a hair below the kopeck") << -9.249999999999 << 2 << "-9.25";
    // The digits of the double itself: no rounding step of its own before the text.
    QTest::newRow("1.005 is held below the half") << 1.005 << 2 << "1.00";
    QTest::newRow("2.675 is held below the half") << 2.675 << 2 << "2.67";
    QTest::newRow("249.855 is held below the half") << 249.855 << 2 << "249.85";
    // At four decimals, 2.67505 rounds up to 2.6751.
    QTest::newRow("a price to four decimals") << 2.67505 << 4 << "2.6751";
    QTest::newRow("grams") << 0.767 << 3 << "0.767";
    // Trailing zeros are written out up to the requested decimals.
    QTest::newRow("zeros are written") << 24.9 << 2 << "24.90";
}

void TestVorelUtils::fixedToText_theValueAsItIs()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(fixedToText(value, decimals), text);
    // Apart from the sign of a zero, the text is Qt's fixed notation of the value.
    if (text.toDouble() != 0)
        QCOMPARE(text, QString::number(value, 'f', decimals));
}

// dumpToFileDt names each file after the current moment, to the millisecond, followed by the
// suffix and .txt.
void TestVorelUtils::dumpToFileDt_nameAndContent()
{
    QTemporaryDir dir;
    dumpToFileDt(dir.path(), QStringLiteral("_find_req"), QStringLiteral("{\"Имя\": 1}"));
    dumpToFileDt(dir.path(), QStringLiteral("_find_ans"), QStringLiteral("answer"));

    // The two dumps may fall in the same millisecond, so the list order alone does not say which
    // file is the request.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    // The name holds the date and the time joined by dashes, then underscores around the
    // three-digit milliseconds.
    const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d{3}_find_(req|ans)\.txt$)"));
    for (const QString &name : files) {
        QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
        // The name must contain neither the colon nor the T of the ISO form, since Windows forbids
        // colons in file names.
        QVERIFY(!name.contains(':'));
        QVERIFY(!name.contains('T'));
    }
    // Pick the request file by its ending rather than by its place in the list.
    const QString request = files.at(0).endsWith("_req.txt") ? files.at(0) : files.at(1);
    QFile file(dir.filePath(request));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reading the bytes back as UTF-8 must give the Cyrillic key intact, so the text is written as
    // UTF-8.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("{\"Имя\": 1}"));
}

void TestVorelUtils::dumpToFileDt_sameNameIsReplacedWhole()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    // Two dumps with one suffix in one millisecond share a name; the second must not keep the
    // first one's tail. The moment is given, so the two always meet, however fast the machine.
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    // The first dump has the longer content, so a file that is not truncated would still show its
    // tail after "short".
    dumpToFileDt(dir.path(), "_x", QStringLiteral("a much longer first content"), moment);
    dumpToFileDt(dir.path(), "_x", QStringLiteral("short"), moment);
    // A different suffix at the same moment makes a separate file.
    dumpToFileDt(dir.path(), "_y", QStringLiteral("other suffix"), moment);
    // Both names are built from the given moment: the date, the time and the milliseconds joined
    // by dashes and underscores.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
        QStringList({"2024-03-05_14-07-09_123_x.txt", "2024-03-05_14-07-09_123_y.txt"}));
    QFile file(folder.filePath("2024-03-05_14-07-09_123_x.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("short"));
}

void TestVorelUtils::dumpToFileDt_missingFolderWritesNothing()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no-such-folder");
    // The helper must log this debug line: the quoted path, then a quoted non-empty reason. QTest
    // fails the test if a message announced this way never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unable dumpToFileDt \".*no-such-folder.*_y\\.txt\" \".+\"$"));
    dumpToFileDt(missing, "_y", "content");
    // The missing folder is not created on the way.
    QVERIFY(!QDir(missing).exists());
}

void TestVorelUtils::dumpToFile_keepsExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.txt");
    // dumpToFile leaves an existing file alone, so the second call's content never reaches the
    // disk.
    dumpToFile(path, QStringLiteral("first"));
    dumpToFile(path, QStringLiteral("second"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("first"));
}

void TestVorelUtils::getDataFolder_underUserDataLocation()
{
    QTemporaryDir dir;
    // The path below must be built from this folder. The call must not create it.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const QString folder = Vorel::getDataFolder();
    QCOMPARE(folder, QDir::toNativeSeparators(dir.path() + "/.VorelRetail/"));
    QVERIFY(!QDir(folder).exists());
}

void TestVorelUtils::readTimeZoneOnce_sameZoneAndTimes()
{
#ifdef Q_OS_LINUX
    if (!QFile::exists(QStringLiteral("/etc/localtime")))
        QSKIP("this system has no /etc/localtime");
    // Both the value and whether TZ was set are kept, so the end of the test can restore an empty
    // TZ or an unset one exactly.
    const QByteArray before = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    // The zone and two local moments are taken with TZ unset, before the call, to compare with
    // afterwards.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // A summer noon and a winter noon compare both the daylight and the standard offset.
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0));
    const QDateTime winter(QDate(2024, 1, 1), QTime(12, 0));
    const qint64 summerMoment = summer.toMSecsSinceEpoch();
    const qint64 winterMoment = winter.toMSecsSinceEpoch();

    readTimeZoneOnce();
    // With no TZ, the helper points TZ at the zone file; the leading colon names a file for the C
    // library. The zone and both offsets must stay the same.
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).toMSecsSinceEpoch(), summerMoment);
    QCOMPARE(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).toMSecsSinceEpoch(), winterMoment);

    // A zone the user chose stays.
    qputenv("TZ", "Europe/Moscow");
    readTimeZoneOnce();
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Moscow"));

    // Put TZ back as it was before the test.
    if (wasSet)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
#else
    QSKIP("only the C library of Linux reads the zone anew at every conversion");
#endif
}

void TestVorelUtils::leftWholeUtf8_neverSplitsACharacter_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("kept");

    // A Cyrillic letter takes two bytes in UTF-8.
    const QByteArray sent = QStringLiteral("отправлен повторно п").toUtf8(); // 38 bytes, "п" in the last two
    const QByteArray emoji = QStringLiteral("ok \U0001F600!").toUtf8(); // the emoji in bytes 3 to 6
    // clang-format off
    QTest::newRow("a text that fits is whole")            << sent              << 38 << sent;
    // Byte 37 is the first byte of the last letter, so a limit of 37 backs off to 36 bytes.
    QTest::newRow("Cyrillic cut after a letter's first byte") << sent + "x"    << 37 << sent.left(36);
    // A limit that ends exactly between two letters cuts there.
    QTest::newRow("Cyrillic cut between two letters")     << sent              << 36 << sent.left(36);
    QTest::newRow("ASCII cut anywhere")                   << QByteArray("abcdef") << 4 << QByteArray("abcd");
    // The emoji takes four bytes, so each limit that ends inside it drops the whole emoji, and
    // only "ok " stays.
    QTest::newRow("emoji cut after one byte")             << emoji             << 4  << QByteArray("ok ");
    QTest::newRow("emoji cut after two bytes")            << emoji             << 5  << QByteArray("ok ");
    QTest::newRow("emoji cut after three bytes")          << emoji             << 6  << QByteArray("ok ");
    QTest::newRow("emoji kept whole")                     << emoji             << 7  << emoji.left(7);
    QTest::newRow("a three-byte character cut inside")    << QStringLiteral("a…b").toUtf8() << 3 << QByteArray("a");
    QTest::newRow("nothing asked for")                    << sent              << 0  << QByteArray();
    // If the limit falls inside the first character, nothing is kept.
    QTest::newRow("a cut inside the first character")     << emoji.mid(3)      << 2  << QByteArray();
    // Continuation bytes with no lead byte belong to no character, so the cut stays at the five
    // bytes asked for instead of backing off through the run.
    QTest::newRow("a run of stray continuation bytes is cut where asked")
        << QByteArray("a\x80\x80\x80\x80\x80" "b") << 5 << QByteArray("a\x80\x80\x80\x80");
    // clang-format on
}

void TestVorelUtils::leftWholeUtf8_neverSplitsACharacter()
{
    QFETCH(QByteArray, text);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, kept);
    QCOMPARE(leftWholeUtf8(text, maxBytes), kept);
}

void TestVorelUtils::leftWholeUtf16_neverSplitsASurrogatePair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("kept");

    const QString emoji = QStringLiteral("ab\U0001F600c"); // the pair in units 2 and 3
    QTest::newRow("fits") << emoji << 5 << emoji;
    // A limit of three would keep only the high half of the pair, so both halves go and two units
    // stay.
    QTest::newRow("cut between the halves of the pair") << emoji << 3 << QStringLiteral("ab");
    QTest::newRow("cut after the pair") << emoji << 4 << emoji.left(4);
    // Cyrillic letters are one UTF-16 unit each, so any limit cuts between letters.
    QTest::newRow("Cyrillic cut anywhere") << QStringLiteral("повторно") << 3 << QStringLiteral("пов");
    QTest::newRow("nothing asked for") << emoji << 0 << QString();
}

void TestVorelUtils::leftWholeUtf16_neverSplitsASurrogatePair()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, kept);
    QCOMPARE(leftWholeUtf16(text, maxLength), kept);
}

// readableText appends a note when it cuts a text. The note holds an ellipsis, a line break, and a
// sentence giving the count of characters shown and the whole count. A wholeLength of -1 takes the
// text's own length as the whole.
void TestVorelUtils::readableText_cutWithAWordThatItWas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("wholeLength");
    QTest::addColumn<QString>("shown");

    const QString cut = QStringLiteral("…\n(текст сокращён: показаны первые %1 из %2 знаков)");
    QTest::newRow("fits") << QStringLiteral("Нет связи") << 9 << -1 << QStringLiteral("Нет связи");
    QTest::newRow("one character over") << QStringLiteral("Нет связи!") << 9 << -1
                                        << QStringLiteral("Нет связи") + cut.arg(9).arg(10);
    QTest::newRow("a surrogate pair at the cut goes whole")
        << QStringLiteral("ab\U0001F600cd") << 3 << -1 << QStringLiteral("ab") + cut.arg(2).arg(6);
    // A whole length of 100 marks the text as the start of a longer one. Even a text that fits
    // gets the note, here 3 of 100.
    QTest::newRow("the start of a longer text that fits")
        << QStringLiteral("Нет") << 5 << 100 << QStringLiteral("Нет") + cut.arg(3).arg(100);
    // Cutting again to three still counts against 100, not against the nine characters passed in.
    QTest::newRow("the start of a longer text, cut again")
        << QStringLiteral("Нет связи") << 3 << 100 << QStringLiteral("Нет") + cut.arg(3).arg(100);
}

void TestVorelUtils::readableText_cutWithAWordThatItWas()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(int, wholeLength);
    QFETCH(QString, shown);
    QCOMPARE(readableText(text, maxLength, wholeLength), shown);
}

// QTEST_GUILESS_MAIN builds a main() on a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestVorelUtils)
#include "tst_vorelutils.moc"
