#pragma once

#include "Goods.h"
#include "GoodsImport.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <memory>

class Dao;

/**
 * The watched import folder: "goods.csv" and "goods.json" dropped into "AutoImportGoods" of the
 * data folder are read against the whole goods catalog on the server and saved, then removed. A
 * file is taken only once it has stayed the same for a whole tick, and is moved to a name of its
 * own before it is read, so that a file dropped meanwhile waits for its turn. A file whose import
 * failed is kept beside them under a new name for the operator to look at. A tick imports only while
 * it holds the folder's lock, so two programs on one data folder take turns. A file taken for reading
 * that no running program holds was cut short (its program stopped while it was saved): it is read again
 * before anything dropped since, and its saves update the same goods again, by barcode or Id.
 */
class GoodsAutoImport : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 10000;
    /** In the name a file in doubt is kept under: "goods-выбор-кодировки-<time>.csv". */
    static constexpr QStringView kInDoubt = u"-выбор-кодировки-";

    /**
     * Saves what a reading offers as the goods catalog does (a refused save is shown by the catalog), stopping
     * when stopRequested says so; progress hears of each save.
     */
    using SaveGoods = std::function<GoodsImport::Saving(const GoodsImport::Offer &offer,
        const std::function<bool()> &stopRequested, const GoodsImport::Progress &progress)>;

    /** dao is not owned; tabImporting says whether the goods tab reads or saves a file of its own. */
    GoodsAutoImport(Dao *dao, SaveGoods saveGoods, std::function<bool()> tabImporting);
    ~GoodsAutoImport() override;

    /** Creates the folder (owner only) and starts watching; false when the folder cannot be made. */
    bool start(const QString &folder);
    const QString &folder() const { return m_folder; }
    bool isWatching() const { return m_timer.isActive(); }
    /** True while a tick reads or saves. */
    bool isImporting() const { return m_running; }
    /** Where a running import stands, in the operator's words (how many of its goods are saved); "" while none runs. */
    QString progressText() const;
    /** The files kept aside because their bytes do not tell the encoding of some lines, oldest first. */
    QStringList waitingForChoice() const;
    /**
     * Stops watching; an import under way stops at once, its wait for the server cut short, and sgnStopped
     * follows when its tick has returned. What it did not save is read again at the next start, as an import
     * cut short is.
     */
    void stop();

signals:
    void sgnStopped();

public slots:
    /** Handles "goods.csv", then "goods.json"; skipped while another import or server request runs. */
    void onTimer();

private:
    /** What a tick saw of a file: it is read once a later tick sees the same. */
    struct Look
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Look &other) const { return size == other.size && modified == other.modified; }
    };

    /** A file taken for reading whose import was cut short: what it was called, and its kind. */
    struct Leftover
    {
        QString path;
        QString fileName;
        QString kind;
    };
    /** How an import of a taken file ended. */
    enum class Outcome
    {
        Finished,
        /** The server could not be asked: the file waits for a later tick. */
        Later,
        /** The program stops: the file stays taken, to be read again at the next start. */
        Stopped,
    };

    /** Takes the folder's lock; false, said once, while another program holds it. */
    bool takeLock();
    /** False, with a warning the first time, while others than the owner may write into the folder. */
    bool folderIsPrivate();
    /** The files taken for reading that are still there, oldest first: with the lock held, all were cut short. */
    QList<Leftover> findLeftovers();
    /** Reads again the files of an import cut short, oldest first; false while one has to wait. */
    bool importLeftovers();
    void importFile(const QString &fileName, const QString &kind);
    /** Reads and saves a file already taken under a name of its own, then removes or keeps it. */
    Outcome importTaken(const QString &taken, const QString &fileName, const QString &kind);
    /** True when the file may be read now: a regular file nobody else may write, the same as the last tick saw. */
    bool isReady(const QString &fileName, const QString &path);
    /** True for a regular file nobody but the owner may write; otherwise warns, once for each look of the file. */
    bool isSafe(const QString &key, const QString &path);
    /** Warns about a file once, until the file goes away or its kind or rights change. */
    void warnOnce(const QString &key, const QString &look, const QString &text);
    /**
     * Renames a file that could not be imported, so that it is neither lost nor read again (a file in doubt under
     * a name the goods tab's file dialog lists); warns with the
     * reader's messages (when given), which name the file as it is kept. The path it is kept under; empty when it
     * could not be moved and was removed.
     */
    QString keepFailed(
        const QString &path, const QString &fileName, const QString &messages = QString(), bool inDoubt = false);

    Dao *m_dao = nullptr;
    SaveGoods m_saveGoods;
    std::function<bool()> m_tabImporting;
    QString m_folder;
    QTimer m_timer;
    bool m_running = false;
    bool m_stopping = false;
    bool m_folderWarned = false;
    QHash<QString, Look> m_seen;
    /** What was warned about a file: its kind and rights when warned. */
    QHash<QString, QString> m_warned;
    /** Held by the program whose tick imports; none but a running program holds it. */
    std::unique_ptr<QLockFile> m_lock;
    bool m_lockWarned = false;
    /** The files of an import cut short already warned about. */
    QSet<QString> m_leftoversWarned;
    /** A file's goods are being saved: m_saved of m_toSave so far. */
    bool m_saving = false;
    int m_saved = 0;
    int m_toSave = 0;
};
