#include "GoodsImport.h"

#include "Dao.h"
#include "GoodsChanges.h"
#include "GoodsLogTag.h"
#include "voreldebug.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString kModified = QStringLiteral("Modified");

/** The entries of one batch, and the goods item each updated as the file was read. */
struct Batch
{
    GoodsReading reading;
    QStringList updated;
    QList<QJsonObject> asRead;
};

Batch batchOf(const GoodsImport::Offer &offer, int first)
{
    Batch batch;
    batch.reading.text = offer.reading.text;
    batch.reading.entries = offer.reading.entries.mid(first, GoodsImport::kBatchSize);
    batch.updated = offer.updated.mid(first, GoodsImport::kBatchSize);
    batch.asRead = offer.asRead.mid(first, GoodsImport::kBatchSize);
    return batch;
}

/**
 * The goods the batch's entries may meet now: those not deleted that hold their barcodes, and those they name by
 * Id (the goods item updated when the file was read, an Id the entry carries; deleted ones too), in one request
 * where the holders of the codes are all the goods named (an entry that updates a goods item by its code names
 * it), else in two. The goods named come first. answered starts with the reading's last answer; requests gets
 * how many it made.
 */
DaoResult<QList<Vorel::Goods>> readAgain(const Batch &batch, Dao *dao, QElapsedTimer *answered, int *requests)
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
    *requests = 0;
    DaoResult<QList<Vorel::Goods>> read;
    if (!barcodes.isEmpty()) {
        read = dao->getGoodsByBarcodes(barcodes);
        ++*requests;
        if (!read.ok())
            return read;
    }
    const QSet<QString> named(ids.cbegin(), ids.cend());
    QSet<QString> found;
    for (const Vorel::Goods &item : std::as_const(read.value))
        found.insert(item.id());
    QStringList unfound;
    for (const QString &id : std::as_const(ids)) {
        if (!found.contains(id))
            unfound.append(id);
    }
    if (!unfound.isEmpty()) {
        DaoResult<QList<Vorel::Goods>> byId = dao->getGoodsByIds(unfound);
        ++*requests;
        if (!byId.ok())
            return byId;
        read.value.append(byId.value);
    }
    // Where two goods items share a barcode, an entry meets the one it updated when the file was read.
    std::stable_partition(
        read.value.begin(), read.value.end(), [&](const Vorel::Goods &item) { return named.contains(item.id()); });
    // Its age counts from the answer: an action of the operator's may have run above the wait since.
    *answered = dao->lastAnswered();
    if (*requests == 0 || !answered->isValid())
        answered->start();
    return read;
}

/** The goods read again by their Ids, deleted ones too. */
using GoodsById = QHash<QString, const Vorel::Goods *>;

/** A batch laid again over its goods read anew: the entries as they would be saved now, and those goods. */
struct BatchOverGoodsNow
{
    BatchOverGoodsNow() = default;
    // byId points into read.
    BatchOverGoodsNow(const BatchOverGoodsNow &) = delete;
    BatchOverGoodsNow &operator=(const BatchOverGoodsNow &) = delete;

    GoodsReading now;
    QList<Vorel::Goods> read;
    GoodsById byId;
    /** Started by the answer of the reading (see readAgain). */
    QElapsedTimer answered;
    /** The requests the reading made: one reads the goods of its batch's first entry as just before its save. */
    int requests = 0;
    /** Per entry ready, the lines about its fields that kept a value saved since the file was read. */
    QStringList kept;
};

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
 * code is now another item's, or the item it updated no longer holds it; changed gets their places in the batch.
 * now lays the batch's entries over the goods read now, accepted or not.
 */
QString changedTargets(const Batch &batch, const GoodsReading &now, const GoodsById &read, QList<int> *changed)
{
    QString messages;
    Q_ASSERT(now.targets.size() == batch.reading.entries.size());
    for (int index = 0; index < now.targets.size(); ++index) {
        const GoodsEntry &entry = batch.reading.entries.at(index);
        const QString &was = batch.updated.at(index);
        const QString &target = now.targets.at(index);
        const Vorel::Goods *found = read.value(target);
        const bool updates = found && !found->deleted();
        // An entry that added a goods item may update now only the item of its own Id, saved since.
        const bool sameItem
            = was.isEmpty() ? !updates || target == entry.id || target == entry.stableId : updates && target == was;
        if (sameItem)
            continue;
        changed->append(index);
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

/** The batch without the entries at those places, in order. */
Batch without(const Batch &batch, const QList<int> &places)
{
    Batch rest;
    rest.reading.text = batch.reading.text;
    for (int index = 0; index < batch.reading.entries.size(); ++index) {
        if (places.contains(index))
            continue;
        rest.reading.entries.append(batch.reading.entries.at(index));
        rest.updated.append(batch.updated.at(index));
        rest.asRead.append(batch.asRead.value(index));
    }
    return rest;
}

/**
 * A value saved to a goods item since the file was read is newer than the file's: each entry's field changed since
 * keeps it, with a line that says so, in laid's kept.
 */
void keepNewer(const Batch &batch, BatchOverGoodsNow *laid)
{
    GoodsReading &now = laid->now;
    laid->kept = QStringList(now.ready.size());
    for (int index = 0; index < now.ready.size(); ++index) {
        const QJsonObject &asRead = batch.asRead.value(index);
        const Vorel::Goods *current = laid->byId.value(now.targets.at(index));
        if (asRead.isEmpty() || !current)
            continue;
        const QJsonObject saved = current->toJson(false);
        // The server stamps every save: an item not saved since holds nothing newer than the file.
        if (saved.value(kModified) == asRead.value(kModified))
            continue;
        QJsonObject ready = now.ready.at(index).toJson(false);
        const QJsonObject fileGives = ready;
        const QStringList keys = GoodsChanges::keepNewer(asRead, saved, &ready);
        if (keys.isEmpty())
            continue;
        const GoodsEntry &entry = batch.reading.entries.at(index);
        for (const QString &key : keys) {
            laid->kept[index]
                += QStringLiteral("Строка %1: у товара [%2] поле «%3» изменено после чтения файла, "
                                  "оставлено [%4], значение файла [%5] не записано\r\n")
                       .arg(QString::number(entry.line), current->name(), GoodsChanges::caption(key),
                           GoodsChanges::valueText(saved.value(key)), GoodsChanges::valueText(fileGives.value(key)));
        }
        now.ready[index] = Vorel::Goods(ready);
    }
}

/**
 * Lays the batch's entries over its goods read again into laid: Saved when every entry gives the goods item
 * it gave when the file was read, else why not in reason.
 */
GoodsImport::End layAgain(const Batch &batch, Dao *dao, BatchOverGoodsNow *laid, QString *reason)
{
    DaoResult<QList<Vorel::Goods>> read = readAgain(batch, dao, &laid->answered, &laid->requests);
    if (!read.ok()) {
        *reason = read.error;
        return GoodsImport::End::NotRead;
    }
    laid->read = std::move(read.value);
    for (const Vorel::Goods &item : std::as_const(laid->read))
        laid->byId.insert(item.id(), &item);
    *reason = deletedTargets(batch, laid->byId);
    if (!reason->isEmpty())
        return GoodsImport::End::Changed;
    // Known goods are never deleted ones: an entry laid over one would bring it back.
    QList<Vorel::Goods> known = laid->read;
    known.removeIf([](const Vorel::Goods &item) { return item.deleted(); });
    GoodsReading &now = laid->now;
    now = GoodsFileReader::resolve(batch.reading, known);
    QList<int> changed;
    const QString changedMessages = changedTargets(batch, now, laid->byId, &changed);
    if (!changedMessages.isEmpty()) {
        // What the reader says of such an entry follows from the change (a price-only entry that no longer finds
        // its goods item is taken for a new one without a name): the change is named instead, then what the
        // other entries meet.
        *reason = changedMessages + GoodsFileReader::resolve(without(batch, changed).reading, known).messages;
        return GoodsImport::End::Changed;
    }
    // The goods of the entries' Ids were read above, deleted ones too: asked again, a late server would make the
    // reading old before its first save, round after round.
    if (now.messages.isEmpty())
        GoodsFileReader::refuseDeleted(&now, laid->read);
    *reason = now.messages;
    if (!reason->isEmpty())
        return GoodsImport::End::Changed;
    keepNewer(batch, laid);
    return GoodsImport::End::Saved;
}

/**
 * Whether the goods item of that Id (or its absence) is still as read gave it, by a reading of its own just
 * before the save; false with the server's error when it could not be read. The server stamps "Modified" on
 * every save: a save made since shows by it, even one that changed no value.
 */
DaoResult<bool> unchangedSince(const QString &id, const GoodsById &read, Dao *dao)
{
    const DaoResult<QList<Vorel::Goods>> now = dao->getGoodsByIds({id});
    if (!now.ok())
        return {false, now.error};
    const Vorel::Goods *before = read.value(id);
    if (now.value.isEmpty() || !before)
        return {now.value.isEmpty() && !before, QString()};
    return {now.value.first().toJson(false).value(kModified) == before->toJson(false).value(kModified), QString()};
}

/**
 * Whether the goods item an entry adds (ready, under target when the file names its Id) can still be added, by a
 * reading of that Id and of its code just before its save: nothing holds either now. False with the server's error
 * when it could not be read.
 */
DaoResult<bool> stillNew(const Vorel::Goods &ready, const QString &target, Dao *dao)
{
    // An Id of the program's own making is nobody else's: only the code is asked for then.
    const QStringList ids = target.isEmpty() ? QStringList() : QStringList {target};
    const QStringList barcodes = ready.barcode().isEmpty() ? QStringList() : QStringList {ready.barcode()};
    const DaoResult<QList<Vorel::Goods>> now = dao->getGoodsByIdsOrBarcodes(ids, barcodes);
    if (!now.ok())
        return {false, now.error};
    return {now.value.isEmpty(), QString()};
}

} // namespace

GoodsImport::Offer GoodsImport::offer(GoodsReading reading, const QList<Vorel::Goods> &known)
{
    Offer offer;
    // Accepted whole, a reading gives one goods item per entry, in order.
    if (reading.messages.isEmpty() && reading.ready.size() == reading.entries.size()
        && reading.asRead.size() == reading.ready.size()) {
        // The reader kept each known goods item as it laid the entry over it.
        for (const QJsonObject &item : std::as_const(reading.asRead))
            offer.updated.append(item.isEmpty() ? QString() : item.value(Vorel::DataObject::kId).toString());
        offer.asRead = reading.asRead;
    } else if (reading.messages.isEmpty() && reading.ready.size() == reading.entries.size()) {
        QHash<QString, int> entryOfId;
        entryOfId.reserve(reading.ready.size());
        for (int index = 0; index < reading.ready.size(); ++index)
            entryOfId.insert(reading.ready.at(index).id(), index);
        offer.updated = QStringList(reading.entries.size());
        offer.asRead = QList<QJsonObject>(reading.entries.size());
        for (const Vorel::Goods &item : known) {
            const auto entry = entryOfId.constFind(item.id());
            if (entry != entryOfId.constEnd()) {
                offer.updated[entry.value()] = item.id();
                offer.asRead[entry.value()] = item.toJson(false);
            }
        }
    }
    offer.reading = std::move(reading);
    return offer;
}

QString GoodsImport::loadFile(
    const QString &fileNameUrl, const QList<Vorel::Goods> &known, Dao *dao, GoodsFileText::Reading textReading)
{
    GoodsReading reading = GoodsFileReader::read(fileNameUrl, known, textReading);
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
        // Counted before the reading: a save of this program's that goes between during its wait is not in it.
        int written = dao->savesDone();
        // What the reading gave stands while nothing of this program's went between and it is fresh.
        const auto stands = [&](const QElapsedTimer &answered) {
            return dao->savesDone() == written && !answered.hasExpired(freshMs());
        };
        BatchOverGoodsNow laid;
        QString reason;
        const End how = layAgain(batch, dao, &laid, &reason);
        if (how != End::Saved)
            return end(how, reason);
        logDebug(kGoodsLogTag, nullptr,
            QStringLiteral("doImport - goods of items %1-%2 read again")
                .arg(QString::number(saving.saved + 1), QString::number(saving.saved + batch.reading.entries.size())));
        for (int index = 0; index < laid.now.ready.size(); ++index) {
            if (stopped())
                return end(End::Stopped);
            // The rest of the batch is laid again over goods read anew. The first entry of a reading is read again
            // just before its save whatever the reading's age: a server slower than a reading stays fresh still
            // saves an entry a round.
            if (dao->savesDone() != written || (index > 0 && laid.answered.hasExpired(freshMs()))) {
                logInfo(kGoodsLogTag, nullptr,
                    QStringLiteral("doImport - reading old or a save went between before item %1, read again")
                        .arg(saving.saved + 1));
                break;
            }
            // The goods item an entry names, or the Id and code of the one it adds, is read once more just before
            // its save: a save made elsewhere in between is overwritten, or adds a second item of that code, only
            // within that moment, the server having no save on a condition.
            // The batch's reading, when it was one request that nothing of this program's followed and still fresh,
            // is the first entry's reading just before its save.
            const QString &target = laid.now.targets.at(index);
            const bool readJustBefore = index == 0 && laid.requests == 1 && stands(laid.answered);
            const DaoResult<bool> unchanged = readJustBefore ? DaoResult<bool> {true, QString()}
                : laid.byId.contains(target)                 ? unchangedSince(target, laid.byId, dao)
                                                             : stillNew(laid.now.ready.at(index), target, dao);
            if (!unchanged.ok())
                return end(End::NotRead, unchanged.error);
            if (!unchanged.value || !stands(dao->lastAnswered())) {
                logInfo(kGoodsLogTag, nullptr,
                    QStringLiteral("doImport - item %1 changed or a save went between, its batch is read again")
                        .arg(saving.saved + 1));
                break;
            }
            QJsonObject json = laid.now.ready.at(index).toJson(false);
            const QString rule = json.take(GoodsFileReader::kUpdateRuleKey).toString();
            logInfo(kGoodsLogTag, nullptr,
                QStringLiteral("Import: Id=[%1] Barcode=[%2] Name=[%3] VendorCode=[%4] | %5")
                    .arg(json.value(Vorel::DataObject::kId).toString(), json.value(Vorel::Goods::kBarcode).toString(),
                        json.value(Vorel::Catalog::kName).toString(), json.value(Vorel::Goods::kVendorCode).toString(),
                        rule));
            if (!store(json))
                return end(End::NotSaved);
            ++written;
            ++saving.saved;
            saving.kept += laid.kept.value(index);
            logInfo(kGoodsLogTag, nullptr, QStringLiteral("Import success: #%1").arg(saving.saved));
            if (progress)
                progress(saving.saved, saving.total);
        }
    }
    logDebug(kGoodsLogTag, nullptr, QStringLiteral("doImport - done, all imported %1 items").arg(saving.saved));
    return saving;
}
