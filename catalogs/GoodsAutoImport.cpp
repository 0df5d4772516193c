#include "GoodsAutoImport.h"

#include "Dao.h"
#include "GoodsFileReader.h"
#include "GoodsLogTag.h"
#include "voreldebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace {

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

GoodsAutoImport::GoodsAutoImport(Dao *dao, SaveGoods saveGoods, std::function<bool()> tabImporting)
    : QObject(nullptr)
    , m_dao(dao)
    , m_saveGoods(std::move(saveGoods))
    , m_tabImporting(std::move(tabImporting))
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
        logWarning(kGoodsLogTag, this, QStringLiteral("AutoImport unable init folder: ") + m_folder);
        return false;
    }
    logInfo(kGoodsLogTag, this, QStringLiteral("AutoImport initialized: ") + m_folder);
    m_lock = std::make_unique<QLockFile>(dir.filePath(QStringLiteral(".goods-import.lock")));
    // Stale only when its program is gone: an import of a long list holds it for minutes.
    m_lock->setStaleLockTime(0);
    m_timer.start();
    return true;
}

void GoodsAutoImport::stop()
{
    m_timer.stop();
    m_stopping = true;
    logInfo(kGoodsLogTag, this, QStringLiteral("AutoImport - stopping"));
    // The program ends within moments whatever the server does: the answer the import waits for is not waited
    // for. The file stays taken and is read again at the next start, as any import cut short.
    if (m_running)
        m_dao->stopWaits();
}

QString GoodsAutoImport::progressText() const
{
    if (!m_running)
        return QString();
    const QString folder = QDir(m_folder).dirName();
    if (!m_saving)
        return QStringLiteral("Идёт импорт товаров из папки %1: файл читается.").arg(folder);
    return QStringLiteral("Идёт импорт товаров из папки %1: сохранено %2 из %3.")
        .arg(folder, QString::number(m_saved), QString::number(m_toSave));
}

void GoodsAutoImport::onTimer()
{
    // A tick that finds another import or a server request under way (the sign-in too) waits for the next one.
    if (m_stopping || m_running || m_tabImporting() || !m_dao->backgroundWorkMayStart())
        return;
    // Said when the tick has returned, the stack free of its waits.
    const auto stopped = qScopeGuard([this] {
        if (m_stopping)
            emit sgnStopped();
    });
    QScopedValueRollback<bool> running(m_running, true);
    // Nobody waits for this import: the operator goes on working, and may quit, meanwhile.
    const Dao::Background background(m_dao);
    if (!folderIsPrivate() || !takeLock())
        return;
    const auto unlock = qScopeGuard([this] { m_lock->unlock(); });
    if (!importLeftovers())
        return;
    importFile(QStringLiteral("goods.csv"), QStringLiteral("CSV"));
    if (!m_stopping)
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
        logWarning(kGoodsLogTag, this, QStringLiteral("AutoImport - folder writable by others, not read: ") + m_folder);
        m_folderWarned = true;
    }
    return false;
}

void GoodsAutoImport::warnOnce(const QString &key, const QString &look, const QString &text)
{
    // A link swapped for a file anyone may write is news, though it has the same name.
    const auto warned = m_warned.constFind(key);
    if (warned != m_warned.constEnd() && *warned == look)
        return;
    m_warned.insert(key, look);
    logWarning(kGoodsLogTag, this, text);
}

bool GoodsAutoImport::isSafe(const QString &key, const QString &path)
{
    const QFileInfo info(path);
    const QString look = QStringLiteral("%1 %2 %3 %4")
                             .arg(info.isSymLink() ? QLatin1String("link") : QLatin1String("-"),
                                 info.isFile() ? QLatin1String("file") : QLatin1String("-"), info.symLinkTarget(),
                                 QString::number(int(info.permissions()), 8));
    if (!info.isFile() || info.isSymLink()) {
        warnOnce(key, look, QStringLiteral("AutoImport - not a regular file, left alone: ") + path);
        return false;
    }
    if (writableByOthers(info, QFile::WriteOther)) {
        warnOnce(key, look, QStringLiteral("AutoImport - file writable by others, left alone: ") + path);
        return false;
    }
    m_warned.remove(key);
    return true;
}

bool GoodsAutoImport::isReady(const QString &fileName, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        m_seen.remove(fileName);
        m_warned.remove(fileName);
        return false;
    }
    if (!isSafe(fileName, path)) {
        m_seen.remove(fileName);
        return false;
    }
    // A file still being written changes between two ticks; it is read once it stays as it was.
    const Look now {info.size(), info.lastModified()};
    const auto seen = m_seen.constFind(fileName);
    if (seen == m_seen.constEnd() || !(*seen == now)) {
        m_seen.insert(fileName, now);
        logDebug(kGoodsLogTag, this, QStringLiteral("AutoImport - file seen, read when unchanged: ") + path);
        return false;
    }
    m_seen.remove(fileName);
    return true;
}

bool GoodsAutoImport::takeLock()
{
    if (m_lock->tryLock(0)) {
        m_lockWarned = false;
        return true;
    }
    if (!m_lockWarned) {
        logInfo(kGoodsLogTag, this,
            QStringLiteral("AutoImport - another program imports from the folder, waiting: ") + m_lock->fileName());
        m_lockWarned = true;
    }
    return false;
}

QList<GoodsAutoImport::Leftover> GoodsAutoImport::findLeftovers()
{
    QList<Leftover> leftovers;
    const QDir dir(m_folder);
    for (const auto &[fileName, kind] : {std::pair {QStringLiteral("goods.csv"), QStringLiteral("CSV")},
             std::pair {QStringLiteral("goods.json"), QStringLiteral("JSON")}}) {
        const QStringList taken
            = dir.entryList({fileName + QStringLiteral(".importing-*")}, QDir::Files | QDir::System | QDir::Hidden);
        for (const QString &name : taken)
            leftovers.append({dir.filePath(name), fileName, kind});
    }
    // The time stamp after ".importing-" sorts them oldest first, lists and JSON alike.
    const auto stampOf
        = [](const Leftover &leftover) { return leftover.path.section(QLatin1String(".importing-"), -1); };
    std::stable_sort(leftovers.begin(), leftovers.end(),
        [&](const Leftover &a, const Leftover &b) { return stampOf(a) < stampOf(b); });
    for (const Leftover &leftover : std::as_const(leftovers)) {
        if (!m_leftoversWarned.contains(leftover.path)) {
            m_leftoversWarned.insert(leftover.path);
            logWarning(kGoodsLogTag, this,
                QStringLiteral("AutoImport - import cut short when the program stopped, read again: ") + leftover.path);
        }
    }
    return leftovers;
}

bool GoodsAutoImport::importLeftovers()
{
    // No program imports but this one now: every file still under a taken name was cut short.
    for (const Leftover &leftover : findLeftovers()) {
        if (!isSafe(leftover.path, leftover.path))
            continue;
        logInfo(kGoodsLogTag, this,
            QStringLiteral("AutoImport - reading again %1 file %2").arg(leftover.kind, leftover.path));
        // Newer files wait while it does: what they give must come after it.
        if (importTaken(leftover.path, leftover.fileName, leftover.kind) != Outcome::Finished)
            return false;
        m_leftoversWarned.remove(leftover.path);
    }
    return true;
}

void GoodsAutoImport::importFile(const QString &fileName, const QString &kind)
{
    const QString path = QDir(m_folder).filePath(fileName);
    if (!isReady(fileName, path))
        return;
    logInfo(kGoodsLogTag, this, QStringLiteral("AutoImport - detected %1 file %2").arg(kind, path));

    // Read under a name of its own: a file dropped while this one is saved waits for its own turn,
    // and only this very file is removed or kept afterwards.
    const QString taken = QStringLiteral("%1.importing-%2").arg(path, stamp());
    if (!QFile::rename(path, taken)) {
        logWarning(kGoodsLogTag, this, QStringLiteral("AutoImport - file not taken, left for later: ") + path);
        return;
    }

    if (importTaken(taken, fileName, kind) == Outcome::Later && !QFile::rename(taken, path)) {
        // Back under its name for a later tick, unless another file took the name meanwhile.
        keepFailed(taken, fileName);
    }
}

GoodsAutoImport::Outcome GoodsAutoImport::importTaken(
    const QString &taken, const QString &fileName, const QString &kind)
{
    const auto later = [&](const QString &what, const QString &error) {
        logWarning(kGoodsLogTag, this, what + QStringLiteral(", file left for later: ") + error);
        return Outcome::Later;
    };
    // Barcodes are matched against the whole catalog, whatever the goods tab shows.
    const DaoResult<QList<Vorel::Goods>> known = m_dao->getGoods(QString(), QString(), 0, 0, {}, {});
    if (!known.ok())
        return later(QStringLiteral("AutoImport - goods not read"), known.error);
    GoodsReading reading = kind == QLatin1String("CSV") ? GoodsFileReader::readCsv(taken, known.value)
                                                        : GoodsFileReader::readJson(taken, known.value);
    // Ids of deleted goods are asked of the server: the catalog above holds none of them.
    const QString notChecked = GoodsFileReader::refuseDeleted(&reading, m_dao);
    if (!notChecked.isEmpty())
        return later(QStringLiteral("AutoImport - deleted goods not checked"), notChecked);
    if (!reading.messages.isEmpty()) {
        // Nobody is here to choose a reading: the file waits aside for the goods tab, under a name its file dialog
        // lists, where its lines are shown both ways.
        const QString kept = keepFailed(taken, fileName, reading.messages, !reading.doubt.isEmpty());
        if (!reading.doubt.isEmpty() && !kept.isEmpty()) {
            logWarning(kGoodsLogTag, this,
                QStringLiteral("AutoImport - file kept aside, its bytes do not tell UTF-8 from windows-1251: load it "
                               "in the goods tab and choose the reading: ")
                    + kept);
        }
        return Outcome::Finished;
    }
    logInfo(kGoodsLogTag, this, QStringLiteral("AutoImport - success loaded"));
    // Each batch of the file reads its goods again just before it is saved: the catalog read above may be
    // minutes old by the end of a long file.
    // The folder has nobody to ask: a code that differs from a goods item's only by leading zeros is told in the
    // log, met as one GTIN or kept apart.
    if (!reading.codeNotes.isEmpty()) {
        logWarning(kGoodsLogTag, this,
            QStringLiteral("AutoImport - codes that differ from goods items' only by leading zeros:\r\n")
                + reading.codeNotes);
    }
    m_toSave = int(reading.ready.size());
    m_saved = 0;
    m_saving = true;
    const auto saved = qScopeGuard([this] { m_saving = false; });
    const GoodsImport::Saving saving = m_saveGoods(
        GoodsImport::offer(std::move(reading), known.value), [this] { return m_stopping; },
        [this](int savedCount, int total) {
            m_saved = savedCount;
            m_toSave = total;
        });
    switch (saving.end) {
    case GoodsImport::End::Saved:
        if (!saving.kept.isEmpty()) {
            logWarning(kGoodsLogTag, this,
                QStringLiteral("AutoImport - values saved since the file was read kept:\r\n") + saving.kept);
        }
        QFile::remove(taken);
        logInfo(kGoodsLogTag, this, QStringLiteral("AutoImport - file removed"));
        return Outcome::Finished;
    case GoodsImport::End::Stopped:
        // Read again at the next start: what was saved is saved again over the same goods.
        logInfo(kGoodsLogTag, this, QStringLiteral("AutoImport - stopped, read again at the next start: ") + taken);
        return Outcome::Stopped;
    case GoodsImport::End::NotRead:
        // Read again from its start at a later tick, which updates the goods already saved once more.
        return later(QStringLiteral("AutoImport - goods not read again"), saving.reason);
    case GoodsImport::End::Changed:
        keepFailed(taken, fileName,
            QStringLiteral("товары изменились после чтения файла, сохранено %1 из %2 позиций\r\n")
                    .arg(QString::number(saving.saved), QString::number(saving.total))
                + saving.reason);
        return Outcome::Finished;
    case GoodsImport::End::NotSaved:
        break;
    }
    keepFailed(taken, fileName);
    return Outcome::Finished;
}

QStringList GoodsAutoImport::waitingForChoice() const
{
    if (m_folder.isEmpty())
        return {};
    return QDir(m_folder).entryList(
        {QStringLiteral("*%1*.csv").arg(kInDoubt), QStringLiteral("*%1*.json").arg(kInDoubt)}, QDir::Files, QDir::Name);
}

QString GoodsAutoImport::keepFailed(const QString &path, const QString &fileName, const QString &messages, bool inDoubt)
{
    // "goods.csv" in doubt waits as "goods-выбор-кодировки-….csv"; any other failure is hidden from the dialog.
    const QFileInfo name(fileName);
    const QString kept = QDir(m_folder).filePath(inDoubt
            ? QStringLiteral("%1%2%3.%4").arg(name.completeBaseName(), kInDoubt, stamp(), name.suffix())
            : QStringLiteral("%1.failed-%2").arg(fileName, stamp()));
    const bool renamed = QFile::rename(path, kept);
    if (!messages.isEmpty()) {
        // A message about the file itself names it as the operator finds it.
        logWarning(kGoodsLogTag, this,
            QStringLiteral("AutoImport - loaded with error ") + QString(messages).replace(path, renamed ? kept : path));
    }
    if (renamed) {
        logWarning(kGoodsLogTag, this, QStringLiteral("AutoImport - bad file kept as ") + kept);
        return kept;
    }
    // A file that cannot be moved aside would be read again every ten seconds.
    QFile::remove(path);
    logWarning(kGoodsLogTag, this, QStringLiteral("AutoImport - bad file removed"));
    return QString();
}
