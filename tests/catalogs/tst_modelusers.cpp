/*
 * Tests ModelUsers against fixture-backed ServerSession instances. The tests cover the roles
 * column, field access through getUserParam and setUserParam, the password kept only as a digest,
 * name lookups from loaded rows, masked passwords in the log, and saveNewItem refusing a taken
 * login. Read-only tests share m_session; each test that saves starts its own session. LogCapture
 * gathers the messages logged while it exists, and passwordDigest computes the digest a stored
 * password is expected to match.
 */
#include "ModelUsers.h"

#include "LogCapture.h"
#include "PasswordDigest.h"
#include "ServerSession.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

class TestModelUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_rolesColumn_data();
    void data_rolesColumn();
    void getUserParam_fields_data();
    void getUserParam_fields();
    void setUserParam_passwordStoresDigestThatSignsIn();
    void setUserParam_unknownNameChangesNothing_data();
    void setUserParam_unknownNameChangesNothing();
    void getNameOfId_loadedUsersOnly_data();
    void getNameOfId_loadedUsersOnly();
    void getUsersMapWithNames_oneEntryPerDistinctId();
    void saveAndDelete_logShowStarsForPassword();
    void saveNewItem_takenIdRefusedWhateverTheFilter_data();
    void saveNewItem_takenIdRefusedWhateverTheFilter();

private:
    std::unique_ptr<ServerSession> m_session;
};

void TestModelUsers::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", catalogFixtures()}), qPrintable(m_session->error));
}

void TestModelUsers::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelUsers::data_rolesColumn_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("roles");
    // The administrator's short name begins with a Latin "A", as the tills show it.
    QTest::newRow("administrator and cashier, joined without a blank")
        << "boss" << QString(QLatin1Char('A') + QStringLiteral("ДМ,КАС"));
    QTest::newRow("consultant alone") << "konsult"
                                      << "КНС";
    QTest::newRow("consultant and seller") << "smirnov"
                                           << "КНС,ПРД";
    QTest::newRow("no role at all") << "novice"
                                    << "<НЕ ОПР>";
}

// Column 0 holds the login and column 2 the role names. The role names are joined by a comma with
// no blank, and a user with no role shows "<НЕ ОПР>".
void TestModelUsers::data_rolesColumn()
{
    QFETCH(QString, id);
    QFETCH(QString, roles);
    ModelUsers model(&m_session->dao);
    model.loadData();
    const int row = model.getIndexOf(id);
    QVERIFY(row >= 0);
    QCOMPARE(model.data(model.index(row, 0)).toString(), id);
    QCOMPARE(model.data(model.index(row, 2)).toString(), roles);
}

// Id and Name come back as text, and RoleFlag as an int. Password comes back as an empty QVariant.
// Field names are compared with their case. Record keys the model does not offer give an empty
// QVariant.
void TestModelUsers::getUserParam_fields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("Id") << "Id" << QVariant("admin");
    QTest::newRow("Name") << "Name" << QVariant("Петрова Анна Викторовна");
    QTest::newRow("RoleFlag as a number") << "RoleFlag" << QVariant(1);
    QTest::newRow("Password is never read back") << "Password" << QVariant();
    QTest::newRow("names are compared with their case") << "name" << QVariant();
    QTest::newRow("a key of the record the table does not offer") << "CashierCodeFlag" << QVariant();
}

void TestModelUsers::getUserParam_fields()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    ModelUsers model(&m_session->dao);
    model.loadData();
    const Vorel::User admin = model.getItemByIdx(model.getIndexOf("admin")).value<Vorel::User>();
    // The record really holds a digest, so the empty answer for Password cannot come from an empty
    // field.
    QVERIFY(!admin.password().isEmpty());
    QCOMPARE(model.getUserParam(admin, name), expected);
}

// Runs without fixtures, on a fresh server. Setting Password stores the digest of the plain text,
// never the text itself, and the string "2" for RoleFlag becomes the int 2.
void TestModelUsers::setUserParam_passwordStoresDigestThatSignsIn()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelUsers model(&session.dao);

    Vorel::User user = model.getEmpty().value<Vorel::User>();
    user = model.setUserParam(user, "Id", "novikov");
    user = model.setUserParam(user, "Name", "Новиков Пётр Ильич");
    user = model.setUserParam(user, "RoleFlag", "2");
    user = model.setUserParam(user, "Password", "x");
    QCOMPARE(user.password(), passwordDigest("x"));
    QCOMPARE(user.roleFlag(), 2);
    QCOMPARE(model.getUserParam(user, "Password"), QVariant());

    QVERIFY(model.saveItem(QVariant::fromValue(user)));
    QCOMPARE(storedRecord(session.server, "User", "novikov").value("Password").toString(), passwordDigest("x"));
    // What the server keeps is what a sign-in with that password is checked against.
    Storage other {QJsonObject()};
    QVERIFY(other.connectToServer(session.server.address()));
    QCOMPARE(other.auth("novikov", "x").failed, 0);
}

void TestModelUsers::setUserParam_unknownNameChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Deleted is not offered") << "Deleted";
    QTest::newRow("a name in another case") << "password";
    QTest::newRow("an empty name") << "";
}

// For a name the model does not offer, the whole user JSON must come back unchanged, even with a
// bool value.
void TestModelUsers::setUserParam_unknownNameChangesNothing()
{
    QFETCH(QString, name);
    ModelUsers model(&m_session->dao);
    model.loadData();
    const Vorel::User admin = model.getItemByIdx(model.getIndexOf("admin")).value<Vorel::User>();
    const Vorel::User changed = model.setUserParam(admin, name, true);
    QCOMPARE(changed.toJson(false), admin.toJson(false));
}

// Before loadData every login gives the empty text; unlike sales groups, an unknown id does not
// give back the id. Logins are compared with their case.
void TestModelUsers::getNameOfId_loadedUsersOnly_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("a loaded login") << "kassir" << QString() << "Сидоров Игорь Павлович";
    QTest::newRow("a login in another case") << "KASSIR" << QString() << QString();
    QTest::newRow("a deleted user, never loaded") << "uvolen" << QString() << QString();
    QTest::newRow("an empty login") << "" << QString() << QString();
}

void TestModelUsers::getNameOfId_loadedUsersOnly()
{
    QFETCH(QString, id);
    QFETCH(QString, before);
    QFETCH(QString, after);
    ModelUsers model(&m_session->dao);
    QCOMPARE(model.getNameOfId(id), before);
    model.loadData();
    QCOMPARE(model.getNameOfId(id), after);
}

// A login asked twice gives one key. An unknown login maps to an empty QString, typed as QString
// rather than an invalid QVariant. An empty list gives an empty map.
void TestModelUsers::getUsersMapWithNames_oneEntryPerDistinctId()
{
    ModelUsers model(&m_session->dao);
    model.loadData();
    const QVariantMap map = model.getUsersMapWithNames({"kassir", "ghost", "kassir"});
    QCOMPARE(map, (QVariantMap {{"kassir", "Сидоров Игорь Павлович"}, {"ghost", QString()}}));
    QCOMPARE(map.value("ghost").metaType(), QMetaType::fromType<QString>());
    QCOMPARE(model.getUsersMapWithNames({}), QVariantMap());
}

void TestModelUsers::saveAndDelete_logShowStarsForPassword()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures()}), qPrintable(session.error));
    // Every non-empty digest stored before the operations is gathered, plus the digest of the new
    // password, and no log line may contain any of them.
    QStringList digests;
    for (const QJsonObject &record : session.server.storedRecords("User")) {
        if (!record.value("Password").toString().isEmpty())
            digests << record.value("Password").toString();
    }
    const QString kassirDigest = storedRecord(session.server, "User", "kassir").value("Password").toString();
    QVERIFY(digests.contains(kassirDigest));
    digests << passwordDigest("Новый-пароль-1");

    // Created before the model, so lines logged while loading are checked as well.
    LogCapture log;
    ModelUsers model(&session.dao);
    model.loadData();
    Vorel::User admin = model.getItemByIdx(model.getIndexOf("admin")).value<Vorel::User>();
    admin = model.setUserParam(admin, "Password", "Новый-пароль-1");
    QVERIFY(model.saveItem(QVariant::fromValue(admin)));
    QVERIFY(model.deleteItem(model.getIndexOf("kassir")));

    // The records did carry their digests to the server; the log shows none of them.
    QCOMPARE(storedRecord(session.server, "User", "admin").value("Password").toString(), digests.last());
    // The kassir record is still stored after deleteItem, with its digest unchanged.
    QCOMPARE(storedRecord(session.server, "User", "kassir").value("Password").toString(), kassirDigest);
    QStringList operationLines;
    for (const QString &line : log.messages()) {
        for (const QString &digest : digests)
            QVERIFY2(!line.contains(digest), qPrintable(line));
        if (line.contains("saveItem {") || line.contains("deleteItem "))
            operationLines << line;
    }
    // One line each for the save and the delete, and each must show the password as "***".
    QCOMPARE(operationLines.size(), 2);
    for (const QString &line : operationLines)
        QVERIFY2(line.contains("\"Password\":\"***\""), qPrintable(line));
}

void TestModelUsers::saveNewItem_takenIdRefusedWhateverTheFilter_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the administrator, filtered out of the list") << "admin" << true;
    QTest::newRow("a deleted user") << "uvolen" << true;
    QTest::newRow("a free login") << "novy" << false;
}

// The login is checked against the stored records, not only the loaded rows. The administrator,
// hidden by the name filter, and a deleted user are both refused.
void TestModelUsers::saveNewItem_takenIdRefusedWhateverTheFilter()
{
    QFETCH(QString, login);
    QFETCH(bool, taken);
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures()}), qPrintable(session.error));
    const QJsonObject before = storedRecord(session.server, "User", login);

    // The list shows the cashier only.
    ModelUsers model(&session.dao);
    model.setFilterName(QStringLiteral("Сидоров"));
    model.loadData();
    QCOMPARE(model.getRowsCount(), 1);
    Vorel::User user = model.getEmpty().value<Vorel::User>();
    user = model.setUserParam(user, "Id", login);
    user = model.setUserParam(user, "Name", "Новый кассир");
    user = model.setUserParam(user, "Password", "123");

    // Registered before the call, so this expected warning does not trip failOnWarning.
    if (taken)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem refused, Id taken:" + login));
    QCOMPARE(model.saveNewItem(QVariant::fromValue(user)), !taken);
    if (taken) {
        // The error names the refused login, and the stored record stays exactly as it was.
        QCOMPARE(model.getError(),
            QStringLiteral("Запись с идентификатором \"%1\" уже есть. Введите другой идентификатор.").arg(login));
        QCOMPARE(storedRecord(session.server, "User", login), before);
    } else {
        // A successful save leaves no error text and stores the new user's name.
        QCOMPARE(model.getError(), QString());
        QCOMPARE(storedRecord(session.server, "User", login).value("Name").toString(), QStringLiteral("Новый кассир"));
    }
}

QTEST_GUILESS_MAIN(TestModelUsers)
#include "tst_modelusers.moc"
