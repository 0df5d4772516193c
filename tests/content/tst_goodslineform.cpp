// The line form of warehouse documents with the program's own models against the demo server:
// price, quantity and cost worked out from each other to the kopeck, the initial price, the rules
// of "Сохранить", the mark-ups of set-price documents, goods made or edited from the line, and the
// scanner. The form is held by a window of the test's own, set up as the document form sets it up.
#include "GoodsPricesTestBase.h"

#include "CheckLine.h"
#include "ModelCheckLines.h"
#include "ModelGoods.h"
#include "WhDocument.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The host document open() loads once per test; it holds the line form named fmLine, which open()
// finds by name and sets up as the document form would.
const QString kHostUrl = QStringLiteral("qrc:/line_form_host/GoodsLineHost.qml");

// Sample goods of the demo server.
// Молоко 3,2% 1 л, 2.49; income prices 1.85 (1 March 2024), 1.95 (5 March), 2.05 (8 March).
const QString kMilk = QStringLiteral("4810000000017");
// Each code is kept with its name so a test can check the name field after a lookup by that code;
// an empty name field means the line took no goods.
const QString kMilkName = QStringLiteral("Молоко 3,2% 1 л");
// Творог 9% 350 г, 3.80; never received.
const QString kCurd = QStringLiteral("4810000000031");
const QString kCurdName = QStringLiteral("Творог 9% 350 г");
// Хлеб «Дарницкий» нарезной, 1.35; an income entry without a value.
const QString kBread = QStringLiteral("4810000000048");
const QString kBreadName = QStringLiteral("Хлеб «Дарницкий» нарезной");

// The position every form opens at unless a test passes another. It falls after the milk's second
// income price and before its third, so an income price looked up at it is 1.95, the figure the
// initial-price rows expect.
const QDateTime kDocumentDate(QDate(2024, 3, 6), QTime(12, 0));

} // namespace

// Each slot opens the line form through open(), sets a barcode or types keys, fills fields, and
// then checks two things: what the fields show, and the line the form writes into dataItem when it
// confirms.
class TestGoodsLineForm : public GoodsPricesTestBase
{
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase();
    // Runs before each test, and each data row, so every row meets a fresh server and fresh
    // models.
    void init();
    // Runs after each test, and each data row.
    void cleanup();

    void layout_fieldsByKind_data();
    void layout_fieldsByKind();
    void crossCalc_shownAndConfirmed_data();
    void crossCalc_shownAndConfirmed();
    void crossCalc_commaTypedOnTheKeyboard();
    void initialPrice_newLine_data();
    void initialPrice_newLine();
    void initialPrice_editedLine_data();
    void initialPrice_editedLine();
    void initialPrice_unreadIsToldAndLeftToTheOperator_data();
    void initialPrice_unreadIsToldAndLeftToTheOperator();
    void save_rules_data();
    void save_rules();
    void lookup_codeThatFindsNothingLeavesTheLineWithoutGoods();
    void lookup_enterToldTheCodeFoundNothingAndTheNextScanReplacesIt_data();
    void lookup_enterToldTheCodeFoundNothingAndTheNextScanReplacesIt();
    void lookup_shortCodesApartGtinFormsMeet_data();
    void lookup_shortCodesApartGtinFormsMeet();
    void typing_codeAtScannerSpeedReachesTheLine_data();
    void typing_codeAtScannerSpeedReachesTheLine();
    void typing_wholeLineWithItsSaveShortcutAtScannerSpeed();
    void setPrice_markupsCapThePrice();
    void setPrice_failedMarkupSaveIsToldAndTheLineKept();
    void setPrice_formulaFromTheMarkups_data();
    void setPrice_formulaFromTheMarkups();
    void goodsButtons_onlyWhereGoodsMayBeMade_data();
    void goodsButtons_onlyWhereGoodsMayBeMade();
    void goodsForm_newGoodsEntersTheLineOnceSaved();
    void goodsForm_failedSaveKeepsTheLineAndTheGoodsForm();
    void goodsForm_storedNumbersShownAtTheFieldsDecimals();
    void goodsForm_expiryDateOfThisCenturyOnly_data();
    void goodsForm_expiryDateOfThisCenturyOnly();
    void goodsForm_renamedGoodsKeepTheLineNumbers();
    void goodsForm_editedGoodsKeepWhatWasSavedMeanwhile();
    void goodsForm_priceListSavedEntryByEntry_data();
    void goodsForm_priceListSavedEntryByEntry();
    void open_startsInTheFieldOneEdits_data();
    void open_startsInTheFieldOneEdits();
    void scanner_fillsTheBarcodeOnlyWhileTheFormIsInFront();
    void screenshots_eachLayout_data();
    void screenshots_eachLayout();

private:
    /** Sets the line form up for the kind of document as the document form does and opens it, for a new line
     * when line is null. */
    QQuickWindow *open(
        const QString &kind, const Vorel::CheckLine *line = nullptr, const QDateTime &position = kDocumentDate);
    /** A line of a warehouse document with the catalog's goods item and these numbers. */
    Vorel::CheckLine lineOf(const QString &barcode, double price, double quantity, double initialPrice);
    /** Types into the barcode field, which looks the goods up. */
    void setBarcode(QQuickWindow *form, const QString &text);
    // Presses a button by emitting its clicked signal, so the button's place on screen does not
    // matter. The test fails unless the button exists, is visible and is enabled, so no test
    // presses a button the operator could not press.
    void click(QQuickWindow *form, const QString &button);
    /** "Сохранить"; true and the line the form wrote when the form confirmed it. */
    bool confirm(QQuickWindow *form, Vorel::CheckLine *line);
    // The text property of the named child, or a marker naming the child when it is absent, so a
    // missing field never compares equal to an expected empty text.
    QString text(QObject *root, const QString &name) const;
    // True only for a Qt Quick item that exists and is visible; an object that is absent or is no
    // QQuickItem counts as not shown.
    bool shown(QObject *root, const QString &name) const;
    // The enabled property of the named child; false when there is no such child.
    bool enabled(QObject *root, const QString &name) const;
    // The goods form that the line form holds as its child fmGoods; null when there is none, which
    // callers check before they use it.
    QQuickWindow *goodsForm(QQuickWindow *form) const;
    // Counts goods saves over every request the server has recorded, so tests compare the count
    // before and after a step rather than its absolute value.
    int goodsSaves() const;
    // The line model the form edits; init() hands it an empty document before each test.
    ModelCheckLines *lines() const { return m_models->checkLines(); }
    // The goods catalog model, from which lineOf() and the lookup tests read goods.
    ModelGoods *goods() const { return m_models->goods(); }
};

// The form setup and the record-type registration run once for the whole test case, before the
// first init().
void TestGoodsLineForm::initTestCase()
{
    // Prepares what the form tests share; it runs before the record types are registered.
    prepareFormTests();
    // Registers the record types once, before any test works with them.
    Vorel::registerRecordTypes();
}

// Each test builds its screens and server anew here, then gives the line model its document,
// before open() is ever called.
void TestGoodsLineForm::init()
{
    // Warehouse documents are kept on retail servers. The typing tests meet a server that answers late, so
    // that keys keep coming while the form waits for it.
    const bool slowServer = QByteArray(QTest::currentTestFunction()).startsWith("typing_");
    // The extra server arguments are passed only to tests whose names start with "typing_"; every
    // other test gets a server started with no extra arguments.
    initScreens(true, QJsonObject(), slowServer ? QStringList {"--delay", "300"} : QStringList());
    // The document form gives the line editor its document first: from then on a line's
    // DiscountSum is its initial price.
    lines()->takeFromWhDocument(Vorel::WhDocument());
}

// A test that passed still fails here if a warning was recorded that it did not expect, and the
// first such warning is printed.
void TestGoodsLineForm::cleanup()
{
    // This check comes before the screens are torn down, so the failure names the warning while
    // the test is still current.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    cleanupScreens();
}

// Returns the line form set up for one kind and opened, or null if the host cannot load, the form
// is missing, or the form is not exposed in time. Callers check the result with QVERIFY.
QQuickWindow *TestGoodsLineForm::open(const QString &kind, const Vorel::CheckLine *line, const QDateTime &position)
{
    // The host is loaded only for the first open() of a test; a later call in the same test reuses
    // the window and the same form, which is how tests close a form and open it again.
    if (!m_window && !load(kHostUrl))
        return nullptr;
    // The line form is looked up by object name, so renaming fmLine in the host makes every open()
    // return null.
    auto *form = qobject_cast<QQuickWindow *>(find(QStringLiteral("fmLine")));
    if (!form)
        return nullptr;
    // As the document form does: the kind's own description sets up the table and the line form.
    const WhDocumentKind documentKind = lines()->getDocumentKind(kind);
    // The model is set up for the kind before the form receives its properties, so openForm()
    // finds the model already set up.
    lines()->setupForKind(documentKind);
    // The kind description is passed to the form as a whole value, from which it sets its labels
    // and which fields it shows.
    form->setProperty("prpKind", QVariant::fromValue(documentKind));
    // The position is the date at which the form looks up the goods' income price.
    form->setProperty("prpPosition", position);
    // A null line means a new line: modeNew is true and dataRow is -1. An edited line gets dataRow
    // 0 and its copy in dataItem.
    form->setProperty("modeNew", line == nullptr);
    // The first row for an edited line; -1 tells the form it is making a new line.
    form->setProperty("dataRow", line ? 0 : -1);
    // dataItem is set only when editing, so a new line starts from whatever the form itself
    // clears.
    if (line)
        form->setProperty("dataItem", QVariant::fromValue(*line));
    // The form is opened only after every property is set, since openForm reads them all.
    QMetaObject::invokeMethod(form, "openForm");
    // Waits at most the suite's limit for the window to be exposed; a form that never shows gives
    // null, not a hanging test.
    return QTest::qWaitForWindowExposed(form, TestWaits::limitMs()) ? form : nullptr;
}

// Builds a line as the document form would hold it: an empty line with the catalog item, then
// quantity, price and initial price, each set through the model's own parameter setter.
Vorel::CheckLine TestGoodsLineForm::lineOf(const QString &barcode, double price, double quantity, double initialPrice)
{
    // The catalog is loaded first so that the barcode lookup below sees the goods the demo server
    // holds.
    goods()->loadData();
    const Vorel::Goods item = goods()->findGoodsByBarcode(barcode);
    Vorel::CheckLine line = lines()->setGoods(lines()->getEmpty(), item);
    // Each setter returns a new line, so the result of each call is fed to the next.
    line = lines()->setCheckLineParam(line, QStringLiteral("Quantity"), quantity);
    line = lines()->setCheckLineParam(line, QStringLiteral("Price"), price);
    // DiscountSum holds the initial price, because init() handed the model a document.
    return lines()->setCheckLineParam(line, QStringLiteral("DiscountSum"), initialPrice);
}

// Sets the barcode field's text in one step instead of typing it key by key, so the lookup sees
// the whole code at once.
void TestGoodsLineForm::setBarcode(QQuickWindow *form, const QString &text)
{
    QObject *lookup = findByName(form, QStringLiteral("edtBarcode"));
    // A QVERIFY failure here returns only from this helper; the calling test then fails on its own
    // next check, since no field was set.
    QVERIFY(lookup);
    lookup->setProperty("text", text);
}

// Uses QVERIFY2 with the button's name as the message, so a failure tells which button was
// missing, hidden or disabled.
void TestGoodsLineForm::click(QQuickWindow *form, const QString &button)
{
    QObject *target = findByName(form, button);
    QVERIFY2(target, qPrintable(button));
    // Checks both visible and enabled, so a click on a hidden or disabled button fails the test
    // instead of firing a signal the operator could not fire.
    QVERIFY2(target->property("visible").toBool() && target->property("enabled").toBool(), qPrintable(button));
    QMetaObject::invokeMethod(target, "clicked");
}

// The spy is made before the save, so a confirmation sent at once during save() is still counted.
bool TestGoodsLineForm::confirm(QQuickWindow *form, Vorel::CheckLine *line)
{
    QSignalSpy confirmed(form, SIGNAL(dialogResultYes()));
    // The base class's save presses the form's "Сохранить".
    save(form);
    // Anything but exactly one confirmation counts as a failure, and *line is then left as it was.
    if (confirmed.count() != 1)
        return false;
    *line = form->property("dataItem").value<Vorel::CheckLine>();
    return true;
}

// Returns the text, or a marker naming the missing field.
QString TestGoodsLineForm::text(QObject *root, const QString &name) const
{
    QObject *field = findByName(root, name);
    // The marker keeps a missing field from comparing equal to an expected empty text such as the
    // name after a failed lookup.
    return field ? field->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Uses the item's isVisible, so an item counts as hidden when a parent of it is hidden, not only
// when its own visible property is false.
bool TestGoodsLineForm::shown(QObject *root, const QString &name) const
{
    auto *target = qobject_cast<QQuickItem *>(findByName(root, name));
    // A child that is absent or is no QQuickItem counts as not shown, so a test that expects a
    // hidden field still passes when the field is missing.
    return target && target->isVisible();
}

// Reads the enabled property of a child found by name.
bool TestGoodsLineForm::enabled(QObject *root, const QString &name) const
{
    QObject *target = findByName(root, name);
    // A missing child counts as disabled.
    return target && target->property("enabled").toBool();
}

// The goods form is a child of the line form; tests reach it only through this lookup.
QQuickWindow *TestGoodsLineForm::goodsForm(QQuickWindow *form) const
{
    // Gives null when the child is absent or is not a QQuickWindow.
    return qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmGoods")));
}

// Counts every recorded request whose Action is "save" and whose Type is "Goods".
int TestGoodsLineForm::goodsSaves() const
{
    // Starts at zero and is counted anew on each call; nothing is kept between calls.
    int saves = 0;
    // Each record the server keeps is read as an object holding the request as it arrived.
    for (const QJsonObject &record : m_server->records()) {
        // A record without a "request" object reads as an empty object and is not counted.
        const QJsonObject request = record.value(QLatin1String("request")).toObject();
        // Both names must match; saves of other types, such as the lines themselves, are left out.
        if (request.value(QLatin1String("Action")).toString() == QLatin1String("save")
            && request.value(QLatin1String("Type")).toString() == QLatin1String("Goods"))
            ++saves;
    }
    // The whole count over everything the server recorded since it started; tests compare it
    // before and after a step.
    return saves;
}

// One row for each kind of warehouse document: the labels of price and cost, whether the price can
// be typed, and which of the quantity, mark-up and initial-price fields are shown.
void TestGoodsLineForm::layout_fieldsByKind_data()
{
    // The kind's name, as getDocumentKind reads it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("priceLabel");
    QTest::addColumn<QString>("costLabel");
    QTest::addColumn<bool>("priceEditable");
    QTest::addColumn<bool>("quantityShown");
    QTest::addColumn<bool>("markupsShown");
    QTest::addColumn<bool>("initialShown");

    // clang-format off
    QTest::newRow("income")    << "Income"   << "Цена поступления"   << "Стоимость поступления"   << true  << true  << false << true;
    // A posting works like an income, only with its own labels.
    QTest::newRow("posting")   << "Posting"  << "Цена оприходования" << "Стоимость оприходования" << true  << true  << false << true;
    // A move keeps the price locked but still shows the initial price.
    QTest::newRow("move")      << "Move"     << "Цена"               << "Стоимость"               << false << true  << false << true;
    // A write-off locks the price and shows no initial price.
    QTest::newRow("write-off") << "Writeoff" << "Цена"               << "Стоимость"               << false << true  << false << false;
    // A set-price line asks for the new price alone; the mark-up fields and the formula button
    // take the place of quantity and cost.
    QTest::newRow("set price") << "Setprice" << "Цена новая"         << "Стоимость новая"         << true  << false << true  << true;
    // clang-format on
}

// Checks which fields each kind shows and which it locks, once a goods item is on the line.
void TestGoodsLineForm::layout_fieldsByKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, priceLabel);
    QFETCH(QString, costLabel);
    QFETCH(bool, priceEditable);
    QFETCH(bool, quantityShown);
    QFETCH(bool, markupsShown);
    QFETCH(bool, initialShown);

    // A new line of the row's kind.
    QQuickWindow *form = open(kind);
    QVERIFY(form);
    // The curd gives the fields goods to show; it was never received, so its income price plays no
    // part.
    setBarcode(form, kCurd);
    QCOMPARE(findByName(form, "edtPrice")->property("label").toString(), priceLabel);
    QCOMPARE(findByName(form, "edtCost")->property("label").toString(), costLabel);
    QCOMPARE(enabled(form, "edtPriceField"), priceEditable);
    QCOMPARE(shown(form, "edtQuantity"), quantityShown);
    // Cost is shown exactly when quantity is, since without a quantity there is no cost.
    QCOMPARE(shown(form, "edtCost"), quantityShown);
    // The cost field can be edited exactly when the price field can, since each gives the other.
    QCOMPARE(enabled(form, "edtCostField"), priceEditable);
    QCOMPARE(shown(form, "edtMaxMarkup"), markupsShown);
    // The formula button comes and goes with the mark-up fields.
    QCOMPARE(shown(form, "btnFormulaPrice"), markupsShown);
    // Only the write-off row hides the initial price.
    QCOMPARE(shown(form, "txtInitialPrice"), initialShown);
    // Locked numbers are written white, editable ones black.
    QCOMPARE(findByName(form, "edtPriceField")->property("color").value<QColor>(),
        QColor(priceEditable ? "black" : "white"));
}

// Each row types fields in order, then checks what the three fields show, whether "Сохранить" is
// enabled and, when it is, the line confirmed.
void TestGoodsLineForm::crossCalc_shownAndConfirmed_data()
{
    QTest::addColumn<QString>("kind");
    // FieldValues is a list of field name and text pairs, typed in the order given.
    QTest::addColumn<FieldValues>("typed");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("canSave");
    QTest::addColumn<double>("storedQuantity");
    QTest::addColumn<double>("storedPrice");
    QTest::addColumn<double>("storedTotal");

    // The curd starts at its catalog price, 3.80, which is also its initial price. Columns: the
    // fields typed in order; price, quantity and cost as shown; whether it may be saved; the line
    // confirmed (Quantity, Price, TotalSum).
    // clang-format off
    // 2.01 x 0.5 and 2.01 / 2 are 1.005 held a hair below the half: the records' rounding takes them down.
    QTest::newRow("price, then quantity: a product held below the half kopeck goes down") << "Posting"
        << FieldValues {{"edtPriceField", "2.01"}, {"edtQuantityField", "0.5"}}
        << "2.01" << "0.5" << "1.00" << true << 0.5 << 2.01 << 1.0;
    // The same numbers in the other order give the same result: 2.01 × 0.5 shown as 1.00.
    QTest::newRow("quantity, then price") << "Posting"
        << FieldValues {{"edtQuantityField", "0.5"}, {"edtPriceField", "2.01"}}
        << "2.01" << "0.5" << "1.00" << true << 0.5 << 2.01 << 1.0;
    // 0.25 × 0.5 = 0.125, exactly half a kopeck, is shown as 0.13 and stored as such.
    QTest::newRow("price, then quantity: an exact half kopeck goes up") << "Posting"
        << FieldValues {{"edtPriceField", "0.25"}, {"edtQuantityField", "0.5"}}
        << "0.25" << "0.5" << "0.13" << true << 0.5 << 0.25 << 0.13;
    // The price is left at the catalog's 3.80; 3.80 × 1.257 = 4.7766, shown as 4.78.
    QTest::newRow("the catalog price times a weighed quantity") << "Posting"
        << FieldValues {{"edtQuantityField", "1.257"}}
        << "3.80" << "1.257" << "4.78" << true << 1.257 << 3.8 << 4.78;
    // The price is worked back from the cost: 2.01 / 2 = 1.005, shown as 1.00, while the cost
    // stays 2.01 as typed.
    QTest::newRow("quantity, then cost: the price held below the half kopeck goes down") << "Posting"
        << FieldValues {{"edtQuantityField", "2"}, {"edtCostField", "2.01"}}
        << "1.00" << "2" << "2.01" << true << 2.0 << 1.0 << 2.01;
    // 10 / 3 = 3.333…, so the price is 3.33 while the cost stays 10, although 3.33 × 3 would be
    // 9.99.
    QTest::newRow("a cost that does not divide is kept as typed") << "Posting"
        << FieldValues {{"edtQuantityField", "3"}, {"edtCostField", "10"}}
        << "3.33" << "3" << "10" << true << 3.0 << 3.33 << 10.0;
    // 3.34 × 3 = 10.02 takes the place of the typed 10.
    QTest::newRow("a price typed after the cost gives the cost again") << "Posting"
        << FieldValues {{"edtQuantityField", "3"}, {"edtCostField", "10"}, {"edtPriceField", "3.34"}}
        << "3.34" << "3" << "10.02" << true << 3.0 << 3.34 << 10.02;
    // The new quantity is multiplied by the price worked out before: 3.33 × 4 = 13.32.
    QTest::newRow("a quantity typed after the cost gives the cost again") << "Posting"
        << FieldValues {{"edtQuantityField", "3"}, {"edtCostField", "10"}, {"edtQuantityField", "4"}}
        << "3.33" << "4" << "13.32" << true << 4.0 << 3.33 << 13.32;
    // Commas are shown back as points, and the numbers are the same as in the first row.
    QTest::newRow("decimal commas in price and quantity") << "Posting"
        << FieldValues {{"edtPriceField", "2,01"}, {"edtQuantityField", "0,5"}}
        << "2.01" << "0.5" << "1.00" << true << 0.5 << 2.01 << 1.0;
    // The cost 2,01 is shown as 2.01, and the price 2.01 / 2 is 1.00 as in the point row.
    QTest::newRow("a decimal comma in the cost") << "Posting"
        << FieldValues {{"edtQuantityField", "2"}, {"edtCostField", "2,01"}}
        << "1.00" << "2" << "2.01" << true << 2.0 << 1.0 << 2.01;
    // No division by zero: the price shows 0.00 and "Сохранить" stays disabled. The stored columns
    // are never read, because the test returns before confirming.
    QTest::newRow("a cost with quantity 0 gives price 0") << "Posting"
        << FieldValues {{"edtQuantityField", "0"}, {"edtCostField", "5"}}
        << "0.00" << "0" << "5" << false << 0.0 << 0.0 << 0.0;
    // The quantity field stays empty, so the price is 0.00 and the line cannot be saved.
    QTest::newRow("a cost before any quantity gives price 0") << "Posting"
        << FieldValues {{"edtCostField", "5"}}
        << "0.00" << "" << "5" << false << 0.0 << 0.0 << 0.0;
    // Income prices are shown at four decimals; 3.8 × 0.5 = 1.90.
    QTest::newRow("income: the catalog price at four decimals") << "Income"
        << FieldValues {{"edtQuantityField", "0.5"}}
        << "3.8000" << "0.5" << "1.90" << true << 0.5 << 3.8 << 1.9;
    // 1.005 fits in four decimals and is kept, while the cost is rounded to the kopeck: 1.00.
    QTest::newRow("income: a four-decimal price of 1.005, the cost 1.00 as the records round it") << "Income"
        << FieldValues {{"edtPriceField", "1.005"}, {"edtQuantityField", "1"}}
        << "1.005" << "1" << "1.00" << true << 1.0 << 1.005 << 1.0;
    // 12.3456 × 0.5 = 6.1728, so the cost is 6.17 and the price is kept at all four decimals.
    QTest::newRow("income: four decimals times a quantity, the cost to the kopeck") << "Income"
        << FieldValues {{"edtPriceField", "12.3456"}, {"edtQuantityField", "0.5"}}
        << "12.3456" << "0.5" << "6.17" << true << 0.5 << 12.3456 << 6.17;
    // 7.77 / 1.6 = 4.85625 has a fifth decimal, and the price is shown and stored as 4.8562.
    QTest::newRow("income: cost over quantity, 4.85625 held below the half goes down") << "Income"
        << FieldValues {{"edtQuantityField", "1.6"}, {"edtCostField", "7.77"}}
        << "4.8562" << "1.6" << "7.77" << true << 1.6 << 4.8562 << 7.77;
    // clang-format on
}

// Types each row's fields on a new line of curd and checks what is shown, then what is confirmed.
void TestGoodsLineForm::crossCalc_shownAndConfirmed()
{
    QFETCH(QString, kind);
    QFETCH(FieldValues, typed);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(bool, canSave);
    QFETCH(double, storedQuantity);
    QFETCH(double, storedPrice);
    QFETCH(double, storedTotal);

    QQuickWindow *form = open(kind);
    QVERIFY(form);
    // A form opened with no line carries the title of a new line.
    QCOMPARE(form->title(), QStringLiteral("Создание строки товара"));
    setBarcode(form, kCurd);
    // The lookup must have taken the curd before any number is typed, or the save rules would
    // refuse it for lack of goods.
    QCOMPARE(text(form, "edtNameField"), kCurdName);
    // fill() sets each field in the row's order, so later fields are worked out from earlier ones.
    fill(form, typed);

    QCOMPARE(text(form, "edtPriceField"), price);
    QCOMPARE(text(form, "edtQuantityField"), quantity);
    QCOMPARE(text(form, "edtCostField"), cost);
    // "Сохранить" follows the form's rules on price, quantity and cost.
    QCOMPARE(enabled(form, "btnSave"), canSave);
    // Rows that cannot be saved stop here; their stored columns are placeholders.
    if (!canSave)
        return;

    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.goods().barcode(), kCurd);
    QCOMPARE(line.quantity(), storedQuantity);
    QCOMPARE(line.price(), storedPrice);
    // TotalSum holds the cost.
    QCOMPARE(line.totalSum(), storedTotal);
    // The curd was never received, so its initial price is its catalog price, 3.8, whatever was
    // typed.
    QCOMPARE(line.discountSum(), 3.8);
    // A good row gives the operator no error box.
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// The same numbers as typed key by key on the keyboard, commas included, ending with the
// Ctrl+Enter shortcut.
void TestGoodsLineForm::crossCalc_commaTypedOnTheKeyboard()
{
    QQuickWindow *form = open(QStringLiteral("Posting"));
    QVERIFY(form);
    setBarcode(form, kCurd);

    // typeInto types real keys, so the comma goes through the field's own key handling.
    typeInto(form, QStringLiteral("edtQuantityField"), QStringLiteral("0,5"));
    QCOMPARE(text(form, "edtQuantityField"), QStringLiteral("0.5"));
    // The catalog price times the quantity: 3.80 × 0.5 = 1.90.
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("1.90"));
    typeInto(form, QStringLiteral("edtPriceField"), QStringLiteral("2,01"));
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("2.01"));
    // 2.01 × 0.5 gives a cost of 1.00, as in crossCalc.
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("1.00"));
    // 2.01 x 0.5 is held a hair below 1.005: the cost the records and the tills work out.
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goodsline_cost_rounded.png")));
    // A cost typed over the one worked out becomes the basis: 2.5 / 0.5 gives 5.00.
    typeInto(form, QStringLiteral("edtCostField"), QStringLiteral("2,5"));
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("2.5"));
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("5.00"));

    // Ctrl+Enter confirms from any field.
    QSignalSpy confirmed(form, SIGNAL(dialogResultYes()));
    // The shortcut is sent while the cost field still has the keyboard.
    QTest::keyClick(form, Qt::Key_Return, Qt::ControlModifier);
    // Exactly one confirmation, the same as "Сохранить" gives.
    QCOMPARE(confirmed.count(), 1);
    // The confirmed line keeps the price worked back from the cost, 5.0, and the cost as typed.
    const auto line = form->property("dataItem").value<Vorel::CheckLine>();
    QCOMPARE(line.quantity(), 0.5);
    QCOMPARE(line.price(), 5.0);
    QCOMPARE(line.totalSum(), 2.5);
}

// Each row opens a new line for one kind, date and code, and checks the price and initial price
// the lookup gives, then what a quantity of 2 stores.
void TestGoodsLineForm::initialPrice_newLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QDateTime>("position");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("initialText");
    QTest::addColumn<double>("storedPrice");
    QTest::addColumn<double>("storedInitial");

    // The label's fixed beginning; the price follows it.
    const QString initial = QStringLiteral("Пред. (исходная) цена: ");
    // After the third income price, so the lookup gives 2.05.
    const QDateTime laterDate(QDate(2024, 3, 9), QTime(9, 0));
    // Before any income price of the milk, so the catalog price is used.
    const QDateTime earlierDate(QDate(2024, 2, 20), QTime(9, 0));
    // clang-format off
    QTest::newRow("the income price at the document's date becomes the price")
        << "Posting" << kMilk << kDocumentDate << "1.95" << initial + "1.95" << 1.95 << 1.95;
    // The later position passes the third income price, 2.05.
    QTest::newRow("a later document takes the later income price")
        << "Posting" << kMilk << laterDate << "2.05" << initial + "2.05" << 2.05 << 2.05;
    // The price field of an income shows four decimals, while the initial-price label shows two.
    QTest::newRow("an income document shows it at four decimals")
        << "Income" << kMilk << kDocumentDate << "1.9500" << initial + "1.95" << 1.95 << 1.95;
    // A move takes the income price as well.
    QTest::newRow("a move takes it too")
        << "Move" << kMilk << kDocumentDate << "1.95" << initial + "1.95" << 1.95 << 1.95;
    // With no income before the position, the catalog price, 2.49, is both the price and the
    // initial price.
    QTest::newRow("before the first income: the catalog price")
        << "Posting" << kMilk << earlierDate << "2.49" << initial + "2.49" << 2.49 << 2.49;
    // The curd has no income at all, so its catalog price, 3.80, is used.
    QTest::newRow("goods never received: the catalog price")
        << "Posting" << kCurd << kDocumentDate << "3.80" << initial + "3.80" << 3.8 << 3.8;
    // An income entry without a value counts as none, so the catalog price is used.
    QTest::newRow("an income entry without a value: the catalog price")
        << "Posting" << kBread << kDocumentDate << "1.35" << initial + "1.35" << 1.35 << 1.35;
    // A write-off uses the catalog price and stores an initial price of 0.
    QTest::newRow("a write-off has no initial prices")
        << "Writeoff" << kMilk << kDocumentDate << "2.49" << QString() << 2.49 << 0.0;
    // clang-format on
}

// Opens a new line at the row's position and checks that the income price found there becomes both
// the price and the initial price.
void TestGoodsLineForm::initialPrice_newLine()
{
    QFETCH(QString, kind);
    QFETCH(QString, barcode);
    QFETCH(QDateTime, position);
    QFETCH(QString, price);
    QFETCH(QString, initialText);
    QFETCH(double, storedPrice);
    QFETCH(double, storedInitial);

    QQuickWindow *form = open(kind, nullptr, position);
    QVERIFY(form);
    // Before any goods the label shows only its beginning.
    QCOMPARE(text(form, "txtInitialPrice"), QStringLiteral("Пред. (исходная) цена: "));
    setBarcode(form, barcode);
    QCOMPARE(text(form, "edtPriceField"), price);
    // The label is hidden exactly for rows whose expected text is empty.
    QCOMPARE(shown(form, "txtInitialPrice"), !initialText.isEmpty());
    if (!initialText.isEmpty())
        QCOMPARE(text(form, "txtInitialPrice"), initialText);

    fill(form, {{"edtQuantityField", "2"}});
    // The expected cost is worked out here as the price times 2 at two decimals; 1.95 gives
    // "3.90".
    QCOMPARE(text(form, "edtCostField"), QString::number(storedPrice * 2, 'f', 2));
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.price(), storedPrice);
    QCOMPARE(line.quantity(), 2.0);
    // storedPrice * 2 is compared as a double; for these prices it matches the stored cost
    // exactly.
    QCOMPARE(line.totalSum(), storedPrice * 2);
    // DiscountSum is the initial price the form stored.
    QCOMPARE(line.discountSum(), storedInitial);
}

// An existing line of milk at 2.30 × 2 is opened under each kind, with the row's own initial
// price.
void TestGoodsLineForm::initialPrice_editedLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("ownInitial");
    QTest::addColumn<QString>("initialText");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<double>("storedInitial");

    // Milk at 2.30, 2 pieces, costing 4.60; its income price on the document's date is 1.95.
    const QString initial = QStringLiteral("Пред. (исходная) цена: ");
    // clang-format off
    QTest::newRow("the line's own initial price stays")
        << "Posting" << 1.75 << initial + "1.75" << "2.30" << "4.60" << 1.75;
    // The label rounds 1.8765 to 1.88, but the line keeps all four decimals.
    QTest::newRow("an initial price of four decimals is shown at two and kept whole")
        << "Income" << 1.8765 << initial + "1.88" << "2.3000" << "4.60" << 1.8765;
    // 1.005 is held a hair below the half and is shown as 1.00, yet it is stored as 1.005.
    QTest::newRow("an initial price of 1.005, held below the half kopeck, is shown rounded down")
        << "Income" << 1.005 << initial + "1.00" << "2.3000" << "4.60" << 1.005;
    // With 0 as its own initial price the line takes the income price 1.95 as its price too, and
    // the cost follows it: 3.90.
    QTest::newRow("none of its own: the income price, which the cost follows")
        << "Posting" << 0.0 << initial + "1.95" << "1.95" << "3.90" << 1.95;
    // The write-off hides the label and stores the 1.23 as it came.
    QTest::newRow("a write-off leaves the line's initial price alone")
        << "Writeoff" << 1.23 << QString() << "2.30" << "4.60" << 1.23;
    // clang-format on
}

// Opens the row's line for editing and checks the fields it shows and the line it confirms.
void TestGoodsLineForm::initialPrice_editedLine()
{
    QFETCH(QString, kind);
    QFETCH(double, ownInitial);
    QFETCH(QString, initialText);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(double, storedInitial);

    // Milk at price 2.3, quantity 2, with the row's initial price.
    const Vorel::CheckLine edited = lineOf(kMilk, 2.3, 2, ownInitial);
    QQuickWindow *form = open(kind, &edited);
    QVERIFY(form);
    // An opened line carries the editing title.
    QCOMPARE(form->title(), QStringLiteral("Редактирование строки товара"));
    QCOMPARE(text(form, "edtBarcodeField"), kMilk);
    QCOMPARE(text(form, "edtNameField"), kMilkName);
    // The quantity of an existing line is shown at three decimals.
    QCOMPARE(text(form, "edtQuantityField"), QStringLiteral("2.000"));
    QCOMPARE(text(form, "edtPriceField"), price);
    QCOMPARE(text(form, "edtCostField"), cost);
    QCOMPARE(shown(form, "txtInitialPrice"), !initialText.isEmpty());
    if (!initialText.isEmpty())
        QCOMPARE(text(form, "txtInitialPrice"), initialText);

    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.goods().barcode(), kMilk);
    QCOMPARE(line.quantity(), 2.0);
    // The shown price, read as a number, must be the stored one.
    QCOMPARE(line.price(), price.toDouble());
    // The stored cost must equal the shown cost read as a number.
    QCOMPARE(line.totalSum(), cost.toDouble());
    QCOMPARE(line.discountSum(), storedInitial);
}

// Two ways the income price lookup can fail: the server answers with an error, or the connection
// drops.
void TestGoodsLineForm::initialPrice_unreadIsToldAndLeftToTheOperator_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("logged");

    // An answer with Status ERR to the find of PeriodicElements.
    const QJsonObject refused {{"fault", "answer"}, {"action", "find"}, {"type", "PeriodicElements"},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Сервер перегружен"}}}};
    // The server drops the connection at the find of PeriodicElements.
    const QJsonObject closed {{"fault", "drop"}, {"action", "find"}, {"type", "PeriodicElements"}, {"times", -1}};
    // The error answer is logged as a critical message matching this text.
    QTest::newRow("the server refuses the lookup of a posting line") << "Posting" << refused << "Find result ERROR";
    // An empty expected log means no critical message is awaited for this row.
    QTest::newRow("the connection closes at every lookup of an income line") << "Income" << closed << "";
}

// When the income price cannot be read, the operator is told once, the price is left empty, and
// the price typed afterwards is saved with no initial price.
void TestGoodsLineForm::initialPrice_unreadIsToldAndLeftToTheOperator()
{
    QFETCH(QString, kind);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, logged);

    QQuickWindow *form = open(kind, nullptr, kDocumentDate);
    QVERIFY(form);
    // The fault is added after the form opens, so only the lookup from setBarcode meets it;
    // errorString tells why the fault was refused.
    QVERIFY2(m_server->addFault(fault), qPrintable(m_server->errorString()));
    // QTest also fails when an expected message never comes, so each expectation is added only for
    // rows that produce that message.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
    // The warning of the failed lookup is expected for every row.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getPeriodicElementPriceCl error:"));
    setBarcode(form, kMilk);

    // The milk's sale price (2.49) is no income price: the operator hears why and gives the price.
    QCOMPARE(text(form, "edtName"), kMilkName);
    // One error box, whichever way the lookup failed.
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY2(m_helper->errors.first().startsWith(QStringLiteral("Не удалось получить приходную цену товара")),
        qPrintable(m_helper->errors.first()));
    // The price stays empty and is not filled with the catalog price.
    QCOMPARE(text(form, "edtPriceField"), QString());
    // With nothing read, the label shows only its beginning.
    QCOMPARE(text(form, "txtInitialPrice"), QStringLiteral("Пред. (исходная) цена: "));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goodsline_incomeprice_unread_%1.png").arg(kind)));

    // The faults are cleared before the save, so the confirm below runs against a server that
    // answers.
    m_server->clearFaults();
    fill(form, {{"edtPriceField", "2.10"}, {"edtQuantityField", "2"}});
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    // The typed price 2.10 × quantity 2 gives 4.2.
    QCOMPARE(line.price(), 2.1);
    QCOMPARE(line.totalSum(), 4.2);
    // No income price was read, so the initial price stored is 0.
    QCOMPARE(line.discountSum(), 0.0);
    // The save adds no second error to the one from the lookup.
    QCOMPARE(m_helper->errors.size(), 1);
}

// Each row sets a code and fields and states whether "Сохранить" should be enabled, covering zero,
// empty and non-numeric numbers and short text lookups.
void TestGoodsLineForm::save_rules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<FieldValues>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("canSave");

    // One piece, with price and cost left as the lookup and the calculation give them.
    const FieldValues one {{"edtQuantityField", "1"}};
    // clang-format off
    QTest::newRow("goods, price, quantity and cost")
        << "Posting" << kCurd << one << kCurdName << true;
    // A price of 0 is refused.
    QTest::newRow("price 0")
        << "Posting" << kCurd << FieldValues {{"edtPriceField", "0"}, {"edtQuantityField", "1"}} << kCurdName << false;
    // An emptied price is refused.
    QTest::newRow("no price")
        << "Posting" << kCurd << FieldValues {{"edtPriceField", ""}, {"edtQuantityField", "1"}} << kCurdName << false;
    // A price that is no number is refused.
    QTest::newRow("a price that is no number")
        << "Posting" << kCurd << FieldValues {{"edtPriceField", "abc"}, {"edtQuantityField", "1"}} << kCurdName << false;
    // Nothing typed, so the quantity is empty and the line is refused.
    QTest::newRow("no quantity")
        << "Posting" << kCurd << FieldValues {} << kCurdName << false;
    // A quantity of 0 is refused.
    QTest::newRow("quantity 0")
        << "Posting" << kCurd << FieldValues {{"edtQuantityField", "0"}} << kCurdName << false;
    // A quantity that is no number is refused.
    QTest::newRow("a quantity that is no number")
        << "Posting" << kCurd << FieldValues {{"edtQuantityField", "abc"}} << kCurdName << false;
    // A cost of 0 is refused even though price and quantity are there.
    QTest::newRow("cost 0")
        << "Posting" << kCurd << FieldValues {{"edtQuantityField", "1"}, {"edtCostField", "0"}} << kCurdName << false;
    // A cost that is no number is refused.
    QTest::newRow("a cost that is no number")
        << "Posting" << kCurd << FieldValues {{"edtQuantityField", "1"}, {"edtCostField", "abc"}} << kCurdName << false;
    // Two letters find the bread, whose name is shown, yet the line still cannot be saved.
    QTest::newRow("two characters that find one goods item")
        << "Posting" << "Хл" << one << kBreadName << false;
    // Blanks around the two letters do not count toward their length: the bread is found, but the
    // line is still refused.
    QTest::newRow("two characters in blanks")
        << "Posting" << "  Хл  " << one << kBreadName << false;
    // Three letters are enough to take the goods item.
    QTest::newRow("three characters")
        << "Posting" << "Хле" << one << kBreadName << true;
    // A text that finds nothing leaves the name empty and the line refused.
    QTest::newRow("no goods found")
        << "Posting" << "кофе" << one << QString() << false;
    // A set price needs neither quantity nor cost; the catalog price is enough.
    QTest::newRow("set price: no quantity or cost asked for")
        << "Setprice" << kCurd << FieldValues {} << kCurdName << true;
    // A set price of 0 is refused.
    QTest::newRow("set price: price 0")
        << "Setprice" << kCurd << FieldValues {{"edtPriceField", "0"}} << kCurdName << false;
    // The write-off's locked catalog price counts as a price.
    QTest::newRow("write-off: the locked price counts")
        << "Writeoff" << kCurd << one << kCurdName << true;
    // clang-format on
}

// Checks "Сохранить" after the row's input, then that Ctrl+Enter confirms exactly when "Сохранить"
// is enabled.
void TestGoodsLineForm::save_rules()
{
    QFETCH(QString, kind);
    QFETCH(QString, barcode);
    QFETCH(FieldValues, typed);
    QFETCH(QString, name);
    QFETCH(bool, canSave);

    QQuickWindow *form = open(kind);
    QVERIFY(form);
    // A fresh form can never be saved, whatever the row.
    QVERIFY(!enabled(form, "btnSave"));
    setBarcode(form, barcode);
    fill(form, typed);
    // The name field shows what the lookup took, empty when it took nothing.
    QCOMPARE(text(form, "edtNameField"), name);
    QCOMPARE(enabled(form, "btnSave"), canSave);

    // Ctrl+Enter keeps to the same rules.
    QSignalSpy confirmed(form, SIGNAL(dialogResultYes()));
    QTest::keyClick(form, Qt::Key_Return, Qt::ControlModifier);
    // A refused line gives no confirmation at all.
    QCOMPARE(confirmed.count(), canSave ? 1 : 0);
    // A refused line is marked only by the disabled button, not by an error box.
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// Two short codes are saved by the test itself; the rows check that leading zeros keep short codes
// apart, while a GTIN-14 finds its EAN-13.
void TestGoodsLineForm::lookup_shortCodesApartGtinFormsMeet_data()
{
    QTest::addColumn<QString>("typed");
    // The goods item the line takes; empty for none.
    QTest::addColumn<QString>("name");
    // A shop's own short codes differ by their leading zeros; a GTIN is one product in each of its lengths.
    QTest::newRow("the stored short code") << "123" << QStringLiteral("Булка");
    // An added leading zero finds nothing.
    QTest::newRow("a leading zero before a stored short code") << "0123" << QString();
    // A short code stored with its leading zero is found as typed.
    QTest::newRow("a stored short code with its leading zero") << "054321" << QStringLiteral("Пряник");
    // One more zero before it finds nothing.
    QTest::newRow("one more leading zero before a stored short code") << "0054321" << QString();
    // A 0 before the EAN-13 of the milk finds the milk. "milk" is a marker, replaced at run time
    // by the catalog's name.
    QTest::newRow("the GTIN-14 of a stored EAN-13") << "04810000000017" << QStringLiteral("milk");
}

// Saves the two short-code goods, reloads the catalog and sets the row's text on a new income
// line.
void TestGoodsLineForm::lookup_shortCodesApartGtinFormsMeet()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    // The two goods go to the server through the catalog model before any form opens.
    for (const auto &[code, title] : {std::pair {QStringLiteral("123"), QStringLiteral("Булка")},
             std::pair {QStringLiteral("054321"), QStringLiteral("Пряник")}}) {
        Vorel::Goods item = goods()->getEmpty().value<Vorel::Goods>();
        item = goods()->setGoodsParam(item, QStringLiteral("Name"), title);
        item = goods()->setGoodsParam(item, QStringLiteral("Barcode"), code);
        item = goods()->setGoodsParam(item, QStringLiteral("Price"), 1.5);
        // Each save must succeed, or the lookups below would find nothing for the wrong reason.
        QVERIFY(goods()->saveItem(QVariant::fromValue(item)));
    }
    // Reloaded so that the form's lookups see the goods just saved.
    goods()->loadData();
    // The marker is swapped for the milk's name as the catalog holds it.
    if (name == QLatin1String("milk"))
        name = goods()->findGoodsByBarcode(kMilk).name();
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    setBarcode(form, typed);
    QCOMPARE(text(form, "edtNameField"), name);
    // The field keeps the text exactly as it was set, leading zeros included.
    QCOMPARE(text(form, "edtBarcodeField"), typed);
}

// A code that finds nothing must clear the goods, their price and their initial price from the
// line, while keeping the quantity; the right code brings them back.
void TestGoodsLineForm::lookup_codeThatFindsNothingLeavesTheLineWithoutGoods()
{
    // A new line of milk: its initial price is the income price of the document's date.
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    setBarcode(form, kMilk);
    // At the document's date the milk's income price is 1.95.
    QCOMPARE(text(form, "txtInitialPrice"), QStringLiteral("Пред. (исходная) цена: 1.95"));
    // Shown at four decimals, as on any income line.
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("1.9500"));
    fill(form, {{"edtQuantityField", "2"}});
    // The code typed on finds nothing: the line keeps neither the milk nor its price, and Enter, as a scanner
    // sends it after each code, brings neither back; the quantity typed stays.
    const QString unknown = kMilk + QStringLiteral("9");
    setBarcode(form, unknown);
    // Return, which a scanner sends after each code.
    QTest::keyClick(form, Qt::Key_Return);
    QCOMPARE(text(form, "edtBarcodeField"), unknown);
    QCOMPARE(text(form, "edtNameField"), QString());
    QCOMPARE(text(form, "edtPriceField"), QString());
    QCOMPARE(text(form, "edtCostField"), QString());
    // The quantity was typed by the operator, not taken from the goods, so it stays.
    QCOMPARE(text(form, "edtQuantityField"), QStringLiteral("2"));
    QCOMPARE(text(form, "txtInitialPrice"), QStringLiteral("Пред. (исходная) цена: "));
    // The line in dataItem loses the goods as well, not only the fields.
    QCOMPARE(
        lines()->getCheckLineParam(form->property("dataItem").value<Vorel::CheckLine>(), "Name").toString(), QString());
    QVERIFY(!enabled(form, "btnSave"));

    // A beginning that several goods share chooses none of them either.
    setBarcode(form, kMilk);
    // The milk is set first so that the step from a found item to a shared beginning is the one
    // checked.
    setBarcode(form, QStringLiteral("48100000000"));
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::keyClick(form, Qt::Key_Return);
    // After Escape and then Return the shared beginning still takes no goods.
    QCOMPARE(text(form, "edtNameField"), QString());

    // The right code again: the milk comes back whole, its initial price with it.
    setBarcode(form, kMilk);
    QTest::keyClick(form, Qt::Key_Return);
    QCOMPARE(text(form, "edtBarcodeField"), kMilk);
    QCOMPARE(text(form, "edtNameField"), kMilkName);
    // 2.2 × the kept quantity 2 gives 4.4.
    fill(form, {{"edtPriceField", "2.2000"}});
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.price(), 2.2);
    QCOMPARE(line.totalSum(), 4.4);
    // The initial price read again for the milk is 1.95.
    QCOMPARE(line.discountSum(), 1.95);
    // Closed before the same form is opened again for a set-price line.
    form->close();

    // A set-price line: a code that finds nothing takes the mark-ups away, the goods' code brings them back.
    const Vorel::CheckLine edited = lineOf(kMilk, 12, 0, 9.99);
    form = open(QStringLiteral("Setprice"), &edited);
    QVERIFY(form);
    // An existing line opens in its price here; the operator goes back to the barcode.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtPriceField")))->hasActiveFocus());
    qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtBarcodeField")))->forceActiveFocus();
    setBarcode(form, QStringLiteral("кофе"));
    // The mark-ups are already cleared before Return.
    QCOMPARE(text(form, "edtMaxMarkupField"), QString());
    QTest::keyClick(form, Qt::Key_Return);
    QCOMPARE(text(form, "edtNameField"), QString());
    QCOMPARE(text(form, "edtMaxMarkupField"), QString());
    // The line's own price was no price of the goods: it stays.
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("12.00"));
    setBarcode(form, kMilk);
    QCOMPARE(text(form, "edtNameField"), kMilkName);
    // The milk's own mark-ups, 30 and 0, come back with it.
    QCOMPARE(text(form, "edtMaxMarkupField"), QStringLiteral("30"));
    QCOMPARE(text(form, "edtSupplierMarkupField"), QStringLiteral("0"));
}

// Two first scans, one of an unknown code and one of a known code, each followed by a second scan
// of the curd.
void TestGoodsLineForm::lookup_enterToldTheCodeFoundNothingAndTheNextScanReplacesIt_data()
{
    QTest::addColumn<QString>("first");
    // What the first code and its Enter tell under the barcode; "" when it finds goods.
    QTest::addColumn<QString>("told");

    // An unknown code shows this message under the barcode.
    QTest::newRow("a code the catalog lacks")
        << QStringLiteral("4607000000031") << QStringLiteral("Товар не найден: 4607000000031");
    // A known code shows no message.
    QTest::newRow("a code the catalog holds") << kMilk << QString();
}

// A keyboard scanner types its code and Enter into the barcode field: the next code scanned must not be added to
// the text the first left there.
void TestGoodsLineForm::lookup_enterToldTheCodeFoundNothingAndTheNextScanReplacesIt()
{
    QFETCH(QString, first);
    QFETCH(QString, told);

    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtBarcodeField")))->hasActiveFocus());
    // The code and its Return are typed 10 apart, as a scanner types them.
    typeAsScanner(form, first + QStringLiteral("\r"), 10);
    QCOMPARE(text(form, "edtBarcodeField"), first);
    // The message under the barcode is shown only when the row expects one.
    QCOMPARE(shown(form, "txtUnknownCode"), !told.isEmpty());
    if (!told.isEmpty()) {
        QCOMPARE(text(form, "txtUnknownCode"), told);
        QCOMPARE(text(form, "edtNameField"), QString());
        QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goodsline_unknown_code.png")));
    }

    // The second scan arrives right after the first code and its Return were left in the field.
    typeAsScanner(form, kCurd + QStringLiteral("\r"), 10);
    // The field holds only the second code; nothing is added to the first.
    QCOMPARE(text(form, "edtBarcodeField"), kCurd);
    QCOMPARE(text(form, "edtNameField"), kCurdName);
    // The message of an unknown first code goes once the next code finds goods.
    QVERIFY(!shown(form, "txtUnknownCode"));
    // The line in dataItem holds the curd, not only the fields.
    QCOMPARE(
        lines()->getCheckLineParam(form->property("dataItem").value<Vorel::CheckLine>(), "Barcode").toString(), kCurd);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// Three codes for every kind, typed at scanner speed against a server that answers late.
void TestGoodsLineForm::typing_codeAtScannerSpeedReachesTheLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // The barcode of the goods item the line takes.
    QTest::addColumn<QString>("barcode");

    // Every kind but write-off asks the server for the goods' income price as soon as the typed beginning
    // finds one goods item, while the scanner types on; the server answers late.
    for (const char *kind : {"Income", "Posting", "Move", "Writeoff", "Setprice"}) {
        // The code the curd is stored with.
        QTest::addRow("%s, a code of the catalog", kind) << QString(kind) << kCurd << kCurdName << kCurd;
        // Its beginning finds the milk alone; the code itself finds nothing.
        QTest::addRow("%s, a code the catalog lacks", qPrintable(kind))
            << kind << QStringLiteral("4810000000019") << QString() << QString();
        // A marking's GTIN-14 of the EAN-13 a goods file stored.
        QTest::addRow("%s, the GTIN-14 of a code of the catalog", kind)
            << QString(kind) << QStringLiteral("0") + kCurd << kCurdName << kCurd;
    }
}

// Types the row's code and Return at scanner speed, and checks that the line holds exactly the
// goods the field ends up showing.
void TestGoodsLineForm::typing_codeAtScannerSpeedReachesTheLine()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, barcode);

    QQuickWindow *form = open(kind);
    QVERIFY(form);
    // The barcode field must have the keyboard before the keys go out.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtBarcodeField")))->hasActiveFocus());
    typeAsScanner(form, code + QStringLiteral("\r"), 10);

    // A goods item found writes its own barcode into the field.
    QCOMPARE(text(form, "edtBarcodeField"), name.isEmpty() ? code : barcode);
    QCOMPARE(text(form, "edtNameField"), name);
    const auto lineShown = [&] { return form->property("dataItem").value<Vorel::CheckLine>(); };
    // A code that finds nothing leaves the line without goods and cannot be saved; the test ends
    // there.
    if (name.isEmpty()) {
        QCOMPARE(lines()->getCheckLineParam(lineShown(), "Name").toString(), QString());
        QVERIFY(!enabled(form, "btnSave"));
        return;
    }
    // The saved line holds the goods the field shows.
    QCOMPARE(lines()->getCheckLineParam(lineShown(), "Barcode").toString(), barcode);
    // A set-price line has no quantity, so the save is not checked for that kind.
    if (!shown(form, "edtQuantity"))
        return;
    // When the form left the price empty, 3.80 is typed so that the save rules can pass.
    if (text(form, "edtPriceField").isEmpty())
        fill(form, {{"edtPriceField", "3.80"}});
    fill(form, {{"edtQuantityField", "2"}});
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    // The confirmed line keeps the barcode and the name of the goods taken.
    QCOMPARE(lines()->getCheckLineParam(line, "Barcode").toString(), barcode);
    QCOMPARE(lines()->getCheckLineParam(line, "Name").toString(), name);
}

// One burst of keys fills a whole line and confirms it while the income price arrives late.
void TestGoodsLineForm::typing_wholeLineWithItsSaveShortcutAtScannerSpeed()
{
    // Code, Enter, Tab past the goods buttons and the price to the quantity, the quantity and Ctrl+Enter, all
    // while the income price comes late: the save shortcut comes after the keys before it, and saves once.
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtBarcodeField")))->hasActiveFocus());
    QSignalSpy confirmed(form, SIGNAL(dialogResultYes()));
    // Four tabs take the keyboard from the barcode past the goods buttons and the price to the
    // quantity.
    typeAsScanner(form, kCurd + QStringLiteral("\r\t\t\t\t2\x02"), 10);

    // The confirmation waits for the late answer, and it must come once.
    QTRY_COMPARE(confirmed.count(), 1);
    const auto line = form->property("dataItem").value<Vorel::CheckLine>();
    QCOMPARE(lines()->getCheckLineParam(line, "Barcode").toString(), kCurd);
    // The typed 2 reached the quantity before the save.
    QCOMPARE(lines()->getCheckLineParam(line, "Quantity").toDouble(), 2.0);
}

// Checks the mark-ups a set-price line shows, the formula price they give, the refusal of a higher
// price, and that changed mark-ups are saved to the goods once.
void TestGoodsLineForm::setPrice_markupsCapThePrice()
{
    // A set-price line of milk that came in at 10.00 and is to sell at 12.00; the catalog gives milk
    // the mark-ups 30 % and 0 %.
    const Vorel::CheckLine edited = lineOf(kMilk, 12, 0, 10);
    QQuickWindow *form = open(QStringLiteral("Setprice"), &edited);
    QVERIFY(form);
    // Set price hides quantity and cost.
    QVERIFY(!shown(form, "edtQuantity"));
    QVERIFY(!shown(form, "edtCost"));
    QVERIFY(shown(form, "edtMaxMarkup"));
    QCOMPARE(findByName(form, "edtPrice")->property("label").toString(), QStringLiteral("Цена новая"));
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("12.00"));
    // The initial price shown at two decimals.
    QCOMPARE(text(form, "txtInitialPrice"), QStringLiteral("Пред. (исходная) цена: 10.00"));
    QCOMPARE(text(form, "edtMaxMarkupField"), QStringLiteral("30"));
    QCOMPARE(text(form, "edtSupplierMarkupField"), QStringLiteral("0"));

    // Mark-ups typed with a comma; Enter in a mark-up field puts the formula's price.
    typeInto(form, QStringLiteral("edtMaxMarkupField"), QStringLiteral("25,5"));
    // The comma is shown as a point.
    QCOMPARE(text(form, "edtMaxMarkupField"), QStringLiteral("25.5"));
    typeInto(form, QStringLiteral("edtSupplierMarkupField"), QStringLiteral("10"));
    QTest::keyClick(form, Qt::Key_Return);
    // The expected figures fit initial × (1 + maximum/100) / (1 + supplier/100): 10 × 1.255 / 1.10
    // = 11.409…, shown as 11.41.
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("11.41"));
    fill(form, {{"edtMaxMarkupField", "25"}});
    // With 25: 10 × 1.25 / 1.10 = 11.3636…, shown as 11.36.
    click(form, QStringLiteral("btnFormulaPrice"));
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("11.36"));

    // Above the formula's price the line is refused and the form stays, ready for a lower price.
    const int savesBefore = goodsSaves();
    fill(form, {{"edtPriceField", "11.37"}});
    QSignalSpy confirmed(form, SIGNAL(dialogResultYes()));
    // save() is used rather than confirm(), since a refusal is expected here.
    save(form);
    QCOMPARE(confirmed.count(), 0);
    // The only error is the refusal, naming both prices.
    QCOMPARE(m_helper->errors,
        QStringList {QStringLiteral("Введенная цена 11.37 превышает максимально допустимую цену 11.36")});
    QVERIFY(form->isVisible());
    // A refused line also saves no mark-ups to the goods.
    QCOMPARE(goodsSaves(), savesBefore);

    fill(form, {{"edtPriceField", "11.36"}});
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    // The formula price itself is allowed.
    QCOMPARE(line.price(), 11.36);
    // A set-price line stores quantity 0 and cost 0.
    QCOMPARE(line.quantity(), 0.0);
    QCOMPARE(line.totalSum(), 0.0);
    // The initial price stays 10.
    QCOMPARE(line.discountSum(), 10.0);
    // The accepted save adds no error.
    QCOMPARE(m_helper->errors.size(), 1);

    // The changed mark-ups went to the goods item, once; its own price did not change.
    QCOMPARE(goodsSaves(), savesBefore + 1);
    const QJsonObject milk = stored("Goods", "Barcode", kMilk);
    QCOMPARE(milk.value("MaximumMarkup").toDouble(), 25.0);
    QCOMPARE(milk.value("SupplierMarkup").toDouble(), 10.0);
    // The catalog price stays at 2.49; only the mark-ups change.
    QCOMPARE(milk.value("Price").toDouble(), 2.49);
    QCOMPARE(milk.value("Name").toString(), kMilkName);

    // Unchanged mark-ups save nothing.
    form->close();
    // Opened again with the same line; the mark-ups shown now come from the saved goods item.
    form = open(QStringLiteral("Setprice"), &edited);
    QVERIFY(form);
    QCOMPARE(text(form, "edtMaxMarkupField"), QStringLiteral("25"));
    QCOMPARE(text(form, "edtSupplierMarkupField"), QStringLiteral("10"));
    fill(form, {{"edtPriceField", "11.00"}});
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.price(), 11.0);
    // Unchanged mark-ups cause no further goods save.
    QCOMPARE(goodsSaves(), savesBefore + 1);
}

// With the server down, saving the mark-ups fails and is reported, yet the line is still
// confirmed.
void TestGoodsLineForm::setPrice_failedMarkupSaveIsToldAndTheLineKept()
{
    // Milk came in at 10.00; 12.00 is within the 25 % typed as its new maximum mark-up.
    const Vorel::CheckLine edited = lineOf(kMilk, 12, 0, 10);
    QQuickWindow *form = open(QStringLiteral("Setprice"), &edited);
    QVERIFY(form);
    // 25 differs from the milk's stored 30, so the confirm has mark-ups to save.
    fill(form, {{"edtMaxMarkupField", "25"}});
    QCOMPARE(text(form, "edtMaxMarkupField"), QStringLiteral("25"));

    // Stopped after the form has read everything it shows.
    m_server->stop();
    // The goods item cannot be read again either: the one loaded is saved, and that fails as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refreshItemFromDb not read:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveLineMarkups error:"));
    Vorel::CheckLine line;
    // The line confirms even though the goods save fails.
    QVERIFY(confirm(form, &line));
    // The goods item's save failed and says so; the line the operator made is kept all the same.
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY(!m_helper->errors.first().isEmpty());
    QCOMPARE(line.price(), 12.0);
    // The line keeps its price 12 and its initial price 10.
    QCOMPARE(line.discountSum(), 10.0);
}

// Each row types two mark-ups on a set-price line of milk at 12 and presses the formula button.
void TestGoodsLineForm::setPrice_formulaFromTheMarkups_data()
{
    QTest::addColumn<double>("initial");
    QTest::addColumn<QString>("maxMarkup");
    QTest::addColumn<QString>("supplierMarkup");
    QTest::addColumn<QString>("formulaPrice");
    QTest::addColumn<bool>("canSave");

    // clang-format off
    QTest::newRow("25 and 10 from 10.00")                       << 10.0 << "25"    << "10" << "11.36" << true;
    // 1.99 × 1.30 / 1 = 2.587, shown as 2.59.
    QTest::newRow("30 and 0 from 1.99")                         << 1.99 << "30"    << "0"  << "2.59"  << true;
    // 25.04 is read at one decimal as 25.0, so the result is again 11.36.
    QTest::newRow("a mark-up of two decimals counts at one")    << 10.0 << "25.04" << "10" << "11.36" << true;
    // An empty supplier's mark-up counts as 0: 10 × 1.25 = 12.50.
    QTest::newRow("an empty supplier's mark-up counts as 0")    << 10.0 << "25"    << ""   << "12.50" << true;
    // No formula: the price stays 12.00 and the line can still be saved.
    QTest::newRow("maximum mark-up 0: no formula")              << 10.0 << "0"     << "10" << ""      << true;
    // An empty maximum also gives no formula.
    QTest::newRow("an empty maximum mark-up: no formula")       << 10.0 << ""      << "10" << ""      << true;
    // A negative supplier's mark-up gives no formula.
    QTest::newRow("a supplier's mark-up below 0: no formula")   << 10.0 << "25"    << "-5" << ""      << true;
    // A maximum that is no number makes the line impossible to save.
    QTest::newRow("a maximum mark-up that is no number")        << 10.0 << "abc"   << "10" << ""      << false;
    // A supplier's mark-up that is no number also makes it impossible to save.
    QTest::newRow("a supplier's mark-up that is no number")     << 10.0 << "25"    << "1x" << ""      << false;
    // clang-format on
}

// Presses the formula button after the row's mark-ups, then tries a price far above every formula
// price in the table.
void TestGoodsLineForm::setPrice_formulaFromTheMarkups()
{
    QFETCH(double, initial);
    QFETCH(QString, maxMarkup);
    QFETCH(QString, supplierMarkup);
    QFETCH(QString, formulaPrice);
    QFETCH(bool, canSave);

    const Vorel::CheckLine edited = lineOf(kMilk, 12, 0, initial);
    QQuickWindow *form = open(QStringLiteral("Setprice"), &edited);
    QVERIFY(form);
    fill(form, {{"edtMaxMarkupField", maxMarkup}, {"edtSupplierMarkupField", supplierMarkup}});
    // Clicked on every row, even where no formula is expected.
    click(form, QStringLiteral("btnFormulaPrice"));
    // Without a formula the price is left alone.
    QCOMPARE(text(form, "edtPriceField"), formulaPrice.isEmpty() ? QStringLiteral("12.00") : formulaPrice);
    QCOMPARE(enabled(form, "btnSave"), canSave);
    if (!canSave)
        return;

    // Any price goes when the mark-ups give no formula; above the formula's price none does.
    fill(form, {{"edtPriceField", "99.00"}});
    QSignalSpy confirmed(form, SIGNAL(dialogResultYes()));
    save(form);
    // Confirmed only when there is no formula to cap the price.
    QCOMPARE(confirmed.count(), formulaPrice.isEmpty() ? 1 : 0);
    if (formulaPrice.isEmpty()) {
        QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
        return;
    }
    QCOMPARE(m_helper->errors.size(), 1);
    // The maximum allowed price is taken from the message.
    const QRegularExpression refusal(
        QStringLiteral("^Введенная цена 99.00 превышает максимально допустимую цену (.+)$"));
    const QRegularExpressionMatch match = refusal.match(m_helper->errors.first());
    QVERIFY2(match.hasMatch(), qPrintable(m_helper->errors.first()));
    // The captured limit is compared as a number, so how it is written does not matter.
    QCOMPARE(match.captured(1).toDouble(), formulaPrice.toDouble());
}

// Goods may be made or edited from income and posting lines only.
void TestGoodsLineForm::goodsButtons_onlyWhereGoodsMayBeMade_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("income") << "Income" << true;
    QTest::newRow("posting") << "Posting" << true;
    QTest::newRow("move") << "Move" << false;
    QTest::newRow("write-off") << "Writeoff" << false;
    QTest::newRow("set price") << "Setprice" << false;
}

// Checks where the goods buttons are shown, and that F2 and Insert open the goods form only where
// it is allowed.
void TestGoodsLineForm::goodsButtons_onlyWhereGoodsMayBeMade()
{
    QFETCH(QString, kind);
    QFETCH(bool, allowed);
    QQuickWindow *form = open(kind);
    QVERIFY(form);
    // The goods form exists for every kind; only its buttons and keys differ.
    QQuickWindow *goodsWindow = goodsForm(form);
    QVERIFY(goodsWindow);
    QCOMPARE(shown(form, "btnNewGoods"), allowed);
    QCOMPARE(shown(form, "btnEditGoods"), allowed);
    // The edit button is disabled while the line has no goods.
    QVERIFY(!enabled(form, "btnEditGoods"));

    // F2 with an empty barcode field has nothing to edit.
    QTest::keyClick(form, Qt::Key_F2);
    // F2 does nothing while the barcode field is empty.
    QVERIFY(!goodsWindow->isVisible());
    setBarcode(form, kCurd);
    // Once goods are found, the edit button is enabled for every kind, even where it is hidden.
    QCOMPARE(enabled(form, "btnEditGoods"), true);

    QTest::keyClick(form, Qt::Key_F2);
    // F2 opens the goods form only where goods may be made.
    QCOMPARE(goodsWindow->isVisible(), allowed);
    if (allowed) {
        QCOMPARE(goodsWindow->title(), QStringLiteral("Редактирование товара"));
        QCOMPARE(text(goodsWindow, "edtNameField"), kCurdName);
        goodsWindow->close();
        // The window system gives the keys back to the line form.
        form->requestActivate();
        // Waits until the line form is active again, so the Insert below reaches it.
        QVERIFY(QTest::qWaitForWindowActive(form, TestWaits::limitMs()));
    }
    // Insert opens the goods form for a new item where it is allowed.
    QTest::keyClick(form, Qt::Key_Insert);
    QCOMPARE(goodsWindow->isVisible(), allowed);
    if (allowed) {
        QCOMPARE(goodsWindow->title(), QStringLiteral("Создание нового товара"));
        // A new item starts with an empty name.
        QCOMPARE(text(goodsWindow, "edtNameField"), QString());
    }
}

// A new goods item made from an unknown code goes into the line once it is saved.
void TestGoodsLineForm::goodsForm_newGoodsEntersTheLineOnceSaved()
{
    // A code the catalog does not know is typed, then the goods item is made for it.
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    // A code the catalog lacks, so the line has no goods.
    setBarcode(form, QStringLiteral("4810000000200"));
    QCOMPARE(text(form, "edtNameField"), QString());
    click(form, QStringLiteral("btnNewGoods"));
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    QCOMPARE(goodsWindow->title(), QStringLiteral("Создание нового товара"));
    // The price is typed with a comma.
    fill(goodsWindow,
        {{"edtNameField", "Печенье овсяное 300 г"}, {"edtBarcodeField", "4810000000200"}, {"edtPriceField", "5,75"}});
    save(goodsWindow);
    // The goods form closes after a save that succeeds.
    QTRY_VERIFY(!goodsWindow->isVisible());

    // Read straight from the server's store.
    const QJsonObject saved = stored("Goods", "Barcode", "4810000000200");
    QVERIFY(!saved.isEmpty());
    QCOMPARE(text(form, "edtBarcodeField"), QStringLiteral("4810000000200"));
    QCOMPARE(text(form, "edtNameField"), QStringLiteral("Печенье овсяное 300 г"));
    // Its price 5.75 enters the income line at four decimals.
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("5.7500"));
    // The new item has no income price, so its catalog price is the initial price.
    QCOMPARE(text(form, "txtInitialPrice"), QStringLiteral("Пред. (исходная) цена: 5.75"));

    fill(form, {{"edtQuantityField", "2"}});
    // 5.75 × 2 = 11.50.
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("11.50"));
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    // The line holds the saved item, not a copy of its own.
    QCOMPARE(line.goods().id(), saved.value("Id").toString());
    QCOMPARE(line.price(), 5.75);
    QCOMPARE(line.totalSum(), 11.5);
    QCOMPARE(line.discountSum(), 5.75);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// Stored numbers with more digits than the goods form's fields must be shown at the fields' own
// decimals.
void TestGoodsLineForm::goodsForm_storedNumbersShownAtTheFieldsDecimals()
{
    // An item whose numbers came from elsewhere with digits the fields do not have.
    const QJsonObject item {{"Id", "7d1f0c55-3c1e-4f59-9b7a-000000000309"}, {"Deleted", false},
        {"Name", "Сушки ванильные 200 г"}, {"Barcode", "4810000000309"}, {"Price", 0.1 + 0.2}, {"MaximumMarkup", 12.5},
        {"SupplierMarkup", 1e-7}, {"Netto", 0.2004}, {"RatingFlag", 0}, {"Departament", 0}, {"Measure", "шт"},
        {"ExpDate", ""}, {"SalesGroup", ""}, {"VATrate", 0.2}, {"Prices", QJsonArray()}};
    // Saved through the storage object, bypassing the goods model.
    QVERIFY(!m_dao->save(QStringLiteral("Goods"), QStringLiteral("Goods"), item).failed);
    // Refreshed so that the lookup sees the new item.
    goods()->refresh();
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    setBarcode(form, QStringLiteral("4810000000309"));
    QCOMPARE(text(form, "edtNameField"), QStringLiteral("Сушки ванильные 200 г"));
    click(form, QStringLiteral("btnEditGoods"));
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    // Each at the decimals its field is read with: never the double's "0.30000000000000004" nor "1e-7".
    QCOMPARE(text(goodsWindow, "edtPriceField"), QStringLiteral("0.3"));
    QCOMPARE(text(goodsWindow, "edtMaxMarkupField"), QStringLiteral("12.5"));
    // 1e-7 at the field's decimals is nothing, so the field stays empty.
    QCOMPARE(text(goodsWindow, "edtSupplierMarkupField"), QString());
    // 0.2004 is cut to 0.2.
    QCOMPARE(text(goodsWindow, "edtNettoField"), QStringLiteral("0.2"));
    // A RatingFlag of 0 shows as an empty field.
    QCOMPARE(text(goodsWindow, "edtRatingField"), QString());
    // These stored numbers do not keep the form from being saved.
    QVERIFY(findByName(goodsWindow, "btnSave")->property("enabled").toBool());
    QVERIFY(grabShown(goodsWindow).save(screenshotDir() + QStringLiteral("/goods_storednumbers.png")));
}

// Expiry dates typed in a new goods form: only days of this century are taken.
void TestGoodsLineForm::goodsForm_expiryDateOfThisCenturyOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // stored: the ExpDate the goods item is saved with; empty when the form refuses the date.
    QTest::newRow("a day of this century") << "31.12.2027"
                                           << "2027-12-31";
    // A two-digit year is read as this century's.
    QTest::newRow("a two-digit year is of this century") << "31.12.27"
                                                         << "2027-12-31";
    // A four-digit year 0027 is refused, not turned into a year of the last century.
    QTest::newRow("year 0027 is no slip into 1927") << "31.12.0027"
                                                    << "";
    // A year of the last century is refused.
    QTest::newRow("a year of the last century") << "31.12.1927"
                                                << "";
    // A day that does not exist is refused.
    QTest::newRow("a day that does not exist") << "31.02.2027"
                                               << "";
}

// Types the row's date into a new goods item and checks whether the form takes it and, if so, the
// ExpDate saved.
void TestGoodsLineForm::goodsForm_expiryDateOfThisCenturyOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    // An unknown code, so the goods form opens for a new item.
    setBarcode(form, QStringLiteral("4810000000200"));
    click(form, QStringLiteral("btnNewGoods"));
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    fill(goodsWindow,
        {{"edtNameField", "Печенье овсяное 300 г"}, {"edtBarcodeField", "4810000000200"}, {"edtPriceField", "5.75"},
            {"edtExpDateField", typed}});
    // The form's answer to a date it does not take: "Сохранить" stays disabled and the date turns red.
    const bool refused = stored.isEmpty();
    // A refused date keeps "Сохранить" disabled.
    QCOMPARE(findByName(goodsWindow, "btnSave")->property("enabled").toBool(), !refused);
    QCOMPARE(findByName(goodsWindow, "edtExpDateField")->property("color").value<QColor>() == QColor("red"), refused);
    // A screenshot is taken for one row only.
    if (typed == QLatin1String("31.12.0027"))
        QVERIFY(grabShown(goodsWindow).save(screenshotDir() + QStringLiteral("/goods_expiry0027.png")));
    if (refused)
        return;
    save(goodsWindow);
    QTRY_VERIFY(!goodsWindow->isVisible());
    // this-> is needed because the fetched QString named stored hides the helper of the same name.
    const QString expiry = this->stored("Goods", "Barcode", "4810000000200").value("ExpDate").toString();
    // Only the beginning of the stored text is compared with the expected date.
    QVERIFY2(expiry.startsWith(stored), qPrintable(expiry));
}

// A new item whose save fails leaves the line as it was and keeps the goods form open with what
// was typed; the same form saves the item once the server is back.
void TestGoodsLineForm::goodsForm_failedSaveKeepsTheLineAndTheGoodsForm()
{
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    setBarcode(form, kMilk);
    // A quantity is typed first, to check that the line keeps it through the failed save.
    fill(form, {{"edtQuantityField", "2"}});
    // Insert opens the goods form for a new item.
    QTest::keyClick(form, Qt::Key_Insert);
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    fill(goodsWindow,
        {{"edtNameField", "Печенье овсяное 300 г"}, {"edtBarcodeField", "4810000000200"}, {"edtPriceField", "5.75"}});

    // Stopped just before the save.
    m_server->stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setNewGoods error:"));
    save(goodsWindow);

    // One error box for the failed save.
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY2(m_helper->errors.first().startsWith(QStringLiteral("Ошибка сохранения товара:\n")),
        qPrintable(m_helper->errors.first()));
    QVERIFY(goodsWindow->isVisible());
    QCOMPARE(text(goodsWindow, "edtNameField"), QStringLiteral("Печенье овсяное 300 г"));
    QCOMPARE(text(form, "edtBarcodeField"), kMilk);
    QCOMPARE(text(form, "edtNameField"), kMilkName);
    // The milk's 1.9500 × 2 = 3.90 are unchanged.
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("1.9500"));
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("3.90"));
    QCOMPARE(form->property("dataItem").value<Vorel::CheckLine>().goods().barcode(), kMilk);
    // Nothing reached the server's store.
    QVERIFY(stored("Goods", "Barcode", "4810000000200").isEmpty());

    // Back on line, the same goods form saves the item, which then enters the line.
    QVERIFY(m_server->start({"--quiet", "--kind", "retail"}));
    QVERIFY(m_storage->connectToServer(m_server->address()));
    // A count of 0 failures means the login worked.
    QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
    // The same goods form, still holding what was typed, is saved again.
    save(goodsWindow);
    QTRY_VERIFY(!goodsWindow->isVisible());
    const QJsonObject saved = stored("Goods", "Barcode", "4810000000200");
    QVERIFY(!saved.isEmpty());
    QCOMPARE(text(form, "edtNameField"), QStringLiteral("Печенье овсяное 300 г"));
    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.goods().id(), saved.value("Id").toString());
    QCOMPARE(line.quantity(), 2.0);
    // The new item's 5.75 × the kept quantity 2 = 11.5.
    QCOMPARE(line.totalSum(), 11.5);
    // No new error beyond the first.
    QCOMPARE(m_helper->errors.size(), 1);
}

// Renaming the goods from the line keeps the numbers typed on the line.
void TestGoodsLineForm::goodsForm_renamedGoodsKeepTheLineNumbers()
{
    // Curd at 3.5 × 4, with initial price 3.2.
    const Vorel::CheckLine edited = lineOf(kCurd, 3.5, 4, 3.2);
    QQuickWindow *form = open(QStringLiteral("Posting"), &edited);
    QVERIFY(form);
    fill(form, {{"edtPriceField", "3.55"}});
    // 3.55 × 4 = 14.20.
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("14.20"));

    QTest::keyClick(form, Qt::Key_F2);
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    QCOMPARE(text(goodsWindow, "edtNameField"), kCurdName);
    fill(goodsWindow, {{"edtNameField", "Творог 5% 350 г"}});
    save(goodsWindow);
    // The question about the rename belongs to the goods form.
    auto *question = qobject_cast<QQuickWindow *>(findByName(goodsWindow, "fmConfirm"));
    QTRY_VERIFY(question && question->isVisible());
    // Answered "yes" by its button.
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");
    QTRY_VERIFY(!goodsWindow->isVisible());

    QCOMPARE(stored("Goods", "Barcode", kCurd).value("Name").toString(), QStringLiteral("Творог 5% 350 г"));
    QCOMPARE(text(form, "edtNameField"), QStringLiteral("Творог 5% 350 г"));
    QCOMPARE(text(form, "edtBarcodeField"), kCurd);
    // The price typed before the rename stays.
    QCOMPARE(text(form, "edtPriceField"), QStringLiteral("3.55"));
    QCOMPARE(text(form, "edtQuantityField"), QStringLiteral("4.000"));
    QCOMPARE(text(form, "edtCostField"), QStringLiteral("14.20"));

    Vorel::CheckLine line;
    QVERIFY(confirm(form, &line));
    QCOMPARE(line.goods().name(), QStringLiteral("Творог 5% 350 г"));
    QCOMPARE(line.price(), 3.55);
    QCOMPARE(line.quantity(), 4.0);
    QCOMPARE(line.totalSum(), 14.2);
    // The line keeps its initial price of 3.2.
    QCOMPARE(line.discountSum(), 3.2);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// The goods item edited from a line is saved as the goods tab saves it: only what the operator changed goes over
// the item as the server holds it then, and what was saved meanwhile is told.
void TestGoodsLineForm::goodsForm_editedGoodsKeepWhatWasSavedMeanwhile()
{
    // An existing curd line, from which F2 opens its goods item.
    const Vorel::CheckLine edited = lineOf(kCurd, 3.5, 4, 3.2);
    QQuickWindow *form = open(QStringLiteral("Posting"), &edited);
    QVERIFY(form);
    QTest::keyClick(form, Qt::Key_F2);
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    // The price the goods form shows when it opens.
    QCOMPARE(text(goodsWindow, "edtPriceField"), QStringLiteral("3.8"));

    // Another workplace changes the price while the form is open.
    QJsonObject record = stored("Goods", "Barcode", kCurd);
    // The record is saved again without its Modified field.
    record.remove(QStringLiteral("Modified"));
    record.insert(QStringLiteral("Price"), 4.1);
    // The price is changed on the server behind the open form.
    QVERIFY(m_dao->save(QStringLiteral("Goods"), QStringLiteral("Goods"), record).failed == 0);
    // The operator changes only the country.
    fill(goodsWindow, {{"edtCountryField", QStringLiteral("Литва")}});
    save(goodsWindow);
    QTRY_VERIFY(!goodsWindow->isVisible());

    const QJsonObject saved = stored("Goods", "Barcode", kCurd);
    // The newer price is kept, not the one the form showed.
    QCOMPARE(saved.value("Price").toDouble(), 4.1);
    QCOMPARE(saved.value("Country").toString(), QStringLiteral("Литва"));
    QObject *info = nullptr;
    // The message box comes after the save, hence the wait; the double parentheses mark the
    // assignment as intended.
    QTRY_VERIFY((info = findByName(form, "fmInfo")));
    // The message names the goods, the field, the old and new values, and which one was kept.
    QCOMPARE(info->property("text").toString(),
        QStringLiteral("Товар [%1] сохранён. После открытия формы он был изменён:\n"
                       "Цена: было 3.8, стало 4.1 (оставлено новое значение)")
            .arg(kCurdName));
    auto *infoWindow = qobject_cast<QQuickWindow *>(info);
    QTRY_VERIFY(infoWindow && infoWindow->isVisible());
    QVERIFY(grabShown(infoWindow).save(screenshotDir() + QStringLiteral("/goodsline_goods_saved_over_newer.png")));
    // The line still shows the curd.
    QCOMPARE(text(form, "edtNameField"), kCurdName);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// The rows are the ones the goods-tab tests of price lists use.
void TestGoodsLineForm::goodsForm_priceListSavedEntryByEntry_data()
{
    // The same data the base class gives the goods tab's price list tests.
    addPriceListRows();
}

// The goods item's price list edited from a line is saved as from the goods tab: entry by entry.
void TestGoodsLineForm::goodsForm_priceListSavedEntryByEntry()
{
    // The base class plays a price-list row through whatever goods form the lambda opens.
    playPriceListRow(
        [this]() -> OpenedForm {
            // A line of the row's goods item, from which F2 opens it.
            const Vorel::CheckLine edited = lineOf(itemBarcode(), 3.5, 4, 3.2);
            QQuickWindow *form = open(QStringLiteral("Posting"), &edited);
            // An empty result tells the base class that the form did not open.
            if (!form)
                return {};
            QTest::keyClick(form, Qt::Key_F2);
            // The goods form and the line form that holds it.
            return {goodsForm(form), form};
        },
        "every entry changed meanwhile, the operator changes two of them",
        QStringLiteral("goodsline_goods_kept_prices.png"));
}

// Scanned codes reach the line form only while it is open and nothing covers it.
void TestGoodsLineForm::scanner_fillsTheBarcodeOnlyWhileTheFormIsInFront()
{
    QQuickWindow *form = open(QStringLiteral("Income"));
    QVERIFY(form);
    // Opening the form puts it among the scanner's listeners.
    QVERIFY(m_scaner->listeners.contains(form));
    // A scan sent straight from the scanner object, with no keys.
    emit m_scaner->scanerEvent(kBread);
    QCOMPARE(text(form, "edtBarcodeField"), kBread);
    QCOMPARE(text(form, "edtNameField"), kBreadName);

    // The goods form takes the codes while it covers the line form.
    QTest::keyClick(form, Qt::Key_Insert);
    QQuickWindow *goodsWindow = goodsForm(form);
    QTRY_VERIFY(goodsWindow->isVisible());
    // While the goods form is up, the line form leaves the listeners.
    QVERIFY(!m_scaner->listeners.contains(form));
    emit m_scaner->scanerEvent(kMilk);
    QCOMPARE(text(goodsWindow, "edtBarcodeField"), kMilk);
    // The scan covered by the goods form leaves the line as it was.
    QCOMPARE(text(form, "edtBarcodeField"), kBread);
    QCOMPARE(text(form, "edtNameField"), kBreadName);

    click(goodsWindow, QStringLiteral("btnCancel"));
    QTRY_VERIFY(!goodsWindow->isVisible());
    // The line form comes back to the listeners after the goods form closes.
    QTRY_VERIFY(m_scaner->listeners.contains(form));
    emit m_scaner->scanerEvent(kCurd);
    QCOMPARE(text(form, "edtBarcodeField"), kCurd);
    QCOMPARE(text(form, "edtNameField"), kCurdName);

    // Closed, it takes nothing.
    form->close();
    // Closing the form takes it off the listeners.
    QTRY_VERIFY(!m_scaner->listeners.contains(form));
    emit m_scaner->scanerEvent(kMilk);
    QCOMPARE(text(form, "edtBarcodeField"), kCurd);
    // The line in dataItem still holds the curd.
    QCOMPARE(form->property("dataItem").value<Vorel::CheckLine>().goods().barcode(), kCurd);
}

// The field each line opens in, and the key typed there.
void TestGoodsLineForm::open_startsInTheFieldOneEdits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a new line starts with its goods") << "Income" << false << "edtBarcodeField"
                                                      << "7";
    QTest::newRow("an income line opens in its quantity") << "Income" << true << "edtQuantityField"
                                                          << "7";
    QTest::newRow("a write-off line opens in its quantity") << "Writeoff" << true << "edtQuantityField"
                                                            << "7";
    QTest::newRow("a set-price line opens in its price") << "Setprice" << true << "edtPriceField"
                                                         << "7";
}

// F2 on a line of the document opens it to change a number: what is typed replaces that number and
// leaves the barcode alone.
void TestGoodsLineForm::open_startsInTheFieldOneEdits()
{
    QFETCH(QString, kind);
    QFETCH(bool, existing);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    // Curd at 3.5 × 4, with initial price 3.2, used when the row opens an existing line.
    const Vorel::CheckLine edited = lineOf(kCurd, 3.5, 4, 3.2);
    QQuickWindow *form = open(kind, existing ? &edited : nullptr);
    QVERIFY(form);
    auto *target = qobject_cast<QQuickItem *>(findByName(form, field));
    QVERIFY(target);
    // Focus arrives after opening, hence the wait.
    QTRY_VERIFY(target->hasActiveFocus());
    QTest::keyClick(form, Qt::Key_7);
    // The key replaces the whole number, such as "4.000", rather than being added to it.
    QCOMPARE(text(form, field), typed);
    if (existing)
        QCOMPARE(text(form, "edtBarcodeField"), kCurd);
    form->close();
}

// A screenshot of each layout.
void TestGoodsLineForm::screenshots_eachLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("picture");
    // clang-format off
    QTest::newRow("income, a line being filled")  << "Income"   << kMilk       << "goodsline_income.png";
    // A beginning that several goods share, so the form shows goods to choose from.
    QTest::newRow("income, goods to choose from") << "Income"   << "481000000" << "goodsline_income_list.png";
    QTest::newRow("write-off")                    << "Writeoff" << kMilk       << "goodsline_writeoff.png";
    QTest::newRow("set price")                    << "Setprice" << kMilk       << "goodsline_setprice.png";
    // clang-format on
}

// Opens the kind, sets the code and saves a picture.
void TestGoodsLineForm::screenshots_eachLayout()
{
    QFETCH(QString, kind);
    QFETCH(QString, barcode);
    QFETCH(QString, picture);
    QQuickWindow *form = open(kind);
    QVERIFY(form);
    setBarcode(form, barcode);
    // The quantity is filled only for kinds where it can be edited.
    if (WhDocumentKind::of(kind).quantityEdited())
        fill(form, {{"edtQuantityField", "12.5"}});
    QVERIFY(grabShown(form).save(screenshotDir() + QLatin1Char('/') + picture));
}

// Runs every slot of the class in turn, each data row on its own.
QTEST_MAIN(TestGoodsLineForm)
#include "tst_goodslineform.moc"
