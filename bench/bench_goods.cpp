// The big-catalog benchmark: a goods catalog (also with its keys in other orders), a journal day and the
// reports loaded the program's way (requester, reader, Dao, model) from canned server answers, each against
// the Qt floor of the same bytes (zlib inflate + QJsonDocument); the memory the loaded catalog holds; the
// memory of an answer the fast reader leaves to Qt, per record kind, against the same answer read fast; the
// lookups the screens make; an answer of many tiny gzip members; a goods list of numeric barcodes, all refused.
//
// Prints what it ran on (the processor, the JSON and gzip kernels picked for it), then one line per figure
// (the table and the start-up have benchmarks of their own), and fails when a figure misses its goal.
// "--smoke" runs the same code on small data, briefly: its figures fail nothing, a benchmark that cannot
// run does.

#include "CannedNetwork.h"
#include "GoodsCatalogData.h"
#include "MachineInfo.h"
#include "MemoryProbe.h"

#include "AnswerRows.h"
#include "Dao.h"
#include "FastAnswerReader.h"
#include "GoodsBalanceGroupedPlain.h"
#include "GoodsFileReader.h"
#include "GoodsImport.h"
#include "JCashDocument.h"
#include "ModelGoods.h"
#include "ModelGoodsLst.h"
#include "ModelJCashDocuments.h"
#include "ModelReportMovementGoods.h"
#include "ModelReportRestGoods.h"
#include "ModelReportSales.h"
#include "RepRestGoodsItemPlain.h"
#include "RepSalesItemPlain.h"
#include "Storage.h"
#include "User.h"
#include "WsRequester.h"
#include "vorelutils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kSeed = 20261213;
constexpr int kFullCount = 100000;
constexpr int kSmokeCount = 2000;
// Goods of 16 price entries each: a fifth as many as the catalog make about half its text.
constexpr int kFullNameFirstCount = 20000;
constexpr int kSmokeNameFirstCount = 400;
constexpr int kImportLines = 10000;
const QString kAbsentText = QStringLiteral("ЪЪЩЩ");

bool g_smoke = false;

// Each answer is made the first time a benchmark asks for it, so that a filtered run makes only its own.
const GoodsCatalogData &catalogData()
{
    static const GoodsCatalogData made = makeGoodsCatalog(g_smoke ? kSmokeCount : kFullCount, kSeed);
    return made;
}
// The catalog's goods with their keys in other orders, which the fast reader must read in batches as well.
const GoodsCatalogData &nameFirstData()
{
    static const GoodsCatalogData made
        = makeGoodsCatalog(g_smoke ? kSmokeNameFirstCount : kFullNameFirstCount, kSeed, GoodsShape::NameFirst);
    return made;
}
// Long Cyrillic names and memos: texts whose UTF-8 is nearly twice as long in bytes as in characters.
const GoodsCatalogData &longTextsData()
{
    static const GoodsCatalogData made
        = makeGoodsCatalog(g_smoke ? kSmokeCount : kFullCount, kSeed, GoodsShape::LongTexts);
    return made;
}
const GoodsCatalogData &shuffledData()
{
    static const GoodsCatalogData made
        = makeGoodsCatalog(g_smoke ? kSmokeCount : kFullCount, kSeed, GoodsShape::ShuffledKeys);
    return made;
}
const BenchAnswer &journalData()
{
    static const BenchAnswer made = makeJournalDay(g_smoke ? 200 : 2000, kSeed);
    return made;
}
const BenchAnswer &salesData()
{
    static const BenchAnswer made = makeSalesRows(g_smoke ? 2000 : 200000, g_smoke ? 200 : 20000, kSeed);
    return made;
}
const BenchAnswer &restCostData()
{
    static const BenchAnswer made = makeRestCostRows(g_smoke ? 1000 : 100000, kSeed);
    return made;
}
const BenchAnswer &restPlaceData()
{
    static const BenchAnswer made = makeRestPlaceRows(g_smoke ? 1000 : 100000, 3, kSeed);
    return made;
}

// The movement report: the rests before and at the end of the period, which share most goods and
// each have some of their own, then the sums of the period.
constexpr int kMovementGoods = 25000;
int movementGoods()
{
    return g_smoke ? 1000 : kMovementGoods;
}
const BenchAnswer &movementBeginCost()
{
    static const BenchAnswer made = makeRestCostRows(movementGoods(), kSeed);
    return made;
}
const BenchAnswer &movementEndCost()
{
    static const BenchAnswer made = makeRestCostRows(movementGoods(), kSeed, movementGoods() / 10);
    return made;
}
const BenchAnswer &movementBeginPlaces()
{
    static const BenchAnswer made = makeRestPlaceRows(movementGoods(), 3, kSeed);
    return made;
}
const BenchAnswer &movementEndPlaces()
{
    static const BenchAnswer made = makeRestPlaceRows(movementGoods(), 3, kSeed, movementGoods() / 10);
    return made;
}
const BenchAnswer &movementSums()
{
    static const BenchAnswer made = makeMovementRows(movementGoods(), kSeed, movementGoods() / 20);
    return made;
}
/** The goods of either rest: each has a row of the report. */
int movementRows()
{
    return movementGoods() + movementGoods() / 10;
}

/** How the answer's body becomes records. */
enum class Reader
{
    Fast, ///< the program's path for goods lists: FastAnswerReader
    JsonObject, ///< zlib, QJsonDocument and the QJsonObject constructor per record, for comparison
};

/** The goods catalog fed from the answer bytes in place of the network; everything after the reply is the program's. */
class BytesModelGoods : public ModelGoods
{
public:
    BytesModelGoods(Dao *dao, const QByteArray *answer, Reader reader)
        : ModelGoods(dao)
        , m_answer(answer)
        , m_reader(reader)
    {
    }

protected:
    DaoResult<QList<Vorel::Goods>> query(const QString &) override
    {
        return {
            m_reader == Reader::Fast ? readGoodsAnswer(*m_answer) : readGoodsAnswerByJsonObjects(*m_answer), QString()};
    }

private:
    const QByteArray *m_answer;
    Reader m_reader;
};

/** A signed-in Storage whose requester talks to canned answers, or another stand-in, instead of a server. */
struct CannedStorage
{
    explicit CannedStorage(const QList<QByteArray> &answers)
        : CannedStorage(new CannedNetwork(answers))
    {
    }
    /** Takes network over. */
    explicit CannedStorage(QNetworkAccessManager *network)
        : storage(QJsonObject())
        , dao(&storage)
    {
        storage.requester = new WsRequester(&storage);
        storage.requester->setTokenContext(QStringLiteral("bench"), QStringLiteral("http://bench.invalid"));
        network->setParent(storage.requester);
        storage.requester->networkManager = network;
    }
    Storage storage;
    Dao dao;
};

/** One catalog loaded the program's way: requester, fast reader, Dao, model. */
struct LoadedCatalog
{
    explicit LoadedCatalog(const GoodsCatalogData &catalog = catalogData())
        : server({catalog.gzip})
        , model(&server.dao)
    {
        model.loadData();
    }
    CannedStorage server;
    ModelGoods model;
};

/** The same catalog read by the QJsonObject constructor, for comparison. */
struct JsonObjectCatalog
{
    JsonObjectCatalog()
        : storage(QJsonObject())
        , dao(&storage)
        , model(&dao, &catalogData().gzip, Reader::JsonObject)
    {
        model.loadData();
    }
    Storage storage;
    Dao dao;
    BytesModelGoods model;
};

// The Qt floor: the fastest the answer can be read with zlib and Qt alone, the output sized from the
// gzip trailer in one inflate call.
QJsonDocument qtFloor(const QByteArray &gzip)
{
    const uchar *tail = reinterpret_cast<const uchar *>(gzip.constData() + gzip.size() - 4);
    const quint32 size = quint32(tail[0]) | quint32(tail[1]) << 8 | quint32(tail[2]) << 16 | quint32(tail[3]) << 24;
    QByteArray text(qsizetype(size), Qt::Uninitialized);
    z_stream stream {};
    inflateInit2(&stream, 15 + 16);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gzip.constData()));
    stream.avail_in = uInt(gzip.size());
    stream.next_out = reinterpret_cast<Bytef *>(text.data());
    stream.avail_out = uInt(text.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return QJsonDocument::fromJson(text);
}

void BM_QtFloor(benchmark::State &state)
{
    catalogData(); // made before the timing starts
    for (auto _ : state) {
        QJsonDocument document = qtFloor(catalogData().gzip);
        benchmark::DoNotOptimize(document);
        if (document.object().value(QLatin1String("Data")).toArray().size() != catalogData().count)
            state.SkipWithError("the floor read a wrong number of goods");
    }
}

void BM_GoodsLoadJsonObject(benchmark::State &state)
{
    catalogData(); // made before the timing starts
    for (auto _ : state) {
        state.PauseTiming();
        Storage storage {QJsonObject()};
        Dao dao(&storage);
        auto model = std::make_unique<BytesModelGoods>(&dao, &catalogData().gzip, Reader::JsonObject);
        state.ResumeTiming();
        model->loadData();
        state.PauseTiming();
        if (model->rowCount() != catalogData().count)
            state.SkipWithError("the catalog loaded a wrong number of goods");
        model.reset();
        state.ResumeTiming();
    }
}

void floorOf(benchmark::State &state, const QList<const BenchAnswer *> &answers)
{
    for (auto _ : state) {
        for (const BenchAnswer *answer : answers) {
            QJsonDocument document = qtFloor(answer->gzip);
            benchmark::DoNotOptimize(document);
            if (document.object().value(QLatin1String("Data")).toArray().size() != answer->count)
                state.SkipWithError("the floor read a wrong number of rows");
        }
    }
}

void BM_JournalFloor(benchmark::State &state)
{
    floorOf(state, {&journalData()});
}

/**
 * Times loadData of a fresh Model on a fresh canned server per iteration (the answers made before the
 * timing starts); prepare sets the model up and failure names a wrong result, both untimed.
 */
template <typename Model>
void timeLoads(benchmark::State &state, const QList<QByteArray> &answers, const std::function<void(Model &)> &prepare,
    const std::function<const char *(Model &)> &failure)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<CannedStorage>(answers);
        auto model = std::make_unique<Model>(&server->dao);
        prepare(*model);
        state.ResumeTiming();
        model->loadData();
        state.PauseTiming();
        if (const char *wrong = failure(*model))
            state.SkipWithError(wrong);
        model.reset();
        server.reset();
        state.ResumeTiming();
    }
}

void BM_GoodsLoad(benchmark::State &state)
{
    timeLoads<ModelGoods>(
        state, {catalogData().gzip}, [](ModelGoods &) {},
        [](ModelGoods &model) {
            return model.rowCount() != catalogData().count ? "the catalog loaded a wrong number of goods" : nullptr;
        });
}

void timeGoodsLoads(benchmark::State &state, const GoodsCatalogData &catalog)
{
    timeLoads<ModelGoods>(
        state, {catalog.gzip}, [](ModelGoods &) {},
        [&](ModelGoods &model) {
            return model.rowCount() != catalog.count ? "the catalog loaded a wrong number of goods" : nullptr;
        });
}

void BM_NameFirstFloor(benchmark::State &state)
{
    floorOf(state, {&nameFirstData()});
}

void BM_NameFirstLoad(benchmark::State &state)
{
    timeGoodsLoads(state, nameFirstData());
}

void BM_LongTextsFloor(benchmark::State &state)
{
    floorOf(state, {&longTextsData()});
}

void BM_LongTextsLoad(benchmark::State &state)
{
    timeGoodsLoads(state, longTextsData());
}

void BM_ShuffledFloor(benchmark::State &state)
{
    floorOf(state, {&shuffledData()});
}

void BM_ShuffledLoad(benchmark::State &state)
{
    timeGoodsLoads(state, shuffledData());
}

void BM_JournalLoad(benchmark::State &state)
{
    timeLoads<ModelJCashDocuments>(
        state, {journalData().gzip},
        [](ModelJCashDocuments &model) { model.setFilterDateFrom(QDateTime(QDate(2026, 12, 1), QTime(0, 0))); },
        [](ModelJCashDocuments &model) {
            return model.rowCount() != journalData().count ? "the journal loaded a wrong number of documents" : nullptr;
        });
}

// A report that loaded rows and no error.
template <typename Model> const char *emptyReport(Model &model)
{
    return model.rowCount() == 0 || !model.getError().isEmpty() ? "the report is empty" : nullptr;
}

void BM_SalesFloor(benchmark::State &state)
{
    floorOf(state, {&salesData()});
}

void BM_SalesReport(benchmark::State &state)
{
    timeLoads<ModelReportSales>(
        state, {salesData().gzip}, [](ModelReportSales &) {}, emptyReport<ModelReportSales>);
}

void BM_RestsFloor(benchmark::State &state)
{
    floorOf(state, {&restCostData(), &restPlaceData()});
}

void BM_RestsReport(benchmark::State &state)
{
    // The date the page hands over for an empty field: the report's default day.
    timeLoads<ModelReportRestGoods>(
        state, {restCostData().gzip, restPlaceData().gzip},
        [](ModelReportRestGoods &model) { model.setFilterDateFrom(ReportTableModel::unsetDate()); },
        emptyReport<ModelReportRestGoods>);
}

void BM_MovementFloor(benchmark::State &state)
{
    floorOf(state,
        {&movementBeginCost(), &movementEndCost(), &movementBeginPlaces(), &movementEndPlaces(), &movementSums()});
}

void BM_MovementReport(benchmark::State &state)
{
    // In the order the report asks: both costs, both place quantities, then the period's sums.
    timeLoads<ModelReportMovementGoods>(
        state,
        {movementBeginCost().gzip, movementEndCost().gzip, movementBeginPlaces().gzip, movementEndPlaces().gzip,
            movementSums().gzip},
        [](ModelReportMovementGoods &) {},
        [](ModelReportMovementGoods &model) {
            return model.rowCount() != movementRows() || !model.getError().isEmpty()
                ? "the movement report has a wrong number of rows"
                : nullptr;
        });
}

LoadedCatalog &sharedCatalog()
{
    static LoadedCatalog catalog;
    return catalog;
}

void BM_BarcodeLookup(benchmark::State &state)
{
    ModelGoods &model = sharedCatalog().model;
    const QString barcode = model.rows().at(model.rowCount() / 2).barcode();
    for (auto _ : state) {
        Vorel::Goods found = model.findGoodsByBarcode(barcode);
        benchmark::DoNotOptimize(found);
    }
}

void BM_FindNext(benchmark::State &state)
{
    ModelGoods &model = sharedCatalog().model;
    for (auto _ : state) {
        // A text no row holds: the search runs through every row.
        const int row = model.findNext(kAbsentText, -1);
        benchmark::DoNotOptimize(row);
    }
}

void BM_NameFilter(benchmark::State &state)
{
    ModelGoods &model = sharedCatalog().model;
    ModelGoodsLst list(&model);
    list.setFilter(QStringLiteral("кефир"));
    for (auto _ : state) {
        list.loadData();
        benchmark::DoNotOptimize(list.getRowsCount());
    }
}

/**
 * A goods list as another program sends it: lines lines, every other one a goods item of the catalog
 * (by barcode in the text file, by Id in the JSON one), the rest new goods. Written once, in a folder
 * that lasts the run.
 */
const QString &importFile(bool json)
{
    static QTemporaryDir folder;
    static QString paths[2];
    QString &path = paths[json ? 1 : 0];
    if (!path.isEmpty())
        return path;
    const QList<Vorel::Goods> &known = sharedCatalog().model.rows();
    const int lines = g_smoke ? 200 : kImportLines;
    QByteArray text;
    QJsonArray entries;
    for (int line = 0; line < lines; ++line) {
        const bool isKnown = line % 2 == 0;
        const Vorel::Goods &goods = known.at(int((qint64(line) * 7919) % known.size()));
        const QString barcode = isKnown ? goods.barcode() : QStringLiteral("46%1").arg(line, 11, 10, QLatin1Char('0'));
        const QString name = isKnown ? goods.name() : QStringLiteral("Новый товар %1").arg(line);
        const QString price = QString::number(1 + line % 500 / 10.0, 'f', 2);
        if (json) {
            QJsonObject entry {{QStringLiteral("Barcode"), barcode}, {QStringLiteral("Name"), name},
                {QStringLiteral("Price"), price.toDouble()}};
            if (isKnown)
                entry.insert(QStringLiteral("Id"), goods.id());
            entries.append(entry);
        } else {
            text += QStringLiteral("%1;%2;%3;A-%4;;0;шт;0;Беларусь;0;0.2;31.12.27;10\n")
                        .arg(barcode, name, price, QString::number(line))
                        .toUtf8();
        }
    }
    path = folder.filePath(json ? QStringLiteral("goods.json") : QStringLiteral("goods.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json ? QJsonDocument(entries).toJson() : text) < 0)
        path.clear();
    return path;
}

/** The whole reading of a goods list against the loaded catalog, as the goods tab and the watched folder do it. */
void timeImportReading(benchmark::State &state, bool json)
{
    ModelGoods &model = sharedCatalog().model;
    const QString url = QUrl::fromLocalFile(importFile(json)).toString();
    const int lines = g_smoke ? 200 : kImportLines;
    for (auto _ : state) {
        const QString messages = model.loadImportFile(url);
        if (!messages.isEmpty() || model.getCountReadyToImport() != lines)
            state.SkipWithError("the goods list was not read whole");
    }
}

/**
 * Stands in for the server while a goods import saves: a find of goods by Id or by barcode is answered from the
 * goods as they stand, a save replaces its goods item with a new "Modified" stamp; counts what it is asked.
 */
class ImportServer : public QNetworkAccessManager
{
public:
    explicit ImportServer(const QList<Vorel::Goods> &goods)
    {
        for (const Vorel::Goods &item : goods)
            keep(item.toJson(false));
    }

    int finds = 0;
    int saves = 0;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoing) override
    {
        const QJsonObject action = QJsonDocument::fromJson(outgoing ? outgoing->readAll() : QByteArray()).object();
        QJsonArray data;
        if (action.value(QLatin1String("Action")) == QLatin1String("save")) {
            ++saves;
            QJsonObject record = action.value(QLatin1String("Data")).toObject();
            record.insert(QStringLiteral("Modified"), QString::number(++m_stamp));
            keep(record);
        } else {
            ++finds;
            for (const QJsonValue &condition : action.value(QLatin1String("Conditions")).toArray())
                answer(condition.toObject(), &data);
        }
        const QByteArray body = QJsonDocument(
            QJsonObject {{QStringLiteral("Status"), QStringLiteral("OK")}, {QStringLiteral("Message"), QString()},
                {QStringLiteral("Data"),
                    data}}).toJson(QJsonDocument::Compact);
        return new CannedReply(operation, request, body, QNetworkReply::NoError, this);
    }

private:
    void keep(const QJsonObject &record)
    {
        const QString id = record.value(QLatin1String("Id")).toString();
        m_records.insert(id, record);
        m_idOfCode.insert(Vorel::Goods::codeOfBarcode(record.value(QLatin1String("Barcode")).toString()), id);
    }

    /** The goods a condition on "Id" (a list) or "Barcode" (the pattern of the Dao's codes) asks for. */
    void answer(const QJsonObject &condition, QJsonArray *data) const
    {
        const QString field = condition.value(QLatin1String("Name")).toString();
        QStringList ids;
        if (field == QLatin1String("Id")) {
            for (const QJsonValue &id : condition.value(QLatin1String("Value")).toArray())
                ids.append(id.toString());
        } else if (field == QLatin1String("Barcode")) {
            // The pattern spells each code every way it is written: each holder is answered once.
            static const QRegularExpression digits(QStringLiteral("[0-9]+"));
            QSet<QString> holders;
            for (auto it = digits.globalMatch(condition.value(QLatin1String("Value")).toString()); it.hasNext();) {
                const QString id = m_idOfCode.value(Vorel::Goods::codeOfBarcode(it.next().captured()));
                if (!id.isEmpty() && !holders.contains(id)) {
                    holders.insert(id);
                    ids.append(id);
                }
            }
        }
        for (const QString &id : std::as_const(ids)) {
            const auto record = m_records.constFind(id);
            if (record != m_records.constEnd())
                data->append(*record);
        }
    }

    QHash<QString, QJsonObject> m_records;
    QHash<QString, QString> m_idOfCode;
    qint64 m_stamp = 0;
};

/** The requests of the last saving of a goods list, and its lines. */
struct ImportRequests
{
    int finds = 0;
    int saves = 0;
    int lines = 0;
};
ImportRequests g_importRequests;

/**
 * The saving of the JSON goods list (read once against the catalog) the program's way, against a stand-in of
 * the server: every batch read again, every goods item an entry names read once more before its save.
 */
void BM_ImportSaving(benchmark::State &state)
{
    static const GoodsImport::Offer offer = [] {
        CannedStorage unasked(QList<QByteArray> {});
        GoodsImport import;
        import.loadFile(QUrl::fromLocalFile(importFile(true)).toString(), sharedCatalog().model.rows(), &unasked.dao);
        return import.take();
    }();
    auto *server = new ImportServer(sharedCatalog().model.rows());
    CannedStorage saving(server);
    const auto store = [&saving](const QJsonObject &record) {
        return saving.dao.save(QStringLiteral("Goods"), QStringLiteral("Goods"), record).failed == 0;
    };
    for (auto _ : state) {
        server->finds = 0;
        server->saves = 0;
        const GoodsImport::Saving saved = GoodsImport::save(offer, &saving.dao, store, {}, {});
        if (saved.end != GoodsImport::End::Saved || saved.saved != int(offer.updated.size()))
            state.SkipWithError("the goods list was not saved whole");
        g_importRequests = {server->finds, server->saves, saved.total};
    }
}

void BM_ImportCsv(benchmark::State &state)
{
    timeImportReading(state, false);
}

void BM_ImportJson(benchmark::State &state)
{
    timeImportReading(state, true);
}

// An answer of one-byte gzip members, as a server that compresses each piece it sends on its own makes it.
constexpr int kFullTinyMembers = 50000;
constexpr int kSmokeTinyMembers = 5000;
int tinyMembers()
{
    return g_smoke ? kSmokeTinyMembers : kFullTinyMembers;
}

/** The requester's reading of the answer of tiny members: one pass, not once more for each member. */
void BM_TinyGzipMembers(benchmark::State &state)
{
    WsRequester requester;
    QByteArray member("x");
    requester.compress(member);
    const QByteArray answer = member.repeated(tinyMembers());
    for (auto _ : state) {
        const QByteArray text = requester.uncompress(answer);
        if (text != QByteArray(tinyMembers(), 'x'))
            state.SkipWithError("the answer of tiny members was not read whole");
    }
}

// Goods lists whose barcodes are numbers too long to read exactly: every entry is refused with a message.
constexpr int kNumericBarcodes = 8000;
int numericBarcodes(bool many)
{
    const int count = g_smoke ? kNumericBarcodes / 8 : kNumericBarcodes;
    return many ? count : count / 8;
}

/** Writes the JSON goods list of numericBarcodes(many) numeric barcodes in folder; empty when it cannot. */
QString writeNumericBarcodes(const QTemporaryDir &folder, bool many)
{
    const int count = numericBarcodes(many);
    QByteArray text = "[";
    for (int entry = 0; entry < count; ++entry)
        text += (entry ? ",\n" : "") + QByteArray("{\"Barcode\": 1234567890123456") + QByteArray::number(1000 + entry)
            + ", \"Name\": \"Сок\"}";
    const QString path = folder.filePath(QStringLiteral("numbers-%1.json").arg(count));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text + "]") >= 0 ? path : QString();
}

/** Both lists, written once in a folder that lasts the run. */
const QString &numericBarcodesFile(bool many)
{
    static const QTemporaryDir folder;
    static const QString paths[2] = {writeNumericBarcodes(folder, false), writeNumericBarcodes(folder, true)};
    return paths[many ? 1 : 0];
}

void timeNumericBarcodes(benchmark::State &state, bool many)
{
    const QString &path = numericBarcodesFile(many);
    const int count = numericBarcodes(many);
    for (auto _ : state) {
        const GoodsReading reading = GoodsFileReader::readJson(path, {});
        if (!reading.ready.isEmpty() || reading.messages.count(QStringLiteral("\r\n")) != count)
            state.SkipWithError("the numeric barcodes were not each refused once");
    }
}

void BM_NumericBarcodesFew(benchmark::State &state)
{
    timeNumericBarcodes(state, false);
}

void BM_NumericBarcodesMany(benchmark::State &state)
{
    timeNumericBarcodes(state, true);
}

/** Keeps the fastest repetition of each benchmark, in seconds per iteration; prints nothing. */
class Collector : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            if (run.error_occurred)
                errors.push_back(run.benchmark_name() + ": " + run.error_message);
            const double seconds = run.real_accumulated_time / double(run.iterations);
            const std::string name = run.run_name.function_name;
            auto found = best.find(name);
            if (found == best.end() || seconds < found->second)
                best[name] = seconds;
        }
    }
    double seconds(const std::string &name) const
    {
        const auto found = best.find(name);
        return found == best.end() ? -1 : found->second;
    }

    std::map<std::string, double> best;
    std::vector<std::string> errors;
};

// The program's debug lines would drown the figures; warnings still show.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int g_failedFigures = 0;

/** One line of the table: the figure, what was measured, the goal, and whether it is met. */
void figure(const char *name, const QString &measured, const char *goal, bool pass)
{
    std::printf("%-22s %-78s goal %-10s %s\n", name, qPrintable(measured), goal, pass ? "PASS" : "FAIL");
    if (!pass)
        ++g_failedFigures;
}

// The answers of the declined path's figures: big enough that the reading's own batch counts for little.
const BenchAnswer &usersData()
{
    static const BenchAnswer made = makeUsers(g_smoke ? 2000 : 300000, kSeed);
    return made;
}
const BenchAnswer &bigJournalData()
{
    static const BenchAnswer made = makeJournalDay(g_smoke ? 500 : 50000, kSeed);
    return made;
}
const BenchAnswer &bigMovementData()
{
    static const BenchAnswer made = makeMovementRows(g_smoke ? 1000 : 100000, kSeed);
    return made;
}

/**
 * What reading an answer the program's way costs: the requester, the fast reader or, where it declines, Qt's
 * parser a batch at a time, and the records of R, kept as a load keeps them. Not ok when the reading failed.
 */
template <typename R> MemoryCost readingCost(const BenchAnswer &answer)
{
    return measureMemory([&answer] {
        // Left allocated until the measuring child ends, as a loaded list stays.
        auto *server = new CannedStorage({answer.gzip});
        auto *records = new AnswerRecords<R>();
        FindQuery query;
        query.recordType = QStringLiteral("Bench");
        const StorageResult result = server->storage.find(query, 0, records->rows());
        const auto *kept = new QList<R>(records->take(result.data.toArray()));
        if (result.failed != 0 || kept->size() != answer.count)
            std::_Exit(1);
    });
}

/** Whether the fast reader reads the answer's rows as records of R itself. */
template <typename R> bool readFast(const BenchAnswer &answer)
{
    FastAnswerReader reader;
    QJsonObject head;
    RecordRows<R> rows;
    return reader.read(answer.gzip, &head, defaultMaxAnswerBytes, &rows) && rows.received();
}

/** How the fast reader takes the answer: read by it, or left to the ordinary reading and why. */
QString fastReading(const QByteArray &gzip)
{
    FastAnswerReader reader;
    QJsonObject head;
    RecordRows<Vorel::Goods> rows;
    return reader.read(gzip, &head, defaultMaxAnswerBytes, &rows) && rows.received()
        ? QStringLiteral("read fast")
        : QStringLiteral("fast reader declined: %1").arg(reader.declined());
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    bool smoke = false;
    // A run narrowed to some benchmarks leaves out the figures that belong to none.
    bool filtered = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else
            args.push_back(argv[i]);
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
    }
    int benchArgc = int(args.size());
    // As the program starts.
    readTimeZoneOnce();
    qInstallMessageHandler(quietMessages);
    QCoreApplication app(benchArgc, args.data());
    // Goods read their price lists only on a retail server, the case that holds the most.
    Vorel::retailServerMode = true;

    g_smoke = smoke;

    const double loadTime = smoke ? 0.01 : 1.0;
    const double findTime = smoke ? 0.01 : 0.3;
    const int repetitions = smoke ? 1 : 3;
    const auto timed = [&](const char *name, void (*function)(benchmark::State &), double minTime) {
        benchmark::RegisterBenchmark(name, function)->MinTime(minTime)->Repetitions(repetitions)->UseRealTime();
    };
    timed("qt_floor", BM_QtFloor, loadTime);
    timed("goods_load", BM_GoodsLoad, loadTime);
    timed("goods_load_json_object", BM_GoodsLoadJsonObject, loadTime);
    timed("goods_name_first_floor", BM_NameFirstFloor, loadTime);
    timed("goods_name_first_load", BM_NameFirstLoad, loadTime);
    timed("goods_long_texts_floor", BM_LongTextsFloor, loadTime);
    timed("goods_long_texts_load", BM_LongTextsLoad, loadTime);
    timed("goods_shuffled_floor", BM_ShuffledFloor, loadTime);
    timed("goods_shuffled_load", BM_ShuffledLoad, loadTime);
    timed("barcode_lookup", BM_BarcodeLookup, findTime);
    timed("find_next", BM_FindNext, findTime);
    timed("name_filter", BM_NameFilter, findTime);
    timed("import_csv", BM_ImportCsv, loadTime);
    timed("import_json", BM_ImportJson, loadTime);
    timed("import_saving", BM_ImportSaving, loadTime);
    timed("tiny_gzip_members", BM_TinyGzipMembers, findTime);
    timed("numeric_barcodes_few", BM_NumericBarcodesFew, findTime);
    timed("numeric_barcodes_many", BM_NumericBarcodesMany, findTime);
    timed("journal_floor", BM_JournalFloor, findTime);
    timed("journal_load", BM_JournalLoad, findTime);
    timed("sales_floor", BM_SalesFloor, loadTime);
    timed("sales_report", BM_SalesReport, loadTime);
    timed("rests_floor", BM_RestsFloor, loadTime);
    timed("rests_report", BM_RestsReport, loadTime);
    timed("movement_floor", BM_MovementFloor, loadTime);
    timed("movement_report", BM_MovementReport, loadTime);

    benchmark::Initialize(&benchArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data()))
        return 2;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // The figures are read against the machine that made them: its processor and the kernels picked for it.
    for (const auto &line : machineInfo())
        std::printf("%-22s %s\n", qPrintable(line.first), qPrintable(line.second));

    // A run narrowed by --benchmark_filter prints only the figures it measured.
    const auto ran = [&](const std::string &name) { return collector.seconds(name) > 0; };
    const bool goodsRan = ran("qt_floor") && ran("goods_load");

    const auto ratio = [&](const std::string &what, const std::string &floor) {
        const double seconds = collector.seconds(what);
        const double floorSeconds = collector.seconds(floor);
        return seconds > 0 && floorSeconds > 0 ? seconds / floorSeconds : -1.0;
    };
    const auto seconds = [&](const std::string &name) { return QString::number(collector.seconds(name), 'f', 3); };

    const double goodsRatio = ratio("goods_load", "qt_floor");
    if (goodsRan) {
        figure("goods load",
            QStringLiteral("%1 of the Qt floor (%2 s against %3 s; %4 goods, %5 MiB JSON; QJsonObject reader %6)")
                .arg(goodsRatio, 0, 'f', 2)
                .arg(seconds("goods_load"), seconds("qt_floor"))
                .arg(catalogData().count)
                .arg(mib(catalogData().json.size()), 0, 'f', 1)
                .arg(ratio("goods_load_json_object", "qt_floor"), 0, 'f', 2),
            "<= 0.5", goodsRatio > 0 && goodsRatio <= 0.5);
    }

    // What a loaded catalog holds against its JSON text, and its peak against the floor's reading the same bytes.
    const auto memoryFigures = [&](const char *held, const char *peak, const char *either,
                                   const GoodsCatalogData &catalog) {
        // Both kept until the measuring child ends: what the reading holds.
        const MemoryCost floor = measureMemory([&catalog] { Q_UNUSED(new QJsonDocument(qtFloor(catalog.gzip))); });
        const MemoryCost load = measureMemory([&catalog] { Q_UNUSED(new LoadedCatalog(catalog)); });
        if (!floor.ok || !load.ok) {
            figure(either, QStringLiteral("not measured (no /proc/self/clear_refs, or the child failed)"), "<= 2; 0.5",
                false);
            return;
        }
        const double heldRatio = mib(load.heldBytes) / mib(catalog.json.size());
        const double peakRatio = double(load.peakBytes) / double(qMax<qint64>(1, floor.peakBytes));
        figure(held,
            QStringLiteral("%1 of the JSON text (%2 MiB)")
                .arg(heldRatio, 0, 'f', 2)
                .arg(mib(load.heldBytes), 0, 'f', 1),
            "<= 2", heldRatio <= 2);
        figure(peak,
            QStringLiteral("%1 of the floor's peak (%2 MiB against %3 MiB)")
                .arg(peakRatio, 0, 'f', 2)
                .arg(mib(load.peakBytes), 0, 'f', 1)
                .arg(mib(floor.peakBytes), 0, 'f', 1),
            "<= 0.5", peakRatio <= 0.5);
    };
    if (goodsRan)
        memoryFigures("goods memory held", "goods memory peak", "goods memory", catalogData());

    const auto milliseconds = [&](const char *name, const std::string &what) {
        if (!ran(what))
            return;
        const double ms = collector.seconds(what) * 1e3;
        figure(name, QStringLiteral("%1 ms over %2 rows").arg(ms, 0, 'f', 3).arg(catalogData().count), "< 5 ms",
            ms >= 0 && ms < 5);
    };
    milliseconds("goods barcode lookup", "barcode_lookup");
    milliseconds("goods findNext", "find_next");
    milliseconds("goods name filter", "name_filter");

    // A load against the Qt floor of its own answer, printed once both ran; describe names the data, which
    // is made only when asked for.
    const auto floorFigure = [&](const char *name, const std::string &load, const std::string &floor,
                                 const auto &describe, const char *goal, double limit) {
        const double measured = ratio(load, floor);
        if (measured <= 0)
            return;
        figure(name,
            QStringLiteral("%1 of the Qt floor (%2 s against %3 s; %4)")
                .arg(measured, 0, 'f', 2)
                .arg(seconds(load), seconds(floor), describe()),
            goal, measured <= limit);
    };
    // A goods list read against the whole catalog: one index per reading, not a scan of the catalog per line.
    const auto importFigure = [&](const char *name, const std::string &reading) {
        if (ran(reading) && ran("qt_floor")) {
            const double measured = ratio(reading, "qt_floor");
            figure(name,
                QStringLiteral("%1 of the goods load's Qt floor (%2 s against %3 s; %4 lines, %5 goods)")
                    .arg(measured, 0, 'f', 2)
                    .arg(seconds(reading), seconds("qt_floor"))
                    .arg(g_smoke ? 200 : kImportLines)
                    .arg(catalogData().count),
                "<= 0.5", measured > 0 && measured <= 0.5);
        }
    };
    importFigure("goods import: csv", "import_csv");
    importFigure("goods import: json", "import_json");
    // What a goods list costs the server, in requests per line (each a round trip), and the program per line.
    if (ran("import_saving") && g_importRequests.lines > 0) {
        const ImportRequests &asked = g_importRequests;
        const double perLine = double(asked.finds + asked.saves) / asked.lines;
        figure("goods import: saving",
            QStringLiteral("%1 requests per line (%2 finds, %3 saves for %4 lines; %5 ms per line here)")
                .arg(perLine, 0, 'f', 2)
                .arg(asked.finds)
                .arg(asked.saves)
                .arg(asked.lines)
                .arg(collector.seconds("import_saving") * 1e3 / asked.lines, 0, 'f', 3),
            "<= 2", perLine <= 2);
    }

    // An answer of many gzip members is read in one pass: once more per member would take minutes.
    if (ran("tiny_gzip_members")) {
        const double ms = collector.seconds("tiny_gzip_members") * 1e3;
        figure("gzip tiny members",
            QStringLiteral("%1 ms for %2 one-byte members").arg(ms, 0, 'f', 1).arg(tinyMembers()), "< 100 ms",
            ms < 100);
    }
    // Refusing a numeric barcode costs the same in a long list as in a short one, not a search of the file each.
    if (ran("numeric_barcodes_few") && ran("numeric_barcodes_many")) {
        const double few = collector.seconds("numeric_barcodes_few") * 1e3;
        const double many = collector.seconds("numeric_barcodes_many") * 1e3;
        const double perEntry = (many / numericBarcodes(true)) / (few / numericBarcodes(false));
        figure("numeric barcodes",
            QStringLiteral("%1 times the time per entry at %2 entries as at %3 (%4 ms against %5 ms)")
                .arg(perEntry, 0, 'f', 2)
                .arg(numericBarcodes(true))
                .arg(numericBarcodes(false))
                .arg(many, 0, 'f', 1)
                .arg(few, 0, 'f', 1),
            "<= 3", perEntry <= 3);
    }

    // The same goods with other key orders: the fast reader must read them in batches as well.
    floorFigure(
        "goods load: name first", "goods_name_first_load", "goods_name_first_floor",
        [] {
            return QStringLiteral("%1 goods of 16 prices, \"Name\" first, %2 MiB JSON; %3")
                .arg(nameFirstData().count)
                .arg(mib(nameFirstData().json.size()), 0, 'f', 1)
                .arg(fastReading(nameFirstData().gzip));
        },
        "<= 0.5", 0.5);
    floorFigure(
        "goods load: long texts", "goods_long_texts_load", "goods_long_texts_floor",
        [] {
            return QStringLiteral("%1 goods, long Cyrillic names and memos, %2 MiB JSON; %3")
                .arg(longTextsData().count)
                .arg(mib(longTextsData().json.size()), 0, 'f', 1)
                .arg(fastReading(longTextsData().gzip));
        },
        "<= 0.5", 0.5);
    // Cyrillic texts are held at their size whatever room their decoding took.
    if (ran("goods_long_texts_load")) {
        memoryFigures("long texts memory held", "long texts memory peak", "long texts memory", longTextsData());
    }
    floorFigure(
        "goods load: shuffled", "goods_shuffled_load", "goods_shuffled_floor",
        [] {
            return QStringLiteral("%1 goods, keys in random order, %2 MiB JSON; %3")
                .arg(shuffledData().count)
                .arg(mib(shuffledData().json.size()), 0, 'f', 1)
                .arg(fastReading(shuffledData().gzip));
        },
        "<= 0.5", 0.5);
    floorFigure(
        "journal", "journal_load", "journal_floor",
        [] { return QStringLiteral("%1 documents").arg(journalData().count); }, "<= 1.0", 1.0);
    floorFigure(
        "reports: sales", "sales_report", "sales_floor",
        [] { return QStringLiteral("%1 sale rows").arg(salesData().count); }, "<= 1.5", 1.5);
    floorFigure(
        "reports: rests", "rests_report", "rests_floor",
        [] { return QStringLiteral("%1 goods, %2 place rows").arg(restCostData().count).arg(restPlaceData().count); },
        "<= 1.5", 1.5);
    floorFigure(
        "reports: movement", "movement_report", "movement_floor",
        [] { return QStringLiteral("%1 goods, %2 rows").arg(movementGoods()).arg(movementRows()); }, "<= 1.5", 1.5);

    // An answer the fast reader leaves to Qt (one text of its last row is read otherwise) is read a batch at a time:
    // its peak stays well below that of Qt's parser reading the whole answer, and it leaves the records the fast path
    // leaves, whatever the kind of its records. Its peak against the fast path's would say more of how cheap the
    // fast path has become than of whether the fallback is sound.
    const auto declinedFigure = [&](const char *name, const BenchAnswer &answer, const char *rows, auto kind) {
        using R = decltype(kind);
        const char *goal = "<= 0.8; 1.2";
        const BenchAnswer declined = withTextOnlyQtReads(answer);
        if (!readFast<R>(answer) || declined.json.isEmpty() || readFast<R>(declined)) {
            figure(name, QStringLiteral("not measured: the fast reader reads the plain answer or the changed one"),
                goal, false);
            return;
        }
        const MemoryCost fast = readingCost<R>(answer);
        const MemoryCost slow = readingCost<R>(declined);
        const MemoryCost floor = measureMemory([&declined] { Q_UNUSED(new QJsonDocument(qtFloor(declined.gzip))); });
        if (!fast.ok || !slow.ok || !floor.ok) {
            figure(name, QStringLiteral("not measured (no /proc/self/clear_refs, or the reading failed)"), goal, false);
            return;
        }
        const double peak = double(slow.peakBytes) / double(qMax<qint64>(1, floor.peakBytes));
        const double held = double(slow.heldBytes) / double(qMax<qint64>(1, fast.heldBytes));
        figure(name,
            QStringLiteral("peak %1 of the Qt floor's, held %2 of the fast path's (peak %3 MiB against %4, the fast "
                           "path's %5; held %6 MiB against %7; %8 %9, %10 MiB)")
                .arg(peak, 0, 'f', 2)
                .arg(held, 0, 'f', 2)
                .arg(mib(slow.peakBytes), 0, 'f', 1)
                .arg(mib(floor.peakBytes), 0, 'f', 1)
                .arg(mib(fast.peakBytes), 0, 'f', 1)
                .arg(mib(slow.heldBytes), 0, 'f', 1)
                .arg(mib(fast.heldBytes), 0, 'f', 1)
                .arg(answer.count)
                .arg(QLatin1String(rows))
                .arg(mib(answer.json.size()), 0, 'f', 1),
            goal, peak <= 0.8 && held <= 1.2);
    };
    if (!filtered) {
        declinedFigure("declined memory: users", usersData(), "users", Vorel::User());
        declinedFigure("declined memory: goods", catalogData(), "goods", Vorel::Goods());
        declinedFigure("declined memory: journal", bigJournalData(), "documents", Vorel::JCashDocument());
        declinedFigure("declined memory: sales", salesData(), "rows", Vorel::RepSalesItemPlain());
        declinedFigure("declined memory: rests", restCostData(), "rows", Vorel::RepRestGoodsItemPlain());
        declinedFigure("declined memory: movement", bigMovementData(), "rows", Vorel::GoodsBalanceGroupedPlain());
    }

    for (const std::string &error : collector.errors)
        std::printf("error: %s\n", error.c_str());
    if (!collector.errors.empty() || collector.best.empty())
        return 1;
    // The short run only shows that everything runs: its times say nothing against the goals.
    if (g_failedFigures > 0 && !smoke) {
        std::printf("%d figure(s) missed the goal\n", g_failedFigures);
        return 1;
    }
    return 0;
}
