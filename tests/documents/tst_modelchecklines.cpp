/*
 * Checks ModelCheckLines, the table of goods lines behind pre-checks and warehouse documents. It
 * covers column looks and cells, how setCheckLineParam rounds and recalculates a line whatever
 * order values are typed in, row edits and search, writing lines back with totals, set-price mode,
 * copying, initial prices taken from a referenced document, repricing from markups, the line
 * editor round trip and waybill import. The model reaches the goods and contractor catalogs only
 * through signals with return values, which tests answer with lambdas or connect to a real
 * ModelGoods or ModelContractors over one ServerSession started with the set-price fixtures. Which
 * fill came last (pre-check or warehouse document) decides whether DiscountSum is a discount or an
 * initial price, so most tests fill the model before editing.
 */
#include "ModelCheckLines.h"

#include "LogCapture.h"
#include "ModelContractors.h"
#include "ModelGoods.h"
#include "ServerSession.h"
#include "WaybillReader.h"

#include <QColor>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The Id is built from the barcode as "id-" plus barcode, so items with equal barcodes share an
// Id; setCheckLineParam_goodsTextsKeepTheNumbers expects exactly "id-4810000000017".
Vorel::Goods goods(const QString &name, const QString &barcode, double price, const QString &vendorCode = QString())
{
    return Vorel::Goods(QJsonObject {
        {"Id", QStringLiteral("id-%1").arg(barcode)},
        {"Name", name},
        {"Barcode", barcode},
        {"Price", price},
        {"VendorCode", vendorCode},
    });
}

Vorel::CheckLine line(const Vorel::Goods &item, double quantity)
{
    return Vorel::CheckLine(item, quantity);
}

/** Milk 2.49 x 1 and sugar 2.6 x 0.95, as in the first sample pre-check. */
Vorel::PredCheck twoLinePredCheck()
{
    Vorel::PredCheck check;
    check.setBarcode("2900000000011");
    check.setLines({line(goods("Молоко 3,2% 1 л", "4810000000017", 2.49), 1),
        line(goods("Сахар весовой", "2000000000015", 2.6), 0.95)});
    // The pre-check's totals are worked out here, before any model reads it: milk 2.49 and sugar
    // 2.47 are the line totals later shown in the cells.
    check.recalcTotals();
    return check;
}

/** Applies "Name=value" edits in order, as a line form types them. */
Vorel::CheckLine typed(ModelCheckLines &model, Vorel::CheckLine item, const QStringList &edits)
{
    // Each edit must hold an '=': parts.at(1) is read without a check. Every call starts from the
    // line returned by the previous one, so the order of edits matters just as when a form types
    // them.
    for (const QString &edit : edits) {
        const QStringList parts = edit.split('=');
        item = model.setCheckLineParam(item, parts.at(0), parts.at(1));
    }
    return item;
}

// columnCount() follows the current mode, so a row yields six cells normally and five in set-price
// mode.
QStringList cells(const QAbstractItemModel &model, int row)
{
    QStringList result;
    for (int column = 0; column < model.columnCount(); ++column)
        result << model.data(model.index(row, column)).toString();
    return result;
}

/** A goods item of the sample data under its real Id, so that the goods catalog knows it. */
Vorel::Goods sampleGoods(const QString &id, const QString &name, double price)
{
    return Vorel::Goods(QJsonObject {{"Id", id}, {"Name", name}, {"Price", price}});
}

// Goods Ids held by the set-price fixtures; milk, kefir and bread are the three lines of income
// kIncomeId, while kCurdId serves as goods that differ from the income's line at that position.
const QString kMilkId = QStringLiteral("0e483b0c-3b06-5c54-bf00-0d4fe603d3bf");
const QString kKefirId = QStringLiteral("e080fe8d-1169-5b06-bb96-92ebe4743f03");
const QString kBreadId = QStringLiteral("3ba42abf-fbad-51e1-92f2-c6d5050c9114");
const QString kCurdId = QStringLiteral("971cf74a-989a-5e16-9755-c1782bdbcc07");

/** The sample data with one warehouse document of its own: income "21", which set-price documents refer to. */
QString setPriceFixtures()
{
    // VR_TEST_DATA_DIR is a string literal from the build, joined to the suffix by literal
    // concatenation.
    return QStringLiteral(VR_TEST_DATA_DIR "/setprice");
}

/** Income "21": milk at 2.49, kefir at 2.15 and bread at 0, in this order. */
const QString kIncomeId = QStringLiteral("7d0c54f2-3a61-5e0b-9c1e-5b2f0a8e4c11");

// Each message is followed by the 1-based numbers of the lines at fault, joined by ", "; when both
// occur, the no-initial-price block comes first, separated by a blank line.
const QString kRecalcFailed = QStringLiteral(
    "Ошибка автоматического рассчета цен. Проверьте процент надбавки (%) для расчета в следующих строках:\n\n");
const QString kNoInitialPrice
    = QStringLiteral("Ошибка автоматического рассчета цен: нет исходной цены в следующих строках:\n\n");

/** A set-price line: quantity 0, a retail price and the initial price in DiscountSum. */
Vorel::CheckLine setPriceLine(const Vorel::Goods &item, double price, double initialPrice)
{
    // With quantity 0 every line total, and so the document total written back, stays 0; in a
    // warehouse document DiscountSum holds the initial price, not a discount.
    Vorel::CheckLine result(item, 0);
    result.setPrice(price);
    result.setDiscountSum(initialPrice);
    return result;
}

Vorel::WhDocument whDocument(const QString &type, const QString &referalId, const QList<Vorel::CheckLine> &lines)
{
    Vorel::WhDocument document;
    document.setType(type);
    document.setReferalId(referalId);
    document.setLines(lines);
    return document;
}

/** Answers sgnRefreshItemFromDb as the goods catalog would, with these markups for every goods item. */
void answerMarkups(ModelCheckLines &model, QObject *context, double maximumMarkup, double supplierMarkup)
{
    // The model uses the slot's return value as the refreshed goods item. Every goods item asked
    // about gets the same two markups, and the context object ends the connection when it is
    // destroyed.
    QObject::connect(&model, &ModelCheckLines::sgnRefreshItemFromDb, context, [=](Vorel::Goods item) {
        item.setMaximumMarkup(maximumMarkup);
        item.setSupplierMarkup(supplierMarkup);
        return item;
    });
}

/** A waybill of tests/documents/data/waybills. */
QString waybill(const QString &fileName)
{
    return QStringLiteral(VR_TEST_DATA_DIR "/waybills/") + fileName;
}

QByteArray waybillBytes(const QString &fileName)
{
    // An open failure gives empty bytes, indistinguishable here from an empty file; callers that
    // rewrite text catch it through their later checks.
    QFile file(waybill(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

const QString kSugarId = QStringLiteral("e81efa46-c47b-57c3-82c0-28b204f4b28f");
const QString kBuckwheatId = QStringLiteral("9c6c7746-2e00-54f1-9e9e-92bd8162121d");
const QString kDairyContractorId = QStringLiteral("113dcf13-0780-58aa-b9b6-f595fe4f266e");
// One message for every file that cannot be parsed: cut off, not XML, nested entity expansion, or
// past the size cap.
const QString kLoadFailed = QStringLiteral("Не удалось загрузить XML");

/** The document a waybill is imported into: an income document with a storage place chosen. */
Vorel::WhDocument incomeDocument()
{
    // The Id, type and storage set here must survive an import;
    // importEtn_fillsLinesAndDocumentFromTheCatalogs checks them on the resulting document.
    Vorel::WhDocument document;
    document.setType("Income");
    document.setStorage(Vorel::RsStorage(QJsonObject {{"Id", "st-1"}, {"Name", "Склад №1"}}));
    return document;
}

/** How many stored contractors carry that name. */
int storedContractors(const DemoServer &server, const QString &name)
{
    // Counts exact name matches among the server's stored contractors, to show a shipper is
    // created once, or not at all when its file is refused.
    int count = 0;
    for (const QJsonObject &record : server.storedRecords("Contractor"))
        count += record.value("Name").toString() == name ? 1 : 0;
    return count;
}

QJsonArray linesJson(ModelCheckLines &model)
{
    // A snapshot of every row in order through toJson(false), used to show a refused import leaves
    // the lines exactly as they were.
    QJsonArray lines;
    for (int row = 0; row < model.getRowsCount(); ++row)
        lines.append(model.getItemByIdx(row).toJson(false));
    return lines;
}

/** Reaches cells outside the columns, which index() refuses to make. */
class LinesProbe : public ModelCheckLines
{
public:
    using ModelCheckLines::ModelCheckLines;
    // createIndex skips the range checks that index() performs, so data() itself is made to cope
    // with rows and columns outside the model.
    QModelIndex cell(int row, int column) const { return createIndex(row, column); }
};

} // namespace

class TestModelCheckLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_looksOfEachColumn();
    void data_emptyModelShowsNothing();
    void data_cellsOfPreCheckLines();
    void data_pricePrecisionShowsThePrice_data();
    void data_pricePrecisionShowsThePrice();
    void setCheckLineParam_preCheckEditsInAnyOrder_data();
    void setCheckLineParam_preCheckEditsInAnyOrder();
    void setCheckLineParam_warehouseInitialPriceKeepsCost_data();
    void setCheckLineParam_warehouseInitialPriceKeepsCost();
    void setCheckLineParam_discountMeansWhatTheLastFillMakesIt_data();
    void setCheckLineParam_discountMeansWhatTheLastFillMakesIt();
    void setCheckLineParam_roundsAsTheRecords();
    void setCheckLineParam_goodsTextsKeepTheNumbers();
    void setGoods_dropsDiscountBeforeTheTotal();
    void setItemByIdx_appendsAndReplaces();
    void lineIndexes_outOfRangeAreIgnored();
    void deleteItem_removesTheLine();
    void findNext_looksAfterTheStartRowOnly_data();
    void findNext_looksAfterTheStartRowOnly();
    void setToPredCheck_writesLinesAndTotal();
    void setToPredCheck_logsNoPassword();
    void setToWhDocument_writesLinesAndTotal();
    void setNewGoods_goesIntoLineOnlyAfterItsSave_data();
    void setNewGoods_goesIntoLineOnlyAfterItsSave();
    void setNewGoods_savedThroughTheGoodsCatalog();
    void setupForSetPrice_switchesTheColumns_data();
    void setupForSetPrice_switchesTheColumns();
    void cloneGoodsFromWhDocument_copiesGoodsAtPricesToTheCentWithInitialPrices();
    void takeFromWhDocument_initialPricesFromTheReferencedDocument_data();
    void takeFromWhDocument_initialPricesFromTheReferencedDocument();
    void calcPricesProcent_roundsAsStated_data();
    void calcPricesProcent_roundsAsStated();
    void lineEditor_showsTheLineAndWritesItBack_data();
    void lineEditor_showsTheLineAndWritesItBack();
    void lineEditor_markupsLoadedFromAndSavedToTheGoods_data();
    void lineEditor_markupsLoadedFromAndSavedToTheGoods();
    void lineEditor_unansweredCatalogLeavesTheMarkups();
    void recalcPrices_priceFromInitialPriceAndMarkups_data();
    void recalcPrices_priceFromInitialPriceAndMarkups();
    void recalcPrices_namesEveryFailedLine();
    void recalcPrices_withTheGoodsCatalog();
    void importEtn_fillsLinesAndDocumentFromTheCatalogs();
    void importEtn_newShipperCreatedOnlyByAFileThatPassed();
    void importEtn_exactBarcodeBeforeAPartOfOne();
    void importEtn_skippedLinesLeaveAWarningEach();
    void importEtn_unansweredRequestsGiveNewGoods();
    void importEtn_externalEntityContentNeverArrives();
    void importEtn_refusedFileChangesNothing_data();
    void importEtn_refusedFileChangesNothing();

private:
    // One server for the whole run, started in initTestCase; tests that count its actions clear
    // its records first, and importEtn_exactBarcodeBeforeAPartOfOne starts a server of its own.
    std::unique_ptr<ServerSession> m_session;
};

void TestModelCheckLines::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    // On failure the session's error text is printed with the failed check.
    QVERIFY2(m_session->start({"--fixtures", setPriceFixtures()}), qPrintable(m_session->error));
}

void TestModelCheckLines::init()
{
    // Every warning the model must log is announced with QTest::ignoreMessage in the test; any
    // other warning fails it.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelCheckLines::columns_looksOfEachColumn()
{
    ModelCheckLines model(nullptr);
    // Widths, alignment values compared as plain integers, and bold only from column 3 on, where
    // the numbers start.
    const QList<int> widths {40, 350, 120, 100, 100, 80};
    const QList<int> aligns {132, 1, 1, 2, 2, 2};
    const QList<bool> bold {false, false, false, true, true, true};
    // Numeric columns 3 to 5 share this colour; the first three are black. The row argument (7
    // here, 0 elsewhere) does not change the answer in these checks.
    const QColor teal(0x06, 0x5d, 0x6f);
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(model.getColWidth(column), widths.at(column));
        QCOMPARE(model.getAlignOfColumn(column).toInt(), aligns.at(column));
        QCOMPARE(model.getBoldOfColumn(column, 7), bold.at(column));
        QCOMPARE(model.getColorOfColumn(column, 7).value<QColor>(), column < 3 ? QColor("black") : teal);
    }
    // Column 6 is past the last: width 0, no alignment and not bold; column -1 has no colour
    // either.
    QCOMPARE(model.getColWidth(6), 0);
    QVERIFY(!model.getAlignOfColumn(6).isValid());
    QVERIFY(!model.getColorOfColumn(-1, 0).isValid());
    QVERIFY(!model.getBoldOfColumn(6, 0));
}

void TestModelCheckLines::data_emptyModelShowsNothing()
{
    ModelCheckLines model(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getRowsCount(), 0);
    // On an empty model a search from before the first row finds nothing rather than failing.
    QCOMPARE(model.findNext("молоко", -1), -1);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void TestModelCheckLines::data_cellsOfPreCheckLines()
{
    LinesProbe model(nullptr);
    // takeFromPredCheck replaces all rows through one model reset, not through row inserts.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.takeFromPredCheck(twoLinePredCheck());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    // Column 0 holds the 1-based line number as an int, not text; row 1 shows 2.
    QCOMPARE(model.data(model.index(1, 0)).userType(), QMetaType::Int);
    // Price and sum show two decimals, quantity three: quantity 1 reads "1.000".
    QCOMPARE(cells(model, 0), QStringList({"1", "Молоко 3,2% 1 л", "4810000000017", "2.49", "2.49", "1.000"}));
    // 2.6 x 0.95 = 2.47, the price times the quantity rounded as money.
    QCOMPARE(cells(model, 1), QStringList({"2", "Сахар весовой", "2000000000015", "2.60", "2.47", "0.950"}));
    // The edit role gives the same formatted price text as the display role.
    QCOMPARE(model.data(model.index(0, 3), Qt::EditRole).toString(), "2.49");
    // Rows 2 and -1 lie outside the two lines, so data() returns an invalid value for both.
    QVERIFY(!model.data(model.cell(2, 0)).isValid());
    QVERIFY(!model.data(model.cell(-1, 0)).isValid());
    // Columns past the last, near (6) or far (40), read as the marker text instead of an invalid
    // value, unlike rows out of range.
    QCOMPARE(model.data(model.cell(0, 6)).toString(), "--?--");
    QCOMPARE(model.data(model.cell(1, 40)).toString(), "--?--");
}

void TestModelCheckLines::data_pricePrecisionShowsThePrice_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");

    QTest::newRow("four decimals keep a price of four decimals") << 4 << 1.23456 << "1.2346";
    QTest::newRow("two decimals round the fourth decimal away") << 2 << 1.23456 << "1.23";
    // 0.125 is exact in binary, so it is a true half and rounds up to 0.13.
    QTest::newRow("two decimals show an exact half cent up") << 2 << 0.125 << "0.13";
    // The records' rounding, as the line form shows the price: 2.675 is held a hair below the half, but
    // times 100 it is the half as a double.
    QTest::newRow("two decimals show 2.675 as the records round it, 2.68") << 2 << 2.675 << "2.68";
    // 1.005 times 100 stays below 100.5 as a double, so it rounds down to 1.00, as
    // setCheckLineParam_roundsAsTheRecords also expects.
    QTest::newRow("two decimals show 1.005 as 1.00") << 2 << 1.005 << "1.00";
}

void TestModelCheckLines::data_pricePrecisionShowsThePrice()
{
    QFETCH(int, precision);
    QFETCH(double, price);
    QFETCH(QString, shown);

    ModelCheckLines model(nullptr);
    model.setPricePrecision(precision);
    // The value is passed as a double, not text; the line is appended at -1, so it sits at row 0.
    Vorel::CheckLine item = model.setCheckLineParam(model.getEmpty(), "Price", price);
    // The cell and getCheckLineParam must format the price the same way, both under the precision
    // set.
    model.setItemByIdx(-1, item);
    QCOMPARE(model.data(model.index(0, 3)).toString(), shown);
    QCOMPARE(model.getCheckLineParam(item, "Price").toString(), shown);
}

void TestModelCheckLines::setCheckLineParam_preCheckEditsInAnyOrder_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("totalSum");
    QTest::addColumn<double>("discountSum");

    // 2.49 x 1.257 = 3.12993, paid 3.13; less a discount of 0.50, 2.63.
    QTest::newRow("price, quantity, then discount")
        << QStringList {"Price=2.49", "Quantity=1.257", "DiscountSum=0.5"} << "2.49" << 1.257 << "2.63" << 0.5;
    // Same values as the first row in reverse: the discount typed first still comes off at the
    // end, 3.13 - 0.50 = 2.63.
    QTest::newRow("discount, quantity, then price")
        << QStringList {"DiscountSum=0.5", "Quantity=1.257", "Price=2.49"} << "2.49" << 1.257 << "2.63" << 0.5;
    QTest::newRow("quantity, discount, then price")
        << QStringList {"Quantity=1.257", "DiscountSum=0.5", "Price=2.49"} << "2.49" << 1.257 << "2.63" << 0.5;
    // 0.495 is kept as 0.50, and the total is still 3.13 - 0.50 = 2.63.
    QTest::newRow("discount typed with a third decimal is money of two")
        << QStringList {"Price=2.49", "Quantity=1.257", "DiscountSum=0.495"} << "2.49" << 1.257 << "2.63" << 0.5;
    // 2.49 x 2 would be 4.98, but a sum typed after price and quantity replaces it, and the
    // discount stays 0.
    QTest::newRow("a sum typed last is kept as typed")
        << QStringList {"Price=2.49", "Quantity=2", "TotalSum=4.5"} << "2.49" << 2.0 << "4.50" << 0.0;
    // The sum typed first is overwritten once the price arrives: 2.49 x 2 = 4.98.
    QTest::newRow("a price typed after the sum recalculates it")
        << QStringList {"TotalSum=4.5", "Quantity=2", "Price=2.49"} << "2.49" << 2.0 << "4.98" << 0.0;
    // The typed 4.00 is kept as is; the discount of 1 stays recorded but is not taken off again.
    QTest::newRow("a sum typed after the discount is kept as typed")
        << QStringList {"Price=2.49", "Quantity=2", "DiscountSum=1", "TotalSum=4"} << "2.49" << 2.0 << "4.00" << 1.0;
    // 1.2345 x 0.5 = 0.61725, rounded half up once to 0.62; the price itself shows as 1.23 at the
    // default two decimals.
    QTest::newRow("price of four decimals times grams rounds once, half up")
        << QStringList {"Quantity=0.5", "Price=1.2345"} << "1.23" << 0.5 << "0.62" << 0.0;
    // 0.12345 becomes 0.123 first, so the total is 10 x 0.123 = 1.23.
    QTest::newRow("quantity rounds to grams before the total")
        << QStringList {"Price=10", "Quantity=0.12345"} << "10.00" << 0.123 << "1.23" << 0.0;
}

void TestModelCheckLines::setCheckLineParam_preCheckEditsInAnyOrder()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, price);
    QFETCH(double, quantity);
    QFETCH(QString, totalSum);
    QFETCH(double, discountSum);

    ModelCheckLines model(nullptr);
    // Filling from an empty pre-check puts the model in pre-check mode, where DiscountSum is a
    // discount taken off the total.
    model.takeFromPredCheck(Vorel::PredCheck());
    const Vorel::CheckLine item = typed(model, model.getEmpty(), edits);
    QCOMPARE(model.getCheckLineParam(item, "Price").toString(), price);
    QCOMPARE(model.getCheckLineParam(item, "Quantity").toDouble(), quantity);
    QCOMPARE(model.getCheckLineParam(item, "TotalSum").toString(), totalSum);
    QCOMPARE(model.getCheckLineParam(item, "DiscountSum").toDouble(), discountSum);
    QCOMPARE(item.totalSum(), totalSum.toDouble());

    // The pre-check's total is the sum of what its lines charge.
    model.setItemByIdx(-1, item);
    model.setItemByIdx(-1, item);
    // Two copies of the line: e.g. 2 x 2.63 = 5.26, rounded to cents against float error.
    QCOMPARE(model.setToPredCheck(Vorel::PredCheck()).totalSum(), roundTo(2 * totalSum.toDouble(), 2));
}

void TestModelCheckLines::setCheckLineParam_warehouseInitialPriceKeepsCost_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("totalSum");
    QTest::addColumn<double>("initialPrice");

    // 3 x 1.1234 = 3.3702, kept as 3.37; the initial price 0.98765 is kept to four decimals as
    // 0.9877 and never comes off the total.
    QTest::newRow("quantity, price, cost, then initial price, as the line form types them")
        << QStringList {"Quantity=3", "Price=1.1234", "TotalSum=3.37", "DiscountSum=0.98765"} << "3.37" << 0.9877;
    // Typed before the quantity and the price, the initial price still leaves the cost at 3.37.
    QTest::newRow("initial price first, then quantity and price")
        << QStringList {"DiscountSum=0.98765", "Quantity=3", "Price=1.1234"} << "3.37" << 0.9877;
    QTest::newRow("price after the initial price")
        << QStringList {"Quantity=3", "DiscountSum=0.98765", "Price=1.1234"} << "3.37" << 0.9877;
}

void TestModelCheckLines::setCheckLineParam_warehouseInitialPriceKeepsCost()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, totalSum);
    QFETCH(double, initialPrice);

    ModelCheckLines model(nullptr);
    // An empty warehouse document switches DiscountSum to an initial price; precision 4 keeps the
    // price 1.1234 whole.
    model.takeFromWhDocument(Vorel::WhDocument());
    model.setPricePrecision(4);
    const Vorel::CheckLine item = typed(model, model.getEmpty(), edits);
    QCOMPARE(model.getCheckLineParam(item, "Price").toString(), "1.1234");
    QCOMPARE(model.getCheckLineParam(item, "TotalSum").toString(), totalSum);
    QCOMPARE(model.getCheckLineParam(item, "DiscountSum").toDouble(), initialPrice);
}

void TestModelCheckLines::setCheckLineParam_discountMeansWhatTheLastFillMakesIt_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<double>("totalSum");

    // Milk 2.49, DiscountSum 0.5 typed, then 3 pieces: 7.47 less a discount, or 7.47 beside an initial price.
    // clang-format off
    QTest::newRow("a pre-check after a warehouse document: a discount")
        << "document" << "pre-check" << 6.97;
    QTest::newRow("a warehouse document after a pre-check: an initial price")
        << "pre-check" << "document" << 7.47;
    QTest::newRow("a copy of a warehouse document after a pre-check: an initial price")
        << "pre-check" << "copy" << 7.47;
    QTest::newRow("an imported waybill after a pre-check: an initial price")
        << "pre-check" << "waybill" << 7.47;
    // clang-format on
}

void TestModelCheckLines::setCheckLineParam_discountMeansWhatTheLastFillMakesIt()
{
    QFETCH(QString, before);
    QFETCH(QString, fill);
    QFETCH(double, totalSum);

    ModelCheckLines model(nullptr);
    const Vorel::WhDocument document
        = whDocument("Income", QString(), {line(goods("Кефир", "4810000000024", 2.15), 1)});
    // Both fills run on one model in turn; the waybill branch fails the test if the import is
    // refused.
    for (const QString &step : {before, fill}) {
        if (step == "pre-check")
            model.takeFromPredCheck(twoLinePredCheck());
        else if (step == "document")
            model.takeFromWhDocument(document);
        else if (step == "copy")
            model.cloneGoodsFromWhDocument(document);
        else
            QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-utf8.xml")));
    }
    // The discount is typed before the quantity, so the total is worked out with the meaning the
    // last fill gave to DiscountSum.
    const Vorel::CheckLine item
        = typed(model, line(goods("Молоко", "4810000000017", 2.49), 1), {"DiscountSum=0.5", "Quantity=3"});
    QCOMPARE(item.discountSum(), 0.5);
    QCOMPARE(item.totalSum(), totalSum);
}

void TestModelCheckLines::setCheckLineParam_roundsAsTheRecords()
{
    ModelCheckLines model(nullptr);
    // Price 2 and quantity 3: the start line totals 6.
    const Vorel::CheckLine start
        = model.setCheckLineParam(model.setCheckLineParam(model.getEmpty(), "Price", 2), "Quantity", 3);

    // Only the sum changes: 10.005 becomes 10.01, while price 2 and quantity 3 stay.
    const Vorel::CheckLine summed = model.setCheckLineParam(start, "TotalSum", 10.005);
    QCOMPARE(summed.totalSum(), 10.01);
    QCOMPARE(summed.price(), 2.0);
    QCOMPARE(summed.quantity(), 3.0);
    // 1.005 is held a hair below the half kopeck: down, as the tills round it.
    const Vorel::CheckLine belowHalf = model.setCheckLineParam(start, "TotalSum", 1.005);
    QCOMPARE(belowHalf.totalSum(), 1.0);
    QCOMPARE(model.getCheckLineParam(belowHalf, "TotalSum").toString(), QString("1.00"));

    // Text is parsed too; 1.2345 becomes 1.235, and a quantity edit recomputes the total from the
    // price, 2 x 1.235 = 2.47, discarding the typed 10.01.
    const Vorel::CheckLine weighed = model.setCheckLineParam(summed, "Quantity", "1.2345");
    QCOMPARE(weighed.quantity(), 1.235);
    QCOMPARE(weighed.totalSum(), 2.47);

    // Parameter names match case-sensitively: "quantity" changes nothing, compared over the whole
    // JSON, and "Measure" is no readable parameter.
    const Vorel::CheckLine unknown = model.setCheckLineParam(weighed, "quantity", 7);
    QCOMPARE(unknown.toJson(false), weighed.toJson(false));
    QVERIFY(!model.getCheckLineParam(weighed, "Measure").isValid());
}

void TestModelCheckLines::setCheckLineParam_goodsTextsKeepTheNumbers()
{
    ModelCheckLines model(nullptr);
    Vorel::CheckLine item = line(goods("Молоко", "4810000000017", 2.49), 2);
    // The sum typed first, 4.5, must survive the text edits below instead of going back to 2.49 x
    // 2 = 4.98.
    item = model.setCheckLineParam(item, "TotalSum", 4.5);
    item = model.setCheckLineParam(item, "Name", "Молоко 2,5%");
    item = model.setCheckLineParam(item, "Barcode", "4810000000999");
    QCOMPARE(model.getCheckLineParam(item, "Name").toString(), "Молоко 2,5%");
    QCOMPARE(model.getCheckLineParam(item, "Barcode").toString(), "4810000000999");
    QCOMPARE(item.totalSum(), 4.5);
    QCOMPARE(item.price(), 2.49);
    // The Id comes from the original barcode and stays, although the barcode text was changed.
    QCOMPARE(model.getGoodsId(item), "id-4810000000017");
}

void TestModelCheckLines::setGoods_dropsDiscountBeforeTheTotal()
{
    ModelCheckLines model(nullptr);
    Vorel::CheckLine item = line(goods("Молоко", "4810000000017", 2.49), 2);
    // A discount of 5 on 2 x 2.49 = 4.98.
    item = model.setCheckLineParam(item, "DiscountSum", 5);
    // The discount is cleared before the new total, so it is 2 x 2.15 = 4.3, not 4.3 less 5.
    const Vorel::CheckLine changed = model.setGoods(item, goods("Кефир", "4810000000024", 2.15));
    QCOMPARE(changed.discountSum(), 0.0);
    QCOMPARE(changed.price(), 2.15);
    QCOMPARE(changed.totalSum(), 4.3);
    QCOMPARE(model.getGoods(changed).name(), "Кефир");
}

void TestModelCheckLines::setItemByIdx_appendsAndReplaces()
{
    ModelCheckLines model(nullptr);
    model.takeFromPredCheck(twoLinePredCheck());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const Vorel::CheckLine kefir = line(goods("Кефир", "4810000000024", 2.15), 1);
    // Index -1 appends, with one rowsInserted signal.
    model.setItemByIdx(-1, kefir);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.getItemByIdx(2).goods().name(), "Кефир");

    // An index in range replaces that row in place: one dataChanged, no insert, the row count
    // stays 3.
    model.setItemByIdx(0, kefir);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cells(model, 0).at(1), "Кефир");
    QCOMPARE(model.getGoodsByIdx(0).barcode(), "4810000000024");
}

void TestModelCheckLines::lineIndexes_outOfRangeAreIgnored()
{
    ModelCheckLines model(nullptr);
    const Vorel::PredCheck check = twoLinePredCheck();
    model.takeFromPredCheck(check);
    const QRegularExpression outOfRange("index out of range");
    // Eight calls below hit indexes outside the two rows, and each must log this warning once.
    for (int i = 0; i < 8; ++i)
        QTest::ignoreMessage(QtWarningMsg, outOfRange);

    QVERIFY(model.getItemByIdx(2).goods().name().isEmpty());
    QCOMPARE(model.getItemByIdx(-1).quantity(), 0.0);
    QVERIFY(model.getGoodsByIdx(5).name().isEmpty());
    // With two rows, index 2 is out of range for setItemByIdx too: only -1 appends.
    model.setItemByIdx(2, line(goods("Кефир", "4810000000024", 2.15), 1));
    model.deleteItem(2);
    model.deleteItem(-1);
    model.setGoodsIdByIdx(9, "other");
    model.setGoodsNameByIdx(-3, "other");

    QCOMPARE(model.rowCount(), 2);
    // None of the eight calls changed a row or what is written back.
    QCOMPARE(model.setToPredCheck(Vorel::PredCheck()).lines().size(), 2);
    QCOMPARE(cells(model, 0).at(1), "Молоко 3,2% 1 л");
    QCOMPARE(cells(model, 1).at(1), "Сахар весовой");
}

void TestModelCheckLines::deleteItem_removesTheLine()
{
    ModelCheckLines model(nullptr);
    model.takeFromPredCheck(twoLinePredCheck());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The Id and name setters change only the goods; the line keeps its total 2.47.
    model.setGoodsIdByIdx(1, "sugar");
    model.setGoodsNameByIdx(1, "Сахар");
    QCOMPARE(model.getItemByIdx(1).goods().id(), "sugar");
    QCOMPARE(model.getItemByIdx(1).totalSum(), 2.47);
    // Removing row 0 emits one rowsRemoved; sugar moves up and its number becomes 1.
    model.deleteItem(0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(cells(model, 0), QStringList({"1", "Сахар", "2000000000015", "2.60", "2.47", "0.950"}));
}

void TestModelCheckLines::findNext_looksAfterTheStartRowOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("found");

    // Vendor codes by row: A-001, xabc-1, none, A-005, ABC-2. The search starts at fromRow + 1 and
    // ignores case, so from row 2 "abc" matches "ABC-2" in row 4.
    QTest::newRow("from row 2 a vendor code in row 1 is passed over") << "abc" << 2 << 4;
    QTest::newRow("from the top the first match is row 1") << "abc" << -1 << 1;
    // Starting at the last row there is nothing after it, and the search does not wrap round to
    // row 1.
    QTest::newRow("the last row starts nothing and does not wrap") << "abc" << 4 << -1;
    QTest::newRow("a name in any case") << "КЕФИР" << -1 << 2;
    // From row 0, "00024" matches the barcode 4810000000024 in row 2, since a part of a barcode is
    // enough.
    QTest::newRow("a part of a barcode") << "00024" << 0 << 2;
    QTest::newRow("nothing matches") << "чай" << -1 << -1;
}

void TestModelCheckLines::findNext_looksAfterTheStartRowOnly()
{
    QFETCH(QString, text);
    QFETCH(int, fromRow);
    QFETCH(int, found);

    ModelCheckLines model(nullptr);
    Vorel::PredCheck check;
    check.setLines({line(goods("Молоко", "4810000000017", 2.49, "A-001"), 1),
        line(goods("Творог", "4810000000031", 3.8, "xabc-1"), 1), line(goods("Кефир", "4810000000024", 2.15), 1),
        line(goods("Батон", "4810000000055", 1.19, "A-005"), 1),
        line(goods("Хлеб", "4810000000048", 1.35, "ABC-2"), 1)});
    model.takeFromPredCheck(check);
    QCOMPARE(model.findNext(text, fromRow), found);
}

void TestModelCheckLines::setToPredCheck_writesLinesAndTotal()
{
    ModelCheckLines model(nullptr);
    Vorel::PredCheck check = twoLinePredCheck();
    // The template flag shows setToPredCheck keeps the pre-check's own fields and replaces only
    // lines and total.
    check.setTemplate(true);
    model.takeFromPredCheck(check);

    model.setItemByIdx(-1, line(goods("Кефир", "4810000000024", 2.15), 3));
    check = model.setToPredCheck(check);
    QCOMPARE(check.lines().size(), 3);
    // 2.49 + 2.47 + 3 x 2.15 = 6.45 gives 11.41.
    QCOMPARE(check.totalSum(), 11.41);
    QVERIFY(check.isTemplate());

    // Deleting row 0 three times empties the model, as each delete moves the next line up.
    model.deleteItem(0);
    model.deleteItem(0);
    model.deleteItem(0);
    check = model.setToPredCheck(check);
    QVERIFY(check.lines().isEmpty());
    QCOMPARE(check.totalSum(), 0.0);
    // With no lines the total is 0, while the barcode set by the fixture stays.
    QCOMPARE(check.barcode(), "2900000000011");
}

void TestModelCheckLines::setToPredCheck_logsNoPassword()
{
    ModelCheckLines model(nullptr);
    Vorel::PredCheck check = twoLinePredCheck();
    // The author's record carries a password; the log of setToPredCheck must name the call without
    // that text.
    check.setAuthor(Vorel::User(QJsonObject {{"Id", "admin"}, {"Name", "Админ"}, {"Password", "secret-word"}}));
    LogCapture log;
    model.setToPredCheck(check);
    QVERIFY(log.contains("setToPredCheck"));
    QVERIFY(!log.messages().join('\n').contains("secret-word"));
}

void TestModelCheckLines::setToWhDocument_writesLinesAndTotal()
{
    ModelCheckLines model(nullptr);
    model.takeFromWhDocument(Vorel::WhDocument());
    model.setPricePrecision(4);
    // 3 x 1.1234 = 3.37 with initial price 0.9, then 2 x 2.15 = 4.30 appended.
    Vorel::CheckLine item = typed(model, model.getEmpty(), {"Quantity=3", "Price=1.1234", "DiscountSum=0.9"});
    model.setItemByIdx(-1, item);
    model.setItemByIdx(-1, line(goods("Кефир", "4810000000024", 2.15), 2));
    const Vorel::WhDocument document = model.setToWhDocument(Vorel::WhDocument());
    QCOMPARE(document.lines().size(), 2);
    // 3.37 + 4.30 = 7.67: the initial price 0.9 is not subtracted from the total.
    QCOMPARE(document.totalSum(), 7.67);
    QCOMPARE(document.lines().at(0).discountSum(), 0.9);
}

void TestModelCheckLines::setNewGoods_goesIntoLineOnlyAfterItsSave_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    // An empty answer from the save slot means the goods item was saved and now fills the line.
    QTest::newRow("a saved goods item goes into the line") << true << ""
                                                           << "Кефир"
                                                           << "";
    // A non-empty answer is the error text, placed after a fixed heading and a newline; the line
    // keeps its old goods.
    QTest::newRow("a refused save leaves the old goods and says why")
        << true << "нет связи с сервером"
        << "Молоко"
        << "Ошибка сохранения товара:\nнет связи с сервером";
    // With no slot connected there is nothing to save through, and the model sets its own
    // catalog-unavailable message.
    QTest::newRow("no goods catalog to save it leaves the old goods")
        << false << ""
        << "Молоко"
        << "Ошибка сохранения товара:\nкаталог товаров недоступен";
}

void TestModelCheckLines::setNewGoods_goesIntoLineOnlyAfterItsSave()
{
    QFETCH(bool, connected);
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(QString, error);

    ModelCheckLines model(nullptr);
    QList<Vorel::Goods> saved;
    if (connected) {
        // The model uses the slot's return value as the outcome of the save.
        connect(&model, &ModelCheckLines::sgnSaveGoods, this, [&](Vorel::Goods item) {
            saved << item;
            return answer;
        });
    }
    // A failed save is also logged as a warning beginning "setNewGoods error:".
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setNewGoods error:"));

    const Vorel::CheckLine old = line(goods("Молоко", "4810000000017", 2.49), 2);
    const Vorel::CheckLine result = model.setNewGoods(old, goods("Кефир", "4810000000024", 2.15));
    QCOMPARE(saved.size(), connected ? 1 : 0);
    QCOMPARE(result.goods().name(), name);
    // The new goods give 2 x 2.15 = 4.3; the old ones keep 2 x 2.49 = 4.98.
    QCOMPARE(result.totalSum(), name == "Кефир" ? 4.3 : 4.98);
    QCOMPARE(model.getError(), error);
}

void TestModelCheckLines::setNewGoods_savedThroughTheGoodsCatalog()
{
    ModelGoods catalog(&m_session->dao);
    ModelCheckLines model(&m_session->dao);
    // The save goes through a real goods catalog to the server; an empty string returns success
    // and otherwise the catalog's last error.
    connect(&model, &ModelCheckLines::sgnSaveGoods, &catalog, [&catalog](Vorel::Goods item) {
        return catalog.saveItem(QVariant::fromValue(item)) ? QString() : catalog.getLastError();
    });

    const Vorel::Goods made = goods("Чай чёрный 100 г", "4810000000994", 4.75);
    const Vorel::CheckLine result = model.setNewGoods(model.getEmpty(), made);
    QCOMPARE(model.getError(), QString());
    QCOMPARE(result.goods().id(), made.id());
    // The server holds the record under the new goods item's Id, with its name.
    QCOMPARE(storedRecord(m_session->server, "Goods", made.id()).value("Name").toString(), "Чай чёрный 100 г");
}

void TestModelCheckLines::setupForSetPrice_switchesTheColumns_data()
{
    QTest::addColumn<bool>("setPrice");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("shown");

    // Price 1.23456 x 2, initial price 0.987.
    QTest::newRow("set-price mode drops the quantity and shows the initial price")
        << true << QStringList {"№", "Наименование", "Штрихкод", "Цена розн.", "Цена исходн."}
        << QStringList {"1", "Молоко", "4810000000017", "1.2346", "0.99"};
    // Switched on first and then off: 2 x 1.23456 = 2.46912 shows as 2.47, and the quantity comes
    // back.
    QTest::newRow("switched off again, the six columns are back")
        << false << QStringList {"№", "Наименование", "Штрихкод", "Цена", "Сумма", "Колич."}
        << QStringList {"1", "Молоко", "4810000000017", "1.2346", "2.47", "2.000"};
}

void TestModelCheckLines::setupForSetPrice_switchesTheColumns()
{
    QFETCH(bool, setPrice);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, shown);

    LinesProbe model(nullptr);
    Vorel::CheckLine item = line(goods("Молоко", "4810000000017", 1.23456), 2);
    item.setDiscountSum(0.987);
    model.takeFromWhDocument(whDocument("Setprice", QString(), {item}));
    model.setPricePrecision(4);
    // For the switch-off row the model is put into set-price mode first, so both rows change modes
    // while the spies watch.
    if (!setPrice)
        model.setupForSetPrice(true);

    const int before = model.columnCount();
    QList<int> countsAtResetStart;
    // Records the column count at the moment modelAboutToBeReset arrives, before the switch takes
    // effect.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this,
        [&model, &countsAtResetStart] { countsAtResetStart << model.columnCount(); });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    model.setupForSetPrice(setPrice);

    // A view told that the reset begins still sees the columns it has.
    QCOMPARE(countsAtResetStart, QList<int>({before}));
    QCOMPARE(resets.count(), 1);
    // One headerDataChanged, horizontal, covering columns 0 to the new last column.
    QCOMPARE(headers.count(), 1);
    QCOMPARE(headers.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    QCOMPARE(headers.at(0).at(1).toInt(), 0);
    QCOMPARE(headers.at(0).at(2).toInt(), titles.size() - 1);

    QCOMPARE(model.columnCount(), titles.size());
    for (int column = 0; column < titles.size(); ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles.at(column));
    // One past the new last column there is no header, and the cell there reads as the marker
    // text.
    QVERIFY(!model.headerData(titles.size(), Qt::Horizontal).isValid());
    QCOMPARE(cells(model, 0), shown);
    QCOMPARE(model.data(model.cell(0, titles.size())).toString(), "--?--");

    // The shown columns look the same in both modes; a column not shown has no look.
    const QList<int> widths {40, 350, 120, 100, 100, 80};
    // Widths and bold match the normal layout column by column, so set-price mode only drops the
    // last column.
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(model.getColWidth(column), widths.at(column));
        QCOMPARE(model.getBoldOfColumn(column, 0), column >= 3);
    }
    QCOMPARE(model.getColWidth(titles.size()), 0);
    QVERIFY(!model.getAlignOfColumn(titles.size()).isValid());
}

void TestModelCheckLines::cloneGoodsFromWhDocument_copiesGoodsAtPricesToTheCentWithInitialPrices()
{
    ModelCheckLines model(nullptr);
    // The old line must vanish: cloning replaces the rows rather than adding to them.
    model.takeFromWhDocument(whDocument("Income", QString(), {line(goods("Старая строка", "4810000000999", 9), 1)}));

    Vorel::CheckLine milk = line(goods("Молоко", "4810000000017", 1.235), 40);
    // The source's own 0.98 is not carried over; the copy's initial price comes from the source
    // price, 1.235.
    milk.setDiscountSum(0.98);
    Vorel::Goods kefirGoods = goods("Кефир", "4810000000024", 2.15, "A-002");
    // The goods item's maximum markup of 30 must stay with the copied goods.
    kefirGoods.setMaximumMarkup(30);
    Vorel::CheckLine kefir = line(kefirGoods, 30);
    // 1.005 is 1.00499999... in binary: below half a cent, so down.
    kefir.setPrice(1.005);
    // Four decimals, 1.3549, which the copy rounds to 1.35.
    const Vorel::CheckLine bread = line(goods("Хлеб", "4810000000048", 1.3549), 10);
    // A line that came in without a price: nothing to start a retail price from.
    const Vorel::CheckLine salt = line(goods("Соль", "4810000000055", 0), 5);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    LogCapture log;
    model.cloneGoodsFromWhDocument(whDocument("Income", "x", {milk, kefir, bread, salt}));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 4);

    // Prices rounded to cents: 1.235 to 1.24, 1.005 to 1.00, 1.3549 to 1.35; salt stays 0.
    const QList<double> prices {1.24, 1.0, 1.35, 0};
    // The source's prices unrounded, as opening the saved copy would take them from its reference.
    const QList<double> initialPrices {1.235, 1.005, 1.3549, 0};
    const QStringList names {"Молоко", "Кефир", "Хлеб", "Соль"};
    // Each copy has quantity 0 and total 0, the same rounded price on the line and on its goods,
    // and the source's unrounded price as initial price.
    for (int row = 0; row < 4; ++row) {
        const Vorel::CheckLine copy = model.getItemByIdx(row);
        QCOMPARE(copy.goods().name(), names.at(row));
        QCOMPARE(copy.price(), prices.at(row));
        QCOMPARE(copy.goods().price(), prices.at(row));
        QCOMPARE(copy.quantity(), 0.0);
        QCOMPARE(copy.totalSum(), 0.0);
        QCOMPARE(copy.discountSum(), initialPrices.at(row));
        // One log line per appended row, numbered from 0, with the price as QString::number prints
        // it, e.g. 1.24.
        QVERIFY(log.contains(QStringLiteral("cloneGoodsFromWhDocument - appended line %1 goods [%2] price [%3]")
                                 .arg(QString::number(row), names.at(row), QString::number(prices.at(row)))));
    }
    QCOMPARE(model.getGoodsByIdx(1).id(), kefirGoods.id());
    QCOMPARE(model.getGoodsByIdx(1).vendorCode(), "A-002");
    QCOMPARE(model.getGoodsByIdx(1).maximumMarkup(), 30.0);
    // All quantities are 0, so the written document totals 0.
    QCOMPARE(model.setToWhDocument(Vorel::WhDocument()).totalSum(), 0.0);

    // Right after copying, before any save, every line with an initial price is priced; the one
    // without is named for what it lacks, not for its markups.
    answerMarkups(model, this, 30, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recalcPrices error:lines 4$"));
    QVERIFY(!model.recalcPrices());
    QCOMPARE(model.getError(), kNoInitialPrice + "4");
    // Each priced line equals calcPricesProcent of its initial price at 30 and 0.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model.getItemByIdx(row).price(), model.calcPricesProcent(initialPrices.at(row), 30, 0));
    // 1.235 x 1.3 = 1.6055 gives 1.61.
    QCOMPARE(model.getItemByIdx(0).price(), 1.61);
    QCOMPARE(model.getItemByIdx(3).price(), 0.0);

    // Copying from a document whose every line has a price leaves nothing to report.
    model.cloneGoodsFromWhDocument(whDocument("Income", "x", {milk, kefir, bread}));
    // The new copy also clears the earlier error, as the following check shows.
    QVERIFY(model.recalcPrices());
    QCOMPARE(model.getError(), QString());
}

void TestModelCheckLines::takeFromWhDocument_initialPricesFromTheReferencedDocument_data()
{
    QTest::addColumn<bool>("withServer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("referalId");
    QTest::addColumn<QStringList>("goodsIds");
    QTest::addColumn<QList<double>>("initialPrices");
    QTest::addColumn<int>("finds");

    // Own initial prices follow the line number: 0.5 + i x 0.1, so 0.5, 0.6, 0.7 and, for a fourth
    // line, 0.8.
    const QStringList same {kMilkId, kKefirId, kBreadId};
    const QList<double> own {0.5, 0.6, 0.7};

    // The referenced bread line is priced 0: that is no price, the saved one stays.
    QTest::newRow("the same goods take the referenced prices")
        << true << "Setprice" << kIncomeId << same << QList<double> {2.49, 2.15, 0.7} << 1;
    QTest::newRow("other goods in the second line keep their own price, the others are taken")
        << true << "Setprice" << kIncomeId << QStringList {kMilkId, kCurdId, kBreadId} << QList<double> {2.49, 0.6, 0.7}
        << 1;
    // The line counts must match exactly; one line fewer here than in the income leaves every
    // saved price.
    QTest::newRow("a referenced document with one line more changes nothing")
        << true << "Setprice" << kIncomeId << QStringList {kMilkId, kKefirId} << QList<double> {0.5, 0.6} << 1;
    QTest::newRow("a referenced document with one line fewer changes nothing")
        << true << "Setprice" << kIncomeId << QStringList {kMilkId, kKefirId, kBreadId, kCurdId}
        << QList<double> {0.5, 0.6, 0.7, 0.8} << 1;
    // One lookup is made (finds 1) for an Id the fixtures do not hold, and no error is set.
    QTest::newRow("a referenced document that is not there changes nothing, silently")
        << true << "Setprice"
        << "0b9f0e2c-0000-4000-8000-00000000dead" << same << own << 1;
    // With no reference Id there is no lookup at all.
    QTest::newRow("without a referenced document the server is not asked")
        << true << "Setprice" << QString() << same << own << 0;
    // Only the exact type "Setprice" triggers the lookup; "Income" and the lower-case "setprice"
    // do not.
    QTest::newRow("an income document is taken as it is") << true << "Income" << kIncomeId << same << own << 0;
    QTest::newRow("the kind is matched exactly") << true << "setprice" << kIncomeId << same << own << 0;
    // With no data access object there is no server to ask.
    QTest::newRow("a model without a server keeps the saved prices")
        << false << "Setprice" << kIncomeId << same << own << 0;
}

void TestModelCheckLines::takeFromWhDocument_initialPricesFromTheReferencedDocument()
{
    QFETCH(bool, withServer);
    QFETCH(QString, type);
    QFETCH(QString, referalId);
    QFETCH(QStringList, goodsIds);
    QFETCH(QList<double>, initialPrices);
    QFETCH(int, finds);

    QList<Vorel::CheckLine> lines;
    // Every line has price 9.99; the goods names are just the line numbers.
    for (int i = 0; i < goodsIds.size(); ++i)
        lines << setPriceLine(sampleGoods(goodsIds.at(i), QString::number(i), 9.99), 9.99, 0.5 + i * 0.1);

    // The data access object is passed only for rows that want a server.
    ModelCheckLines model(withServer ? &m_session->dao : nullptr);
    // Cleared before the call, so the find count below comes from this one takeFromWhDocument.
    m_session->server.clearRecords();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.takeFromWhDocument(whDocument(type, referalId, lines));

    QCOMPARE(resets.count(), 1);
    // Each lookup of the referenced document counts as one find action on the server.
    QCOMPARE(actionCount(m_session->server, "find"), finds);
    QCOMPARE(model.rowCount(), goodsIds.size());
    for (int row = 0; row < goodsIds.size(); ++row) {
        // Only the initial prices change; the retail price 9.99 stays on every line.
        QCOMPARE(model.getItemByIdx(row).discountSum(), initialPrices.at(row));
        QCOMPARE(model.getItemByIdx(row).price(), 9.99);
    }
    // No row sets an error, not even the one whose referenced document is absent.
    QCOMPARE(model.getError(), QString());
}

void TestModelCheckLines::calcPricesProcent_roundsAsStated_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("maximumMarkup");
    QTest::addColumn<double>("supplierMarkup");
    QTest::addColumn<double>("result");

    // As the rows state: the coefficient (100 + maximum)/(100 + supplier) is rounded to four
    // decimals, the product is cut to three and then rounded to cents; 125/110 = 1.13636 gives
    // 1.1364, and 10 x 1.1364 = 11.364 gives 11.36.
    QTest::newRow("125/110 is 1.1364, 11.364 cut, 11.36") << 10.0 << 25.0 << 10.0 << 11.36;
    // With the rounded coefficient, 1000 x 1.1364 = 1136.4; the exact ratio would give 1136.36.
    QTest::newRow("1000 takes the rounded coefficient: 1136.40, not 1136.36") << 1000.0 << 25.0 << 10.0 << 1136.4;
    // 1.99 x 1.3 = 2.587, cut to 2.587, rounded to 2.59.
    QTest::newRow("coefficient 1.3: 2.587 rounds up to 2.59") << 1.99 << 30.0 << 0.0 << 2.59;
    QTest::newRow("0.15 x 1.5 is held below 0.225, cut to 0.224: 0.22") << 0.15 << 50.0 << 0.0 << 0.22;
    QTest::newRow("0.1456 cut to 0.145, held below the half: 0.14") << 0.08 << 82.0 << 0.0 << 0.14;
    QTest::newRow("1.13 x 1.89 is 2.1357, cut to 2.135, held below the half: 2.13") << 1.13 << 89.0 << 0.0 << 2.13;
    QTest::newRow("4.25 x 1.9 is held below 8.075, cut to 8.074: 8.07") << 4.25 << 90.0 << 0.0 << 8.07;
    QTest::newRow("no markups keep the price") << 3.45 << 0.0 << 0.0 << 3.45;
    // A supplier's markup of -100 makes the divisor 0; below -100 it turns negative. Both give 0.
    QTest::newRow("a supplier's markup of -100 % gives 0, not infinity") << 10.0 << 25.0 << -100.0 << 0.0;
    QTest::newRow("a supplier's markup below -100 % gives 0, not a negative price") << 10.0 << 25.0 << -150.0 << 0.0;
    // A non-finite markup or price gives 0 rather than a non-finite price.
    QTest::newRow("an infinite markup gives 0") << 10.0 << qInf() << 0.0 << 0.0;
    QTest::newRow("a price that is no number gives 0") << qQNaN() << 25.0 << 0.0 << 0.0;
}

void TestModelCheckLines::calcPricesProcent_roundsAsStated()
{
    QFETCH(double, price);
    QFETCH(double, maximumMarkup);
    QFETCH(double, supplierMarkup);
    QFETCH(double, result);

    ModelCheckLines model(nullptr);
    QCOMPARE(model.calcPricesProcent(price, maximumMarkup, supplierMarkup), result);
}

void TestModelCheckLines::lineEditor_showsTheLineAndWritesItBack_data()
{
    QTest::addColumn<bool>("quantityEdited");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("totalSum");
    QTest::addColumn<double>("initialPrice");

    // Milk 2.3 x 2 in a warehouse document, costing 4.61 as typed, initial price 1.75; the form shows the
    // quantity at grams and the price at four decimals. Steps: "price=", "quantity=", "cost=", "initial="
    // (the initial price from the line again, no income price).
    // clang-format off
    QTest::newRow("nothing typed: the line comes back as it was")
        << true << QStringList {} << QStringList {"2.3000", "2.000", "4.61"} << 2.0 << 2.3 << 4.61 << 1.75;
    // Quantity 3 gives 3 x 2.3 = 6.90; the form shows the quantity text as typed, "3".
    QTest::newRow("a typed quantity gives the cost")
        << true << QStringList {"quantity=3"} << QStringList {"2.3000", "3", "6.90"} << 3.0 << 2.3 << 6.9 << 1.75;
    // A cost of 10 over quantity 3 sets the price to 3.3333 at four decimals, and the total stays
    // 10.
    QTest::newRow("a typed cost stays as typed, the price to four decimals")
        << true << QStringList {"quantity=3", "cost=10"} << QStringList {"3.3333", "3", "10"} << 3.0 << 3.3333 << 10.0 << 1.75;
    // The line's quantity 2 survives "abc", but the cost worked out from it, 0.00, is written as
    // the total.
    QTest::newRow("a quantity that is no number keeps the line's quantity, its worked-out cost 0 is written")
        << true << QStringList {"quantity=abc"} << QStringList {"2.3000", "abc", "0.00"} << 2.0 << 2.3 << 0.0 << 1.75;
    // With the quantity not editable, price 2.50 is written and the total recomputed, 2 x 2.5 =
    // 5.0, while the form still shows the stored 4.61.
    QTest::newRow("set price: the quantity and the cost are not the form's")
        << false << QStringList {"price=2.50"} << QStringList {"2.50", "2.000", "4.61"} << 2.0 << 2.5 << 5.0 << 1.75;
    // clang-format on
}

void TestModelCheckLines::lineEditor_showsTheLineAndWritesItBack()
{
    QFETCH(bool, quantityEdited);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, totalSum);
    QFETCH(double, initialPrice);

    ModelCheckLines model(nullptr);
    model.takeFromWhDocument(Vorel::WhDocument());
    model.setPricePrecision(4);
    const Vorel::CheckLine stored
        = typed(model, line(goods("Молоко", "4810000000017", 2.3), 2), {"TotalSum=4.61", "DiscountSum=1.75"});
    // The precision 4 and the quantityEdited flag come from the row data; the editor starts from
    // the stored line's values.
    GoodsLineEditor editor = model.setLineToEditor(GoodsLineEditor(4, quantityEdited, false, true), stored);
    // The editor gets the line's own initial price and price text, so no income price is wanted,
    // as the next check asserts.
    editor = editor.withInitialPrice(stored.discountSum(), model.getCheckLineParam(stored, "Price").toString());
    QVERIFY(!editor.incomePriceWanted());
    for (const QString &step : steps) {
        // The text after the first '='; steps other than price and quantity go to withCost.
        const QString text = step.section('=', 1);
        if (step.startsWith("price="))
            editor = editor.withPrice(text);
        else if (step.startsWith("quantity="))
            editor = editor.withQuantity(text);
        else
            editor = editor.withCost(text);
    }
    QCOMPARE((QStringList {editor.priceText(), editor.quantityText(), editor.costText()}), shown);

    // Written back onto the stored line, so the goods and initial price come from it unless the
    // editor changed them.
    const Vorel::CheckLine written = model.setEditorToLine(stored, editor);
    QCOMPARE(written.quantity(), quantity);
    QCOMPARE(written.price(), price);
    QCOMPARE(written.totalSum(), totalSum);
    QCOMPARE(written.discountSum(), initialPrice);
    QCOMPARE(written.goods().name(), QStringLiteral("Молоко"));
}

void TestModelCheckLines::lineEditor_markupsLoadedFromAndSavedToTheGoods_data()
{
    QTest::addColumn<QString>("maxMarkup");
    QTest::addColumn<QString>("supplierMarkup");
    QTest::addColumn<bool>("otherGoods");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("result");

    // The catalog holds 30 and 0 for the goods item; the set-price form shows "30" and "0".
    // clang-format off
    QTest::newRow("unchanged mark-ups save nothing")          << "30"   << "0"  << false << ""          << 0 << true;
    // Markups that differ from the loaded ones cause exactly one save of the goods item.
    QTest::newRow("changed ones go to the goods item")        << "25.5" << "10" << false << ""          << 1 << true;
    // The editor's markupGoodsId no longer matches the line's goods after setGoods, so nothing is
    // saved.
    QTest::newRow("the line holds other goods by now")        << "25.5" << "10" << true  << ""          << 0 << true;
    // A non-empty answer makes saveLineMarkups return false and becomes the model's error.
    QTest::newRow("a failed save is told")                    << "25.5" << "10" << false << "нет связи" << 1 << false;
    // clang-format on
}

void TestModelCheckLines::lineEditor_markupsLoadedFromAndSavedToTheGoods()
{
    QFETCH(QString, maxMarkup);
    QFETCH(QString, supplierMarkup);
    QFETCH(bool, otherGoods);
    QFETCH(QString, answer);
    QFETCH(int, saves);
    QFETCH(bool, result);

    ModelCheckLines model(nullptr);
    model.takeFromWhDocument(Vorel::WhDocument());
    answerMarkups(model, this, 30, 0);
    QList<Vorel::Goods> saved;
    connect(&model, &ModelCheckLines::sgnSaveGoods, this, [&](Vorel::Goods item) {
        saved << item;
        return answer;
    });
    const Vorel::CheckLine milk = typed(model, line(goods("Молоко", "4810000000017", 12), 0), {"DiscountSum=10"});
    // As the form takes them: the initial price first, which clears the mark-ups, then the goods item's ones.
    GoodsLineEditor editor = model.getLineEditor(model.getDocumentKind("Setprice")).withInitialPrice(10, QString());
    // Loading asks the catalog through sgnRefreshItemFromDb, which answerMarkups answers with 30
    // and 0.
    editor = model.loadLineMarkups(editor, milk);
    QCOMPARE(editor.maxMarkupText(), QStringLiteral("30"));
    QCOMPARE(editor.supplierMarkupText(), QStringLiteral("0"));
    // The editor remembers which goods item the markups belong to, so a later save can tell
    // whether the line still holds it.
    QCOMPARE(editor.markupGoodsId(), milk.goods().id());
    editor = editor.withMarkups(maxMarkup, supplierMarkup);

    // setGoods swaps in other goods, so their Id differs from the one the markups were loaded for.
    const Vorel::CheckLine confirmed = otherGoods ? model.setGoods(milk, goods("Кефир", "4810000000024", 2.15)) : milk;
    if (!result)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveLineMarkups error:нет связи"));
    // A failed save is also logged as a warning beginning "saveLineMarkups error:".
    QCOMPARE(model.saveLineMarkups(confirmed, editor), result);
    QCOMPARE(model.getError(), answer);
    QCOMPARE(saved.size(), saves);
    if (saves == 0)
        return;
    // The save carries the whole goods item, Id and name kept, with the new markups.
    QCOMPARE(saved.first().id(), milk.goods().id());
    QCOMPARE(saved.first().maximumMarkup(), 25.5);
    QCOMPARE(saved.first().supplierMarkup(), 10.0);
    QCOMPARE(saved.first().name(), QStringLiteral("Молоко"));
}

void TestModelCheckLines::lineEditor_unansweredCatalogLeavesTheMarkups()
{
    // Without a goods catalog there is nothing to load the mark-ups from or to save them to.
    ModelCheckLines model(nullptr);
    const Vorel::CheckLine milk = line(goods("Молоко", "4810000000017", 12), 0);
    // Unanswered, loading leaves the markup texts and goods Id empty.
    const GoodsLineEditor editor = model.loadLineMarkups(model.getLineEditor(model.getDocumentKind("Setprice")), milk);
    QCOMPARE(editor.maxMarkupText(), QString());
    QCOMPARE(editor.markupGoodsId(), QString());
    // Loaded markups are given by hand, then changed, so the editor has something to save.
    const GoodsLineEditor changed = editor.withLoadedMarkups(30, 0, milk.goods().id()).withMarkups("25", "0");
    QVERIFY(changed.markupsChanged());
    // With no slot connected, the save still reports success and sets no error.
    QVERIFY(model.saveLineMarkups(milk, changed));
    QCOMPARE(model.getError(), QString());
}

void TestModelCheckLines::recalcPrices_priceFromInitialPriceAndMarkups_data()
{
    QTest::addColumn<double>("initialPrice");
    QTest::addColumn<double>("maximumMarkup");
    QTest::addColumn<double>("supplierMarkup");
    QTest::addColumn<double>("price");

    // A price of 0 means the line is reported and keeps its price of 9.99.
    QTest::newRow("1.25/1.1 x 10 is 11.3636..., 11.36") << 10.0 << 25.0 << 10.0 << 11.36;
    // The line form's formula: the coefficient is rounded to 1.1364 first, so the form accepts the price.
    QTest::newRow("the rounded coefficient: 1000 gives 1136.40") << 1000.0 << 25.0 << 10.0 << 1136.4;
    // 1.99 x 1.3 = 2.587, cut to three decimals, rounded to 2.59.
    QTest::newRow("the 3-decimal cut: 1.99 at 30 % gives 2.59") << 1.99 << 30.0 << 0.0 << 2.59;
    // The coefficient 181.25/100 = 1.8125; 0.08 x 1.8125 = 0.145, held below the half in binary,
    // gives 0.14.
    QTest::newRow("0.145 a hair low in binary rounds down") << 0.08 << 81.25 << 0.0 << 0.14;
    QTest::newRow("8.075 a hair low in binary is cut to 8.074") << 4.25 << 90.0 << 0.0 << 8.07;
    // A maximum markup of 0 or less is a failure, even with a supplier's markup.
    QTest::newRow("a maximum markup of 0 is reported") << 10.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("a negative maximum markup is reported") << 10.0 << -10.0 << 0.0 << 0.0;
    // An initial price of 0 or below counts as none and is reported with its own message.
    QTest::newRow("no initial price is reported as such") << 0.0 << 25.0 << 10.0 << 0.0;
    QTest::newRow("a negative initial price is none") << -3.0 << 25.0 << 10.0 << 0.0;
    // Supplier markups at or below -100 % fail, and the total stays finite.
    QTest::newRow("a supplier's markup of -100 % is reported, no infinite price") << 10.0 << 25.0 << -100.0 << 0.0;
    QTest::newRow("a supplier's markup below -100 % is reported") << 10.0 << 25.0 << -150.0 << 0.0;
}

void TestModelCheckLines::recalcPrices_priceFromInitialPriceAndMarkups()
{
    QFETCH(double, initialPrice);
    QFETCH(double, maximumMarkup);
    QFETCH(double, supplierMarkup);
    QFETCH(double, price);

    // A quantity other than 0 shows that the initial price never comes off the line's total.
    Vorel::Goods item = goods("Молоко", "4810000000017", 9.99);
    // The line's copy of the goods item carries a markup of 5, which must be ignored in favour of
    // the catalog's answer.
    item.setMaximumMarkup(5);
    Vorel::CheckLine start = line(item, 2);
    start.setDiscountSum(initialPrice);
    ModelCheckLines model(nullptr);
    model.takeFromWhDocument(whDocument("Setprice", QString(), {start}));
    // The catalog's markups count, not those the line's copy of the goods item carries.
    QList<Vorel::Goods> asked;
    // Records every goods item the model asks about, then answers with the row's markups.
    connect(&model, &ModelCheckLines::sgnRefreshItemFromDb, this, [&](Vorel::Goods g) {
        asked << g;
        g.setMaximumMarkup(maximumMarkup);
        g.setSupplierMarkup(supplierMarkup);
        return g;
    });
    if (price == 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recalcPrices error:lines 1"));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // True only when every line was repriced.
    QCOMPARE(model.recalcPrices(), price > 0);
    // One reset per run, failed or not.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).id(), item.id());
    // The message depends on why the line failed: no initial price or bad markups.
    QCOMPARE(model.getError(), price > 0 ? QString() : (initialPrice > 0 ? kRecalcFailed : kNoInitialPrice) + "1");
    const Vorel::CheckLine result = model.getItemByIdx(0);
    // A failed line keeps its old price 9.99 on the line and on its goods.
    const double expected = price > 0 ? price : 9.99;
    QCOMPARE(result.price(), expected);
    QCOMPARE(result.goods().price(), expected);
    QVERIFY(qIsFinite(result.totalSum()));
    // Quantity 2 stays, so the total is the price times 2 to the cent, and the initial price never
    // comes off it.
    QCOMPARE(result.totalSum(), roundTo(expected * 2, 2));
    QCOMPARE(result.discountSum(), initialPrice);
}

void TestModelCheckLines::recalcPrices_namesEveryFailedLine()
{
    ModelCheckLines model(nullptr);
    QList<Vorel::CheckLine> lines;
    // Five lines, each with price 1, quantity 0 and initial price 10; the goods names are the
    // numbers 1 to 5.
    for (int n = 1; n <= 5; ++n)
        lines << setPriceLine(goods(QString::number(n), QStringLiteral("48100000000%1").arg(n), 1), 1, 10);
    model.takeFromWhDocument(whDocument("Setprice", QString(), lines));
    connect(&model, &ModelCheckLines::sgnRefreshItemFromDb, this, [](Vorel::Goods item) {
        item.setMaximumMarkup(item.name() == "2" || item.name() == "5" ? 0 : 30);
        return item;
    });

    // The logged list is joined by a bare comma, the message by ", ".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recalcPrices error:lines 2,5"));
    QVERIFY(!model.recalcPrices());
    QCOMPARE(model.getError(), kRecalcFailed + "2, 5");
    // Priced lines get 10 x 1.3 = 13; failed lines keep their price of 1.
    const QList<double> prices {13, 1, 13, 13, 1};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(model.getItemByIdx(row).price(), prices.at(row));

    // Unanswered, every goods item comes back without markups.
    ModelCheckLines unanswered(nullptr);
    // A second model with no slot connected, holding the first two lines only.
    unanswered.takeFromWhDocument(whDocument("Setprice", QString(), lines.mid(0, 2)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recalcPrices error:lines 1,2"));
    QVERIFY(!unanswered.recalcPrices());
    QCOMPARE(unanswered.getError(), kRecalcFailed + "1, 2");

    // Lines without an initial price are named apart from those whose markups fail.
    lines[2].setDiscountSum(0);
    model.takeFromWhDocument(whDocument("Setprice", QString(), lines));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recalcPrices error:lines 2,3,5"));
    QVERIFY(!model.recalcPrices());
    QCOMPARE(model.getError(), kNoInitialPrice + "3\n\n" + kRecalcFailed + "2, 5");

    // The error of the last run goes with the next one.
    model.takeFromWhDocument(Vorel::WhDocument());
    // An empty document has no line to fail, so the run succeeds and the earlier error is gone.
    QVERIFY(model.recalcPrices());
    QCOMPARE(model.getError(), QString());
}

void TestModelCheckLines::recalcPrices_withTheGoodsCatalog()
{
    ModelGoods catalog(&m_session->dao);
    catalog.loadData();
    QVERIFY(catalog.rowCount() > 0);
    ModelCheckLines model(&m_session->dao);
    // The real catalog answers the markup requests from the fixtures.
    connect(&model, &ModelCheckLines::sgnRefreshItemFromDb, &catalog, &ModelGoods::refreshItemFromDb);

    // A set-price document made from income "21", opened again.
    model.takeFromWhDocument(whDocument("Setprice", kIncomeId,
        {setPriceLine(sampleGoods(kMilkId, "Молоко 3,2% 1 л", 2.49), 2.49, 0),
            setPriceLine(sampleGoods(kKefirId, "Кефир 2,5% 0,9 л", 2.15), 2.15, 0),
            setPriceLine(sampleGoods(kBreadId, "Хлеб «Дарницкий» нарезной", 1.35), 1.35, 0)}));
    // The lines were saved with initial price 0; the 2.15 shown next comes from income kIncomeId
    // through the reference, and the barcode cell is empty because sampleGoods sets none.
    model.setupForSetPrice(true);
    QCOMPARE(cells(model, 1), QStringList({"2", "Кефир 2,5% 0,9 л", "", "2.15", "2.15"}));

    // The sample goods carry a maximum markup of 30 %; the income priced the bread at 0, so it has
    // no initial price, which the message names.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recalcPrices error:lines 3"));
    QVERIFY(!model.recalcPrices());
    QCOMPARE(model.getError(), kNoInitialPrice + "3");
    // 2.49 x 1.3 = 3.237 gives 3.24; the initial price stays 2.49.
    QCOMPARE(cells(model, 0).mid(3), QStringList({"3.24", "2.49"}));
    // 2.15 x 1.3 = 2.795 gives 2.80.
    QCOMPARE(cells(model, 1).mid(3), QStringList({"2.80", "2.15"}));
    // Bread had no initial price in the income, so its price 1.35 stays and its initial price
    // shows 0.00.
    QCOMPARE(cells(model, 2).mid(3), QStringList({"1.35", "0.00"}));

    // All quantities are 0, so the document total is 0.
    const Vorel::WhDocument saved = model.setToWhDocument(whDocument("Setprice", kIncomeId, {}));
    QCOMPARE(saved.totalSum(), 0.0);
    // The initial price is written to the short JSON as PrePrice, while the goods item carries the
    // new retail price 3.24.
    QCOMPARE(saved.lines().at(0).toShortJson().value("PrePrice").toDouble(), 2.49);
    QCOMPARE(saved.lines().at(0).goods().price(), 3.24);
}

void TestModelCheckLines::importEtn_fillsLinesAndDocumentFromTheCatalogs()
{
    ModelGoods catalog(&m_session->dao);
    catalog.loadData();
    ModelContractors contractors(&m_session->dao);
    contractors.loadData();
    ModelCheckLines model(&m_session->dao);
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, &catalog, &ModelGoods::findGoodsByBarcode);
    connect(&model, &ModelCheckLines::sgnGetOrCreateContractorByName, &contractors,
        &ModelContractors::getOrCreateContractorByName);
    // The old line must be replaced by the waybill's lines.
    model.takeFromWhDocument(whDocument("Income", QString(), {line(goods("Старая строка", "4810000000999", 9), 1)}));
    // Precision 4 shows the derived prices to four decimals in the cells below.
    model.setPricePrecision(4);

    const Vorel::WhDocument item = incomeDocument();
    // Cleared so the save count below covers this import alone.
    m_session->server.clearRecords();
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    LogCapture log;
    // Passed as a file URL string, unlike the plain paths used elsewhere, which must work as well.
    QVERIFY(model.importEtn(item, QUrl::fromLocalFile(waybill("waybill-utf8.xml")).toString()));
    QCOMPARE(model.getError(), QString());
    // One reset pair for the whole import, not one per line.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(resets.count(), 1);

    // The price is the cost over the quantity to 4 decimals; the line's total is the waybill's cost.
    QCOMPARE(model.rowCount(), 4);
    // 59.76 / 24 = 2.49.
    QCOMPARE(
        cells(model, 0), QStringList({"1", "Молоко питьевое 3,2% 1 л", "4810000000017", "2.4900", "59.76", "24.000"}));
    // 30.86 / 12.345 = 2.49979..., shown as 2.4998.
    QCOMPARE(cells(model, 1), QStringList({"2", "Сахар-песок весовой", "2000000000015", "2.4998", "30.86", "12.345"}));
    QCOMPARE(
        cells(model, 2), QStringList({"3", "Сигареты «Полесье» 20 шт", "4810000000901", "2.5000", "25.00", "10.000"}));
    // 10 / 3 = 3.3333; the line still costs exactly 10.00.
    QCOMPARE(cells(model, 3), QStringList({"4", "Молоко 2.5% 1л", "4810000000918", "3.3333", "10.00", "3.000"}));
    const QList<double> totals {59.76, 30.86, 25, 10};
    for (int row = 0; row < 4; ++row)
        QCOMPARE(model.getItemByIdx(row).totalSum(), totals.at(row));

    // Known goods keep their catalog Id and what the waybill does not say; the waybill's texts replace the rest.
    const Vorel::Goods catalogMilk = catalog.getItemById(kMilkId);
    // Ensures the catalog markup is non-zero, so the equality below shows it was kept and is not
    // two zeros.
    QVERIFY(catalogMilk.maximumMarkup() > 0);
    const Vorel::Goods milk = model.getGoodsByIdx(0);
    QCOMPARE(milk.id(), kMilkId);
    QCOMPARE(milk.maximumMarkup(), catalogMilk.maximumMarkup());
    QCOMPARE(milk.salesGroup(), catalogMilk.salesGroup());
    const Vorel::Goods sugar = model.getGoodsByIdx(1);
    QCOMPARE(sugar.id(), kSugarId);

    // Per-row values expected from the waybill; only the cigarettes line has mark type 1.
    const QStringList vendorCodes {"A-001", "МК-15", "A-101", "5"};
    const QStringList measures {"шт.", "кг", "шт.", "шт."};
    const QStringList countries {"Беларусь", "Беларусь", "Россия", "Беларусь"};
    const QList<double> prices {2.49, 2.4998, 2.5, 3.3333};
    const QList<double> vatRates {0.1, 0.2, 0.2, 0.1};
    const QList<int> markTypes {0, 0, 1, 0};
    for (int row = 0; row < 4; ++row) {
        const Vorel::Goods imported = model.getGoodsByIdx(row);
        QCOMPARE(imported.vendorCode(), vendorCodes.at(row));
        QCOMPARE(imported.measure(), measures.at(row));
        QCOMPARE(imported.country(), countries.at(row));
        QCOMPARE(imported.price(), prices.at(row));
        QCOMPARE(model.getItemByIdx(row).price(), prices.at(row));
        QCOMPARE(imported.vatRate(), vatRates.at(row));
        QCOMPARE(imported.markType(), markTypes.at(row));
    }
    // New goods: an Id of their own and the GTIN as barcode.
    const Vorel::Goods cigarettes = model.getGoodsByIdx(2);
    const Vorel::Goods newMilk = model.getGoodsByIdx(3);
    QVERIFY(!cigarettes.id().isEmpty());
    QVERIFY(cigarettes.id() != newMilk.id());
    // New goods are not in the catalog: the import itself saves none of them.
    QCOMPARE(catalog.getIndexOf(cigarettes.id()), -1);
    QCOMPARE(catalog.getIndexOf(newMilk.id()), -1);
    QCOMPARE(cigarettes.barcode(), "4810000000901");

    // The document given, with the waybill's date, number, shipper and lines; the form adds up the total.
    const Vorel::WhDocument document = model.getInstanceStaticInternal();
    // The document passed in keeps its Id, type and storage.
    QCOMPARE(document.id(), item.id());
    QCOMPARE(document.type(), "Income");
    QCOMPARE(document.storage().name(), "Склад №1");
    QCOMPARE(document.position(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(document.number(), "АБ 0012345");
    QCOMPARE(document.contractor().id(), kDairyContractorId);
    QCOMPARE(document.contractor().name(), "ООО «Молочный край»");
    QCOMPARE(document.lines().size(), 4);
    QCOMPARE(document.lines().at(1).quantity(), 12.345);
    QCOMPARE(document.lines().at(1).goods().id(), kSugarId);
    // The imported document's own total is 0; setToWhDocument adds the lines, 59.76 + 30.86 + 25 +
    // 10 = 125.62.
    QCOMPARE(document.totalSum(), 0.0);
    QCOMPARE(model.setToWhDocument(document).totalSum(), 125.62);

    // The supplier was known and goods are saved by the form: nothing reached the server.
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    // The import logs the line count, one line per waybill line, and its end.
    QVERIFY(log.contains("Total 4 items in DespatchAdviceLogisticUnitLineItem list, now processing"));
    QVERIFY(log.contains("Line 2) gtin:2000000000015 name [Сахар-песок весовой]"));
    QVERIFY(log.contains("processing done"));
}

void TestModelCheckLines::importEtn_newShipperCreatedOnlyByAFileThatPassed()
{
    const QString shipper = QStringLiteral("ЗАО «Северный склад»");
    ModelGoods catalog(&m_session->dao);
    catalog.loadData();
    ModelContractors contractors(&m_session->dao);
    contractors.loadData();
    ModelCheckLines model(&m_session->dao);
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, &catalog, &ModelGoods::findGoodsByBarcode);
    connect(&model, &ModelCheckLines::sgnGetOrCreateContractorByName, &contractors,
        &ModelContractors::getOrCreateContractorByName);

    // A sound header without its line list: refused after the shipper was read, before it was asked for.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString broken = dir.filePath("no-lines.xml");
    // The tag name without '<' matches both the opening and the closing tag, so the file stays
    // well formed and only the line list is missing.
    QVERIFY(writeBytes(broken,
        QString::fromUtf8(waybillBytes("waybill-blrdln-270.xml"))
            .replace("DespatchAdviceLogisticUnitLineItem>", "Items>")
            .toUtf8()));
    m_session->server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("importEtn error:"));
    // Refused: the error is set, and no contractor was saved.
    QVERIFY(!model.importEtn(incomeDocument(), broken));
    QCOMPARE(model.getError(), "Не найден список товаров в накладной");
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(storedContractors(m_session->server, shipper), 0);

    // The unchanged file passes, so the new shipper is now stored once.
    QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-blrdln-270.xml")));
    QCOMPARE(storedContractors(m_session->server, shipper), 1);
    const Vorel::WhDocument document = model.getInstanceStaticInternal();
    const QJsonObject stored = storedRecord(m_session->server, "Contractor", document.contractor().id());
    QCOMPARE(stored.value("Name").toString(), shipper);
    // The shipper's address and registration number from the waybill are stored with it.
    QCOMPARE(stored.value("Addr").toString(), "г. Витебск, ул. Складская, 7");
    QCOMPARE(stored.value("Unp").toString(), "291234567");
    QCOMPARE(document.number(), "ВГ 0000777");
    QCOMPARE(document.position(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.getGoodsByIdx(0).id(), kBuckwheatId);
    QCOMPARE(model.getGoodsByIdx(1).measure(), "л");
    QCOMPARE(model.getGoodsByIdx(1).vendorCode(), "СС-925");
    // 1500 bags for 44.99: priced 0.03 each, which makes 45.00, yet the line costs what the waybill says.
    QCOMPARE(cells(model, 2).mid(3), QStringList({"0.03", "45.00", "1500.000"}));
    // The line total is the waybill's 44.99, not the 1500 x 0.03 = 45.00 shown in the sum column.
    QCOMPARE(model.getItemByIdx(2).totalSum(), 44.99);
    // Lines are added from their stored totals, so 44.99 counts, not 45.00.
    QCOMPARE(model.setToWhDocument(document).totalSum(), 93.43);

    // Imported again, the supplier is found, not made twice.
    QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-blrdln-270.xml")));
    QCOMPARE(storedContractors(m_session->server, shipper), 1);
    QCOMPARE(model.getInstanceStaticInternal().contractor().id(), document.contractor().id());
}

void TestModelCheckLines::importEtn_exactBarcodeBeforeAPartOfOne()
{
    // A server of its own: the decoy below must not reach the other tests.
    ServerSession session;
    // Its own server, so the decoy saved below cannot reach the shared one.
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelGoods catalog(&session.dao);
    // The decoy's barcode holds milk's 4810000000017 as a part, after a leading 9.
    Vorel::Goods decoy = goods("Аааа молоко-приманка", "94810000000017", 1);
    // A fresh Id replaces the barcode-based one from the goods() helper.
    decoy.newId();
    QVERIFY2(catalog.saveItem(QVariant::fromValue(decoy)), qPrintable(catalog.getLastError()));
    catalog.loadData();
    // The decoy comes first, so a search by part alone would take it.
    QVERIFY(catalog.getIndexOf(decoy.id()) >= 0);
    // Saved and reloaded, the decoy sorts before milk.
    QVERIFY(catalog.getIndexOf(decoy.id()) < catalog.getIndexOf(kMilkId));

    ModelCheckLines model(&session.dao);
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, &catalog, &ModelGoods::findGoodsByBarcode);
    // The sugar line's GTIN turned into a part of a barcode that no goods item has whole: of the long
    // loaf's, then of the sugar's own. Either is a new article under the GTIN, never the one holding it.
    for (const QString &gtin : {QStringLiteral("481000000005"), QStringLiteral("20000000")}) {
        // A fresh directory per GTIN, removed at the end of each loop pass.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("partial.xml");
        // Only the sugar line's GTIN is replaced, so milk still arrives with its exact barcode.
        QVERIFY(writeBytes(path,
            QString::fromUtf8(waybillBytes("waybill-utf8.xml"))
                .replace("<LineItemID>2000000000015<", "<LineItemID>" + gtin + "<")
                .toUtf8()));
        QVERIFY(model.importEtn(incomeDocument(), path));
        // Milk is still found by its exact barcode, despite the decoy before it.
        QCOMPARE(model.getGoodsByIdx(0).id(), kMilkId);
        QCOMPARE(model.getGoodsByIdx(0).barcode(), "4810000000017");
        const Vorel::Goods line = model.getGoodsByIdx(1);
        // The new goods item takes the partial GTIN as its barcode and gets an Id unknown to the
        // catalog.
        QCOMPARE(line.barcode(), gtin);
        QVERIFY(!line.id().isEmpty());
        QCOMPARE(catalog.getIndexOf(line.id()), -1);
        QCOMPARE(line.vendorCode(), QStringLiteral("МК-15"));
    }
    // The catalog's own findGoodsByBarcode does accept a part, returning sugar for "20000000", so
    // refusing partial matches is the import's rule.
    QCOMPARE(catalog.findGoodsByBarcode("20000000").id(), kSugarId);
}

void TestModelCheckLines::importEtn_skippedLinesLeaveAWarningEach()
{
    ModelGoods catalog(&m_session->dao);
    catalog.loadData();
    ModelCheckLines model(&m_session->dao);
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, &catalog, &ModelGoods::findGoodsByBarcode);
    // One warning per bad line, in order: a line of another kind, an empty GTIN, an empty name,
    // zero, non-numeric and infinite quantities, and a zero cost; empty values leave a double
    // space.
    const QStringList warnings {
        "Line 1 is type of CONT - skip",
        "Line 2 gtin error  - skip",
        "Line 3 4810000000031 name error  - skip",
        "Line 4 4810000000048 quant error 0 - skip",
        "Line 5 4810000000055 quant error abc - skip",
        "Line 6 4810000000079 quant error inf - skip",
        "Line 7 4810000000086 cost error 0 - skip",
    };
    // Each warning text is escaped and anchored at its end, so it matches literally.
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning) + "$"));

    // Skipped lines do not refuse the import; the kefir line remains.
    QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-bad-lines.xml")));
    QCOMPARE(model.rowCount(), 1);
    const Vorel::CheckLine kefir = model.getItemByIdx(0);
    // Kefir is matched to the catalog by its barcode.
    QCOMPARE(kefir.goods().id(), kKefirId);
    // The waybill gives no codes: the catalog's "A-002" goes too. An unknown unit code keeps the catalog's unit.
    QCOMPARE(kefir.goods().vendorCode(), QString());
    QCOMPARE(kefir.goods().measure(), catalog.getItemById(kKefirId).measure());
    QCOMPARE(kefir.goods().country(), QString());
    QCOMPARE(kefir.goods().vatRate(), 0.0);
    // The quantity 2.001 and cost 4.30 give the price 4.30 / 2.001 = 2.14893..., kept as 2.1489.
    QCOMPARE(kefir.quantity(), 2.001);
    QCOMPARE(kefir.price(), 2.1489);
    QCOMPARE(kefir.totalSum(), 4.3);

    // With its last line spoilt too, every line is skipped: still an import, of no lines.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("all-bad.xml");
    // The one good line gets a negative cost, so every line is now skipped.
    QVERIFY(writeBytes(path,
        QString::fromUtf8(waybillBytes("waybill-bad-lines.xml"))
            .replace("<LineItemAmount>4.30<", "<LineItemAmount>-4.30<")
            .toUtf8()));
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning) + "$"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Line 8 4810000000024 cost error -4.30 - skip$"));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Still a successful import, with one reset and zero rows.
    QVERIFY(model.importEtn(incomeDocument(), path));
    QCOMPARE(model.getError(), QString());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.count(), 1);
    // The document header is still taken from the waybill.
    QCOMPARE(model.getInstanceStaticInternal().number(), "ДЕ 0000042");
    QVERIFY(model.getInstanceStaticInternal().lines().isEmpty());
}

void TestModelCheckLines::importEtn_unansweredRequestsGiveNewGoods()
{
    // No server and no connected slots: every catalog request goes unanswered.
    ModelCheckLines model(nullptr);
    QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-utf8.xml")));
    QCOMPARE(model.rowCount(), 4);
    const QStringList gtins {"4810000000017", "2000000000015", "4810000000901", "4810000000918"};
    QSet<QString> ids;
    for (int row = 0; row < 4; ++row) {
        const Vorel::Goods imported = model.getGoodsByIdx(row);
        QCOMPARE(imported.barcode(), gtins.at(row));
        QVERIFY(!imported.id().isEmpty());
        ids.insert(imported.id());
    }
    // Four distinct new Ids, none of them the catalog milk's, with each GTIN as barcode.
    QCOMPARE(ids.size(), 4);
    QVERIFY(!ids.contains(kMilkId));
    // The unanswered contractor request leaves the document's contractor without a name.
    QVERIFY(model.getInstanceStaticInternal().contractor().name().isEmpty());
}

void TestModelCheckLines::importEtn_externalEntityContentNeverArrives()
{
    ModelCheckLines model(nullptr);
    QStringList asked;
    // Records the name, address and registration number the import asks the contractor slot for.
    connect(&model, &ModelCheckLines::sgnGetOrCreateContractorByName, this,
        [&asked](QString name, QString address, QString unp) {
            asked << name << address << unp;
            return Vorel::Contractor();
        });

    QVERIFY(model.importEtn(incomeDocument(), waybill("external-entity.xml")));
    QFile secretFile(waybill("external-entity-secret.txt"));
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    const QString secret = QString::fromUtf8(secretFile.readAll()).trimmed();
    // Guards against an empty secret, which any text would trivially contain.
    QVERIFY(!secret.isEmpty());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.getGoodsByIdx(0).name(), "Чай чёрный");
    // Address and registration number reach the slot empty: the entity's file content was not
    // expanded into them.
    QCOMPARE(asked, QStringList({"ООО «Любопытный»", "", ""}));
    // Nor does the content appear anywhere in the imported line's JSON.
    QVERIFY(!QJsonDocument(model.getItemByIdx(0).toJson(false)).toJson().contains(secret.toUtf8()));
}

void TestModelCheckLines::importEtn_refusedFileChangesNothing_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("padTo");
    QTest::addColumn<QString>("error");

    const QString sound = QStringLiteral("waybill-utf8.xml");
    // Each row edits a copy of a sound waybill by one text replacement, or pads it, and names the
    // error the refusal must set.
    QTest::newRow("a root of another message kind")
        << sound << "BLRWBL"
        << "BLRAPN" << qint64(0) << "Корневой элемент XML не соответствует ТН/ТТН типам накладных";
    // "DeliveryNote>" matches both the opening and the closing tag, so the element is renamed and
    // the file stays well formed.
    QTest::newRow("no DeliveryNote") << sound << "DeliveryNote>"
                                     << "Note>" << qint64(0) << "Не найдены характеристики докуемнта";
    // Any type other than 700 is refused with the same message.
    QTest::newRow("type 701") << sound << "<DeliveryNoteType>700<"
                              << "<DeliveryNoteType>701<" << qint64(0)
                              << "Документ не является ЭТН (тип не соответствует '700')";
    // Removing the type element altogether gives the same message as a wrong type.
    QTest::newRow("no type") << sound << "<DeliveryNoteType>700</DeliveryNoteType>"
                             << "" << qint64(0) << "Документ не является ЭТН (тип не соответствует '700')";
    // A date that does not exist is refused just like one in another form.
    QTest::newRow("30 February") << sound << "20240305"
                                 << "20240230" << qint64(0) << "Дата документа не является корректной";
    QTest::newRow("a date in another form") << sound << "20240305"
                                            << "05.03.2024" << qint64(0) << "Дата документа не является корректной";
    // A number made of blanks only is not accepted.
    QTest::newRow("a number of blanks only") << sound << "АБ 0012345"
                                             << "  " << qint64(0) << "Номер документа не является корректным";
    QTest::newRow("no shipper") << sound << "Shipper>"
                                << "Sender>" << qint64(0) << "Информация о поставщике не является корректным";
    // With the shipper's name removed, the receiver's name is not taken in its place.
    QTest::newRow("a shipper without a name, though the receiver has one")
        << sound << "<Name>ООО «Молочный край»</Name>"
        << "" << qint64(0) << "Не найдено название поставщика";
    // The line list is checked before the shipper is requested, so no contractor is asked for or
    // created.
    QTest::newRow("no line list, so the shipper is never asked for")
        << sound << "DespatchAdviceLogisticUnitLineItem>"
        << "Items>" << qint64(0) << "Не найден список товаров в накладной";
    // Removing the closing tag leaves the XML unparsable.
    QTest::newRow("cut off before its end") << sound << "</DeliveryNote>"
                                            << "" << qint64(0) << kLoadFailed;
    QTest::newRow("not XML") << "not-xml.xml"
                             << ""
                             << "" << qint64(0) << kLoadFailed;
    // A file of nested entity expansions is refused as unloadable.
    QTest::newRow("billion laughs") << "billion-laughs.xml"
                                    << ""
                                    << "" << qint64(0) << kLoadFailed;
    // A sound waybill padded with spaces to one byte past the reader's size cap.
    QTest::newRow("a sound waybill padded past the size cap") << sound << ""
                                                              << "" << WaybillReader::kMaxFileBytes + 1 << kLoadFailed;
    // The message for a missing file names its full path.
    QTest::newRow("a missing file")
        << "no-such-waybill.xml"
        << ""
        << "" << qint64(0)
        << QStringLiteral("Ошибка открытия файла %1: файл не найден").arg(waybill("no-such-waybill.xml"));
}

void TestModelCheckLines::importEtn_refusedFileChangesNothing()
{
    QFETCH(QString, source);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, padTo);
    QFETCH(QString, error);

    ModelCheckLines model(nullptr);
    // Count the catalog requests so a refusal can be shown to ask nothing.
    int goodsAsked = 0;
    int contractorsAsked = 0;
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, this, [&goodsAsked](QString) {
        ++goodsAsked;
        return Vorel::Goods();
    });
    connect(&model, &ModelCheckLines::sgnGetOrCreateContractorByName, this,
        [&contractorsAsked](QString name, QString, QString) {
            ++contractorsAsked;
            Vorel::Contractor contractor;
            contractor.setName(name);
            return contractor;
        });
    // An earlier import filled the internal document; the form then went on with lines of its own.
    QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-utf8.xml")));
    // The rows now differ from what the import left in the internal document, so the checks show
    // neither is touched.
    model.takeFromWhDocument(whDocument("Income", QString(), {line(goods("Молоко", "4810000000017", 2.49), 3)}));
    // Snapshots of the rows and of the internal document to compare after the refusal.
    const QJsonArray linesBefore = linesJson(model);
    const QJsonObject documentBefore = model.getInstanceStaticInternal().toJson(false);
    // Counts from the earlier import are dropped; only requests by the refused import would count.
    goodsAsked = 0;
    contractorsAsked = 0;

    QString path = waybill(source);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only an existing source is copied and edited; a missing one is passed as its own path.
    if (QFile::exists(path)) {
        QByteArray data = waybillBytes(source);
        if (!from.isEmpty()) {
            const QString text = QString::fromUtf8(data);
            // Fails if the replacement text is not found, so every row really changes the file.
            QVERIFY2(text.contains(from), qPrintable(from));
            data = QString(text).replace(from, to).toUtf8();
        }
        // Pads with spaces only when padTo exceeds the file's size.
        if (padTo > data.size())
            data.append(QByteArray(padTo - data.size(), ' '));
        path = dir.filePath("waybill.xml");
        QVERIFY(writeBytes(path, data));
    }

    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The refusal logs one warning beginning "importEtn error:".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("importEtn error:"));
    QVERIFY(!model.importEtn(incomeDocument(), path));
    QCOMPARE(model.getError(), error);
    // Rows and internal document are unchanged, compared as JSON.
    QCOMPARE(linesJson(model), linesBefore);
    QCOMPARE(model.getInstanceStaticInternal().toJson(false), documentBefore);
    // No reset began, so views saw nothing change.
    QCOMPARE(aboutToReset.count(), 0);
    QCOMPARE(resets.count(), 0);
    // The refusal came before any request to the goods or contractor catalogs.
    QCOMPARE(goodsAsked, 0);
    QCOMPARE(contractorsAsked, 0);

    // The error of a refused file goes with the next import that succeeds.
    QVERIFY(model.importEtn(incomeDocument(), waybill("waybill-utf8.xml")));
    QCOMPARE(model.getError(), QString());
}

QTEST_GUILESS_MAIN(TestModelCheckLines)

#include "tst_modelchecklines.moc"
