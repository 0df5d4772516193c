// The watched import folder against the demo server: files read against the whole catalog, the
// order of the two files, ticks that must wait, files that must be kept or left alone. A file is read
// by the tick after the one that first saw it unchanged, so most cases tick twice.
#include "GoodsAutoImport.h"
#include "ModelGoods.h"
#include "PriceLists.h"
#include "ServerSession.h"
#include "WsRequester.h"

#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <tuple>

namespace {

/** Keeps the text of every warning logged while it lives, and passes each on (to be ignored or failed as expected). */
class WarningsKept
{
public:
    WarningsKept()
    {
        s_kept = &m_texts;
        s_next = qInstallMessageHandler(&WarningsKept::keep);
    }
    ~WarningsKept()
    {
        qInstallMessageHandler(s_next);
        s_kept = nullptr;
    }
    WarningsKept(const WarningsKept &) = delete;
    WarningsKept &operator=(const WarningsKept &) = delete;
    const QStringList &texts() const { return m_texts; }

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && s_kept)
            s_kept->append(text);
        s_next(type, context, text);
    }
    static inline QStringList *s_kept = nullptr;
    static inline QtMessageHandler s_next = nullptr;
    QStringList m_texts;
};

} // namespace

class TestGoodsAutoImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initAutoImport_createsThePrivateFolderOnceAndLoadsNothing();
    void tick_csvThenJsonAgainstTheWholeCatalog();
    void tick_codesThatDifferOnlyByLeadingZerosAreToldInTheLog();
    void tick_waitsWhileTheServerIsBusy();
    void tick_rejectedFileIsKeptNotDeleted();
    void tick_deletedGoodsItemIsNotBroughtBack();
    void tick_leavesALinkAlone();
    void tick_fileStillBeingWrittenWaits();
    void tick_fileDroppedDuringAnImportWaitsForItsTurn();
    void tick_folderWritableByOthersIsNotRead();
    void tick_linkSwappedForAFileAnyoneMayWriteIsWarnedAgain();
    void start_importCutShortIsReadAgainFirst();
    void start_importCutShortWaitsWhileGoodsCannotBeRead();
    void tick_windows1251FileIsReadAsSuch();
    void tick_windows1251ListOfLatinNamesWithCapitalsIsAsked();
    void tick_latinListWithCapitalsBeforeSignsIsAsked();
    void tick_lineThatReadsAsNamesBothWaysIsRefusedWithBothReadings();
    void tick_damagedTextFileIsKeptAndNamedAsKept_data();
    void tick_damagedTextFileIsKeptAndNamedAsKept();
    void tick_waitsWhileAnotherProgramImports();
    void start_lockOfAProgramGoneDoesNotHoldTheFolder();
    void start_jsonCutShortReadAgainAddsNothingTwice();
    void tick_listDroppedAgainKeepsWhatWasSavedSinceAndAddsNoDeletedItem();
    void stop_endsTheImportBetweenTwoSavesAndTheRestIsReadAgain();
    void tick_operatorFindsAndSavesBetweenTwoOfItsSaves();
    void tick_goodsChangedDuringTheSaveKeepTheirChange();
    void tick_operatorSavesAGoodsItemOfTheBatchBeforeItsSave_data();
    void tick_operatorSavesAGoodsItemOfTheBatchBeforeItsSave();
    void tick_readingMadeOldByALongOperatorActionIsMadeAgain_data();
    void tick_readingMadeOldByALongOperatorActionIsMadeAgain();
    void tick_importAgainstALateServerEndsSavingInEveryRound();
    void tick_codeAddedElsewhereDuringTheBatchIsNotAddedTwice();
    void tick_valueTheOperatorSavedSinceTheFileWasReadIsKept();
    void doImport_ofTheTabWaitsWhileTheFolderImports();
    void stop_cutsTheWaitForTheSaveInFlight();

private:
    QString folderPath() const { return Vorel::getDataFolder() + QStringLiteral("AutoImportGoods"); }
    bool drop(const QString &name, const QByteArray &content) const;
    void tick(int times = 2);
    /** A list of that many new goods items, "Йогурт №0" on. */
    static QByteArray yoghurts(int count);
    /** Runs action once, from inside the waits of an import, when the server has had that many saves. */
    void atSave(QTimer *timer, int saves, const std::function<void()> &action);
    /** As atSave, when that many saves reached the server, answered or not: the last is still awaited. */
    void atSaveSent(QTimer *timer, int saves, const std::function<void()> &action);
    void whenCounted(QTimer *timer, const std::function<int()> &count, int saves, const std::function<void()> &action);
    /** Checks that the sample milk has the price of the lists (2.69) and kept what was saved beside the import. */
    void checkMilkKept(const QString &vendorCode, const QString &country) const;
    /** How many finds of goods with a condition on field the server received. */
    int goodsFinds(const QString &field) const;
    QJsonObject storedGoods(const QString &barcode) const;
    QString lockPath() const { return QDir(folderPath()).filePath(QStringLiteral(".goods-import.lock")); }
    /** The stored goods of that name, deleted ones too. */
    int goodsNamed(const QString &name) const;
    /**
     * Checks that text, what the folder's import said of where it stands, counts the saves the server had when it
     * was taken (saves, one of them maybe still unanswered), however far a busy machine let the import get.
     */
    static void checkProgressCounts(const QString &text, const QString &after, int saves);

    ServerSession *m_session = nullptr;
    ModelGoods *m_goods = nullptr;
};

void TestGoodsAutoImport::initTestCase()
{
    Vorel::retailServerMode = true;
}

void TestGoodsAutoImport::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    QDir(folderPath()).removeRecursively();
    m_session = new ServerSession;
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
    m_goods = new ModelGoods(&m_session->dao);
}

void TestGoodsAutoImport::cleanup()
{
    GoodsImport::setFreshMs(GoodsImport::kFreshMs);
    delete m_goods;
    delete m_session;
}

bool TestGoodsAutoImport::drop(const QString &name, const QByteArray &content) const
{
    QFile file(QDir(folderPath()).filePath(name));
    // Owner-written whatever the umask: a file others may write into is refused.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void TestGoodsAutoImport::tick(int times)
{
    for (int i = 0; i < times; ++i)
        m_goods->autoImport()->onTimer();
}

QJsonObject TestGoodsAutoImport::storedGoods(const QString &barcode) const
{
    for (const QJsonObject &record : m_session->server.storedRecords("Goods")) {
        if (record.value("Barcode").toString() == barcode)
            return record;
    }
    return {};
}

int TestGoodsAutoImport::goodsNamed(const QString &name) const
{
    int count = 0;
    for (const QJsonObject &record : m_session->server.storedRecords("Goods"))
        count += record.value("Name").toString() == name ? 1 : 0;
    return count;
}

void TestGoodsAutoImport::checkProgressCounts(const QString &text, const QString &after, int saves)
{
    const QRegularExpressionMatch match
        = QRegularExpression("^Идёт импорт товаров из папки AutoImportGoods: сохранено (\\d+) из 20\\.$")
              .match(text.chopped(after.size()));
    QVERIFY2(match.hasMatch() && text.endsWith(after), qPrintable(text));
    const int saved = match.captured(1).toInt();
    QVERIFY2(saved >= 2 && saved < 20 && (saved == saves || saved == saves - 1),
        qPrintable(QStringLiteral("%1 shown, %2 saves").arg(saved).arg(saves)));
}

void TestGoodsAutoImport::initAutoImport_createsThePrivateFolderOnceAndLoadsNothing()
{
    // Started at sign-in: the catalog waits for a screen that needs it, and a dropped file is read
    // against the server's catalog when it comes.
    m_session->server.clearRecords();
    m_goods->initAutoImport();
    GoodsAutoImport *watch = m_goods->autoImport();
    QVERIFY(watch);
    QVERIFY(watch->isWatching());
    QCOMPARE(watch->folder(), QDir::toNativeSeparators(folderPath()));
    QCOMPARE(QFile::permissions(folderPath())
            & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFile::Permissions());
    QCOMPARE(m_goods->getRowsCount(), 0);
    QCOMPARE(actionCount(m_session->server, "find"), 0);

    // A second start changes nothing: the same watch, still no load.
    m_goods->initAutoImport();
    QCOMPARE(m_goods->autoImport(), watch);
    QCOMPARE(actionCount(m_session->server, "find"), 0);
}

void TestGoodsAutoImport::tick_csvThenJsonAgainstTheWholeCatalog()
{
    m_goods->initAutoImport();
    // The tab shows one goods item only; the files must still match against all of them.
    m_goods->setFilterName(QStringLiteral("Кефир"));
    m_goods->loadData();
    QCOMPARE(m_goods->getRowsCount(), 1);

    QVERIFY(drop("goods.csv", "4810000000017;Молоко 3,2% 1 л;2.79\n"));
    QVERIFY(drop("goods.json", R"([{"Barcode": "4810000000017", "Name": "Молоко 3,2% 1 л", "Price": 2.99}])"));
    tick();

    QVERIFY(!QFile::exists(QDir(folderPath()).filePath("goods.csv")));
    QVERIFY(!QFile::exists(QDir(folderPath()).filePath("goods.json")));
    // The JSON file came second; both updated the known goods item instead of adding one.
    int milks = 0;
    for (const QJsonObject &record : m_session->server.storedRecords("Goods")) {
        if (record.value("Barcode").toString() == QLatin1String("4810000000017")) {
            ++milks;
            QCOMPARE(record.value("Price").toDouble(), 2.99);
            QCOMPARE(record.value("VendorCode").toString(), QStringLiteral("A-001"));
        }
    }
    QCOMPARE(milks, 1);
}

void TestGoodsAutoImport::tick_codesThatDifferOnlyByLeadingZerosAreToldInTheLog()
{
    // The shop keeps salt under its UPC-12 in 13 digits and drying under its own code 150; a list from a spreadsheet
    // writes the salt without its zeros and brings a drying of the code 0150.
    for (const auto &[id, barcode, name] :
        {std::tuple {"g-salt", "0012345678905", "Соль 1 кг"}, std::tuple {"g-drying", "150", "Сушка с маком"}}) {
        QCOMPARE(m_session->dao
                     .save("Goods", "Goods",
                         QJsonObject {{"Id", id}, {"Deleted", false}, {"Barcode", barcode},
                             {"Name", QString::fromUtf8(name)}, {"Price", 1}})
                     .failed,
            0);
    }
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", "12345678905;Соль 1 кг;0.69\n0150;Сушка ванильная;0.35\n"));
    // Nobody is there to ask: the log tells both lines, the salt met as one GTIN, the drying kept apart.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("AutoImport - codes that differ from goods items' only by leading zeros:"
                                          "\r\nСтрока 1: штрихкод \\[12345678905\\] — товар \\[Соль 1 кг\\] "
                                          "со штрихкодом \\[0012345678905\\]: тот же код GTIN.*\r\nСтрока 2: "
                                          "штрихкод \\[0150\\] — новый товар, не товар \\[Сушка с маком\\].*")));
    tick();
    QVERIFY(!QFile::exists(QDir(folderPath()).filePath("goods.csv")));
    QCOMPARE(storedGoods("0012345678905").value("Price").toDouble(), 0.69);
    QVERIFY(storedGoods("12345678905").isEmpty());
    QCOMPARE(storedGoods("150").value("Name").toString(), QStringLiteral("Сушка с маком"));
    QCOMPARE(storedGoods("0150").value("Name").toString(), QStringLiteral("Сушка ванильная"));
}

void TestGoodsAutoImport::tick_waitsWhileTheServerIsBusy()
{
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", "4810000000600;Ряженка 4%;1.79\n"));
    m_session->storage.busy = true;
    m_goods->autoImport()->onTimer();
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.csv")));

    m_session->storage.busy = false;
    tick();
    QVERIFY(!QFile::exists(QDir(folderPath()).filePath("goods.csv")));
    QVERIFY(!storedGoods("4810000000600").isEmpty());
}

void TestGoodsAutoImport::tick_rejectedFileIsKeptNotDeleted()
{
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", "Штрихкод;Наименование;Цена\n"));
    m_session->server.clearRecords();
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("AutoImport - loaded with error Нет данных, готовых к загрузке"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods\\.csv\\.failed-"));
    tick();

    QVERIFY(!QFile::exists(QDir(folderPath()).filePath("goods.csv")));
    const QStringList kept = QDir(folderPath()).entryList({"goods.csv.failed-*"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(actionCount(m_session->server, "save"), 0);

    // The kept file is not read again.
    m_session->server.clearRecords();
    tick();
    QCOMPARE(m_session->server.records().size(), 0);
}

void TestGoodsAutoImport::tick_deletedGoodsItemIsNotBroughtBack()
{
    // The catalog is read without deleted goods; an entry carrying a deleted item's Id is refused like
    // a wrong line, and the file is kept with nothing saved.
    m_goods->initAutoImport();
    QVERIFY(drop("goods.json", R"([{"Barcode": "4810000000017", "Name": "Молоко 3,2% 1 л", "Price": 2.99},
        {"Id": "2834c339-93ab-50ee-a8a3-daec182cd30a", "Barcode": "4810000000116", "Name": "Прима", "Price": 9.99}])"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("AutoImport - loaded with error Строка 2: товар \\[Сигареты «Прима»\\] с идентификатором "
                           "\\[2834c339-93ab-50ee-a8a3-daec182cd30a\\] удалён"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods\\.json\\.failed-"));
    tick();

    QCOMPARE(QDir(folderPath()).entryList({"goods.json.failed-*"}, QDir::Files).size(), 1);
    const QJsonObject cigarettes = storedGoods("4810000000116");
    QCOMPARE(cigarettes.value("Deleted").toBool(), true);
    QCOMPARE(cigarettes.value("Name").toString(), QStringLiteral("Сигареты «Прима»"));
    QCOMPARE(cigarettes.value("Price").toDouble(), 2.1);
    QCOMPARE(storedGoods("4810000000017").value("Price").toDouble(), 2.49);
}

void TestGoodsAutoImport::tick_leavesALinkAlone()
{
    m_goods->initAutoImport();
    QTemporaryDir elsewhere;
    QFile target(elsewhere.filePath("list.csv"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("4810000000700;Чужой товар;1\n");
    target.close();
    QVERIFY(QFile::link(target.fileName(), QDir(folderPath()).filePath("goods.csv")));

    m_session->server.clearRecords();
    // Said once, not every ten seconds: a second warning would fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - not a regular file, left alone"));
    tick(4);
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QVERIFY(target.exists());
}

void TestGoodsAutoImport::tick_fileStillBeingWrittenWaits()
{
    m_goods->initAutoImport();
    const QString path = QDir(folderPath()).filePath("goods.csv");
    QVERIFY(drop("goods.csv", "4810000000800;Сметана 20% 0,4 кг;12"));
    tick(1);
    // The writer goes on between two ticks: what it had written so far is not read.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(".75\n4810000000801;Творог 9% 0,5 кг;3.10\n");
    file.close();
    m_session->server.clearRecords();
    tick(1);
    QVERIFY(QFile::exists(path));
    QCOMPARE(actionCount(m_session->server, "save"), 0);

    tick(1);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(storedGoods("4810000000800").value("Price").toDouble(), 12.75);
    QCOMPARE(storedGoods("4810000000801").value("Price").toDouble(), 3.1);
}

void TestGoodsAutoImport::tick_fileDroppedDuringAnImportWaitsForItsTurn()
{
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", "4810000000810;Кефир 1% 1 л;1.60\n"));
    // The next list arrives while the first one is read and saved (during the wait for the server).
    QTimer::singleShot(0, this, [this] { QVERIFY(drop("goods.csv", "4810000000811;Варенец 2,5% 0,5 л;1.95\n")); });
    for (int i = 0; i < 6 && QFile::exists(QDir(folderPath()).filePath("goods.csv")); ++i)
        tick(1);

    // Both lists were imported, each once, and nothing is left in the folder.
    QCOMPARE(storedGoods("4810000000810").value("Price").toDouble(), 1.6);
    QCOMPARE(storedGoods("4810000000811").value("Price").toDouble(), 1.95);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::tick_folderWritableByOthersIsNotRead()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reports no write rights of others through Qt");
#endif
    // The folder was there before, open to everyone.
    QVERIFY(QDir().mkpath(folderPath()));
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(folderPath(),
        owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther));
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", "4810000000820;Чужая цена;0.01\n"));
    m_session->server.clearRecords();
    // Said once, not every ten seconds.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - folder writable by others, not read: "));
    tick(4);
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.csv")));

    // Made private again, the folder is read.
    QVERIFY(QFile::setPermissions(folderPath(), owner));
    tick();
    QCOMPARE(storedGoods("4810000000820").value("Price").toDouble(), 0.01);

    // A file anyone may write into is left alone as well, said once.
    QVERIFY(drop("goods.json", R"([{"Barcode": "4810000000821", "Name": "Чужая цена 2", "Price": 0.02}])"));
    QVERIFY(QFile::setPermissions(QDir(folderPath()).filePath("goods.json"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - file writable by others, left alone: "));
    tick(3);
    QVERIFY(storedGoods("4810000000821").isEmpty());
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.json")));
}

void TestGoodsAutoImport::tick_linkSwappedForAFileAnyoneMayWriteIsWarnedAgain()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reports no write rights of others through Qt");
#endif
    m_goods->initAutoImport();
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("list.csv");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("4810000000830;Чужой товар;1\n");
    file.close();
    const QString path = QDir(folderPath()).filePath("goods.csv");
    QVERIFY(QFile::link(target, path));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - not a regular file, left alone"));
    tick(1);

    // Within one tick the link becomes a file anyone may write: a new reason, said again, once.
    QVERIFY(QFile::remove(path));
    QVERIFY(drop("goods.csv", "4810000000831;Чужая цена;0.01\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    m_session->server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - file writable by others, left alone: "));
    tick(3);
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QVERIFY(QFile::exists(path));
}

void TestGoodsAutoImport::start_importCutShortIsReadAgainFirst()
{
    // The last run stopped while saving these: the milk was saved already, the new item was not.
    QVERIFY(QDir().mkpath(folderPath()));
    QVERIFY(QFile::setPermissions(folderPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(drop("goods.csv.importing-20261201-093000-000",
        "4810000000017;Молоко 3,2% 1 л;2.69\n"
        "4810000000840;Варенец 4% 0,4 л;1.50\n"));
    QVERIFY(drop("goods.json.importing-20261201-093005-000",
        R"([{"Barcode": "4810000000841", "Name": "Йогурт питьевой", "Price": 1.15}])"));
    // Dropped since: newer than both, so its price wins.
    QVERIFY(drop("goods.csv", "4810000000840;Варенец 4% 0,4 л;1.55\n"));

    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("AutoImport - import cut short when the program stopped, read again: "
                           ".*goods\\.csv\\.importing-20261201-093000-000"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("AutoImport - import cut short when the program stopped, read again: "
                           ".*goods\\.json\\.importing-20261201-093005-000"));
    m_goods->initAutoImport();
    tick(1);
    // The two cut short are done in the first tick; the new file waits to be seen unchanged.
    QCOMPARE(storedGoods("4810000000840").value("Price").toDouble(), 1.5);
    QCOMPARE(storedGoods("4810000000841").value("Price").toDouble(), 1.15);
    tick(1);
    QCOMPARE(storedGoods("4810000000840").value("Price").toDouble(), 1.55);

    int milks = 0;
    for (const QJsonObject &record : m_session->server.storedRecords("Goods"))
        milks += record.value("Barcode").toString() == QLatin1String("4810000000017") ? 1 : 0;
    QCOMPARE(milks, 1);
    QCOMPARE(storedGoods("4810000000017").value("Price").toDouble(), 2.69);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Read once: a later start finds nothing to read again.
    delete m_goods;
    m_goods = new ModelGoods(&m_session->dao);
    m_goods->initAutoImport();
    m_session->server.clearRecords();
    tick();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
}

void TestGoodsAutoImport::start_importCutShortWaitsWhileGoodsCannotBeRead()
{
    QVERIFY(QDir().mkpath(folderPath()));
    QVERIFY(QFile::setPermissions(folderPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(drop("goods.csv.importing-20261201-093000-000", "4810000000850;Кефир 2,5% 1 л;1.70\n"));
    QVERIFY(drop("goods.csv", "4810000000850;Кефир 2,5% 1 л;1.75\n"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - import cut short when the program stopped"));
    m_goods->initAutoImport();

    // The goods cannot be read: the older file stays where it is, and the newer one waits behind it.
    QVERIFY(m_session->server.addFault({{"fault", "drop"}, {"action", "find"}, {"type", "Goods"}, {"times", 2}}));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - goods not read, file left for later: "));
    tick(1);
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.csv.importing-20261201-093000-000")));
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.csv")));
    QVERIFY(storedGoods("4810000000850").isEmpty());

    tick(1);
    QCOMPARE(storedGoods("4810000000850").value("Price").toDouble(), 1.7);
    tick(1);
    QCOMPARE(storedGoods("4810000000850").value("Price").toDouble(), 1.75);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::tick_windows1251FileIsReadAsSuch()
{
    m_goods->initAutoImport();
    // As a spreadsheet program on a Russian system saves it; "Я»" (DF BB) happens to be UTF-8.
    QVERIFY(drop("goods.csv",
        "4810000000017;\xcc\xee\xeb\xee\xea\xee \xab\xdf\xbb \xed\xee\xe2\xee\xe5 \xe8\xec\xff;2.55\r\n"
        "4810000000024;\xca\xe5\xf4\xe8\xf0 \xab\xc4\xee\xec\xe0\xf8\xed\xff\xff\xbb;1.95\r\n"));
    tick();
    QCOMPARE(storedGoods("4810000000017").value("Name").toString(), QStringLiteral("Молоко «Я» новое имя"));
    QCOMPARE(storedGoods("4810000000017").value("Price").toDouble(), 2.55);
    QCOMPARE(storedGoods("4810000000024").value("Name").toString(), QStringLiteral("Кефир «Домашняя»"));
}

void TestGoodsAutoImport::tick_windows1251ListOfLatinNamesWithCapitalsIsAsked()
{
    m_goods->initAutoImport();
    // Most of its lines hold no stray byte: their only Cyrillic is capitals before signs, pairs UTF-8 reads too.
    QVERIFY(drop("goods.csv", PriceLists::read(QStringLiteral("household-1251.csv"))));
    // Lines that read as text both ways are not decided by the list's windows-1251 lines: the file waits aside for
    // the operator's reading, and nothing is saved.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - loaded with error .*goods-выбор-кодировки-"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods-выбор-кодировки-"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - file kept aside, its bytes do not tell"));
    m_session->server.clearRecords();
    tick();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(QDir(folderPath()).entryList({"goods-выбор-кодировки-*.csv"}, QDir::Files).size(), 1);
    QVERIFY(!m_goods->autoImportWaiting().isEmpty());
}

void TestGoodsAutoImport::tick_latinListWithCapitalsBeforeSignsIsAsked()
{
    m_goods->initAutoImport();
    // Saved in windows-1251 with no byte UTF-8 lacks: UTF-8 reads "Ŗ400", "Ė3", "ŗ60W" and "Ж48", text as well.
    QVERIFY(drop("goods.csv",
        "Barcode;Name;Price\r\n4600000000690;\xd7\xe0\xe9 \xf7\xb8\xf0\xed\xfb\xe9 100 \xe3;1.10\r\n"
        "4600000000704;Vitamin \xc5\x96"
        "400 caps 60;4.20\r\n"
        "4600000000711;Vitamin \xc4\x96"
        "3 drops 10ml;4.20\r\n4600000000728;Lamp E27 \xc5\x97"
        "60W;4.20\r\n"
        "4600000000735;Shirt size \xd0\x96"
        "48 white;4.20\r\n"));
    // Lines that read as text both ways are not decided by the list's windows-1251 lines: the file waits aside for
    // the operator's reading, and nothing is saved.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - loaded with error .*goods-выбор-кодировки-"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods-выбор-кодировки-"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - file kept aside, its bytes do not tell"));
    m_session->server.clearRecords();
    tick();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(QDir(folderPath()).entryList({"goods-выбор-кодировки-*.csv"}, QDir::Files).size(), 1);
    QVERIFY(!m_goods->autoImportWaiting().isEmpty());
}

void TestGoodsAutoImport::tick_lineThatReadsAsNamesBothWaysIsRefusedWithBothReadings()
{
    m_goods->initAutoImport();
    // Nothing else in the list tells its encoding: "Е–400" in windows-1251 is "Ŗ400" in UTF-8.
    QVERIFY(drop("goods.csv",
        "Barcode;Name;Price\r\n4600000000742;Towel 50x70 white;3.10\r\n4600000000735;Vitamin \xc5\x96"
        "400 caps;9.90\r\n"));
    m_session->server.clearRecords();
    QCOMPARE(m_goods->autoImportWaiting(), QString());
    const QString kept = QStringLiteral(".*goods-выбор-кодировки-[0-9-]+\\.csv");
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("AutoImport - loaded with error Ошибка: файл %1 "
                           "не прочитан: по нему не понять, сохранён он в UTF-8 или в windows-1251, а в "
                           "строке 3 эти кодировки дают разный текст, и оба прочтения похожи на "
                           "названия; загрузите файл на вкладке «Товары» и выберите прочтение, в котором "
                           "названия написаны верно\r\nСтрока 3: в UTF-8 \\[4600000000735;Vitamin Ŗ400 "
                           "caps;9\\.90\\], в windows-1251 \\[4600000000735;Vitamin Е–400 caps;9\\.90\\]$")
                .arg(kept)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as " + kept));
    // Nobody is there to choose a reading: the log says the file waits aside for one.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            "AutoImport - file kept aside, its bytes do not tell UTF-8 from windows-1251: load it in the "
            "goods tab and choose the reading: "
            + kept + "$"));
    tick();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    // Kept under a name the goods tab's file dialog lists ("*.csv *.json"), and the goods tab tells of it.
    const QStringList waiting = QDir(folderPath()).entryList({"*.csv", "*.json"}, QDir::Files);
    QCOMPARE(waiting.size(), 1);
    QVERIFY2(waiting.first().startsWith(QStringLiteral("goods-выбор-кодировки-")), qPrintable(waiting.first()));
    QVERIFY2(m_goods->autoImportWaiting().contains(waiting.first()), qPrintable(m_goods->autoImportWaiting()));
    QCOMPARE(m_goods->autoImportFolderUrl(), QUrl::fromLocalFile(folderPath()).toString());
    // Not read again by the folder: it waits for the operator.
    tick();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(QDir(folderPath()).entryList({"*.csv", "*.json"}, QDir::Files), waiting);
}

void TestGoodsAutoImport::tick_damagedTextFileIsKeptAndNamedAsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    // What the message says after the name of the kept file.
    QTest::addColumn<QString>("told");
    // Its advice: a UTF-8 file is told to mend its lines, any other to be saved in UTF-8 anew.
    QTest::addColumn<QString>("advice");
    const QString mendLine = QStringLiteral("исправьте эту строку в файле");
    const QString saveAnew = QStringLiteral("исправьте файл или сохраните его в UTF-8 заново");

    // Read as windows-1251 it would rename every item.
    QTest::newRow("a UTF-8 list with one stray byte after a name")
        << QByteArray("4810000000017;Молоко 3,2% 1 л;2.69\r\n4810000000024;Кефир 2,5% 1 л\xff;1.95\r\n"
                      "4810000000031;Сметана 20% 0,4 кг;3.80\r\n")
        << "не прочитан: строка 2 ни в UTF-8, ни в windows-1251 не читается как названия товаров" << mendLine;
    QTest::newRow("a UTF-16 list with a lone surrogate inside a barcode")
        << PriceLists::wide(QStringLiteral("4810000000017;Молоко 3,2% 1 л;2.69\r\n4810000") + QChar(0xD800)
                   + QStringLiteral("000024;Кефир 2,5% 1 л;1.95\r\n"),
               QStringConverter::Utf16LE)
        << "в кодировке UTF-16 повреждён в строке 2" << saveAnew;
}

void TestGoodsAutoImport::tick_damagedTextFileIsKeptAndNamedAsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    QFETCH(QString, advice);
    QVERIFY(content.size() > 2);
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", content));
    m_session->server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("AutoImport - loaded with error Ошибка: файл .*goods\\.csv\\.failed-[0-9-]+ "
            + QRegularExpression::escape(told + QStringLiteral("; ") + advice)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods\\.csv\\.failed-"));
    tick();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(QDir(folderPath()).entryList({"goods.csv.failed-*"}, QDir::Files).size(), 1);
}

void TestGoodsAutoImport::tick_waitsWhileAnotherProgramImports()
{
    m_goods->initAutoImport();
    // Another program on the same data folder is importing: its taken file is no import cut short.
    QLockFile other(lockPath());
    QVERIFY(other.tryLock(0));
    QVERIFY(drop("goods.csv.importing-20261214-100000-000", "4810000000860;Снежок 2,5% 0,5 л;1.40\n"));
    QVERIFY(drop("goods.csv", "4810000000861;Тан 0,5 л;1.10\n"));
    m_session->server.clearRecords();
    tick(3);
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.csv.importing-20261214-100000-000")));
    QVERIFY(QFile::exists(QDir(folderPath()).filePath("goods.csv")));

    // It ended without taking its file away (it stopped): now the file was cut short, and is read first.
    other.unlock();
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("AutoImport - import cut short when the program stopped, read again: "
                           ".*goods\\.csv\\.importing-20261214-100000-000"));
    tick();
    QCOMPARE(storedGoods("4810000000860").value("Price").toDouble(), 1.4);
    QCOMPARE(storedGoods("4810000000861").value("Price").toDouble(), 1.1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::start_lockOfAProgramGoneDoesNotHoldTheFolder()
{
    QVERIFY(QDir().mkpath(folderPath()));
    QVERIFY(QFile::setPermissions(folderPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The lock as a program left it that was killed while importing: its process is gone.
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    gone.kill();
    QVERIFY(gone.waitForFinished());
    QByteArray contents;
    {
        QLockFile taken(lockPath());
        QVERIFY(taken.tryLock(0));
        QFile file(lockPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    QFile lock(lockPath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n')));
    lock.close();
    QVERIFY(drop("goods.csv.importing-20261214-100000-000", "4810000000870;Ацидофилин 1 л;1.65\n"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - import cut short when the program stopped"));
    m_goods->initAutoImport();
    tick(1);
    QCOMPARE(storedGoods("4810000000870").value("Price").toDouble(), 1.65);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::start_jsonCutShortReadAgainAddsNothingTwice()
{
    // Services have neither barcode nor Id: each reading of the file used to give them new ones.
    const QByteArray services = R"([{"Name": "Доставка по городу", "Price": 5, "FractionFlag": 2},
        {"Name": "Подъём на этаж", "Price": 2, "FractionFlag": 2},
        {"Barcode": "4810000000880", "Name": "Пакет-майка", "Price": 0.1}])";
    m_goods->initAutoImport();
    QVERIFY(drop("goods.json", services));
    tick();
    QCOMPARE(goodsNamed(QStringLiteral("Доставка по городу")), 1);

    // The program was killed after its saves, before the file went: read again at the next start.
    QVERIFY(drop("goods.json.importing-20261214-100000-000", services));
    delete m_goods;
    m_goods = new ModelGoods(&m_session->dao);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - import cut short when the program stopped"));
    m_goods->initAutoImport();
    tick(1);
    QCOMPARE(goodsNamed(QStringLiteral("Доставка по городу")), 1);
    QCOMPARE(goodsNamed(QStringLiteral("Подъём на этаж")), 1);
    QCOMPARE(goodsNamed(QStringLiteral("Пакет-майка")), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::tick_listDroppedAgainKeepsWhatWasSavedSinceAndAddsNoDeletedItem()
{
    // Services have neither barcode nor Id: the same list dropped again is the same goods items.
    const QByteArray services = R"([{"Name": "Доставка по городу", "Price": 5, "FractionFlag": 2}])";
    m_goods->initAutoImport();
    QVERIFY(drop("goods.json", services));
    tick();
    QJsonObject delivery;
    for (const QJsonObject &record : m_session->server.storedRecords("Goods")) {
        if (record.value("Name").toString() == QStringLiteral("Доставка по городу"))
            delivery = record;
    }
    QVERIFY(!delivery.isEmpty());

    // Given a vendor code and a sales group in the goods form since.
    delivery.remove("_id");
    delivery.insert("VendorCode", "У-17");
    delivery.insert("SalesGroup", "group-5");
    QCOMPARE(m_session->dao.save("Goods", "Goods", delivery).failed, 0);
    QVERIFY(drop("goods.json", services));
    tick();
    QCOMPARE(goodsNamed(QStringLiteral("Доставка по городу")), 1);
    QJsonObject saved;
    for (const QJsonObject &record : m_session->server.storedRecords("Goods")) {
        if (record.value("Id") == delivery.value("Id"))
            saved = record;
    }
    QCOMPARE(saved.value("VendorCode").toString(), QStringLiteral("У-17"));
    QCOMPARE(saved.value("SalesGroup").toString(), QStringLiteral("group-5"));
    QCOMPARE(saved.value("Price").toDouble(), 5.0);

    // Deleted since: the list does not bring it back, however often it comes.
    delivery.insert("Deleted", true);
    QCOMPARE(m_session->dao.save("Goods", "Goods", delivery).failed, 0);
    for (int drops = 0; drops < 2; ++drops) {
        QVERIFY(drop("goods.json", services));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("AutoImport - loaded with error Строка 1: товар \\[Доставка по городу\\] "
                                              "с идентификатором \\[%1\\], добавленный этим файлом раньше, удалён")
                                   .arg(delivery.value("Id").toString())));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods\\.json\\.failed-"));
        tick();
    }
    QCOMPARE(goodsNamed(QStringLiteral("Доставка по городу")), 1);
}

QByteArray TestGoodsAutoImport::yoghurts(int count)
{
    QByteArray list;
    for (int line = 0; line < count; ++line)
        list += QStringLiteral("48100009%1;Йогурт №%2;1.%3\n")
                    .arg(line, 5, 10, QLatin1Char('0'))
                    .arg(line)
                    .arg(line % 10)
                    .toUtf8();
    return list;
}

void TestGoodsAutoImport::atSave(QTimer *timer, int saves, const std::function<void()> &action)
{
    // A server that answers at once may answer within a turn of the timer, on a busy machine more so: each answer
    // the import's connection receives, in the wait for it, is a turn too.
    auto fired = std::make_shared<bool>(false);
    const auto fire = [this, timer, saves, action, fired] {
        if (*fired || actionCount(m_session->server, "save") < saves)
            return;
        *fired = true;
        timer->stop();
        action();
    };
    timer->setInterval(1);
    connect(timer, &QTimer::timeout, this, fire);
    connect(m_session->storage.requester->networkManager, &QNetworkAccessManager::finished, timer, fire);
    timer->start();
}

void TestGoodsAutoImport::atSaveSent(QTimer *timer, int saves, const std::function<void()> &action)
{
    whenCounted(
        timer, [this] { return m_session->server.arrivalCount("POST", "/tr", "save"); }, saves, action);
}

void TestGoodsAutoImport::whenCounted(
    QTimer *timer, const std::function<int()> &count, int saves, const std::function<void()> &action)
{
    timer->setInterval(1);
    connect(timer, &QTimer::timeout, this, [timer, count, saves, action] {
        if (count() < saves)
            return;
        timer->stop();
        action();
    });
    timer->start();
}

void TestGoodsAutoImport::stop_endsTheImportBetweenTwoSavesAndTheRestIsReadAgain()
{
    // Every answer late, so that the operator quits while the third save waits for the server.
    QVERIFY2(m_session->start({"--delay", "100"}), qPrintable(m_session->error));
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", yoghurts(40)));
    tick(1);
    GoodsAutoImport *watch = m_goods->autoImport();
    QSignalSpy stopped(watch, &GoodsAutoImport::sgnStopped);
    bool wasImporting = false;
    QTimer quit;
    atSaveSent(&quit, 3, [&] {
        wasImporting = watch->isImporting();
        watch->stop();
    });
    // The save under way is not waited for.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport error:Ожидание ответа сервера прервано"));
    tick(1);
    QVERIFY(wasImporting);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!watch->isWatching());
    QCOMPARE(m_session->server.arrivalCount("POST", "/tr", "save"), 3);
    // The file stays taken, the lock is free: the next start reads it again, as an import cut short.
    QCOMPARE(QDir(folderPath()).entryList({"goods.csv.importing-*"}, QDir::Files).size(), 1);
    QVERIFY(!QFile::exists(lockPath()));

    delete m_goods;
    m_goods = new ModelGoods(&m_session->dao);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - import cut short when the program stopped"));
    m_goods->initAutoImport();
    tick(1);
    for (int line = 0; line < 40; ++line)
        QCOMPARE(goodsNamed(QStringLiteral("Йогурт №%1").arg(line)), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::tick_operatorFindsAndSavesBetweenTwoOfItsSaves()
{
    // Every answer late, as from a server far away: the import's saves take a while.
    QVERIFY2(m_session->start({"--delay", "50"}), qPrintable(m_session->error));
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", yoghurts(20)));
    tick(1);
    GoodsAutoImport *watch = m_goods->autoImport();
    QSignalSpy shown(m_goods, &ModelGoods::sgnShowError);

    // The operator works while the import's third save waits for the server.
    QString progress;
    int savesThen = -1;
    DaoResult<QList<Vorel::User>> users {{}, QStringLiteral("not run")};
    StorageResult saved {1, {}, QStringLiteral("not run")};
    bool fileImportRefused = false;
    QTimer operatorAction;
    m_session->server.clearRecords();
    atSave(&operatorAction, 3, [&] {
        progress = watch->progressText();
        savesThen = actionCount(m_session->server, "save");
        users = m_session->dao.getUsers(QString());
        saved = m_session->dao.save(
            "SalesGroup", "SalesGroup", QJsonObject {{"Id", "op-group"}, {"Name", QStringLiteral("Молочные")}});
        // A file of the goods tab would add the same new goods a second time: it waits for the folder's.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import not read, the folder imports"));
        fileImportRefused = !m_goods->reloadForImport();
    });
    tick(1);

    QVERIFY2(users.ok(), qPrintable(users.error));
    QCOMPARE(users.value.size(), 4);
    QVERIFY2(!saved.failed, qPrintable(saved.message));
    QCOMPARE(
        storedRecord(m_session->server, "SalesGroup", "op-group").value("Name").toString(), QStringLiteral("Молочные"));
    checkProgressCounts(progress, QString(), savesThen);
    QVERIFY(fileImportRefused);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().first().toString().startsWith(progress + QStringLiteral("\nИмпорт из файла")));
    // The import went on after the operator's actions and saved every goods item once.
    for (int line = 0; line < 20; ++line)
        QCOMPARE(goodsNamed(QStringLiteral("Йогурт №%1").arg(line)), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(watch->progressText().isEmpty());
}

void TestGoodsAutoImport::tick_goodsChangedDuringTheSaveKeepTheirChange()
{
    // A list longer than one batch whose last line is the sample milk: while the lines before it are saved,
    // another workplace gives the milk a new vendor code and country, which the list does not give.
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", yoghurts(149) + "4810000000017;Молоко 3,2% 1 л;2.69\n"));
    tick(1);
    ServerSession other;
    QVERIFY2(other.attachTo(m_session->server), qPrintable(other.error));
    bool changed = false;
    QTimer elsewhere;
    m_session->server.clearRecords();
    atSave(&elsewhere, 10, [&] {
        QJsonObject milk = storedGoods("4810000000017");
        milk.insert("VendorCode", QStringLiteral("A-100"));
        milk.insert("Country", QStringLiteral("Россия"));
        milk.remove("_id");
        milk.remove("Modified");
        changed = other.dao.save("Goods", "Goods", milk).failed == 0;
    });
    tick(1);
    QVERIFY(changed);
    checkMilkKept(QStringLiteral("A-100"), QStringLiteral("Россия"));
    QCOMPARE(goodsNamed(QStringLiteral("Йогурт №148")), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::checkMilkKept(const QString &vendorCode, const QString &country) const
{
    const QJsonObject milk = storedGoods("4810000000017");
    QCOMPARE(milk.value("Price").toDouble(), 2.69);
    QCOMPARE(milk.value("VendorCode").toString(), vendorCode);
    QCOMPARE(milk.value("Country").toString(), country);
}

int TestGoodsAutoImport::goodsFinds(const QString &field) const
{
    int count = 0;
    for (const QJsonObject &request : findRequests(m_session->server))
        count += request.value("Type") == QLatin1String("Goods") && !conditionOn(request, field).isEmpty() ? 1 : 0;
    return count;
}

void TestGoodsAutoImport::tick_operatorSavesAGoodsItemOfTheBatchBeforeItsSave_data()
{
    // When the operator's save goes between two actions of the import: which action of the import's waits then.
    QTest::addColumn<QString>("during");
    QTest::newRow("the third save of the batch") << "save";
    QTest::newRow("the reading of the goods item just before its save") << "reading";
}

void TestGoodsAutoImport::tick_operatorSavesAGoodsItemOfTheBatchBeforeItsSave()
{
    // A server answering late; the milk is the last entry of the list's one batch. The operator saves the milk
    // with a vendor code and a country, which the list does not give, while the import waits for the server.
    QFETCH(QString, during);
    QVERIFY2(m_session->start({"--delay", "20"}), qPrintable(m_session->error));
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", yoghurts(10) + "4810000000017;Молоко 3,2% 1 л;2.69\n"));
    tick(1);
    const QString milkId = storedGoods("4810000000017").value("Id").toString();
    QVERIFY(!milkId.isEmpty());
    StorageResult saved {1, {}, QStringLiteral("not run")};
    const auto operatorSaves = [&] {
        QJsonObject milk = storedGoods("4810000000017");
        milk.remove("_id");
        milk.remove("Modified");
        milk.insert("VendorCode", QStringLiteral("OP-7"));
        milk.insert("Country", QStringLiteral("Польша"));
        saved = m_session->dao.save("Goods", "Goods", milk);
    };
    QTimer operatorAction;
    m_session->server.clearRecords();
    if (during == QLatin1String("save")) {
        atSaveSent(&operatorAction, 3, operatorSaves);
    } else {
        // The batch's reading finds the milk by its code (the yoghurts are new), then the milk's reading by Id.
        whenCounted(
            &operatorAction,
            [&] {
                int count = 0;
                for (const QJsonObject &request : findRequests(m_session->server))
                    count += conditionOn(request, "Id").value("Value") == QJsonArray {milkId} ? 1 : 0;
                return count;
            },
            1, operatorSaves);
    }
    tick(1);

    QVERIFY2(!saved.failed, qPrintable(saved.message));
    checkMilkKept(QStringLiteral("OP-7"), QStringLiteral("Польша"));
    QCOMPARE(goodsNamed(QStringLiteral("Йогурт №9")), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::tick_readingMadeOldByALongOperatorActionIsMadeAgain_data()
{
    // The first line of the list, and what another workplace saves while the operator's action goes on.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QJsonObject>("elsewhere");
    // The goods item saved, or the file kept with this line about the first entry.
    QTest::addColumn<QString>("refusal");

    QTest::newRow("the first entry updates a goods item given a vendor code and a country")
        << QByteArray("4810000000017;Молоко 3,2% 1 л;2.69\n")
        << QJsonObject {{"VendorCode", "A-100"}, {"Country", QStringLiteral("Россия")}} << QString();
    QTest::newRow("the first entry adds a goods item of a barcode another one got")
        << QByteArray("4810000000950;Ряженка 4% 0,5 л;1.79\n")
        << QJsonObject {{"Id", "g-elsewhere"}, {"Barcode", "4810000000950"}, {"Name", QStringLiteral("Ряженка чужая")}}
        << QStringLiteral(
               "Строка 1: штрихкод \\[4810000000950\\] после чтения файла получил товар \\[Ряженка чужая\\]");
}

void TestGoodsAutoImport::tick_readingMadeOldByALongOperatorActionIsMadeAgain()
{
    // While the batch's goods are read by barcode, the operator starts something that lasts longer than a reading
    // stays fresh, and another workplace saves meanwhile: the reading, old when it returns, is made again before the
    // first entry is saved.
    QFETCH(QByteArray, first);
    QFETCH(QJsonObject, elsewhere);
    QFETCH(QString, refusal);
    // Answers late enough that the action starts while the reading waits for its answer, on a busy machine too.
    QVERIFY2(m_session->start({"--delay", "200"}), qPrintable(m_session->error));
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", first + yoghurts(3)));
    tick(1);
    ServerSession other;
    QVERIFY2(other.attachTo(m_session->server), qPrintable(other.error));
    bool changed = false;
    int readings = 0;
    QTimer operatorAction;
    m_session->server.clearRecords();
    whenCounted(
        &operatorAction, [this] { return goodsFinds("Barcode"); }, 1,
        [&] {
            QElapsedTimer lasting;
            lasting.start();
            QJsonObject record = elsewhere.contains("Id") ? QJsonObject() : storedGoods("4810000000017");
            record.remove("_id");
            record.remove("Modified");
            for (auto it = elsewhere.constBegin(); it != elsewhere.constEnd(); ++it)
                record.insert(it.key(), it.value());
            changed = other.dao.save("Goods", "Goods", Vorel::Goods(record).toJson(false)).failed == 0;
            // The answer of the reading came a moment after the find arrived.
            QTRY_VERIFY_WITH_TIMEOUT(lasting.hasExpired(GoodsImport::kFreshMs + 1000), TestWaits::limitMs());
            readings = goodsFinds("Barcode");
        });
    if (!refusal.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("(?s)AutoImport - loaded with error .*" + refusal));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods\\.csv\\.failed-"));
    }
    tick(1);
    QVERIFY(changed);
    QCOMPARE(readings, 1);
    // Read again after the operator's action, before the import saved anything: the one save before is the other
    // workplace's.
    int savesBefore = 0;
    int barcodeReadings = 0;
    for (const QJsonObject &record : m_session->server.records()) {
        const QJsonObject request = record.value("request").toObject();
        if (request.value("Action") == QLatin1String("save"))
            ++savesBefore;
        else if (!conditionOn(request, "Barcode").isEmpty() && ++barcodeReadings == 2)
            break;
    }
    QCOMPARE(barcodeReadings, 2);
    QCOMPARE(savesBefore, 1);
    if (refusal.isEmpty()) {
        checkMilkKept(QStringLiteral("A-100"), QStringLiteral("Россия"));
        QCOMPARE(goodsNamed(QStringLiteral("Йогурт №2")), 1);
    } else {
        QCOMPARE(actionCount(m_session->server, "save"), 1);
        QCOMPARE(goodsNamed(QStringLiteral("Ряженка 4% 0,5 л")), 0);
    }
}

void TestGoodsAutoImport::tick_importAgainstALateServerEndsSavingInEveryRound()
{
    // Every answer comes later than a reading of the goods stays fresh (both scaled down from 6 s and 5 s): a JSON list
    // whose new goods carry Ids of their own, whose deleted goods are looked for among them.
    GoodsImport::setFreshMs(300);
    QVERIFY2(m_session->start({"--delay", "400"}), qPrintable(m_session->error));
    m_goods->initAutoImport();
    QJsonArray list;
    for (int entry = 0; entry < 3; ++entry) {
        list.append(QJsonObject {{"Id", QStringLiteral("own-%1").arg(entry)},
            {"Barcode", QStringLiteral("481000095%1").arg(entry, 4, 10, QLatin1Char('0'))},
            {"Name", QStringLiteral("Кефир №%1").arg(entry)}, {"Price", 1.5}});
    }
    QVERIFY(drop("goods.json", QJsonDocument(list).toJson()));
    tick(1);
    // An import that turns without saving is stopped after this many requests, so that the test ends.
    bool endless = false;
    QTimer bound;
    whenCounted(
        &bound, [this] { return m_session->server.arrivalCount("POST", "/tr"); }, 60,
        [&] {
            endless = true;
            m_goods->autoImport()->stop();
        });
    m_session->server.clearRecords();
    tick(1);
    QVERIFY(!endless);
    for (int entry = 0; entry < 3; ++entry)
        QCOMPARE(goodsNamed(QStringLiteral("Кефир №%1").arg(entry)), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // After the first save, each round (a reading of the rest of the list by Ids and codes, then of the entry's Id
    // and code just before its save) saves.
    int findsBefore = -1;
    for (const QJsonObject &record : m_session->server.records()) {
        const QString action = record.value("request").toObject().value("Action").toString();
        if (action == QLatin1String("save")) {
            QVERIFY2(findsBefore <= 4, qPrintable(QString::number(findsBefore)));
            findsBefore = 0;
        } else if (action == QLatin1String("find") && findsBefore >= 0) {
            ++findsBefore;
        }
    }
    QCOMPARE(actionCount(m_session->server, "save"), 3);
}

void TestGoodsAutoImport::tick_codeAddedElsewhereDuringTheBatchIsNotAddedTwice()
{
    // While the list's new goods are saved, another workplace adds a goods item of the code of the fourth line.
    m_goods->initAutoImport();
    const QByteArray list = yoghurts(5);
    const QString code = QStringLiteral("4810000900003");
    QVERIFY(list.contains(code.toUtf8()));
    QVERIFY(drop("goods.csv", list));
    tick(1);
    ServerSession other;
    QVERIFY2(other.attachTo(m_session->server), qPrintable(other.error));
    bool added = false;
    QTimer elsewhere;
    atSave(&elsewhere, 2, [&] {
        added = other.dao
                    .save("Goods", "Goods",
                        Vorel::Goods(QJsonObject {{"Id", "g-elsewhere"}, {"Barcode", code},
                                         {"Name", QStringLiteral("Йогурт чужой")}, {"Price", 1.7}})
                            .toJson(false))
                    .failed
            == 0;
    });
    // How far the import got before it stopped depends on when its reading was made again.
    const QRegularExpression refused(
        QStringLiteral("(?s)AutoImport - loaded with error товары изменились после чтения файла, "
                       "сохранено (\\d+) из 5 позиций\r\nСтрока 4: штрихкод \\[%1\\] после чтения "
                       "файла получил товар \\[Йогурт чужой\\] с идентификатором \\[g-elsewhere\\]")
            .arg(code));
    QTest::ignoreMessage(QtWarningMsg, refused);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoImport - bad file kept as .*goods\\.csv\\.failed-"));
    {
        WarningsKept warnings;
        tick(1);
        QVERIFY(added);
        QStringList said;
        for (const QString &text : warnings.texts()) {
            const QRegularExpressionMatch match = refused.match(text);
            if (match.hasMatch())
                said << match.captured(1);
        }
        QCOMPARE(said.size(), 1);
        // It says how many lines it saved: those before the fourth, from the first on, in order.
        QList<QJsonObject> saves = savedRecords(m_session->server);
        saves.removeIf([](const QJsonObject &record) { return record.value("Id") == QLatin1String("g-elsewhere"); });
        QVERIFY2(saves.size() >= 2 && saves.size() < 4, qPrintable(QString::number(saves.size())));
        QCOMPARE(said.first().toInt(), saves.size());
        for (int line = 0; line < saves.size(); ++line)
            QCOMPARE(saves.at(line).value("Name").toString(), QStringLiteral("Йогурт №%1").arg(line));
    }
    int holders = 0;
    for (const QJsonObject &record : m_session->server.storedRecords("Goods"))
        holders += record.value("Barcode").toString() == code ? 1 : 0;
    QCOMPARE(holders, 1);
    QCOMPARE(goodsNamed(QStringLiteral("Йогурт №3")), 0);
    QCOMPARE(QDir(folderPath()).entryList({"goods.csv.failed-*"}, QDir::Files).size(), 1);
}

void TestGoodsAutoImport::tick_valueTheOperatorSavedSinceTheFileWasReadIsKept()
{
    // The list's last line gives the milk a price; while the lines before it are saved, the operator saves the milk
    // with a price of their own and a country.
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", yoghurts(3) + "4810000000017;Молоко 3,2% 1 л;2.69\n"));
    tick(1);
    StorageResult saved {1, {}, QStringLiteral("not run")};
    QTimer operatorAction;
    atSave(&operatorAction, 2, [&] {
        QJsonObject milk = storedGoods("4810000000017");
        milk.remove("_id");
        milk.remove("Modified");
        milk.insert("Price", 3.33);
        milk.insert("Country", QStringLiteral("Польша"));
        saved = m_session->dao.save("Goods", "Goods", milk);
    });
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("AutoImport - values saved since the file was read kept:\r\nСтрока 4: у товара \\[Молоко "
                           "3,2% 1 л\\] поле «Цена» изменено после чтения файла, оставлено \\[3\\.33\\], значение "
                           "файла \\[2\\.69\\] не записано\r\n"));
    tick(1);
    QVERIFY2(!saved.failed, qPrintable(saved.message));
    const QJsonObject milk = storedGoods("4810000000017");
    QCOMPARE(milk.value("Price").toDouble(), 3.33);
    QCOMPARE(milk.value("Country").toString(), QStringLiteral("Польша"));
    QCOMPARE(goodsNamed(QStringLiteral("Йогурт №2")), 1);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestGoodsAutoImport::doImport_ofTheTabWaitsWhileTheFolderImports()
{
    // The goods tab read a file and asks its question; meanwhile the folder imports a list of its own, and
    // "Да" comes while the folder's third save waits for the server.
    QTemporaryDir dir;
    QFile file(dir.filePath("price.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("4810000000892;Бифидок 2,5% 0,5 л;1.35\n");
    file.close();
    QVERIFY(m_goods->reloadForImport());
    QCOMPARE(m_goods->loadImportFile(QUrl::fromLocalFile(file.fileName()).toString()), QString());
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", yoghurts(20)));
    tick(1);
    QSignalSpy shown(m_goods, &ModelGoods::sgnShowError);
    QTimer yes;
    int savesThen = -1;
    m_session->server.clearRecords();
    atSave(&yes, 3, [&] {
        savesThen = actionCount(m_session->server, "save");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import not saved, the folder imports: "));
        m_goods->doImport();
    });
    tick(1);
    QCOMPARE(shown.size(), 1);
    checkProgressCounts(shown.first().first().toString(),
        QStringLiteral("\nИмпорт из файла можно выполнить после его завершения."), savesThen);
    QVERIFY(storedGoods("4810000000892").isEmpty());
    QCOMPARE(m_goods->getCountReadyToImport(), 0);
    QCOMPARE(goodsNamed(QStringLiteral("Йогурт №19")), 1);
}

void TestGoodsAutoImport::stop_cutsTheWaitForTheSaveInFlight()
{
    // The server takes the first save and never answers: the program quits all the same, at once, not
    // after the silence limit (here a minute; five by default).
    m_session->storage.answerTimeoutMs = 60000;
    QVERIFY(m_session->attachTo(m_session->server));
    m_goods->initAutoImport();
    QVERIFY(drop("goods.csv", "4810000000890;Бифидок 2,5% 0,5 л;1.35\n4810000000891;Снежок 2,5% 0,5 л;1.45\n"));
    tick(1);
    QVERIFY(m_session->server.addFault({{"fault", "hang"}, {"action", "save"}}));
    GoodsAutoImport *watch = m_goods->autoImport();
    QSignalSpy stopped(watch, &GoodsAutoImport::sgnStopped);
    bool stopAsked = false;
    QTimer quit;
    atSaveSent(&quit, 1, [&] {
        stopAsked = true;
        watch->stop();
    });
    // The stop's text, not the silence limit's ("Сервер не отвечает ..."): the stop ended the wait.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport error:Ожидание ответа сервера прервано"));
    tick(1);
    QVERIFY(stopAsked);
    QCOMPARE(stopped.count(), 1);
    // The file stays taken: the next start reads it again.
    QCOMPARE(QDir(folderPath()).entryList({"goods.csv.importing-*"}, QDir::Files).size(), 1);
    QVERIFY(storedGoods("4810000000891").isEmpty());
}

QTEST_GUILESS_MAIN(TestGoodsAutoImport)
#include "tst_goodsautoimport.moc"
