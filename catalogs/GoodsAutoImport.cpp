#include "GoodsAutoImport.h"

#include "Dao.h"
#include "GoodsFileReader.h"
#include "ModelGoods.h"
#include "voreldebug.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {
const QString kLogTag = QStringLiteral("Model_Goods");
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
    if (m_running || m_goods->importRunning() || (m_dao->storage && m_dao->storage->busy))
        return;
    QScopedValueRollback<bool> running(m_running, true);
    importFile(QStringLiteral("goods.csv"), QStringLiteral("CSV"));
    importFile(QStringLiteral("goods.json"), QStringLiteral("JSON"));
}

void GoodsAutoImport::importFile(const QString &fileName, const QString &kind)
{
    const QString path = QDir(m_folder).filePath(fileName);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!info.isFile() || info.isSymLink()) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - not a regular file, left alone: ") + path);
        return;
    }
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport - detected %1 file %2").arg(kind, path));

    // Barcodes are matched against the whole catalog, whatever the goods tab shows.
    const QList<Vorel::Goods> known = m_dao->getGoods(QString(), QString(), 0, 0, {}, {});
    if (!m_dao->errorText.isEmpty()) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - goods not read, file left for later: ") + m_dao->errorText);
        return;
    }
    GoodsReading reading = kind == QLatin1String("CSV") ? GoodsFileReader::readCsv(path, known)
                                                        : GoodsFileReader::readJson(path, known);
    if (!reading.messages.isEmpty()) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - loaded with error ") + reading.messages);
        keepFailed(path);
        return;
    }
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport - success loaded"));
    if (!m_goods->saveImported(&reading.ready, false)) {
        keepFailed(path);
        return;
    }
    QFile::remove(path);
    logInfo(kLogTag, m_goods, QStringLiteral("AutoImport - file removed"));
}

void GoodsAutoImport::keepFailed(const QString &path)
{
    const QString kept = QStringLiteral("%1.failed-%2").arg(path, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (QFile::rename(path, kept)) {
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - bad file kept as ") + kept);
    } else {
        // A file that cannot be moved aside would be read again every ten seconds.
        QFile::remove(path);
        logWarning(kLogTag, m_goods, QStringLiteral("AutoImport - bad file removed"));
    }
}
