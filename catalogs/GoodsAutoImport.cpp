#include "GoodsAutoImport.h"

#include "Dao.h"
#include "GoodsFileReader.h"
#include "ModelGoods.h"
#include "voreldebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {
const QString kLogTag = QStringLiteral("Model_Goods");

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

/** Whether anyone but the owner may write there. Windows reports no such rights through Qt: never. */
bool writableByOthers(const QFileInfo &info, QFile::Permissions others)
{
#ifdef Q_OS_WIN
    Q_UNUSED(info);
    Q_UNUSED(others);
    return false;
#else
    return (info.permissions() & others) != QFile::Permissions();
#endif
}
} // namespace

GoodsAutoImport::GoodsAutoImport(ModelGoods *goods, Dao *dao)
    : QObject(nullptr)
    , m_goods(goods)
    , m_dao(dao)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GoodsAutoImport::onTimer);
}

GoodsAutoImport::~GoodsAutoImport() = default;

bool GoodsAutoImport::start(const QString &folder)
{
    m_folder = QDir::toNativeSeparators(QDir(folder).absolutePath());
    QDir dir(m_folder);
    if (!dir.exists() && dir.mkpath(QStringLiteral("."))) {
        // Whoever can write here can put goods into the catalog.
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!dir.exists()) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport unable init folder: ") + m_folder);
        return false;
    }
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport initialized: ") + m_folder);
    m_timer.start();
    return true;
}

void GoodsAutoImport::onTimer()
{
    // A tick that finds another import or a server request under way waits for the next one.
    if (m_running || m_goods->importRunning() || m_dao->storageBusy())
        return;
    QScopedValueRollback<bool> running(m_running, true);
    if (!folderIsPrivate())
        return;
    importFile(QStringLiteral("goods.csv"), QStringLiteral("CSV"));
    importFile(QStringLiteral("goods.json"), QStringLiteral("JSON"));
}

bool GoodsAutoImport::folderIsPrivate()
{
    // Whoever writes into the folder sets prices: a folder others may write into is not read.
    if (!writableByOthers(QFileInfo(m_folder), QFile::WriteGroup | QFile::WriteOther)) {
        m_folderWarned = false;
        return true;
    }
    if (!m_folderWarned) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - folder writable by others, not read: ") + m_folder);
        m_folderWarned = true;
    }
    return false;
}

void GoodsAutoImport::warnOnce(const QString &fileName, const QString &text)
{
    if (m_warned.contains(fileName))
        return;
    m_warned.insert(fileName);
    logWarning(kLogTag, m_goods, text);
}

bool GoodsAutoImport::isReady(const QString &fileName, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        m_seen.remove(fileName);
        m_warned.remove(fileName);
        return false;
    }
    if (!info.isFile() || info.isSymLink()) {
        m_seen.remove(fileName);
        warnOnce(fileName, QStringLiteral("AutoImport - not a regular file, left alone: ") + path);
        return false;
    }
    if (writableByOthers(info, QFile::WriteOther)) {
        m_seen.remove(fileName);
        warnOnce(fileName, QStringLiteral("AutoImport - file writable by others, left alone: ") + path);
        return false;
    }
    m_warned.remove(fileName);
    // A file still being written changes between two ticks; it is read once it stays as it was.
    const Look now {info.size(), info.lastModified()};
    const auto seen = m_seen.constFind(fileName);
    if (seen == m_seen.constEnd() || !(*seen == now)) {
        m_seen.insert(fileName, now);
        logDebug(kLogTag, m_goods, QStringLiteral("AutoImport - file seen, read when unchanged: ") + path);
        return false;
    }
    m_seen.remove(fileName);
    return true;
}

void GoodsAutoImport::importFile(const QString &fileName, const QString &kind)
{
    const QString path = QDir(m_folder).filePath(fileName);
    if (!isReady(fileName, path))
        return;
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport - detected %1 file %2").arg(kind, path));

    // Read under a name of its own: a file dropped while this one is saved waits for its own turn,
    // and only this very file is removed or kept afterwards.
    const QString taken = QStringLiteral("%1.importing-%2").arg(path, stamp());
    if (!QFile::rename(path, taken)) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - file not taken, left for later: ") + path);
        return;
    }

    // Barcodes are matched against the whole catalog, whatever the goods tab shows.
    const auto leaveForLater = [&](const QString &what, const QString &error) {
        logWarning(kLogTag, m_goods, what + QStringLiteral(", file left for later: ") + error);
        // Back under its name for a later tick, unless another file took the name meanwhile.
        if (!QFile::rename(taken, path))
            keepFailed(taken, fileName);
    };
    const DaoResult<QList<Vorel::Goods>> known = m_dao->getGoods(QString(), QString(), 0, 0, {}, {});
    if (!known.ok()) {
        leaveForLater(QStringLiteral("AutoImport - goods not read"), known.error);
        return;
    }
    GoodsReading reading = kind == QLatin1String("CSV") ? GoodsFileReader::readCsv(taken, known.value)
                                                        : GoodsFileReader::readJson(taken, known.value);
    // Ids of deleted goods are asked of the server: the catalog above holds none of them.
    const QString notChecked = GoodsFileReader::refuseDeleted(&reading, m_dao);
    if (!notChecked.isEmpty()) {
        leaveForLater(QStringLiteral("AutoImport - deleted goods not checked"), notChecked);
        return;
    }
    if (!reading.messages.isEmpty()) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - loaded with error ") + reading.messages);
        keepFailed(taken, fileName);
        return;
    }
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport - success loaded"));
    if (!m_goods->saveImported(&reading.ready, false)) {
        keepFailed(taken, fileName);
        return;
    }
    QFile::remove(taken);
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport - file removed"));
}

void GoodsAutoImport::keepFailed(const QString &path, const QString &fileName)
{
    const QString kept = QDir(m_folder).filePath(QStringLiteral("%1.failed-%2").arg(fileName, stamp()));
    if (QFile::rename(path, kept)) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - bad file kept as ") + kept);
    } else {
        // A file that cannot be moved aside would be read again every ten seconds.
        QFile::remove(path);
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - bad file removed"));
    }
}
