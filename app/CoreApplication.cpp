#include "CoreApplication.h"

#include "AppInfo.h"
#include "CredentialStore.h"
#include "Dao.h"
#include "Goods.h"
#include "GoodsAutoImport.h"
#include "KeychainCredentialStore.h"
#include "MainHelper.h"
#include "ModelGoods.h"
#include "ModelPredCheck.h"
#include "ModelServers.h"
#include "ModelWhDocuments.h"
#include "PrintHelper.h"
#include "QmlBase.h"
#include "QtTranslations.h"
#include "RecordTypes.h"
#include "Scaner.h"
#include "ScreenModels.h"
#include "Storage.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTimer>

namespace {
const QString kLogTag = QStringLiteral("COREAPP");
constexpr int kGracePeriodMs = 1000;
constexpr int kClipboardDelayMs = 50;

QString domainPart(const QString &login)
{
    const int at = login.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : login.left(at);
}

QString userPart(const QString &login)
{
    const int at = login.indexOf(QLatin1Char('@'));
    return at < 0 ? login : login.mid(at + 1);
}

/** Why the record found for the signed-in user gives that user no rights; empty when it is whole. */
QString signedInUserFault(const std::optional<QJsonObject> &found, const QString &userId)
{
    // A server that takes the sign-in may still answer without the user's record (a record of no user gets an
    // Id of its own): that user is as unknown as one whose read failed.
    if (!found || Vorel::User(*found).id() != userId)
        return QStringLiteral("сервер ответил без записи этого пользователя");
    // The rights are the role bits: a role written otherwise than as a whole number is not read as "no role".
    const QJsonValue role = found->value(Vorel::User::kRoleFlag);
    if (role.isUndefined())
        return QStringLiteral("в записи пользователя на сервере нет роли (RoleFlag)");
    if (role.toInt(0) != role.toInt(1))
        return QStringLiteral("роль пользователя на сервере (RoleFlag) записана не целым числом");
    if (Vorel::User(*found).deleted())
        return QStringLiteral("пользователь удалён на сервере");
    return QString();
}
} // namespace

CoreApplication::CoreApplication()
    : QObject(nullptr)
    , m_settings(nullptr)
{
    QCoreApplication::setApplicationName(AppInfo::kAppName);
    QCoreApplication::setApplicationVersion(AppInfo::kAppVersion);
    QCoreApplication::setOrganizationDomain(AppInfo::kCompanyDomain);
    QCoreApplication::setOrganizationName(AppInfo::kCompanyName);
}

CoreApplication::~CoreApplication() = default;

void CoreApplication::loadTranslation()
{
#ifdef Q_OS_WIN
    const QString folder = QStringLiteral("translations");
#else
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
    // Kept for the whole run; a catalog that is missing leaves those texts in English.
    const QStringList failed = QtTranslations::install(folder, this);
    if (!failed.isEmpty())
        logWarning(
            kLogTag, nullptr, QStringLiteral("translations load fail: %1").arg(failed.join(QStringLiteral(", "))));
}

bool CoreApplication::init(QmlBase *qmlBase, MainHelper *mainHelper)
{
    m_qmlBase = qmlBase;
    m_mainHelper = mainHelper;

    Vorel::registerRecordTypes();
    // Dates of files and screens read alike on every machine, whatever language its system speaks.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    loadTranslation();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    initLogs(Vorel::getDataFolder());
    installMessageHandler();

    logInfo(kLogTag, nullptr, QString(78, QLatin1Char('-')));
    logInfo(kLogTag, nullptr,
        QStringLiteral("Application started from %1")
            .arg(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
    logInfo(
        kLogTag, nullptr, QStringLiteral("%1 %2 %3").arg(AppInfo::kAppName, AppInfo::kAppVersion, AppInfo::kBuildDate));

    if (!m_settings.load()) {
        m_errorText = m_settings.errorText;
        logInfo(kLogTag, nullptr, m_errorText);
    }

    const QJsonObject root = m_settings.getSection(QString());
    setDebugLevel(root.value(QStringLiteral("Debug")).toBool(false));
    if (root.value(QStringLiteral("WarnFilter")).toBool(true))
        installDebugMessagesFilter(MainHelper::warnFilterList());

    logInfo(kLogTag, nullptr, QStringLiteral("Init - done."));
    return true;
}

void CoreApplication::registerContextProperties()
{
    m_qmlBase->registerContext(QStringLiteral("coreApplication"), this);

    m_printHelper = new PrintHelper();
    m_qmlBase->registerContext(QStringLiteral("print_helper"), m_printHelper);

    m_scanner = new Scaner();
    m_qmlBase->registerContext(QStringLiteral("plgScaner"), m_scanner);

    m_modelServers = new ModelServers();
    m_qmlBase->registerContext(QStringLiteral("modelServers"), m_modelServers);

    // Remembered passwords of the login form live in the platform's credential store.
    if (!m_credentialStore)
        m_credentialStore = new KeychainCredentialStore();
    m_qmlBase->registerContext(QStringLiteral("credentialStore"), m_credentialStore);

    m_storage = new Storage(m_settings.getSection(QStringLiteral("Storage")));
    m_dao = new Dao(m_storage);
    m_screenModels = new ScreenModels(
        m_dao, [this](const QString &name, QObject *model) { m_qmlBase->registerContext(name, model); });
}

void CoreApplication::connectSignals()
{
    m_screenModels->connectSignals(m_mainHelper);
    connect(m_screenModels->predChecks(), &ModelPredCheck::sgnGetCurrentUser, m_modelServers,
        &ModelServers::getCurrentUser);
    connect(m_screenModels->whDocuments(), &ModelWhDocuments::sgnGetCurrentUser, m_modelServers,
        &ModelServers::getCurrentUser);
}

bool CoreApplication::startScanner()
{
    if (m_scanner->initCommScanner(m_settings.getSection(QStringLiteral("Scaner"))))
        return true;
    m_errorText = m_scanner->getErrorText();
    return false;
}

bool CoreApplication::login()
{
    if (!m_storage->connectToServer(m_modelServers->selectedServerAddr())) {
        m_errorText = m_storage->errorText;
        return false;
    }

    const QString typed = m_modelServers->login();
    const QString loginName = m_storage->serverKind == ServerKindRetail ? typed : userPart(typed);
    m_storage->domain = domainPart(typed);

    const StorageResult result = m_storage->auth(loginName, m_modelServers->password());
    if (result.failed) {
        m_errorText = QStringLiteral("Ошибка логина к серверу:\n%1").arg(result.message);
        return false;
    }
    return true;
}

bool CoreApplication::afterLogin()
{
    m_errorText.clear();
    Vorel::retailServerMode = m_storage->serverKind == ServerKindRetail;
    // A user the server cannot give is an empty one, without any role: nothing is allowed then.
    const QString userId = userPart(m_modelServers->login());
    DaoResult<Vorel::User> user;
    const DaoResult<std::optional<QJsonObject>> found = m_dao->getUserObjectById(userId);
    user.error = found.ok() ? signedInUserFault(found.value, userId) : found.error;
    if (user.ok())
        user.value = Vorel::User(*found.value);
    m_modelServers->setCurrentUser(user.value);
    if (!user.ok()) {
        // The operator learns why the program has none of the user's rights, rather than meeting a nameless user.
        m_errorText = QStringLiteral("Не удалось прочитать с сервера данные пользователя «%1»:\n%2\n\n"
                                     "Программа открыта без прав пользователя: разделы администратора недоступны, "
                                     "загрузка товаров из папки обмена не запущена. Войдите в программу заново.")
                          .arg(userId, user.error);
        logWarning(kLogTag, nullptr, QStringLiteral("afterLogin user not read: %1").arg(user.error));
    }
    // The watched folder imports goods as the goods tab does, which only an administrator may.
    if (isAdmin())
        m_screenModels->goods()->initAutoImport();
    else if (!user.ok())
        logInfo(kLogTag, nullptr, QStringLiteral("AutoImport not started: the user's record was not read"));
    else
        logInfo(kLogTag, nullptr, QStringLiteral("AutoImport not started: the user is no administrator"));
    m_dao->startPing();
    return user.ok();
}

void CoreApplication::requestExit()
{
    GoodsAutoImport *watch = m_screenModels ? m_screenModels->goods()->autoImport() : nullptr;
    if (!watch || !watch->isImporting()) {
        emit sgnExitAllowed();
        return;
    }
    logInfo(kLogTag, nullptr, QStringLiteral("exit asked during a goods import, stopping it"));
    connect(watch, &GoodsAutoImport::sgnStopped, this, &CoreApplication::sgnExitAllowed, Qt::SingleShotConnection);
    watch->stop();
}

void CoreApplication::finish()
{
    if (m_screenModels && m_screenModels->goods()->autoImport())
        m_screenModels->goods()->autoImport()->stop();
    logDebug(kLogTag, nullptr, QStringLiteral("----done----"));
    m_finishing = true;
    if (m_dao)
        m_dao->stopPing();
    QTimer::singleShot(kGracePeriodMs, this, [this] { m_finishing = false; });
    // Deferred deletions and events already posted go at once; only an answer still awaited (a
    // keep-alive) is waited for, up to the grace period, asleep until something happens.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (m_finishing && m_dao && m_dao->answerAwaited())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (m_scanner)
        m_scanner->finitCommScanner();
    uninstallMessageHandler();
}

QString CoreApplication::getUserName()
{
    return m_modelServers->getCurrentUser().name();
}

QString CoreApplication::getDomainName()
{
    return m_storage->domain;
}

QString CoreApplication::getUserRoles()
{
    return m_modelServers->getCurrentUser().rolesText(true);
}

QString CoreApplication::getServerName()
{
    return QStringLiteral("%1 (%2)").arg(m_modelServers->selectedServerName(), m_storage->serverKindText);
}

QString CoreApplication::getServerKind()
{
    return m_storage->serverKindText;
}

bool CoreApplication::isRetailServer()
{
    return m_storage && m_storage->serverKind == ServerKindRetail;
}

bool CoreApplication::isAdmin()
{
    return m_modelServers && m_modelServers->getCurrentUser().isAdmin();
}

QString CoreApplication::getFirmName()
{
    m_lastError.clear();
    const DaoResult<QString> name = m_dao->getFirmName();
    // An empty name is also what a server without one answers: only the error tells them apart.
    if (!name.ok()) {
        m_lastError = QStringLiteral("Не удалось прочитать наименование предприятия:\n%1").arg(name.error);
        logWarning(kLogTag, nullptr, QStringLiteral("getFirmName error:%1").arg(name.error));
    }
    return name.value;
}

bool CoreApplication::setFirmName(QString value)
{
    m_lastError.clear();
    // A blank name would wipe the firm's name on every printed document.
    if (value.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("Наименование предприятия не может быть пустым");
        logWarning(kLogTag, nullptr, QStringLiteral("setFirmName blank name refused"));
        return false;
    }
    const StorageResult saved = m_dao->saveFirmName(value);
    if (saved.failed) {
        m_lastError = QStringLiteral("Наименование предприятия не сохранено:\n%1").arg(saved.message);
        return false;
    }
    return true;
}

QString CoreApplication::getError()
{
    return m_lastError;
}

void CoreApplication::saveToClipboard(QString value)
{
    if (value.isEmpty())
        return;
    QTimer::singleShot(
        kClipboardDelayMs, this, [value] { QGuiApplication::clipboard()->setText(value, QClipboard::Clipboard); });
}
