/*
 * Tests the record table model, through the users and sales groups models, against a demo server
 * whose requests it reads back. It covers loads with and without filters, failed loads after good
 * ones, the single reset around each swap, a load asked for while another waits, filters sent as
 * literal text, roles, column queries, indexes outside the rows, saves and deletes as the server
 * records and stores them, and the spreadsheet export. A session started once with the catalog
 * fixtures serves the tests that only read, and init clears its recorded requests so each test
 * sees only its own. Tests that change records, slow the server or stop it start a session of
 * their own.
 */
#include "ModelSalesGroup.h"
#include "ModelUsers.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ServerExchange.h"
#include "ServerSession.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Collects the display text of one column for every row, in row order; column 1 holds the user's
// name in the users model.
QStringList columnTexts(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

/** The value of the name condition of a find request; a null text when it has none. */
QString nameCondition(const QJsonObject &request)
{
    // Only the first condition named Name of that type counts; any later one is ignored.
    for (const QJsonValue &condition : request.value("Conditions").toArray()) {
        const QJsonObject object = condition.toObject();
        if (object.value("Name") == QLatin1String("Name") && object.value("Type") == QLatin1String("i$regex"))
            return object.value("Value").toString();
    }
    return QString();
}

// The six users of the catalog fixtures that are not deleted, in the order the server returns
// them. "axb" beside "a.b" lets the pattern test show that an unescaped dot would also match any
// letter in its place.
const QStringList kFixtureUserNames {"Зайцев Борис Олегович", "Комаров Кирилл Ильич", "Новиков Пётр (стажёр) a.b",
    "Петрова Анна Викторовна", "Сидоров Игорь Павлович", "Смирнов Олег axb"};

} // namespace

class TestRecordTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadData_rowsOrNone_data();
    void loadData_rowsOrNone();
    void loadData_failureAfterGoodLoad_data();
    void loadData_failureAfterGoodLoad();
    void loadData_oneResetAroundTheSwap();
    void loadData_calledWhileWaiting_runsOnceMoreWithNewerFilter();
    void setFilterName_aloneDoesNotReload();
    void setFilterName_patternCharactersMatchLiterally_data();
    void setFilterName_patternCharactersMatchLiterally();
    void data_anyRoleGivesDisplayText();
    void columnQueries_columns_data();
    void columnQueries_columns();
    void getItemByIdx_outsideRowsGivesEmptyRecord_data();
    void getItemByIdx_outsideRowsGivesEmptyRecord();
    void deleteItem_outsideRowsSendsNothing_data();
    void deleteItem_outsideRowsSendsNothing();
    void saveItem_fullRecordKeepsUnknownKeys();
    void saveItem_refusedByServer_data();
    void saveItem_refusedByServer();
    void saveItem_wrongRecordTypeSendsNothing_data();
    void saveItem_wrongRecordTypeSendsNothing();
    void deleteItem_storesDeletedRowStaysUntilLoad();
    void deleteItem_failureKeepsServerMessage_data();
    void deleteItem_failureKeepsServerMessage();
    void exportExcel_writesFileNamedAfterTitle();

private:
    // Removed with its contents when the test object goes, taking the redirected home with it.
    QTemporaryDir m_home;
    QString m_documents;
    // Started once with the catalog fixtures for tests that only read.
    std::unique_ptr<ServerSession> m_session;
};

void TestRecordTableModel::initTestCase()
{
    // The export writes into the Documents folder: keep it inside a temporary home, whoever runs the test.
    QVERIFY(m_home.isValid());
    // useTemporaryHome gives the Documents path inside the temporary home; an empty path means it
    // could not be set.
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());

    // Tests that change records start a server of their own; this one is only read.
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", catalogFixtures()}), qPrintable(m_session->error));
}

void TestRecordTableModel::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    // Clearing the recorded requests lets records(), lastRequest() and actionCount see only what
    // this test sent.
    m_session->server.clearRecords();
}

void TestRecordTableModel::cleanup()
{
    // Only the export writes here; emptying it keeps one test's file from being found by another.
    QDir(m_documents).removeRecursively();
}

void TestRecordTableModel::loadData_rowsOrNone_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    // An empty filter sends no name restriction, so all six fixture users come back.
    QTest::newRow("no filter gives every user not deleted in the server's order") << QString() << kFixtureUserNames;
    QTest::newRow("a filter that matches nobody gives no rows") << "Иванов" << QStringList();
}

void TestRecordTableModel::loadData_rowsOrNone()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    ModelUsers model(&m_session->dao);
    // A failure before the load: its text must not outlive a good load.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteItem index out of range"));
    QVERIFY(!model.deleteItem(0));
    QVERIFY(!model.getError().isEmpty());

    QSignalSpy shown(&model, &RecordTableModel::sgnShowError);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    LogCapture log;
    model.setFilterName(filter);
    model.loadData();

    QCOMPARE(columnTexts(model, 1), names);
    QCOMPARE(model.getRowsCount(), int(names.size()));
    QCOMPARE(model.getError(), QString());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    // The log line carries the row count, so it reads "loadData loaded cnt:6" with no filter and
    // "loadData loaded cnt:0" for the unmatched one.
    QCOMPARE(log.count(QStringLiteral("loadData loaded cnt:%1").arg(names.size())), 1);
}

void TestRecordTableModel::loadData_failureAfterGoodLoad_data()
{
    // An empty list of switches means: the good server stops instead of another one taking over.
    QTest::addColumn<QStringList>("failingServer");
    // Whether the failure also logs the storage's critical "Find result ERROR"; the row whose
    // answer is not a list fails without it.
    QTest::addColumn<bool>("storageComplains");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("the server has gone") << QStringList() << true << "refused";
    QTest::newRow("the server answers with an error status")
        << QStringList {"--status", "ERR"} << true << "Текст ошибки отсутствует";
    QTest::newRow("the server answers with something not a list")
        << QStringList {"--object-answers"} << false << "Структура полученных данных User не является массивом";
}

void TestRecordTableModel::loadData_failureAfterGoodLoad()
{
    QFETCH(QStringList, failingServer);
    QFETCH(bool, storageComplains);
    QFETCH(QString, errorPart);
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelUsers model(&session.dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 4);

    // This is declared outside the branch so that a failing server started here still runs while
    // the load below uses it.
    DemoServer other;
    if (failingServer.isEmpty()) {
        session.server.stop();
    } else {
        QVERIFY2(other.start(failingServer), qPrintable(other.errorString()));
        QVERIFY2(session.attachTo(other, false), qPrintable(session.error));
    }

    QSignalSpy shown(&model, &RecordTableModel::sgnShowError);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    if (storageComplains)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    model.loadData();

    QCOMPARE(shown.count(), 1);
    // The error text is the first argument of the single sgnShowError emission.
    const QString daoError = shown.first().first().toString();
    // A stopped server: the request may still go out on the connection it just closed (and again on a
    // fresh one), or find no server at all.
    const bool gone = failingServer.isEmpty()
        && (daoError.contains(ServerExchange::closedText()) || daoError.contains(ServerExchange::resentClosedText()));
    // Each case must carry its own part of the text, except a stopped server, which may instead
    // report the closed connection.
    QVERIFY2(daoError.contains(errorPart) || gone, qPrintable(daoError));
    QCOMPARE(model.getError(), daoError);
    // A failed load after a good one leaves no rows, and it takes exactly one reset to empty them.
    QCOMPARE(model.getRowsCount(), 0);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
}

void TestRecordTableModel::loadData_oneResetAroundTheSwap()
{
    ServerSession session;
    // A delay of 300 makes the answer come after the 100 ms timer below; the timer still fires
    // while loadData waits, so events run during the wait.
    QVERIFY2(session.start({"--fixtures", catalogFixtures(), "--delay", "300"}), qPrintable(session.error));
    ModelUsers model(&session.dao);
    model.loadData();
    QCOMPARE(model.rowCount(), 6);

    QList<int> rowsAtBegin;
    QList<int> rowsAtEnd;
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&] { rowsAtBegin << model.rowCount(); });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { rowsAtEnd << model.rowCount(); });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    // While the server thinks, a view that draws must still see the old rows, outside any reset.
    bool looked = false;
    int rowsWhileWaiting = -1;
    int resetsBegunWhileWaiting = -1;
    QTimer::singleShot(100, this, [&] {
        looked = true;
        // While the answer is pending the old six rows must still be there and no reset may have
        // begun.
        rowsWhileWaiting = model.rowCount();
        resetsBegunWhileWaiting = int(rowsAtBegin.size());
    });
    model.setFilterName("Сидоров");
    model.loadData();

    QVERIFY(looked);
    QCOMPARE(rowsWhileWaiting, 6);
    QCOMPARE(resetsBegunWhileWaiting, 0);
    // One reset holds the whole swap: 6 rows as it begins and 1 as it ends, with no row or layout
    // signals besides.
    QCOMPARE(rowsAtBegin, QList<int> {6});
    QCOMPARE(rowsAtEnd, QList<int> {1});
    QCOMPARE(inserted.count() + removed.count() + layout.count(), 0);
}

void TestRecordTableModel::loadData_calledWhileWaiting_runsOnceMoreWithNewerFilter()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures(), "--delay", "300"}), qPrintable(session.error));
    ModelUsers model(&session.dao);
    QSignalSpy shown(&model, &RecordTableModel::sgnShowError);

    int depth = 0;
    int deepest = 0;
    QList<QStringList> namesAtReset;
    // depth and deepest catch a reset begun inside another; namesAtReset takes the names shown as
    // each reset ends.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&] { deepest = qMax(deepest, ++depth); });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] {
        --depth;
        namesAtReset << columnTexts(model, 1);
    });

    // A screen asks for another load, with another filter, while the first one waits for the server.
    bool innerReturned = false;
    int resetsWhenInnerReturned = -1;
    // This second call, with a newer filter, comes while the first still waits for the server.
    QTimer::singleShot(100, this, [&] {
        model.setFilterName("Сидоров");
        model.loadData();
        innerReturned = true;
        resetsWhenInnerReturned = int(namesAtReset.size());
    });
    model.setFilterName("Петрова");
    model.loadData();

    QVERIFY(innerReturned);
    // The inner call returns before any reset, so it did not load by itself; the outer call loaded
    // once more with the newer filter afterwards.
    QCOMPARE(resetsWhenInnerReturned, 0);
    QCOMPARE(deepest, 1);
    QCOMPARE(depth, 0);
    // Trace: the first answer (Петрова) is shown, then the rerun's answer (Сидоров), each in its
    // own single reset.
    QCOMPARE(namesAtReset, (QList<QStringList> {{"Петрова Анна Викторовна"}, {"Сидоров Игорь Павлович"}}));
    QCOMPARE(columnTexts(model, 1), QStringList {"Сидоров Игорь Павлович"});
    QCOMPARE(model.getError(), QString());
    QCOMPARE(shown.count(), 0);

    QStringList sentFilters;
    for (const QJsonObject &record : session.server.records()) {
        const QJsonObject request = record.value("request").toObject();
        if (request.value("Action") == QLatin1String("find"))
            sentFilters << nameCondition(request);
    }
    // Exactly two find requests went out, in this order, so the inner call sent nothing of its own
    // while the first waited.
    QCOMPARE(sentFilters, (QStringList {"Петрова", "Сидоров"}));
}

void TestRecordTableModel::setFilterName_aloneDoesNotReload()
{
    ModelUsers model(&m_session->dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 6);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    m_session->server.clearRecords();

    model.setFilterName("Сидоров");
    // Changing the filter alone sends no request and keeps the six rows.
    QCOMPARE(model.getRowsCount(), 6);
    QCOMPARE(m_session->server.records().size(), 0);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 1);

    // Clearing the filters also waits for the next load: still 1 row, one reset and one find so
    // far.
    model.resetFilters();
    QCOMPARE(model.getRowsCount(), 1);
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(actionCount(m_session->server, "find"), 1);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 6);
}

void TestRecordTableModel::setFilterName_patternCharactersMatchLiterally_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("names");
    // The sent column is the text as it stands in the request, with a backslash before each
    // pattern character.
    QTest::newRow("a dot matches a dot, not any character") << "a.b"
                                                            << "a\\.b" << QStringList {"Новиков Пётр (стажёр) a.b"};
    QTest::newRow("an opening parenthesis alone matches itself")
        << "(стажёр"
        << "\\(стажёр" << QStringList {"Новиков Пётр (стажёр) a.b"};
    // Unescaped, "(.*" would match every name; escaped, it matches none.
    QTest::newRow("a pattern of anything matches only its own text") << "(.*"
                                                                     << "\\(\\.\\*" << QStringList();
    QTest::newRow("Cyrillic letters go as they are and match in any case")
        << "СМИРНОВ"
        << "СМИРНОВ" << QStringList {"Смирнов Олег axb"};
}

void TestRecordTableModel::setFilterName_patternCharactersMatchLiterally()
{
    QFETCH(QString, filter);
    QFETCH(QString, sent);
    QFETCH(QStringList, names);
    ModelUsers model(&m_session->dao);
    model.setFilterName(filter);
    model.loadData();
    QCOMPARE(model.getError(), QString());
    // lastRequest is the find sent by this load.
    QCOMPARE(nameCondition(m_session->server.lastRequest()), sent);
    QCOMPARE(columnTexts(model, 1), names);
}

void TestRecordTableModel::data_anyRoleGivesDisplayText()
{
    ModelSalesGroup model(&m_session->dao);
    model.loadData();
    QCOMPARE(model.rowCount(), 6);
    // UserRole + 7 is a role the model knows nothing of; it still gives the display text, as every
    // other role here does.
    const QList<int> roles {
        Qt::DecorationRole, Qt::EditRole, Qt::ToolTipRole, Qt::FontRole, Qt::UserRole, Qt::UserRole + 7};
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            const QVariant display = model.data(index, Qt::DisplayRole);
            // Every cell has a display value, so the comparison below cannot pass on two invalid
            // values.
            QVERIFY(display.isValid());
            for (int role : roles)
                QCOMPARE(model.data(index, role), display);
        }
    }
}

void TestRecordTableModel::columnQueries_columns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<QVariant>("color");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QVariant>("align");
    QTest::newRow("the first column") << 0 << 200 << QVariant(QColor("black")) << true << QVariant(int(Qt::AlignLeft));
    QTest::newRow("the last column") << 2 << 200 << QVariant(QColor(0x06, 0x5d, 0x6f)) << false
                                     << QVariant(int(Qt::AlignHCenter | Qt::AlignVCenter));
    // Columns outside 0 to 2 give width 0, an invalid color and alignment, and no bold.
    QTest::newRow("a negative column") << -1 << 0 << QVariant() << false << QVariant();
    QTest::newRow("the column at the column count") << 3 << 0 << QVariant() << false << QVariant();
    QTest::newRow("a column far past the columns") << 1000 << 0 << QVariant() << false << QVariant();
}

void TestRecordTableModel::columnQueries_columns()
{
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(QVariant, color);
    QFETCH(bool, bold);
    QFETCH(QVariant, align);
    ModelUsers model(&m_session->dao);
    model.loadData();
    QCOMPARE(model.getColWidth(column), width);
    QCOMPARE(model.getColorOfColumn(column, 0), color);
    QCOMPARE(model.getBoldOfColumn(column, 0), bold);
    QCOMPARE(model.getAlignOfColumn(column), align);
}

void TestRecordTableModel::getItemByIdx_outsideRowsGivesEmptyRecord_data()
{
    QTest::addColumn<int>("idx");
    QTest::newRow("minus one") << -1;
    // 6 is the row count of the shared session's users.
    QTest::newRow("the row count") << 6;
    QTest::newRow("far past the rows") << 1000;
}

void TestRecordTableModel::getItemByIdx_outsideRowsGivesEmptyRecord()
{
    QFETCH(int, idx);
    ModelUsers model(&m_session->dao);
    model.loadData();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getItemByIdx index out of range"));
    const QVariant item = model.getItemByIdx(idx);
    // Even outside the rows the result is a User with an empty name, role flag 0 and an id that
    // matches no row.
    QCOMPARE(item.metaType(), QMetaType::fromType<Vorel::User>());
    const Vorel::User user = item.value<Vorel::User>();
    QVERIFY(user.name().isEmpty());
    QCOMPARE(user.roleFlag(), 0);
    QVERIFY(!user.id().isEmpty());
    QCOMPARE(model.getIndexOf(user.id()), -1);
}

void TestRecordTableModel::deleteItem_outsideRowsSendsNothing_data()
{
    QTest::addColumn<int>("idx");
    QTest::newRow("minus one") << -1;
    // Both are outside the six rows.
    QTest::newRow("the row count") << 6;
}

void TestRecordTableModel::deleteItem_outsideRowsSendsNothing()
{
    QFETCH(int, idx);
    ModelUsers model(&m_session->dao);
    model.loadData();
    m_session->server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteItem index out of range"));
    QVERIFY(!model.deleteItem(idx));
    // Nothing is sent and no row changes; only the error text, under the delete prefix, tells of
    // the refusal.
    QVERIFY2(model.getError().startsWith("Ошибка удаления данных:\n"), qPrintable(model.getError()));
    QCOMPARE(m_session->server.records().size(), 0);
    QCOMPARE(model.getRowsCount(), 6);
}

void TestRecordTableModel::saveItem_fullRecordKeepsUnknownKeys()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures()}), qPrintable(session.error));
    ModelUsers model(&session.dao);
    model.loadData();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteItem index out of range"));
    // A failed delete first leaves an error text, which a successful save must clear.
    QVERIFY(!model.deleteItem(-1));

    // The stored record holds keys such as Phone and Settings; the save must send them back
    // unchanged beside the new name.
    const QJsonObject before = storedRecord(session.server, "User", "admin");
    QVERIFY(before.contains("Phone") && before.contains("Settings"));
    const int row = model.getIndexOf("admin");
    QVERIFY(row >= 0);
    Vorel::User admin = model.getItemByIdx(row).value<Vorel::User>();
    admin = model.setUserParam(admin, "Name", "Петрова Анна (старший администратор)");
    session.server.clearRecords();
    QVERIFY(model.saveItem(QVariant::fromValue(admin)));
    QCOMPARE(model.getError(), QString());

    QJsonObject expected = before;
    expected.insert("Name", "Петрова Анна (старший администратор)");
    // The request carries the whole stored record with only the name changed.
    QCOMPARE(session.server.lastRequest(), (QJsonObject {{"Type", "User"}, {"Action", "save"}, {"Data", expected}}));
    QJsonObject stored = storedRecord(session.server, "User", "admin");
    // The stored copy is compared without its Modified key, which the request does not carry.
    stored.remove("Modified");
    QCOMPARE(stored, expected);

    // The loaded rows stay as they were until the screen reloads.
    QCOMPARE(model.data(model.index(row, 1)).toString(), QStringLiteral("Петрова Анна Викторовна"));
    model.loadData();
    QCOMPARE(model.data(model.index(model.getIndexOf("admin"), 1)).toString(),
        QStringLiteral("Петрова Анна (старший администратор)"));
}

void TestRecordTableModel::saveItem_refusedByServer_data()
{
    QTest::addColumn<QStringList>("serverSwitches");
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<QString>("error");
    QTest::newRow("the server refuses a connection that has not signed in")
        << QStringList() << false << "Ошибка сохранения данных:\nПользователь не авторизован";
    QTest::newRow("the server answers with an error status and no text")
        << QStringList {"--status", "ERR"} << true << "Ошибка сохранения данных:\nТекст ошибки отсутствует";
}

void TestRecordTableModel::saveItem_refusedByServer()
{
    QFETCH(QStringList, serverSwitches);
    QFETCH(bool, signIn);
    QFETCH(QString, error);
    ServerSession session;
    QVERIFY2(session.server.start(serverSwitches), qPrintable(session.server.errorString()));
    // With signIn the session attaches to the server; without it the storage only connects, so the
    // save arrives on a connection that has not signed in.
    if (signIn)
        QVERIFY2(session.attachTo(session.server, false), qPrintable(session.error));
    else
        QVERIFY2(session.storage.connectToServer(session.server.address()), qPrintable(session.storage.errorText));
    ModelUsers model(&session.dao);

    // A fresh record from getEmpty; setUserParam returns the changed copy, so each result is kept.
    Vorel::User user = model.getEmpty().value<Vorel::User>();
    user = model.setUserParam(user, "Id", "novyi");
    user = model.setUserParam(user, "Name", "Новый пользователь");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QVERIFY(!model.saveItem(QVariant::fromValue(user)));
    // The error is the save prefix followed by the server's text.
    QCOMPARE(model.getError(), error);
}

void TestRecordTableModel::saveItem_wrongRecordTypeSendsNothing_data()
{
    QTest::addColumn<QVariant>("item");
    // None of these values holds a User, so the users model refuses each of them.
    QTest::newRow("a sales group handed to the users") << QVariant::fromValue(Vorel::SalesGroup());
    QTest::newRow("an empty value") << QVariant();
    QTest::newRow("a login as text") << QVariant(QStringLiteral("admin"));
    QTest::newRow("the record's JSON in place of the record")
        << QVariant::fromValue(QJsonObject {{"Id", "admin"}, {"Name", "Петрова"}});
}

void TestRecordTableModel::saveItem_wrongRecordTypeSendsNothing()
{
    QFETCH(QVariant, item);
    ModelUsers model(&m_session->dao);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem refused:"));
    // The refusal happens before any request, so the shared server records nothing.
    QVERIFY(!model.saveItem(item));
    QVERIFY2(model.getError().startsWith("Ошибка сохранения данных:\n"), qPrintable(model.getError()));
    QCOMPARE(m_session->server.records().size(), 0);
}

void TestRecordTableModel::deleteItem_storesDeletedRowStaysUntilLoad()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures()}), qPrintable(session.error));
    ModelSalesGroup model(&session.dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 6);
    const QJsonObject before = storedRecord(session.server, "SalesGroup", "2");
    const int row = model.getIndexOf("2");
    QVERIFY(row >= 0);

    // Deleting sends the whole stored record with Deleted set to true, and the server stores it
    // that way.
    QVERIFY(model.deleteItem(row));
    QCOMPARE(model.getError(), QString());
    QJsonObject expected = before;
    expected.insert("Deleted", true);
    QCOMPARE(session.server.lastRequest().value("Data").toObject(), expected);
    QJsonObject stored = storedRecord(session.server, "SalesGroup", "2");
    stored.remove("Modified");
    QCOMPARE(stored, expected);

    // The row stays in the model until the next load, which then leaves 5 rows and no row with id
    // "2".
    QCOMPARE(model.getRowsCount(), 6);
    QCOMPARE(model.data(model.index(row, 2)).toString(), QStringLiteral("Хлеб и выпечка"));
    model.loadData();
    QCOMPARE(model.getRowsCount(), 5);
    QCOMPARE(model.getIndexOf("2"), -1);
}

void TestRecordTableModel::deleteItem_failureKeepsServerMessage_data()
{
    QTest::addColumn<bool>("stopServer");
    QTest::newRow("the server answers with an error status") << false;
    QTest::newRow("the server has gone") << true;
}

void TestRecordTableModel::deleteItem_failureKeepsServerMessage()
{
    QFETCH(bool, stopServer);
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelUsers model(&session.dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 4);

    // This is declared outside the branch so that the refusing server still runs during the
    // delete.
    DemoServer refusing;
    if (stopServer) {
        session.server.stop();
    } else {
        QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
        QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    }
    // Both cases log these two messages, so they are declared once for both.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteItem error:"));
    QVERIFY(!model.deleteItem(0));
    const QString message = session.storage.errorText;
    QVERIFY(!message.isEmpty());
    // The model's error is the delete prefix followed by the storage's error text as it stands.
    QCOMPARE(model.getError(), "Ошибка удаления данных:\n" + message);
    QCOMPARE(model.getRowsCount(), 4);
    // Only the error status has a known text; a stopped server's text depends on how the
    // connection fails.
    if (!stopServer)
        QCOMPARE(message, QStringLiteral("Текст ошибки отсутствует"));
}

void TestRecordTableModel::exportExcel_writesFileNamedAfterTitle()
{
    const QString unzip = QStandardPaths::findExecutable("unzip");
    QVERIFY2(!unzip.isEmpty(), "unzip is needed to read the spreadsheet back");
    ModelSalesGroup model(&m_session->dao);
    model.loadData();
    // Records the files the export asks to open.
    FileOpenRecorder recorder;

    QVERIFY(model.exportExcel());
    QCOMPARE(model.getError(), QString());
    // The file is named after the model's title and written into the temporary home's Documents
    // folder.
    const QString file = QDir(m_documents).filePath("Группы продаж.xlsx");
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});

    QProcess reader;
    // The shared strings part of the workbook holds the title, a column header and two group
    // names.
    reader.start(unzip, {"-p", file, "xl/sharedStrings.xml"});
    QVERIFY(reader.waitForFinished(TestWaits::limitMs()));
    const QString strings = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString &text : QStringList {"Группы продаж", "Отдел/Секция", "Большая А", "Вторая седьмая"})
        QVERIFY2(strings.contains(text), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestRecordTableModel)
#include "tst_recordtablemodel.moc"
