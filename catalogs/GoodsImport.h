#pragma once

#include "Goods.h"

#include <QList>
#include <QString>

class ModelGoods;

/**
 * The import of a goods file into the goods catalog: the file is read against the catalog's loaded
 * goods into the goods ready to save, which are saved when the operator agrees. The saves are the
 * catalog's: a failure stays in its last error and goes out through its sgnShowError, progress through
 * its sgnSetProgress.
 */
class GoodsImport
{
public:
    /** goods is not owned; it owns the import. */
    explicit GoodsImport(ModelGoods &goods);

    /**
     * Reads a goods file (a "file:" URL or a path) against the loaded goods into the list ready to
     * save; "" when every entry was accepted, else what was wrong.
     */
    QString loadFile(const QString &fileNameUrl);
    /**
     * Before a file is read: the catalog's filters go and every goods item is read again. False, with
     * nothing ready, when the goods could not be read (the catalog showed the error).
     */
    bool reloadCatalog();
    int readyCount() const { return int(m_ready.size()); }
    /** The entries the last file held, accepted or not. */
    int readCount() const { return m_readCount; }
    /** Saves the goods ready to save, in order, stopping at the first failure; nothing is reloaded. */
    void saveReady();
    /**
     * Saves goods read from a file, taking each off the front of ready; false at the first failure,
     * which is shown and left in the catalog's last error. Progress goes out when reportProgress is set.
     */
    bool save(QList<Vorel::Goods> *ready, bool reportProgress);
    /** True while a file is being read or saved. */
    bool isRunning() const { return m_running; }

private:
    ModelGoods &m_goods;
    QList<Vorel::Goods> m_ready;
    int m_readCount = 0;
    bool m_running = false;
};
