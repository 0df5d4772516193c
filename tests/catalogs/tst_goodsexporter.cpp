/*
 * Tests the four goods exports (JSON, a goods spreadsheet, a semicolon-separated scale text file
 * and a scale spreadsheet) by writing Goods into a fresh temporary folder for each test and
 * reading back either raw bytes or, for spreadsheets, cells, types, number formats and widths
 * through XlsxReader. init turns every warning into a failure, so each test must declare the
 * warnings it expects with QTest::ignoreMessage before the call that logs them. Failures are
 * provoked for real: a POSIX file size cap makes writes fail as on a full disk, missing or
 * unwritable folders make creation fail, and on Linux a forked child sees a read-only tmpfs in a
 * private mount namespace. The spreadsheet save-failure checks take their expected reason from
 * what the JSON export reports for the same place.
 */
#include "GoodsExporter.h"

#include "Goods.h"
#include "LogCapture.h"
#include "XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// First line of every scale export's summaryText; summary() appends the counts and rejection lines
// to it.
const QString kSummaryHead = QStringLiteral("Экспорт товаров в файл весов Масса-К завершен.\n");
// Header of the scale text file: 17 semicolon-separated column names ending in CRLF. The tests
// index fields by this order: 0 is PLU, 7 CODE, 8 BEST_BEFORE, 13 NAME and 14 CONTENT.
const QByteArray kMassaKHeader
    = "PLU;TYPE;LABEL_NUMBER;BARCODE_NUMBER;BARCODE_PREFIX;PRICE;TARE;CODE;BEST_BEFORE;SHELF_LIFE;CERTIFICATE;GROUP;"
      "CENTERING;NAME;CONTENT;INFO_TYPE;INFO\r\n";

using XlsxReader::Cell;
using XlsxReader::readSheet;
using XlsxReader::Sheet;
using XlsxReader::storedWidth;

// Spreadsheet address from a zero-based column and a one-based row, e.g. column 2, row 3 gives
// "C3". Only one letter is produced, so col must stay below 26; the widest sheet here has 17
// columns.
QString cellName(int col, int row)
{
    // The letter is 'A' shifted by col code points.
    return QChar(QLatin1Char('A').unicode() + col) + QString::number(row);
}

// A file that cannot be opened reads as empty bytes, so a missing file compares equal to an empty
// QByteArray.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a scale file after the header, each without its CRLF; empty when the header is wrong.
QList<QByteArray> massaKLines(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    // The file must end in CRLF, so splitting at LF leaves one empty trailing element and nothing
    // else after the last line.
    if (!bytes.startsWith(kMassaKHeader) || !bytes.endsWith("\r\n"))
        return {};
    // E.g. "a\r\nb\r\n" after the header splits into "a\r", "b\r" and "", and the empty element is
    // dropped next. A file that holds only the header yields an empty list.
    QList<QByteArray> lines = bytes.mid(kMassaKHeader.size()).split('\n');
    lines.removeLast();
    for (QByteArray &line : lines) {
        // A line without its CR means a bare LF inside a value split the record; the whole result
        // becomes empty so any line-count check fails.
        if (!line.endsWith('\r'))
            return {};
        line.chop(1);
    }
    return lines;
}

// Local midnight of today moved by days, so expiry dates stay relative to the day the tests run.
QDateTime dayFromToday(int days)
{
    return QDateTime(QDate::currentDate().addDays(days), QTime(0, 0));
}

// The same day as dd.MM.yyyy text, the form the expected best-before fields and rejection lines
// use.
QString dayText(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
}

// The smallest goods item the scale exports take: weighed, with a name, a vendor code and a price
// of 1.5, which appears as "1.50" in the expected lines.
Vorel::Goods weighed(const QString &name, const QString &vendorCode)
{
    Vorel::Goods item;
    item.setName(name);
    item.setVendorCode(vendorCode);
    item.setFractionFlag(Vorel::Goods::FractionWeighed);
    item.setPrice(1.5);
    return item;
}

// Expected summaryText: the head line, the exported and rejected counts, a blank line, then the
// numbered rejection lines exactly as passed in.
QString summary(int exported, int rejected, const QString &rejections = QString())
{
    return kSummaryHead
        + QStringLiteral("Экспортировано: %1\nОтклонено: %2\n\n")
              .arg(QString::number(exported), QString::number(rejected))
        + rejections;
}

// The message is escaped and anchored with "$" at its end only, so the warning must end with this
// text while anything may precede it. With an empty vendor code the name and "vendor code" are
// separated by two blanks.
void expectVendorCodeWarning(const QString &name, const QString &vendorCode)
{
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QRegularExpression::escape(
                QStringLiteral("exportToMassaK goods: %1 %2 vendor code incorrect").arg(name, vendorCode))
            + QStringLiteral("$")));
}

// Both spreadsheets: a file that cannot be created, a value that no cell holds. "plain.txt" is a regular
// file and "closed" a folder without write rights (which root still writes into).
void addSaveFailureRows()
{
    // Rows shared by both spreadsheet save-failure data functions; each path is relative to the
    // test's temporary folder, which checkSaveFailure fills with plain.txt and closed first.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("memo");
    QTest::newRow("into a folder that does not exist") << "missing/sheet.xlsx" << QString();
    QTest::newRow("under a regular file, for root too") << "plain.txt/sheet.xlsx" << QString();
    QTest::newRow("into a folder without write rights") << "closed/sheet.xlsx" << QString();
}

#ifdef Q_OS_UNIX
// Caps the size of the files this process writes, so that a write past the cap fails as on a full
// disk (EFBIG, with the signal ignored). The old cap and signal handler come back on destruction.
class FileSizeCap
{
public:
    // Lowers only the soft limit; the constructor never fails, and isActive tells whether the cap
    // took effect.
    explicit FileSizeCap(rlim_t bytes)
    {
        // m_saved keeps both the soft and the hard limit so the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit cap = m_saved;
        // A soft limit above the hard one would make setrlimit fail, so the cap is clamped to
        // rlim_max.
        cap.rlim_cur = std::min(bytes, m_saved.rlim_max);
        // SIGXFSZ would end the process on the first write past the cap; with it ignored, write
        // returns EFBIG instead.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The tests QVERIFY this flag, so they cannot pass without the cap in force.
        m_active = setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    // Restores both the limit and the handler that were there before, whether or not the cap was
    // set.
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Copies are refused: two objects restoring the same saved state would undo each other's work.
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};
#endif

#ifdef Q_OS_LINUX
// Writes text to a /proc file in a single write call and reports true only when every byte was
// taken.
bool writeProcFile(const char *name, const QByteArray &text)
{
    const int fd = open(name, O_WRONLY);
    const bool written = fd >= 0 && write(fd, text.constData(), size_t(text.size())) == text.size();
    if (fd >= 0)
        close(fd);
    return written;
}

// Mounts an empty file system at folder in a mount namespace of this process's own (and a user namespace,
// when not root, so that it may mount), holding a file of that name when one is given, then makes it
// read-only. Meant for a child process: nothing outside it sees the mount.
bool mountReadOnlyDisk(const QString &folder, const QString &existing)
{
    // The ids are read before unshare: inside a new user namespace they read as the overflow id
    // until the maps below are written.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // Root only needs a new mount namespace; any other user also needs a user namespace to gain
    // the right to mount.
    if (unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0)
        return false;
    // setgroups must be set to deny before an unprivileged process may write gid_map. Each map
    // makes this process root inside the namespace, backed by its own single uid and gid outside.
    if (uid != 0
        && !(writeProcFile("/proc/self/setgroups", "deny")
            && writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            && writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")))
        return false;
    const QByteArray target = QFile::encodeName(folder);
    // Marking every mount private first keeps the tmpfs mount from propagating into other
    // namespaces through shared mount points; then an empty tmpfs is mounted over folder.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("none", target.constData(), "tmpfs", 0, nullptr) != 0)
        return false;
    // The file is written while the tmpfs is still writable, so the "over a file there" case finds
    // a file to replace; 7 is the length of "earlier".
    if (!existing.isEmpty()) {
        QFile file(QDir(folder).filePath(existing));
        if (!file.open(QIODevice::WriteOnly) || file.write("earlier") != 7)
            return false;
        file.close();
    }
    // The remount keeps the file system's contents but makes every later write into folder fail as
    // on a read-only disk.
    return mount("none", target.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// What work gives when run in a child process that sees a read-only file system at folder (see
// mountReadOnlyDisk); a null text when none can be made here.
QString onReadOnlyDisk(const QString &folder, const QString &existing, const std::function<QString()> &work)
{
    // The pipe carries the child's answer back to the parent.
    int channel[2];
    if (pipe(channel) != 0)
        return QString();
    // When fork fails child is -1: the parent branch below skips the read loop and waitpid, and
    // the empty answer gives a null text.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The test's own checks are the parent's: the child's log lines go nowhere.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // The first byte tells the parent whether the mount succeeded, so an empty error text ("1"
        // alone) is told apart from no mount at all ("0").
        const QByteArray answer = mountReadOnlyDisk(folder, existing) ? "1" + work().toUtf8() : QByteArray("0");
        const bool sent = write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        // _exit runs no destructors or exit handlers, so the child tears down nothing it shares
        // with the parent, such as the test's temporary folder.
        _exit(sent ? 0 : 1);
    }
    // The parent closes its write end, so read returns 0 once the child has written and exited.
    close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    // Reads in 4 KiB pieces until end of file or an error.
    for (ssize_t got; child > 0 && (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    close(channel[0]);
    int status = 0;
    // Reaps the child; its exit status is not used, since the answer's first byte already says
    // whether work ran.
    if (child > 0)
        waitpid(child, &status, 0);
    // A missing "1" covers a failed mount, a failed fork and a child that died before writing; all
    // give a null text, which the caller treats as "cannot test here".
    if (!answer.startsWith('1'))
        return QString();
    return QString::fromUtf8(answer.mid(1));
}
#endif

} // namespace

// One test object; QtTest calls init before and cleanup after each test function, and for
// data-driven tests before and after each row.
class TestGoodsExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportToJson_writesFullRecordsLessStorageKeys();
    void exportToJson_existingFileIsRefusedAndKept();
    void exportToJson_failedWriteLeavesNoFile();

    void exportToXlsx_writesTitlesAndEveryField();
    void exportToXlsx_textStaysTextAndNonFiniteNumbersBecomeText();
    void exportToXlsx_columnWidthsFitLongestText();

    void exportToXlsx_saveFailureLeavesNoFile_data();
    void exportToXlsx_saveFailureLeavesNoFile();

    void exportToMassaK_writesHeaderAndOneLinePerItem();
    void exportToMassaK_nameCutIntoLabelLines_data();
    void exportToMassaK_nameCutIntoLabelLines();
    void exportToMassaK_expiryDecides_data();
    void exportToMassaK_expiryDecides();
    void exportToMassaK_vendorCodeOfOneToFiveCharacters_data();
    void exportToMassaK_vendorCodeOfOneToFiveCharacters();
    void exportToMassaK_separatorsInValuesKeepOneLine_data();
    void exportToMassaK_separatorsInValuesKeepOneLine();
    void exportToMassaK_cyrillicInWindows1251();
    void exportToMassaK_nonWeighedGoodsNeitherExportedNorRejected();
    void exportToMassaK_summaryNumbersRefusalsInOneCount();
    void exportToMassaK_existingFileReplaced();
    void exportToMassaK_fileThatCannotBeCreated();
    void exportToMassaK_shortWriteStopsAndLeavesNoFile();

    void exportToMassaKXlsx_writesTitlesAndTextRows();
    void exportToMassaKXlsx_daysToExpiry_data();
    void exportToMassaKXlsx_daysToExpiry();
    void exportToMassaKXlsx_refusalsNameTheGoodsItem();
    void exportToMassaKXlsx_saveFailureLeavesNoFile_data();
    void exportToMassaKXlsx_saveFailureLeavesNoFile();
    void exportSheets_memoLongerThanACellIsCut_data();
    void exportSheets_memoLongerThanACellIsCut();
    void exportSheets_readOnlyDiskIsNamed_data();
    void exportSheets_readOnlyDiskIsNamed();

private:
    // Shared body of both spreadsheet save-failure tests; scaleSheet picks exportToMassaKXlsx over
    // exportToXlsx and reads the data columns of the current row.
    void checkSaveFailure(bool scaleSheet);
    // Every file a test writes lives under m_dir, so a new folder per test leaves no files from
    // earlier tests.
    QString path(const QString &fileName) const { return m_dir->filePath(fileName); }

    // Created in init and removed in cleanup, which deletes whatever the test left behind.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestGoodsExporter::initTestCase()
{
    // Fails the whole case at once when no unzip executable is on the path.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty());
}

void TestGoodsExporter::init()
{
    // Any warning a test has not declared with QTest::ignoreMessage now fails it, which is how the
    // tests prove that some checks never run.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // A new folder for each test function and each data row.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestGoodsExporter::cleanup()
{
    // Removing the folder deletes every file the test wrote.
    m_dir.reset();
}

void TestGoodsExporter::exportToJson_writesFullRecordsLessStorageKeys()
{
    // The source holds an "_id" storage key and a "Modified" stamp, which the export must drop,
    // and a "Supplier" object, which must come through untouched.
    const QJsonObject source {
        {"Id", "g-1"},
        {"Name", "Молоко 3,2%"},
        {"Barcode", "4810000000017"},
        {"Price", 2.59},
        {"_id", QJsonObject {{"$oid", "65a0c0ffee"}}},
        {"Modified", "2026-01-15T10:00:00.000Z"},
        {"Supplier", QJsonObject {{"Code", 7}}},
    };
    const Vorel::Goods milk(source);
    Vorel::Goods bread;
    bread.setName(QStringLiteral("Хлеб"));
    const QString file = path(QStringLiteral("goods.json"));

    const GoodsExportResult result = GoodsExporter::exportToJson({milk, bread}, file);
    QVERIFY(result.ok);
    QVERIFY(result.errorText.isEmpty());

    const QByteArray bytes = readBytes(file);
    // Eight blanks before a key of an object inside the top-level array means the indented JSON
    // format was written.
    QVERIFY2(bytes.contains("\n        \"Barcode\""), "indented");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), 2);
    const QJsonObject written = array.at(0).toObject();
    QVERIFY(!written.contains("_id"));
    QVERIFY(!written.contains("Modified"));
    QCOMPARE(written.value("Supplier").toObject(), (QJsonObject {{"Code", 7}}));
    // The expected record is the item's own JSON less the two storage keys, so any other added,
    // lost or changed key fails the comparison.
    QJsonObject expected = milk.toJson(false);
    expected.remove("_id");
    expected.remove("Modified");
    QCOMPARE(written, expected);
    // bread has no Id set; the written Id must equal whatever id() reports for it.
    QCOMPARE(array.at(1).toObject().value("Id").toString(), bread.id());

    // Reading the written record back proves it round-trips into a Goods with its id, price and
    // the kept Supplier object.
    const Vorel::Goods readBack(written);
    QCOMPARE(readBack.id(), QStringLiteral("g-1"));
    QCOMPARE(readBack.price(), 2.59);
    QCOMPARE(readBack.keptObject(), (QJsonObject {{"Supplier", QJsonObject {{"Code", 7}}}}));
}

void TestGoodsExporter::exportToJson_existingFileIsRefusedAndKept()
{
    const QString file = path(QStringLiteral("goods.json"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[\"earlier export\"]");
    }
    // Refusing the existing file logs a warning, declared here so init's failOnWarning does not
    // fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exportToJson error: Ошибка открытия файла")));
    const GoodsExportResult result = GoodsExporter::exportToJson({weighed(QStringLiteral("Сахар"), "1")}, file);
    QVERIFY(!result.ok);
    // The error must be this prefix followed by a reason that is not empty.
    const QString prefix = QStringLiteral("Ошибка открытия файла %1: ").arg(file);
    QVERIFY2(
        result.errorText.startsWith(prefix) && result.errorText.size() > prefix.size(), qPrintable(result.errorText));
    // The earlier contents survive byte for byte: the JSON export never overwrites a file.
    QCOMPARE(readBytes(file), QByteArray("[\"earlier export\"]"));
}

void TestGoodsExporter::exportToJson_failedWriteLeavesNoFile()
{
#ifdef Q_OS_UNIX
    const QString file = path(QStringLiteral("goods.json"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exportToJson error: Ошибка записи в файл")));
    GoodsExportResult result;
    {
        // A cap of 0 lets the file be opened but makes the first byte written fail with EFBIG.
        FileSizeCap cap(0);
        QVERIFY(cap.isActive());
        // The cap is lifted when this block ends, before the checks touch any file.
        result = GoodsExporter::exportToJson({weighed(QStringLiteral("Сахар"), "1")}, file);
    }
    QVERIFY(!result.ok);
    const QString prefix = QStringLiteral("Ошибка записи в файл %1: ").arg(file);
    QVERIFY2(
        result.errorText.startsWith(prefix) && result.errorText.size() > prefix.size(), qPrintable(result.errorText));
    // A failed write must leave no partial file behind.
    QVERIFY(!QFile::exists(file));
#else
    QSKIP("The file size cap is a POSIX resource limit");
#endif
}

void TestGoodsExporter::exportToXlsx_writesTitlesAndEveryField()
{
    // Every field is set so each of the 17 columns holds a value to check.
    Vorel::Goods cheese;
    cheese.setBarcode(QStringLiteral("0481000000001"));
    cheese.setName(QStringLiteral("Сыр \"Российский\""));
    cheese.setPrice(12.5);
    cheese.setVendorCode(QStringLiteral("A-01"));
    cheese.setSalesGroup(QStringLiteral("7"));
    cheese.setFractionFlag(Vorel::Goods::FractionWeighed);
    cheese.setMeasure(QStringLiteral("кг"));
    cheese.setMarkType(2);
    cheese.setCountry(QStringLiteral("Беларусь"));
    cheese.setRatingFlag(3);
    cheese.setVatRate(0.2);
    cheese.setExpDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    cheese.setMaximumMarkup(25.5);
    cheese.setSupplierMarkup(10);
    cheese.setNetto(0.25);
    cheese.setDepartament(4);
    cheese.setMemo(QStringLiteral("Хранить при +4"));
    Vorel::Goods plain;
    plain.setName(QStringLiteral("Пакет"));
    const QString file = path(QStringLiteral("goods.xlsx"));

    const GoodsExportResult result = GoodsExporter::exportToXlsx({cheese, plain}, file);
    QVERIFY(result.ok);
    QVERIFY(result.errorText.isEmpty());

    const Sheet sheet = readSheet(file);
    // One title row plus one row per item.
    QCOMPARE(sheet.rowCount, 3);
    const QStringList titles
        = {"Штрихкод", "Наименование", "Цена", "Артикул", "Группа", "Тип", "Ед.изм.", "Маркировка", "Страна", "Рейтинг",
            "НДС ставка", "Срок годности", "Макс.надб.,%", "Надб.поставщ.,%", "Масса нетто", "Отдел", "Примечание"};
    for (int col = 0; col < titles.size(); ++col) {
        const Cell title = sheet.cells.value(cellName(col, 1));
        QCOMPARE(title.value, titles.at(col));
        // Titles are shared-string text cells in the General format.
        QCOMPARE(title.type, QStringLiteral("s"));
        QCOMPARE(title.numberFormat, QStringLiteral("General"));
    }
    // Nothing is written past the last titled column.
    QVERIFY(!sheet.cells.contains(cellName(titles.size(), 1)));

    // Value, cell type, number format: codes and kinds keep the text format, kinds stay numbers.
    const QList<QStringList> expected = {
        {"0481000000001", "s", "@"},
        {"Сыр \"Российский\"", "s", "@"},
        {"12.50", "s", "@"},
        {"A-01", "s", "@"},
        {"7", "s", "@"},
        {"1", "n", "@"},
        {"кг", "s", "@"},
        {"2", "n", "@"},
        {"Беларусь", "s", "@"},
        {"3", "n", "@"},
        {"0.2", "n", "@"},
        {"05.03.2026", "s", "@"},
        {"25.5", "n", "General"},
        {"10", "n", "General"},
        {"0.25", "n", "General"},
        {"4", "n", "General"},
        {"Хранить при +4", "s", "General"},
    };
    // Each mismatch message names the column title and the value found, so a failing column is
    // easy to spot.
    for (int col = 0; col < expected.size(); ++col) {
        const Cell cell = sheet.cells.value(cellName(col, 2));
        const QString where = titles.at(col);
        QVERIFY2(cell.value == expected.at(col).at(0), qPrintable(where + ": " + cell.value));
        QVERIFY2(cell.type == expected.at(col).at(1), qPrintable(where + ": " + cell.type));
        QVERIFY2(cell.numberFormat == expected.at(col).at(2), qPrintable(where + ": " + cell.numberFormat));
    }
    // The second row: zero price with its decimals, no date, "no VAT" as -1.
    QCOMPARE(sheet.cells.value("B3").value, QStringLiteral("Пакет"));
    // A zero price still gets its two decimals.
    QCOMPARE(sheet.cells.value("C3").value, QStringLiteral("0.00"));
    // An item without a VAT rate shows -1 in the VAT column.
    QCOMPARE(sheet.cells.value("K3").value, QStringLiteral("-1"));
    // No expiry date leaves the date cell empty.
    QCOMPARE(sheet.cells.value("L3").value, QString());
}

void TestGoodsExporter::exportToXlsx_textStaysTextAndNonFiniteNumbersBecomeText()
{
    // The name and memo read like formulas and the barcode like a web address; each must be stored
    // as plain text.
    Vorel::Goods odd;
    odd.setName(QStringLiteral("=1+1"));
    odd.setBarcode(QStringLiteral("https://example.com/x"));
    odd.setMemo(QStringLiteral("=HYPERLINK(\"https://example.com\")"));
    odd.setVatRate(std::numeric_limits<double>::quiet_NaN());
    odd.setMaximumMarkup(std::numeric_limits<double>::infinity());
    odd.setSupplierMarkup(-std::numeric_limits<double>::infinity());
    odd.setNetto(std::numeric_limits<double>::quiet_NaN());
    const QString file = path(QStringLiteral("odd.xlsx"));
    QVERIFY(GoodsExporter::exportToXlsx({odd}, file).ok);

    const Sheet sheet = readSheet(file);
    // No web-address-looking value may turn into a hyperlink.
    QVERIFY(!sheet.hasHyperlinks);
    // No cell at all may be a formula cell.
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        QVERIFY2(it.value().type != QLatin1String("f"), qPrintable(it.key()));
    QCOMPARE(sheet.cells.value("B2").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("B2").value, QStringLiteral("=1+1"));
    QCOMPARE(sheet.cells.value("A2").value, QStringLiteral("https://example.com/x"));
    QCOMPARE(sheet.cells.value("Q2").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("Q2").value, QStringLiteral("=HYPERLINK(\"https://example.com\")"));
    // Non-finite numbers become the text "nan", "inf" or "-inf". The VAT cell K2 keeps the text
    // format of its column, while the markup and netto cells M2, N2 and O2 keep General.
    const QList<QStringList> nonFinite
        = {{"K2", "nan", "@"}, {"M2", "inf", "General"}, {"N2", "-inf", "General"}, {"O2", "nan", "General"}};
    for (const QStringList &expected : nonFinite) {
        const Cell cell = sheet.cells.value(expected.at(0));
        QVERIFY2(cell.type == QLatin1String("s"), qPrintable(expected.at(0)));
        QCOMPARE(cell.value, expected.at(1));
        QCOMPARE(cell.numberFormat, expected.at(2));
    }
}

void TestGoodsExporter::exportToXlsx_columnWidthsFitLongestText()
{
    Vorel::Goods item;
    item.setName(QStringLiteral("Колбаса варёная \"Докторская\" высший сорт"));
    item.setSupplierMarkup(10);
    item.setExpDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    const QString file = path(QStringLiteral("widths.xlsx"));
    QVERIFY(GoodsExporter::exportToXlsx({item}, file).ok);

    const Sheet sheet = readSheet(file);
    // A long value wins over its title; a long title wins over short values.
    QVERIFY(qAbs(sheet.widths.value(2) - storedWidth(item.name().size() + 1)) < 0.01);
    // Column 12 is the expiry date: its 10-character value is shorter than its title, so the title
    // sets the width.
    QVERIFY(qAbs(sheet.widths.value(12) - storedWidth(QStringLiteral("Срок годности").size() + 1)) < 0.01);
    // Column 14 is the supplier markup: the value "10" loses to its longer title.
    QVERIFY(qAbs(sheet.widths.value(14) - storedWidth(QStringLiteral("Надб.поставщ.,%").size() + 1)) < 0.01);
    // One width entry per column.
    QCOMPARE(sheet.widths.size(), 17);
}

void TestGoodsExporter::exportToXlsx_saveFailureLeavesNoFile_data()
{
    addSaveFailureRows();
}

void TestGoodsExporter::exportToXlsx_saveFailureLeavesNoFile()
{
    checkSaveFailure(false);
}

void TestGoodsExporter::checkSaveFailure(bool scaleSheet)
{
    QFETCH(QString, fileName);
    QFETCH(QString, memo);
    Vorel::Goods item = weighed(QStringLiteral("Сахар"), QStringLiteral("101"));
    item.setMemo(memo);
    const QString file = path(fileName);
    // An empty regular file, so "plain.txt/sheet.xlsx" names a path under a file.
    QFile plain(path(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("closed")));
    // Read and search rights only; root can still write there, so the closed row is skipped when
    // the folder tests writable.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("closed")), QFile::ReadOwner | QFile::ExeOwner));
    if (fileName.startsWith(QLatin1String("closed/")) && QFileInfo(path(QStringLiteral("closed"))).isWritable())
        QSKIP("Root writes into a folder without write rights");

    // The JSON export into the same place says what the spreadsheet must say, its reason included.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exportToJson error: Ошибка открытия файла")));
    // chopped(4) drops "xlsx", keeping the dot, so e.g. "missing/sheet.xlsx" becomes
    // "missing/sheet.json".
    const QString jsonFile = file.chopped(4) + QStringLiteral("json");
    const QString jsonError = GoodsExporter::exportToJson({item}, jsonFile).errorText;
    const QString prefix = QStringLiteral("Ошибка открытия файла %1: ").arg(jsonFile);
    // The JSON error gives the system's reason for the failure after its prefix; that reason must
    // be present.
    QVERIFY2(jsonError.startsWith(prefix) && jsonError.size() > prefix.size(), qPrintable(jsonError));

    const QString operation = scaleSheet ? QStringLiteral("exportToMassaKXlsx") : QStringLiteral("exportToXlsx");
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(operation + QStringLiteral(" error: Ошибка сохранения файла ")));
    const GoodsExportResult result
        = scaleSheet ? GoodsExporter::exportToMassaKXlsx({item}, file) : GoodsExporter::exportToXlsx({item}, file);
    QVERIFY(!result.ok);
    // The spreadsheet error must carry the same reason after its own "save" prefix, so both
    // exports describe one failure alike.
    QCOMPARE(
        result.errorText, QStringLiteral("Ошибка сохранения файла %1: %2").arg(file, jsonError.mid(prefix.size())));
    // A failed save must leave no file at the target path.
    QVERIFY(!QFileInfo::exists(file));
}

void TestGoodsExporter::exportToMassaK_writesHeaderAndOneLinePerItem()
{
    Vorel::Goods sugar = weighed(QStringLiteral("Sugar"), QStringLiteral("101"));
    sugar.setPrice(12.5);
    sugar.setExpDate(dayFromToday(3));
    sugar.setMemo(QStringLiteral("Sugar only"));
    Vorel::Goods rice = weighed(QStringLiteral("Rice"), QStringLiteral("12345"));
    rice.setPrice(3);
    const QString file = path(QStringLiteral("scales.txt"));

    const GoodsExportResult result = GoodsExporter::exportToMassaK({sugar, rice}, file);
    QVERIFY(result.ok);
    QVERIFY(result.errorText.isEmpty());
    QCOMPARE(result.exportedCount, 2);
    QCOMPARE(result.rejectedCount, 0);
    QCOMPARE(result.summaryText, summary(2, 0));
    // Expected line per item: the vendor code as PLU and again as CODE, fixed values for type,
    // label, barcode number, prefix 22 and tare, the price with two decimals, the best-before day,
    // the name in quotes and the memo. Rice has no date, so its best-before field is empty, and no
    // memo, so its content field is "0".
    const QByteArray expected = kMassaKHeader + "101;0;1;1;22;12.50;0;101;" + dayText(3).toLatin1()
        + ";0;0;0;0;\"Sugar\";Sugar only;0;0\r\n"
          "12345;0;1;1;22;3.00;0;12345;;0;0;0;0;\"Rice\";0;0;0\r\n";
    QCOMPARE(readBytes(file), expected);
}

void TestGoodsExporter::exportToMassaK_nameCutIntoLabelLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    // 62 distinct characters, so any cut position can be read from the expected text.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The field is the quoted name cut into label lines of 25 characters joined by "|". With 24
    // letters the opening quote and the letters fill the first line, leaving the closing quote
    // alone on the second.
    QTest::newRow("23 characters and their quotes fill one label line")
        << letters.left(23) << "\"abcdefghijklmnopqrstuvw\"";
    QTest::newRow("24 characters put the closing quote on a line of its own")
        << letters.left(24) << "\"abcdefghijklmnopqrstuvwx|\"";
    QTest::newRow("25 characters") << letters.left(25) << "\"abcdefghijklmnopqrstuvwx|y\"";
    QTest::newRow("26 characters") << letters.left(26) << "\"abcdefghijklmnopqrstuvwx|yz\"";
    // 30 letters, two quotes and one "|" make 33 characters.
    QTest::newRow("30 characters give 33") << letters.left(30) << "\"abcdefghijklmnopqrstuvwx|yz0123\"";
    // Lines of 25, 25 and 12 characters: the quote and 24 letters, then 25 letters, then 11
    // letters and the closing quote.
    QTest::newRow("60 characters give three lines")
        << letters.left(60) << "\"abcdefghijklmnopqrstuvwx|yz0123456789ABCDEFGHIJKLM|NOPQRSTUVWX\"";
    QTest::newRow("quotes inside are doubled") << "Cheese \"Gouda\""
                                               << "\"Cheese \"\"Gouda\"\"\"";
    // The cut falls inside the doubled quote, so the first line keeps both quote characters and
    // runs to 26 characters.
    QTest::newRow("a doubled quote at the cut stays whole") << QString(23, QLatin1Char('a')) + "\"bcd"
                                                            << "\"aaaaaaaaaaaaaaaaaaaaaaa\"\"|bcd\"";
    // Each of the two line-break characters becomes its own blank.
    QTest::newRow("line breaks in the name become blanks") << "Line\r\nbreak"
                                                           << "\"Line  break\"";
}

void TestGoodsExporter::exportToMassaK_nameCutIntoLabelLines()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    const QString file = path(QStringLiteral("scales.txt"));
    QVERIFY(GoodsExporter::exportToMassaK({weighed(name, QStringLiteral("7"))}, file).ok);
    const QList<QByteArray> lines = massaKLines(file);
    QCOMPARE(lines.size(), 1);
    const QList<QByteArray> fields = lines.at(0).split(';');
    // Cutting and quoting never add a semicolon: the line keeps all 17 fields.
    QCOMPARE(fields.size(), 17);
    // Field 13 is NAME.
    QCOMPARE(QString::fromLatin1(fields.at(13)), field);
}

void TestGoodsExporter::exportToMassaK_expiryDecides_data()
{
    QTest::addColumn<QDateTime>("expDate");
    QTest::addColumn<QString>("vendorCode");
    QTest::addColumn<QString>("bestBefore"); // the written field; empty when the item is refused
    QTest::addColumn<QString>("rejections");
    // An item expiring today is still accepted; only a date before today is refused.
    QTest::newRow("expiring today is still written") << dayFromToday(0) << "101" << dayText(0) << QString();
    QTest::newRow("expiring tomorrow is written") << dayFromToday(1) << "101" << dayText(1) << QString();
    QTest::newRow("expired yesterday is refused") << dayFromToday(
        -1) << "101" << QString() << QStringLiteral("1) Sugar - срок годности просрочен %1\n").arg(dayText(-1));
    // The expiry check comes first: no vendor code warning is declared, so a warning from the
    // six-character code would fail the test under init's failOnWarning.
    QTest::newRow("expired with an unusable vendor code is refused once, for its date") << dayFromToday(
        -1) << "123456" << QString() << QStringLiteral("1) Sugar - срок годности просрочен %1\n").arg(dayText(-1));
}

void TestGoodsExporter::exportToMassaK_expiryDecides()
{
    QFETCH(QDateTime, expDate);
    QFETCH(QString, vendorCode);
    QFETCH(QString, bestBefore);
    QFETCH(QString, rejections);
    Vorel::Goods sugar = weighed(QStringLiteral("Sugar"), vendorCode);
    sugar.setExpDate(expDate);
    const QString file = path(QStringLiteral("scales.txt"));

    const GoodsExportResult result = GoodsExporter::exportToMassaK({sugar}, file);
    // The export succeeds even when every item is refused.
    QVERIFY(result.ok);
    const bool written = rejections.isEmpty();
    QCOMPARE(result.exportedCount, written ? 1 : 0);
    QCOMPARE(result.rejectedCount, written ? 0 : 1);
    QCOMPARE(result.summaryText, summary(written ? 1 : 0, written ? 0 : 1, rejections));
    const QList<QByteArray> lines = massaKLines(file);
    QCOMPARE(lines.size(), written ? 1 : 0);
    if (written)
        QCOMPARE(QString::fromLatin1(lines.at(0).split(';').value(8)), bestBefore);
}

void TestGoodsExporter::exportToMassaK_vendorCodeOfOneToFiveCharacters_data()
{
    QTest::addColumn<QString>("vendorCode");
    QTest::addColumn<bool>("written");
    QTest::newRow("an empty vendor code is refused") << QString() << false;
    QTest::newRow("one character is written") << "7" << true;
    QTest::newRow("five characters are written") << "12345" << true;
    QTest::newRow("six characters are refused") << "123456" << false;
}

void TestGoodsExporter::exportToMassaK_vendorCodeOfOneToFiveCharacters()
{
    QFETCH(QString, vendorCode);
    QFETCH(bool, written);
    Vorel::Goods item = weighed(QStringLiteral("Sugar"), vendorCode);
    item.setExpDate(dayFromToday(0));
    const QString file = path(QStringLiteral("scales.txt"));
    // Only a refused code logs a warning; declaring one for an accepted code would fail the test
    // as a message never received.
    if (!written)
        expectVendorCodeWarning(QStringLiteral("Sugar"), vendorCode);

    const GoodsExportResult result = GoodsExporter::exportToMassaK({item}, file);
    QVERIFY(result.ok);
    const QList<QByteArray> lines = massaKLines(file);
    if (written) {
        QCOMPARE(result.summaryText, summary(1, 0));
        QCOMPARE(lines.size(), 1);
        const QList<QByteArray> fields = lines.at(0).split(';');
        // The vendor code fills both PLU (field 0) and CODE (field 7).
        QCOMPARE(QString::fromLatin1(fields.at(0)), vendorCode);
        QCOMPARE(QString::fromLatin1(fields.at(7)), vendorCode);
    } else {
        QCOMPARE(result.summaryText,
            summary(0, 1, QStringLiteral("1) \"Sugar\" %1 - слишком длинный артикул\n").arg(vendorCode)));
        QVERIFY(lines.isEmpty());
    }
}

void TestGoodsExporter::exportToMassaK_separatorsInValuesKeepOneLine_data()
{
    QTest::addColumn<QString>("vendorCode");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("writtenCode");
    QTest::addColumn<QString>("writtenMemo");
    QTest::newRow("a semicolon in the memo becomes a comma") << "101"
                                                             << "salt;sugar"
                                                             << "101"
                                                             << "salt,sugar";
    QTest::newRow("a double quote in the memo becomes an apostrophe") << "101"
                                                                      << "\"Extra\" 5\""
                                                                      << "101"
                                                                      << "'Extra' 5'";
    QTest::newRow("line breaks in the memo become blanks") << "101"
                                                           << "one\r\ntwo\nthree\r"
                                                           << "101"
                                                           << "one  two three ";
    // In these rows the memo is empty, which the file writes as "0".
    QTest::newRow("a semicolon in the vendor code becomes a comma") << "1;2"
                                                                    << ""
                                                                    << "1,2"
                                                                    << "0";
    QTest::newRow("a double quote in the vendor code becomes an apostrophe") << "\"12\""
                                                                             << ""
                                                                             << "'12'"
                                                                             << "0";
    QTest::newRow("a line break in the vendor code becomes a blank") << "1\r\n2"
                                                                     << ""
                                                                     << "1  2"
                                                                     << "0";
}

void TestGoodsExporter::exportToMassaK_separatorsInValuesKeepOneLine()
{
    QFETCH(QString, vendorCode);
    QFETCH(QString, memo);
    QFETCH(QString, writtenCode);
    QFETCH(QString, writtenMemo);
    Vorel::Goods item = weighed(QStringLiteral("Sugar"), vendorCode);
    item.setMemo(memo);
    const QString file = path(QStringLiteral("scales.txt"));

    const GoodsExportResult result = GoodsExporter::exportToMassaK({item}, file);
    QVERIFY(result.ok);
    QCOMPARE(result.exportedCount, 1);
    const QByteArray bytes = readBytes(file);
    // One LF and one CR each for the header and for the single item line: no separator from the
    // values got through.
    QCOMPARE(bytes.count('\n'), 2);
    QCOMPARE(bytes.count('\r'), 2);
    const QList<QByteArray> lines = massaKLines(file);
    QCOMPARE(lines.size(), 1);
    const QList<QByteArray> fields = lines.at(0).split(';');
    QCOMPARE(fields.size(), 17);
    QCOMPARE(QString::fromLatin1(fields.at(0)), writtenCode);
    QCOMPARE(QString::fromLatin1(fields.at(7)), writtenCode);
    // The name field keeps its quotes; only the code and memo are rewritten.
    QCOMPARE(QString::fromLatin1(fields.at(13)), QStringLiteral("\"Sugar\""));
    QCOMPARE(QString::fromLatin1(fields.at(14)), writtenMemo);
}

void TestGoodsExporter::exportToMassaK_cyrillicInWindows1251()
{
    Vorel::Goods item = weighed(QStringLiteral("Молоко Ёё я"), QStringLiteral("12"));
    item.setMemo(QStringLiteral("Состав ✓"));
    const QString file = path(QStringLiteral("scales.txt"));
    // The expected bytes below are compared whole, header included.
    QVERIFY(GoodsExporter::exportToMassaK({item}, file).ok);

    // Windows-1251 bytes; a character that code page lacks becomes "?".
    const QByteArray expected = kMassaKHeader
        + "12;0;1;1;22;1.50;0;12;;0;0;0;0;\"\xCC\xEE\xEB\xEE\xEA\xEE \xA8\xB8 \xFF\";\xD1\xEE\xF1\xF2\xE0\xE2 "
          "?;0;0\r\n";
    QCOMPARE(readBytes(file), expected);
}

void TestGoodsExporter::exportToMassaK_nonWeighedGoodsNeitherExportedNorRejected()
{
    QList<Vorel::Goods> goods;
    // The three kinds that are not weighed, each made so any check it reached would refuse it with
    // a warning.
    for (const int fraction :
        {Vorel::Goods::FractionPieces, Vorel::Goods::FractionService, Vorel::Goods::FractionAdvance}) {
        // Expired and with an unusable vendor code: any check on it would refuse it and warn.
        Vorel::Goods item = weighed(QStringLiteral("Piece %1").arg(fraction), QStringLiteral("1234567"));
        item.setFractionFlag(fraction);
        item.setExpDate(dayFromToday(-5));
        goods << item;
    }
    // The weighed item sits at index 1, between skipped items, so skipping does not depend on
    // position.
    goods.insert(1, weighed(QStringLiteral("Sugar"), QStringLiteral("101")));
    const QString file = path(QStringLiteral("scales.txt"));

    const GoodsExportResult result = GoodsExporter::exportToMassaK(goods, file);
    QVERIFY(result.ok);
    QCOMPARE(result.exportedCount, 1);
    QCOMPARE(result.rejectedCount, 0);
    QCOMPARE(result.summaryText, summary(1, 0));
    const QList<QByteArray> lines = massaKLines(file);
    QCOMPARE(lines.size(), 1);
    // The only line is the weighed item's.
    QVERIFY(lines.at(0).startsWith("101;"));

    // The scale spreadsheet applies the same filter: a title row plus the one weighed item.
    const QString sheetFile = path(QStringLiteral("scales.xlsx"));
    const GoodsExportResult sheetResult = GoodsExporter::exportToMassaKXlsx(goods, sheetFile);
    QVERIFY(sheetResult.ok);
    QCOMPARE(sheetResult.summaryText, summary(1, 0));
    QCOMPARE(readSheet(sheetFile).rowCount, 2);
}

void TestGoodsExporter::exportToMassaK_summaryNumbersRefusalsInOneCount()
{
    // Refused for its date; the cheese is refused for a six-character code, the salt for an empty
    // one.
    Vorel::Goods cabbage = weighed(QStringLiteral("Капуста квашеная"), QStringLiteral("102"));
    cabbage.setExpDate(dayFromToday(-1));
    // The name holds a literal "%1", which must come through unchanged in the summary.
    const QString cheeseName = QStringLiteral("Сыр \"Гауда\" %1");
    const QList<Vorel::Goods> goods = {weighed(QStringLiteral("Сахар"), QStringLiteral("101")), cabbage,
        weighed(cheeseName, QStringLiteral("123456")), weighed(QStringLiteral("Соль"), QString()),
        weighed(QStringLiteral("Рис"), QStringLiteral("103"))};
    const QString file = path(QStringLiteral("scales.txt"));
    // One warning per refused vendor code; none comes from the expired cabbage.
    expectVendorCodeWarning(cheeseName, QStringLiteral("123456"));
    expectVendorCodeWarning(QStringLiteral("Соль"), QString());
    LogCapture log;

    const GoodsExportResult result = GoodsExporter::exportToMassaK(goods, file);
    QVERIFY(result.ok);
    QCOMPARE(result.exportedCount, 2);
    QCOMPARE(result.rejectedCount, 3);
    // Refusals are numbered 1 to 3 in input order across both reasons. Vendor-code refusals quote
    // the name with its inner quotes doubled, as in the file; the expiry refusal gives the name
    // bare.
    QCOMPARE(result.summaryText,
        summary(2, 3,
            QStringLiteral("1) Капуста квашеная - срок годности просрочен %1\n").arg(dayText(-1))
                + QStringLiteral("2) \"Сыр \"\"Гауда\"\" %1\" 123456 - слишком длинный артикул\n")
                + QStringLiteral("3) \"Соль\"  - слишком длинный артикул\n")));
    QCOMPARE(massaKLines(file).size(), 2);
    // The closing log line with the counts must appear exactly once.
    QCOMPARE(log.count(QStringLiteral("exportToMassaK file: %1 goods: 2 items exported, 3 incorrect").arg(file)), 1);
}

void TestGoodsExporter::exportToMassaK_existingFileReplaced()
{
    const QString file = path(QStringLiteral("scales.txt"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Old contents far longer than the new ones, so a file that was not truncated would show
        // leftover bytes.
        old.write(QByteArray(5000, 'x'));
    }
    QVERIFY(GoodsExporter::exportToMassaK({weighed(QStringLiteral("Rice"), QStringLiteral("7"))}, file).ok);
    // Only the header and the one new line remain.
    QCOMPARE(readBytes(file), kMassaKHeader + "7;0;1;1;22;1.50;0;7;;0;0;0;0;\"Rice\";0;0;0\r\n");
}

void TestGoodsExporter::exportToMassaK_fileThatCannotBeCreated()
{
    // The folder does not exist, so the file cannot be created.
    const QString file = path(QStringLiteral("missing/scales.txt"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("exportToMassaK error: Ошибка создания файла")));
    const GoodsExportResult result
        = GoodsExporter::exportToMassaK({weighed(QStringLiteral("Rice"), QStringLiteral("7"))}, file);
    QVERIFY(!result.ok);
    const QString prefix = QStringLiteral("Ошибка создания файла %1: ").arg(file);
    QVERIFY2(
        result.errorText.startsWith(prefix) && result.errorText.size() > prefix.size(), qPrintable(result.errorText));
    // No file appears at the target path.
    QVERIFY(!QFileInfo::exists(file));
}

void TestGoodsExporter::exportToMassaK_shortWriteStopsAndLeavesNoFile()
{
#ifdef Q_OS_UNIX
    const QString file = path(QStringLiteral("scales.txt"));
    // The header fits under the cap, the first goods line does not. The refusal that would follow
    // is never reached: its warning would fail the test.
    const QList<Vorel::Goods> goods
        = {weighed(QStringLiteral("Rice"), QStringLiteral("7")), weighed(QStringLiteral("Salt"), QString())};
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("exportToMassaK error: Ошибка записи в файл файла")));
    GoodsExportResult result;
    {
        // A cap of exactly the header's size: the header fits and the first goods line goes past
        // the cap.
        FileSizeCap cap(rlim_t(kMassaKHeader.size()));
        QVERIFY(cap.isActive());
        result = GoodsExporter::exportToMassaK(goods, file);
    }
    QVERIFY(!result.ok);
    const QString prefix = QStringLiteral("Ошибка записи в файл файла %1: ").arg(file);
    QVERIFY2(
        result.errorText.startsWith(prefix) && result.errorText.size() > prefix.size(), qPrintable(result.errorText));
    // The item whose line failed is not counted as exported.
    QCOMPARE(result.exportedCount, 0);
    // The partly written file is removed.
    QVERIFY(!QFile::exists(file));
#else
    QSKIP("The file size cap is a POSIX resource limit");
#endif
}

void TestGoodsExporter::exportToMassaKXlsx_writesTitlesAndTextRows()
{
    // The quotes and the formula-looking text must stay plain text in the cell.
    Vorel::Goods sugar = weighed(QStringLiteral("Сахар \"Экстра\" =1+1"), QStringLiteral("101"));
    sugar.setPrice(12.5);
    sugar.setMemo(QStringLiteral("Состав: сахар"));
    sugar.setExpDate(dayFromToday(10));
    Vorel::Goods rice = weighed(QStringLiteral("Рис"), QStringLiteral("12345"));
    const QString file = path(QStringLiteral("scales.xlsx"));

    const GoodsExportResult result = GoodsExporter::exportToMassaKXlsx({sugar, rice}, file);
    QVERIFY(result.ok);
    QVERIFY(result.errorText.isEmpty());
    QCOMPARE(result.exportedCount, 2);
    QCOMPARE(result.rejectedCount, 0);
    QCOMPARE(result.summaryText, summary(2, 0));

    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.rowCount, 3);
    const QStringList titles
        = {"ID", "Код", "Наименование", "Тип", "Цена", "Состав", "Срок  годности", "PLU/ Штрихкод"};
    const QList<QStringList> rows = {
        {"101", "101", "Сахар \"Экстра\" =1+1", "0", "12.50", "Состав: сахар", "10", "101"},
        {"12345", "12345", "Рис", "0", "1.50", "", "0", "12345"},
    };
    for (int col = 0; col < titles.size(); ++col) {
        const Cell title = sheet.cells.value(cellName(col, 1));
        QCOMPARE(title.value, titles.at(col));
        QCOMPARE(title.numberFormat, QStringLiteral("General"));
        for (int row = 0; row < rows.size(); ++row) {
            const Cell cell = sheet.cells.value(cellName(col, row + 2));
            const QString where = cellName(col, row + 2);
            QVERIFY2(cell.value == rows.at(row).at(col), qPrintable(where + ": " + cell.value));
            // Every data cell, blank or not, uses the text format.
            QVERIFY2(cell.numberFormat == QLatin1String("@"), qPrintable(where + ": " + cell.numberFormat));
            // A blank cell keeps its format but has no type to check.
            QVERIFY2(cell.type == QLatin1String("s") || cell.value.isEmpty(), qPrintable(where + ": " + cell.type));
        }
    }
    QVERIFY(!sheet.cells.contains(cellName(titles.size(), 1)));
    // Width keys are one-based: 3 is the name column, where the long name sets the width, and 7 is
    // the expiry column, where the title does.
    QVERIFY(qAbs(sheet.widths.value(3) - storedWidth(sugar.name().size() + 1)) < 0.01);
    QVERIFY(qAbs(sheet.widths.value(7) - storedWidth(QStringLiteral("Срок  годности").size() + 1)) < 0.01);
    QCOMPARE(sheet.widths.size(), 8);
}

void TestGoodsExporter::exportToMassaKXlsx_daysToExpiry_data()
{
    QTest::addColumn<QDateTime>("expDate");
    QTest::addColumn<QString>("days");
    // Both a missing date and today give 0; later days count from today, e.g. 400 days ahead gives
    // "400".
    QTest::newRow("no date gives 0") << QDateTime() << "0";
    QTest::newRow("expiring today gives 0") << dayFromToday(0) << "0";
    QTest::newRow("tomorrow gives 1") << dayFromToday(1) << "1";
    QTest::newRow("a year on gives its days") << dayFromToday(400) << "400";
}

void TestGoodsExporter::exportToMassaKXlsx_daysToExpiry()
{
    QFETCH(QDateTime, expDate);
    QFETCH(QString, days);
    Vorel::Goods item = weighed(QStringLiteral("Сахар"), QStringLiteral("101"));
    item.setExpDate(expDate);
    const QString file = path(QStringLiteral("scales.xlsx"));
    QVERIFY(GoodsExporter::exportToMassaKXlsx({item}, file).ok);
    // G2 is the days-to-expiry cell of the only item; it is written as text.
    const Cell cell = readSheet(file).cells.value("G2");
    QCOMPARE(cell.type, QStringLiteral("s"));
    QCOMPARE(cell.value, days);
}

void TestGoodsExporter::exportToMassaKXlsx_refusalsNameTheGoodsItem()
{
    // Both expired and with a seven-character code: only the expiry refusal is listed and no
    // vendor code warning is logged.
    Vorel::Goods cabbage = weighed(QStringLiteral("Капуста квашеная"), QStringLiteral("1234567"));
    cabbage.setExpDate(dayFromToday(-2));
    Vorel::Goods pieces = weighed(QStringLiteral("Пакет"), QString());
    // A pieces item with an empty code is skipped without a refusal or a warning.
    pieces.setFractionFlag(Vorel::Goods::FractionPieces);
    const QString cheeseName = QStringLiteral("Сыр \"Гауда\"");
    const QList<Vorel::Goods> goods = {cabbage, weighed(cheeseName, QStringLiteral("123456")), pieces,
        weighed(QStringLiteral("Соль"), QString()), weighed(QStringLiteral("Рис"), QStringLiteral("103"))};
    const QString file = path(QStringLiteral("scales.xlsx"));
    expectVendorCodeWarning(cheeseName, QStringLiteral("123456"));
    expectVendorCodeWarning(QStringLiteral("Соль"), QString());
    LogCapture log;

    const GoodsExportResult result = GoodsExporter::exportToMassaKXlsx(goods, file);
    QVERIFY(result.ok);
    QCOMPARE(result.exportedCount, 1);
    QCOMPARE(result.rejectedCount, 3);
    // The numbering skips the pieces item, and in the spreadsheet's refusals names are given
    // without quotes.
    QCOMPARE(result.summaryText,
        summary(1, 3,
            QStringLiteral("1) Капуста квашеная - срок годности просрочен %1\n").arg(dayText(-2))
                + QStringLiteral("2) Сыр \"Гауда\" 123456 - слишком длинный артикул\n")
                + QStringLiteral("3) Соль  - слишком длинный артикул\n")));
    const Sheet sheet = readSheet(file);
    // A title row plus the one accepted item, Рис.
    QCOMPARE(sheet.rowCount, 2);
    QCOMPARE(sheet.cells.value("C2").value, QStringLiteral("Рис"));
    QCOMPARE(
        log.count(QStringLiteral("exportToMassaKXlsx file: %1 goods: 1 items exported, 3 incorrect").arg(file)), 1);
}

void TestGoodsExporter::exportToMassaKXlsx_saveFailureLeavesNoFile_data()
{
    addSaveFailureRows();
}

void TestGoodsExporter::exportToMassaKXlsx_saveFailureLeavesNoFile()
{
    checkSaveFailure(true);
}

void TestGoodsExporter::exportSheets_memoLongerThanACellIsCut_data()
{
    QTest::addColumn<bool>("scaleSheet");
    QTest::addColumn<QString>("memoCell");
    // The memo column is Q, the last of 17, on the goods sheet and F on the scale sheet.
    QTest::newRow("goods sheet") << false << "Q2";
    QTest::newRow("scale sheet") << true << "F2";
}

// A memo past what a cell holds keeps its first 32,767 characters; the rest of the sheet is written.
void TestGoodsExporter::exportSheets_memoLongerThanACellIsCut()
{
    QFETCH(bool, scaleSheet);
    QFETCH(QString, memoCell);
    Vorel::Goods item = weighed(QStringLiteral("Сахар"), QStringLiteral("101"));
    item.setExpDate(dayFromToday(3));
    // 40,000 characters, well past the 32,767 a cell holds.
    item.setMemo(QString(40000, QLatin1Char('x')));
    const QString file = path(QStringLiteral("long.xlsx"));

    const GoodsExportResult result
        = scaleSheet ? GoodsExporter::exportToMassaKXlsx({item}, file) : GoodsExporter::exportToXlsx({item}, file);
    // On failure the error text is shown.
    QVERIFY2(result.ok, qPrintable(result.errorText));
    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.cells.value(memoCell).value, QString(32767, QLatin1Char('x')));
}

void TestGoodsExporter::exportSheets_readOnlyDiskIsNamed_data()
{
    QTest::addColumn<bool>("scaleSheet");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("reason");
    // %1 is the folder.
    QTest::newRow("goods sheet, new file")
        << false << QString() << "папка %1 находится на диске, доступном только для чтения";
    // Replacing a file that is already there is blamed on the file.
    QTest::newRow("goods sheet over a file there") << false << "sheet.xlsx"
                                                   << "файл находится на диске, доступном только для чтения";
    QTest::newRow("scale sheet, new file")
        << true << QString() << "папка %1 находится на диске, доступном только для чтения";
}

void TestGoodsExporter::exportSheets_readOnlyDiskIsNamed()
{
#ifdef Q_OS_LINUX
    QFETCH(bool, scaleSheet);
    QFETCH(QString, existing);
    QFETCH(QString, reason);
    const QString folder = path(QStringLiteral("disk"));
    // The folder is made in the parent so the child has a mount point to cover.
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("sheet.xlsx"));
    const Vorel::Goods item = weighed(QStringLiteral("Сахар"), QStringLiteral("101"));
    // The lambda runs in the forked child, which has its own copies of file and item; only the
    // error text comes back.
    const QString error = onReadOnlyDisk(folder, existing, [&] {
        return (
            scaleSheet ? GoodsExporter::exportToMassaKXlsx({item}, file) : GoodsExporter::exportToXlsx({item}, file))
            .errorText;
    });
    // A null text means no mount could be made, even in the child's own namespaces, so the case is
    // skipped rather than failed.
    if (error.isNull())
        QSKIP("No file system can be mounted here, not even in a namespace of the test's own");
    // The reason names the folder only when the row's text holds "%1".
    QCOMPARE(error,
        QStringLiteral("Ошибка сохранения файла %1: %2")
            .arg(file, reason.contains(QLatin1String("%1")) ? reason.arg(folder) : reason));
#else
    QSKIP("Mount namespaces are Linux's");
#endif
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestGoodsExporter)
#include "tst_goodsexporter.moc"
