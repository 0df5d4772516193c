/*
 * Backs the login form's server list and what that form remembers. Names and addresses go to
 * m_settings under "Servers" as nameN/addrN pairs. Per-position logins, the chosen index and the
 * remember option go to the per-user store under "Login". Those keys follow list positions, so
 * adding and deleting servers drop or shift them to keep each login with its server. The choice
 * from rememberSelectedCredentials is held in members for the core to read, and keepPassword hands
 * the password to a CredentialStore while emptying the copies left in the settings file.
 */
#include "ModelServers.h"

#include "AddressTexts.h"
#include "AppInfo.h"
#include "CredentialStore.h"
#include "Locparams.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_Serv");
const QString kGroup = QStringLiteral("Servers");
// What the login form remembers lives in the per-user settings: the last login of each server (and,
// from older files, a password) under the server's position in the list, "<index>__login" and
// "<index>__password", beside the server chosen last and the remember option.
const QString kLoginGroup = QStringLiteral("Login");
const QString kChosenKey = QStringLiteral("settingServersList");
const QString kRememberKey = QStringLiteral("settingStorePassword");
// Earlier versions kept the login and the password of the last sign-in in shared keys, as typed.
const QString kSharedLoginKey = QStringLiteral("settingLogin");
const QString kSharedPasswordKey = QStringLiteral("settingPassword");
const QLatin1String kLoginSuffix("__login");
const QLatin1String kPasswordSuffix("__password");
// Lets moveLoginKeysUp shift both kinds of per-server key in one loop.
const QLatin1String kPerServerSuffixes[] = {kLoginSuffix, kPasswordSuffix};

QString perServerKey(int idx, QLatin1String suffix)
{
    // For example, perServerKey(3, "__login") gives "3__login".
    return QString::number(idx) + suffix;
}

} // namespace

ModelServers::ModelServers()
    : ModelServers(Locparams::instance()->settings(), nullptr)
{
}

ModelServers::ModelServers(QSettings *settings, QSettings *userSettings)
    : m_settings(settings)
    , m_userSettings(userSettings)
    , m_currentUser(QJsonObject())
{
    // With no user settings given, a default QSettings is created and owned here; it uses the
    // application's organization and name.
    if (!m_userSettings) {
        m_ownUserSettings = std::make_unique<QSettings>();
        m_userSettings = m_ownUserSettings.get();
    }
    clearSelectedCredentials();
    loadData();
    // The defaults are written only when nothing usable was loaded.
    if (m_servers.isEmpty()) {
        initDefaultServersList();
        saveData();
    }
    logDebug(kLogTag, this, QStringLiteral("ModelServers"));
}

ModelServers::~ModelServers() = default;

int ModelServers::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_servers.size());
}

QVariant ModelServers::data(const QModelIndex &index, int role) const
{
    // Every role yields the name; roleNames exposes only the display role, as "text".
    Q_UNUSED(role)
    if (!index.isValid() || !isValidIndex(index.row()))
        return {};
    return m_servers.at(index.row()).name;
}

QHash<int, QByteArray> ModelServers::roleNames() const
{
    return {{Qt::DisplayRole, QByteArrayLiteral("text")}};
}

void ModelServers::refresh()
{
    logDebug(kLogTag, this, QStringLiteral("refresh"));
    // An empty reset makes attached views read every row again.
    beginResetModel();
    endResetModel();
}

Vorel::User ModelServers::getCurrentUser()
{
    return Vorel::User(m_currentUser.toJson(false));
}

void ModelServers::loadData()
{
    beginResetModel();
    m_servers.clear();
    m_settings->beginGroup(kGroup);
    // A pair missing either field is skipped, so later entries close the gap: pairs at 0 and 2
    // load as rows 0 and 1.
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString name = m_settings->value(QStringLiteral("name%1").arg(i)).toString();
        const QString addr = m_settings->value(QStringLiteral("addr%1").arg(i)).toString();
        if (!name.isEmpty() && !addr.isEmpty())
            m_servers.append({name, addr});
    }
    m_settings->endGroup();
    logDebug(kLogTag, this, QStringLiteral("loadData loaded cnt:%1").arg(m_servers.size()));
    endResetModel();
}

void ModelServers::saveData()
{
    logDebug(kLogTag, this, QStringLiteral("saveData"));
    m_settings->beginGroup(kGroup);
    m_settings->clear();
    for (int i = 0; i < m_servers.size(); ++i) {
        m_settings->setValue(QStringLiteral("name%1").arg(i), m_servers.at(i).name);
        m_settings->setValue(QStringLiteral("addr%1").arg(i), m_servers.at(i).addr);
    }
    m_settings->endGroup();
    m_settings->sync();
}

void ModelServers::initDefaultServersList()
{
    logDebug(kLogTag, this, QStringLiteral("initDefaultServersList"));
    m_servers.clear();
    m_servers.append({QStringLiteral("CS-локальный"), QStringLiteral("http://127.0.0.1:3332")});
    m_servers.append({QStringLiteral("RS-облачный"), AppInfo::kCloudServerAddress});
    m_settings->sync();
}

void ModelServers::addNewServer(QString name, QString addr)
{
    logDebug(kLogTag, this, QStringLiteral("addNewServer name:%1 addr:%2").arg(name, Vorel::displayAddress(addr)));
    if (name.isEmpty() || addr.isEmpty())
        return;
    // A new server starts without a login: nothing left at its position may belong to another.
    forgetLoginKeysFrom(int(m_servers.size()));
    // With three entries, keys from "3__" on are removed, and then the new entry takes position 3.
    m_servers.append({name, addr});
    saveData();
    refresh();
}

void ModelServers::updateServerByIdx(int idx, QString name, QString addr)
{
    if (!isValidIndex(idx))
        return;
    // The entry keeps its position, so its login keys stay with it even when the address changes.
    m_servers[idx] = {name, addr};
    saveData();
    refresh();
}

void ModelServers::deleteServerByIdx(int idx)
{
    logDebug(kLogTag, this, QStringLiteral("deleteServerByIdx %1").arg(idx));
    if (!isValidIndex(idx))
        return;
    const int countBefore = int(m_servers.size());
    m_servers.removeAt(idx);
    saveData();
    // countBefore is passed because the list is already one shorter here.
    moveLoginKeysUp(idx, countBefore);
    refresh();
}

// The entries below a deleted one move up a place; their logins move with them, so each server
// keeps its own login and no key is left for a server that is gone. The remembered choice follows
// its server the same way.
void ModelServers::moveLoginKeysUp(int removedIdx, int countBefore)
{
    m_userSettings->beginGroup(kLoginGroup);
    // Deleting entry 1 of 4 copies the keys of 2 to 1 and of 3 to 2; a missing source key removes
    // the target, so no value from the deleted server stays behind.
    for (int i = removedIdx; i < countBefore - 1; ++i) {
        for (const QLatin1String suffix : kPerServerSuffixes) {
            const QString next = perServerKey(i + 1, suffix);
            if (m_userSettings->contains(next))
                m_userSettings->setValue(perServerKey(i, suffix), m_userSettings->value(next));
            else
                m_userSettings->remove(perServerKey(i, suffix));
        }
    }
    // A choice below the deleted entry moves up with it: chosen 3 becomes 2 after deleting 1. A
    // choice equal to the deleted index is left unchanged.
    const int chosen = m_userSettings->value(kChosenKey, 0).toInt();
    if (chosen > removedIdx)
        m_userSettings->setValue(kChosenKey, chosen - 1);
    m_userSettings->endGroup();
    // Drops the last position's keys, now copied up. This is called after endGroup because
    // forgetLoginKeysFrom opens the group itself.
    forgetLoginKeysFrom(countBefore - 1);
}

void ModelServers::forgetLoginKeysFrom(int idx)
{
    m_userSettings->beginGroup(kLoginGroup);
    for (const QString &key : m_userSettings->childKeys()) {
        const int sep = key.indexOf(QLatin1String("__"));
        bool isNumber = false;
        // Only keys with a number before "__" count. "settingLogin" has no "__" and a key starting
        // with "__" has sep 0, so both are kept; with idx 10, "12__password" is removed.
        const int keyIdx = sep > 0 ? key.left(sep).toInt(&isNumber) : -1;
        if (isNumber && keyIdx >= idx)
            m_userSettings->remove(key);
    }
    m_userSettings->endGroup();
    m_userSettings->sync();
}

void ModelServers::rememberSelectedCredentials(int idx, QString login, QString password)
{
    m_refusalText.clear();
    // Whitespace is ignored only for this check; the login is stored untrimmed.
    if (login.trimmed().isEmpty()) {
        logWarning(kLogTag, this, QStringLiteral("rememberSelectedCredentials empty login"));
        m_refusalText = QStringLiteral("Не указан логин пользователя.");
        return;
    }
    QString domain;
    QString user = login;
    if (login.contains(QLatin1Char('@'))) {
        // Keeping empty parts makes "a@@b" three parts and refused. "@user" is accepted with an
        // empty domain.
        const QStringList parts = login.split(QLatin1Char('@'), Qt::KeepEmptyParts);
        if (parts.size() != 2) {
            logWarning(
                kLogTag, this, QStringLiteral("rememberSelectedCredentials incorrect format of login [%1]").arg(login));
            m_refusalText
                = QStringLiteral("Неверный формат логина: %1\nОжидается «пользователь» или «домен@пользователь».")
                      .arg(login);
            return;
        }
        domain = parts.at(0);
        user = parts.at(1);
    }
    // The index is checked after the login, so a malformed login is reported first. On refusal
    // nothing is stored and m_selected keeps its value.
    if (!isValidIndex(idx)) {
        logWarning(kLogTag, this, QStringLiteral("rememberSelectedCredentials incorrect index [%1]").arg(idx));
        m_refusalText = QStringLiteral("Не выбран сервер для входа.");
        return;
    }

    m_serverAddr = m_servers.at(idx).addr;
    m_serverName = m_servers.at(idx).name;
    m_login = login;
    m_user = user;
    m_domain = domain;
    m_password = password;
    // isSelected is what the login loop checks to tell a choice from a form closed without one.
    m_selected = true;
    logDebug(kLogTag, this,
        QStringLiteral("rememberSelectedCredentials [%1] [%2] [%3]")
            .arg(m_serverName, Vorel::displayAddress(m_serverAddr), m_login));
}

void ModelServers::clearSelectedCredentials()
{
    logDebug(kLogTag, this, QStringLiteral("clearSelectedCredentials"));
    m_serverName.clear();
    m_serverAddr.clear();
    m_login.clear();
    m_password.clear();
    m_refusalText.clear();
    m_selected = false;
}

QString ModelServers::getAddrByIdx(int idx)
{
    return isValidIndex(idx) ? m_servers.at(idx).addr : QString();
}

QString ModelServers::earlierPassword(int idx) const
{
    // The entry counts as having its own login only if "<idx>__login" is non-empty. Otherwise the
    // shared password is returned as stored, without decoding.
    const bool ownLogin = idx >= 0 && !loginSetting(perServerKey(idx, kLoginSuffix)).toString().isEmpty();
    if (!ownLogin)
        return loginSetting(kSharedPasswordKey).toString();
    // Characters outside the Base64 alphabet are skipped and the bytes read as UTF-8, as the login
    // form of those versions decoded them.
    const QByteArray encoded = loginSetting(perServerKey(idx, kPasswordSuffix)).toString().toUtf8();
    return QString::fromUtf8(QByteArray::fromBase64(encoded));
}

QString ModelServers::keepPassword(CredentialStore *store, int idx, QString password, bool remember)
{
    const QString addr = getAddrByIdx(idx);
    logDebug(kLogTag, this,
        QStringLiteral("keepPassword idx:%1 addr:%2 remember:%3 store:%4")
            .arg(QString::number(idx), Vorel::displayAddress(addr), remember ? "1" : "0", store ? "1" : "0"));
    // The delete request is sent only with remember off; with it on, the write below replaces the
    // stored password.
    if (!addr.isEmpty() && store && !remember)
        store->deletePassword(addr);
    // The file copies go even when the store then fails: no password stays readable on disk.
    wipeEarlierPasswords(idx);
    // An empty return means nothing was written: for example, idx -1 gives an empty address.
    if (!remember || addr.isEmpty() || !store)
        return {};
    store->writePassword(addr, password);
    return addr;
}

void ModelServers::wipeEarlierPasswords(int idx)
{
    m_userSettings->beginGroup(kLoginGroup);
    const QString perServer = perServerKey(idx, kPasswordSuffix);
    // Only a non-empty copy is rewritten, so an absent key is not created. The key stays with an
    // empty value, which earlierPassword reads as no password.
    if (!m_userSettings->value(perServer).toString().isEmpty())
        m_userSettings->setValue(perServer, QString());
    if (!m_userSettings->value(kSharedPasswordKey).toString().isEmpty())
        m_userSettings->setValue(kSharedPasswordKey, QString());
    m_userSettings->endGroup();
    m_userSettings->sync();
}

QVariant ModelServers::loginSetting(const QString &key, const QVariant &fallback) const
{
    // The "Login/<key>" path reads the same key that beginGroup(kLoginGroup) writes.
    return m_userSettings->value(kLoginGroup + QLatin1Char('/') + key, fallback);
}

bool ModelServers::rememberPasswordChosen() const
{
    // The false fallback leaves the option off until it is first chosen.
    return loginSetting(kRememberKey, false).toBool();
}

void ModelServers::setRememberPasswordChosen(bool remember)
{
    logDebug(kLogTag, this, QStringLiteral("setRememberPasswordChosen %1").arg(remember ? "1" : "0"));
    m_userSettings->beginGroup(kLoginGroup);
    m_userSettings->setValue(kRememberKey, remember);
    m_userSettings->endGroup();
    m_userSettings->sync();
}

int ModelServers::lastChosenIdx() const
{
    // The stored value is not checked against the list, so callers must check it before using it
    // as a row.
    return loginSetting(kChosenKey, 0).toInt();
}

QString ModelServers::storedLogin(int idx) const
{
    const QString own = idx >= 0 ? loginSetting(perServerKey(idx, kLoginSuffix)).toString() : QString();
    // The entry's own login wins; an empty one falls back to the shared "settingLogin" in the
    // Login group.
    return own.isEmpty() ? loginSetting(kSharedLoginKey).toString() : own;
}

void ModelServers::storeSignIn(int idx, QString login, bool rememberPassword)
{
    logDebug(kLogTag, this,
        QStringLiteral("storeSignIn idx:%1 remember:%2").arg(QString::number(idx), rememberPassword ? "1" : "0"));
    m_userSettings->beginGroup(kLoginGroup);
    m_userSettings->setValue(kRememberKey, rememberPassword);
    // The index is stored even when it is -1, so lastChosenIdx can return -1.
    m_userSettings->setValue(kChosenKey, idx);
    // The shared login of earlier versions is only read: a sign-in keeps its login under its server.
    if (idx >= 0)
        m_userSettings->setValue(perServerKey(idx, kLoginSuffix), login);
    m_userSettings->endGroup();
    m_userSettings->sync();
}
