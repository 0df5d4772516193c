// The one description of each kind of warehouse document, as its form, its line form and the line editor
// read it.
#include "GoodsLineEditor.h"
#include "ModelCheckLines.h"
#include "WhDocumentKind.h"

#include <QtTest>

class TestWhDocumentKind : public QObject
{
    Q_OBJECT

private slots:
    void of_eachKind_data();
    void of_eachKind();
    void types_theFiveKindsEachKnown();
    void lineEditor_takesTheKindsNumbers_data();
    void lineEditor_takesTheKindsNumbers();
    void setupForKind_columnsAndPriceDecimals_data();
    void setupForKind_columnsAndPriceDecimals();
};

void TestWhDocumentKind::of_eachKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<bool>>("header");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QList<bool>>("line");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QList<bool>>("document");

    // header: source storage place, storage place, supplier and waybill shown.
    // line: price typed, quantity typed, initial prices kept, goods made from the line, mark-ups shown.
    // document: set-price mode, income prices recorded on saving.
    // clang-format off
    QTest::newRow("income")   << "Income"   << QList<bool> {false, true, true}   << 4
        << QList<bool> {true, true, true, true, false}    << " поступления"   << QList<bool> {false, true};
    QTest::newRow("posting")  << "Posting"  << QList<bool> {false, true, false}  << 2
        << QList<bool> {true, true, true, true, false}    << " оприходования" << QList<bool> {false, true};
    QTest::newRow("move")     << "Move"     << QList<bool> {true, true, false}   << 2
        << QList<bool> {false, true, true, false, false}  << ""               << QList<bool> {false, false};
    QTest::newRow("write-off") << "Writeoff" << QList<bool> {false, true, false} << 2
        << QList<bool> {false, true, false, false, false} << ""               << QList<bool> {false, false};
    QTest::newRow("set price") << "Setprice" << QList<bool> {false, false, false} << 2
        << QList<bool> {true, false, true, false, true}   << " новая"         << QList<bool> {true, false};
    QTest::newRow("a kind the program does not know") << "Inventory" << QList<bool> {false, true, false} << 2
        << QList<bool> {false, true, true, false, false}  << ""               << QList<bool> {false, false};
    QTest::newRow("a kind's key in other letters is not that kind") << "income" << QList<bool> {false, true, false} << 2
        << QList<bool> {false, true, true, false, false}  << ""               << QList<bool> {false, false};
    QTest::newRow("no type") << "" << QList<bool> {false, true, false} << 2
        << QList<bool> {false, true, true, false, false}  << ""               << QList<bool> {false, false};
    // clang-format on
}

void TestWhDocumentKind::of_eachKind()
{
    QFETCH(QString, type);
    QFETCH(QList<bool>, header);
    QFETCH(int, precision);
    QFETCH(QList<bool>, line);
    QFETCH(QString, suffix);
    QFETCH(QList<bool>, document);

    const WhDocumentKind kind = WhDocumentKind::of(type);
    QCOMPARE(kind.type(), type);
    QCOMPARE(QList<bool>({kind.storageSrcShown(), kind.storageShown(), kind.contractorShown()}), header);
    QCOMPARE(kind.pricePrecision(), precision);
    QCOMPARE(QList<bool>({kind.priceEdited(), kind.quantityEdited(), kind.initialPricesKept(), kind.goodsEditable(),
                 kind.markupsShown()}),
        line);
    QCOMPARE(kind.priceSuffix(), suffix);
    QCOMPARE(QList<bool>({kind.setPrice(), kind.incomePricesRecorded()}), document);

    // QML reads the same description through the gadget's properties.
    const QMetaObject &meta = WhDocumentKind::staticMetaObject;
    const auto property
        = [&](const char *name) { return meta.property(meta.indexOfProperty(name)).readOnGadget(&kind); };
    QCOMPARE(property("pricePrecision").toInt(), precision);
    QCOMPARE(property("priceSuffix").toString(), suffix);
    QCOMPARE(property("markupsShown").toBool(), line.at(4));
    QCOMPARE(property("contractorShown").toBool(), header.at(2));
}

void TestWhDocumentKind::types_theFiveKindsEachKnown()
{
    QCOMPARE(WhDocumentKind::types(), QStringList({"Income", "Posting", "Move", "Writeoff", "Setprice"}));
    const WhDocumentKind unknown = WhDocumentKind::of(QStringLiteral("Inventory"));
    for (const QString &type : WhDocumentKind::types()) {
        const WhDocumentKind kind = WhDocumentKind::of(type);
        // Every kind differs from a kind the program does not know in something.
        QVERIFY2(kind.storageSrcShown() != unknown.storageSrcShown() || kind.storageShown() != unknown.storageShown()
                || kind.contractorShown() != unknown.contractorShown() || kind.priceEdited() != unknown.priceEdited()
                || kind.initialPricesKept() != unknown.initialPricesKept(),
            qPrintable(type));
    }
}

void TestWhDocumentKind::lineEditor_takesTheKindsNumbers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("capped");

    // Goods at 2.675 chosen, 2 typed as the quantity; their income price 2.5 asked for. A set-price line is
    // capped by its mark-ups (25 and 10 from 2.50 allow 2.84).
    // clang-format off
    QTest::newRow("income: four decimals, quantity and cost") << "Income"   << "2.6750" << "5.35" << "2.50" << false;
    QTest::newRow("posting: two decimals")                    << "Posting"  << "2.68"   << "5.36" << "2.50" << false;
    QTest::newRow("write-off: no initial prices")             << "Writeoff" << "2.68"   << "5.36" << ""     << false;
    QTest::newRow("set price: no cost, capped by mark-ups")   << "Setprice" << "2.68"   << ""     << "2.50" << true;
    // clang-format on
}

void TestWhDocumentKind::lineEditor_takesTheKindsNumbers()
{
    QFETCH(QString, type);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, initial);
    QFETCH(bool, capped);

    ModelCheckLines model(nullptr);
    GoodsLineEditor line = model.getLineEditor(model.getDocumentKind(type)).withGoodsPrice(QStringLiteral("2.675"));
    line = line.withQuantity(QStringLiteral("2")).withInitialPrice(0, line.priceText());
    if (line.incomePriceWanted())
        line = line.withIncomePrice(2.5).withPrice(price);
    QCOMPARE(line.priceText(), price);
    QCOMPARE(line.costText(), cost);
    QCOMPARE(line.initialPriceText(), initial);
    line = line.withMarkups(QStringLiteral("25"), QStringLiteral("10")).withPrice(QStringLiteral("9.99"));
    QCOMPARE(!line.refusal().isEmpty(), capped);
}

void TestWhDocumentKind::setupForKind_columnsAndPriceDecimals_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("shownPrice");

    QTest::newRow("income shows four decimals") << "Income" << 6 << "1.2346";
    QTest::newRow("set price shows its five columns") << "Setprice" << 5 << "1.23";
    QTest::newRow("move") << "Move" << 6 << "1.23";
}

void TestWhDocumentKind::setupForKind_columnsAndPriceDecimals()
{
    QFETCH(QString, type);
    QFETCH(int, columns);
    QFETCH(QString, shownPrice);

    ModelCheckLines model(nullptr);
    model.takeFromWhDocument(Vorel::WhDocument());
    // From the other kind first: the kind sets both, whatever was set before.
    model.setupForKind(model.getDocumentKind(type == QLatin1String("Income") ? "Setprice" : "Income"));
    model.setupForKind(model.getDocumentKind(type));
    model.setItemByIdx(-1, model.setCheckLineParam(model.getEmpty(), "Price", 1.23456));
    model.refresh();
    QCOMPARE(model.columnCount(), columns);
    QCOMPARE(model.data(model.index(0, 3)).toString(), shownPrice);
}

QTEST_GUILESS_MAIN(TestWhDocumentKind)
#include "tst_whdocumentkind.moc"
