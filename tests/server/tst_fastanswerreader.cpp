/*
 * Checks that FastAnswerReader turns a server answer (gzip-packed or plain) into the same records
 * that the QJsonDocument-based constructors make, and that it declines the answers it cannot read.
 * Helpers wrap a data array in the Status/Message envelope, pack it with WsRequester, and run one
 * read into a FastRead that holds the result flag, the decline reason, the top keys and the rows.
 * Each test builds its reference records from Qt's own parse and compares them row by row with the
 * fast ones, through GoodsDifference or RecordDifference. Large generated catalogs force reading
 * in batches, and a live ServerSession checks the same path through Dao::getGoods. init makes any
 * warning fail the test, and cleanup resets Vorel::retailServerMode, which several tests switch
 * on.
 */
#include "AnswerRows.h"
#include "CashBox.h"
#include "CashServerSettings.h"
#include "CashShift.h"
#include "Check.h"
#include "Contractor.h"
#include "Coupon.h"
#include "Dao.h"
#include "FastAnswerReader.h"
#include "GoodsBalanceGroupedPlain.h"
#include "GoodsDifference.h"
#include "GoodsSaleOperationsGroupedPlain.h"
#include "JCashDocument.h"
#include "PeriodicElement.h"
#include "PredCheck.h"
#include "PriceCls.h"
#include "RecordDifference.h"
#include "RepRestGoodsItemPlain.h"
#include "RepSalesItemPlain.h"
#include "RsStorage.h"
#include "SalesGroup.h"
#include "ServerSession.h"
#include "User.h"
#include "WhDocument.h"
#include "WsRequester.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// 2^40 bytes (1,099,511,627,776), far above any body built here, so passing it means no size limit
// applies.
constexpr qint64 kNoLimit = qint64(1) << 40;

QByteArray gzipped(QByteArray text)
{
    // The text is handed to compress and the same variable is returned, so the result is whatever
    // compress left in it; the tests treat that result as a gzip body.
    WsRequester requester;
    requester.compress(text);
    return text;
}

QByteArray answerWith(const QByteArray &dataText)
{
    // For example, "[]" becomes {"Status":"OK","Message":"","Data":[]}, the answer shape the
    // reader expects. The data text is put in as it is, without any check.
    return QByteArray(R"({"Status":"OK","Message":"","Data":)") + dataText + '}';
}

/** The goods as the QJsonObject constructor reads them from the answer's text. */
QList<Vorel::Goods> qtGoods(const QByteArray &answer)
{
    const QJsonObject parsed = QJsonDocument::fromJson(answer).object();
    // A missing or non-array "Data" gives an empty QJsonArray here, so such answers yield no
    // goods.
    return AnswerRecords<Vorel::Goods>().take(parsed.value(QLatin1String("Data")).toArray());
}

using GoodsDifference::difference;

/** What one fast read gave. */
template <typename R> struct FastRead
{
    // The value read returned: true when the fast reader handled the answer itself.
    bool ok = false;
    // The reader's reason for declining; it is empty or unused when ok is true.
    QString declined;
    // The answer's top-level keys as the reader left them in the object it was given.
    QJsonObject head;
    // Whether rows reported receiving a data array, which is separate from how many records it
    // holds.
    bool received = false;
    QList<R> records;
};

template <typename R> FastRead<R> readFast(const QByteArray &body, qint64 maxBytes = kNoLimit)
{
    FastAnswerReader reader;
    RecordRows<R> rows;
    FastRead<R> read;
    // The head starts with a made-up status so a test can see whether the reader replaced it, or
    // cleared it on a decline.
    read.head = QJsonObject {{QStringLiteral("Status"), QStringLiteral("stale")}};
    read.ok = reader.read(body, &read.head, maxBytes, &rows);
    // Read after read() returns, because the reader and the rows keep their state from that call.
    read.declined = reader.declined();
    read.received = rows.received();
    read.records = rows.take();
    return read;
}

// Several megabytes, so the goods are read in more than one batch; texts that look like the start of a
// goods item, and price entries, lie where a batch could be cut.
QByteArray bigGoodsArray(int count)
{
    QByteArray many = "[";
    for (int i = 0; i < count; ++i) {
        // Every seventh separator carries a newline and indent, so whitespace between rows also
        // falls at batch edges.
        if (i > 0)
            many += i % 7 == 0 ? ",\n  " : ",";
        // Plain literals: moc misreads a backslash before a quote inside a raw string and skips the class.
        many += QStringLiteral(
            "{\"Id\":\"id-%1\",\"Name\":\"Товар №%1 \\\"},{\\\"Id\\\":\\\"\","
            "\"Memo\":\"},{\\\"Id\\\":\\\"x\\\"}]\","
            "\"Barcode\":\"%2\",\"Prices\":[{\"PriceId\":\"retail\",\"Name\":\"Розничная\",\"Price\":%3},"
            "{\"Id\":\"p\",\"Price\":1}],\"Measure\":\"шт\",\"Country\":\"Беларусь\",\"Pad\":\"%4\"}")
                    .arg(i)
                    .arg(4810000000000LL + i)
                    .arg(i * 0.01)
                    .arg(QString(i % 50, QLatin1Char('x')))
                    .toUtf8();
    }
    // Callers that need only the rows strip the brackets with mid(1).chopped(1).
    return many + "]";
}

/** The keys and values (as JSON text) of an object, in the order they are written. */
using Members = QList<QPair<QByteArray, QByteArray>>;

QByteArray objectText(const Members &members)
{
    QByteArray text = "{";
    for (const auto &[key, value] : members)
        text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
    return text + '}';
}

/** How the goods of goodsOfShape write their keys. */
enum class KeyOrder
{
    NameFirst, ///< "Name" first in each goods item and in each of its price entries and the object in one of them
    OwnOrder, ///< every goods item and price entry in an order of its own
};

// Several megabytes of goods whose keys trip a cut made where the first row's first key begins an object:
// price entries (and objects within them) beginning with that key too, or every record with its keys in an
// order of its own. Texts hold brackets, separators, escaped quotes and backslashes (a text may end in one).
QByteArray goodsOfShape(int count, KeyOrder order)
{
    // A fixed seed gives the same shuffles on every run, so a failing row can be found again.
    QRandomGenerator random(20261213);
    const bool shuffled = order == KeyOrder::OwnOrder;
    // With shuffle set, the members are put in a random order by swapping from the end down (a
    // Fisher–Yates pass). Without it, they keep their written order.
    const auto written = [&](Members members, bool shuffle) {
        if (shuffle) {
            for (qsizetype i = members.size() - 1; i > 0; --i)
                members.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
        }
        return objectText(members);
    };
    // Four memo texts, used in turn by i % 4; the existing comment above says what they contain.
    static const QByteArray kMemos[]
        = {"\"},{\\\"Name\\\":\\\"x\\\"},[\\\"Data\\\"],\"", "\"C:\\\\Товары\\\\\"", "\"\\\\\\\"{[,]}\\\"\"", "\"\""};
    QByteArray many = "[";
    for (int i = 0; i < count; ++i) {
        QByteArray prices = "[";
        // Sixteen price entries per goods item; read_takesRowsOfAnyKeyOrderInBatches checks that
        // the last item keeps all 16.
        for (int kind = 0; kind < 16; ++kind) {
            Members price {{"Name", "\"Цена " + QByteArray::number(kind) + '"'},
                {"PriceId", "\"p-" + QByteArray::number(kind) + '"'}, {"Price", QByteArray::number(i * 0.01 + kind)},
                {"SpecialPrice", kind == 2 ? "true" : "false"}};
            // Only the fourth entry carries a nested object. Its own keys start with "Name" too,
            // unless shuffled.
            if (kind == 3)
                price.append({"Extra", written({{"Name", "\"],\""}, {"Id", QByteArray::number(i)}}, shuffled)});
            // In OwnOrder each entry is shuffled separately, so neighbouring entries rarely share
            // a key order.
            prices += (kind > 0 ? "," : "") + written(price, shuffled);
        }
        prices += ']';
        Members goods {{"Name", "\"Товар №" + QByteArray::number(i) + '"'},
            {"Id", "\"id-" + QByteArray::number(i) + '"'},
            {"Barcode", '"' + QByteArray::number(4810000000000LL + i) + '"'}, {"Prices", prices},
            {"Memo", kMemos[i % 4]}, {"Measure", "\"шт\""}, {"Deleted", i % 5 == 0 ? "true" : "false"},
            {"Pad", '"' + QByteArray(i % 70, 'x') + '"'}};
        // The first goods item begins with "Name" in either order, as price entries do: all in one, some in the other.
        many += (i > 0 ? (i % 7 == 0 ? ",\n  " : ",") : "") + written(goods, shuffled && i > 0);
    }
    return many + "]";
}

/** Where the records both readers make of the rows in data differ; empty when they are alike. */
template <typename R> QString recordsDifference(const QByteArray &data)
{
    const QByteArray answer = answerWith(data);
    // Qt's parse of the same answer is the reference. A row that is no object becomes an empty
    // object through toObject below.
    const QJsonArray rows = QJsonDocument::fromJson(answer).object().value(QLatin1String("Data")).toArray();
    // The fast side always reads the gzip-packed form here.
    const FastRead<R> read = readFast<R>(gzipped(answer));
    // A decline, or an answer whose data array never arrived, is reported as a non-empty
    // difference, which fails the caller.
    if (!read.ok || !read.received)
        return QStringLiteral("declined: ") + read.declined;
    if (read.records.size() != rows.size())
        return QStringLiteral("%1 records, %2 rows").arg(read.records.size()).arg(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Each fast record is compared with one built by R's QJsonObject constructor. The raw row
        // is passed too, for the report. The first row that differs ends the check.
        const QString why = RecordDifference::difference(read.records.at(i), R(rows.at(i).toObject()), rows.at(i));
        if (!why.isEmpty())
            return QStringLiteral("row %1: %2").arg(i).arg(why);
    }
    return QString();
}

/** Compares both readers' records of one kind (the kinds below) made of the rows in data. */
QString kindDifference(const QString &kind, const QByteArray &data)
{
    using namespace Vorel;
    // Built once, on the first call. It maps each kind name in the data table to the comparison
    // for that record type.
    static const QHash<QString, std::function<QString(const QByteArray &)>> kinds {
        {"journal", recordsDifference<JCashDocument>},
        {"rests", recordsDifference<RepRestGoodsItemPlain>},
        {"sales", recordsDifference<RepSalesItemPlain>},
        {"checks", recordsDifference<Check>},
        {"shifts", recordsDifference<CashShift>},
        {"pred-checks", recordsDifference<PredCheck>},
        {"warehouse", recordsDifference<WhDocument>},
        {"cash servers", recordsDifference<CashServerSettings>},
        {"cash boxes", recordsDifference<CashBox>},
        {"contractors", recordsDifference<Contractor>},
        {"coupons", recordsDifference<Coupon>},
        {"periodic", recordsDifference<PeriodicElement>},
        {"prices", recordsDifference<PriceCls>},
        {"sales groups", recordsDifference<SalesGroup>},
        {"storages", recordsDifference<RsStorage>},
        {"users", recordsDifference<User>},
        {"sale operations", recordsDifference<GoodsSaleOperationsGroupedPlain>},
        {"balances", recordsDifference<GoodsBalanceGroupedPlain>},
    };
    const auto compare = kinds.constFind(kind);
    // An unknown kind gives "no kind …", which the test counts as a failure.
    return compare == kinds.constEnd() ? QStringLiteral("no kind ") + kind : (*compare)(data);
}

QByteArray seedFile(const QString &name)
{
    // VR_SOURCE_DIR comes from the build. A file that cannot be opened gives an empty array, which
    // read_givesTheRecordsOfOtherKinds rejects before comparing.
    QFile seed(QStringLiteral(VR_SOURCE_DIR "/tools/demo-server/seed/") + name);
    return seed.open(QIODevice::ReadOnly) ? seed.readAll() : QByteArray();
}

} // namespace

// Each slot ending in _data fills the table for the test of the same name.
class TestFastAnswerReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void read_givesTheRecordsOfTheJsonReader_data();
    void read_givesTheRecordsOfTheJsonReader();
    void read_givesTheRecordsOfOtherKinds_data();
    void read_givesTheRecordsOfOtherKinds();
    void read_takesBigAnswersInBatches();
    void read_takesRowsOfAnyKeyOrderInBatches_data();
    void read_takesRowsOfAnyKeyOrderInBatches();
    void read_givesTheAnswersTopKeys_data();
    void read_givesTheAnswersTopKeys();
    void read_leavesToTheOrdinaryReading_data();
    void read_leavesToTheOrdinaryReading();
    void read_declinedTextIsNotExpandedAgain();
    void read_holdsTextsAtTheirSize_data();
    void read_holdsTextsAtTheirSize();
    void getGoods_readsTheServersAnswerFast();
};

void TestFastAnswerReader::init()
{
    // Any warning at all fails the current test function. Being set in init, this holds for every
    // test in the class.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestFastAnswerReader::cleanup()
{
    // Tests that switch to retail mode would otherwise leave it on for the tests that follow.
    Vorel::retailServerMode = false;
}

void TestFastAnswerReader::read_givesTheRecordsOfTheJsonReader_data()
{
    QTest::addColumn<QByteArray>("data");

    QFile seed(QStringLiteral(VR_SOURCE_DIR "/tools/demo-server/seed/Goods.json"));
    // Without the seed file the table cannot be built, so the data function fails at once.
    QVERIFY(seed.open(QIODevice::ReadOnly));
    QTest::newRow("the demo server's goods") << seed.readAll();
    // Rows that are no objects must still give one record each, as Qt's reading gives empty
    // objects for them.
    QTest::newRow("no keys at all, and rows that are no objects") << QByteArray(R"([{}, 1, "x", null, [], true])");
    QTest::newRow("every key null") << QByteArray(
        R"([{"Id":null,"Deleted":null,"Name":null,"FractionFlag":null,"Measure":null,"FractionMeasure":null,
        "Price":null,"Barcode":null,"Country":null,"Manufacturer":null,"ExpDate":null,"SalesGroup":null,
        "VendorCode":null,"Sale":null,"RatingFlag":null,"MarkType":null,"VATrate":null,"Departament":null,
        "Netto":null,"Prices":null,"MaximumMarkup":null,"SupplierMarkup":null,"Memo":null}])");
    QTest::newRow("values of the wrong type") << QByteArray(
        R"([{"Id":5,"Deleted":"TRUE","Name":true,"FractionFlag":"1","Measure":7,"Price":"12.5","Barcode":4810,
        "ExpDate":20270101,"SalesGroup":{"Id":"1"},"Sale":"yes","RatingFlag":1.5,"MarkType":3.0,"VATrate":"0.2",
        "Departament":[1],"Netto":false,"Prices":{"PriceId":"retail"},"MaximumMarkup":"30","Memo":["a"]},
        {"Id":"","Deleted":"tRuE","Sale":"True","VATrate":false,"Prices":"retail"}])");
    QTest::newRow("unicode escapes and escaped characters") << QByteArray(
        R"([{"Id":"a\u0062c","Name":"\u041c\u043e\u043b\u043e\u043a\u043e \ud83d\ude00 \" \\ \/ \b\f\n\r\t \u0000 end",
        "Country":"\u0411\u0435\u043b\u0430\u0440\u0443\u0441\u044c","Memo":"ё Ё € 𝄞","Measure":"шт",
        "\u004b\u0065\u0070\u0074":"\u00e9"}])");
    // The same big or fractional numbers must come out as Qt stores them, including -0.0 and
    // values beyond 2^53.
    QTest::newRow("whole numbers written as doubles, kept as Qt keeps them") << QByteArray(
        R"([{"Id":"w","Departament":18446744147483647.5,"Extra":-0.0,"More":[1e18,9007199254740993.0,
        9223372036854775807.0,-9223372036854775808.0,2.5]}])");
    QTest::newRow("huge and tiny numbers") << QByteArray(
        R"([{"Id":"n","Price":1e308,"Netto":-1.7976931348623157e308,"RatingFlag":9223372036854775807,
        "Departament":18446744073709551615,"MarkType":-9223372036854775808,"FractionFlag":2147483648,
        "MaximumMarkup":12345678901234567890,"SupplierMarkup":4.9e-324,"VATrate":-0.0,
        "Big":9007199254740993,"Huge":18446744073709551615,"Small":-9223372036854775808,"Whole":1.0,
        "Exp":1E2,"NegativeZero":-0,"NegativeZeroDouble":-0.0,"IntLimit":-2147483648,"Over":2147483647.5}])");
    // Keys that Goods does not read, of every JSON type, must be kept just as the Qt reading keeps
    // them.
    QTest::newRow("kept keys of every kind") << QByteArray(
        R"([{"Id":"k","_id":"65a1b2c3d4e5f60718293a4b","Type":"Goods","Extra":{"a":[1,2.5,{"b":null}],"c":"d"},
        "Flags":[true,false,null],"Empty":{},"None":[]}])");
    QTest::newRow("odd price entries") << QByteArray(
        R"([{"Id":"p","Prices":[1,null,{"PriceId":7,"Name":null,"SpecialPrice":"true","Price":"3","X":1},{},
        {"PriceId":"retail","Name":"Розничная","SpecialPrice":true,"Price":2.49,"Old":{"Price":2}},[]]}])");
    // With repeated keys the last value counts, as in the QJsonObject that Qt builds.
    QTest::newRow("repeated keys") << QByteArray(
        R"([{"Id":"r","Name":"first","Name":"second","Price":1,"Price":2,"Extra":1,"Extra":"two",
        "Prices":[{"Price":1}],"Prices":[{"Price":3},{"Price":4}],"VATrate":0.2,"VATrate":null}])");
    QTest::newRow("repeated keys in objects of a few keys, in changing orders") << QByteArray(
        R"([{"Id":"a","Name":"x","Name":"y"},{"Name":"y","Id":"b","Id":"c"},{"Id":"d","Id":"e","Name":"z"},
        {"Id":"p","Prices":[{"PriceId":"r","Price":1,"Price":2},{"Price":3,"PriceId":"w","PriceId":"o"}]}])");
    QTest::newRow("repeated keys read after price entries of many shapes") << QByteArray(
        R"([{"Id":"s","Prices":[{"A":1},{"B":1},{"C":1},{"D":1},{"E":1},{"F":1}],"Memo":"first","Memo":"last",
        "Netto":1,"Netto":2}])");
    QByteArray manyKeys = R"([{"Id":"many","Memo":"first")";
    // i % 30000 repeats K0…K9999 once, so 10000 of the 40000 keys come twice. "Memo" also comes
    // first and again at the very end.
    for (int i = 0; i < 40000; ++i)
        manyKeys += ",\"K" + QByteArray::number(i % 30000) + "\":" + QByteArray::number(i);
    QTest::newRow("an object of forty thousand keys, some repeated") << manyKeys + R"(,"Memo":"last"}])";
    // About twelve thousand goods of several megabytes, read in batches.
    QTest::newRow("a catalog of several megabytes") << bigGoodsArray(12000);
    // String values that look like numbers with exponents ("5e-300", "1e-400") must stay texts,
    // not be taken for numbers.
    QTest::newRow("ids with an exponent-like run") << QByteArray(
        R"([{"Id":"0a1b2c3e-4567-89ab-cdef-0123456789ab"},{"Id":"1234567e-2345-6789-abcd-ef0123456789"},)"
        R"({"Id":"0a1b2c3d-4567-89ab-c12e-012345678901","Memo":"1e-400"},)"
        R"({"Id":"5e-300","Name":"0.000000000000000000000000000000000000000000000000000000000000000000001"}])");
    QTest::newRow("dates in every form") << QByteArray(
        R"([{"Id":"d1","ExpDate":"2027-03-15T00:00:00.000"},{"Id":"d2","ExpDate":"2027-03-15T10:20:30"},
        {"Id":"d3","ExpDate":"2027-03-15T10:20:30.123Z"},{"Id":"d4","ExpDate":"2027-03-15T10:20:30+03:00"},
        {"Id":"d5","ExpDate":"2027-03-15"},{"Id":"d6","ExpDate":"not a date"},{"Id":"d7","ExpDate":"2027-03-15T00:00:00.000"}])");
}

void TestFastAnswerReader::read_givesTheRecordsOfTheJsonReader()
{
    QFETCH(QByteArray, data);
    const QByteArray answer = answerWith(data);
    // The expected goods are built again after each mode switch, so both sides are read under the
    // same retailServerMode.
    for (const bool retail : {false, true}) {
        Vorel::retailServerMode = retail;
        const QList<Vorel::Goods> expected = qtGoods(answer);
        // Each answer is read both packed and plain, so both the expanding and the non-expanding
        // path are covered.
        for (const bool packed : {true, false}) {
            const FastRead<Vorel::Goods> read = readFast<Vorel::Goods>(packed ? gzipped(answer) : answer);
            QVERIFY2(read.ok, qPrintable(read.declined));
            QVERIFY(read.received);
            // After a fast read the head keeps "Data" only as an empty array, because the rows
            // went to the record list instead.
            QCOMPARE(read.head.value(QLatin1String("Data")), QJsonValue(QJsonArray()));
            const QList<Vorel::Goods> &goods = read.records;
            QCOMPARE(goods.size(), expected.size());
            for (qsizetype i = 0; i < goods.size(); ++i) {
                // The first differing field of a row is reported together with its mode and
                // packing.
                const QString why = difference(goods.at(i), expected.at(i));
                QVERIFY2(why.isEmpty(),
                    qPrintable(
                        QStringLiteral("row %1 (retail %2, gzip %3): %4").arg(i).arg(retail).arg(packed).arg(why)));
            }
        }
    }
}

void TestFastAnswerReader::read_givesTheRecordsOfOtherKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("the demo server's cash documents") << "journal" << seedFile(QStringLiteral("CashDocuments.json"));
    QTest::newRow("cash documents of every shape")
        << "journal"
        << QByteArray(
               R"([{"Id":"c1","Type":"MoneyOrder","IsDeposit":"true","TotalSum":"5","Author":{"Id":"a","Name":"Кассир",
        "Password":"x","Extra":1},"Payments":[{"TypeFlag":2,"Sum":1.5,"Description":"Карта","More":true},5,null],
        "Position":"2024-03-05T09:15:12","CashPosition":"bad","StatusFlag":2.0,"Extra":{"a":[1]}},
        {"Id":"c2","Type":"Cancellation","Refund":true,"TotalSum":3.25,"Author":"nobody","Payments":{}},
        {"Id":"c3","Type":"Check","Type":"MoneyOrder","TotalSum":1,"Author":{"Id":"a"},"Author":{"Id":"b"}}])");
    QTest::newRow("the demo server's rests") << "rests" << seedFile(QStringLiteral("GoodsBalanceTotal.json"));
    QTest::newRow("rest rows of every shape")
        << "rests"
        << QByteArray(
               R"([{"_id":{"GoodsId":"g1","StorageId":"s1","More":1},"Position":"2024-03-01T10:00:00.000Z","Quantity":5.5,
        "CostSum":11.25,"Name":"Молоко","Barcode":"481","VendorCode":"A","Memo":"m","Price":2.5,"SalesGroup":"sg",
        "Deleted":true,"Unknown":[1,{"b":null}]},
        {"_id":"g2","GoodsId":"top","StorageId":5,"Deleted":"true","Quantity":"2"},
        {"_id":{"GoodsId":7},"GoodsId":"fallback"}])");
    QTest::newRow("sales rows")
        << "sales"
        << QByteArray(
               R"([{"_id":"g1","Goods":"Молоко","Barcode":"481","VendorCode":"A","SalesGroup":"1","SaleDate":"2024-03-05",
        "Sum":14.04,"Deleted":false},{"Goods":null,"SaleDate":"2024-03-05T10:00:00","Sum":"1","Deleted":"true"},
        {"Id":"own","Deleted":true,"Sum":-0.0,"SaleDate":"05.03.2024","Extra":{"x":1}}])");

    // Every other record read from a find: the demo server's records, then the shapes its sample lacks.
    const QList<std::pair<const char *, const char *>> seeds {{"checks", "CashDocuments.json"},
        {"shifts", "CashDocuments.json"}, {"pred-checks", "PredCheck.json"}, {"warehouse", "WhDocuments.json"},
        {"cash servers", "CashServers.json"}, {"cash boxes", "CashBox.json"}, {"contractors", "Contractor.json"},
        {"periodic", "PeriodicElements.json"}, {"prices", "Prices.json"}, {"sales groups", "SalesGroup.json"},
        {"storages", "Storage.json"}, {"users", "User.json"}};
    // One row per seed file and kind; CashDocuments.json feeds three kinds (journal, checks and
    // shifts).
    for (const auto &[kind, file] : seeds)
        QTest::addRow("the demo server's %s as %s", file, kind) << kind << seedFile(QString::fromLatin1(file));
    QTest::newRow("shifts with counters beside or in a list")
        << "shifts"
        << QByteArray(
               R"([{"Id":"s1","Number":"","SaleSum":12.5,"SaleCashLessSum":3,"UID":"u-1","Date":"2024-03-05T08:00:00",
        "Position":"bad","ShiftOpenDate":"2024-03-05T09:00:00","ShiftOpening":true},
        {"Id":"s2","CurrCounters":[{"SaleSum":7,"SaleCashlessSum":2.5,"Number":15,"UID":"u-2"},{"SaleSum":99}],
        "TotalSum":0,"FirstSaleNumber":"3"},{"Id":"s3","CurrCounters":[]},{"Id":"s4","CurrCounters":{"SaleSum":1}}])");
    QTest::newRow("check lines with and without their discount and price")
        << "pred-checks"
        << QByteArray(
               R"([{"Id":"p1","Template":"true","Lines":[{"Goods":{"Id":"g1"},"Price":2.5,"Quantity":2,"PrePrice":0.5},
        {"Goods":{"Id":"g2","Price":1},"Price":3,"DiscountSum":0,"PrePrice":0.7},{"Goods":"g3","DiscountSum":null},
        7,{"Lines":[]}],"Author":{"Id":"a"}},{"Id":"p2","Lines":{"Goods":{}}}])");
    QTest::newRow("checks with nested documents")
        << "checks"
        << QByteArray(
               R"([{"Id":"c1","Refund":1,"CreatedAt":"2024-03-05T10:00:00.123","Discounts":[{"Id":"d","Rate":"5"},null],
        "Payments":[{"TypeFlag":1,"Sum":2}],"PredChecks":[{"Id":"p","Lines":[{"Goods":{"Id":"g"},"Price":1}]}],
        "Lines":[{"Goods":{"Id":"g","Prices":[{"PriceId":"r","Price":2}]},"Quantity":0.001,"Extra":[]}]}])");
    // Nested objects of new shapes take the slots of the row's own shape while the row is read, so a
    // position the row remembered may belong to another shape by the time it is used.
    QTest::newRow("checks whose lines change shape from row to row")
        << "checks"
        << QByteArray(
               R"([{"Id":"","Lines":[{"o":{"I":[]}}]},{"Id":"n","Lines":[{"Goods":{"e":[{"":1}]}}]},{"Id":"n","Lines":[{}]},{}])");
    QTest::newRow("warehouse documents whose nested records change shape")
        << "warehouse"
        << QByteArray(
               R"([{"Id":"w1","Storage":{"Id":"s"},"Lines":[{"Goods":{"Id":"g","Prices":[{"a":1},{"b":2,"c":3}]},"X":1},
        {"Q":{"R":{"S":{"T":{}}}}},{"Goods":{"Name":"n","Id":"h"},"PrePrice":2}]},
        {"Lines":[{"Goods":{"Prices":[{"PriceId":"r"}]}}],"Id":"w2","Storage":{"Name":"Склад"},"Author":{"Id":"a"}},
        {"Id":"w3"},{},{"Storage":{},"Contractor":{"UNP":"1"},"Id":"w4","Lines":[{},{"Goods":{}}]}])");
    QTest::newRow("warehouse documents with nested records")
        << "warehouse"
        << QByteArray(
               R"([{"Id":"w1","Type":"Move","StatusFlag":0,"Storage":{"Id":"s","Name":"Склад","Memo":1},"StorageSrc":null,
        "Contractor":{"Id":"k","UNP":"190","Extra":true},"Author":"x","Lines":[{"Goods":{"Id":"g"},"PrePrice":1}]},
        {"Id":"w2","Storage":"s","Contractor":[1],"Lines":null}])");
    QTest::newRow("cash servers of odd shapes")
        << "cash servers"
        << QByteArray(
               R"([{"Id":"cs","Users":["a",1,null],"WorkingHours":"9-18","DefaultCashiers":[{"SerialId":"1","CashierId":"k"},
        5,{"SerialId":2}],"PriceId":{"Id":"r"}}])");
    QTest::newRow("coupons")
        << "coupons"
        << QByteArray(
               R"([{"Id":"c","Name":"Купон","Lines":[{"Type":1,"Value":"10"},{"Type":"2","Value":3},null]},{"Lines":{}}])");
    QTest::newRow("sale operations grouped by goods")
        << "sale operations"
        << QByteArray(
               R"([{"_id":"g1","GoodsName":"Молоко","Price":2.5,"Quantity":"3","Deleted":true},
        {"_id":"g2","GoodsId":"own","Deleted":"true","SellingSum":1e-7},{"_id":{"x":1}}])");
    QTest::newRow("balances grouped by goods and type")
        << "balances"
        << QByteArray(
               R"([{"_id":{"GoodsId":"g1","Type":"Income"},"Quantity":5},{"_id":"g2","Quantity":1},{"Quantity":null}])");
}

void TestFastAnswerReader::read_givesTheRecordsOfOtherKinds()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, data);
    // An empty data text means a seed file was not found, which should not pass as "no
    // difference".
    QVERIFY(!data.isEmpty());
    const QString why = kindDifference(kind, data);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestFastAnswerReader::read_takesBigAnswersInBatches()
{
    // Status after the data, and spaces around the brackets: the parts around the array are read too.
    // Past four megabytes, the text is expanded into memory of its own (huge pages where there are any).
    const QByteArray answer
        = "{ \"Message\" : \"\", \"Data\" : [ " + bigGoodsArray(20000).mid(1).chopped(1) + " ] , \"Status\":\"OK\"}";
    // 20000 goods pass the four-megabyte point where the expanded text gets memory of its own.
    QVERIFY(answer.size() > 4 * 1024 * 1024);
    // The batch path logs a debug line with the byte and row counts. ignoreMessage makes the test
    // fail if that line is never printed.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("read \\d+ bytes, 20000 rows in batches")));
    const FastRead<Vorel::Goods> read = readFast<Vorel::Goods>(gzipped(answer));
    QVERIFY2(read.ok, qPrintable(read.declined));
    // Status after the array must still reach the head.
    QCOMPARE(read.head.value(QLatin1String("Status")).toString(), QStringLiteral("OK"));
    const QList<Vorel::Goods> &goods = read.records;
    QCOMPARE(goods.size(), 20000);
    QCOMPARE(goods.last().id(), QStringLiteral("id-19999"));
    // Barcodes are 4810000000000 + i, so row 7 is 4810000000007.
    QCOMPARE(goods.at(7).barcode(), QStringLiteral("4810000000007"));

    // The same goods under a second "Data" key: the last one counts, as in the object Qt makes.
    const QByteArray twice
        = "{\"Data\":[" + bigGoodsArray(3000).mid(1) + ",\"Data\":[{\"Id\":\"only\"}],\"Status\":\"OK\"}";
    const FastRead<Vorel::Goods> readTwice = readFast<Vorel::Goods>(gzipped(twice));
    QVERIFY(readTwice.ok);
    const QList<Vorel::Goods> &last = readTwice.records;
    QCOMPARE(last.size(), 1);
    QCOMPARE(last.first().id(), QStringLiteral("only"));
}

void TestFastAnswerReader::read_takesRowsOfAnyKeyOrderInBatches_data()
{
    QTest::addColumn<bool>("ownOrder");

    QTest::newRow("price entries, and an object in one, begin with the row's first key") << false;
    QTest::newRow("every goods item and price entry has its keys in an order of its own") << true;
}

void TestFastAnswerReader::read_takesRowsOfAnyKeyOrderInBatches()
{
    QFETCH(bool, ownOrder);
    // 2500 items of 16 price entries each make more than 3 MiB of text.
    constexpr int kCount = 2500;
    const QByteArray answer = answerWith(goodsOfShape(kCount, ownOrder ? KeyOrder::OwnOrder : KeyOrder::NameFirst));
    // Several batches, and too big to be read in one piece when the batches fail.
    QVERIFY(answer.size() > 3 * 1024 * 1024);
    // Set before both readings, so the expected goods and the fast ones are built in retail mode.
    Vorel::retailServerMode = true;
    const QList<Vorel::Goods> expected = qtGoods(answer);
    QCOMPARE(expected.size(), kCount);

    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("read \\d+ bytes, %1 rows in batches").arg(kCount)));
    const FastRead<Vorel::Goods> read = readFast<Vorel::Goods>(gzipped(answer));
    QVERIFY2(read.ok, qPrintable(read.declined));
    QCOMPARE(read.records.size(), expected.size());
    // The last item keeps all 16 price entries, so nothing was lost at the final batch edge.
    QCOMPARE(read.records.constLast().prices().size(), 16);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString why = difference(read.records.at(i), expected.at(i));
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("row %1: %2").arg(i).arg(why)));
    }
}

void TestFastAnswerReader::read_givesTheAnswersTopKeys_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("hasGoods");

    QTest::newRow("an error with its message") << QByteArray(R"({"Status":"ERR","Message":"Нет доступа"})") << false;
    QTest::newRow("data that is no array") << QByteArray(R"({"Status":"OK","Data":{"Id":"1"},"Other":5})") << false;
    QTest::newRow("a status of another type") << QByteArray(R"({"Status":1,"Message":null,"Data":null})") << false;
    // "received" follows only from Data being an array; a missing status does not make the reader
    // decline.
    QTest::newRow("no status") << QByteArray(R"({"Data":[]})") << true;
    QTest::newRow("data before the status") << QByteArray(R"({"Data":[{"Id":"1"}],"Status":"OK"})") << true;
}

void TestFastAnswerReader::read_givesTheAnswersTopKeys()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, hasGoods);
    const QJsonObject parsed = QJsonDocument::fromJson(answer).object();
    const FastRead<Vorel::Goods> read = readFast<Vorel::Goods>(gzipped(answer));
    QVERIFY2(read.ok, qPrintable(read.declined));
    // Only an array under "Data" counts as received goods; an error, an object or null does not.
    QCOMPARE(read.received, hasGoods);
    for (const QLatin1String key : {QLatin1String("Status"), QLatin1String("Message")})
        QCOMPARE(read.head.value(key), parsed.value(key));
    if (hasGoods)
        QCOMPARE(read.records.size(), parsed.value(QLatin1String("Data")).toArray().size());
    else
        QCOMPARE(read.head.value(QLatin1String("Data")), parsed.value(QLatin1String("Data")));
}

void TestFastAnswerReader::read_leavesToTheOrdinaryReading_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("maxBytes");

    // One small valid answer, from which the broken bodies below are made.
    const QByteArray answer = answerWith(R"([{"Id":"1","Name":"Молоко"}])");
    const QByteArray packed = gzipped(answer);
    QByteArray damaged = packed;
    // XOR with 0x55 flips four bits of the middle byte, which breaks the packed stream.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x55);
    QTest::newRow("an empty body") << QByteArray() << kNoLimit;
    QTest::newRow("damaged gzip") << damaged << kNoLimit;
    // A gzip member ends in an 8-byte CRC-32 and length, so dropping 6 bytes leaves that trailer
    // incomplete.
    QTest::newRow("gzip cut short") << packed.left(packed.size() - 6) << kNoLimit;
    // A second gzip member after the first must be declined rather than read as one stream.
    QTest::newRow("two gzip members") << packed + gzipped(" ") << kNoLimit;
    QTest::newRow("gzip followed by padding") << packed + QByteArray(4, '\0') << kNoLimit;
    // The expanded answer is one byte longer than the limit, so the size check alone must make the
    // reader decline.
    QTest::newRow("more text than allowed") << packed << qint64(answer.size() - 1);
    // With a byte order mark before the text, the reader declines;
    // read_declinedTextIsNotExpandedAgain uses this too.
    QTest::newRow("a byte order mark") << gzipped("\xEF\xBB\xBF" + answer) << kNoLimit;
    QTest::newRow("no JSON") << gzipped("<html>502</html>") << kNoLimit;
    QTest::newRow("an array, not an object") << gzipped("[1,2]") << kNoLimit;
    QTest::newRow("text after the object") << gzipped(answer + "x") << kNoLimit;
    QTest::newRow("a lone surrogate") << gzipped(answerWith(R"([{"Name":"\ud800"}])")) << kNoLimit;
    // 1e400 overflows a double, and 4.9e-325 below underflows to zero; the fast reader must
    // decline both.
    QTest::newRow("a number beyond double") << gzipped(answerWith(R"([{"Price":1e400}])")) << kNoLimit;
    QTest::newRow("a number below double") << gzipped(answerWith(R"([{"Price":4.9e-325}])")) << kNoLimit;
    QTest::newRow("a tiny number in a top key")
        << QByteArray(R"({"Status":"OK","Message":1e-400,"Data":[]})") << kNoLimit;
    QTest::newRow("a tiny number written with zeros")
        << gzipped(answerWith("[{\"Price\":0." + QByteArray(400, '0') + "1}]")) << kNoLimit;
    QTest::newRow("an integer beyond 64 bits")
        << gzipped(answerWith(R"([{"X":123456789012345678901234567890}])")) << kNoLimit;
    QTest::newRow("invalid UTF-8") << gzipped(answerWith("[{\"Name\":\"\xC3\x28\"}]")) << kNoLimit;
    // Cut where the batches end, past a megabyte: each batch would read as an array by itself.
    const QByteArray megabytes(3 * 1024 * 1024 / 2, ' ');
    QTest::newRow("a big array ending in a separator")
        << gzipped(answerWith("[{\"Id\":\"" + QByteArray(megabytes).replace(' ', 'x') + "\"},]")) << kNoLimit;
    QTest::newRow("a big array beginning with a separator")
        << gzipped(answerWith("[" + megabytes + ",{\"Id\":\"1\"}]")) << kNoLimit;
    // 600 nested arrays inside the data array.
    QTest::newRow("nesting deeper than Qt reads")
        << gzipped(answerWith(QByteArray(600, '[') + QByteArray(600, ']'))) << kNoLimit;
}

void TestFastAnswerReader::read_leavesToTheOrdinaryReading()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, maxBytes);
    const FastRead<Vorel::Goods> read = readFast<Vorel::Goods>(body, maxBytes);
    // On any decline, every output must be empty or false. The head that readFast preset with a
    // status must be cleared too.
    QVERIFY(!read.ok);
    QVERIFY(!read.declined.isEmpty());
    QVERIFY(read.head.isEmpty());
    QVERIFY(!read.received);
    QVERIFY(read.records.isEmpty());
}

void TestFastAnswerReader::read_declinedTextIsNotExpandedAgain()
{
    // A body the reader expanded and then declined goes to the ordinary reading as the text it expanded.
    const QByteArray answer = "\xEF\xBB\xBF" + answerWith(R"([{"Id":"1"}])");
    FastAnswerReader reader;
    RecordRows<Vorel::Goods> rows;
    QJsonObject head;
    QVERIFY(!reader.read(gzipped(answer), &head, kNoLimit, &rows));
    // After a gzip body is declined, expandedText holds the unpacked answer, so the ordinary
    // reading need not expand it again.
    QCOMPARE(reader.expandedText(), answer);
    // A plain body goes on as the text the reader took.
    QVERIFY(!reader.read(answer, &head, kNoLimit, &rows));
    QCOMPARE(reader.expandedText(), answer);
    // The pointer overload takes the text out of the caller's array, which is then empty. The
    // reader still offers the same text through expandedText.
    QByteArray taken = answer;
    QVERIFY(!reader.read(&taken, &head, kNoLimit, &rows));
    QVERIFY(taken.isEmpty());
    QCOMPARE(reader.expandedText(), answer);
    // Nothing expanded: nothing to hand on.
    QVERIFY(!reader.read(gzipped(answer) + gzipped(" "), &head, kNoLimit, &rows));
    QVERIFY(reader.expandedText().isEmpty());
    // A big answer whose batches read megabytes of rows (and gave their memory back) before one they refuse:
    // the text handed on is whole all the same.
    const QByteArray big = answerWith(bigGoodsArray(40000).chopped(1) + R"(,{"Id":"last","Price":1e400}])");
    QVERIFY(big.size() > 8 * 1024 * 1024);
    QVERIFY(!reader.read(gzipped(big), &head, kNoLimit, &rows));
    // This exact reason marks a decline by the batch path, as opposed to any earlier check.
    QCOMPARE(reader.declined(), QStringLiteral("a big answer the batches cannot read"));
    QVERIFY(reader.expandedText() == big);
    // Rows read by earlier batches are not kept once the answer is declined.
    QVERIFY(rows.take().isEmpty());
}

void TestFastAnswerReader::read_holdsTextsAtTheirSize_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("Cyrillic") << QStringLiteral("Молоко «Деревенское» 3,2% 0,9 л, хранить при +2…+6 °C");
    QTest::newRow("Latin letters and digits") << QStringLiteral("Milk 3.2% 0.9 l");
    QTest::newRow("letters outside the basic plane") << QStringLiteral("Торт 🎂 праздничный 🍰");
    QTest::newRow("escapes among Cyrillic") << QStringLiteral("Сок \"Яблочный\"\tпрямого отжима");
}

// A text kept in a record for as long as the catalog is loaded has no room beyond its characters.
void TestFastAnswerReader::read_holdsTextsAtTheirSize()
{
    QFETCH(QString, text);
    // Memo holds the text twice, so a longer string is checked as well as the name.
    const QJsonObject row {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("Name"), text},
        {QStringLiteral("Memo"), text + text}};
    // Qt writes the row compactly; the Cyrillic, emoji and tab become raw UTF-8 or escapes in the
    // answer the reader gets.
    const QByteArray answer = answerWith(QJsonDocument(QJsonArray {row}).toJson(QJsonDocument::Compact));
    const FastRead<Vorel::Goods> read = readFast<Vorel::Goods>(answer);
    QVERIFY2(read.ok, qPrintable(read.declined));
    QCOMPARE(read.records.size(), 1);
    const Vorel::Goods &goods = read.records.constFirst();
    QCOMPARE(goods.name(), text);
    // Capacity equal to size shows that the string holds no spare room after its characters.
    QCOMPARE(goods.name().capacity(), goods.name().size());
    QCOMPARE(goods.memo(), text + text);
    QCOMPARE(goods.memo().capacity(), goods.memo().size());
}

void TestFastAnswerReader::getGoods_readsTheServersAnswerFast()
{
    Vorel::retailServerMode = true;
    ServerSession session;
    // The session must start before the Dao can be used; on failure its error text is shown.
    QVERIFY2(session.start(), qPrintable(session.error));

    // The fast path's debug line must appear, which shows that getGoods went through the fast
    // reader.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("read \\d+ bytes, \\d+ rows")));
    const DaoResult<QList<Vorel::Goods>> fastResult = session.dao.getGoods(QString(), QString(), 0, 0, {}, {});
    QVERIFY2(fastResult.ok(), qPrintable(fastResult.error));
    const QList<Vorel::Goods> &fast = fastResult.value;
    // The server records whether it sent a packed answer; the fast read must have met a gzip body
    // here.
    QVERIFY(session.server.lastRecord().value(QLatin1String("answerGzipped")).toBool());

    // With the answer dumped, it is read the ordinary way.
    session.storage.dumpRespOn = true;
    const QList<Vorel::Goods> ordinary = session.dao.getGoods(QString(), QString(), 0, 0, {}, {}).value;
    QVERIFY(!fast.isEmpty());
    QCOMPARE(fast.size(), ordinary.size());
    for (qsizetype i = 0; i < fast.size(); ++i)
        QVERIFY2(difference(fast.at(i), ordinary.at(i)).isEmpty(), qPrintable(difference(fast.at(i), ordinary.at(i))));

    // The filters applied after the answer work on the records read fast as on the others.
    session.storage.dumpRespOn = false;
    const QList<Vorel::Goods> promo
        = session.dao.getGoods(QString(), QString(), 0, 0, {}, {QStringLiteral("promo")}).value;
    session.storage.dumpRespOn = true;
    const QList<Vorel::Goods> promoOrdinary
        = session.dao.getGoods(QString(), QString(), 0, 0, {}, {QStringLiteral("promo")}).value;
    QCOMPARE(promo.size(), promoOrdinary.size());
    // The filter must drop some goods; otherwise equal sizes would prove nothing about filtering.
    QVERIFY(promo.size() < fast.size());
}

QTEST_GUILESS_MAIN(TestFastAnswerReader)

#include "tst_fastanswerreader.moc"
