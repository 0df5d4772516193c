/*
 * Drives the goods tab and its edit form through the QML objects found by object name, calling
 * their QML methods by name and setting their properties the way an operator's input would. Each
 * test checks three things: the rows the table shows, the records the test server holds
 * afterwards, and the errors and warnings collected while it ran. The shared state comes from
 * GoodsScreensTestBase: m_server, m_helper, m_warnings, m_window, goods() and m_models. Qt Test
 * calls initTestCase once, then wraps every test function and every data row in init and cleanup,
 * so each starts from the state setUpTest builds. Some steps save screenshots into
 * screenshotDir().
 */
#include "GoodsScreensTestBase.h"

#include "GoodsAutoImport.h"
#include "ModelSalesGroup.h"
#include "PriceLists.h"
#include "vorelutils.h"

#include <QDir>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <tuple>

/** The goods tab: its filters, its marks and the goods form. */
class TestGoodsScreens : public GoodsScreensTestBase
{
    Q_OBJECT

private slots:
    // Called once before the first test; init and cleanup run around every test function and every
    // row of a _data table, so no row sees marks, faults or saves left by another.
    void initTestCase() { setUpSuite(); }
    void init() { setUpTest(false); }
    void cleanup() { tearDownTest(); }

    void tab_filtersNarrowTheRows_data();
    void tab_filtersNarrowTheRows();
    void tab_groupNamesWhenTheGroupsArriveAfterTheGoods();
    void form_createsEditsDuplicatesAndDeletes();
    void form_refusesWhatIsNoNumberOrNoGroup_data();
    void form_refusesWhatIsNoNumberOrNoGroup();
    void form_rateInNoRowSurvivesASave();
    void form_savesOverWhatTheWatchedImportSavedMeanwhile();
    void form_savesOnlyWhatTheOperatorChanged();
    void form_storedExpiryDateOfAnyYearKeptAsItIs_data();
    void form_storedExpiryDateOfAnyYearKeptAsItIs();
    void form_specialPricesOfTheItem();
    void form_priceListSavedEntryByEntry_data();
    void form_priceListSavedEntryByEntry();
    void tab_marksAttachAPriceKindAndDeleteWithACheckNumber();
    void tab_failedPriceKindSaveIsShown();
    void tab_searchFindsTheNextRow();
    void typing_filterTypedOnWhileTheGoodsLoad();
    void tab_failedReloadCountsTheRowsShown_data();
    void tab_failedReloadCountsTheRowsShown();
    void scanner_filtersTheTabOrFillsTheForm();
};

// Each row holds the text for the tab's filter fields by object name, the sales groups checked by
// Id, the price kinds checked by Id, and the number of rows expected. The tab starts with 12 goods
// not deleted, so 12 is the count wherever a filter is ignored.
void TestGoodsScreens::tab_filtersNarrowTheRows_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QVariantMap>("groups");
    QTest::addColumn<QVariantMap>("prices");
    QTest::addColumn<int>("rows");

    QTest::newRow("no filter shows every goods item not deleted")
        << QVariantMap() << QVariantMap() << QVariantMap() << 12;
    // Lower-case text still finds exactly one row, so the name filter does not depend on case.
    QTest::newRow("name in another case") << QVariantMap {{"edtName", "молоко"}} << QVariantMap() << QVariantMap() << 1;
    // Read as a pattern, .* would match all 12 rows; the expected 0 shows that the text is matched
    // literally.
    QTest::newRow("pattern characters in the name match literally")
        << QVariantMap {{"edtName", ".*"}} << QVariantMap() << QVariantMap() << 0;
    // 20000000 is only a fragment of a barcode, yet two rows hold it, so the filter matches part
    // of a barcode.
    QTest::newRow("part of a barcode") << QVariantMap {{"edtBarcode", "20000000"}} << QVariantMap() << QVariantMap()
                                       << 2;
    // 12,5 is read as 12.5 despite the comma and matches the single item at that price.
    QTest::newRow("price with a decimal comma")
        << QVariantMap {{"edtPrice", "12,5"}} << QVariantMap() << QVariantMap() << 1;
    // inf does not count as a price, so the price filter is dropped and all 12 rows stay, as they
    // would if nothing had been typed.
    QTest::newRow("a price that is no number filters nothing")
        << QVariantMap {{"edtPrice", "inf"}} << QVariantMap() << QVariantMap() << 12;
    // -1 selects the stop list, which holds one item here; the next row shows that a value below
    // -1 is ignored rather than matching nothing.
    QTest::newRow("the stop list") << QVariantMap {{"edtRating", "-1"}} << QVariantMap() << QVariantMap() << 1;
    QTest::newRow("a rating below -1 filters nothing")
        << QVariantMap {{"edtRating", "-2"}} << QVariantMap() << QVariantMap() << 12;
    // Groups are keyed by Id as text; an Id mapped to false is not selected, so only group 1
    // narrows the table, to 4 rows.
    QTest::newRow("one sales group") << QVariantMap() << QVariantMap {{"1", true}, {"2", false}} << QVariantMap() << 4;
    // Only goods whose price list holds promo remain, 2 of them; together with group 4 both
    // filters apply and leave 1.
    QTest::newRow("one price kind") << QVariantMap() << QVariantMap() << QVariantMap {{"promo", true}} << 2;
    QTest::newRow("group and price kind together")
        << QVariantMap() << QVariantMap {{"4", true}} << QVariantMap {{"promo", true}} << 1;
}

// applyFilters puts the row's values on the page. The count is compared both on the table shown
// and in the goods model, so the two must agree. Only the row without filters takes the tab
// screenshot and checks the status bar, whose Текущ 1 counts the current row from one.
void TestGoodsScreens::tab_filtersNarrowTheRows()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QVariantMap, groups);
    QFETCH(QVariantMap, prices);
    QFETCH(int, rows);

    QObject *page = goodsPage();
    QVERIFY(page);
    applyFilters(page, fields, groups, prices);
    QCOMPARE(rowsShown(page), rows);
    QCOMPARE(goods()->getRowsCount(), rows);
    if (fields.isEmpty() && groups.isEmpty() && prices.isEmpty()) {
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_tab.png")));
        QCOMPARE(findByName(page, "txtRowsCount")->property("text").toString(), QStringLiteral("Строк 12    Текущ 1"));
    }
    // Any error shown through the helper or any warning logged fails the row, and the message
    // printed is the first of them.
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The goods a document form's picker loaded serve the tab again without a reload, so the tab's rows are
// shown before the sales groups they name may be there: the groups arriving later still put their names in.
void TestGoodsScreens::tab_groupNamesWhenTheGroupsArriveAfterTheGoods()
{
    // loadDataOnce fills the goods model before the tab exists, so the tab later finds its 12 rows
    // ready and never waits for them.
    goods()->loadDataOnce();
    QCOMPARE(goods()->rowCount(), 12);
    // No price kinds asked for by the tab: the only wait is the groups'.
    m_core->retail = false;
    // From here every find of SalesGroup records is answered slowly, in three pieces 200 ms apart,
    // so the groups are still arriving when the page is built.
    QVERIFY(m_server->addFault({{"fault", "slow"}, {"action", "find"}, {"type", "SalesGroup"}, {"pieces", 3},
        {"intervalMs", 200}, {"times", -1}}));

    // The tab opens while the groups are still on their way, asked for by another screen.
    QObject *page = nullptr;
    // A zero-delay timer fires only inside a running event loop. The page is non-null after
    // loadData returns only if loadData processes events while it waits for the groups, and that
    // is the moment the tab must open.
    QTimer::singleShot(0, this, [&] { page = goodsPage(); });
    m_models->salesGroups()->loadData();
    QVERIFY(page);
    QVERIFY(m_models->salesGroups()->rowCount() > 0);
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "find"), 3);

    // The cells are read from the table as drawn, not from the model, because the drawn text is
    // what must change once the groups arrive.
    auto *table = qobject_cast<QQuickItem *>(findByName(page, "table"));
    QVERIFY(table);
    const QString bread = QStringLiteral("Хлеб и выпечка");
    // QTRY_VERIFY polls while processing events until the name appears; on failure it prints every
    // cell of the column joined by |.
    QTRY_VERIFY2(shownCells(table, ModelGoods::kSalesGroupColumn).contains(bread),
        qPrintable(shownCells(table, ModelGoods::kSalesGroupColumn).join('|')));
    // Every group shows its name, none its Id.
    const QStringList groups = shownCells(table, ModelGoods::kSalesGroupColumn);
    // A cell still showing a raw Id from 1 to 6 would mean its group name was looked up before the
    // groups loaded and never looked up again.
    for (const char *id : {"1", "2", "3", "4", "5", "6"})
        QVERIFY2(!groups.contains(QLatin1String(id)), qPrintable(groups.join('|')));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_tab_groups_after_goods.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::form_createsEditsDuplicatesAndDeletes()
{
    // The same form window serves creation, editing and duplication; only the page method that
    // opens it and the title differ.
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QVERIFY(form);

    // Create.
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(form->title(), QStringLiteral("Создание нового товара"));
    // The name has outer blanks and the price a decimal comma. The record below shows the name
    // trimmed and the price stored as 5.75, and sales group 3 makes the form show Бакалея beside
    // the field.
    fill(form,
        {{"edtNameField", " Печенье овсяное 300 г "}, {"edtBarcodeField", "4810000000200"}, {"edtPriceField", "5,75"},
            {"edtSalesGroupField", "3"}, {"edtExpDateField", "31.12.2027"}, {"edtNettoField", "0,3"},
            {"edtRatingField", "5"}, {"chkWeighed", true}});
    // Index 3 of the VAT box is stored as a rate of 0.2, as the record check below confirms.
    findByName(form, "cbxVat")->setProperty("currentIndex", 3);
    QCOMPARE(findByName(form, "txtGroupName")->property("text").toString(), QStringLiteral("Бакалея"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_new.png")));
    save(form);
    // The form closing shows that the save went through; the table then holds 13 rows, one more
    // than the 12 at the start.
    QTRY_VERIFY(!form->isVisible());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QCOMPARE(rowsShown(page), 13);

    // stored reads the record from the test server by one field's value, so these checks see what
    // was written, not what the form still holds. chkWeighed becomes FractionFlag 1, and
    // 31.12.2027 becomes an ExpDate starting 2027-12-31.
    QJsonObject record = stored("Goods", "Barcode", "4810000000200");
    QCOMPARE(record.value("Name").toString(), QStringLiteral("Печенье овсяное 300 г"));
    QCOMPARE(record.value("Price").toDouble(), 5.75);
    QCOMPARE(record.value("SalesGroup").toString(), QStringLiteral("3"));
    QCOMPARE(record.value("FractionFlag").toInt(), 1);
    QCOMPARE(record.value("VATrate").toDouble(), 0.2);
    QCOMPARE(record.value("Netto").toDouble(), 0.3);
    QCOMPARE(record.value("RatingFlag").toInt(), 5);
    QVERIFY2(
        record.value("ExpDate").toString().startsWith("2027-12-31"), qPrintable(record.value("ExpDate").toString()));
    const QString id = record.value("Id").toString();

    // Edit the price only: saved without the renaming question.
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, goods()->getIndexOf(id)));
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(findByName(form, "edtPriceField")->property("text").toString(), QStringLiteral("5.75"));
    fill(form, {{"edtPriceField", "6.10"}});
    save(form);
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(stored("Goods", "Id", id).value("Price").toDouble(), 6.1);

    // Edit the name: asked first; only yes saves.
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, goods()->getIndexOf(id)));
    QTRY_VERIFY(form->isVisible());
    fill(form, {{"edtNameField", "Печенье овсяное 400 г"}});
    save(form);
    auto *confirm = qobject_cast<QQuickWindow *>(findByName(form, "fmConfirm"));
    QTRY_VERIFY(confirm && confirm->isVisible());
    QVERIFY(form->isVisible());
    QMetaObject::invokeMethod(findByName(confirm, "btnYes"), "clicked");
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(stored("Goods", "Id", id).value("Name").toString(), QStringLiteral("Печенье овсяное 400 г"));

    // Duplicate: the same fields under a new Id.
    QMetaObject::invokeMethod(page, "duplicateDocument", Q_ARG(QVariant, goods()->getIndexOf(id)));
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(form->title(), QStringLiteral("Дублирование товара"));
    QCOMPARE(findByName(form, "edtNameField")->property("text").toString(), QStringLiteral("Печенье овсяное 400 г"));
    fill(form, {{"edtBarcodeField", "4810000000217"}});
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject twin = stored("Goods", "Barcode", "4810000000217");
    QVERIFY(!twin.isEmpty());
    QVERIFY(twin.value("Id").toString() != id);
    QCOMPARE(twin.value("Name").toString(), QStringLiteral("Печенье овсяное 400 г"));
    QCOMPARE(twin.value("Price").toDouble(), 6.1);
    QCOMPARE(rowsShown(page), 14);

    // Delete after the question.
    QMetaObject::invokeMethod(page, "deleteDocument", Q_ARG(QVariant, goods()->getIndexOf(id)));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmDeleteQuestion"));
    QTRY_VERIFY(question && question->isVisible());
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Вы уверены, что хотите удалить товар \"Печенье овсяное 400 г\" ?"));
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");
    QTRY_COMPARE(rowsShown(page), 13);
    QCOMPARE(stored("Goods", "Id", id).value("Deleted").toBool(), true);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// Each row types one bad text into one field of an otherwise valid record; the form must disable
// btnSave while that text is there.
void TestGoodsScreens::form_refusesWhatIsNoNumberOrNoGroup_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("price nan") << "edtPriceField"
                               << "nan";
    QTest::newRow("price infinity") << "edtPriceField"
                                    << "Infinity";
    // 1e400 is beyond the range of a double, so it gives no finite number and is refused like nan
    // and Infinity.
    QTest::newRow("price too big for a double") << "edtPriceField"
                                                << "1e400";
    // A mark-up of 120 lies above 99 and is refused; the next row refuses inf in the other mark-up
    // field.
    QTest::newRow("mark-up above 99") << "edtMaxMarkupField"
                                      << "120";
    QTest::newRow("mark-up inf") << "edtSupplierMarkupField"
                                 << "inf";
    // The format is right, but 31 February is no day of the calendar, so the date is refused.
    QTest::newRow("expiry date not a day") << "edtExpDateField"
                                           << "31.02.2027";
    // For an Id the sales group catalog lacks, the name beside the field shows ? as well, which
    // the test checks.
    QTest::newRow("sales group the catalog does not know") << "edtSalesGroupField"
                                                           << "999";
    // Two letters are refused, so the name check asks for a minimum length, not just for a name
    // that is not empty.
    QTest::newRow("name of two letters") << "edtNameField"
                                         << "Ab";
}

// Row 0 opens a valid record, so btnSave starts enabled; one bad field must then be enough to
// disable it.
void TestGoodsScreens::form_refusesWhatIsNoNumberOrNoGroup()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, 0));
    QTRY_VERIFY(form->isVisible());
    QVERIFY(findByName(form, "btnSave")->property("enabled").toBool());

    fill(form, {{field, text}});
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), false);
    if (field == QLatin1String("edtSalesGroupField"))
        QCOMPARE(findByName(form, "txtGroupName")->property("text").toString(), QStringLiteral("?"));
}

void TestGoodsScreens::form_rateInNoRowSurvivesASave()
{
    // A goods item with a rate the list of rates does not hold (18 %).
    QVERIFY(goodsPage());
    // The rate is written through the model rather than the form, because the form's VAT box
    // offers no 18 % entry to pick.
    const int row = rowOfName(QStringLiteral("Сок яблочный 1 л"));
    QVERIFY(row >= 0);
    Vorel::Goods juice = goods()->itemAt(row);
    juice.setVatRate(0.18);
    QVERIFY(goods()->saveItem(QVariant::fromValue(juice)));

    QObject *page = goodsPage();
    QQuickWindow *form = editForm(page);
    // updateFiltersAndLoadData reloads the tab so that its row holds the 0.18 just saved. The row
    // is found again by name instead of reusing row.
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Сок яблочный 1 л"))));
    QTRY_VERIFY(form->isVisible());
    // With no entry for 0.18, the VAT box shows index -1, nothing chosen. Saving after a memo
    // change must still keep 0.18 rather than take the empty choice as a new rate.
    QCOMPARE(findByName(form, "cbxVat")->property("currentIndex").toInt(), -1);
    fill(form, {{"edtMemoField", "без изменения ставки"}});
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject record = stored("Goods", "Id", juice.id());
    QCOMPARE(record.value("Memo").toString(), QStringLiteral("без изменения ставки"));
    QCOMPARE(record.value("VATrate").toDouble(), 0.18);

    // Its duplicate keeps the rate too.
    QMetaObject::invokeMethod(
        page, "duplicateDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Сок яблочный 1 л"))));
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(findByName(form, "cbxVat")->property("currentIndex").toInt(), -1);
    fill(form, {{"edtBarcodeField", "4810000000224"}});
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject twin = stored("Goods", "Barcode", "4810000000224");
    QVERIFY(twin.value("Id").toString() != juice.id());
    QCOMPARE(twin.value("VATrate").toDouble(), 0.18);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::form_storedExpiryDateOfAnyYearKeptAsItIs_data()
{
    // held is written to the record before the form opens, typed is optional text typed over it,
    // and saved is the expected start of the stored ExpDate.
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("typed"); // empty: the date is left as the form shows it
    QTest::addColumn<QString>("saved"); // the start of the ExpDate saved; empty when the form refuses the date

    // 2150 and 1965 lie outside the years accepted when typing, yet a stored date in those years
    // must show in black and save unchanged.
    QTest::newRow("a year after the typed ones, from a goods file") << QDate(2150, 1, 1) << QString() << "2150-01-01";
    QTest::newRow("a year before the typed ones and before 1970") << QDate(1965, 6, 15) << QString() << "1965-06-15";
    // Typing 2151 over the held date is refused: the year check applies as soon as the operator
    // edits the date.
    QTest::newRow("another year after the typed ones typed over it") << QDate(2150, 1, 1) << "01.01.2151" << QString();
    // A 2027 date typed over the held 2150 date is accepted and stored in its place.
    QTest::newRow("a day of this century typed over it") << QDate(2150, 1, 1) << "31.12.2027"
                                                         << "2027-12-31";
}

// The years a date may be typed with catch slips of the keyboard, not dates the server already holds.
void TestGoodsScreens::form_storedExpiryDateOfAnyYearKeptAsItIs()
{
    QFETCH(QDate, held);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    QVERIFY(goodsPage());
    const int row = rowOfName(QStringLiteral("Сок яблочный 1 л"));
    QVERIFY(row >= 0);
    Vorel::Goods juice = goods()->itemAt(row);
    // The date is set at midnight through the model, so the server holds a year the form could not
    // have produced from typed text.
    juice.setExpDate(QDateTime(held, QTime(0, 0)));
    QVERIFY(goods()->saveItem(QVariant::fromValue(juice)));

    QObject *page = goodsPage();
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Сок яблочный 1 л"))));
    QTRY_VERIFY(form->isVisible());
    QObject *date = findByName(form, "edtExpDateField");
    // The field shows the held date as dd.MM.yyyy and in black, the colour of a valid date, and
    // btnSave is enabled.
    QCOMPARE(date->property("text").toString(), held.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(date->property("color").value<QColor>(), QColor("black"));
    QVERIFY(findByName(form, "btnSave")->property("enabled").toBool());
    if (held.year() == 2150 && typed.isEmpty())
        QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_stored_expiry.png")));

    // The memo change alone must let the save through with the held date; in rows that have typed
    // text, that text then replaces the date.
    fill(form, {{"edtMemoField", "срок годности из файла поставщика"}});
    if (!typed.isEmpty())
        fill(form, {{"edtExpDateField", typed}});
    // An empty saved column marks a row where the typed date must be refused. The field turns red,
    // btnSave is disabled, and the row ends without saving.
    const bool refused = saved.isEmpty();
    QCOMPARE(date->property("color").value<QColor>() == QColor("red"), refused);
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), !refused);
    if (refused)
        return;
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject record = stored("Goods", "Id", juice.id());
    QCOMPARE(record.value("Memo").toString(), QStringLiteral("срок годности из файла поставщика"));
    QVERIFY2(record.value("ExpDate").toString().startsWith(saved), qPrintable(record.value("ExpDate").toString()));

    // Its duplicate keeps the date as stored too.
    if (typed.isEmpty()) {
        QMetaObject::invokeMethod(
            page, "duplicateDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Сок яблочный 1 л"))));
        QTRY_VERIFY(form->isVisible());
        QCOMPARE(date->property("text").toString(), held.toString(QStringLiteral("dd.MM.yyyy")));
        // The duplicate's barcode is built from the held year, so the 2150 row and the 1965 row
        // store their copies under different barcodes.
        const QString barcode = QStringLiteral("4810000%199").arg(held.year());
        fill(form, {{"edtBarcodeField", barcode}});
        save(form);
        QTRY_VERIFY(!form->isVisible());
        const QJsonObject twin = stored("Goods", "Barcode", barcode);
        QVERIFY(twin.value("Id").toString() != juice.id());
        QVERIFY2(twin.value("ExpDate").toString().startsWith(saved), qPrintable(twin.value("ExpDate").toString()));
    }
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::form_specialPricesOfTheItem()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    const int row = rowOfName(QStringLiteral("Кефир 2,5% 0,9 л"));
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QTRY_VERIFY(form->isVisible());
    // model looks up the item's price list model by its name; before anything is added it holds
    // the item's 2 entries.
    QObject *prices = model("modelPricesInGoodLst");
    auto *list = qobject_cast<QAbstractItemModel *>(prices);
    QCOMPARE(list->rowCount(), 2);
    QVERIFY(findByName(form, "pricesSelector")->property("visible").toBool());

    // Attach the wholesale prices and give the item a special price there.
    QObject *addPrice = findByName(form, "fmAddPrice");
    QMetaObject::invokeMethod(findByName(form, "btnAddPrice"), "clicked");
    QTRY_VERIFY(addPrice->property("visible").toBool());
    // The box lies inside the form, not over its edge beside the price column.
    QTRY_VERIFY(addPrice->property("opened").toBool());
    const QRectF box(addPrice->property("x").toReal(), addPrice->property("y").toReal(),
        addPrice->property("width").toReal(), addPrice->property("height").toReal());
    QVERIFY2(QRectF(0, 0, form->width(), form->height()).contains(box),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_add_price.png")));
    // In the name order Акционная, Оптовая, Розничная, index 1 is Оптовая; choose appends it as
    // the third entry, index 2.
    addPrice->setProperty("currentIndex", 1); // price kinds by name: Акционная, Оптовая, Розничная
    QMetaObject::invokeMethod(addPrice, "choose");
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->index(2, 0).data(0).toString(), QStringLiteral("Оптовая"));

    // Entry 2 is made current so that setSpecialPrice acts on the wholesale entry.
    findByName(form, "lstPrices")->setProperty("currentIndex", 2);
    // abc is refused with one error. " 12abc" then adds a second, identical error and leaves
    // column 1 of the entry empty, so a number followed by letters is not taken as 12.
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, "abc"));
    QCOMPARE(m_helper->errors, QStringList {QStringLiteral("Введена неверная сумма")});
    // Read as every number field of the forms reads it: letters after the number are refused, the price is
    // rounded to two decimals as the records round it.
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, " 12abc"));
    QCOMPARE(m_helper->errors, QStringList(2, QStringLiteral("Введена неверная сумма")));
    QCOMPARE(list->index(2, 0).data(1), QVariant());
    // 2.675 has no exact double and sits just below the half, yet it shows as 2.68, so the
    // rounding handles that case. 12,5 with a comma is read as 12.5 and shown as 12.50.
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, "2.675"));
    QCOMPARE(list->index(2, 0).data(1).toString(), QStringLiteral("2.68"));
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, "12,5"));
    QCOMPARE(list->index(2, 0).data(1).toString(), QStringLiteral("12.50"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_prices.png")));

    save(form);
    QTRY_VERIFY(!form->isVisible());
    // The third stored entry carries PriceId wholesale, SpecialPrice true and the price 12.5 as a
    // number.
    const QJsonArray stored = this->stored("Goods", "Name", "Кефир 2,5% 0,9 л").value("Prices").toArray();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(2).toObject().value("PriceId").toString(), QStringLiteral("wholesale"));
    QCOMPARE(stored.at(2).toObject().value("SpecialPrice").toBool(), true);
    QCOMPARE(stored.at(2).toObject().value("Price").toDouble(), 12.5);
}

void TestGoodsScreens::form_savesOverWhatTheWatchedImportSavedMeanwhile()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    const QString powder = QStringLiteral("Порошок стиральный «Лотос» 3 кг");
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfName(powder)));
    QTRY_VERIFY(form->isVisible());
    // The form opens on the held price 12.5, the value the import below replaces.
    QCOMPARE(findByName(form, "edtPriceField")->property("text").toString(), QStringLiteral("12.5"));

    // While the form is open, the watched folder's import saves the item with the list's price.
    goods()->initAutoImport();
    // initAutoImport prepares the watched AutoImportGoods folder under the data folder. The line
    // gives the item's barcode, its name and the new price, separated by semicolons.
    const QString folder = Vorel::getDataFolder() + QStringLiteral("AutoImportGoods");
    QFile list(QDir(folder).filePath("goods.csv"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("4810000000109;%1;99.99\n").arg(powder).toUtf8());
    list.close();
    QVERIFY(list.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // The two timer ticks are driven by hand rather than waited for. After them the file is gone
    // from the folder and the server holds 99.99.
    goods()->autoImport()->onTimer();
    goods()->autoImport()->onTimer();
    QVERIFY(!QFile::exists(list.fileName()));
    QCOMPARE(stored("Goods", "Name", powder).value("Price").toDouble(), 99.99);

    // The operator changes only the country and saves.
    fill(form, {{"edtCountryField", QStringLiteral("Польша")}});
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject record = stored("Goods", "Name", powder);
    QCOMPARE(record.value("Price").toDouble(), 99.99);
    QCOMPARE(record.value("Country").toString(), QStringLiteral("Польша"));
    QObject *info = nullptr;
    QTRY_VERIFY((info = findByName(page, "fmInfo")));
    QCOMPARE(info->property("text").toString(),
        QStringLiteral("Товар [%1] сохранён. После открытия формы он был изменён:\n"
                       "Цена: было 12.5, стало 99.99 (оставлено новое значение)")
            .arg(powder));
    auto *infoWindow = qobject_cast<QQuickWindow *>(info);
    QVERIFY(infoWindow);
    QTRY_VERIFY(infoWindow->isVisible());
    QVERIFY(grabShown(infoWindow).save(screenshotDir() + QStringLiteral("/goods_form_saved_over_import.png")));
    // The table shows what the server holds.
    QCOMPARE(goods()->itemAt(rowOfName(powder)).price(), 99.99);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The operator's changes are the fields whose values differ from what the form showed, never a value the form
// shows otherwise than held (rounded to its box, trimmed, left out): saved, the item keeps what it held there,
// and a value saved elsewhere while the form was open stays. Every field at once, on one server.
void TestGoodsScreens::form_savesOnlyWhatTheOperatorChanged()
{
    // Each entry names a record key, the value held when the form opens and the value written
    // while it is open; what is the message a failing check prints.
    struct Field
    {
        const char *what;
        QString key;
        // The value the server holds when the form opens; undefined: the record has no such key.
        QJsonValue held;
        // The value saved elsewhere while the form is open.
        QJsonValue newer;
    };
    // The catalog has no price kind gone. This entry sits in both the held and the newer price
    // lists, so the save must keep it although the form never lists it.
    const QJsonObject gone {{"PriceId", "gone"}, {"Price", 5}};
    const QList<Field> fields {
        {"a price with more decimals than its box", "Price", 12.345, 99.99},
        {"a maximum mark-up with more decimals than its box", "MaximumMarkup", 12.34, 20},
        {"a supplier mark-up with more decimals than its box", "SupplierMarkup", 7.25, 10},
        {"a net mass with more decimals than its box", "Netto", 0.12345, 0.5},
        {"a name with outer blanks", "Name", " Порошок стиральный «Лотос» 3 кг ", "Порошок стиральный «Лотос» 5 кг"},
        {"a barcode with outer blanks", "Barcode", " 4810000000109 ", "4810000000901"},
        {"a country with outer blanks", "Country", " Беларусь ", "Литва"},
        {"a maker with outer blanks", "Manufacturer", "ОАО «Пример» ", "ООО «Другой»"},
        {"a vendor code with outer blanks", "VendorCode", "\tA-011", "A-012"},
        {"a sales group with outer blanks", "SalesGroup", " 5", "4"},
        {"a rating below the stop list", "RatingFlag", -5, 3},
        {"a department below 0", "Departament", -3, 7},
        {"a kind of article no check box stands for", "FractionFlag", 7, 2},
        {"a marking of the second kind alone", "MarkType", 2, 0},
        {"a memo the record lacks, shown empty", "Memo", QJsonValue(QJsonValue::Undefined), "с витрины"},
        {"a measure held empty", "Measure", "", "кг"},
        {"a field the form does not show", "FractionMeasure", "", "кг"},
        {"a key the program does not know", "Shelf", "A1", "B2"},
        // The form lists no entry of a price kind the catalog lacks, so it would save the item without it.
        {"a price entry of a kind the catalog lacks", "Prices", QJsonArray {gone},
            QJsonArray {gone,
                QJsonObject {{"PriceId", "retail"}, {"Name", "Розничная"}, {"Price", 13}, {"SpecialPrice", true}}}},
    };
    // A fixed record is rewritten raw with every held value, so the form opens on values it shows
    // differently from how they are stored.
    const QString id = QStringLiteral("5ce24751-94a9-5ae8-aac7-c328257c7e23");
    QJsonObject record = stored("Goods", "Id", id);
    QVERIFY(!record.isEmpty());
    record.remove(QStringLiteral("Modified"));
    for (const Field &field : fields)
        record.insert(field.key, field.held);
    QVERIFY(storeRaw(record));
    // Goods records write every field they know: a key held nowhere is written empty.
    const auto value
        = [](const QJsonObject &json, const QString &key) { return Vorel::Goods(json).toJson(false).value(key); };

    // The operator changes only the sale mark.
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    editGoods(page, id);
    // The price held as 12.345 shows as 12.35 in its two-decimal box. The save must still store
    // 12.345, because the box's rounding is no change by the operator.
    QCOMPARE(findByName(form, "edtPriceField")->property("text").toString(), QStringLiteral("12.35"));
    fill(form, {{"chkSale", true}});
    save(form);
    QTRY_VERIFY2(!form->isVisible(), "saved without a question");
    QJsonObject saved = stored("Goods", "Id", id);
    QCOMPARE(saved.value("Sale").toBool(), true);
    // Every listed field must match what was held, as Goods writes it, after a save that changed
    // only the sale mark.
    for (const Field &field : fields)
        QVERIFY2(value(saved, field.key) == value(record, field.key), field.what);

    // Opened again, and saved elsewhere meanwhile.
    editGoods(page, id);
    saved.remove(QStringLiteral("Modified"));
    for (const Field &field : fields)
        saved.insert(field.key, field.newer);
    QVERIFY(storeRaw(saved));
    fill(form, {{"chkSale", false}});
    save(form);
    QTRY_VERIFY2(!form->isVisible(), "saved without a question");
    const QJsonObject last = stored("Goods", "Id", id);
    QCOMPARE(last.value("Sale").toBool(), false);
    // After the second save every newer value must stand, although the form opened on the older
    // ones.
    for (const Field &field : fields)
        QVERIFY2(value(last, field.key) == value(saved, field.key), field.what);

    QObject *info = nullptr;
    QTRY_VERIFY((info = findByName(page, "fmInfo")));
    // fmInfo has one heading line, then one line for each field changed meanwhile: the 19 fields
    // give 20 lines, each ending with the note that the new value was kept. The price line names
    // the held 12.345, not the 12.35 of the box.
    const QStringList told = info->property("text").toString().split(QLatin1Char('\n'));
    QCOMPARE(told.size(), 1 + fields.size());
    for (const QString &line : told.mid(1))
        QVERIFY2(line.endsWith(QStringLiteral(" (оставлено новое значение)")), qPrintable(line));
    QVERIFY2(told.contains(QStringLiteral("Цена: было 12.345, стало 99.99 (оставлено новое значение)")),
        qPrintable(told.join('|')));
    auto *infoWindow = qobject_cast<QQuickWindow *>(info);
    QTRY_VERIFY(infoWindow && infoWindow->isVisible());
    QVERIFY(grabShown(infoWindow).save(screenshotDir() + QStringLiteral("/goods_form_kept_every_newer_value.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::form_priceListSavedEntryByEntry_data()
{
    // The rows come from addPriceListRows; playPriceListRow plays the row, and this test only
    // supplies how the goods form is opened.
    addPriceListRows();
}

// The operator's changes to the price list are the entries changed, added or removed in the form: every other
// entry stays as the server holds it at the save, one the form does not show and one saved meanwhile too.
void TestGoodsScreens::form_priceListSavedEntryByEntry()
{
    playPriceListRow(
        [this]() -> OpenedForm {
            QObject *page = goodsPage();
            if (!page)
                return {};
            editGoods(page, stored("Goods", "Barcode", itemBarcode()).value("Id").toString());
            return {editForm(page), page};
        },
        "every entry changed meanwhile, the operator changes two of them",
        QStringLiteral("goods_form_kept_prices.png"));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::tab_marksAttachAPriceKindAndDeleteWithACheckNumber()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    const int soap = rowOfName(QStringLiteral("Мыло хозяйственное 72%"));
    const int powder = rowOfName(QStringLiteral("Порошок стиральный «Лотос» 3 кг"));
    // doMarkUnmark toggles a row's mark, and a marked row draws column 0 in red.
    goods()->doMarkUnmark(soap);
    goods()->doMarkUnmark(powder);
    QCOMPARE(goods()->getColorOfColumn(0, soap).value<QColor>(), QColor("red"));

    // Attach the promotion prices to both.
    QMetaObject::invokeMethod(page, "onGoodsOperation", Q_ARG(QVariant, 6));
    QObject *priceKinds = findByName(page, "fmPriceKind");
    QTRY_VERIFY(priceKinds->property("visible").toBool());
    QCOMPARE(priceKinds->property("title").toString(), QStringLiteral("Привязка прайса к товарам"));
    priceKinds->setProperty("currentIndex", 0); // Акционная
    QMetaObject::invokeMethod(priceKinds, "choose");
    QObject *info = findByName(page, "fmInfo");
    QTRY_VERIFY(info);
    // fmInfo counts the two goods changed and the table keeps its 12 rows. The marks are cleared
    // after the operation, so getSelectedCount is 0.
    QCOMPARE(info->property("text").toString(), QStringLiteral("Изменено 2 товар(ов)"));
    QObject *count = findByName(page, "txtRowsCount");
    QCOMPARE(count->property("text").toString(), QStringLiteral("Строк 12    Текущ 1"));
    for (const char *name : {"Мыло хозяйственное 72%", "Порошок стиральный «Лотос» 3 кг"}) {
        const QJsonArray prices = stored("Goods", "Name", QString::fromUtf8(name)).value("Prices").toArray();
        QCOMPARE(prices.last().toObject().value("PriceId").toString(), QStringLiteral("promo"));
    }
    QCOMPARE(goods()->getSelectedCount(), 0);

    // Delete two marked goods: the check number is three times their count.
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Мыло хозяйственное 72%")));
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Сахар весовой")));
    // Operation 5 asks for three times the marked count: 2 marks give 6. Entering 2 is refused
    // with an error and deletes nothing, so 12 rows remain; entering 6 deletes both items and
    // leaves 10 rows, which the status bar reports.
    QMetaObject::invokeMethod(page, "onGoodsOperation", Q_ARG(QVariant, 5));
    auto *check = qobject_cast<QQuickWindow *>(findByName(page, "fmCheckNumber"));
    QTRY_VERIFY(check && check->isVisible());
    QCOMPARE(check->property("text").toString(),
        QStringLiteral("Удаление выделенных позиций (2). Введите проверочное число 6 для выполнения операции"));
    check->setProperty("value", "2");
    QMetaObject::invokeMethod(check, "dialogResultYes");
    QCOMPARE(m_helper->errors, QStringList {QStringLiteral("Введено неверное проверочное число")});
    QCOMPARE(rowsShown(page), 12);

    check->setProperty("value", "6");
    QMetaObject::invokeMethod(check, "dialogResultYes");
    QCOMPARE(rowsShown(page), 10);
    QCOMPARE(count->property("text").toString(), QStringLiteral("Строк 10    Текущ 1"));
    QCOMPARE(stored("Goods", "Name", "Сахар весовой").value("Deleted").toBool(), true);
}

void TestGoodsScreens::tab_failedPriceKindSaveIsShown()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Мыло хозяйственное 72%")));
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Порошок стиральный «Лотос» 3 кг")));
    // The server refuses the first of the two saves only.
    QVERIFY2(m_server->addFault(QJsonObject {{"fault", "answer"}, {"action", "save"},
                 {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Запись занята другим пользователем"}}}}),
        qPrintable(m_server->errorString()));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("addOrRemovePriceToGoods save failed:"));

    QMetaObject::invokeMethod(page, "onGoodsOperation", Q_ARG(QVariant, 6));
    QObject *priceKinds = findByName(page, "fmPriceKind");
    QTRY_VERIFY(priceKinds->property("visible").toBool());
    priceKinds->setProperty("currentIndex", 0); // Акционная
    QMetaObject::invokeMethod(priceKinds, "choose");

    // The helper shows one error that carries the server's message, and fmInfo counts only the one
    // item that was saved.
    QCOMPARE(m_helper->errors,
        QStringList {QStringLiteral("Ошибка сохранения данных:\nЗапись занята другим пользователем")});
    QObject *info = findByName(page, "fmInfo");
    QTRY_VERIFY(info);
    QCOMPARE(info->property("text").toString(), QStringLiteral("Изменено 1 товар(ов)"));
}

void TestGoodsScreens::tab_searchFindsTheNextRow()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QObject *table = findByName(page, "table");
    // A fragment of a name selects the first row holding it, Сахар весовой. searchNext moves on to
    // the next match, and with no further match fmInfo says the value was not found.
    QMetaObject::invokeMethod(page, "findByBarcode", Q_ARG(QVariant, "весов"));
    const int first = table->property("selectedRow").toInt();
    QCOMPARE(goods()->itemAt(first).name(), QStringLiteral("Сахар весовой"));
    QMetaObject::invokeMethod(page, "searchNext");
    QCOMPARE(
        goods()->itemAt(table->property("selectedRow").toInt()).name(), QStringLiteral("Сыр «Российский» весовой"));

    QMetaObject::invokeMethod(page, "searchNext");
    QObject *info = findByName(page, "fmInfo");
    QTRY_VERIFY(info);
    QCOMPARE(info->property("text").toString(), QStringLiteral("Значение не найдено"));
}

void TestGoodsScreens::tab_failedReloadCountsTheRowsShown_data()
{
    QTest::addColumn<QString>("reload");

    // Both rows reload through the page: once by its refresh button, and once through importFile,
    // which reads the goods again before importing.
    QTest::newRow("the refresh button") << "refresh";
    QTest::newRow("the goods read again before a file is imported") << "import";
}

// A reload that fails empties the table: the bar under it counts what is left, not the rows of before.
void TestGoodsScreens::tab_failedReloadCountsTheRowsShown()
{
    QFETCH(QString, reload);
    QObject *page = goodsPage();
    QVERIFY(page);
    QObject *count = findByName(page, "txtRowsCount");
    // selectedRow 5 shows as Текущ 6, because the status bar counts from one.
    findByName(page, "table")->setProperty("selectedRow", 5);
    QCOMPARE(count->property("text").toString(), QStringLiteral("Строк 12    Текущ 6"));
    QTemporaryDir dir;
    // The price list file is written before the server stops; writeList returns an empty path when
    // it fails.
    const QString list = writeList(dir.filePath("price.csv"), "4810000000017;Молоко новая цена;7.77\n");
    QVERIFY(!list.isEmpty());

    // With the server stopped the reload fails, and each branch declares the warnings it must log.
    m_server->stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    if (reload == QLatin1String("refresh")) {
        QMetaObject::invokeMethod(findByName(page, "btnRefresh"), "clicked");
    } else {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import not read, goods not loaded: "));
        QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
        // The import runs behind fmProgress; waiting for it to hide marks the end of the failed
        // attempt.
        QTRY_VERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
    }
    // One error is shown and the model and table are both empty. The status bar reads Строк 0 and
    // Текущ 1 instead of the 12 and 6 from before.
    QTRY_COMPARE(m_helper->errors.size(), 1);
    QCOMPARE(goods()->rowCount(), 0);
    QCOMPARE(rowsShown(page), 0);
    QCOMPARE(count->property("text").toString(), QStringLiteral("Строк 0    Текущ 1"));
    if (reload == QLatin1String("import"))
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_tab_failed_reload.png")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::typing_filterTypedOnWhileTheGoodsLoad()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    // The goods come late: what is typed after Enter arrives while the tab waits for them.
    QVERIFY(m_server->addFault(
        {{"fault", "slow"}, {"action", "find"}, {"type", "Goods"}, {"pieces", 3}, {"intervalMs", 200}, {"times", -1}}));
    auto *field = qobject_cast<QQuickItem *>(findByName(page, "edtBarcodeField"));
    QVERIFY(field);
    field->forceActiveFocus();
    // The find count is read before typing, so that only the finds caused by the typing are
    // counted.
    const int finds = m_server->arrivalCount("POST", "/tr", "find");
    // Keys arrive 10 ms apart, with Enter after 4810 and again at the end, so the second half is
    // typed while the first load is still being answered. The field must end with all thirteen
    // digits, exactly one find must be sent per Enter, and the one row left is the item with that
    // barcode.
    typeAsScanner(m_window, QStringLiteral("4810\r000000048\r"), 10);

    QCOMPARE(field->property("text").toString(), QStringLiteral("4810000000048"));
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "find") - finds, 2);
    QCOMPARE(rowsShown(page), 1);
    QCOMPARE(goods()->getItemByIdx(0).value<Vorel::Goods>().barcode(), QStringLiteral("4810000000048"));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::scanner_filtersTheTabOrFillsTheForm()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    // With only the tab open, a scanned code goes into the tab's barcode filter and narrows the
    // table to its one row.
    emit m_scaner->scanerEvent(QStringLiteral("4810000000048"));
    QCOMPARE(rowsShown(page), 1);
    QCOMPARE(findByName(page, "edtBarcodeField")->property("text").toString(), QStringLiteral("4810000000048"));

    // With the form open the code goes to the form: a marking code gives its GTIN less the leading zero.
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "newDocument");
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    // The code starts with 01 and the 14 digits 04810000000200; without the leading zero,
    // 4810000000200 lands in the form's barcode field. A plain 13-digit code is entered as it is,
    // and the tab's filter keeps the earlier code, so scans reach only the open form.
    emit m_scaner->scanerEvent(QStringLiteral("010481000000020021ABCDEFGHIJKLM93abcd"));
    QCOMPARE(findByName(form, "edtBarcodeField")->property("text").toString(), QStringLiteral("4810000000200"));
    emit m_scaner->scanerEvent(QStringLiteral("2000000000015"));
    QCOMPARE(findByName(form, "edtBarcodeField")->property("text").toString(), QStringLiteral("2000000000015"));
    QCOMPARE(findByName(page, "edtBarcodeField")->property("text").toString(), QStringLiteral("4810000000048"));
}

QTEST_MAIN(TestGoodsScreens)
#include "tst_goodsscreens.moc"
