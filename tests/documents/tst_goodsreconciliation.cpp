/*
 * Tests GoodsReconciliation, which walks the goods lines of an income document and brings each
 * line's goods item into the goods catalog: it adds new items, fills in known ones, and asks the
 * operator which name to keep when the names differ. Bench sets up a demo server, a ModelGoods
 * catalog, a ModelCheckLines editor and the reconciliation over them, all sharing one dao.
 * CodesBench instead writes its own goods fixture and imports a generated waybill file, so the
 * import's barcode lookups run first. Each test drives start(), chooseName() and clear(), then
 * checks the returned Outcome, the HTML report, the lines' goods Ids and the records the server
 * stored or saved.
 */
#include "GoodsReconciliation.h"

#include "CodeForms.h"
#include "ModelCheckLines.h"
#include "ModelGoods.h"
#include "ServerSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

/** The goods of data/reconciliation/Goods.json in place of the sample goods; the rest is sample data. */
QString reconciliationFixtures()
{
    // The macro and the literal are joined at compile time into one path; Bench and fixtureRecord
    // both read from this directory.
    return QStringLiteral(VR_TEST_DATA_DIR "/reconciliation");
}

// Catalog goods of the fixtures.
const QString kMilkId = QStringLiteral("g-milk");
// The fixture Ids are compared with each line's goods Id, which shows whether a line took the
// catalog item or kept the waybill's own "w-" item.
const QString kKefirId = QStringLiteral("g-kefir");
const QString kCurdId = QStringLiteral("g-curd");
const QString kCigarettesId = QStringLiteral("g-cigarettes");
const QString kSoapId = QStringLiteral("g-soap");
const QString kWeighedId = QStringLiteral("g-weighed");
const QString kBiscuitsId = QStringLiteral("g-biscuits");
// The number of goods records in the fixtures: tests expect this many rows once every filter is
// cleared, and this many stored records when a run adds nothing.
const int kCatalogSize = 8;

const QString kMilk = QStringLiteral("Молоко 3,2% 1 л");
const QString kKefir = QStringLiteral("Кефир 2,5% 0,9 л");
const QString kCurd = QStringLiteral("Творог 9% 350 г");
// Holds HTML special characters, so the report test can check that the report escapes them while
// the stored name keeps them as they are.
const QString kJuice = QStringLiteral("Сок <b>яблочный</b> & \"Сад\"");

using Outcome = GoodsReconciliation::Outcome;

/** The fixture's record of that Id, as the server holds it before anything is saved. */
QJsonObject fixtureRecord(const QString &id)
{
    // The file is read again on each call. When the file cannot be opened or the Id is missing, an
    // empty object comes back, and the comparison that uses it then fails instead of crashing.
    QFile file(reconciliationFixtures() + QStringLiteral("/Goods.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        if (value.toObject().value("Id").toString() == id)
            return value.toObject();
    }
    return {};
}

/** The stored record without the server's "Modified" stamp; "Modified" alone tells whether it was saved. */
QJsonObject storedGoods(const DemoServer &server, const QString &id)
{
    // Dropping the stamp lets a record be compared field by field with fixtureRecord, whether or
    // not it has been saved since.
    QJsonObject record = storedRecord(server, "Goods", id);
    record.remove("Modified");
    return record;
}

// A fixture record nobody has saved has no "Modified" key, so this tells a saved record from one
// left untouched.
bool wasSaved(const DemoServer &server, const QString &id)
{
    return storedRecord(server, "Goods", id).contains("Modified");
}

/** A goods item as an imported waybill gives it: its own Id "w-<barcode>", the waybill's texts and price. */
Vorel::Goods waybillGoods(
    const QString &barcode, const QString &name, const QString &vendorCode, int markType = 0, double price = 1.5)
{
    // The Id comes from the barcode, e.g. "4810000000500" gives "w-4810000000500". Only a new item
    // is saved under it; a matched line trades it for the catalog Id.
    return Vorel::Goods(QJsonObject {
        {"Id", QStringLiteral("w-%1").arg(barcode)},
        {"Name", name},
        {"Barcode", barcode},
        {"VendorCode", vendorCode},
        {"MarkType", markType},
        {"Price", price},
        {"Measure", "шт"},
        {"Country", "Польша"},
        {"VATrate", 0.2},
    });
}

Vorel::Goods newCookies()
{
    // Its barcode is in no fixture record, so the reconciliation adds it and the report opens with
    // the "+" line.
    return waybillGoods("4810000000500", "Печенье «Юбилейное»", "П-1", 0, 1.75);
}
Vorel::Goods sameMilk()
{
    // Same barcode and name as the catalog's milk, so the run reports it as existing and saves
    // nothing for it.
    return waybillGoods("4810000000017", kMilk, "A-001", 0, 2.3);
}
/** The catalog's kefir has no vendor code. */
Vorel::Goods kefirWithVendorCode()
{
    // Matching the kefir by barcode and bringing a vendor code the catalog lacks, this line is the
    // one that gets an "updated" report line and a save.
    return waybillGoods("4810000000024", kKefir, "K-24", 0, 1.8);
}
Vorel::Goods curdNamedOtherwise()
{
    // Same barcode as the catalog's curd under another name; the walk stops at this line with the
    // name question.
    return waybillGoods("4810000000031", "Творог 9% 350г пачка", "A-003", 0, 3.5);
}

// %1 is the barcode, HTML-escaped; when the waybill writes the code another way, a note with that
// written form follows it.
const QString kQuestionTitle
    = QStringLiteral("Конфликт названий товара из накладной и из справочника: %1<br>Какой вариант названия сохранить?");

QString added(const QString &barcode, const QString &name)
{
    // Each report line ends in "<br>", and the report is these lines joined in line order, so
    // tests build the expected report by adding them up.
    return QStringLiteral("+ [%1] [%2] -  новый, был добавлен в базу<br>").arg(barcode, name);
}
QString updated(const QString &barcode, const QString &name)
{
    // The line for a known item that a save filled in with waybill values.
    return QStringLiteral(" [%1] %2] -- был обновлен (дополнен)<br>").arg(barcode, name);
}
QString existed(const QString &barcode, const QString &name)
{
    // The line for a line whose item was already in the catalog and needed no save.
    return QStringLiteral(" [%1] %2] -- существовал<br>").arg(barcode, name);
}
QString renamed(const QString &barcode, const QString &name)
{
    // Reported after the operator keeps the waybill's name, which renames the catalog item.
    return QStringLiteral("* [%1] [%2] - переименован согласно накладной<br>").arg(barcode, name);
}
QString nameFromCatalog(const QString &barcode, const QString &name)
{
    // Reported after the operator keeps the catalog's name, which goes onto the line's goods item.
    return QStringLiteral("* [%1] [%2] - в накладной название приведено к справочнику<br>").arg(barcode, name);
}
QString codeWrittenOtherwise(const QString &barcode, const QString &name, const QString &written)
{
    // The first argument is the barcode as the catalog stores it and the third is the one the
    // waybill wrote, e.g. "4810000000017" stored and "04810000000017" written.
    return QStringLiteral("= [%1] [%2] - в накладной штрихкод [%3]: тот же код GTIN, записанный с другим числом "
                          "ведущих нулей<br>")
        .arg(barcode, name, written);
}

/** The sample waybill written into dir with the milk's line coded as gtin; empty when it could not be written. */
QString sampleWaybillWithMilkAs(const QTemporaryDir &dir, const QString &gtin)
{
    // Read from the shared test data; only the copy written into the temporary directory is
    // changed.
    QFile sample(QStringLiteral(VR_TEST_DATA_DIR "/waybills/waybill-utf8.xml"));
    const QString path = dir.filePath(QStringLiteral("waybill.xml"));
    QFile file(path);
    // An invalid temporary directory or a file that cannot be opened gives an empty path, and the
    // caller's QVERIFY on it fails.
    if (!dir.isValid() || !sample.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
        return {};
    // The trailing "<" makes the pattern match only the element's whole content, so a text that
    // only contains the digits is left as it is. With gtin "0123" the milk line becomes
    // "<LineItemID>0123<".
    const QString text
        = QString::fromUtf8(sample.readAll())
              .replace(QStringLiteral("<LineItemID>4810000000017<"), QStringLiteral("<LineItemID>%1<").arg(gtin));
    // QFile::write returns -1 on failure, which gives the empty path.
    return file.write(text.toUtf8()) < 0 ? QString() : path;
}

/** A waybill of one line per code, numbered from 1: its code, the name given, quantity 1 and cost 1. */
QString waybillOfCodes(const QTemporaryDir &dir, const QStringList &codes, const QStringList &names)
{
    // codes and names must be the same size, because names.at(index) is read for every code.
    QString lines;
    for (int index = 0; index < codes.size(); ++index) {
        // The multi-argument arg fills the three places in one pass, so a name holding "%1" is not
        // filled again. Codes {"123", "0456"} give two lines numbered 1 and 2, each with quantity
        // 1 and amount 1.
        lines += QStringLiteral("<LineItem><LineItemNumber>%1</LineItemNumber><LineItemSign>PROD</LineItemSign>"
                                "<LineItemID>%2</LineItemID><LineItemName>%3</LineItemName>"
                                "<LineItemQuantityUOM>H87</LineItemQuantityUOM><QuantityDespatched>1"
                                "</QuantityDespatched><LineItemAmount>1</LineItemAmount><TaxRate>20</TaxRate>"
                                "</LineItem>\n")
                     .arg(QString::number(index + 1), codes.at(index), names.at(index));
    }
    // The lines go inside one delivery note of a fixed number, date and shipper, so only the line
    // items vary from test to test.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BLRWBL><DeliveryNote><DeliveryNoteType>700</DeliveryNoteType>"
        "<DeliveryNoteID>АБ 7</DeliveryNoteID><DeliveryNoteDate>20240305</DeliveryNoteDate><Shipper><Name>ООО "
        "«Поставщик»</Name></Shipper><DespatchAdviceLogisticUnitLineItem>\n%1</DespatchAdviceLogisticUnitLineItem>"
        "</DeliveryNote></BLRWBL>\n")
                             .arg(lines);
    const QString path = dir.filePath(QStringLiteral("codes.xml"));
    QFile file(path);
    // Always writes to "codes.xml" in that directory, so a second call with the same directory
    // overwrites the first file.
    return dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0 ? path : QString();
}

/** A stored goods item of that code, its Id "z-<n>" and name "Товар <n>а" (no code in it). */
QJsonObject storedCode(int n, const QString &barcode)
{
    // With n = 3 this gives Id "z-3" and name "Товар 3а". The code test finds a line's stored item
    // through the "z-" prefix plus the line number.
    return QJsonObject {{"Id", QStringLiteral("z-%1").arg(n)}, {"Deleted", false},
        {"Name", QStringLiteral("Товар %1а").arg(n)}, {"Barcode", barcode}, {"Price", 1}, {"Prices", QJsonArray()}};
}

/** The goods catalog and the line editor over a server of the goods given, the waybill import wired as the program
 * wires it. */
struct CodesBench
{
    // The goods fixture must be written before the session starts, because the server reads its
    // fixtures directory at start.
    bool start(const QJsonArray &goodsItems)
    {
        if (!fixtures.isValid() || !writeFixture(fixtures.path(), "Goods", goodsItems)
            || !session.start({"--fixtures", fixtures.path()}))
            return false;
        // The import reaches the catalog only through these two signals, one for the barcode
        // lookup and one for codes held by several items; without them no waybill line could meet
        // a stored item.
        QObject::connect(&lines, &ModelCheckLines::sgnGetGoodsByBarcode, &goods, &ModelGoods::findGoodsByBarcode);
        QObject::connect(&lines, &ModelCheckLines::sgnGoodsCodeUndecided, &goods, &ModelGoods::codeHoldersUndecided);
        // Loading happens after the connections and before any import, because the lookups search
        // the loaded catalog; an empty catalog would treat every line as new.
        goods.loadData();
        return goods.getLastError().isEmpty();
    }
    bool import(const QString &path)
    {
        Vorel::WhDocument document;
        document.setType("Income");
        // The file goes in as a URL string. A false return means the import refused the file, and
        // lines.getError() then tells why.
        return lines.importEtn(document, QUrl::fromLocalFile(path).toString());
    }

    // Members are built in the order they are declared and destroyed in reverse. The fixtures
    // directory therefore outlives the server that reads it, and the session is built before the
    // models that take its dao.
    QTemporaryDir fixtures;
    ServerSession session;
    ModelGoods goods {&session.dao};
    ModelCheckLines lines {&session.dao};
    // The reconciliation takes the two models by pointer, so it is declared after them and
    // destroyed before them.
    GoodsReconciliation reconciliation {&lines, &goods};
};

// The goods Id of each line in row order: this is how tests tell catalog items from waybill items
// after a run.
QStringList lineIds(ModelCheckLines &lines)
{
    QStringList ids;
    for (int row = 0; row < lines.getRowsCount(); ++row)
        ids << lines.getGoodsByIdx(row).id();
    return ids;
}

/**
 * A demo server with the fixture goods, the goods catalog and the line editor over it holding an
 * income document of the given goods (quantity 2 each), and the reconciliation between them.
 */
struct Bench
{
    bool start(const QList<Vorel::Goods> &waybill, const QStringList &switches = {})
    {
        // Extra switches are added after the fixtures argument, e.g. "--object-answers" in the
        // catalog-not-loaded test.
        if (!session.start(QStringList {"--fixtures", reconciliationFixtures()} + switches))
            return false;
        // An income document's lines hold only goods references: the waybill's goods go in line by line,
        // whole, as the import leaves them.
        Vorel::WhDocument document;
        // Each test starts from a fresh income document, so the lines hold only the waybill goods
        // given.
        document.setType("Income");
        lines.takeFromWhDocument(document);
        for (const Vorel::Goods &goods : waybill)
            lines.setItemByIdx(-1, Vorel::CheckLine(goods, 2));
        return true;
    }
    /** The server again on the same data, after a stop. */
    bool restart()
    {
        // The same server object starts again, after saveFailure stopped it. On failure its error
        // goes into session.error, so the caller's QVERIFY2 prints it.
        if (!session.server.start({"--fixtures", reconciliationFixtures()})) {
            session.error = session.server.errorString();
            return false;
        }
        // The dao must attach to the restarted server before any model can reach it.
        return session.attachTo(session.server);
    }

    // As in CodesBench, the session is declared before the two models that take its dao, and the
    // reconciliation after them both.
    ServerSession session;
    ModelGoods goods {&session.dao};
    ModelCheckLines lines {&session.dao};
    GoodsReconciliation reconciliation {&lines, &goods};
};

/** The messages a goods save to a stopped server leaves, and the reconciliation's own. */
void expectFailedSave()
{
    // Each ignoreMessage covers one message, and all three must be set before the failing call;
    // otherwise init's failOnWarning turns the first warning into a test failure.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed:Строка "));
}

} // namespace

class TestGoodsReconciliation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void start_reconcilesEveryKindOfLine_data();
    void start_reconcilesEveryKindOfLine();
    void start_updateStartsFromTheCatalogItem_data();
    void start_updateStartsFromTheCatalogItem();
    void start_resetsFiltersAndReloadsTheCatalog();
    void start_duringTheQuestionBeginsAnew();
    void start_withoutLinesIsDone();
    void start_barcodeThatOnlyContainsThisOneIsAnotherItem();
    void start_sameCodeWrittenOtherwiseIsTheStoredItem_data();
    void start_sameCodeWrittenOtherwiseIsTheStoredItem();
    void waybillImport_gtin14OfAStoredCodeMeetsTheStoredItem();
    void waybillImport_shortCodeWithALeadingZeroIsAnotherItem();
    void waybillImport_oneProductOneItemHoweverLeadingZerosAreWritten();
    void waybillImport_codeOfSeveralGoodsItemsIsRefusedByLine();
    void start_catalogNotLoadedSavesNothing();
    void saveFailure_stopsAtTheLine_data();
    void saveFailure_stopsAtTheLine();
    void report_escapesBarcodesAndNames();
    void chooseName_withoutQuestionDoesNothing();
    void chooseName_afterTheLinesChangedTouchesNoOtherLine_data();
    void chooseName_afterTheLinesChangedTouchesNoOtherLine();
};

void TestGoodsReconciliation::init()
{
    // Any warning not declared beforehand with ignoreMessage fails the test, so every test
    // declares the warnings it expects.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestGoodsReconciliation::cleanup()
{
    // One data row sets this global flag; it is reset here so the tests after it run in the
    // default mode.
    Vorel::retailServerMode = false;
}

void TestGoodsReconciliation::start_reconcilesEveryKindOfLine_data()
{
    // Tells which answer the operator gives to the curd's name question.
    QTest::addColumn<bool>("waybillName");
    QTest::newRow("the operator keeps the waybill's name") << true;
    QTest::newRow("the operator keeps the catalog's name") << false;
}

// With four lines the walk goes cookies (added, one save), then curd (question), then kefir
// (vendor code update) and milk (unchanged).
void TestGoodsReconciliation::start_reconcilesEveryKindOfLine()
{
    QFETCH(bool, waybillName);
    const QString waybillCurd = curdNamedOtherwise().name();
    Bench bench;
    QVERIFY2(bench.start({newCookies(), curdNamedOtherwise(), kefirWithVendorCode(), sameMilk()}),
        qPrintable(bench.session.error));
    GoodsReconciliation &reconciliation = bench.reconciliation;

    // The question stops the walk at the second line: the new goods item is in, the curd line has
    // its catalog Id, the lines after it are not touched yet.
    QCOMPARE(reconciliation.start(), int(Outcome::Question));
    QVERIFY(reconciliation.pending());
    QCOMPARE(reconciliation.questionTitle(), kQuestionTitle.arg("4810000000031"));
    QCOMPARE(reconciliation.questionEntries(),
        QStringList({"Из накладной : [" + waybillCurd + "]", "Из справочника: [" + kCurd + "]"}));
    QCOMPARE(reconciliation.report(), added("4810000000500", "Печенье «Юбилейное»"));
    QCOMPARE(reconciliation.getError(), QString());
    QCOMPARE(lineIds(bench.lines), QStringList({"w-4810000000500", kCurdId, "w-4810000000024", "w-4810000000017"}));
    // Only the cookies' add has reached the server, because the walk stopped before the kefir.
    QCOMPARE(actionCount(bench.session.server, "save"), 1);

    // Counts model resets during the answer: keeping the catalog's name rewrites the curd line's
    // goods name and resets the lines once, while keeping the waybill's name leaves the lines
    // alone.
    QSignalSpy lineResets(&bench.lines, &QAbstractItemModel::modelReset);
    QCOMPARE(reconciliation.chooseName(waybillName), int(Outcome::Done));
    QVERIFY(!reconciliation.pending());
    QCOMPARE(reconciliation.questionTitle(), QString());
    QCOMPARE(reconciliation.questionEntries(), QStringList());
    const QString answered
        = waybillName ? renamed("4810000000031", waybillCurd) : nameFromCatalog("4810000000031", waybillCurd);
    QCOMPARE(reconciliation.report(),
        added("4810000000500", "Печенье «Юбилейное»") + answered + updated("4810000000024", kKefir)
            + existed("4810000000017", kMilk));
    QCOMPARE(lineIds(bench.lines), QStringList({"w-4810000000500", kCurdId, kKefirId, kMilkId}));
    QCOMPARE(lineResets.count(), waybillName ? 0 : 1);

    // The lines keep their own goods items and numbers; only the answered name may change.
    QCOMPARE(bench.lines.getGoodsByIdx(1).name(), waybillName ? waybillCurd : kCurd);
    QCOMPARE(bench.lines.getGoodsByIdx(2).vendorCode(), QString("K-24"));
    QCOMPARE(bench.lines.getGoodsByIdx(2).price(), 1.8);
    QCOMPARE(bench.lines.getItemByIdx(1).quantity(), 2.0);
    // 7.0 is quantity 2 times the waybill's curd price 3.5: the line keeps its own price whichever
    // name is chosen.
    QCOMPARE(bench.lines.getItemByIdx(1).totalSum(), 7.0);

    const DemoServer &server = bench.session.server;
    // Counted since the bench started: cookies and kefir give 2, and renaming the curd gives a
    // third.
    QCOMPARE(actionCount(server, "save"), waybillName ? 3 : 2);
    const QJsonObject cookies = storedGoods(server, "w-4810000000500");
    QCOMPARE(cookies.value("Name").toString(), QString("Печенье «Юбилейное»"));
    QCOMPARE(cookies.value("Barcode").toString(), QString("4810000000500"));
    QCOMPARE(cookies.value("VendorCode").toString(), QString("П-1"));
    QCOMPARE(cookies.value("Price").toDouble(), 1.75);

    QJsonObject curd = fixtureRecord(kCurdId);
    if (waybillName)
        curd.insert("Name", waybillCurd);
    QCOMPARE(storedGoods(server, kCurdId), curd);
    QCOMPARE(wasSaved(server, kCurdId), waybillName);

    QJsonObject kefir = fixtureRecord(kKefirId);
    kefir.insert("VendorCode", "K-24");
    QCOMPARE(storedGoods(server, kKefirId), kefir);
    QVERIFY(!wasSaved(server, kMilkId));

    // A second run starts from the first line with an empty report, and finds everything in place.
    bench.session.server.clearRecords();
    QCOMPARE(reconciliation.start(), int(Outcome::Done));
    QCOMPARE(reconciliation.report(),
        existed("4810000000500", "Печенье «Юбилейное»") + existed("4810000000031", waybillName ? waybillCurd : kCurd)
            + existed("4810000000024", kKefir) + existed("4810000000017", kMilk));
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
}

void TestGoodsReconciliation::start_updateStartsFromTheCatalogItem_data()
{
    // Each row names the catalog item the waybill line meets and the vendor code, marking type and
    // price the stored record should end with.
    QTest::addColumn<QString>("catalogId");
    QTest::addColumn<Vorel::Goods>("waybill");
    QTest::addColumn<bool>("retailServer");
    QTest::addColumn<QString>("vendorCode");
    QTest::addColumn<int>("markType");
    QTest::addColumn<double>("price");

    QTest::newRow("the catalog has no vendor code: the waybill's is taken, the catalog's price stays")
        << kKefirId << kefirWithVendorCode() << false << "K-24" << 0 << 2.15;
    QTest::newRow("the same on a retail server, whose records carry their price entries")
        << kKefirId << kefirWithVendorCode() << true << "K-24" << 0 << 2.15;
    QTest::newRow("the waybill has no vendor code: the catalog's stays, the marking type is taken")
        << kCurdId << waybillGoods("4810000000031", kCurd, "", 2, 3.5) << false << "A-003" << 2 << 3.8;
    // The catalog's cigarettes keep their marking type 3 and price 2.1, because a 0 from the
    // waybill counts as no value.
    QTest::newRow("the waybill's marking type and price are 0: the catalog's stay")
        << kCigarettesId << waybillGoods("4810000000116", "Сигареты «Прима»", "B-13", 0, 0) << false << "B-13" << 3
        << 2.1;
    QTest::newRow("the catalog's price is 0: the waybill's is taken")
        << kSoapId << waybillGoods("4810000000093", "Мыло хозяйственное 72%", "S-1", 0, 0.95) << false << "S-1" << 0
        << 0.95;
    QTest::newRow("the names differ: the catalog's name stays until the operator chooses")
        << kKefirId << waybillGoods("4810000000024", "Кефир 2.5%", "K-24", 0, 1.8) << false << "K-24" << 0 << 2.15;
}

// The stored record must equal the fixture record except for the three fetched values, whichever
// server mode is set.
void TestGoodsReconciliation::start_updateStartsFromTheCatalogItem()
{
    QFETCH(QString, catalogId);
    QFETCH(Vorel::Goods, waybill);
    QFETCH(bool, retailServer);
    QFETCH(QString, vendorCode);
    QFETCH(int, markType);
    QFETCH(double, price);
    Vorel::retailServerMode = retailServer;
    Bench bench;
    QVERIFY2(bench.start({waybill}), qPrintable(bench.session.error));
    const QJsonObject before = fixtureRecord(catalogId);
    // Only the last row's names differ; it is the one that expects a question and then a rename.
    const bool sameName = waybill.name() == before.value("Name").toString();

    QCOMPARE(bench.reconciliation.start(), int(sameName ? Outcome::Done : Outcome::Question));
    // The update is saved and reported before the walk asks, so the report holds the "updated"
    // line even when the outcome is Question.
    QCOMPARE(bench.reconciliation.report(), updated(waybill.barcode(), waybill.name()));

    // Name, sales group, price entries, VAT, mark-ups, memo: everything but the three values is the catalog's.
    QJsonObject expected = before;
    expected.insert("VendorCode", vendorCode);
    expected.insert("MarkType", markType);
    expected.insert("Price", price);
    QCOMPARE(storedGoods(bench.session.server, catalogId), expected);
    // The loaded catalog item must show the saved vendor code too, not only the server's record.
    QCOMPARE(bench.goods.getItemById(catalogId).vendorCode(), vendorCode);

    // The line takes the catalog's Id and keeps the waybill's goods item otherwise.
    const Vorel::Goods line = bench.lines.getGoodsByIdx(0);
    QCOMPARE(line.id(), catalogId);
    QCOMPARE(line.name(), waybill.name());
    QCOMPARE(line.vendorCode(), waybill.vendorCode());

    if (!sameName) {
        // The rename goes onto the updated record, not the one found before the update.
        QCOMPARE(bench.reconciliation.chooseName(true), int(Outcome::Done));
        expected.insert("Name", waybill.name());
        QCOMPARE(storedGoods(bench.session.server, catalogId), expected);
    }
}

void TestGoodsReconciliation::start_resetsFiltersAndReloadsTheCatalog()
{
    Bench bench;
    QVERIFY2(bench.start({sameMilk(), waybillGoods("4810000000031", kCurd, "A-003")}), qPrintable(bench.session.error));
    // Filtering to one row before the run: if start did not clear the filter and reload, the curd
    // would not be found and would be added again.
    bench.goods.setFilterName("Молоко");
    bench.goods.loadData();
    QCOMPARE(bench.goods.getRowsCount(), 1);
    // Drops the actions of the setup, so the save count of 0 belongs to the run alone.
    bench.session.server.clearRecords();

    QCOMPARE(bench.reconciliation.start(), int(Outcome::Done));
    QCOMPARE(bench.goods.filterName(), QString());
    QCOMPARE(bench.goods.getRowsCount(), kCatalogSize);
    QCOMPARE(bench.reconciliation.report(), existed("4810000000017", kMilk) + existed("4810000000031", kCurd));
    QCOMPARE(lineIds(bench.lines), QStringList({kMilkId, kCurdId}));
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
}

void TestGoodsReconciliation::start_duringTheQuestionBeginsAnew()
{
    Bench bench;
    QVERIFY2(bench.start({newCookies(), curdNamedOtherwise()}), qPrintable(bench.session.error));
    // Cookies are added and saved, then the walk stops at the curd.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Question));
    QCOMPARE(bench.reconciliation.report(), added("4810000000500", "Печенье «Юбилейное»"));

    // The question was closed without an answer: the next save runs from the first line again.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Question));
    QCOMPARE(bench.reconciliation.report(), existed("4810000000500", "Печенье «Юбилейное»"));
    QCOMPARE(bench.reconciliation.questionTitle(), kQuestionTitle.arg("4810000000031"));
    QCOMPARE(actionCount(bench.session.server, "save"), 1);
}

void TestGoodsReconciliation::start_withoutLinesIsDone()
{
    Bench bench;
    QVERIFY2(bench.start({}), qPrintable(bench.session.error));
    // With no lines the run ends at once with an empty report, nothing pending and no save.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Done));
    QCOMPARE(bench.reconciliation.report(), QString());
    QVERIFY(!bench.reconciliation.pending());
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
}

void TestGoodsReconciliation::start_barcodeThatOnlyContainsThisOneIsAnotherItem()
{
    // The catalog's biscuits have the barcode 4810000001234, which contains the bag's 1234.
    Bench bench;
    QVERIFY2(bench.start({waybillGoods("1234", "Пакет-майка", "")}), qPrintable(bench.session.error));
    // A stored barcode that only contains the line's code is no match: the bag is added under its
    // own Id, and the biscuits record is never saved.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Done));
    QCOMPARE(bench.reconciliation.report(), added("1234", "Пакет-майка"));
    QCOMPARE(lineIds(bench.lines), QStringList({"w-1234"}));
    QCOMPARE(storedGoods(bench.session.server, "w-1234").value("Name").toString(), QString("Пакет-майка"));
    QVERIFY(!wasSaved(bench.session.server, kBiscuitsId));
}

void TestGoodsReconciliation::start_sameCodeWrittenOtherwiseIsTheStoredItem_data()
{
    QTest::addColumn<QString>("barcode");
    // Each row writes the milk's stored code with a leading zero, a leading plus sign, or both.
    QTest::newRow("the GTIN-14 of the stored EAN-13") << "04810000000017";
    QTest::newRow("with a sign") << "+4810000000017";
    QTest::newRow("the GTIN-14 with a sign") << "+04810000000017";
}

void TestGoodsReconciliation::start_sameCodeWrittenOtherwiseIsTheStoredItem()
{
    // A line the import could not match (the catalog was not loaded then) meets the stored milk here.
    QFETCH(QString, barcode);
    Bench bench;
    QVERIFY2(bench.start({waybillGoods(barcode, kMilk, "A-001", 0, 2.3)}), qPrintable(bench.session.error));
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Done));
    // Met only through leading zeros, the meeting is told with the code as the waybill writes it.
    const QString written = barcode.startsWith(QLatin1Char('+')) ? barcode.mid(1) : barcode;
    QCOMPARE(bench.reconciliation.report(),
        (written == QLatin1String("4810000000017") ? QString() : codeWrittenOtherwise("4810000000017", kMilk, barcode))
            + existed("4810000000017", kMilk));
    QCOMPARE(lineIds(bench.lines), QStringList({kMilkId}));
    // The line takes the catalog's form of the code as well as its Id.
    QCOMPARE(bench.lines.getGoodsByIdx(0).barcode(), QStringLiteral("4810000000017"));
    QCOMPARE(bench.lines.getItemByIdx(0).quantity(), 2.0);
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
    // No record was added for the other written form of the code.
    QCOMPARE(bench.session.server.storedRecords("Goods").size(), kCatalogSize);
}

void TestGoodsReconciliation::waybillImport_shortCodeWithALeadingZeroIsAnotherItem()
{
    // The shop keeps a bun under its own code 123; a waybill line writes 0123, another code.
    QTemporaryDir dir;
    const QString path = sampleWaybillWithMilkAs(dir, QStringLiteral("0123"));
    QVERIFY(!path.isEmpty());

    Bench bench;
    QVERIFY2(bench.start({}), qPrintable(bench.session.error));
    // The bun is saved straight through the dao before the catalog loads, so the import's lookups
    // can see it; failed counts the records not saved.
    QCOMPARE(bench.session.dao
                 .save("Goods", "Goods",
                     Vorel::Goods(QJsonObject {{"Id", "g-bun"}, {"Barcode", "123"}, {"Name", QStringLiteral("Булка")}})
                         .toJson(false))
                 .failed,
        0);
    // Only the barcode lookup is wired here; the undecided-code signal plays no part in this test.
    QObject::connect(
        &bench.lines, &ModelCheckLines::sgnGetGoodsByBarcode, &bench.goods, &ModelGoods::findGoodsByBarcode);
    bench.goods.loadData();
    Vorel::WhDocument document;
    document.setType("Income");
    QVERIFY2(bench.lines.importEtn(document, QUrl::fromLocalFile(path).toString()), qPrintable(bench.lines.getError()));
    const Vorel::Goods line = bench.lines.getGoodsByIdx(0);
    QVERIFY(line.id() != QLatin1String("g-bun"));
    // The line keeps the code as written, with its zero, and does not take the bun's Id.
    QCOMPARE(line.barcode(), QStringLiteral("0123"));

    // Brought into the catalog, it is a goods item of its own; the bun keeps its name.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Done));
    QVERIFY2(bench.reconciliation.report().startsWith(QStringLiteral("+ [0123] ")),
        qPrintable(bench.reconciliation.report()));
    // The bun's record keeps its own name, so the new line did not rename it.
    QCOMPARE(storedGoods(bench.session.server, "g-bun").value("Name").toString(), QStringLiteral("Булка"));
}

void TestGoodsReconciliation::waybillImport_oneProductOneItemHoweverLeadingZerosAreWritten()
{
    // Each code stored in one form and written by the waybill in another: every GTIN length with its leading zeros
    // dropped one by one, check digits right and wrong, shop codes with zeros and without. One product is one goods
    // item; codes that differ only by zeros stay two items; the report tells each.
    const QList<CodeForms::Pair> pairs = CodeForms::pairs();
    // Stored record n is paired with waybill line n; both use the same name so report lines can be
    // found by name.
    QJsonArray stored;
    QStringList written;
    QStringList names;
    for (int index = 0; index < pairs.size(); ++index) {
        stored.append(storedCode(index + 1, pairs.at(index).stored));
        written.append(pairs.at(index).written);
        names.append(stored.last().toObject().value("Name").toString());
    }
    CodesBench bench;
    QVERIFY2(bench.start(stored), qPrintable(bench.session.error));
    QTemporaryDir dir;
    const QString path = waybillOfCodes(dir, written, names);
    QVERIFY(!path.isEmpty());
    QVERIFY2(bench.import(path), qPrintable(bench.lines.getError()));
    QCOMPARE(bench.lines.getRowsCount(), int(pairs.size()));
    // The whole file is reconciled in one run, with no name question, because each waybill line
    // carries its stored item's name.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Done));
    const QString report = bench.reconciliation.report();

    // Records are grouped by their barcode without zeros, so a product that ended up as two items
    // shows as a group of two.
    QHash<QString, QList<QJsonObject>> byDigits;
    for (const QJsonObject &record : bench.session.server.storedRecords("Goods"))
        byDigits[CodeForms::withoutZeros(record.value("Barcode").toString())].append(record);
    int wrong = 0;
    int silent = 0;
    // For each pair: one record and a line on "z-n" when the forms are one product, otherwise two
    // records and a line on a new item.
    for (int index = 0; index < pairs.size(); ++index) {
        const CodeForms::Pair &pair = pairs.at(index);
        const QString n = QString::number(index + 1);
        const bool one = CodeForms::oneProduct(pair.stored, pair.written);
        const QList<QJsonObject> items = byDigits.value(pair.digits);
        const bool lineOnStored = bench.lines.getGoodsByIdx(index).id() == QStringLiteral("z-") + n;
        if (items.size() != (one ? 1 : 2) || lineOnStored != one) {
            // Output is capped at ten lines per counter, so a wide failure does not flood the log;
            // the QCOMPAREs below still fail on the full counts.
            if (++wrong <= 10)
                qInfo("line %s: stored %s, written %s: %lld items, line on the stored one: %d", qPrintable(n),
                    qPrintable(pair.stored), qPrintable(pair.written), qlonglong(items.size()), int(lineOnStored));
        }
        // Met forms are told with the stored code first and the written one in brackets; separate
        // codes are told with the written code first, naming the stored item it is not.
        const QString told = one
            ? QStringLiteral("= [%1] [%2] - в накладной штрихкод [%3]:").arg(pair.stored, names.at(index), pair.written)
            : QStringLiteral("  [%1] [%2] - другой код, не товар [%2] со штрихкодом [%3]:")
                  .arg(pair.written, names.at(index), pair.stored);
        if (!report.contains(told) && ++silent <= 10)
            qInfo("line %s: stored %s, written %s: not told as %s", qPrintable(n), qPrintable(pair.stored),
                qPrintable(pair.written), one ? "met" : "apart");
    }
    QCOMPARE(wrong, 0);
    QCOMPARE(silent, 0);
}

void TestGoodsReconciliation::waybillImport_codeOfSeveralGoodsItemsIsRefusedByLine()
{
    // The catalog holds one GTIN twice, as a sheet wrote it and in 13 digits: a waybill line of either form, or of
    // its UPC-12, cannot be told; the file is refused, each such line named by its number, and nothing is created.
    QJsonArray stored;
    QStringList written;
    int serial = 0;
    // Three code lengths, two stored records and two waybill lines each: six of each in all.
    // serial makes every length's digits different.
    for (const int length : {3, 7, 11}) {
        const QString digits = CodeForms::codeDigits(length, true, serial++);
        const QStringList forms = CodeForms::formsOf(digits);
        stored.append(storedCode(int(stored.size()) + 1, digits));
        // The digits as given and another of their forms are both stored, so any lookup of them
        // finds two holders.
        stored.append(storedCode(int(stored.size()) + 1, forms.at(forms.size() - 2)));
        written << digits << forms.at(forms.size() - 3);
    }
    CodesBench bench;
    QVERIFY2(bench.start(stored), qPrintable(bench.session.error));
    QTemporaryDir dir;
    const QString path = waybillOfCodes(dir, written, QStringList(written.size(), QStringLiteral("Товар")));
    QVERIFY(!path.isEmpty());
    // Clears the setup's actions, so the final save count covers the import alone.
    bench.session.server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("importEtn error:"));
    QVERIFY(!bench.import(path));
    const QString error = bench.lines.getError();
    for (int index = 0; index < written.size(); ++index) {
        // Every line must be named by its 1-based number and its code as written, not only the
        // first one found.
        QVERIFY2(error.contains(QStringLiteral("Строка %1: штрихкод [%2] ").arg(index + 1).arg(written.at(index))),
            qPrintable(error));
    }
    // The refused file leaves no lines and saves nothing.
    QCOMPARE(bench.lines.getRowsCount(), 0);
    QCOMPARE(actionCount(bench.session.server, "save"), 0);

    // Imported before the second item came, the line is refused when it is brought into the catalog.
    CodesBench later;
    QVERIFY2(later.start({stored.at(0)}), qPrintable(later.session.error));
    const QString one = waybillOfCodes(dir, {written.at(0)}, {QStringLiteral("Товар 1а")});
    QVERIFY2(later.import(one), qPrintable(later.lines.getError()));
    QCOMPARE(later.session.dao.save("Goods", "Goods", stored.at(1).toObject()).failed, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("walk failed:"));
    QCOMPARE(later.reconciliation.start(), int(Outcome::Failed));
    QVERIFY2(later.reconciliation.getError().startsWith(QStringLiteral("Строка 1: штрихкод [%1] ").arg(written.at(0))),
        qPrintable(later.reconciliation.getError()));
    QCOMPARE(later.session.server.storedRecords("Goods").size(), 2);
}

void TestGoodsReconciliation::waybillImport_gtin14OfAStoredCodeMeetsTheStoredItem()
{
    // The waybill writes the milk's GTIN-14 as its code (its name still carries the EAN-13); the catalog
    // holds the milk as 4810000000017.
    QTemporaryDir dir;
    // Only the milk line's code changes; the file is otherwise the shared sample.
    const QString path = sampleWaybillWithMilkAs(dir, QStringLiteral("04810000000017"));
    QVERIFY(!path.isEmpty());

    Bench bench;
    // An empty waybill: the lines come from the file import below, not from the bench.
    QVERIFY2(bench.start({}), qPrintable(bench.session.error));
    QObject::connect(
        &bench.lines, &ModelCheckLines::sgnGetGoodsByBarcode, &bench.goods, &ModelGoods::findGoodsByBarcode);
    bench.goods.loadData();
    Vorel::WhDocument document;
    document.setType("Income");
    QVERIFY2(bench.lines.importEtn(document, QUrl::fromLocalFile(path).toString()), qPrintable(bench.lines.getError()));

    // The line points to the stored milk and names it by its barcode as the catalog has it.
    const QString waybillMilk = QStringLiteral("Молоко питьевое 3,2% 1 л");
    Vorel::Goods milk = bench.lines.getGoodsByIdx(0);
    QCOMPARE(milk.id(), kMilkId);
    QCOMPARE(milk.barcode(), QStringLiteral("4810000000017"));
    // The line takes the catalog's Id and code but keeps the waybill's name, and that name
    // difference is what makes the run ask.
    QCOMPARE(milk.name(), waybillMilk);

    // Only the names differ: the question is about the stored milk, and both it and the report tell how the
    // waybill writes its code.
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Question));
    QCOMPARE(bench.reconciliation.questionTitle(),
        kQuestionTitle.arg(
            "4810000000017 (в накладной [04810000000017]: тот же код GTIN с другим числом ведущих нулей)"));
    // Before the answer the report holds only the written-form line; matching the code needed no
    // save.
    QCOMPARE(bench.reconciliation.report(), codeWrittenOtherwise("4810000000017", waybillMilk, "04810000000017"));
    QCOMPARE(bench.reconciliation.chooseName(false), int(Outcome::Done));
    QVERIFY2(
        bench.reconciliation.report().startsWith(codeWrittenOtherwise("4810000000017", waybillMilk, "04810000000017")
            + nameFromCatalog("4810000000017", waybillMilk)),
        qPrintable(bench.reconciliation.report()));
    // The line is read again after the answer: the catalog's name is now on it, and Id and barcode
    // are unchanged.
    milk = bench.lines.getGoodsByIdx(0);
    QCOMPARE(milk.id(), kMilkId);
    QCOMPARE(milk.barcode(), QStringLiteral("4810000000017"));
    QCOMPARE(milk.name(), kMilk);

    // No second milk: the server holds one goods item of that code, and a scan of either form finds only it.
    int milks = 0;
    for (const QJsonObject &record : bench.session.server.storedRecords("Goods"))
        milks += Vorel::Goods::codeOfBarcode(record.value("Barcode").toString()) == "4810000000017" ? 1 : 0;
    QCOMPARE(milks, 1);
    QVERIFY(!wasSaved(bench.session.server, kMilkId));
    // Both forms scanned at the server find the same single item.
    for (const QString &scanned : {QStringLiteral("4810000000017"), QStringLiteral("04810000000017")}) {
        const DaoResult<QList<Vorel::Goods>> found = bench.session.dao.getGoodsByBarcodes({scanned});
        QCOMPARE(found.value.size(), 1);
        QCOMPARE(found.value.first().id(), kMilkId);
    }
}

void TestGoodsReconciliation::start_catalogNotLoadedSavesNothing()
{
    // Saves would go through, but no known goods item could be found: each would be added again.
    Bench bench;
    // With this switch the catalog load reports an error, as the ignored "loadData error" warning
    // shows.
    QVERIFY2(bench.start({sameMilk(), newCookies()}, {"--object-answers"}), qPrintable(bench.session.error));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("start failed:"));
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Failed));
    // The error is a fixed sentence, a newline, then the catalog's own last error.
    QVERIFY2(bench.reconciliation.getError().startsWith("Не удалось загрузить справочник товаров.\n"),
        qPrintable(bench.reconciliation.getError()));
    QVERIFY(bench.reconciliation.getError().endsWith(bench.goods.getLastError()));
    QCOMPARE(bench.reconciliation.report(), QString());
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
    // Nothing was matched or added, so the lines keep the waybill Ids.
    QCOMPARE(lineIds(bench.lines), QStringList({"w-4810000000017", "w-4810000000500"}));
}

void TestGoodsReconciliation::saveFailure_stopsAtTheLine_data()
{
    // The first line is milk each time; the second is the one whose save fails, and the third is
    // never reached.
    QTest::addColumn<QList<Vorel::Goods>>("waybill");
    QTest::addColumn<bool>("stopAtTheQuestion");
    QTest::addColumn<QStringList>("idsAfterFailure");
    QTest::addColumn<QStringList>("idsWhenDone");

    // The second line's save fails; the first line is reported, the third is not reached.
    QTest::newRow("adding a new goods item") << QList<Vorel::Goods> {sameMilk(), newCookies(), kefirWithVendorCode()}
                                             << false << QStringList {kMilkId, "w-4810000000500", "w-4810000000024"}
                                             << QStringList {kMilkId, "w-4810000000500", kKefirId};
    QTest::newRow("updating a known item's vendor code")
        << QList<Vorel::Goods> {sameMilk(), kefirWithVendorCode(), newCookies()} << false
        << QStringList {kMilkId, kKefirId, "w-4810000000500"} << QStringList {kMilkId, kKefirId, "w-4810000000500"};
    QTest::newRow("renaming the catalog's item after the question")
        << QList<Vorel::Goods> {sameMilk(), curdNamedOtherwise(), newCookies()} << true
        << QStringList {kMilkId, kCurdId, "w-4810000000500"} << QStringList {kMilkId, kCurdId, "w-4810000000500"};
}

void TestGoodsReconciliation::saveFailure_stopsAtTheLine()
{
    QFETCH(QList<Vorel::Goods>, waybill);
    QFETCH(bool, stopAtTheQuestion);
    QFETCH(QStringList, idsAfterFailure);
    QFETCH(QStringList, idsWhenDone);
    Bench bench;
    QVERIFY2(bench.start(waybill), qPrintable(bench.session.error));
    GoodsReconciliation &reconciliation = bench.reconciliation;

    int outcome = 0;
    if (stopAtTheQuestion) {
        // The question is asked while the server is still up; only the rename after the answer
        // meets the stopped server.
        QCOMPARE(reconciliation.start(), int(Outcome::Question));
        bench.session.server.stop();
        expectFailedSave();
        outcome = reconciliation.chooseName(true);
    } else {
        // Loaded before the stop: start would reload the catalog from the stopped server, while
        // startOnLoadedCatalog walks the catalog just loaded.
        bench.goods.resetFilters();
        bench.goods.loadData();
        bench.session.server.stop();
        expectFailedSave();
        outcome = reconciliation.startOnLoadedCatalog();
    }

    QCOMPARE(outcome, int(Outcome::Failed));
    QVERIFY(!reconciliation.pending());
    const Vorel::Goods failed = waybill.at(1);
    QVERIFY(!bench.goods.getLastError().isEmpty());
    // The message names the 1-based line, the goods item's barcode and name, and then the
    // catalog's error text.
    QCOMPARE(reconciliation.getError(),
        QStringLiteral("Строка 2: товар [%1] %2 не сохранен в справочнике товаров.\n%3")
            .arg(failed.barcode(), failed.name(), bench.goods.getLastError()));
    // Only the milk line, handled before the failure, is in the report.
    QCOMPARE(reconciliation.report(), existed("4810000000017", kMilk));
    QCOMPARE(lineIds(bench.lines), idsAfterFailure);
    QCOMPARE(bench.lines.getGoodsByIdx(1).name(), failed.name());
    // Nothing left to answer.
    QCOMPARE(reconciliation.chooseName(false), int(Outcome::Failed));
    QCOMPARE(bench.lines.getGoodsByIdx(1).name(), failed.name());

    // Once the server is back the next save goes through to the end.
    QVERIFY2(bench.restart(), qPrintable(bench.session.error));
    const int again = reconciliation.start();
    if (stopAtTheQuestion) {
        QCOMPARE(again, int(Outcome::Question));
        QCOMPARE(reconciliation.chooseName(true), int(Outcome::Done));
    } else {
        QCOMPARE(again, int(Outcome::Done));
    }
    QCOMPARE(reconciliation.getError(), QString());
    QCOMPARE(lineIds(bench.lines), idsWhenDone);
}

void TestGoodsReconciliation::report_escapesBarcodesAndNames()
{
    Bench bench;
    // Three lines: a new tea whose name has markup, the juice already in the catalog, and a
    // weighed item whose barcode and name hold angle brackets.
    QVERIFY2(bench.start({waybillGoods("4810000000600", "Чай <i>зелёный</i> & мята", "Ч-1"),
                 waybillGoods("4810000000086", kJuice, "A-009"), waybillGoods("2000<7>", "Весовой <товар>", "A-030")}),
        qPrintable(bench.session.error));

    QCOMPARE(bench.reconciliation.start(), int(Outcome::Question));
    // The barcode in the title is escaped, since the title is HTML.
    QCOMPARE(bench.reconciliation.questionTitle(), kQuestionTitle.arg("2000&lt;7&gt;"));
    // The entries are shown as plain text in the list choice.
    QCOMPARE(bench.reconciliation.questionEntries(),
        QStringList({"Из накладной : [Весовой <товар>]", "Из справочника: [Весовой товар]"}));
    // Keeping the waybill's name renames the weighed item, whose catalog name lacks the brackets.
    QCOMPARE(bench.reconciliation.chooseName(true), int(Outcome::Done));
    // Every barcode and name in the report is escaped, whichever kind of report line it sits in.
    QCOMPARE(bench.reconciliation.report(),
        added("4810000000600", "Чай &lt;i&gt;зелёный&lt;/i&gt; &amp; мята")
            + existed("4810000000086", "Сок &lt;b&gt;яблочный&lt;/b&gt; &amp; &quot;Сад&quot;")
            + renamed("2000&lt;7&gt;", "Весовой &lt;товар&gt;"));
    // What is stored is the text itself.
    QCOMPARE(storedGoods(bench.session.server, kWeighedId).value("Name").toString(), QString("Весовой <товар>"));
    QCOMPARE(storedGoods(bench.session.server, "w-4810000000600").value("Name").toString(),
        QString("Чай <i>зелёный</i> & мята"));
}

void TestGoodsReconciliation::chooseName_withoutQuestionDoesNothing()
{
    Bench bench;
    QVERIFY2(bench.start({sameMilk(), curdNamedOtherwise()}), qPrintable(bench.session.error));
    GoodsReconciliation &reconciliation = bench.reconciliation;

    // Before any start there is nothing to answer: Idle, with no report and no save.
    QCOMPARE(reconciliation.chooseName(true), int(Outcome::Idle));
    QCOMPARE(reconciliation.report(), QString());

    QCOMPARE(reconciliation.start(), int(Outcome::Question));
    QCOMPARE(reconciliation.chooseName(false), int(Outcome::Done));
    const QString report = reconciliation.report();
    bench.session.server.clearRecords();
    // Repeated answers after the question is settled return Done, add no report line, save nothing
    // and leave the line's name.
    for (bool waybillName : {true, false})
        QCOMPARE(reconciliation.chooseName(waybillName), int(Outcome::Done));
    QCOMPARE(reconciliation.report(), report);
    QCOMPARE(bench.lines.getGoodsByIdx(1).name(), kCurd);
    QCOMPARE(actionCount(bench.session.server, "save"), 0);

    // clear() empties the report and returns the reconciliation to Idle.
    reconciliation.clear();
    QCOMPARE(reconciliation.report(), QString());
    QCOMPARE(reconciliation.chooseName(true), int(Outcome::Idle));
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
}

void TestGoodsReconciliation::chooseName_afterTheLinesChangedTouchesNoOtherLine_data()
{
    QTest::addColumn<QList<Vorel::Goods>>("waybill");
    QTest::addColumn<QString>("kefirName");
    QTest::newRow("the asked line was the last and is deleted")
        << QList<Vorel::Goods> {sameMilk(), curdNamedOtherwise()} << QString();
    QTest::newRow("another line moved into the asked line's place")
        << QList<Vorel::Goods> {sameMilk(), curdNamedOtherwise(), kefirWithVendorCode()} << kKefir;
}

void TestGoodsReconciliation::chooseName_afterTheLinesChangedTouchesNoOtherLine()
{
    QFETCH(QList<Vorel::Goods>, waybill);
    QFETCH(QString, kefirName);
    Bench bench;
    QVERIFY2(bench.start(waybill), qPrintable(bench.session.error));
    QCOMPARE(bench.reconciliation.start(), int(Outcome::Question));
    // The asked-about line is deleted before the answer, so the answer no longer has the line it
    // was asked for.
    bench.lines.deleteItem(1);
    bench.session.server.clearRecords();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("chooseName failed:"));
    QCOMPARE(bench.reconciliation.chooseName(false), int(Outcome::Failed));
    QCOMPARE(bench.reconciliation.getError(),
        QStringLiteral("Строка 2 документа изменилась до ответа на вопрос о названии товара [4810000000031] %1.")
            .arg(curdNamedOtherwise().name()));
    QCOMPARE(bench.lines.getRowsCount(), waybill.size() - 1);
    // In the three-line row the kefir moved into index 1 and must keep its own name.
    if (!kefirName.isEmpty())
        QCOMPARE(bench.lines.getGoodsByIdx(1).name(), kefirName);
    QCOMPARE(actionCount(bench.session.server, "save"), 0);
}

QTEST_GUILESS_MAIN(TestGoodsReconciliation)

#include "tst_goodsreconciliation.moc"
