#include "ModelCheckLines.h"

#include "LogCapture.h"
#include "ModelGoods.h"
#include "ServerSession.h"

#include <QColor>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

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
    check.recalcTotals();
    return check;
}

/** Applies "Name=value" edits in order, as a line form types them. */
Vorel::CheckLine typed(ModelCheckLines &model, Vorel::CheckLine item, const QStringList &edits)
{
    for (const QString &edit : edits) {
        const QStringList parts = edit.split('=');
        item = model.setCheckLineParam(item, parts.at(0), parts.at(1));
    }
    return item;
}

QStringList cells(const QAbstractItemModel &model, int row)
{
    QStringList result;
    for (int column = 0; column < model.columnCount(); ++column)
        result << model.data(model.index(row, column)).toString();
    return result;
}

/** Reaches cells outside the columns, which index() refuses to make. */
class LinesProbe : public ModelCheckLines
{
public:
    using ModelCheckLines::ModelCheckLines;
    QModelIndex cell(int row, int column) const { return createIndex(row, column); }
};

} // namespace

class TestModelCheckLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void headerData_titlesForDisplayRoleOnly();
    void columns_looksOfEachColumn();
    void data_emptyModelShowsNothing();
    void data_cellsOfPreCheckLines();
    void data_pricePrecisionRoundsHalvesUp_data();
    void data_pricePrecisionRoundsHalvesUp();
    void setCheckLineParam_preCheckEditsInAnyOrder_data();
    void setCheckLineParam_preCheckEditsInAnyOrder();
    void setCheckLineParam_warehouseInitialPriceKeepsCost_data();
    void setCheckLineParam_warehouseInitialPriceKeepsCost();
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
    void getGoodsByBarcode_exactOrPartialFromTheGoodsCatalog_data();
    void getGoodsByBarcode_exactOrPartialFromTheGoodsCatalog();
    void getGoodsByBarcode_unansweredGivesEmptyGoods();

private:
    std::unique_ptr<ServerSession> m_session;
};

void TestModelCheckLines::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
}

void TestModelCheckLines::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelCheckLines::headerData_titlesForDisplayRoleOnly()
{
    ModelCheckLines model(nullptr);
    QCOMPARE(model.columnCount(), 6);
    const QStringList titles {"№", "Наименование", "Штрихкод", "Цена", "Сумма", "Колич."};
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles.at(column));
        QCOMPARE(model.headerData(column, Qt::Vertical).toString(), titles.at(column));
        QVERIFY(!model.headerData(column, Qt::Horizontal, Qt::EditRole).isValid());
    }
    QVERIFY(!model.headerData(6, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
}

void TestModelCheckLines::columns_looksOfEachColumn()
{
    ModelCheckLines model(nullptr);
    const QList<int> widths {40, 350, 120, 100, 100, 80};
    const QList<int> aligns {132, 1, 1, 2, 2, 2};
    const QList<bool> bold {false, false, false, true, true, true};
    const QColor teal(0x06, 0x5d, 0x6f);
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(model.getColWidth(column), widths.at(column));
        QCOMPARE(model.getAlignOfColumn(column).toInt(), aligns.at(column));
        QCOMPARE(model.getBoldOfColumn(column, 7), bold.at(column));
        QCOMPARE(model.getColorOfColumn(column, 7).value<QColor>(), column < 3 ? QColor("black") : teal);
    }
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
    QCOMPARE(model.findNext("молоко", -1), -1);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void TestModelCheckLines::data_cellsOfPreCheckLines()
{
    LinesProbe model(nullptr);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.takeFromPredCheck(twoLinePredCheck());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 0)).userType(), QMetaType::Int);
    QCOMPARE(cells(model, 0), QStringList({"1", "Молоко 3,2% 1 л", "4810000000017", "2.49", "2.49", "1.000"}));
    // 2.6 x 0.95 = 2.47, the price times the quantity rounded as money.
    QCOMPARE(cells(model, 1), QStringList({"2", "Сахар весовой", "2000000000015", "2.60", "2.47", "0.950"}));
    QCOMPARE(model.data(model.index(0, 3), Qt::EditRole).toString(), "2.49");
    QVERIFY(!model.data(model.cell(2, 0)).isValid());
    QVERIFY(!model.data(model.cell(-1, 0)).isValid());
    QCOMPARE(model.data(model.cell(0, 6)).toString(), "--?--");
    QCOMPARE(model.data(model.cell(1, 40)).toString(), "--?--");
}

void TestModelCheckLines::data_pricePrecisionRoundsHalvesUp_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");

    QTest::newRow("four decimals keep a price of four decimals") << 4 << 1.23456 << "1.2346";
    QTest::newRow("two decimals round the fourth decimal away") << 2 << 1.23456 << "1.23";
    QTest::newRow("two decimals round a half cent up") << 2 << 0.125 << "0.13";
    QTest::newRow("two decimals round 2.675 up, not to even") << 2 << 2.675 << "2.68";
}

void TestModelCheckLines::data_pricePrecisionRoundsHalvesUp()
{
    QFETCH(int, precision);
    QFETCH(double, price);
    QFETCH(QString, shown);

    ModelCheckLines model(nullptr);
    model.setPricePrecision(precision);
    Vorel::CheckLine item = model.setCheckLineParam(model.getEmpty(), "Price", price);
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
    QTest::newRow("discount, quantity, then price")
        << QStringList {"DiscountSum=0.5", "Quantity=1.257", "Price=2.49"} << "2.49" << 1.257 << "2.63" << 0.5;
    QTest::newRow("quantity, discount, then price")
        << QStringList {"Quantity=1.257", "DiscountSum=0.5", "Price=2.49"} << "2.49" << 1.257 << "2.63" << 0.5;
    QTest::newRow("discount typed with a third decimal is money of two")
        << QStringList {"Price=2.49", "Quantity=1.257", "DiscountSum=0.495"} << "2.49" << 1.257 << "2.63" << 0.5;
    QTest::newRow("a sum typed last is kept as typed")
        << QStringList {"Price=2.49", "Quantity=2", "TotalSum=4.5"} << "2.49" << 2.0 << "4.50" << 0.0;
    QTest::newRow("a price typed after the sum recalculates it")
        << QStringList {"TotalSum=4.5", "Quantity=2", "Price=2.49"} << "2.49" << 2.0 << "4.98" << 0.0;
    QTest::newRow("a sum typed after the discount is kept as typed")
        << QStringList {"Price=2.49", "Quantity=2", "DiscountSum=1", "TotalSum=4"} << "2.49" << 2.0 << "4.00" << 1.0;
    QTest::newRow("price of four decimals times grams rounds once, half up")
        << QStringList {"Quantity=0.5", "Price=1.2345"} << "1.23" << 0.5 << "0.62" << 0.0;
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
    QCOMPARE(model.setToPredCheck(Vorel::PredCheck()).totalSum(), roundTo(2 * totalSum.toDouble(), 2));
}

void TestModelCheckLines::setCheckLineParam_warehouseInitialPriceKeepsCost_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("totalSum");
    QTest::addColumn<double>("initialPrice");

    QTest::newRow("quantity, price, cost, then initial price, as the line form types them")
        << QStringList {"Quantity=3", "Price=1.1234", "TotalSum=3.37", "DiscountSum=0.98765"} << "3.37" << 0.9877;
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
    model.takeFromWhDocument(Vorel::WhDocument());
    model.setPricePrecision(4);
    const Vorel::CheckLine item = typed(model, model.getEmpty(), edits);
    QCOMPARE(model.getCheckLineParam(item, "Price").toString(), "1.1234");
    QCOMPARE(model.getCheckLineParam(item, "TotalSum").toString(), totalSum);
    QCOMPARE(model.getCheckLineParam(item, "DiscountSum").toDouble(), initialPrice);
}

void TestModelCheckLines::setCheckLineParam_roundsAsTheRecords()
{
    ModelCheckLines model(nullptr);
    const Vorel::CheckLine start
        = model.setCheckLineParam(model.setCheckLineParam(model.getEmpty(), "Price", 2), "Quantity", 3);

    const Vorel::CheckLine summed = model.setCheckLineParam(start, "TotalSum", 10.005);
    QCOMPARE(summed.totalSum(), 10.01);
    QCOMPARE(summed.price(), 2.0);
    QCOMPARE(summed.quantity(), 3.0);

    const Vorel::CheckLine weighed = model.setCheckLineParam(summed, "Quantity", "1.2345");
    QCOMPARE(weighed.quantity(), 1.235);
    QCOMPARE(weighed.totalSum(), 2.47);

    const Vorel::CheckLine unknown = model.setCheckLineParam(weighed, "quantity", 7);
    QCOMPARE(unknown.toJson(false), weighed.toJson(false));
    QVERIFY(!model.getCheckLineParam(weighed, "Measure").isValid());
}

void TestModelCheckLines::setCheckLineParam_goodsTextsKeepTheNumbers()
{
    ModelCheckLines model(nullptr);
    Vorel::CheckLine item = line(goods("Молоко", "4810000000017", 2.49), 2);
    item = model.setCheckLineParam(item, "TotalSum", 4.5);
    item = model.setCheckLineParam(item, "Name", "Молоко 2,5%");
    item = model.setCheckLineParam(item, "Barcode", "4810000000999");
    QCOMPARE(model.getCheckLineParam(item, "Name").toString(), "Молоко 2,5%");
    QCOMPARE(model.getCheckLineParam(item, "Barcode").toString(), "4810000000999");
    QCOMPARE(item.totalSum(), 4.5);
    QCOMPARE(item.price(), 2.49);
    QCOMPARE(model.getGoodsId(item), "id-4810000000017");
}

void TestModelCheckLines::setGoods_dropsDiscountBeforeTheTotal()
{
    ModelCheckLines model(nullptr);
    Vorel::CheckLine item = line(goods("Молоко", "4810000000017", 2.49), 2);
    item = model.setCheckLineParam(item, "DiscountSum", 5);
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
    model.setItemByIdx(-1, kefir);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.getItemByIdx(2).goods().name(), "Кефир");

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
    for (int i = 0; i < 8; ++i)
        QTest::ignoreMessage(QtWarningMsg, outOfRange);

    QVERIFY(model.getItemByIdx(2).goods().name().isEmpty());
    QCOMPARE(model.getItemByIdx(-1).quantity(), 0.0);
    QVERIFY(model.getGoodsByIdx(5).name().isEmpty());
    model.setItemByIdx(2, line(goods("Кефир", "4810000000024", 2.15), 1));
    model.deleteItem(2);
    model.deleteItem(-1);
    model.setGoodsIdByIdx(9, "other");
    model.setGoodsNameByIdx(-3, "other");

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.setToPredCheck(Vorel::PredCheck()).lines().size(), 2);
    QCOMPARE(cells(model, 0).at(1), "Молоко 3,2% 1 л");
    QCOMPARE(cells(model, 1).at(1), "Сахар весовой");
}

void TestModelCheckLines::deleteItem_removesTheLine()
{
    ModelCheckLines model(nullptr);
    model.takeFromPredCheck(twoLinePredCheck());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.setGoodsIdByIdx(1, "sugar");
    model.setGoodsNameByIdx(1, "Сахар");
    QCOMPARE(model.getItemByIdx(1).goods().id(), "sugar");
    QCOMPARE(model.getItemByIdx(1).totalSum(), 2.47);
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

    QTest::newRow("from row 2 a vendor code in row 1 is passed over") << "abc" << 2 << 4;
    QTest::newRow("from the top the first match is row 1") << "abc" << -1 << 1;
    QTest::newRow("the last row starts nothing and does not wrap") << "abc" << 4 << -1;
    QTest::newRow("a name in any case") << "КЕФИР" << -1 << 2;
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
    check.setTemplate(true);
    model.takeFromPredCheck(check);

    model.setItemByIdx(-1, line(goods("Кефир", "4810000000024", 2.15), 3));
    check = model.setToPredCheck(check);
    QCOMPARE(check.lines().size(), 3);
    QCOMPARE(check.totalSum(), 11.41);
    QVERIFY(check.isTemplate());

    model.deleteItem(0);
    model.deleteItem(0);
    model.deleteItem(0);
    check = model.setToPredCheck(check);
    QVERIFY(check.lines().isEmpty());
    QCOMPARE(check.totalSum(), 0.0);
    QCOMPARE(check.barcode(), "2900000000011");
}

void TestModelCheckLines::setToPredCheck_logsNoPassword()
{
    ModelCheckLines model(nullptr);
    Vorel::PredCheck check = twoLinePredCheck();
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
    Vorel::CheckLine item = typed(model, model.getEmpty(), {"Quantity=3", "Price=1.1234", "DiscountSum=0.9"});
    model.setItemByIdx(-1, item);
    model.setItemByIdx(-1, line(goods("Кефир", "4810000000024", 2.15), 2));
    const Vorel::WhDocument document = model.setToWhDocument(Vorel::WhDocument());
    QCOMPARE(document.lines().size(), 2);
    QCOMPARE(document.totalSum(), 7.67);
    QCOMPARE(document.lines().at(0).discountSum(), 0.9);
}

void TestModelCheckLines::setNewGoods_goesIntoLineOnlyAfterItsSave_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    QTest::newRow("a saved goods item goes into the line") << true << ""
                                                           << "Кефир"
                                                           << "";
    QTest::newRow("a refused save leaves the old goods and says why")
        << true << "нет связи с сервером"
        << "Молоко"
        << "Ошибка сохранения товара нет связи с сервером";
    QTest::newRow("no goods catalog to save it leaves the old goods")
        << false << ""
        << "Молоко"
        << "Ошибка сохранения товара (каталог товаров недоступен)";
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
        connect(&model, &ModelCheckLines::sgnSaveGoods, this, [&](Vorel::Goods item) {
            saved << item;
            return answer;
        });
    }
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setNewGoods error:"));

    const Vorel::CheckLine old = line(goods("Молоко", "4810000000017", 2.49), 2);
    const Vorel::CheckLine result = model.setNewGoods(old, goods("Кефир", "4810000000024", 2.15));
    QCOMPARE(saved.size(), connected ? 1 : 0);
    QCOMPARE(result.goods().name(), name);
    QCOMPARE(result.totalSum(), name == "Кефир" ? 4.3 : 4.98);
    QCOMPARE(model.getError(), error);
}

void TestModelCheckLines::setNewGoods_savedThroughTheGoodsCatalog()
{
    ModelGoods catalog(&m_session->dao);
    ModelCheckLines model(&m_session->dao);
    connect(&model, &ModelCheckLines::sgnSaveGoods, &catalog, [&catalog](Vorel::Goods item) {
        return catalog.saveItem(QVariant::fromValue(item)) ? QString() : catalog.getLastError();
    });

    const Vorel::Goods made = goods("Чай чёрный 100 г", "4810000000994", 4.75);
    const Vorel::CheckLine result = model.setNewGoods(model.getEmpty(), made);
    QCOMPARE(model.getError(), QString());
    QCOMPARE(result.goods().id(), made.id());
    QCOMPARE(storedRecord(m_session->server, "Goods", made.id()).value("Name").toString(), "Чай чёрный 100 г");
}

void TestModelCheckLines::getGoodsByBarcode_exactOrPartialFromTheGoodsCatalog_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");

    QTest::newRow("an exact barcode") << "4810000000017"
                                      << "Молоко 3,2% 1 л";
    QTest::newRow("the end of a barcode") << "000000055"
                                          << "Батон «Нарочанский»";
    QTest::newRow("a barcode with blanks around it") << " 2000000000015 "
                                                     << "Сахар весовой";
    QTest::newRow("a barcode nobody has") << "4600000000000"
                                          << "";
    QTest::newRow("an empty text finds nothing") << ""
                                                 << "";
}

void TestModelCheckLines::getGoodsByBarcode_exactOrPartialFromTheGoodsCatalog()
{
    QFETCH(QString, barcode);
    QFETCH(QString, name);

    ModelGoods catalog(&m_session->dao);
    catalog.loadData();
    QVERIFY(catalog.rowCount() > 0);
    ModelCheckLines model(&m_session->dao);
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, &catalog, &ModelGoods::findGoodsByBarcode);

    const Vorel::Goods found = model.getGoodsByBarcode(barcode);
    QCOMPARE(found.name(), name);
    if (!name.isEmpty())
        QCOMPARE(model.setGoods(model.getEmpty(), found).price(), found.price());
}

void TestModelCheckLines::getGoodsByBarcode_unansweredGivesEmptyGoods()
{
    ModelCheckLines model(nullptr);
    QVERIFY(model.getGoodsByBarcode("4810000000017").name().isEmpty());

    QStringList asked;
    connect(&model, &ModelCheckLines::sgnGetGoodsByBarcode, this, [&asked](QString text) {
        asked << text;
        return text == "17" ? goods("Молоко", "4810000000017", 2.49) : Vorel::Goods();
    });
    QCOMPARE(model.getGoodsByBarcode("17").name(), "Молоко");
    QVERIFY(model.getGoodsByBarcode("18").name().isEmpty());
    QCOMPARE(asked, QStringList({"17", "18"}));
}

QTEST_GUILESS_MAIN(TestModelCheckLines)

#include "tst_modelchecklines.moc"
