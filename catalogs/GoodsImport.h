#pragma once

#include "Goods.h"
#include "GoodsFileReader.h"

#include <QList>
#include <QString>

#include <functional>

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
    int readyCount() const { return int(m_reading.ready.size()); }
    /** The entries the last file held, accepted or not. */
    int readCount() const { return m_reading.readCount; }
    /**
     * Saves what the last file gave, in order, stopping at the first failure. The goods are read again
     * first and the file's entries laid over them as they are now: a goods item changed since the file was
     * read (by the watched folder, at another workplace) keeps what the file does not give. Nothing is
     * saved when the goods cannot be read or now refuse an entry. Nothing is reloaded afterwards.
     */
    void saveReady();
    /**
     * Saves goods read from a file, taking each off the front of ready; false at the first failure,
     * which is shown and left in the catalog's last error. Progress goes out when reportProgress is set.
     * When stopRequested is given and says so before a save, the saving stops there: false without an
     * error, the goods not saved left in ready.
     */
    bool save(QList<Vorel::Goods> *ready, bool reportProgress, const std::function<bool()> &stopRequested = {});
    /** True while a file is being read or saved. */
    bool isRunning() const { return m_running; }

private:
    ModelGoods &m_goods;
    /** The last file's reading; its ready goods are the ones offered. */
    GoodsReading m_reading;
    bool m_running = false;
};
