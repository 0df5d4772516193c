#pragma once

#include "Goods.h"
#include "GoodsFileReader.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class Dao;

/**
 * The import of a goods file, on values: a file is read against the goods given into the goods it offers to
 * save, kept until the operator agrees. Saving lays the file's entries again, a batch at a time, over the goods
 * read anew from the server just before that batch is saved, and reads each goods item an entry names once more
 * just before its save, so that a goods item changed since (at another workplace, by the watched folder, by the
 * operator while the watched folder's import waits) keeps what the file does not give, however long the file.
 * The goods catalog keeps one and alone touches its rows, its error and its signals.
 */
class GoodsImport
{
public:
    /** The most entries saved after one reading of their goods. */
    static constexpr int kBatchSize = 100;
    /**
     * A reading of the goods older than this, counted from its answer, is made again for the entries of its batch
     * not saved yet after the first one since the reading (which is read again by itself just before its save).
     */
    static constexpr int kFreshMs = 5000;
    /** The age a reading is made again at: kFreshMs unless set (tests shorten it against a server made late). */
    static int freshMs() { return s_freshMs; }
    static void setFreshMs(int ms) { s_freshMs = ms; }

    /** Saves one record through the Dao given to save; false when the server refused it (the caller keeps why). */
    using Store = std::function<bool(const QJsonObject &record)>;
    /** Hears after each save how many goods are saved of how many. */
    using Progress = std::function<void(int saved, int total)>;

    /** A reading offered for saving, and the goods item each of its entries updated as the file was read. */
    struct Offer
    {
        GoodsReading reading;
        /** Per entry, the Id of the known goods item it updated; empty for an entry that added one. */
        QStringList updated;
        /** Per entry, the goods item it updated as the file was read; empty for an entry that added one. */
        QList<QJsonObject> asRead;
    };

    /** How a saving ended. */
    enum class End
    {
        Saved,
        /** A stop was asked (before a save, or during a wait it cut short). */
        Stopped,
        /** The goods of a batch could not be read again: reason is the server's. */
        NotRead,
        /** The goods read again refuse entries of a batch, which was not saved: reason has a line for each. */
        Changed,
        /** The server refused a save: the caller kept why. */
        NotSaved,
    };
    struct Saving
    {
        End end = End::Saved;
        int saved = 0;
        int total = 0;
        QString reason;
        /**
         * A line for each field of a saved entry that kept the value saved since the file was read: the file's,
         * older, was not written over it.
         */
        QString kept;
    };

    /** A reading against known, offered for saving; a reading with messages offers its entries to nobody. */
    static Offer offer(GoodsReading reading, const QList<Vorel::Goods> &known);
    /**
     * Reads a goods file (a "file:" URL or a path) against known, asking dao about deleted goods, into the
     * goods offered; "" when every entry was accepted, else what was wrong. reading is the one the operator took
     * for a file whose lines nothing settles.
     */
    QString loadFile(const QString &fileNameUrl, const QList<Vorel::Goods> &known, Dao *dao,
        GoodsFileText::Reading reading = GoodsFileText::Reading::Judged);
    /** The lines of the last file that read as text in both encodings, when nothing in it settled them. */
    const QList<GoodsFileText::DoubtLine> &doubt() const { return m_offer.reading.doubt; }
    int readyCount() const { return int(m_offer.reading.ready.size()); }
    /** The lines of the last file whose codes meet goods items' only through leading zeros (GoodsReading). */
    const QString &codeNotes() const { return m_offer.reading.codeNotes; }
    /** The entries the last file held, accepted or not. */
    int readCount() const { return m_offer.reading.readCount; }
    /** The last offer, taken out: nothing is ready afterwards. */
    Offer take() { return std::exchange(m_offer, Offer()); }
    /** True while a file is being read or saved. */
    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

    /**
     * Saves what offer gives, in file order, a batch at a time: the goods the batch's entries name (by Id or
     * barcode) are read again through dao, the entries laid over them, and the batch saved only when the goods
     * read now give every entry the goods item it updated when the file was read (or none, when it added one).
     * The goods item an entry names, or the code of the one it adds, is read once more just before its save. The
     * rest of a batch is laid again over goods read anew once its reading is freshMs() old, however slowly the
     * server saves, when such an item changed, and when a save of this program's went between two of the import's
     * actions. A field of a goods item saved since the file was read keeps that value (see Saving::kept).
     * Stops at the first failure or refusal, or before a save or a reading when stopRequested (when given)
     * says so; a failure while it says so (its wait was cut short) counts as the stop. progress (when given)
     * hears of each save.
     */
    static Saving save(const Offer &offer, Dao *dao, const Store &store, const Progress &progress,
        const std::function<bool()> &stopRequested);

private:
    static inline int s_freshMs = kFreshMs;
    Offer m_offer;
    bool m_running = false;
};
