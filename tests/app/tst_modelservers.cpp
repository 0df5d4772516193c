#include "ModelServers.h"

#include "KeychainCredentialStore.h"
#include "Locparams.h"
#include "LogCapture.h"
#include "MemoryCredentialStore.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList names(const ModelServers &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row)).toString();
    return result;
}

// The file as the login form left it after a first sign-in, before the servers' model kept its keys.
const QByteArray kFormFileAfterSignIn = "[Login]\n1__login=shop1@kassir\nsettingLogin=\nsettingServersList=1\n"
                                        "settingStorePassword=true\n";

} // namespace

class TestModelServers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construct_missingFileGivesDefaults();
    void construct_localSettingsFileInDataFolder();
    void loadData_skipsGapsAndRenumbersOnSave();
    void editing_addUpdateDelete();
    void deleteServerByIdx_loginKeysFollowTheirServers_data();
    void deleteServerByIdx_loginKeysFollowTheirServers();
    void addNewServer_emptyTextsChangeNothing_data();
    void addNewServer_emptyTextsChangeNothing();
    void rememberSelectedCredentials_login_data();
    void rememberSelectedCredentials_login();
    void rememberSelectedCredentials_passwordNeverLogged();
    void signIn_credentialsOfTheAddressNeverLogged_data();
    void signIn_credentialsOfTheAddressNeverLogged();
    void keepPassword_entriesDifferingInCredentialsKeepTheirOwn();
    void getCurrentUser_emptyBeforeLoginAndCopyAfter();
    void data_edges();
    void keepPassword_earlierPasswordMovesIntoTheStore_data();
    void keepPassword_earlierPasswordMovesIntoTheStore();
    void loginSettings_fileOfTheFormReadsTheSame_data();
    void loginSettings_fileOfTheFormReadsTheSame();
    void storeSignIn_writesTheKeysTheFormWrote_data();
    void storeSignIn_writesTheKeysTheFormWrote();

private:
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("localsettings.conf")); }
    /** The per-user settings the model is given, where the login form's keys live. */
    QString userPath() const { return m_dir->filePath(QStringLiteral("user.conf")); }
    /** The per-user settings file as text, the way a file left by an earlier version is met. */
    void writeUserFile(const QByteArray &text);
    QByteArray userFileText() const;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<QSettings> m_settings;
    QScopedPointer<QSettings> m_userSettings;
};

void TestModelServers::init()
{
    m_settings.reset();
    m_userSettings.reset();
    m_dir.reset(new QTemporaryDir);
    m_settings.reset(new QSettings(settingsPath(), QSettings::IniFormat));
    m_userSettings.reset(new QSettings(userPath(), QSettings::IniFormat));
}

void TestModelServers::writeUserFile(const QByteArray &text)
{
    m_userSettings.reset();
    QFile file(userPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
    file.close();
    m_userSettings.reset(new QSettings(userPath(), QSettings::IniFormat));
}

QByteArray TestModelServers::userFileText() const
{
    QFile file(userPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestModelServers::construct_missingFileGivesDefaults()
{
    ModelServers model(m_settings.get(), m_userSettings.get());
    QCOMPARE(names(model), QStringList({QStringLiteral("CS-локальный"), QStringLiteral("RS-облачный")}));
    QCOMPARE(model.getAddrByIdx(0), QStringLiteral("http://127.0.0.1:3332"));
    QVERIFY(model.getAddrByIdx(1).startsWith("https://"));
    QVERIFY(model.getAddrByIdx(1).endsWith(":3331"));

    QSettings file(settingsPath(), QSettings::IniFormat);
    QCOMPARE(file.value("Servers/name0").toString(), QStringLiteral("CS-локальный"));
    QCOMPARE(file.value("Servers/addr1").toString(), model.getAddrByIdx(1));
}

void TestModelServers::construct_localSettingsFileInDataFolder()
{
    ModelServers model;
    QCOMPARE(Locparams::instance()->filePath(), Vorel::getDataFolder() + "localsettings.conf");
    QVERIFY(QFile::exists(Locparams::instance()->filePath()));
    QCOMPARE(model.rowCount(), 2);
}

void TestModelServers::loadData_skipsGapsAndRenumbersOnSave()
{
    m_settings->setValue("Servers/name3", "Третий");
    m_settings->setValue("Servers/addr3", "http://third:1");
    m_settings->setValue("Servers/name5", "Без адреса");
    m_settings->setValue("Servers/name7", "Седьмой");
    m_settings->setValue("Servers/addr7", "http://seventh:1");
    m_settings->setValue("Servers/name100", "Сотый");
    m_settings->setValue("Servers/addr100", "http://hundredth:1");
    m_settings->sync();

    ModelServers model(m_settings.get(), m_userSettings.get());
    QCOMPARE(names(model), QStringList({"Третий", "Седьмой"}));

    model.saveData();
    QSettings file(settingsPath(), QSettings::IniFormat);
    file.beginGroup("Servers");
    QCOMPARE(file.childKeys(), QStringList({"addr0", "addr1", "name0", "name1"}));
    QCOMPARE(file.value("name1").toString(), QStringLiteral("Седьмой"));
    QCOMPARE(file.value("addr0").toString(), QStringLiteral("http://third:1"));
}

void TestModelServers::editing_addUpdateDelete()
{
    ModelServers model(m_settings.get(), m_userSettings.get());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    {
        // A password written into an address never reaches the log.
        LogCapture log;
        model.addNewServer("Склад", "http://op:Secr3tQ@10.0.0.5:3332");
        QVERIFY(log.contains(QStringLiteral("addr:http://***@10.0.0.5:3332")));
        QVERIFY(!log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Secr3tQ")));
    }
    QCOMPARE(names(model), QStringList({"CS-локальный", "RS-облачный", "Склад"}));
    model.updateServerByIdx(0, "Касса", "http://127.0.0.1:4000");
    model.updateServerByIdx(3, "вне списка", "http://x");
    model.deleteServerByIdx(1);
    model.deleteServerByIdx(-1);
    QCOMPARE(names(model), QStringList({"Касса", "Склад"}));
    QCOMPARE(resets.count(), 3);

    // What is on disk is what a new start reads.
    QSettings reread(settingsPath(), QSettings::IniFormat);
    ModelServers again(&reread, m_userSettings.get());
    QCOMPARE(names(again), QStringList({"Касса", "Склад"}));
    QCOMPARE(again.getAddrByIdx(0), QStringLiteral("http://127.0.0.1:4000"));

    // Deleting everything leaves an empty list; the defaults return only at the next start.
    again.deleteServerByIdx(0);
    again.deleteServerByIdx(0);
    QCOMPARE(again.rowCount(), 0);
    QCOMPARE(again.getAddrByIdx(0), QString());
}

void TestModelServers::deleteServerByIdx_loginKeysFollowTheirServers_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("chosenBefore");
    QTest::addColumn<QStringList>("loginsAfter");
    QTest::addColumn<int>("chosenAfter");
    QTest::newRow("first of three") << 0 << 2 << QStringList {"b-user", "c-user"} << 1;
    QTest::newRow("middle of three") << 1 << 0 << QStringList {"a-user", "c-user"} << 0;
    QTest::newRow("last of three") << 2 << 1 << QStringList {"a-user", "b-user"} << 1;
}

// The login form keeps a login per position in the per-user settings: after a deletion each server
// keeps its own, and no key is left for a position past the end of the list.
void TestModelServers::deleteServerByIdx_loginKeysFollowTheirServers()
{
    QFETCH(int, deleted);
    QFETCH(int, chosenBefore);
    QFETCH(QStringList, loginsAfter);
    QFETCH(int, chosenAfter);
    ModelServers model(m_settings.get(), m_userSettings.get());
    model.addNewServer(QStringLiteral("Склад"), QStringLiteral("http://10.0.0.3:3332"));
    QCOMPARE(model.rowCount(), 3);
    QSettings userStore(userPath(), QSettings::IniFormat);
    userStore.clear();
    userStore.setValue(QStringLiteral("Login/0__login"), QStringLiteral("a-user"));
    userStore.setValue(QStringLiteral("Login/1__login"), QStringLiteral("b-user"));
    userStore.setValue(QStringLiteral("Login/1__password"), QStringLiteral("b-old"));
    userStore.setValue(QStringLiteral("Login/2__login"), QStringLiteral("c-user"));
    userStore.setValue(QStringLiteral("Login/settingServersList"), chosenBefore);
    userStore.setValue(QStringLiteral("Login/settingLogin"), QStringLiteral("shared"));

    model.deleteServerByIdx(deleted);
    QCOMPARE(model.rowCount(), 2);

    for (int i = 0; i < loginsAfter.size(); ++i)
        QCOMPARE(userStore.value(QStringLiteral("Login/%1__login").arg(i)).toString(), loginsAfter.at(i));
    QVERIFY(!userStore.contains(QStringLiteral("Login/2__login")));
    QCOMPARE(userStore.contains(QStringLiteral("Login/0__password")), deleted == 0);
    QCOMPARE(userStore.contains(QStringLiteral("Login/1__password")), deleted == 2);
    QCOMPARE(userStore.value(QStringLiteral("Login/settingServersList")).toInt(), chosenAfter);
    QCOMPARE(userStore.value(QStringLiteral("Login/settingLogin")).toString(), QStringLiteral("shared"));

    // A server added in the freed place starts without a login.
    userStore.setValue(QStringLiteral("Login/2__login"), QStringLiteral("stale"));
    model.addNewServer(QStringLiteral("Склад-2"), QStringLiteral("http://10.0.0.4:3332"));
    QVERIFY(!userStore.contains(QStringLiteral("Login/2__login")));
    QCOMPARE(userStore.value(QStringLiteral("Login/0__login")).toString(), loginsAfter.at(0));
}

void TestModelServers::addNewServer_emptyTextsChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("addr");
    QTest::newRow("empty name") << ""
                                << "http://x:1";
    QTest::newRow("empty address") << "Имя"
                                   << "";
}

void TestModelServers::addNewServer_emptyTextsChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, addr);
    ModelServers model(m_settings.get(), m_userSettings.get());
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    model.addNewServer(name, addr);

    QCOMPARE(model.rowCount(), 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestModelServers::rememberSelectedCredentials_login_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("login without domain") << 0 << "ivanov" << true << ""
                                          << "ivanov"
                                          << "";
    QTest::newRow("domain and user") << 1 << "shop1@ivanov" << true << "shop1"
                                     << "ivanov"
                                     << "";
    QTest::newRow("leading @ gives an empty domain") << 0 << "@ivanov" << true << ""
                                                     << "ivanov"
                                                     << "";
    QTest::newRow("trailing @ gives an empty user") << 0 << "shop1@" << true << "shop1"
                                                    << ""
                                                    << "";
    QTest::newRow("two @ are refused")
        << 0 << "a@b@c" << false << ""
        << ""
        << "Неверный формат логина: a@b@c\nОжидается «пользователь» или «домен@пользователь».";
    QTest::newRow("no server chosen is refused") << -1 << "a@b" << false << ""
                                                 << ""
                                                 << "Не выбран сервер для входа.";
    QTest::newRow("index past the list is refused") << 2 << "a@b" << false << ""
                                                    << ""
                                                    << "Не выбран сервер для входа.";
    QTest::newRow("empty login is refused") << 0 << "  " << false << ""
                                            << ""
                                            << "Не указан логин пользователя.";
}

void TestModelServers::rememberSelectedCredentials_login()
{
    QFETCH(int, idx);
    QFETCH(QString, login);
    QFETCH(bool, selected);
    QFETCH(QString, domain);
    QFETCH(QString, user);
    QFETCH(QString, refusal);

    ModelServers model(m_settings.get(), m_userSettings.get());
    if (!selected)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("rememberSelectedCredentials (incorrect|empty)"));
    model.rememberSelectedCredentials(idx, login, "secret-pass");

    QCOMPARE(model.isSelected(), selected);
    QCOMPARE(model.refusalText(), refusal);
    if (!selected) {
        QVERIFY(model.password().isEmpty());
        return;
    }
    QCOMPARE(model.login(), login);
    QCOMPARE(model.domain(), domain);
    QCOMPARE(model.user(), user);
    QCOMPARE(model.password(), QStringLiteral("secret-pass"));
    QCOMPARE(model.selectedServerAddr(), model.getAddrByIdx(idx));

    model.clearSelectedCredentials();
    QVERIFY(!model.isSelected());
    QVERIFY(model.password().isEmpty());
    QVERIFY(model.login().isEmpty());
    QCOMPARE(model.user(), user); // kept until the next choice
}

void TestModelServers::rememberSelectedCredentials_passwordNeverLogged()
{
    ModelServers model(m_settings.get(), m_userSettings.get());
    LogCapture log;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("incorrect format of login"));
    model.rememberSelectedCredentials(0, "shop@user", "TopSecret123");
    model.rememberSelectedCredentials(0, "a@b@c", "TopSecret123");

    QVERIFY(log.contains("rememberSelectedCredentials"));
    QVERIFY2(!log.contains("TopSecret123"), qPrintable(log.messages().join('\n')));
}

void TestModelServers::signIn_credentialsOfTheAddressNeverLogged_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("platformStore");
    const QList<QPair<const char *, QString>> forms {
        {"user and password", "http://upd:Secr3tWa@127.0.0.1:3471/upd/"},
        {"an encoded '@' in the password", "http://upd:Se%40cr3tWb@127.0.0.1:3471/upd/"},
        {"a bare '@' in the password", "http://upd:Se@cr3tWc@127.0.0.1:3471/upd/"},
        {"'#' after digits in the password", "http://upd:12#Secr3tWd@127.0.0.1:3471/upd/"},
        {"'?' after digits in the password", "http://upd:2024?Secr3tWe@127.0.0.1:3471/upd/"},
        {"'/' after digits in the password", "http://upd:2024/Secr3tWf@127.0.0.1:3471/upd/"},
        {"'#' in the user name", "http://u#pd:Secr3tWg@127.0.0.1:3471/upd/"},
        {"a user name alone", "https://Secr3tWh@127.0.0.1:3471/upd/"},
        {"without a scheme", "upd:Secr3tWi@127.0.0.1:3471/upd/"},
        {"beginning with '//'", "//upd:Secr3tWj@127.0.0.1:3471/upd/"},
        {"blanks around", "  http://upd:Secr3tWk@127.0.0.1:3471/upd/ "},
        {"a password ending in '/'", "http://upd:Secr3tWl/@127.0.0.1:3471/upd/"},
        {"host and port written twice", "http://127.0.0.1:3471/Secr3tWm@127.0.0.1:3471/upd/"},
        {"a password with two '/'", "http://upd:a/b/Secr3tWn@127.0.0.1:3471/upd/"},
    };
    for (const auto &form : forms) {
        const QString secret = form.second.mid(form.second.indexOf(QLatin1String("cr3tW")), 6);
        QTest::addRow("%s, in memory", form.first) << form.second << secret << false;
        QTest::addRow("%s, the platform's store", form.first) << form.second << secret << true;
    }
}

// A sign-in without "remember" drops the kept password, one with it keeps it, and the login form reads it
// back: no line of it names the user name or password written into the server's address, whether the store
// works or fails, as it does without a password service.
void TestModelServers::signIn_credentialsOfTheAddressNeverLogged()
{
    QFETCH(QString, addr);
    QFETCH(QString, secret);
    QFETCH(bool, platformStore);
    ModelServers model(m_settings.get(), m_userSettings.get());
    model.updateServerByIdx(0, QStringLiteral("Сервер"), addr);
    MemoryCredentialStore memory;
    KeychainCredentialStore platform(QStringLiteral("VorelRetailTest-%1").arg(QCoreApplication::applicationPid()));
    CredentialStore *store = platformStore ? static_cast<CredentialStore *>(&platform) : &memory;
    QSignalSpy written(store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy read(store, &CredentialStore::sgnPasswordRead);
    QSignalSpy deleted(store, &CredentialStore::sgnPasswordDeleted);
    LogCapture log;

    model.rememberSelectedCredentials(0, QStringLiteral("kassir"), QStringLiteral("typed-pass"));
    model.keepPassword(store, 0, QStringLiteral("typed-pass"), false);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    model.keepPassword(store, 0, QStringLiteral("typed-pass"), true);
    QVERIFY(written.wait(TestWaits::limitMs()));
    store->readPassword(addr);
    QVERIFY(read.wait(TestWaits::limitMs()));
    store->deletePassword(addr);
    QVERIFY(deleted.wait(TestWaits::limitMs()));

    QVERIFY(log.contains(QStringLiteral("keepPassword idx:0 addr:")));
    QVERIFY(log.contains(QStringLiteral("deletePassword [")));
    for (const QString &line : log.messages()) {
        QVERIFY2(!line.contains(secret), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("typed-pass")), qPrintable(line));
    }
    if (!platformStore)
        QCOMPARE(read.constFirst().at(2).toString(), QStringLiteral("typed-pass"));
}

// Two entries of the list for one server under other user names in the address: signing in on the second
// without "remember" leaves the first its remembered password, and the store names neither password.
void TestModelServers::keepPassword_entriesDifferingInCredentialsKeepTheirOwn()
{
    ModelServers model(m_settings.get(), m_userSettings.get());
    model.updateServerByIdx(0, QStringLiteral("Сервер"), QStringLiteral("http://upd:Secr3tWa@127.0.0.1:3471/upd/"));
    model.addNewServer(QStringLiteral("Касса"), QStringLiteral("http://kassa:Secr3tWb@127.0.0.1:3471/upd/"));
    const int second = model.rowCount() - 1;
    MemoryCredentialStore store;
    QSignalSpy written(&store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy deleted(&store, &CredentialStore::sgnPasswordDeleted);
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);

    model.keepPassword(&store, 0, QStringLiteral("first-pass"), true);
    QVERIFY(written.wait(TestWaits::limitMs()));
    model.keepPassword(&store, second, QStringLiteral("second-pass"), false);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    store.readPassword(model.getAddrByIdx(0));
    QVERIFY(read.wait(TestWaits::limitMs()));
    QCOMPARE(read.takeFirst().at(2).toString(), QStringLiteral("first-pass"));
    for (const QString &key : store.keys())
        QVERIFY2(!key.contains(QStringLiteral("Secr3tW")), qPrintable(key));
}

void TestModelServers::getCurrentUser_emptyBeforeLoginAndCopyAfter()
{
    ModelServers model(m_settings.get(), m_userSettings.get());
    const Vorel::User before = model.getCurrentUser();
    QVERIFY(before.name().isEmpty());
    QCOMPARE(before.roleFlag(), 0);

    Vorel::User user(QJsonObject {{"Id", "u1"}, {"Name", "Иванов"}, {"RoleFlag", 3}});
    model.setCurrentUser(user);
    const Vorel::User after = model.getCurrentUser();
    QCOMPARE(after.id(), QStringLiteral("u1"));
    QCOMPARE(after.name(), QStringLiteral("Иванов"));
    QVERIFY(after.isAdmin());
}

void TestModelServers::data_edges()
{
    ModelServers model(m_settings.get(), m_userSettings.get());
    QCOMPARE(model.data(model.index(5)), QVariant());
    QCOMPARE(model.data(model.index(0), Qt::EditRole).toString(), QStringLiteral("CS-локальный"));
    QCOMPARE(model.rowCount(model.index(0)), 0);
    QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("text"));
}

enum class StoreState
{
    Working,
    Failing,
    Missing
};

void TestModelServers::keepPassword_earlierPasswordMovesIntoTheStore_data()
{
    QTest::addColumn<QString>("ownLogin");
    QTest::addColumn<QString>("perServerValue");
    QTest::addColumn<QString>("sharedValue");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("storedAfter");

    const QString base64 = QString::fromLatin1(QStringLiteral("старый-pass").toUtf8().toBase64());
    const int working = int(StoreState::Working);
    QTest::newRow("per-server password in Base64 is offered and moved")
        << "kassir" << base64 << ""
        << "старый-pass" << true << working << "старый-pass";
    QTest::newRow("shared password as typed, for an entry without its own login")
        << ""
        << ""
        << "plain-old"
        << "plain-old" << true << working << "plain-old";
    QTest::newRow("an entry with its own login ignores the shared password, which still goes")
        << "kassir"
        << ""
        << "plain-old"
        << "" << true << working << "typed-pass";
    QTest::newRow("an entry without its own login ignores its per-server password, which still goes")
        << "" << base64 << ""
        << "" << true << working << "typed-pass";
    QTest::newRow("text outside the Base64 alphabet offers nothing") << "kassir"
                                                                     << "@@@"
                                                                     << ""
                                                                     << "" << true << working << "typed-pass";
    QTest::newRow("nothing stored in the file") << "kassir"
                                                << ""
                                                << ""
                                                << "" << true << working << "typed-pass";
    QTest::newRow("remember off drops the kept password and wipes the file copies")
        << "kassir" << base64 << "plain-old"
        << "старый-pass" << false << working << "";
    QTest::newRow("failing store: nothing kept, the file copies still go")
        << "kassir" << base64 << "plain-old"
        << "старый-pass" << true << int(StoreState::Failing) << "kept-before";
    QTest::newRow("no store: nothing kept, the file copies still go")
        << ""
        << ""
        << "plain-old"
        << "plain-old" << true << int(StoreState::Missing) << "kept-before";
}

// Earlier versions kept the password in the settings file; the login form offers it once and OK moves
// it into the credential store, so no password stays readable on disk whatever the store does.
void TestModelServers::keepPassword_earlierPasswordMovesIntoTheStore()
{
    QFETCH(QString, ownLogin);
    QFETCH(QString, perServerValue);
    QFETCH(QString, sharedValue);
    QFETCH(QString, offered);
    QFETCH(bool, remember);
    QFETCH(int, store);
    QFETCH(QString, storedAfter);
    QSettings userStore(userPath(), QSettings::IniFormat);
    userStore.clear();
    userStore.setValue(QStringLiteral("Login/settingLogin"), QStringLiteral("shared-user"));
    if (!ownLogin.isEmpty())
        userStore.setValue(QStringLiteral("Login/0__login"), ownLogin);
    if (!perServerValue.isEmpty())
        userStore.setValue(QStringLiteral("Login/0__password"), perServerValue);
    if (!sharedValue.isEmpty())
        userStore.setValue(QStringLiteral("Login/settingPassword"), sharedValue);
    // Another entry's copy stays until that entry signs in.
    userStore.setValue(QStringLiteral("Login/1__login"), QStringLiteral("other"));
    userStore.setValue(QStringLiteral("Login/1__password"), QStringLiteral("b3RoZXI="));

    ModelServers model(m_settings.get(), m_userSettings.get());
    const QString addr = model.getAddrByIdx(0);
    MemoryCredentialStore credentials;
    credentials.writePassword(addr, QStringLiteral("kept-before"));
    credentials.setFailing(StoreState(store) == StoreState::Failing);
    CredentialStore *usedStore = StoreState(store) == StoreState::Missing ? nullptr : &credentials;
    QSignalSpy written(&credentials, &CredentialStore::sgnPasswordWritten);
    QSignalSpy deleted(&credentials, &CredentialStore::sgnPasswordDeleted);
    QTRY_COMPARE(written.count(), 1);
    written.clear();
    LogCapture log;

    QCOMPARE(model.earlierPassword(0), offered);
    const QString typed = offered.isEmpty() ? QStringLiteral("typed-pass") : offered;
    const QString writeAddr = model.keepPassword(usedStore, 0, typed, remember);

    QCOMPARE(writeAddr, remember && usedStore ? addr : QString());
    if (usedStore && remember) {
        QTRY_COMPARE(written.count(), 1);
        QCOMPARE(written.constFirst().at(0).toString(), addr);
        QCOMPARE(written.constFirst().at(1).toBool(), StoreState(store) == StoreState::Working);
    } else if (usedStore) {
        QTRY_COMPARE(deleted.count(), 1);
    }
    if (StoreState(store) == StoreState::Failing)
        QCOMPARE(credentials.getError(), QStringLiteral("Хранилище паролей недоступно"));
    QCOMPARE(credentials.storedPassword(addr), storedAfter);

    QCOMPARE(userStore.value(QStringLiteral("Login/0__password")).toString(), QString());
    QCOMPARE(userStore.value(QStringLiteral("Login/settingPassword")).toString(), QString());
    QCOMPARE(model.earlierPassword(0), QString());
    QCOMPARE(userStore.value(QStringLiteral("Login/1__password")).toString(), QStringLiteral("b3RoZXI="));
    QCOMPARE(model.earlierPassword(1), QStringLiteral("other"));
    QCOMPARE(userStore.value(QStringLiteral("Login/0__login")).toString(), ownLogin);

    QVERIFY(log.contains(QStringLiteral("keepPassword")));
    for (const QString &secret : {typed, perServerValue, sharedValue}) {
        if (!secret.isEmpty())
            QVERIFY2(!log.contains(secret), qPrintable(log.messages().join('\n')));
    }
}

void TestModelServers::loginSettings_fileOfTheFormReadsTheSame_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("logins");

    // Logins of the entries -1 (no server), 0 and 1.
    QTest::newRow("no file yet") << QByteArray() << false << 0 << QStringList {"", "", ""};
    QTest::newRow("after a sign-in on the second server")
        << kFormFileAfterSignIn << true << 1 << QStringList {"", "", "shop1@kassir"};
    QTest::newRow("an earlier version's shared login, for entries without their own")
        << QByteArray("[Login]\n0__login=own-user\nsettingLogin=veteran\nsettingPassword=plain-old\n") << false << 0
        << QStringList {"veteran", "own-user", "veteran"};
    QTest::newRow("no server chosen last time, remembering off")
        << QByteArray("[Login]\n0__login=kassir\nsettingLogin=\nsettingServersList=-1\nsettingStorePassword=false\n")
        << false << -1 << QStringList {"", "kassir", ""};
}

// A settings file written by the login form itself before reads back the same through the model.
void TestModelServers::loginSettings_fileOfTheFormReadsTheSame()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, remember);
    QFETCH(int, chosen);
    QFETCH(QStringList, logins);
    writeUserFile(file);

    ModelServers model(m_settings.get(), m_userSettings.get());
    QCOMPARE(model.rememberPasswordChosen(), remember);
    QCOMPARE(model.lastChosenIdx(), chosen);
    QCOMPARE(model.storedLogin(-1), logins.at(0));
    QCOMPARE(model.storedLogin(0), logins.at(1));
    QCOMPARE(model.storedLogin(1), logins.at(2));
    // Reading alone writes nothing.
    QCOMPARE(userFileText(), file);
}

void TestModelServers::storeSignIn_writesTheKeysTheFormWrote_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("idx");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<QByteArray>("after");

    // Only what the form must keep: no empty shared login of earlier versions.
    QTest::newRow("first sign-in, on the second server")
        << QByteArray() << 1 << "shop1@kassir" << true << false
        << QByteArray("[Login]\n1__login=shop1@kassir\nsettingServersList=1\nsettingStorePassword=true\n");
    QTest::newRow("the file of an earlier form: its keys stay as they were")
        << kFormFileAfterSignIn << 1 << "shop1@kassir" << true << false << kFormFileAfterSignIn;
    QTest::newRow("no server: no login of its own")
        << QByteArray() << -1 << "kassir" << false << false
        << QByteArray("[Login]\nsettingServersList=-1\nsettingStorePassword=false\n");
    QTest::newRow("another server next time: the other keys keep their values")
        << QByteArray("[Login]\n1__login=shop1@kassir\nsettingLogin=veteran\nsettingServersList=1\n"
                      "settingStorePassword=true\n")
        << 0 << "kassir" << false << false
        << QByteArray("[Login]\n0__login=kassir\n1__login=shop1@kassir\nsettingLogin=veteran\nsettingServersList=0\n"
                      "settingStorePassword=false\n");
    QTest::newRow("remembering switched off when the store fails")
        << QByteArray() << 0 << "kassir" << true << true
        << QByteArray("[Login]\n0__login=kassir\nsettingServersList=0\nsettingStorePassword=false\n");
}

// What the login form calls on OK writes the file as the form itself wrote it, and it reads back.
void TestModelServers::storeSignIn_writesTheKeysTheFormWrote()
{
    QFETCH(QByteArray, before);
    QFETCH(int, idx);
    QFETCH(QString, login);
    QFETCH(bool, remember);
    QFETCH(bool, storeFails);
    QFETCH(QByteArray, after);
    writeUserFile(before);

    ModelServers model(m_settings.get(), m_userSettings.get());
    model.storeSignIn(idx, login, remember);
    if (storeFails)
        model.setRememberPasswordChosen(false);
    QCOMPARE(userFileText(), after);

    ModelServers next(m_settings.get(), m_userSettings.get());
    QCOMPARE(next.rememberPasswordChosen(), remember && !storeFails);
    QCOMPARE(next.lastChosenIdx(), idx);
    if (idx >= 0)
        QCOMPARE(next.storedLogin(idx), login);
}

QTEST_GUILESS_MAIN(TestModelServers)
#include "tst_modelservers.moc"
