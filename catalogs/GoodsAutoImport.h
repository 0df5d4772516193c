#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class Dao;
class ModelGoods;

/**
 * The watched import folder: "goods.csv" and "goods.json" dropped into "AutoImportGoods" of the
 * data folder are read against the whole goods catalog on the server and saved, then removed. A
 * file is taken only once it has stayed the same for a whole tick, and is moved to a name of its
 * own before it is read, so that a file dropped meanwhile waits for its turn. A file whose import
 * failed is kept beside them under a new name for the operator to look at.
 */
class GoodsAutoImport : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 10000;

    /** Neither is owned. */
    GoodsAutoImport(ModelGoods *goods, Dao *dao);
    ~GoodsAutoImport() override;

    /** Creates the folder (owner only) and starts watching; false when the folder cannot be made. */
    bool start(const QString &folder);
    const QString &folder() const { return m_folder; }
    bool isWatching() const { return m_timer.isActive(); }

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

    /** False, with a warning the first time, while others than the owner may write into the folder. */
    bool folderIsPrivate();
    void importFile(const QString &fileName, const QString &kind);
    /** True when the file may be read now: a regular file nobody else may write, the same as the last tick saw. */
    bool isReady(const QString &fileName, const QString &path);
    /** Warns about a file once, until the file goes away. */
    void warnOnce(const QString &fileName, const QString &text);
    /** Renames a file that could not be imported, so that it is neither lost nor read again. */
    void keepFailed(const QString &path, const QString &fileName);

    ModelGoods *m_goods = nullptr;
    Dao *m_dao = nullptr;
    QString m_folder;
    QTimer m_timer;
    bool m_running = false;
    bool m_folderWarned = false;
    QHash<QString, Look> m_seen;
    QSet<QString> m_warned;
};
