/*
 * Tests ModelCashServers, the cash-server catalog. Tests that only read share one demo server
 * started in initTestCase; tests that save start their own ServerSession, which keeps their writes
 * out of the shared one. The model gets storage and price names through its
 * sgnGetRsStorageNameById and sgnGetPriceNameById signals, so tests connect these to loaded
 * ModelRsStorages and ModelPrices, or leave them unconnected, to see what the columns show. Other
 * tests cover the text form of list fields: getCashServerParam joins WorkingHours with line feeds
 * and DefaultCashiers with blanks, setCashServerParam splits them back keeping empty pieces,
 * defaultCashiersError names a piece that is not a SerialId=login pair, and saveItem stores only
 * the pairs.
 */
#include "ModelCashServers.h"
#include "ModelPrices.h"
#include "ModelRsStorages.h"

#include "ServerSession.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
// Storage Id of cs-01 in the demo data; the storage column falls back to it, and the Storage param
// returns it.
const QString kHallStore = QStringLiteral("fa7eefbc-90ff-5400-bc4f-f3acac02b504");
} // namespace

class TestModelCashServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_columnsWithConnectedCatalogs();
    void data_namesWhenNothingAnswers_data();
    void data_namesWhenNothingAnswers();
    void getCashServerParam_listsAsTexts();
    void setCashServerParam_splitsKeepingEmptyPieces_data();
    void setCashServerParam_splitsKeepingEmptyPieces();
    void defaultCashiersError_pieceWithoutPair_data();
    void defaultCashiersError_pieceWithoutPair();
    void saveItem_onlyPairsReachTheServer_data();
    void saveItem_onlyPairsReachTheServer();
    void saveItem_newRecordKeepsItsId();

private:
    // Created once in initTestCase and kept for the whole run, for the tests that only read.
    std::unique_ptr<ServerSession> m_session;
};

void TestModelCashServers::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
}

void TestModelCashServers::init()
{
    // Any warning fails the current test unless an ignoreMessage call has declared it beforehand.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelCashServers::data_columnsWithConnectedCatalogs()
{
    ModelRsStorages storages(&m_session->dao);
    ModelPrices prices(&m_session->dao);
    storages.loadData();
    prices.loadData();
    ModelCashServers model(&m_session->dao);
    // A signal with a return value hands back what the connected slot or lambda returns, so data()
    // receives names from the two loaded catalogs instead of bare Ids.
    connect(&model, &ModelCashServers::sgnGetRsStorageNameById, &storages, &ModelRsStorages::getRsStorageNameById);
    connect(&model, &ModelCashServers::sgnGetPriceNameById, this,
        [&prices](QString id) { return prices.getPriceNameById(id); });
    model.loadData();
    // The demo data holds two cash servers, cs-01 and cs-02.
    QCOMPARE(model.getRowsCount(), 2);

    const auto rowTexts = [&model](int row) {
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << model.data(model.index(row, column)).toString();
        return texts;
    };
    // Column order: storage name, the user count in brackets with the logins joined by commas,
    // address, retail name, working hours joined by a blank, then price name.
    QCOMPARE(rowTexts(model.getIndexOf("cs-01")),
        (QStringList {"Торговый зал", "(2) kassir,starshiy", "г. Минск, ул. Ленина, 1", "Магазин «Ромашка» №1",
            "Пн-Пт 08:00-21:00 Сб-Вс 09:00-20:00", "Розничная"}));
    QCOMPARE(rowTexts(model.getIndexOf("cs-02")),
        (QStringList {"Склад №2", "(1) kassir", "г. Брест, ул. Советская, 40", "Магазин «Ромашка» №2",
            "Ежедневно 09:00-22:00", "Акционная"}));
}

void TestModelCashServers::data_namesWhenNothingAnswers_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("price");
    // An unconnected signal returns a default-built QString, so both name columns come out empty.
    QTest::newRow("no catalog connected gives empty names") << false << QString() << QString();
    // Catalogs that are connected but not loaded: the storage lookup falls back to the Id itself,
    // while the price lookup gives an empty name.
    QTest::newRow("catalogs connected but not loaded: the storage Id, no price name")
        << true << kHallStore << QString();
}

void TestModelCashServers::data_namesWhenNothingAnswers()
{
    QFETCH(bool, connected);
    QFETCH(QString, storage);
    QFETCH(QString, price);
    ModelRsStorages storages(&m_session->dao);
    ModelPrices prices(&m_session->dao);
    ModelCashServers model(&m_session->dao);
    if (connected) {
        connect(&model, &ModelCashServers::sgnGetRsStorageNameById, &storages, &ModelRsStorages::getRsStorageNameById);
        connect(&model, &ModelCashServers::sgnGetPriceNameById, &prices, &ModelPrices::getPriceNameById);
    }
    model.loadData();
    const int row = model.getIndexOf("cs-01");
    QVERIFY(row >= 0);
    // Column 0 shows the storage and column 5 the price.
    QCOMPARE(model.data(model.index(row, 0)), QVariant(storage));
    QCOMPARE(model.data(model.index(row, 5)), QVariant(price));
}

void TestModelCashServers::getCashServerParam_listsAsTexts()
{
    ModelCashServers model(&m_session->dao);
    model.loadData();
    // getItemByIdx returns the settings wrapped in a QVariant, and value<> unwraps the
    // Vorel::CashServerSettings that the param getters take.
    const auto settings = model.getItemByIdx(model.getIndexOf("cs-01")).value<Vorel::CashServerSettings>();
    // List fields come back as one text: working hours one entry per line, cashiers as
    // SerialId=login pairs separated by blanks.
    QCOMPARE(model.getCashServerParam(settings, "WorkingHours"), QVariant("Пн-Пт 08:00-21:00\nСб-Вс 09:00-20:00"));
    QCOMPARE(model.getCashServerParam(settings, "DefaultCashiers"), QVariant("KB-0001=kassir KB-0002=starshiy"));
    QCOMPARE(model.getCashServerParam(settings, "Storage"), QVariant(kHallStore));
    QCOMPARE(model.getUsersList(settings), (QStringList {"kassir", "starshiy"}));
    // Users is read through getUsersList, not as a param, so asking for it by name gives an empty
    // QVariant.
    QCOMPARE(model.getCashServerParam(settings, "Users"), QVariant());
}

void TestModelCashServers::setCashServerParam_splitsKeepingEmptyPieces_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("working hours, one a line") << "WorkingHours"
                                               << "Пн-Пт 9-18\nСб 10-16" << QStringList {"Пн-Пт 9-18", "Сб 10-16"};
    QTest::newRow("working hours keep an empty line")
        << "WorkingHours"
        << "Пн-Пт 9-18\n\nСб 10-16" << QStringList {"Пн-Пт 9-18", "", "Сб 10-16"};
    QTest::newRow("working hours do not split at blanks")
        << "WorkingHours"
        << "Пн-Пт 9-18 Сб 10-16" << QStringList {"Пн-Пт 9-18 Сб 10-16"};
    // Splitting an empty text yields one empty entry, not an empty list.
    QTest::newRow("empty working hours are one empty entry") << "WorkingHours"
                                                             << "" << QStringList {""};
    QTest::newRow("cashiers, blank-separated")
        << "DefaultCashiers"
        << "KB-1=kassir KB-2=starshiy" << QStringList {"KB-1=kassir", "KB-2=starshiy"};
    // The text is split at each blank, not at runs of blanks, so two blanks leave one empty piece
    // between them.
    QTest::newRow("two blanks give an empty cashier between them")
        << "DefaultCashiers"
        << "KB-1=kassir  KB-2=starshiy" << QStringList {"KB-1=kassir", "", "KB-2=starshiy"};
    // Each field splits only at its own separator, so a line feed stays inside a cashier piece.
    QTest::newRow("cashiers do not split at line feeds")
        << "DefaultCashiers"
        << "KB-1=kassir\nKB-2=x" << QStringList {"KB-1=kassir\nKB-2=x"};
    QTest::newRow("no cashiers are one empty entry") << "DefaultCashiers"
                                                     << "" << QStringList {""};
}

void TestModelCashServers::setCashServerParam_splitsKeepingEmptyPieces()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    ModelCashServers model(&m_session->dao);
    const auto empty = model.getEmpty().value<Vorel::CashServerSettings>();
    // setCashServerParam returns the updated settings, which the caller keeps; every test here
    // assigns the result.
    const Vorel::CashServerSettings written = model.setCashServerParam(empty, field, text);
    QCOMPARE(field == "WorkingHours" ? written.workingHours() : written.defaultCashiers(), entries);
}

void TestModelCashServers::defaultCashiersError_pieceWithoutPair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("pairs only") << "KB-1=kassir KB-2=starshiy" << QString();
    QTest::newRow("no cashiers at all") << "" << QString();
    // An empty piece left by a double blank is not reported. Only a non-empty piece with no equals
    // sign, or with two of them, is reported.
    QTest::newRow("an empty piece between pairs") << "KB-1=kassir  KB-2=starshiy" << QString();
    // The message quotes the offending piece as typed.
    QTest::newRow("a login without its serial")
        << "KB-1=kassir kassir2"
        << "Кассир по умолчанию \"kassir2\" не сохранится: нужна пара СКО=логин";
    QTest::newRow("a piece with two equals signs")
        << "KB-1=kassir=2"
        << "Кассир по умолчанию \"KB-1=kassir=2\" не сохранится: нужна пара СКО=логин";
}

void TestModelCashServers::defaultCashiersError_pieceWithoutPair()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    ModelCashServers model(&m_session->dao);
    QCOMPARE(model.defaultCashiersError(text), error);
}

void TestModelCashServers::saveItem_onlyPairsReachTheServer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QJsonArray>("stored");
    QTest::newRow("pairs only") << "KB-1=kassir KB-2=starshiy" << QString()
                                << QJsonArray {QJsonObject {{"SerialId", "KB-1"}, {"CashierId", "kassir"}},
                                       QJsonObject {{"SerialId", "KB-2"}, {"CashierId", "starshiy"}}};
    QTest::newRow("no cashiers at all") << "" << QString() << QJsonArray();
    QTest::newRow("a login without its serial")
        << "KB-1=kassir kassir2"
        << "kassir2" << QJsonArray {QJsonObject {{"SerialId", "KB-1"}, {"CashierId", "kassir"}}};
}

void TestModelCashServers::saveItem_onlyPairsReachTheServer()
{
    QFETCH(QString, text);
    QFETCH(QString, dropped);
    QFETCH(QJsonArray, stored);
    // A session of its own, since saving changes the stored cs-02.
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelCashServers model(&session.dao);
    model.loadData();
    // cs-02 starts from its loaded settings, so only DefaultCashiers differs when it is saved.
    auto settings = model.getItemByIdx(model.getIndexOf("cs-02")).value<Vorel::CashServerSettings>();
    settings = model.setCashServerParam(settings, "DefaultCashiers", text);

    // The record leaves out, with a warning, a piece that is not a pair when it is copied into the value
    // handed over; the screen asks defaultCashiersError first so that nothing typed is lost unseen.
    if (!dropped.isNull()) {
        // The warning must end with the dropped piece, here kassir2; the $ anchor allows no
        // further text after it.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("toJson dropped DefaultCashiers entry:" + QRegularExpression::escape(dropped) + "$"));
    }
    // Dropping a piece does not fail the save: saveItem succeeds and getError stays empty.
    QVERIFY(model.saveItem(QVariant::fromValue(settings)));
    QCOMPARE(model.getError(), QString());
    // storedRecord reads cs-02 straight from the server, where each pair is an object with
    // SerialId and CashierId.
    QCOMPARE(storedRecord(session.server, "CashServers", "cs-02").value("DefaultCashiers").toArray(), stored);
}

void TestModelCashServers::saveItem_newRecordKeepsItsId()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelRsStorages storages(&session.dao);
    storages.loadData();
    ModelCashServers model(&session.dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 2);

    // getEmpty already assigns a non-empty Id, and the saved record and the reloaded row must both
    // carry it.
    auto settings = model.getEmpty().value<Vorel::CashServerSettings>();
    const QString id = settings.id();
    QVERIFY(!id.isEmpty());
    // setStorage takes the whole storage record, found by its Id in the loaded ModelRsStorages.
    settings
        = model.setStorage(settings, storages.getItemByIdx(storages.getIndexOf(kHallStore)).value<Vorel::RsStorage>());
    settings = model.setUsersList(settings, {"kassir", "starshiy"});
    settings = model.setCashServerParam(settings, "PriceId", "promo");
    settings = model.setCashServerParam(settings, "Address", "г. Лида, ул. Замковая, 7");
    settings = model.setCashServerParam(settings, "RetailName", "Магазин «Ромашка» №3");
    settings = model.setCashServerParam(settings, "WorkingHours", "Пн-Пт 9-18\nСб 10-16");
    settings = model.setCashServerParam(settings, "DefaultCashiers", "KB-0009=starshiy");
    QVERIFY(model.saveItem(QVariant::fromValue(settings)));

    QJsonObject stored = storedRecord(session.server, "CashServers", id);
    // Modified is set when the record is saved, so it is removed before the remaining fields are
    // compared.
    stored.remove("Modified");
    // WorkingHours is stored split at the line feed into two entries, and the single cashier pair
    // as one SerialId and CashierId object.
    QCOMPARE(stored,
        (QJsonObject {{"Id", id}, {"Deleted", false}, {"Storage", kHallStore},
            {"Users", QJsonArray {"kassir", "starshiy"}}, {"Address", "г. Лида, ул. Замковая, 7"},
            {"RetailName", "Магазин «Ромашка» №3"}, {"WorkingHours", QJsonArray {"Пн-Пт 9-18", "Сб 10-16"}},
            {"DefaultCashiers", QJsonArray {QJsonObject {{"SerialId", "KB-0009"}, {"CashierId", "starshiy"}}}},
            {"PriceId", "promo"}}));
    // The reload brings the new record in as a third row under the same Id, and its users column
    // counts both logins.
    model.loadData();
    QCOMPARE(model.getRowsCount(), 3);
    const int row = model.getIndexOf(id);
    QVERIFY(row >= 0);
    QCOMPARE(model.getItemByIdx(row).value<Vorel::CashServerSettings>().id(), id);
    QCOMPARE(model.data(model.index(row, 1)).toString(), QStringLiteral("(2) kassir,starshiy"));
}

QTEST_GUILESS_MAIN(TestModelCashServers)
#include "tst_modelcashservers.moc"
