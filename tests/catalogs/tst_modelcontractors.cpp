/*
 * Qt Test suite for the contractors model, run against a local server started through
 * ServerSession. initTestCase starts one shared session, and init clears its request log before
 * each test and turns any warning into a failure, so a test that expects a logged error declares
 * it first with ignoreMessage. Read-only cases use the shared session. Cases that save start a
 * session of their own, so a new contractor never adds to the three rows the others count. The
 * cases cover how the memo column flattens line breaks, exact id lookup, and how
 * getOrCreateContractorByName reuses, appends and saves rows.
 */
#include "ModelContractors.h"
#include "ModelContractorsLst.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// kDairy and kDairyId belong to the same loaded contractor: a hit on kDairyId must land on the row
// whose column 0 shows kDairy.
const QString kDairy = QStringLiteral("ООО «Молочный край»");
const QString kDairyId = QStringLiteral("113dcf13-0780-58aa-b9b6-f595fe4f266e");
} // namespace

class TestModelContractors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_memoOnOneLine();
    void getIndexOf_exactIdOnly_data();
    void getIndexOf_exactIdOnly();
    void getOrCreateContractorByName_loadedNameKeepsStoredRecord();
    void getOrCreateContractorByName_newNameAppendedAndSavedOnce_data();
    void getOrCreateContractorByName_newNameAppendedAndSavedOnce();
    void getOrCreateContractorByName_failedSaveStillAnswers();

private:
    // Created once in initTestCase and kept across tests; only the read-only cases use it.
    std::unique_ptr<ServerSession> m_session;
};

void TestModelContractors::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    // Every case depends on a running server, so a failed start stops the setup with the session's
    // own error text.
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
}

void TestModelContractors::init()
{
    // The pattern matches any text, so every warning fails the current test unless an
    // ignoreMessage call has claimed it.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Empties the server's request log, so records() and actionCount see only the current test's
    // requests.
    m_session->server.clearRecords();
}

void TestModelContractors::data_memoOnOneLine()
{
    // A session of its own: the saved contractor would otherwise become a fourth row on the shared
    // server, where getIndexOf_exactIdOnly expects three.
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelContractors model(&session.dao);
    // setContractorParam hands back the contractor with the field set, and each result is assigned
    // back so the next call builds on it.
    Vorel::Contractor contractor = model.getEmpty().value<Vorel::Contractor>();
    contractor = model.setContractorParam(contractor, "Name", "ЧУП «Две строки»");
    contractor = model.setContractorParam(contractor, "Memo", "Поставки по средам\nоплата по факту");
    QVERIFY(model.saveItem(QVariant::fromValue(contractor)));

    // The reload makes the row checked below the one read back from the server, not the one
    // saveItem left in the model.
    model.loadData();
    const int row = model.getIndexOf(contractor.id());
    QVERIFY(row >= 0);
    // Column 3 shows the memo with its newline replaced by a blank, so the cell stays on one line;
    // getContractorParam below still returns both lines as stored.
    QCOMPARE(model.data(model.index(row, 3)).toString(), QStringLiteral("Поставки по средам оплата по факту"));
    const Vorel::Contractor loaded = model.getItemByIdx(row).value<Vorel::Contractor>();
    QCOMPARE(
        model.getContractorParam(loaded, "Memo").toString(), QStringLiteral("Поставки по средам\nоплата по факту"));
}

void TestModelContractors::getIndexOf_exactIdOnly_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("found");
    QTest::newRow("a loaded id") << kDairyId << true;
    // The lookup compares ids exactly: an empty id, an id in other letter case and a deleted
    // contractor's id all give -1.
    QTest::newRow("the empty id") << "" << false;
    QTest::newRow("a loaded id in capitals") << kDairyId.toUpper() << false;
    // A deleted contractor is not among the loaded rows, which is why the load counts three.
    QTest::newRow("the id of a deleted contractor") << "82bada67-91af-5ab7-b6aa-eff6a80c9e3c" << false;
}

void TestModelContractors::getIndexOf_exactIdOnly()
{
    QFETCH(QString, id);
    QFETCH(bool, found);
    ModelContractors model(&m_session->dao);
    model.loadData();
    // The shared server's load gives three rows; a different count would mean an earlier test left
    // a record behind.
    QCOMPARE(model.getRowsCount(), 3);
    const int row = model.getIndexOf(id);
    if (!found) {
        QCOMPARE(row, -1);
        return;
    }
    QVERIFY(row >= 0);
    QCOMPARE(model.data(model.index(row, 0)).toString(), kDairy);
}

void TestModelContractors::getOrCreateContractorByName_loadedNameKeepsStoredRecord()
{
    ModelContractors model(&m_session->dao);
    model.loadData();
    // Cleared after the load, so any request the lookup sent would show in records() below.
    m_session->server.clearRecords();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // The address and UNP given here differ from the stored ones; a known name must come back as
    // the stored record, with none of these arguments written in.
    const Vorel::Contractor found = model.getOrCreateContractorByName(kDairy, "г. Гомель, ул. Другая, 9", "000000000");
    QCOMPARE(found.id(), kDairyId);
    QCOMPARE(found.addr(), QStringLiteral("г. Минск, ул. Молочная, 5"));
    QCOMPARE(found.unp(), QStringLiteral("190123456"));
    QCOMPARE(model.getRowsCount(), 3);
    // No insertion and no request at all: a known name is answered from the loaded rows without
    // saving anything.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(m_session->server.records().size(), 0);
}

void TestModelContractors::getOrCreateContractorByName_newNameAppendedAndSavedOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a name never seen") << "ЗАО «Новый поставщик»";
    // Names match exactly, so another letter case or a trailing blank counts as a new contractor
    // and is appended and saved.
    QTest::newRow("a loaded name in lower case") << "ооо «молочный край»";
    QTest::newRow("a loaded name with a trailing blank") << kDairy + " ";
}

void TestModelContractors::getOrCreateContractorByName_newNameAppendedAndSavedOnce()
{
    QFETCH(QString, name);
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelContractors model(&session.dao);
    // The list model is built on the model, and the second spy checks that it follows the append.
    ModelContractorsLst list(&model);
    model.loadData();
    QCOMPARE(list.rowCount(), 3);
    // Cleared after the load, so the save count below sees only the save made by
    // getOrCreateContractorByName.
    session.server.clearRecords();
    QSignalSpy insertedInModel(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy insertedInList(&list, &QAbstractItemModel::rowsInserted);

    const Vorel::Contractor created = model.getOrCreateContractorByName(name, "г. Гродно, ул. Новая, 1", "590000001");
    QCOMPARE(created.name(), name);
    QCOMPARE(model.getError(), QString());
    QCOMPARE(model.getRowsCount(), 4);
    QCOMPARE(list.rowCount(), 4);
    for (QSignalSpy *spy : {&insertedInModel, &insertedInList}) {
        QCOMPARE(spy->count(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last row; both 3 means one row
        // appended after the three loaded ones.
        QCOMPARE(spy->first().at(1).toInt(), 3);
        QCOMPARE(spy->first().at(2).toInt(), 3);
    }
    QCOMPARE(model.getIndexOf(created.id()), 3);
    QCOMPARE(model.data(model.index(3, 0)).toString(), name);
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("590000001"));
    // The list answers role 0 with the name and role 1 with the id.
    QCOMPARE(list.data(list.index(3), 0).toString(), name);
    QCOMPARE(list.data(list.index(3), 1).toString(), created.id());

    QCOMPARE(actionCount(session.server, "save"), 1);
    QJsonObject stored = storedRecord(session.server, "Contractor", created.id());
    // Modified is left out because the test does not fix its value; every other key is compared
    // exactly.
    stored.remove("Modified");
    // The record holds Deleted false and an empty Memo as well, keys the call was never given.
    QCOMPARE(stored,
        (QJsonObject {{"Id", created.id()}, {"Deleted", false}, {"Name", name}, {"Unp", "590000001"},
            {"Addr", "г. Гродно, ул. Новая, 1"}, {"Memo", ""}}));

    // No load in between: the second call finds the row the first one added.
    const Vorel::Contractor again = model.getOrCreateContractorByName(name, "г. Лида, ул. Иная, 2", "111111111");
    QCOMPARE(again.id(), created.id());
    // The stored address wins over the new argument, and no second save or insertion follows, so a
    // repeated call leaves everything as the first one did.
    QCOMPARE(again.addr(), QStringLiteral("г. Гродно, ул. Новая, 1"));
    QCOMPARE(actionCount(session.server, "save"), 1);
    QCOMPARE(model.getRowsCount(), 4);
    QCOMPARE(insertedInModel.count(), 1);
}

void TestModelContractors::getOrCreateContractorByName_failedSaveStillAnswers()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelContractors model(&session.dao);
    model.loadData();
    DemoServer refusing;
    // A second server started with status ERR, to which the session is then attached, so the save
    // below is refused.
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));

    // All three log lines are declared before the call, since init made any unclaimed warning a
    // failure.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("getOrCreateContractorByName save failed:[\\s\\S]*Текст ошибки"));
    const Vorel::Contractor created
        = model.getOrCreateContractorByName("ЗАО «Без связи»", "г. Пинск, ул. Тихая, 3", "290000002");
    QCOMPARE(created.name(), QStringLiteral("ЗАО «Без связи»"));
    QCOMPARE(created.addr(), QStringLiteral("г. Пинск, ул. Тихая, 3"));
    QCOMPARE(created.unp(), QStringLiteral("290000002"));
    // The error text is the model's prefix followed by the stock text the model gives when the
    // server sends no message.
    QCOMPARE(model.getError(), QStringLiteral("Ошибка сохранения данных:\nТекст ошибки отсутствует"));
    // The new contractor still becomes row 3 even though its save failed, so the caller can go on
    // using it.
    QCOMPARE(model.getRowsCount(), 4);
    QCOMPARE(model.getIndexOf(created.id()), 3);
}

QTEST_GUILESS_MAIN(TestModelContractors)
#include "tst_modelcontractors.moc"
