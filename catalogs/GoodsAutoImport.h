#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Dao;
class ModelGoods;

/**
 * The watched import folder: "goods.csv" and "goods.json" dropped into "AutoImportGoods" of the
 * data folder are read against the whole goods catalog on the server and saved, then removed. A
 * file whose import failed is kept beside them under a new name for the operator to look at.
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
    void importFile(const QString &fileName, const QString &kind);
    /** Renames a file that could not be imported, so that it is neither lost nor read again. */
    void keepFailed(const QString &path);

    ModelGoods *m_goods = nullptr;
    Dao *m_dao = nullptr;
    QString m_folder;
    QTimer m_timer;
    bool m_running = false;
};
