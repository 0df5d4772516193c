/*
 * Runs the storage-place model ModelRsStorages and the price-kind model ModelPrices against a
 * ServerSession. It covers name lookups by Id before and after loadData, the name filter that
 * loadData applies, and a save and delete read back from the server. Most tests share m_session,
 * started once in initTestCase, and compare against the rows it starts with: three storage places
 * and three price kinds. The save-and-delete test starts its own session and drives either model
 * through a RecordTableModel pointer.
 */
#include "ModelPrices.h"
#include "ModelRsStorages.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString kSecondStore = QStringLiteral("02158ceb-b933-5ab1-8e68-afc7fdc4d251");
// This is the Id of a storage place that loadData does not list, so its name lookup falls back to
// the Id itself.
const QString kDeletedStore = QStringLiteral("5286d4cd-d937-50ac-b171-26ce0d57719a");

// Collects the column 0 display text of every row in order, so a whole filtered list can be
// compared at once.
QStringList names(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row, 0)).toString();
    return result;
}

} // namespace

/** The storage places and the price kinds: two catalogs of a name and a note, told apart by their lookups and filters.
 */
class TestNameMemoCatalog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void nameById_loadedRowsOnly_data();
    void nameById_loadedRowsOnly();
    void loadData_storageFilterIsCaseSensitiveOverNameAndMemo_data();
    void loadData_storageFilterIsCaseSensitiveOverNameAndMemo();
    void loadData_priceFilterIgnoresCase_data();
    void loadData_priceFilterIgnoresCase();
    void saveAndDelete_reachTheCollectionThatLoads_data();
    void saveAndDelete_reachTheCollectionThatLoads();

private:
    std::unique_ptr<ServerSession> m_session;
};

void TestNameMemoCatalog::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    // A failed start stops the whole test case and prints the session's error text.
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
}

void TestNameMemoCatalog::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestNameMemoCatalog::nameById_loadedRowsOnly_data()
{
    QTest::addColumn<bool>("storages");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("beforeLoad");
    QTest::addColumn<QString>("afterLoad");
    QTest::newRow("a loaded storage place") << true << kSecondStore << kSecondStore << "Склад №2";
    // For storages, an Id with no loaded row returns the Id itself, both before and after loading.
    // An uppercased Id counts as unknown, so Ids match case-sensitively.
    QTest::newRow("a storage place not loaded gives its Id") << true << kDeletedStore << kDeletedStore << kDeletedStore;
    QTest::newRow("a storage Id in capitals is another Id")
        << true << kSecondStore.toUpper() << kSecondStore.toUpper() << kSecondStore.toUpper();
    QTest::newRow("the empty storage Id") << true << ""
                                          << ""
                                          << "";
    QTest::newRow("a loaded price kind") << false << "retail"
                                         << ""
                                         << "Розничная";
    // ModelPrices instead returns an empty string for an unknown Id, and for every Id before
    // loadData.
    QTest::newRow("a price kind not loaded gives nothing") << false << "old"
                                                           << ""
                                                           << "";
}

void TestNameMemoCatalog::nameById_loadedRowsOnly()
{
    QFETCH(bool, storages);
    QFETCH(QString, id);
    QFETCH(QString, beforeLoad);
    QFETCH(QString, afterLoad);
    // Each row checks the lookup twice on one model: once with no rows and once after loadData.
    if (storages) {
        ModelRsStorages model(&m_session->dao);
        QCOMPARE(model.getRsStorageNameById(id), beforeLoad);
        model.loadData();
        QCOMPARE(model.getRsStorageNameById(id), afterLoad);
    } else {
        ModelPrices model(&m_session->dao);
        QCOMPARE(model.getPriceNameById(id), beforeLoad);
        model.loadData();
        QCOMPARE(model.getPriceNameById(id), afterLoad);
    }
}

void TestNameMemoCatalog::loadData_storageFilterIsCaseSensitiveOverNameAndMemo_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no filter") << "" << QStringList {"Основной склад", "Склад №2", "Торговый зал"};
    // Storage filtering is case-sensitive: lowercase "склад" and capitalised "Склад" each find a
    // different single place.
    QTest::newRow("a word in lower case finds only that case") << "склад" << QStringList {"Основной склад"};
    QTest::newRow("the same word capitalised finds the other place") << "Склад" << QStringList {"Склад №2"};
    // The storage filter also searches the note, still case-sensitively, so the capitalised word
    // in the next row finds nothing.
    QTest::newRow("a word of the note") << "химия" << QStringList {"Склад №2"};
    QTest::newRow("a word of the note in another case") << "Химия" << QStringList();
    // Regex characters are matched literally, so "(.*" matches no row instead of every row.
    QTest::newRow("pattern characters are plain text") << "(.*" << QStringList();
}

void TestNameMemoCatalog::loadData_storageFilterIsCaseSensitiveOverNameAndMemo()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    ModelRsStorages model(&m_session->dao);
    // The filter is set before loadData, which applies it when fetching rows.
    model.setFilterName(filter);
    model.loadData();
    QCOMPARE(model.getError(), QString());
    QCOMPARE(::names(model), names);
}

void TestNameMemoCatalog::loadData_priceFilterIgnoresCase_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("lower case finds a capitalised name") << "розн" << QStringList {"Розничная"};
    QTest::newRow("capitals find a name in lower case") << "АКЦИОН" << QStringList {"Акционная"};
    // Price filtering ignores case and matches anywhere in the name, so a shared ending returns
    // all three kinds.
    QTest::newRow("a common ending finds every kind") << "ая" << QStringList {"Акционная", "Оптовая", "Розничная"};
    QTest::newRow("a dot is a dot, not any character") << "." << QStringList();
    // Unlike the storage filter, the price filter does not search the note.
    QTest::newRow("the note is not searched") << "акции" << QStringList();
}

void TestNameMemoCatalog::loadData_priceFilterIgnoresCase()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    ModelPrices model(&m_session->dao);
    model.setFilterName(filter);
    model.loadData();
    QCOMPARE(model.getError(), QString());
    QCOMPARE(::names(model), names);
}

void TestNameMemoCatalog::saveAndDelete_reachTheCollectionThatLoads_data()
{
    QTest::addColumn<bool>("storages");
    QTest::addColumn<QString>("collection");
    QTest::newRow("a storage place") << true << "Storage";
    QTest::newRow("a price kind") << false << "Prices";
}

void TestNameMemoCatalog::saveAndDelete_reachTheCollectionThatLoads()
{
    QFETCH(bool, storages);
    QFETCH(QString, collection);
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    // This pointer owns whichever model the row builds, so the save, load and delete steps below
    // run once through RecordTableModel.
    std::unique_ptr<RecordTableModel> model;
    QVariant item;
    QString id;
    if (storages) {
        auto *places = new ModelRsStorages(&session.dao);
        model.reset(places);
        // getEmpty gives a new item whose Id, read before the save, later finds the saved row.
        // setRsStorageParam returns the changed item, so each result is assigned back.
        Vorel::RsStorage place = places->getEmpty().value<Vorel::RsStorage>();
        place = places->setRsStorageParam(place, "Name", "Склад возвратов");
        place = places->setRsStorageParam(place, "Memo", "Приёмка возвратов\nот покупателей");
        id = place.id();
        item = QVariant::fromValue(place);
    } else {
        auto *kinds = new ModelPrices(&session.dao);
        model.reset(kinds);
        Vorel::PriceCls kind = kinds->getEmpty().value<Vorel::PriceCls>();
        kind = kinds->setPriceParam(kind, "Name", "Сезонная");
        kind = kinds->setPriceParam(kind, "Memo", "Приёмка возвратов\nот покупателей");
        id = kind.id();
        item = QVariant::fromValue(kind);
    }

    QVERIFY(model->saveItem(item));
    // The server keeps the note's line break as written.
    QCOMPARE(storedRecord(session.server, collection, id).value("Memo").toString(),
        QStringLiteral("Приёмка возвратов\nот покупателей"));
    model->loadData();
    // Four rows: the three from the start plus the one just saved.
    QCOMPARE(model->getRowsCount(), 4);
    const int row = model->getIndexOf(id);
    QVERIFY(row >= 0);
    // Column 1 shows the note on one line, with the line break turned into a space.
    QCOMPARE(model->data(model->index(row, 1)).toString(), QStringLiteral("Приёмка возвратов от покупателей"));

    QVERIFY(model->deleteItem(row));
    // Deleting marks the stored record Deleted rather than removing it from the server.
    QCOMPARE(storedRecord(session.server, collection, id).value("Deleted"), QJsonValue(true));
    model->loadData();
    // loadData leaves out records marked Deleted, so the count returns to three and the Id is no
    // longer found.
    QCOMPARE(model->getRowsCount(), 3);
    QCOMPARE(model->getIndexOf(id), -1);
}

QTEST_GUILESS_MAIN(TestNameMemoCatalog)
#include "tst_namememocatalog.moc"
