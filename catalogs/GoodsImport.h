#pragma once

#include "Goods.h"
#include "GoodsFileReader.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class Dao;

/**
 * The import of a goods file, on values: a file is read against the goods given into the goods ready to save,
 * and those are kept until the operator agrees; the saving goes through the save function given. The goods
 * catalog keeps one and alone touches its rows, its error and its signals.
 */
class GoodsImport
{
public:
    /** Saves one record; false when the server refused it (the caller keeps why). */
    using Store = std::function<bool(const QJsonObject &record)>;
    /** How a saving ended. */
    struct Saving
    {
        int saved = 0;
        bool failed = false;
        bool stopped = false;
    };

    /**
     * Reads a goods file (a "file:" URL or a path) against known, asking dao about deleted goods, into the
     * goods ready to save; "" when every entry was accepted, else what was wrong.
     */
    QString loadFile(const QString &fileNameUrl, const QList<Vorel::Goods> &known, Dao *dao);
    int readyCount() const { return int(m_reading.ready.size()); }
    /** The entries the last file held, accepted or not. */
    int readCount() const { return m_reading.readCount; }
    /** The last reading, taken out: nothing is ready afterwards. */
    GoodsReading take() { return std::exchange(m_reading, GoodsReading()); }
    /** Keeps a reading (the entries not saved yet) as the ready one. */
    void keep(GoodsReading reading) { m_reading = std::move(reading); }
    /** True while a file is being read or saved. */
    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    /**
     * Saves goods read from a file, taking each off the front of ready, logging each under logTag; stops at
     * the first failure, or before a save when stopRequested (when given) says so. progress (when given) gets
     * the part saved after each save.
     */
    static Saving save(QList<Vorel::Goods> *ready, const Store &store, const std::function<void(double)> &progress,
        const std::function<bool()> &stopRequested, const QString &logTag);

private:
    GoodsReading m_reading;
    bool m_running = false;
};
