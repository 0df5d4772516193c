// The updater's configuration file "VorelUpdater.conf", read as at start-up, then written back with
// its "current" object and read again.
//
// Properties: each step that fails says why and each that succeeds leaves no error; the address shown
// in logs and messages carries no password; what the updater writes reads back the same.

#include "AddressTexts.h"
#include "FuzzSupport.h"
#include "UpdaterConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

void checkStep(bool ok, const UpdaterConfig &config, const char *step)
{
    if (ok == !config.m_error.isEmpty())
        VrFuzz::fail(step, QStringLiteral("the result and the error text disagree: ") + config.m_error);
}

qsizetype authorityEnd(const QString &address, qsizetype start)
{
    qsizetype hostEnd = start;
    while (hostEnd < address.size() && !QStringLiteral("/?#").contains(address.at(hostEnd)))
        ++hostEnd;
    return hostEnd;
}

// Where the authority of an address marked as such begins, as the masker takes it: after "<scheme>://" or a
// leading "//"; -1 when neither begins the address.
qsizetype markedAuthorityStart(const QString &address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QRegularExpressionMatch match = scheme.match(address);
    if (match.hasMatch())
        return match.capturedLength();
    return address.startsWith(QLatin1String("//")) ? 2 : -1;
}

// No password a reader may see in the address survives in what is shown of it: neither the one Qt
// reads nor one that a person reads, which begins after a ':' before the first '/', '?' or '#' and
// ends at any '@' after it (Qt reads "upd:12#secret@host" as host "upd", port 12 and a fragment, and
// "upd:Pw/@host" as host "upd"). What stands before and after the user name and password is shown, and the "***" put
// in their place: where these repeat the text of a password ("a://u://***@h" shows "a://***@h"), the text stays.
void checkShownAddress(const QString &address, const QString &shown)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.password().isEmpty() && !QUrl(shown, QUrl::TolerantMode).password().isEmpty())
        VrFuzz::fail("the shown address keeps the password Qt reads", shown);
    // Without a mark the authority begins after a "://" of no scheme, or at the start; a "://" after a leading
    // "//" ("//upd:pw@://host/") stands in the password.
    const qsizetype marked = markedAuthorityStart(address);
    const qsizetype unmarked = address.indexOf(QLatin1String("://"));
    const qsizetype start = marked >= 0 ? marked : (unmarked >= 0 ? unmarked + 3 : 0);
    const qsizetype hostEnd = authorityEnd(address, start);
    const qsizetype colon = address.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon >= hostEnd || address.at(start) == QLatin1Char('['))
        return;
    const QString shownPart = address.left(start) + QStringLiteral("***")
        + address.mid(qMax<qsizetype>(start, address.lastIndexOf(QLatin1Char('@'))));
    for (qsizetype at = address.indexOf(QLatin1Char('@'), colon); at >= 0;
         at = address.indexOf(QLatin1Char('@'), at + 1)) {
        const QString password = address.mid(colon, at + 1 - colon);
        if (password.size() > 2 && shown.count(password) > shownPart.count(password))
            VrFuzz::fail("the shown address keeps a password", shown);
    }
}

// After "<scheme>://" or a leading "//" a person reads all up to the last '@' as a user name and password,
// whichever '#', '?' or '/' stands in them: none of it is shown, and all after them is.
void checkShownUserPart(const QString &address, const QString &shown)
{
    const qsizetype start = markedAuthorityStart(address);
    if (start < 0)
        return;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString expected = at < start ? address : address.left(start) + QStringLiteral("***") + address.mid(at);
    if (shown != expected)
        VrFuzz::fail("the shown address keeps a part of its user name or password, or not its host", shown);
}

// An address the program takes goes where its shown form says: the request without its user name and
// password is the one the shown address makes, so that no piece of the password goes into the path, the
// query or the fragment.
void checkTakenAddress(const QString &address)
{
    if (!Vorel::isReadAsWritten(address))
        return;
    const QString sent = QUrl(address, QUrl::TolerantMode).adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
    const QString shown = QUrl(Vorel::displayAddress(address), QUrl::TolerantMode)
                              .adjusted(QUrl::RemoveUserInfo)
                              .toString(QUrl::FullyEncoded);
    if (sent != shown)
        VrFuzz::fail("a taken address goes elsewhere than its shown form says", sent + QLatin1Char('\n') + shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    static const QString folder = QFileInfo(VrFuzz::writeInput(QStringLiteral("updater/.keep"), QByteArray())).path();
    UpdaterConfig config(folder);
    {
        QFile file(config.filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            VrFuzz::fail("cannot write the configuration file", config.filePath());
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    const bool read = config.read();
    checkStep(read, config, "read()");
    if (!read)
        return 0;
    checkStep(config.checkRequired(), config, "checkRequired()");
    config.readCurrent();

    const QString address = config.m_config.value(QStringLiteral("UpdateServerAddr")).toString();
    checkShownAddress(address, Vorel::displayAddress(address));
    checkShownUserPart(address, Vorel::displayAddress(address));
    checkTakenAddress(address);
    // The same address in a text of the network library, where it ends at a blank.
    static const QRegularExpression oneAddress(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://\\S*$"));
    if (oneAddress.match(address).hasMatch())
        checkShownAddress(address,
            Vorel::maskAddresses(QStringLiteral("Error transferring %1 - server replied: Not Found").arg(address)));

    const bool written = config.write();
    checkStep(written, config, "write()");
    if (!written)
        return 0;
    UpdaterConfig again(folder);
    if (!again.read())
        VrFuzz::fail("the written file does not read", again.m_error);
    again.readCurrent();
    if (again.m_config != config.m_config)
        VrFuzz::fail("the written file reads back otherwise",
            QString::fromUtf8(QJsonDocument(config.m_config).toJson()) + QStringLiteral("\n---\n")
                + QString::fromUtf8(QJsonDocument(again.m_config).toJson()));
    const bool sizeKept
        = config.m_currentInstallerMd5.isEmpty() || again.m_currentInstallerSize == config.m_currentInstallerSize;
    if (again.m_currentInstaller != config.m_currentInstaller || again.m_attempts != config.m_attempts
        || again.m_currentInstallerMd5 != config.m_currentInstallerMd5 || !sizeKept)
        VrFuzz::fail("the current installer reads back otherwise", again.m_currentInstaller);
    return 0;
}
