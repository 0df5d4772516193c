// The goods tab and the goods form with the program's own models against the demo server: the
// filters, marks and price kinds of the tab, and a goods item created, edited, duplicated and
// deleted through the form.
#include "GoodsPricesTestBase.h"

#include "Dao.h"
#include "FileOpenRecorder.h"
#include "Goods.h"
#include "GoodsAutoImport.h"
#include "ModelGoods.h"
#include "ModelSalesGroup.h"
#include "PriceLists.h"
#include "PrintHelper.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <tuple>

namespace {

/** What the cells of one column of a table show now, as its delegates hold them, in no particular order. */
QStringList shownCells(QQuickItem *item, int column)
{
    QStringList cells;
    if (!item)
        return cells;
    if (item->property("column") == QVariant(column) && item->metaObject()->indexOfProperty("display") >= 0)
        cells << item->property("display").toString();
    for (QQuickItem *child : item->childItems())
        cells << shownCells(child, column);
    return cells;
}

} // namespace

class TestGoodsScreens : public GoodsPricesTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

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
    void import_readsThenSavesAfterTheQuestion();
    void import_codeMetOnlyThroughLeadingZerosIsToldInTheQuestionAndTheReport();
    void import_valueSavedWhileTheQuestionWaitedIsKeptAndShown();
    void import_rejectedLinesShownAndNothingSaved_data();
    void import_rejectedLinesShownAndNothingSaved();
    void import_fileInDoubtShowsBothReadingsAndTakesTheOneChosen_data();
    void import_fileInDoubtShowsBothReadingsAndTakesTheOneChosen();
    void import_goodsNotReadStopsWithTheLoadError();
    void import_linesRefusedAtTheSaveAllInTheReport();
    void import_dialogStartsInTheLastFolderTaken();
    void import_dialogTakesEnterOnEveryOpening();
    void toolbar_tooltipFollowsTheFontAndGoesOnPress();
    void fileDialogs_holdTheWindowAndTakeTheKeys_data();
    void fileDialogs_holdTheWindowAndTakeTheKeys();
    void export_typedNameSavedByEnter();
    void priceTags_ofTheMarkedGoods();
    void export_jsonOfTheMarkedGoodsAndTheScaleSummary();
    void typedAhead_keysOfASaveNeitherSaveAgainNorActElsewhere_data();
    void typedAhead_keysOfASaveNeitherSaveAgainNorActElsewhere();
    void typedAhead_enterDoesNotAnswerTheImportQuestion();
    void typedAhead_keysDoNotAnswerAListQuestion_data();
    void typedAhead_keysDoNotAnswerAListQuestion();
    void typedAhead_keysAfterAClickIntoTheFilterGoWithIt();
    void errorBox_scannerBurstRightAfterItNeverAnswersIt_data();
    void escapeInsert_burstOpensTheForm();
    void priceKindList_keysTypedAsItShowsPickFromIt();
    void newItem_nameTypedAsTheFormOpensGoesIntoIt_data();
    void newItem_nameTypedAsTheFormOpensGoesIntoIt();
    void errorBox_scannerBurstRightAfterItNeverAnswersIt();

protected:
    void beforeLoad(QQmlContext *context) override;

private:
    QObject *goodsPage();
    void applyFilters(QObject *page, const QVariantMap &fields, const QVariantMap &groups, const QVariantMap &prices);
    int rowOfName(const QString &name) const;
    /** Writes a goods list for an import; its "file:" URL, empty when it could not be written. */
    static QString writeList(const QString &path, const QByteArray &content);
    ModelGoods *goods() const { return m_models->goods(); }
    /** Saves record on the server as it stands, as another workplace or an import would; false when refused. */
    bool storeRaw(const QJsonObject &record);
    /** Opens the goods form on the goods item of that Id, as the table shows it after a reload. */
    void editGoods(QObject *page, const QString &id);
    /** Shows each error over owner with the program's own error form, as the program does; error is the form shown. */
    void showErrorsAsTheProgram(QWindow *owner, QPointer<QQuickWindow> *error);

    // The tab names the files it saves through "print_helper", as in the program; nothing is really opened.
    PrintHelper m_printHelper;
    FileOpenRecorder m_opener;
};

void TestGoodsScreens::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestGoodsScreens::init()
{
    // The tests of keys typed ahead meet a server that answers late, so that the keys come while it waits.
    const bool slowServer = QByteArray(QTest::currentTestFunction()).startsWith("typedAhead_");
    initScreens(true, QJsonObject(), slowServer ? QStringList {"--delay", "400"} : QStringList());
}

void TestGoodsScreens::showErrorsAsTheProgram(QWindow *owner, QPointer<QQuickWindow> *error)
{
    // The form first, then whatever events came meanwhile.
    m_helper->alsoShow = [this, error, owner](const QString &text) {
        *error = qobject_cast<QQuickWindow *>(create(
            QUrl(QStringLiteral("qrc:/content/forms/FmError.qml")), {{"transientParent", QVariant::fromValue(owner)}}));
        QVERIFY(*error);
        (*error)->setProperty("text", text);
        (*error)->show();
        QCoreApplication::processEvents();
    };
}

void TestGoodsScreens::cleanup()
{
    cleanupScreens();
}

void TestGoodsScreens::beforeLoad(QQmlContext *context)
{
    ScreenModelsTestBase::beforeLoad(context);
    context->setContextProperty(QStringLiteral("print_helper"), &m_printHelper);
}

QString TestGoodsScreens::writeList(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return QUrl::fromLocalFile(path).toString();
}

QObject *TestGoodsScreens::goodsPage()
{
    QObject *page = openScreen(QStringLiteral("Goods"));
    if (page && !page->property("modelReady").toBool())
        return nullptr;
    return page;
}

void TestGoodsScreens::applyFilters(
    QObject *page, const QVariantMap &fields, const QVariantMap &groups, const QVariantMap &prices)
{
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        QVERIFY(findByName(page, it.key() + QStringLiteral("Field"))->setProperty("text", it.value()));
    findByName(page, "cbxGroups")->setProperty("prpMapSelectedValues", groups);
    findByName(page, "cbxPrices")->setProperty("prpMapSelectedValues", prices);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
}

int TestGoodsScreens::rowOfName(const QString &name) const
{
    const QList<Vorel::Goods> &rows = goods()->rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).name() == name)
            return row;
    }
    return -1;
}

void TestGoodsScreens::tab_filtersNarrowTheRows_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QVariantMap>("groups");
    QTest::addColumn<QVariantMap>("prices");
    QTest::addColumn<int>("rows");

    QTest::newRow("no filter shows every goods item not deleted")
        << QVariantMap() << QVariantMap() << QVariantMap() << 12;
    QTest::newRow("name in another case") << QVariantMap {{"edtName", "молоко"}} << QVariantMap() << QVariantMap() << 1;
    QTest::newRow("pattern characters in the name match literally")
        << QVariantMap {{"edtName", ".*"}} << QVariantMap() << QVariantMap() << 0;
    QTest::newRow("part of a barcode") << QVariantMap {{"edtBarcode", "20000000"}} << QVariantMap() << QVariantMap()
                                       << 2;
    QTest::newRow("price with a decimal comma")
        << QVariantMap {{"edtPrice", "12,5"}} << QVariantMap() << QVariantMap() << 1;
    QTest::newRow("a price that is no number filters nothing")
        << QVariantMap {{"edtPrice", "inf"}} << QVariantMap() << QVariantMap() << 12;
    QTest::newRow("the stop list") << QVariantMap {{"edtRating", "-1"}} << QVariantMap() << QVariantMap() << 1;
    QTest::newRow("a rating below -1 filters nothing")
        << QVariantMap {{"edtRating", "-2"}} << QVariantMap() << QVariantMap() << 12;
    QTest::newRow("one sales group") << QVariantMap() << QVariantMap {{"1", true}, {"2", false}} << QVariantMap() << 4;
    QTest::newRow("one price kind") << QVariantMap() << QVariantMap() << QVariantMap {{"promo", true}} << 2;
    QTest::newRow("group and price kind together")
        << QVariantMap() << QVariantMap {{"4", true}} << QVariantMap {{"promo", true}} << 1;
}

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
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The goods a document form's picker loaded serve the tab again without a reload, so the tab's rows are
// shown before the sales groups they name may be there: the groups arriving later still put their names in.
void TestGoodsScreens::tab_groupNamesWhenTheGroupsArriveAfterTheGoods()
{
    goods()->loadDataOnce();
    QCOMPARE(goods()->rowCount(), 12);
    // No price kinds asked for by the tab: the only wait is the groups'.
    m_core->retail = false;
    QVERIFY(m_server->addFault({{"fault", "slow"}, {"action", "find"}, {"type", "SalesGroup"}, {"pieces", 3},
        {"intervalMs", 200}, {"times", -1}}));

    // The tab opens while the groups are still on their way, asked for by another screen.
    QObject *page = nullptr;
    QTimer::singleShot(0, this, [&] { page = goodsPage(); });
    m_models->salesGroups()->loadData();
    QVERIFY(page);
    QVERIFY(m_models->salesGroups()->rowCount() > 0);
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "find"), 3);

    auto *table = qobject_cast<QQuickItem *>(findByName(page, "table"));
    QVERIFY(table);
    const QString bread = QStringLiteral("Хлеб и выпечка");
    QTRY_VERIFY2(shownCells(table, ModelGoods::kSalesGroupColumn).contains(bread),
        qPrintable(shownCells(table, ModelGoods::kSalesGroupColumn).join('|')));
    // Every group shows its name, none its Id.
    const QStringList groups = shownCells(table, ModelGoods::kSalesGroupColumn);
    for (const char *id : {"1", "2", "3", "4", "5", "6"})
        QVERIFY2(!groups.contains(QLatin1String(id)), qPrintable(groups.join('|')));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_tab_groups_after_goods.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::form_createsEditsDuplicatesAndDeletes()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QVERIFY(form);

    // Create.
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(form->title(), QStringLiteral("Создание нового товара"));
    fill(form,
        {{"edtNameField", " Печенье овсяное 300 г "}, {"edtBarcodeField", "4810000000200"}, {"edtPriceField", "5,75"},
            {"edtSalesGroupField", "3"}, {"edtExpDateField", "31.12.2027"}, {"edtNettoField", "0,3"},
            {"edtRatingField", "5"}, {"chkWeighed", true}});
    findByName(form, "cbxVat")->setProperty("currentIndex", 3);
    QCOMPARE(findByName(form, "txtGroupName")->property("text").toString(), QStringLiteral("Бакалея"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_new.png")));
    save(form);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QCOMPARE(rowsShown(page), 13);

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

void TestGoodsScreens::form_refusesWhatIsNoNumberOrNoGroup_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("price nan") << "edtPriceField"
                               << "nan";
    QTest::newRow("price infinity") << "edtPriceField"
                                    << "Infinity";
    QTest::newRow("price too big for a double") << "edtPriceField"
                                                << "1e400";
    QTest::newRow("mark-up above 99") << "edtMaxMarkupField"
                                      << "120";
    QTest::newRow("mark-up inf") << "edtSupplierMarkupField"
                                 << "inf";
    QTest::newRow("expiry date not a day") << "edtExpDateField"
                                           << "31.02.2027";
    QTest::newRow("sales group the catalog does not know") << "edtSalesGroupField"
                                                           << "999";
    QTest::newRow("name of two letters") << "edtNameField"
                                         << "Ab";
}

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
    const int row = rowOfName(QStringLiteral("Сок яблочный 1 л"));
    QVERIFY(row >= 0);
    Vorel::Goods juice = goods()->itemAt(row);
    juice.setVatRate(0.18);
    QVERIFY(goods()->saveItem(QVariant::fromValue(juice)));

    QObject *page = goodsPage();
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Сок яблочный 1 л"))));
    QTRY_VERIFY(form->isVisible());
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
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("typed"); // empty: the date is left as the form shows it
    QTest::addColumn<QString>("saved"); // the start of the ExpDate saved; empty when the form refuses the date

    QTest::newRow("a year after the typed ones, from a goods file") << QDate(2150, 1, 1) << QString() << "2150-01-01";
    QTest::newRow("a year before the typed ones and before 1970") << QDate(1965, 6, 15) << QString() << "1965-06-15";
    QTest::newRow("another year after the typed ones typed over it") << QDate(2150, 1, 1) << "01.01.2151" << QString();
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
    juice.setExpDate(QDateTime(held, QTime(0, 0)));
    QVERIFY(goods()->saveItem(QVariant::fromValue(juice)));

    QObject *page = goodsPage();
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Сок яблочный 1 л"))));
    QTRY_VERIFY(form->isVisible());
    QObject *date = findByName(form, "edtExpDateField");
    QCOMPARE(date->property("text").toString(), held.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(date->property("color").value<QColor>(), QColor("black"));
    QVERIFY(findByName(form, "btnSave")->property("enabled").toBool());
    if (held.year() == 2150 && typed.isEmpty())
        QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_stored_expiry.png")));

    fill(form, {{"edtMemoField", "срок годности из файла поставщика"}});
    if (!typed.isEmpty())
        fill(form, {{"edtExpDateField", typed}});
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
    addPrice->setProperty("currentIndex", 1); // price kinds by name: Акционная, Оптовая, Розничная
    QMetaObject::invokeMethod(addPrice, "choose");
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(list->index(2, 0).data(0).toString(), QStringLiteral("Оптовая"));

    findByName(form, "lstPrices")->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, "abc"));
    QCOMPARE(m_helper->errors, QStringList {QStringLiteral("Введена неверная сумма")});
    // Read as every number field of the forms reads it: letters after the number are refused, the price is
    // rounded to two decimals as the records round it.
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, " 12abc"));
    QCOMPARE(m_helper->errors, QStringList(2, QStringLiteral("Введена неверная сумма")));
    QCOMPARE(list->index(2, 0).data(1), QVariant());
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, "2.675"));
    QCOMPARE(list->index(2, 0).data(1).toString(), QStringLiteral("2.68"));
    QMetaObject::invokeMethod(findByName(form, "pricesSelector"), "setSpecialPrice", Q_ARG(QVariant, "12,5"));
    QCOMPARE(list->index(2, 0).data(1).toString(), QStringLiteral("12.50"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/goods_form_prices.png")));

    save(form);
    QTRY_VERIFY(!form->isVisible());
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
    QCOMPARE(findByName(form, "edtPriceField")->property("text").toString(), QStringLiteral("12.5"));

    // While the form is open, the watched folder's import saves the item with the list's price.
    goods()->initAutoImport();
    const QString folder = Vorel::getDataFolder() + QStringLiteral("AutoImportGoods");
    QFile list(QDir(folder).filePath("goods.csv"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("4810000000109;%1;99.99\n").arg(powder).toUtf8());
    list.close();
    QVERIFY(list.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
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

bool TestGoodsScreens::storeRaw(const QJsonObject &record)
{
    return m_dao->save(QStringLiteral("Goods"), QStringLiteral("Goods"), record).failed == 0;
}

void TestGoodsScreens::editGoods(QObject *page, const QString &id)
{
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    const int row = goods()->getIndexOf(id);
    QVERIFY(row >= 0);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QTRY_VERIFY(form->isVisible());
}

// The operator's changes are the fields whose values differ from what the form showed, never a value the form
// shows otherwise than held (rounded to its box, trimmed, left out): saved, the item keeps what it held there,
// and a value saved elsewhere while the form was open stays. Every field at once, on one server.
void TestGoodsScreens::form_savesOnlyWhatTheOperatorChanged()
{
    struct Field
    {
        const char *what;
        QString key;
        // The value the server holds when the form opens; undefined: the record has no such key.
        QJsonValue held;
        // The value saved elsewhere while the form is open.
        QJsonValue newer;
    };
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
    QCOMPARE(findByName(form, "edtPriceField")->property("text").toString(), QStringLiteral("12.35"));
    fill(form, {{"chkSale", true}});
    save(form);
    QTRY_VERIFY2(!form->isVisible(), "saved without a question");
    QJsonObject saved = stored("Goods", "Id", id);
    QCOMPARE(saved.value("Sale").toBool(), true);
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
    for (const Field &field : fields)
        QVERIFY2(value(last, field.key) == value(saved, field.key), field.what);

    QObject *info = nullptr;
    QTRY_VERIFY((info = findByName(page, "fmInfo")));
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
    findByName(page, "table")->setProperty("selectedRow", 5);
    QCOMPARE(count->property("text").toString(), QStringLiteral("Строк 12    Текущ 6"));
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"), "4810000000017;Молоко новая цена;7.77\n");
    QVERIFY(!list.isEmpty());

    m_server->stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    if (reload == QLatin1String("refresh")) {
        QMetaObject::invokeMethod(findByName(page, "btnRefresh"), "clicked");
    } else {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import not read, goods not loaded: "));
        QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
        QTRY_VERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
    }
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
    const int finds = m_server->arrivalCount("POST", "/tr", "find");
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
    emit m_scaner->scanerEvent(QStringLiteral("4810000000048"));
    QCOMPARE(rowsShown(page), 1);
    QCOMPARE(findByName(page, "edtBarcodeField")->property("text").toString(), QStringLiteral("4810000000048"));

    // With the form open the code goes to the form: a marking code gives its GTIN less the leading zero.
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "newDocument");
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    emit m_scaner->scanerEvent(QStringLiteral("010481000000020021ABCDEFGHIJKLM93abcd"));
    QCOMPARE(findByName(form, "edtBarcodeField")->property("text").toString(), QStringLiteral("4810000000200"));
    emit m_scaner->scanerEvent(QStringLiteral("2000000000015"));
    QCOMPARE(findByName(form, "edtBarcodeField")->property("text").toString(), QStringLiteral("2000000000015"));
    QCOMPARE(findByName(page, "edtBarcodeField")->property("text").toString(), QStringLiteral("4810000000048"));
}

void TestGoodsScreens::import_readsThenSavesAfterTheQuestion()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"),
        "Штрихкод;Наименование;Цена\n"
        "4810000000017;Молоко 3,2% 1 л;2.59\n"
        "4810000000300;Ряженка 4% 0,5 л;1.79\n");
    QVERIFY(!list.isEmpty());

    // The progress is on screen before the file is read, and again, alone, before the goods are saved.
    QObject *progress = findByName(page, "fmProgress");
    QQuickWindow *window = qobject_cast<QQuickItem *>(page)->window();
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QVERIFY(progress->property("visible").toBool());
    QCOMPARE(
        findByName(progress, "txtProgress")->property("text").toString(), QStringLiteral("Идет сравнение товаров..."));
    QVERIFY(!question->isVisible());
    QVERIFY(window->grabWindow().save(screenshotDir() + QStringLiteral("/goods_import_reading.png")));
    QTRY_VERIFY(question && question->isVisible());
    QVERIFY(!progress->property("visible").toBool());
    QCOMPARE(question->property("text").toString(), QStringLiteral("Произвести импорт 2 новых позиций товаров?"));
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");
    QVERIFY(!question->isVisible());
    QVERIFY(progress->property("visible").toBool());
    QCOMPARE(
        findByName(progress, "txtProgress")->property("text").toString(), QStringLiteral("Производится импорт..."));
    QVERIFY(window->grabWindow().save(screenshotDir() + QStringLiteral("/goods_import_saving.png")));
    QTRY_COMPARE(rowsShown(page), 13);
    QCOMPARE(findByName(page, "txtRowsCount")->property("text").toString(), QStringLiteral("Строк 13    Текущ 1"));

    // The known goods item kept what the file did not give: its group, vendor code and price kinds.
    const QJsonObject milk = stored("Goods", "Barcode", "4810000000017");
    QCOMPARE(milk.value("Price").toDouble(), 2.59);
    QCOMPARE(milk.value("VendorCode").toString(), QStringLiteral("A-001"));
    QCOMPARE(milk.value("SalesGroup").toString(), QStringLiteral("1"));
    QCOMPARE(milk.value("Prices").toArray().size(), 2);
    QCOMPARE(stored("Goods", "Barcode", "4810000000300").value("Name").toString(), QStringLiteral("Ряженка 4% 0,5 л"));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
}

void TestGoodsScreens::import_codeMetOnlyThroughLeadingZerosIsToldInTheQuestionAndTheReport()
{
    // The shop keeps salt under its UPC-12 in 13 digits and drying under its own code 150. A supplier's list: the
    // milk by its GTIN-14, the salt as a spreadsheet wrote it without its zeros, a drying of another code 0150.
    Dao dao(m_storage);
    for (const auto &[id, barcode, name] :
        {std::tuple {"g-salt", "0012345678905", "Соль 1 кг"}, std::tuple {"g-drying", "150", "Сушка с маком"}}) {
        QCOMPARE(dao.save("Goods", "Goods",
                        QJsonObject {{"Id", id}, {"Deleted", false}, {"Barcode", barcode},
                            {"Name", QString::fromUtf8(name)}, {"Price", 1}})
                     .failed,
            0);
    }
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"),
        "04810000000017;Молоко 3,2% 1 л;2.59\n"
        "12345678905;Соль 1 кг;0.69\n"
        "0150;Сушка ванильная;0.35\n");
    QVERIFY(!list.isEmpty());
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QTRY_VERIFY(question && question->isVisible());
    const QString milk = QStringLiteral("Строка 1: штрихкод [04810000000017] — товар [Молоко 3,2% 1 л] со штрихкодом "
                                        "[4810000000017]: тот же код GTIN, записанный с другим числом ведущих нулей");
    const QString salt = QStringLiteral("Строка 2: штрихкод [12345678905] — товар [Соль 1 кг] со штрихкодом "
                                        "[0012345678905]: тот же код GTIN, записанный с другим числом ведущих нулей");
    const QString drying = QStringLiteral("Строка 3: штрихкод [0150] — новый товар, не товар [Сушка с маком] со "
                                          "штрихкодом [150]: штрихкоды различаются только ведущими нулями, но это "
                                          "разные коды");
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Произвести импорт 3 новых позиций товаров?\n\nСтрок, чей штрихкод отличается от штрихкода "
                       "товара только ведущими нулями: 3, например:\n")
            + milk + QStringLiteral("\nВсе они будут в отчёте после импорта."));
    QVERIFY(question->grabWindow().save(screenshotDir() + QStringLiteral("/goods_import_question_zeros.png")));
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");

    QObject *report = nullptr;
    QTRY_VERIFY((report = findByName(page, "fmReport")));
    QCOMPARE(report->property("title").toString(), QStringLiteral("Импорт товаров выполнен"));
    QCOMPARE(report->property("content").toString(),
        QStringLiteral("Штрихкоды, которые отличаются от штрихкода товара только ведущими нулями:\n") + milk
            + QLatin1Char('\n') + salt + QLatin1Char('\n') + drying + QLatin1Char('\n'));
    if (auto *reportWindow = qobject_cast<QQuickWindow *>(report))
        QVERIFY(grabShown(reportWindow).save(screenshotDir() + QStringLiteral("/goods_import_report_zeros.png")));
    // The milk and the salt keep their codes as stored; the short code is a goods item of its own.
    QCOMPARE(stored("Goods", "Barcode", "4810000000017").value("Price").toDouble(), 2.59);
    QCOMPARE(stored("Goods", "Barcode", "0012345678905").value("Price").toDouble(), 0.69);
    QVERIFY(stored("Goods", "Barcode", "12345678905").isEmpty());
    QCOMPARE(stored("Goods", "Barcode", "150").value("Name").toString(), QStringLiteral("Сушка с маком"));
    QCOMPARE(stored("Goods", "Barcode", "0150").value("Name").toString(), QStringLiteral("Сушка ванильная"));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::import_valueSavedWhileTheQuestionWaitedIsKeptAndShown()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"), "4810000000017;Молоко 3,2% 1 л;2.59\n");
    QVERIFY(!list.isEmpty());
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QTRY_VERIFY(question && question->isVisible());

    // While the question waits, the milk's price is saved through its form (or at another workplace).
    QJsonObject milk = stored("Goods", "Barcode", "4810000000017");
    milk.remove("_id");
    milk.insert("Price", 2.75);
    QCOMPARE(m_dao->save("Goods", "Goods", milk).failed, 0);
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");

    QObject *report = nullptr;
    QTRY_VERIFY((report = findByName(page, "fmReport")));
    QCOMPARE(report->property("title").toString(),
        QStringLiteral("Импорт товаров: оставлены значения, сохранённые после чтения файла"));
    QCOMPARE(report->property("content").toString(),
        QStringLiteral(
            "Строка 1: у товара [Молоко 3,2% 1 л] поле «Цена» изменено после чтения файла, оставлено [2.75], "
            "значение файла [2.59] не записано\n"));
    QCOMPARE(stored("Goods", "Barcode", "4810000000017").value("Price").toDouble(), 2.75);
    auto *window = qobject_cast<QQuickWindow *>(report);
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(grabShown(window).save(screenshotDir() + QStringLiteral("/goods_import_kept_values.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestGoodsScreens::import_rejectedLinesShownAndNothingSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // %1 is the file's path.
    QTest::addColumn<QString>("shown");
    // The file name of the window's picture; none when empty.
    QTest::addColumn<QString>("screenshot");

    QTest::newRow("wrong prices") << "bad.csv"
                                  << QByteArray("4810000000400;Йогурт;1,99\n4810000000401;Сметана 20%;nan\n")
                                  << "Строка 1: неверно указана цена [1,99]\nСтрока 2: неверно указана цена [nan]\n"
                                     "Нет данных, готовых к загрузке"
                                  << "";
    // A price list saved in UTF-8 with one stray byte: read as windows-1251 it would rename every item.
    const QByteArray damaged("# Прайс ОДО «Ферма»\r\n4810000000017;Молоко 3,2% 1 л;2.69\r\n"
                             "4810000000024;Кефир 2,5% 1 л\xff;1.95\r\n4810000000031;Сметана 20% 0,4 кг;3.80\r\n");
    // The line at fault is shown as it reads in each encoding, with what makes each no text.
    const QString damagedLine = QStringLiteral("\nСтрока 3: в UTF-8 [4810000000024;Кефир 2,5% 1 л") + QChar(0xFFFD)
        + QStringLiteral(";1.95], в windows-1251 [4810000000024;РљРµС„РёСЂ 2,5% 1 Р»я;1.95]");
    QTest::newRow("a damaged UTF-8 price list")
        << "price.csv" << damaged
        << "Ошибка: файл %1 не прочитан: строка 3 ни в UTF-8, ни в windows-1251 не читается как названия товаров; "
           "исправьте эту строку в файле"
            + damagedLine
            + QStringLiteral(": в UTF-8 байт FF не начинает знака, в windows-1251 «РљРµ» — это «Ке» в "
                             "UTF-8, прочитанный как windows-1251")
        << "goods_import_damaged_utf8.png";
    QTest::newRow("the same with its byte-order mark")
        << "price.csv" << QByteArray("\xef\xbb\xbf") + damaged
        << "Ошибка: файл %1 в кодировке UTF-8 повреждён в строке 3; исправьте эту строку в файле" + damagedLine << "";
    // A list nothing settles shows its lines in doubt for a choice instead (import_fileInDoubt…).
    // The damaged line would be passed over as a heading and the rest offered without a word.
    QTest::newRow("a UTF-16 price list cut short inside its last letter")
        << "price.csv"
        << PriceLists::wide(QStringLiteral("4810000000017;Молоко 3,2% 1 л;2.69\r\n4810000000024;Кефир 2,5% 1 "),
               QStringConverter::Utf16LE)
            + "\x3b"
        << "Ошибка: файл %1 в кодировке UTF-16 повреждён в строке 2; исправьте файл или сохраните его в UTF-8 заново"
        << "";
    QTest::newRow("one barcode on two lines")
        << "price.csv" << QByteArray("4810000000017;Молоко 3,2% 1 л;2.69\n4810000000017;Молоко 2,5% 1 л;2.59\n")
        << "Строка 2: штрихкод [4810000000017] уже есть в строке 1\n"
           "Прочитано 2 строк, из них готово к загрузке 1 строк"
        << "";
}

void TestGoodsScreens::import_rejectedLinesShownAndNothingSaved()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(QString, screenshot);
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath(name), content);
    QVERIFY(!list.isEmpty());

    m_server->clearRecords();
    const int boxesBefore = m_helper->boxesShown;
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    QObject *report = nullptr;
    QTRY_VERIFY((report = findByName(page, "fmReport")));
    QCOMPARE(report->property("title").toString(), QStringLiteral("Ошибки при обработке файла импорта товаров"));
    // Shown unasked, it is a box the key guard knows: keys typed ahead neither scroll, print nor close it.
    QTRY_VERIFY(m_helper->boxesShown > boxesBefore);
    // Saved as a PDF, the list is named after itself, as a cash document is.
    QCOMPARE(report->property("docName").toString(), QStringLiteral("Ошибки при обработке файла импорта товаров"));
    // The window shows each "\r\n" of the messages as one line break.
    QCOMPARE(report->property("content").toString(),
        shown.contains(QLatin1String("%1")) ? shown.arg(QDir::toNativeSeparators(dir.filePath(name))) : shown);
    QVERIFY(!findByName(page, "fmImportQuestion")->property("visible").toBool());
    for (const QJsonObject &request : m_server->records())
        QVERIFY(request.value("request").toObject().value("Action").toString() != QLatin1String("save"));
    if (!screenshot.isEmpty()) {
        auto *window = qobject_cast<QQuickWindow *>(report);
        QVERIFY(window);
        QVERIFY(window->grabWindow().save(screenshotDir() + QLatin1Char('/') + screenshot));
    }
}

void TestGoodsScreens::import_fileInDoubtShowsBothReadingsAndTakesTheOneChosen_data()
{
    // The button pressed in the choice; empty: the choice is cancelled.
    QTest::addColumn<QString>("button");
    // The name saved; empty: nothing is read nor saved.
    QTest::addColumn<QString>("saved");
    QTest::newRow("read as UTF-8") << "btnUtf8" << QStringLiteral("Vitamin Ŗ400 caps");
    QTest::newRow("read as windows-1251") << "btnWindows1251" << QStringLiteral("Vitamin Е–400 caps");
    QTest::newRow("cancelled") << "btnCancel" << QString();
}

void TestGoodsScreens::import_fileInDoubtShowsBothReadingsAndTakesTheOneChosen()
{
    QFETCH(QString, button);
    QFETCH(QString, saved);
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    // Nothing else in the list tells its encoding: "Е–400" in windows-1251 is "Ŗ400" in UTF-8, and both are text.
    const QString list = writeList(dir.filePath("price.csv"),
        QByteArray("Barcode;Name;Price\r\n4600000000742;Towel 50x70 white;3.10\r\n"
                   "4600000000735;Vitamin \xc5\x96"
                   "400 caps;9.90\r\n"));
    QVERIFY(!list.isEmpty());

    m_server->clearRecords();
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *choice = qobject_cast<QQuickWindow *>(findByName(page, "fmEncodingChoice"));
    QVERIFY(choice);
    QTRY_VERIFY(choice->isVisible());
    QVERIFY(!findByName(page, "fmReport"));
    QVERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
    // The line in doubt, in both readings.
    QCOMPARE(findByName(choice, "txtUtf8")->property("text").toString(),
        QStringLiteral("UTF-8: 4600000000735;Vitamin Ŗ400 caps;9.90"));
    QCOMPARE(findByName(choice, "txtWindows1251")->property("text").toString(),
        QStringLiteral("windows-1251: 4600000000735;Vitamin Е–400 caps;9.90"));
    if (button == QLatin1String("btnUtf8"))
        QVERIFY(grabShown(choice).save(screenshotDir() + QStringLiteral("/goods_import_encoding_choice.png")));

    QMetaObject::invokeMethod(findByName(choice, button), "clicked");
    QVERIFY(!choice->isVisible());
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QVERIFY(question);
    if (saved.isEmpty()) {
        QVERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
        QVERIFY(!question->isVisible());
    } else {
        // The whole file in the reading taken, against the goods read again.
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(question->property("text").toString(), QStringLiteral("Произвести импорт 2 новых позиций товаров?"));
        QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");
        QTRY_COMPARE(stored("Goods", "Barcode", "4600000000735").value("Name").toString(), saved);
        QCOMPARE(
            stored("Goods", "Barcode", "4600000000742").value("Name").toString(), QStringLiteral("Towel 50x70 white"));
        QTRY_VERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
    }
    if (saved.isEmpty()) {
        for (const QJsonObject &request : m_server->records())
            QVERIFY(request.value("request").toObject().value("Action").toString() != QLatin1String("save"));
    }
    QVERIFY(!findByName(page, "fmReport"));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::import_goodsNotReadStopsWithTheLoadError()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"), "4810000000017;Молоко новая цена;7.77\n");
    QVERIFY(!list.isEmpty());

    // The goods are read again before the file is compared with them; the server drops that read twice.
    m_server->clearRecords();
    QVERIFY2(m_server->addFault({{"fault", "drop"}, {"action", "find"}, {"type", "Goods"}, {"times", 2}}),
        qPrintable(m_server->errorString()));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import not read, goods not loaded: "));
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    QTRY_VERIFY(!m_helper->errors.isEmpty());
    QTRY_VERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
    QVERIFY2(m_helper->errors.first().contains(QStringLiteral("Сервер закрыл соединение")),
        qPrintable(m_helper->errors.first()));
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY(!findByName(page, "fmReport"));
    QVERIFY(!findByName(page, "fmImportQuestion")->property("visible").toBool());
    for (const QJsonObject &request : m_server->records())
        QVERIFY(request.value("request").toObject().value("Action").toString() != QLatin1String("save"));
    QCOMPARE(stored("Goods", "Barcode", "4810000000017").value("Name").toString(), QStringLiteral("Молоко 3,2% 1 л"));
    QCOMPARE(goods()->getCountReadyToImport(), 0);
}

// Fourteen codes of the file taken by other goods while the question waited: the import is refused with every
// line named, each to be mended in the file, in the report window that scrolls, not cut short in the error box.
void TestGoodsScreens::import_linesRefusedAtTheSaveAllInTheReport()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    QByteArray content;
    for (int line = 1; line <= 15; ++line)
        content += QStringLiteral("48100007%1;Йогурт №%2;1.5\n").arg(line, 5, 10, QLatin1Char('0')).arg(line).toUtf8();
    const QString list = writeList(dir.filePath("yoghurts.csv"), content);
    QVERIFY(!list.isEmpty());
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QTRY_VERIFY(question && question->isVisible());

    // While the question waits, another workplace adds goods under the codes of lines 2 to 15.
    QString refusal = QStringLiteral("Импорт не выполнен: товары изменились после чтения файла\n");
    for (int line = 2; line <= 15; ++line) {
        const QString code = QStringLiteral("48100007%1").arg(line, 5, 10, QLatin1Char('0'));
        const QJsonObject other {{"Id", QStringLiteral("g-other-%1").arg(line)}, {"Barcode", code},
            {"Name", QStringLiteral("Йогурт чужой %1").arg(line)}};
        QCOMPARE(m_dao->save("Goods", "Goods", Vorel::Goods(other).toJson(false)).failed, 0);
        refusal += QStringLiteral("Строка %1: штрихкод [%2] после чтения файла получил товар [Йогурт чужой %1] с "
                                  "идентификатором [g-other-%1]\n")
                       .arg(QString::number(line), code);
    }
    m_server->clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport - stopped after 0 items: товары изменились"));
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");

    QObject *report = nullptr;
    QTRY_VERIFY((report = findByName(page, "fmReport")));
    QCOMPARE(report->property("title").toString(), QStringLiteral("Ошибки при обработке файла импорта товаров"));
    QCOMPARE(report->property("content").toString(), refusal);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    auto *window = qobject_cast<QQuickWindow *>(report);
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(grabShown(window).save(screenshotDir() + QStringLiteral("/goods_import_refused_at_the_save.png")));
    for (const QJsonObject &request : m_server->records())
        QVERIFY(request.value("request").toObject().value("Action").toString() != QLatin1String("save"));
    QTRY_VERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
}

void TestGoodsScreens::import_dialogStartsInTheLastFolderTaken()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QObject *dialog = findByName(page, "fdImport");
    QVERIFY(dialog);
    // Never the program's own folder: the Documents folder at first.
    QMetaObject::invokeMethod(page, "chooseImportFile");
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl(m_printHelper.saveFolderUrl()));
    QMetaObject::invokeMethod(dialog, "close");

    // A list taken from a folder of its own: the next dialog starts there.
    QTemporaryDir dir;
    const QString prices = dir.filePath("Прайсы поставщиков");
    QVERIFY(QDir().mkpath(prices));
    const QString list = writeList(prices + "/price.csv", "4810000000017;Молоко 3,2% 1 л;2.49\n");
    QVERIFY(!list.isEmpty());
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QTRY_VERIFY(question && question->isVisible());
    question->close();
    QMetaObject::invokeMethod(page, "chooseImportFile");
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(prices));
    QMetaObject::invokeMethod(dialog, "close");
}

// The import by keys alone, again and again: the dialog opens with the keyboard on the file list, and Enter takes
// the file there each time, not only after an arrow key from its second opening, nor only up to its third.
void TestGoodsScreens::import_dialogTakesEnterOnEveryOpening()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QObject *dialog = findByName(page, "fdImport");
    QVERIFY(dialog);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"), "4810000000017;Молоко 3,2% 1 л;2.49\n");
    QVERIFY(!list.isEmpty());
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QTRY_VERIFY(question && question->isVisible());
    question->close();
    for (int opening = 1; opening <= 4; ++opening) {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QMetaObject::invokeMethod(page, "chooseImportFile");
        QTRY_VERIFY(dialog->property("visible").toBool());
        auto *files = qobject_cast<QQuickItem *>(findByName(m_window, "fileDialogListView"));
        QVERIFY(files);
        QTRY_VERIFY(files->property("count").toInt() == 1 && files->property("currentIndex").toInt() == 0);
        // The keyboard is on the file's row, where Enter takes it.
        QTRY_VERIFY(files->property("currentItem").value<QQuickItem *>()
            && files->property("currentItem").value<QQuickItem *>()->hasActiveFocus());
        if (opening == 4)
            QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_import_dialog_again.png")));
        press(Qt::Key_Return);
        QTRY_VERIFY2(!dialog->property("visible").toBool(), qPrintable(QStringLiteral("opening %1").arg(opening)));
        QTRY_VERIFY(question->isVisible());
        question->close();
    }
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::toolbar_tooltipFollowsTheFontAndGoesOnPress()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    auto *button = qobject_cast<QQuickItem *>(findByName(page, "btnImport"));
    QVERIFY(button);
    QObject *tip = findByName(button, "hoverTip");
    QVERIFY(tip);
    QCOMPARE(tip->property("font").value<QFont>().pointSizeF(), double(m_helper->fontNormal()));

    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // The pointer comes onto the button anew: one left resting there by an earlier case shows no tip.
    QTest::mouseMove(m_window, QPoint(1, 1));
    QTest::mouseMove(m_window, centre);
    QTRY_VERIFY(tip->property("visible").toBool());
    QCOMPARE(tip->property("text").toString(), QStringLiteral("Импорт списка товаров"));
    // Pressed, the tip goes at once: the dialog or the work the button starts would stand under it.
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!tip->property("visible").toBool());
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    QMetaObject::invokeMethod(findByName(page, "fdImport"), "close");
    QVERIFY(!tip->property("visible").toBool());
}

void TestGoodsScreens::fileDialogs_holdTheWindowAndTakeTheKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialogName");
    QTest::addColumn<QString>("keysTo");
    QTest::addColumn<QString>("otherButton");
    QTest::addColumn<QString>("otherOpens");
    QTest::newRow("the export's save dialog, opened from the export menu") << "btnExport"
                                                                           << "fdExport"
                                                                           << "fileNameTextField"
                                                                           << "btnImport"
                                                                           << "fdImport";
    QTest::newRow("the import's open dialog") << "btnImport"
                                              << "fdImport"
                                              << "fileDialogListView"
                                              << "btnExport"
                                              << "fmExportMenu";
}

// Qt's own file dialog, drawn in the window, holds it as a modal dialog does, and takes the keyboard:
// neither a tooltip nor a second dialog comes from the buttons under it.
void TestGoodsScreens::fileDialogs_holdTheWindowAndTakeTheKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, dialogName);
    QFETCH(QString, keysTo);
    QFETCH(QString, otherButton);
    QFETCH(QString, otherOpens);
    // At the largest font, where the export button's tooltip covered the dialog's title.
    const QFont programFont = QGuiApplication::font();
    const auto restoreFont = qScopeGuard([programFont] { QGuiApplication::setFont(programFont); });
    QFont font = programFont;
    font.setPointSizeF(16);
    QGuiApplication::setFont(font);
    m_helper->baseSize = 16;
    QObject *page = goodsPage();
    QVERIFY(page);
    auto *opener = qobject_cast<QQuickItem *>(findByName(page, button));
    auto *other = qobject_cast<QQuickItem *>(findByName(page, otherButton));
    QVERIFY(opener && other);
    QObject *tip = findByName(opener, "hoverTip");
    QObject *area = opener->property("mouseArea").value<QObject *>();
    QVERIFY(tip && area);
    // The operator rests the pointer on the button until its tooltip shows, and clicks. A button still
    // moving into its place as the page fills shows no tooltip: the pointer comes onto it anew.
    QPoint centre;
    const auto hover = [&] {
        centre = opener->mapToScene(QPointF(opener->width() / 2, opener->height() / 2)).toPoint();
        QTest::mouseMove(m_window, QPoint(1, 1));
        QTest::mouseMove(m_window, centre);
    };
    hover();
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (tip->property("prpDismissed").toBool())
                hover();
            return tip->property("visible").toBool();
        },
        TestWaits::limitMs()));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    if (button == QLatin1String("btnExport")) {
        QObject *menu = findByName(page, "fmExportMenu");
        QTRY_VERIFY(menu->property("opened").toBool());
        // Read before it is answered.
        QTRY_VERIFY(!WaitInputGuard::isReadingBox());
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    }
    QObject *dialog = findByName(page, dialogName);
    QTRY_VERIFY(dialog->property("visible").toBool());
    auto *keys = qobject_cast<QQuickItem *>(findByName(m_window, keysTo));
    QVERIFY(keys);
    QTRY_VERIFY(keys->hasActiveFocus());

    // The pointer goes from the button it rests on to another and back while the dialog is up: a modal
    // dialog's shade lets the hover pass, but the tooltip is let go as it would show over the dialog.
    for (QQuickItem *under : {other, opener}) {
        QObject *underTip = findByName(under, "hoverTip");
        QObject *underArea = under->property("mouseArea").value<QObject *>();
        QTest::mouseMove(m_window, under->mapToScene(QPointF(under->width() / 2, under->height() / 2)).toPoint());
        QTRY_VERIFY(!underArea->property("containsMouse").toBool() || underTip->property("prpDismissed").toBool());
        QVERIFY(!underTip->property("visible").toBool());
    }
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_%1_font16.png").arg(dialogName)));
    // A click on another button of the window opens nothing over the dialog.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
        other->mapToScene(QPointF(other->width() / 2, other->height() / 2)).toPoint());
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(!findByName(page, otherOpens)->property("visible").toBool());

    // Escape closes it.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// The operator names the exported file by keyboard alone: the name field has the keys with the name
// selected up to its suffix, and Enter there exports.
void TestGoodsScreens::export_typedNameSavedByEnter()
{
    // The dialog starts in the Documents folder of a home of the test's own, so the file is new.
    QTemporaryDir home;
    const QByteArray testHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([testHome] { qputenv("HOME", testHome); });
    qputenv("HOME", QFile::encodeName(home.path()));
    QObject *page = goodsPage();
    QVERIFY(page);
    QMetaObject::invokeMethod(page, "chooseExportFile", Q_ARG(QVariant, 1));
    QObject *dialog = findByName(page, "fdExport");
    QTRY_VERIFY(dialog->property("visible").toBool());
    auto *nameField = qobject_cast<QQuickItem *>(findByName(m_window, "fileNameTextField"));
    QVERIFY(nameField);
    QTRY_VERIFY(nameField->hasActiveFocus());
    QCOMPARE(nameField->property("selectedText").toString(), QStringLiteral("Товары"));
    const QString typed = QStringLiteral("Остатки");
    for (const QChar letter : typed)
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key(letter.toUpper().unicode()), QString(letter), {});
    QCOMPARE(nameField->property("text").toString(), QStringLiteral("Остатки.json"));
    press(Qt::Key_Return);
    QTRY_VERIFY(!dialog->property("visible").toBool());

    QObject *told = nullptr;
    QTRY_VERIFY((told = findByName(page, "fmReport")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFile json(QDir(documents).filePath(QStringLiteral("Остатки.json")));
    QVERIFY(json.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(json.readAll()).array().size(), goods()->getRowsCount());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::priceTags_ofTheMarkedGoods()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Сахар весовой")));
    findByName(page, "fmCopies")->setProperty("value", "2");
    QMetaObject::invokeMethod(page, "printPriceTags", Q_ARG(QVariant, "_STANDARD_"));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QFile page2(Vorel::getDataFolder() + QStringLiteral("Ценники.html"));
    QVERIFY(page2.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page2.readAll());
    QCOMPARE(html.count(QStringLiteral("Сахар весовой")), 2);
    page2.close();

    // A template that cannot be read: the reason is shown and the page written before stays.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("PriceTag_Пропавший.html"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getHtmlOfPriceTags error"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("makePriceTagsHtml error"));
    QMetaObject::invokeMethod(page, "printPriceTags", Q_ARG(QVariant, missing));
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY2(m_helper->errors.first().startsWith(QStringLiteral("При генерации файла ценников произошла ошибка: ")),
        qPrintable(m_helper->errors.first()));
    QVERIFY2(m_helper->errors.first().size() > QStringLiteral("При генерации файла ценников произошла ошибка: ").size(),
        qPrintable(m_helper->errors.first()));
    QVERIFY(page2.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(page2.readAll()), html);
    m_helper->errors.clear();

    goods()->doMarkUnmarkAll();
    goods()->doMarkUnmarkAll();
    QCOMPARE(goods()->getSelectedCount(), 0);
    QMetaObject::invokeMethod(page, "printPriceTags", Q_ARG(QVariant, "_STANDARD_"));
    QCOMPARE(m_helper->errors,
        QStringList {QStringLiteral("Для выполнения операции необходимо выделить один или несколько товаров")});
}

void TestGoodsScreens::export_jsonOfTheMarkedGoodsAndTheScaleSummary()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Сыр «Российский» весовой")));
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Батон «Нарочанский»")));

    page->setProperty("prpExportIndex", 1);
    QMetaObject::invokeMethod(
        page, "runExport", Q_ARG(QVariant, QUrl::fromLocalFile(dir.filePath("goods.json")).toString()));
    QFile json(dir.filePath("goods.json"));
    QTRY_VERIFY(json.exists());
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonArray written = QJsonDocument::fromJson(json.readAll()).array();
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.at(0).toObject().value("Name").toString(), QStringLiteral("Батон «Нарочанский»"));
    // The operator is told the file's name and folder.
    QObject *told = nullptr;
    QTRY_VERIFY((told = findByName(page, "fmReport")));
    QCOMPARE(told->property("content").toString(),
        QStringLiteral("Файл сохранен: goods.json\nПапка: %1").arg(QDir::toNativeSeparators(dir.path())));
    // Once, in the report window only.
    QVERIFY(!findByName(page, "fmInfo"));
    told->setObjectName(QStringLiteral("fmReportJson"));

    // A name typed without its suffix where the path has a dot: Qt's dialog leaves the suffix off, the
    // tab puts the format's on.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ivan.petrov")));
    const QString typed = dir.filePath(QStringLiteral("ivan.petrov/Товары"));
    QMetaObject::invokeMethod(page, "runExport", Q_ARG(QVariant, typed));
    QTRY_VERIFY((told = findByName(page, "fmReport")));
    QFile typedJson(typed + QStringLiteral(".json"));
    QVERIFY(typedJson.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(typedJson.readAll()).array(), written);
    QVERIFY(!QFileInfo::exists(typed));
    told->setObjectName(QStringLiteral("fmReportTypedJson"));

    // A scale file that cannot be made: the reason is shown and the marks stay for another try.
    page->setProperty("prpExportIndex", 2);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("exportToMassaK error: .*goods\\.json - это файл, а не папка"));
    QMetaObject::invokeMethod(page, "runExport",
        Q_ARG(QVariant, QUrl::fromLocalFile(dir.filePath("goods.json") + "/products.csv").toString()));
    QTRY_COMPARE(m_helper->errors.size(), 1);
    QCOMPARE(goods()->getSelectedCount(), 2);
    m_helper->errors.clear();

    // The scale file takes weighed goods only; its summary comes up in the report window.
    page->setProperty("prpExportIndex", 2);
    QMetaObject::invokeMethod(
        page, "runExport", Q_ARG(QVariant, QUrl::fromLocalFile(dir.filePath("products.csv")).toString()));
    QObject *report = nullptr;
    QTRY_VERIFY((report = findByName(page, "fmReport")));
    QCOMPARE(report->property("title").toString(), QStringLiteral("Экспорт товаров"));
    QCOMPARE(report->property("docName").toString(), QStringLiteral("Экспорт товаров"));
    QVERIFY2(report->property("content").toString().startsWith(
                 QStringLiteral("Экспорт товаров в файл весов Масса-К завершен.\nЭкспортировано: 1\nОтклонено: 0")),
        qPrintable(report->property("content").toString()));
    QVERIFY(report->property("content").toString().endsWith(
        QStringLiteral("\n\nФайл сохранен: products.csv\nПапка: %1").arg(QDir::toNativeSeparators(dir.path()))));
    QCOMPARE(goods()->getSelectedCount(), 0);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsScreens::typedAhead_keysOfASaveNeitherSaveAgainNorActElsewhere_data()
{
    QTest::addColumn<bool>("serverFails");

    // The error opens over the form: a digit typed ahead must not close it unseen, an Enter must not save again.
    QTest::newRow("the save fails") << true;
    // The form closes: an Enter typed ahead must not open the goods item again from the list.
    QTest::newRow("the save goes through") << false;
}

void TestGoodsScreens::typedAhead_keysOfASaveNeitherSaveAgainNorActElsewhere()
{
    QFETCH(bool, serverFails);
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    // The program's own error form, over the form whose save failed, shown as the program shows it: the form
    // first, then whatever events came meanwhile.
    QPointer<QQuickWindow> error;
    showErrorsAsTheProgram(form, &error);
    const auto errorShown = [&error] { return error && error->isVisible() ? error.data() : nullptr; };
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });

    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, 0));
    QTRY_VERIFY(form->isVisible());
    // The form's rules hold once what it reads for itself (the sales groups) is in; the operator types on in it.
    QTRY_VERIFY(findByName(form, "btnSave")->property("enabled").toBool());
    QTRY_VERIFY(!m_storage->busy);
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *price = qobject_cast<QQuickItem *>(findByName(form, "edtPriceField"));
    price->setProperty("text", QStringLiteral("2.75"));
    QTRY_VERIFY([price] {
        price->forceActiveFocus();
        return price->hasActiveFocus();
    }());
    if (serverFails) {
        QVERIFY(m_server->addFault({{"fault", "answer"}, {"action", "save"}, {"type", "Goods"},
            {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Запись не выполнена"}}}}));
    }
    const int saves = m_server->arrivalCount("POST", "/tr", "save");
    if (serverFails)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));

    typeDuringNextWait(form, QStringLiteral("12\r"));
    QTest::keyClick(form, Qt::Key_Return);
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isHolding());

    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save") - saves, 1);
    QCOMPARE(dropped, 3);
    if (serverFails) {
        QVERIFY(errorShown());
        QCOMPARE(m_helper->errors.size(), 1);
        // The form stays with what was typed before the save, and nothing typed after it.
        QVERIFY(form->isVisible());
        QCOMPARE(price->property("text").toString(), QStringLiteral("2.75"));
        QVERIFY(grabShown(errorShown()).save(screenshotDir() + QStringLiteral("/goods_typed_ahead_error.png")));
        errorShown()->close();
    } else {
        QVERIFY(!form->isVisible());
        QVERIFY(!errorShown());
        QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
        QCOMPARE(
            stored("Goods", "Id", goods()->getItemByIdx(0).value<Vorel::Goods>().id()).value("Price").toDouble(), 2.75);
    }
    // The notice is there for the operator to see in the main window: at its top while it has the keyboard, else at
    // its foot.
    m_helper->setProperty("inputNotice", QStringLiteral("Нажатия клавиш не выполнены: 3 (сменилось окно)"));
    QObject *top = findByName(m_window, "rctWindowNotice");
    QObject *foot = findByName(m_window, "txtInputNotice");
    QVERIFY(top && foot);
    QVERIFY(top->property("visible").toBool() != foot->property("visible").toBool());
    if (!serverFails)
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_typed_ahead_notice.png")));
    m_helper->alsoShow = nullptr;
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::typedAhead_enterDoesNotAnswerTheImportQuestion()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"),
        "Штрихкод;Наименование;Цена\n"
        "4810000000017;Молоко 3,2% 1 л;2.59\n");
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const int saves = m_server->arrivalCount("POST", "/tr", "save");

    // Enter pressed while the goods are read for the comparison: the question opens after it.
    typeDuringNextWait(m_window, QStringLiteral("\r"));
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    QTRY_VERIFY(question->isVisible());
    QTRY_VERIFY(!WaitInputGuard::isHolding());

    QVERIFY(question->isVisible());
    QCOMPARE(dropped, 1);
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), saves);
    QMetaObject::invokeMethod(findByName(question, "btnNo"), "clicked");
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::typedAhead_keysDoNotAnswerAListQuestion_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("keys");

    // The price kinds are read first, then asked for: Enter typed meanwhile would bind the first kind to every
    // marked goods item, Down and Enter the second.
    QTest::newRow("the price kind to bind, Enter") << "fmPriceKind"
                                                   << "\r";
    QTest::newRow("the price kind to bind, Down and Enter") << "fmPriceKind"
                                                            << "\x03\r";
    // The goods form's "Добавить" reads the price kinds too.
    QTest::newRow("the price kind to add in the form, Enter") << "fmAddPrice"
                                                              << "\r";
    QTest::newRow("the price kind to add in the form, Down and Enter") << "fmAddPrice"
                                                                       << "\x03\r";
}

void TestGoodsScreens::typedAhead_keysDoNotAnswerAListQuestion()
{
    QFETCH(QString, question);
    QFETCH(QString, keys);
    QObject *page = goodsPage();
    QVERIFY(page);
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int count, int, bool) { dropped += count; });
    const int saves = m_server->arrivalCount("POST", "/tr", "save");
    QObject *list = nullptr;
    QQuickWindow *window = m_window;
    auto *pricesOfItem = qobject_cast<QAbstractItemModel *>(model("modelPricesInGoodLst"));
    if (question == QLatin1String("fmPriceKind")) {
        goods()->doMarkUnmark(rowOfName(QStringLiteral("Мыло хозяйственное 72%")));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        typeDuringNextWait(m_window, keys);
        QMetaObject::invokeMethod(page, "onGoodsOperation", Q_ARG(QVariant, 6));
        list = findByName(page, question);
    } else {
        QQuickWindow *form = editForm(page);
        QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfName(QStringLiteral("Кефир 2,5% 0,9 л"))));
        QTRY_VERIFY(form->isVisible());
        QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isHolding() && !WaitInputGuard::isReadingBox());
        form->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(form));
        window = form;
        typeDuringNextWait(form, keys);
        QMetaObject::invokeMethod(findByName(form, "btnAddPrice"), "clicked");
        list = findByName(form, question);
    }
    QVERIFY(list);
    const int pricesBefore = pricesOfItem->rowCount();
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isHolding());

    // The question is there to be read, unanswered; nothing was bound or added; the operator is told.
    QVERIFY(list->property("visible").toBool());
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    QCOMPARE(dropped, keys.size());
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), saves);
    QCOMPARE(pricesOfItem->rowCount(), pricesBefore);
    QVERIFY(!findByName(page, "fmInfo"));
    QVERIFY(grabShown(window).save(screenshotDir() + QStringLiteral("/goods_typed_ahead_%1.png").arg(question)));

    // Read, it is answered by the keyboard as before.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!list->property("visible").toBool());
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), saves);
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::typedAhead_keysAfterAClickIntoTheFilterGoWithIt()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    int droppedKeys = 0;
    int droppedClicks = 0;
    WaitInputGuard::setDropNotice([&](int keys, int clicks, bool) {
        droppedKeys += keys;
        droppedClicks += clicks;
    });
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto *filter = qobject_cast<QQuickItem *>(findByName(page, "edtBarcodeField"));
    QVERIFY(filter);
    QQuickWindow *form = editForm(page);
    // The table has the keyboard, on its first goods item.
    QMetaObject::invokeMethod(findByName(page, "table"), "forceActiveFocus");
    QVERIFY(!filter->hasActiveFocus());

    // The tab reloads; the operator clicks into the barcode filter and types a code's beginning and Enter.
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [&, poll] {
        if (!m_storage->busy)
            return;
        poll->deleteLater();
        poll->stop();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, filter->mapToScene(QPointF(10, 10)).toPoint());
        TypedKeys::typeAt(m_window, QStringLiteral("4607\r"), 120, 1000);
    });
    poll->start(0);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isHolding());

    // Neither the table's item opened nor anything filtered; both are told.
    QVERIFY(!form->isVisible());
    QCOMPARE(filter->property("text").toString(), QString());
    QCOMPARE(droppedKeys, 5);
    QCOMPARE(droppedClicks, 1);
    m_helper->setProperty(
        "inputNotice", QStringLiteral("Щелчок и нажатия клавиш после него не выполнены: 5 (программа ждала сервер)"));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/goods_click_dropped_notice.png")));
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::errorBox_scannerBurstRightAfterItNeverAnswersIt_data()
{
    QTest::addColumn<int>("msApart");
    QTest::addColumn<bool>("onceRead");

    QTest::newRow("the next code at 5 ms a key") << 5 << false;
    QTest::newRow("the next code at 30 ms a key") << 30 << false;
    // 0.5-0.8 s after the Enter the error could have been read: its first digit still does not close it.
    QTest::newRow("the next code at 5 ms a key, once the error could be read") << 5 << true;
    QTest::newRow("the next code at 30 ms a key, once the error could be read") << 30 << true;
}

void TestGoodsScreens::errorBox_scannerBurstRightAfterItNeverAnswersIt()
{
    // The save fails with an answer that comes at once; the operator scans the next code right after the Enter.
    QFETCH(int, msApart);
    QFETCH(bool, onceRead);
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QPointer<QQuickWindow> error;
    showErrorsAsTheProgram(form, &error);
    const auto errorShown = [&error] { return error && error->isVisible(); };
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int count, int, bool) { dropped += count; });
    const int row = rowOfName(QStringLiteral("Батон «Нарочанский»"));
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QTRY_VERIFY(form->isVisible());
    QTRY_VERIFY(findByName(form, "btnSave")->property("enabled").toBool());
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isReadingBox());
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *name = qobject_cast<QQuickItem *>(findByName(form, "edtNameField"));
    QVERIFY(name);
    QTRY_VERIFY([name] {
        name->forceActiveFocus();
        return name->hasActiveFocus();
    }());
    QVERIFY(m_server->addFault({{"fault", "answer"}, {"action", "save"}, {"type", "Goods"},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Запись не выполнена"}}}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    const int saves = m_server->arrivalCount("POST", "/tr", "save");

    QTest::keyClick(form, Qt::Key_Return);
    QTRY_VERIFY(error && error->isVisible());
    // The scanner types where the keyboard is: the error while it is up, else the form under it.
    const auto keyboard = [&]() -> QWindow * { return errorShown() ? static_cast<QWindow *>(error.data()) : form; };
    const QString code = QStringLiteral("4810000000017\r");
    if (onceRead)
        QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    for (const QChar key : code)
        TypedKeys::typeAt(keyboard(), key, msApart);
    QTRY_VERIFY(!WaitInputGuard::isHolding());

    // The error is up to be read; the name is as it was; one save; the operator is told of the code.
    QVERIFY(error && error->isVisible());
    QCOMPARE(name->property("text").toString(), QStringLiteral("Батон «Нарочанский»"));
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save") - saves, 1);
    QCOMPARE(m_helper->errors.size(), 1);
    QCOMPARE(dropped, code.size());
    QVERIFY(grabShown(error).save(screenshotDir() + QStringLiteral("/goods_error_after_burst.png")));

    // Read, it closes on the operator's key.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    TypedKeys::typeAt(keyboard(), QStringLiteral("\r"), 0, 1500);
    QTRY_VERIFY(!error || !error->isVisible());
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save") - saves, 1);
    QVERIFY(form->isVisible());
    m_helper->alsoShow = nullptr;
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::escapeInsert_burstOpensTheForm()
{
    // Escape closes the form at once; Insert, 10 ms later, is no answer to a box and opens a new one.
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int count, int, bool) { dropped += count; });
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, 0));
    QTRY_VERIFY(form->isVisible());
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isReadingBox());
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));

    // Escape and Insert at 10 ms: each goes where the keyboard is, the form while it is up, else the list.
    TypedKeys::typeAt(form, QStringLiteral("\x1b"), 10, 1000);
    if (!form->isVisible()) {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    QWindow *keyboard = QGuiApplication::focusWindow();
    QVERIFY(keyboard);
    TypedKeys::typeAt(keyboard, QStringLiteral("\x01"), 10);
    QTRY_VERIFY(!WaitInputGuard::isHolding() && !m_storage->busy);

    const bool opened = form->isVisible() && form->property("modeNew").toBool();
    QVERIFY2(opened && dropped == 0, qPrintable(QStringLiteral("opened %1, dropped %2").arg(opened).arg(dropped)));
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::priceKindList_keysTypedAsItShowsPickFromIt()
{
    // "Выбрать" on the marked goods asks which price to bind; the operator, who chose to, presses Down and Return
    // 0.3 s apart as soon as the list shows: the second price is bound, not the first.
    QObject *page = goodsPage();
    QVERIFY(page);
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int count, int, bool) { dropped += count; });
    goods()->doMarkUnmark(rowOfName(QStringLiteral("Мыло хозяйственное 72%")));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QMetaObject::invokeMethod(page, "onGoodsOperation", Q_ARG(QVariant, 6));
    QObject *list = findByName(page, "fmPriceKind");
    QVERIFY(list);
    QTRY_VERIFY(list->property("visible").toBool() && !m_storage->busy && !WaitInputGuard::isHolding());
    TypedKeys::keyAt(m_window, Qt::Key_Down, QString(), 1500);
    TypedKeys::keyAt(m_window, Qt::Key_Return, QStringLiteral("\r"), 300);
    QTRY_VERIFY(!list->property("visible").toBool());
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    QCOMPARE(dropped, 0);
    WaitInputGuard::setDropNotice(nullptr);
}

void TestGoodsScreens::newItem_nameTypedAsTheFormOpensGoesIntoIt_data()
{
    QTest::addColumn<int>("msApart");

    QTest::newRow("at 80 ms a key") << 80;
    QTest::newRow("at 100 ms a key") << 100;
    QTest::newRow("at 300 ms a key") << 300;
}

void TestGoodsScreens::newItem_nameTypedAsTheFormOpensGoesIntoIt()
{
    // Insert in the goods table, then the new item's name: its first letters come while the form reads what it
    // shows, the rest before the platform has given it the keyboard. Every letter goes into the name, in order.
    QFETCH(int, msApart);
    QObject *page = goodsPage();
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int count, int, bool) { dropped += count; });
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QMetaObject::invokeMethod(findByName(page, "table"), "forceActiveFocus");
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, msApart] {
        if (!m_storage->busy)
            return;
        poll->stop();
        poll->deleteLater();
        TypedKeys::typeAt(m_window, QStringLiteral("te"), msApart);
    });
    poll->start(0);
    TypedKeys::keyAt(m_window, Qt::Key_Insert, QString(), 1500);
    TypedKeys::typeAt(m_window, QStringLiteral("st item"), msApart);
    QTRY_VERIFY(form->isVisible() && !WaitInputGuard::isHolding());
    QVERIFY(form->property("modeNew").toBool());
    QTRY_COMPARE(findByName(form, "edtNameField")->property("text").toString(), QStringLiteral("test item"));
    QCOMPARE(dropped, 0);
    WaitInputGuard::setDropNotice(nullptr);
    form->close();
}

QTEST_MAIN(TestGoodsScreens)
#include "tst_goodsscreens.moc"
