#include "GoodsImport.h"

#include "Dao.h"
#include "GoodsLogTag.h"
#include "voreldebug.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

/** The entries of one batch, and the goods item each updated as the file was read. */
struct Batch
{
    GoodsReading reading;
    QStringList updated;
};

Batch batchOf(const GoodsImport::Offer &offer, int first)
{
    Batch batch;
    batch.reading.text = offer.reading.text;
    batch.reading.entries = offer.reading.entries.mid(first, GoodsImport::kBatchSize);
    batch.updated = offer.updated.mid(first, GoodsImport::kBatchSize);
    return batch;
}

/**
 * The goods the batch's entries may meet now: those they name by Id (the goods item updated when the file
 * was read, an Id the entry carries; deleted ones too), then those not deleted that hold their barcodes.
 */
DaoResult<QList<Vorel::Goods>> readAgain(const Batch &batch, Dao *dao)
{
    QStringList ids;
    QStringList barcodes;
    for (int index = 0; index < batch.reading.entries.size(); ++index) {
        const GoodsEntry &entry = batch.reading.entries.at(index);
        for (const QString &id : {batch.updated.at(index), entry.id, entry.stableId}) {
            if (!id.isEmpty())
                ids.append(id);
        }
        if (!entry.barcode.isEmpty())
            barcodes.append(entry.barcode);
    }
    ids.removeDuplicates();
    barcodes.removeDuplicates();
    // The goods named by Id come first: where two goods items share a barcode, an entry meets the one it
    // updated when the file was read.
    return dao->getGoodsByIdsOrBarcodes(ids, barcodes);
}

/** The goods read again by their Ids, deleted ones too. */
using GoodsById = QHash<QString, const Vorel::Goods *>;

GoodsById byId(const QList<Vorel::Goods> &read)
{
    GoodsById goods;
    for (const Vorel::Goods &item : read)
        goods.insert(item.id(), &item);
    return goods;
}

/**
 * A line for each entry whose goods item, updated when the file was read, is deleted since: said before what
 * the entry would lack without it (a name), which would hide why.
 */
QString deletedTargets(const Batch &batch, const GoodsById &read)
{
    QString messages;
    for (int index = 0; index < batch.updated.size(); ++index) {
        const QString &was = batch.updated.at(index);
        const Vorel::Goods *before = was.isEmpty() ? nullptr : read.value(was);
        if (was.isEmpty() || (before && !before->deleted()))
            continue;
        const GoodsEntry &entry = batch.reading.entries.at(index);
        messages += QStringLiteral("Строка %1: товар [%2] с идентификатором [%3] удалён после чтения файла\r\n")
                        .arg(QString::number(entry.line), before ? before->name() : entry.name, was);
    }
    return messages;
}

/**
 * A line for each entry that the goods read now lead to another goods item than the file's reading did: its
 * code is now another item's, or the item it updated no longer holds it. now lays the batch's entries over the
 * goods read now, every entry accepted, in order.
 */
QString changedTargets(const Batch &batch, const GoodsReading &now, const GoodsById &read)
{
    QString messages;
    Q_ASSERT(now.ready.size() == batch.reading.entries.size());
    for (int index = 0; index < now.ready.size(); ++index) {
        const GoodsEntry &entry = batch.reading.entries.at(index);
        const QString &was = batch.updated.at(index);
        const QString target = now.ready.at(index).id();
        const Vorel::Goods *found = read.value(target);
        const bool updates = found && !found->deleted();
        // An entry that added a goods item may update now only the item of its own Id, saved since.
        const bool sameItem
            = was.isEmpty() ? !updates || target == entry.id || target == entry.stableId : updates && target == was;
        if (sameItem)
            continue;
        if (updates) {
            messages += QStringLiteral("Строка %1: штрихкод [%2] после чтения файла получил товар [%3] с "
                                       "идентификатором [%4]\r\n")
                            .arg(QString::number(entry.line), entry.barcode, found->name(), target);
        } else {
            messages += QStringLiteral("Строка %1: у товара [%2] с идентификатором [%3] после чтения файла "
                                       "сменился штрихкод\r\n")
                            .arg(QString::number(entry.line), read.value(was)->name(), was);
        }
    }
    return messages;
}

/**
 * Lays the batch's entries over its goods read again into now: Saved when every entry gives the goods item
 * it gave when the file was read, else why not in reason.
 */
GoodsImport::End layAgain(const Batch &batch, Dao *dao, GoodsReading *now, QString *reason)
{
    const DaoResult<QList<Vorel::Goods>> read = readAgain(batch, dao);
    if (!read.ok()) {
        *reason = read.error;
        return GoodsImport::End::NotRead;
    }
    const GoodsById readById = byId(read.value);
    *reason = deletedTargets(batch, readById);
    if (!reason->isEmpty())
        return GoodsImport::End::Changed;
    // Known goods are never deleted ones: an entry laid over one would bring it back.
    QList<Vorel::Goods> known = read.value;
    known.removeIf([](const Vorel::Goods &item) { return item.deleted(); });
    *now = GoodsFileReader::resolve(batch.reading, known);
    if (now->messages.isEmpty())
        now->messages = changedTargets(batch, *now, readById);
    if (now->messages.isEmpty()) {
        const QString notChecked = GoodsFileReader::refuseDeleted(now, dao);
        if (!notChecked.isEmpty()) {
            *reason = notChecked;
            return GoodsImport::End::NotRead;
        }
    }
    *reason = now->messages;
    return reason->isEmpty() ? GoodsImport::End::Saved : GoodsImport::End::Changed;
}

} // namespace

GoodsImport::Offer GoodsImport::offer(GoodsReading reading, const QList<Vorel::Goods> &known)
{
    Offer offer;
    // Accepted whole, a reading gives one goods item per entry, in order.
    if (reading.messages.isEmpty() && reading.ready.size() == reading.entries.size()) {
        QHash<QString, int> entryOfId;
        entryOfId.reserve(reading.ready.size());
        for (int index = 0; index < reading.ready.size(); ++index)
            entryOfId.insert(reading.ready.at(index).id(), index);
        offer.updated = QStringList(reading.entries.size());
        for (const Vorel::Goods &item : known) {
            const auto entry = entryOfId.constFind(item.id());
            if (entry != entryOfId.constEnd())
                offer.updated[entry.value()] = item.id();
        }
    }
    offer.reading = std::move(reading);
    return offer;
}

QString GoodsImport::loadFile(const QString &fileNameUrl, const QList<Vorel::Goods> &known, Dao *dao)
{
    GoodsReading reading = GoodsFileReader::read(fileNameUrl, known);
    GoodsFileReader::refuseDeleted(&reading, dao);
    m_offer = offer(std::move(reading), known);
    return m_offer.reading.messages;
}

GoodsImport::Saving GoodsImport::save(const Offer &offer, Dao *dao, const Store &store, const Progress &progress,
    const std::function<bool()> &stopRequested)
{
    logDebug(kGoodsLogTag, nullptr, QStringLiteral("doImport - begin"));
    Saving saving;
    saving.total = int(offer.updated.size());
    const auto stopped = [&] { return stopRequested && stopRequested(); };
    const auto end = [&](End how, const QString &reason = QString()) {
        if (how == End::Stopped || stopped()) {
            logInfo(kGoodsLogTag, nullptr, QStringLiteral("doImport - stopped after %1 items").arg(saving.saved));
            how = End::Stopped;
        }
        saving.end = how;
        saving.reason = reason;
        return saving;
    };
    while (saving.saved < saving.total) {
        if (stopped())
            return end(End::Stopped);
        const Batch batch = batchOf(offer, saving.saved);
        QElapsedTimer age;
        age.start();
        GoodsReading now;
        QString reason;
        const End laid = layAgain(batch, dao, &now, &reason);
        if (laid != End::Saved)
            return end(laid, reason);
        logDebug(kGoodsLogTag, nullptr,
            QStringLiteral("doImport - goods of items %1-%2 read again")
                .arg(QString::number(saving.saved + 1), QString::number(saving.saved + batch.reading.entries.size())));
        for (int index = 0; index < now.ready.size(); ++index) {
            // The time between reading a goods item and writing it stays within seconds on a slow server too.
            if (index > 0 && age.hasExpired(kFreshMs))
                break;
            if (stopped())
                return end(End::Stopped);
            QJsonObject json = now.ready.at(index).toJson(false);
            const QString rule = json.take(GoodsFileReader::kUpdateRuleKey).toString();
            logInfo(kGoodsLogTag, nullptr,
                QStringLiteral("Import: Id=[%1] Barcode=[%2] Name=[%3] VendorCode=[%4] | %5")
                    .arg(json.value(Vorel::DataObject::kId).toString(), json.value(Vorel::Goods::kBarcode).toString(),
                        json.value(Vorel::Catalog::kName).toString(), json.value(Vorel::Goods::kVendorCode).toString(),
                        rule));
            if (!store(json))
                return end(End::NotSaved);
            ++saving.saved;
            logInfo(kGoodsLogTag, nullptr, QStringLiteral("Import success: #%1").arg(saving.saved));
            if (progress)
                progress(saving.saved, saving.total);
        }
    }
    logDebug(kGoodsLogTag, nullptr, QStringLiteral("doImport - done, all imported %1 items").arg(saving.saved));
    return saving;
}
