// The pre-checks tab, the pre-check form and its line form with the program's own models against
// the demo server: lines found by barcode, name and scanner, totals to the kopeck, saves, a failed
// save that keeps the form, and delete.
#include "PtyPair.h"
#include "ScreenModelsTestBase.h"

#include "ModelCheckLines.h"
#include "ModelGoodsLst.h"
#include "ModelPredCheck.h"
#include "Scaner.h"
#include "User.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kMilkBarcode = QStringLiteral("4810000000017");
const QString kSeededBarcode = QStringLiteral("2900000000011");

} // namespace

// Runs the pre-checks tab, the pre-check form and its line form through QtTest against the demo
// server, reaching QML objects by their object names and reading results both from the screens and
// from the program's own models and stored records.
class TestPredChecksScreen : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tab_showsThePreChecksOfTheServer();
    void tab_filterByBarcodeOrAuthor_data();
    void tab_filterByBarcodeOrAuthor();
    void form_storedTotalShownAsTheRecordsRoundIt_data();
    void form_storedTotalShownAsTheRecordsRoundIt();
    void form_createsAPreCheckLineByLine();
    void form_editsAndRemovesLines();
    void form_barcodeOfThreeCharactersNeeded_data();
    void form_barcodeOfThreeCharactersNeeded();
    void form_newAfterEditStartsEmpty();
    void form_failedSaveKeepsTheFormAndItsLines();
    void lineForm_quantityEditsAndTotals_data();
    void lineForm_quantityEditsAndTotals();
    void lineForm_goodsNotFoundBlocksTheLine();
    void typing_lineTypedAtScannerSpeed();
    void scanner_feedsOnlyTheOpenLineForm();
    void delete_asksWithTheBarcode();

protected:
    void beforeLoad(QQmlContext *context) override;

private:
    QObject *page();
    QQuickWindow *openNew(QObject *page);
    QQuickWindow *openRow(QObject *page, int row);
    QQuickWindow *lineForm(QQuickWindow *form) const;
    /** Gives the form the keys again once its line form closed; false when it does not get them. */
    bool backToForm(QQuickWindow *form);
    /** Opens the line form for a new line and types the goods text; the line form, still open. */
    QQuickWindow *startLine(QQuickWindow *form, const QString &goodsText);
    void addLine(QQuickWindow *form, const QString &goodsText, const QString &quantity);
    QString text(QObject *root, const QString &name) const;
    int rowOfBarcode(const QString &barcode) const;
    ModelPredCheck *predChecks() const { return m_models->predChecks(); }
    ModelCheckLines *lines() const { return m_models->checkLines(); }

    // Stays null except in scanner_feedsOnlyTheOpenLineForm, which creates it before page() so
    // that beforeLoad can hand it to QML; cleanup destroys it after the screens.
    std::unique_ptr<Scaner> m_scanner;
};

void TestPredChecksScreen::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

// Each test function gets freshly started screens and server, so a record saved or deleted in one
// test is not seen by the next.
void TestPredChecksScreen::init()
{
    // Pre-checks are kept on cash servers. The typing tests meet a server that answers late.
    const bool slowServer = QByteArray(QTest::currentTestFunction()).startsWith("typing_");
    initScreens(false, QJsonObject(), slowServer ? QStringList {"--delay", "300"} : QStringList());
    // The program answers with the user signed in; here that is the administrator.
    QObject::connect(predChecks(), &ModelPredCheck::sgnGetCurrentUser, predChecks(), [] { return administrator(); });
}

void TestPredChecksScreen::cleanup()
{
    cleanupScreens();
    // The screens are torn down before the scanner is freed because plgScaner holds a raw pointer
    // to it; the other order would leave QML pointing at a destroyed object.
    m_scanner.reset();
}

void TestPredChecksScreen::beforeLoad(QQmlContext *context)
{
    ScreenModelsTestBase::beforeLoad(context);
    // Only when a scanner exists is plgScaner set; every other test loads the screens without that
    // context property.
    if (m_scanner)
        context->setContextProperty(QStringLiteral("plgScaner"), m_scanner.get());
}

QObject *TestPredChecksScreen::page()
{
    QObject *opened = openScreen(QStringLiteral("PredChecks"));
    // Null unless the screen reports modelReady, so each test's QVERIFY(tab) stops early when the
    // data did not load rather than failing later on an empty table.
    return opened && opened->property("modelReady").toBool() ? opened : nullptr;
}

QQuickWindow *TestPredChecksScreen::openNew(QObject *page)
{
    // The form is looked up before newDocument is invoked; the result is null when it is absent or
    // not exposed within the wait limit.
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "newDocument");
    return form && QTest::qWaitForWindowExposed(form, TestWaits::limitMs()) ? form : nullptr;
}

QQuickWindow *TestPredChecksScreen::openRow(QObject *page, int row)
{
    QQuickWindow *form = editForm(page);
    // The row goes through a QVariant argument because the QML function takes a variant.
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    return form && QTest::qWaitForWindowExposed(form, TestWaits::limitMs()) ? form : nullptr;
}

QQuickWindow *TestPredChecksScreen::lineForm(QQuickWindow *form) const
{
    return qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmLine")));
}

bool TestPredChecksScreen::backToForm(QQuickWindow *form)
{
    // A desktop gives the keys back to a form when a window over it closes; the offscreen platform has
    // to be asked.
    form->requestActivate();
    // False when the form is not active within the wait limit; callers QVERIFY it before pressing
    // keys meant for the form.
    return QTest::qWaitForWindowActive(form, TestWaits::limitMs());
}

QQuickWindow *TestPredChecksScreen::startLine(QQuickWindow *form, const QString &goodsText)
{
    QMetaObject::invokeMethod(form, "addLine");
    QQuickWindow *line = lineForm(form);
    if (!line || !QTest::qWaitForWindowExposed(line, TestWaits::limitMs()))
        return nullptr;
    // The goods text is set in one step, not typed, so no key handlers run for it.
    findByName(line, "edtBarcode")->setProperty("text", goodsText);
    return line;
}

void TestPredChecksScreen::addLine(QQuickWindow *form, const QString &goodsText, const QString &quantity)
{
    QQuickWindow *line = startLine(form, goodsText);
    // A failed QVERIFY here returns only from this helper; the calling test goes on, though the
    // failure is already recorded.
    QVERIFY(line);
    findByName(line, "edtQuantityField")->setProperty("text", quantity);
    save(line);
    // QTRY_VERIFY polls until the line form hides, which is how a finished line save shows.
    QTRY_VERIFY(!line->isVisible());
}

QString TestPredChecksScreen::text(QObject *root, const QString &name) const
{
    QObject *field = findByName(root, name);
    // A missing field yields "<no name>" so a failed QCOMPARE names the absent object, and an
    // absent field never matches an expected empty text.
    return field ? field->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

int TestPredChecksScreen::rowOfBarcode(const QString &barcode) const
{
    // A linear scan over the model's rows comparing each pre-check's Barcode parameter; the first
    // match wins and -1 means none.
    for (int row = 0; row < predChecks()->getRowsCount(); ++row) {
        if (predChecks()
                ->getPredCheckParam(predChecks()->getItemByIdx(row).value<Vorel::PredCheck>(), "Barcode")
                .toString()
            == barcode)
            return row;
    }
    return -1;
}

void TestPredChecksScreen::tab_showsThePreChecksOfTheServer()
{
    QObject *tab = page();
    QVERIFY(tab);
    // The third sample pre-check is marked deleted.
    QCOMPARE(rowsShown(tab), 2);
    // The table's model is fetched through its QML property so the checks read what the view
    // shows, not the program model directly.
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(tab, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    // Column layout checked below: 0 the time, 2 the template mark, 3 the number of lines as an
    // integer, 4 the total with two decimals, 5 the author's name.
    QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Создатель"));
    const int plain = rowOfBarcode(kSeededBarcode);
    const int templ = rowOfBarcode(QStringLiteral("2900000000028"));
    // Rows are found by barcode rather than by fixed index, so the checks do not depend on the
    // order the server returns.
    QCOMPARE(model->index(plain, 0).data().toString(), QStringLiteral("05.03.2024 10:00:00"));
    // A pre-check that is not a template shows an empty cell, not a "no" text.
    QCOMPARE(model->index(plain, 2).data().toString(), QString());
    QCOMPARE(model->index(templ, 2).data().toString(), QStringLiteral("ДА"));
    QCOMPARE(model->index(plain, 3).data(), QVariant(2));
    // The seeded total 4.87 is one milk at 2.49 plus two lines' worth of 1.19, that is 2.49 +
    // 2.38.
    QCOMPARE(model->index(plain, 4).data().toString(), QStringLiteral("4.87"));
    QCOMPARE(model->index(plain, 5).data().toString(), QStringLiteral("Лебедев Олег Сергеевич"));
    QCOMPARE(text(tab, "txtCaption"), QStringLiteral("Предчеки"));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/predchecks_tab.png")));

    QQuickWindow *form = openRow(tab, plain);
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Редактирование предчека"));
    QCOMPARE(text(form, "edtBarcodeField"), kSeededBarcode);
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("4.87"));
    QCOMPARE(lines()->rowCount(), 2);
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/predcheck_form.png")));
    // m_helper->errors collects messages shown to the user and m_warnings collects Qt warnings;
    // both must stay empty through the tab and the form.
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestPredChecksScreen::tab_filterByBarcodeOrAuthor_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");
    // Expected counts: the fragment "00028" is in one seeded barcode only, while "2900000" begins
    // both shown ones.
    QTest::newRow("a part of a barcode") << "00028" << 1;
    QTest::newRow("a part of the author's name") << "Лебедев" << 1;
    // The lower-case name finds nothing, so the expected count shows the filter compares letter
    // case.
    QTest::newRow("the author's name in other letter case") << "лебедев" << 0;
    QTest::newRow("a text in both barcodes") << "2900000" << 2;
}

void TestPredChecksScreen::tab_filterByBarcodeOrAuthor()
{
    QFETCH(QString, filter);
    QFETCH(int, rows);
    QObject *tab = page();
    QVERIFY(tab);
    findByName(tab, "edtFilter")->setProperty("text", filter);
    // The filter text alone does not reload; the tab is asked to apply the filters and load again.
    QMetaObject::invokeMethod(tab, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(tab), rows);
}

void TestPredChecksScreen::form_storedTotalShownAsTheRecordsRoundIt_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");

    // A till may store a total of any digits; the tab and the form show it as the records round it.
    QTest::newRow("2.675 is the records' 2.68, though the double is a hair below the half") << 2.675 << "2.68";
    QTest::newRow("a negative half kopeck goes up") << -0.125 << "-0.12";
    QTest::newRow("1.005 is held below the half") << 1.005 << "1.00";
    // The expected text carries no sign, so a value rounding to zero from below must not print as
    // -0.00.
    QTest::newRow("a hair below zero is no minus zero") << -0.0000001 << "0.00";
}

void TestPredChecksScreen::form_storedTotalShownAsTheRecordsRoundIt()
{
    QFETCH(double, stored);
    QFETCH(QString, shown);

    const QString barcode = QStringLiteral("2900000000097");
    // The record has no lines but a non-zero total, so a total recomputed from the lines would be
    // 0.00; the expected text proves the stored total is what is shown.
    const QJsonObject record {{"Id", "a1b2c3d4-0000-4000-8000-000000000097"}, {"Deleted", false}, {"Barcode", barcode},
        {"Template", false}, {"TotalSum", stored}, {"Lines", QJsonArray()}, {"Position", "2024-03-06T09:30:00.000"},
        {"Author", QJsonObject {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}}}};
    // Saved straight through the data layer before page() opens, so the tab loads it together with
    // the seeded records.
    QVERIFY(!m_dao->save(QStringLiteral("PredCheck"), QStringLiteral("PredCheck"), record).failed);
    QObject *tab = page();
    QVERIFY(tab);
    const int row = rowOfBarcode(barcode);
    QVERIFY(row >= 0);
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(tab, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    QCOMPARE(model->index(row, 4).data().toString(), shown);
    QQuickWindow *form = openRow(tab, row);
    QVERIFY(form);
    QCOMPARE(text(form, "edtTotalField"), shown);
    // Only one data row is photographed, to keep one screenshot per case.
    if (QTest::currentDataTag() == QLatin1String("a negative half kopeck goes up"))
        QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/predcheck_storedtotal.png")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestPredChecksScreen::form_createsAPreCheckLineByLine()
{
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openNew(tab);
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Создание предчека"));
    // A new form starts with the keyboard in its barcode field.
    QVERIFY(findByName(form, "edtBarcodeField")->property("activeFocus").toBool());

    // An exact barcode, a quantity typed with a comma: weighed goods keep three decimals.
    QQuickWindow *line = startLine(form, kMilkBarcode);
    QVERIFY(line);
    QCOMPARE(line->title(), QStringLiteral("Создание строки предчека"));
    QCOMPARE(text(line, "edtNameField"), QStringLiteral("Молоко 3,2% 1 л"));
    QCOMPARE(text(line, "edtPriceField"), QStringLiteral("2.49"));
    findByName(line, "edtQuantityField")->setProperty("text", "1,257");
    // The comma typed into the quantity is turned into a dot in the field itself.
    QCOMPARE(text(line, "edtQuantityField"), QStringLiteral("1.257"));
    save(line);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(lines()->rowCount(), 1);
    // The total follows the line: 1.257 × 2.49 = 3.12993, shown as 3.13.
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("3.13"));

    // A piece of a name that only one goods item holds.
    addLine(form, QStringLiteral("батон"), QStringLiteral("2"));
    // Column 1 of the lines model holds the goods name; row 1 is the line just added.
    QCOMPARE(lines()->index(1, 1).data().toString(), QStringLiteral("Батон «Нарочанский»"));

    // A piece of a barcode that several hold: the list is offered, the second entry is taken.
    line = startLine(form, QStringLiteral("200000000"));
    QVERIFY(line);
    QObject *list = findByName(line, "edtBarcodeList");
    QVERIFY(list->property("visible").toBool());
    auto *picker = qobject_cast<ModelGoodsLst *>(model(QStringLiteral("modelGoodsLst")));
    // Two goods hold the fragment, so the list opens instead of a goods item being chosen.
    QCOMPARE(picker->getRowsCount(), 2);
    // The second entry is read from the picker model before the keys, so later checks follow
    // whatever goods comes second.
    const Vorel::Goods second = picker->getItemByIdx(1);
    // While the list is open nothing is chosen: the name is empty and the line cannot be saved.
    QCOMPARE(text(line, "edtNameField"), QString());
    QVERIFY(!findByName(line, "btnSave")->property("enabled").toBool());
    QVERIFY(grabShown(line).save(screenshotDir() + QStringLiteral("/predcheck_line_list.png")));
    // One Down reaches the second entry, so the list starts on its first; Return takes the
    // highlighted entry and closes the list.
    QTest::keyClick(line, Qt::Key_Down);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!list->property("visible").toBool());
    QCOMPARE(text(line, "edtBarcodeField"), second.barcode());
    QCOMPARE(text(line, "edtNameField"), second.name());
    findByName(line, "edtQuantityField")->setProperty("text", "1");
    save(line);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(lines()->rowCount(), 3);

    const double secondPrice = second.price();
    // The expected total is built from the lines: 3.13 for the milk, 2.38 for two at 1.19, plus
    // the chosen goods at quantity 1, formatted with two decimals as the field is.
    const QString total = QString::number(3.13 + 2.38 + secondPrice, 'f', 2);
    QCOMPARE(text(form, "edtTotalField"), total);

    // The barcode is entered with blanks around it; the record is looked up below without them, so
    // the save trims it.
    findByName(form, "edtBarcode")->setProperty("text", QStringLiteral("  2900000000099 "));
    // Toggling the unchecked box marks the new pre-check as a template, checked in the stored
    // record.
    QMetaObject::invokeMethod(findByName(form, "chkTemplate"), "toggle");
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/predcheck_form_new.png")));
    save(form);
    QTRY_VERIFY(!form->isVisible());
    // Two seeded rows plus the one just saved.
    QCOMPARE(rowsShown(tab), 3);

    const QJsonObject stored = this->stored("PredCheck", "Barcode", "2900000000099");
    QVERIFY(!stored.isEmpty());
    QCOMPARE(stored.value("Template").toBool(), true);
    // The stored total equals the one shown, so the form saves its own sum rather than one rounded
    // differently.
    QCOMPARE(stored.value("TotalSum").toDouble(), total.toDouble());
    QCOMPARE(stored.value("Author").toObject().value("Id").toString(), QStringLiteral("admin"));
    const QJsonArray storedLines = stored.value("Lines").toArray();
    QCOMPARE(storedLines.size(), 3);
    // Stored lines keep the order they were added: the weighed milk first with its three-decimal
    // quantity and line total.
    QCOMPARE(storedLines.at(0).toObject().value("Quantity").toDouble(), 1.257);
    QCOMPARE(storedLines.at(0).toObject().value("TotalSum").toDouble(), 3.13);
    // The second stored line's goods is the one the name fragment found.
    QCOMPARE(storedLines.at(1).toObject().value("Goods").toObject().value("Barcode").toString(),
        QStringLiteral("4810000000055"));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestPredChecksScreen::form_editsAndRemovesLines()
{
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openRow(tab, rowOfBarcode(kSeededBarcode));
    QVERIFY(form);

    // Insert in the barcode field opens a new line; Escape leaves the lines as they were.
    QTest::keyClick(form, Qt::Key_Insert);
    QQuickWindow *line = lineForm(form);
    QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
    QCOMPARE(line->title(), QStringLiteral("Создание строки предчека"));
    QTest::keyClick(line, Qt::Key_Escape);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(lines()->rowCount(), 2);
    // Without getting the keys back the keyboard presses below would go to no window.
    QVERIFY(backToForm(form));

    // Up and Down in the barcode field move the selected line; F2 there opens it; its quantity changes.
    QObject *table = findByName(form, "tblLines");
    QTest::keyClick(form, Qt::Key_Down);
    QTest::keyClick(form, Qt::Key_Down);
    QTest::keyClick(form, Qt::Key_Up);
    // With two lines the moves end on row 0, and one more Down puts the selection on row 1.
    QCOMPARE(table->property("selectedRow").toInt(), 0);
    QTest::keyClick(form, Qt::Key_Down);
    QCOMPARE(table->property("selectedRow").toInt(), 1);
    // F2 opens the selected line, the one at quantity 2.
    QTest::keyClick(form, Qt::Key_F2);
    QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
    QCOMPARE(line->title(), QStringLiteral("Редактирование строки предчека"));
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("4810000000055"));
    QCOMPARE(text(line, "edtQuantityField"), QStringLiteral("2"));
    // The line opens in its quantity, selected: what is typed replaces it and Enter saves.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(line, "edtQuantityField"))->hasActiveFocus());
    // Because the quantity opens selected, one key press replaces "2" with "3" while the barcode
    // stays.
    QTest::keyClick(line, Qt::Key_3);
    QCOMPARE(text(line, "edtQuantityField"), QStringLiteral("3"));
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("4810000000055"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(lines()->rowCount(), 2);
    // 2.49 + 3 × 1.19
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("6.06"));

    // Enter on a line clicked in the table opens it too; once it is saved the keyboard is back in the
    // barcode field.
    QVERIFY(backToForm(form));
    auto *view = qobject_cast<QQuickItem *>(table);
    // The point is given in the table's own coordinates and mapped to the scene, since the mouse
    // click takes window coordinates.
    QTest::mouseClick(form, Qt::LeftButton, {}, view->mapToScene(QPointF(40, 30 + 15)).toPoint());
    // The click moves focus into the table, so the next Return goes to it rather than to the
    // barcode field.
    QVERIFY(view->hasActiveFocus());
    QTest::keyClick(form, Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
    QCOMPARE(text(line, "edtQuantityField"), QStringLiteral("3"));
    save(line);
    QTRY_VERIFY(!line->isVisible());
    QVERIFY(backToForm(form));
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(form, "edtBarcodeField"))->hasActiveFocus());
    // Saving the line keeps the same row selected.
    QCOMPARE(table->property("selectedRow").toInt(), 1);

    // F8 removes the selected line, then the other one: a pre-check of no lines totals 0.
    QTest::keyClick(form, Qt::Key_F8);
    QCOMPARE(lines()->rowCount(), 1);
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("2.49"));
    QTest::keyClick(form, Qt::Key_F8);
    QCOMPARE(lines()->rowCount(), 0);
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("0.00"));
    // Nothing left to edit or remove.
    QTest::keyClick(form, Qt::Key_F2);
    QVERIFY(!line->isVisible());
    QTest::keyClick(form, Qt::Key_F8);

    // Return in the form saves it, and the form closes once the save is done.
    QTest::keyClick(form, Qt::Key_Return);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject stored = this->stored("PredCheck", "Barcode", kSeededBarcode);
    QCOMPARE(stored.value("Lines").toArray().size(), 0);
    QCOMPARE(stored.value("TotalSum").toDouble(), 0.0);
    // The save stamps the author who saved it and the time of the save.
    QCOMPARE(stored.value("Author").toObject().value("Name").toString(), QStringLiteral("Петрова Анна Викторовна"));
    // The saved Position no longer carries the seeded day, so the save replaced it.
    QVERIFY(!stored.value("Position").toString().startsWith(QLatin1String("2024-03-05")));
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(tab, "table")->property("model").value<QObject *>());
    // The tab shows the new count of lines, 0, for the saved row.
    QCOMPARE(model->index(rowOfBarcode(kSeededBarcode), 3).data(), QVariant(0));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestPredChecksScreen::form_barcodeOfThreeCharactersNeeded_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("canSave");
    QTest::newRow("two characters") << "29" << false;
    QTest::newRow("three characters") << "290" << true;
    // The blanks are not counted: two characters within blanks still block the save.
    QTest::newRow("two characters in blanks") << "  29  " << false;
}

void TestPredChecksScreen::form_barcodeOfThreeCharactersNeeded()
{
    QFETCH(QString, barcode);
    QFETCH(bool, canSave);
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openNew(tab);
    QVERIFY(form);
    findByName(form, "edtBarcode")->setProperty("text", barcode);
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), canSave);
}

void TestPredChecksScreen::form_newAfterEditStartsEmpty()
{
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openRow(tab, rowOfBarcode(QStringLiteral("2900000000028")));
    QVERIFY(form);
    QVERIFY(findByName(form, "chkTemplate")->property("checked").toBool());
    // The template's own total is shown with two decimals.
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("3.90"));
    // Closing after an edit checks that the next new form does not keep that record's values.
    form->close();

    form = openNew(tab);
    QVERIFY(form);
    // A new form shows an empty total rather than 0.00 until it has a line.
    QCOMPARE(text(form, "edtTotalField"), QString());
    QCOMPARE(text(form, "edtBarcodeField"), QString());
    QVERIFY(!findByName(form, "chkTemplate")->property("checked").toBool());
    QCOMPARE(lines()->rowCount(), 0);
}

void TestPredChecksScreen::form_failedSaveKeepsTheFormAndItsLines()
{
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openNew(tab);
    QVERIFY(form);
    addLine(form, kMilkBarcode, QStringLiteral("2"));
    findByName(form, "edtBarcode")->setProperty("text", QStringLiteral("2900000000105"));

    // With the server stopped the save fails; the two warnings it causes are declared expected,
    // and QtTest fails the function if either is missing.
    m_server->stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    save(form);

    QVERIFY(!m_helper->errors.isEmpty());
    // The error shown starts with the save failure text followed, after a line break, by the
    // cause.
    QVERIFY2(m_helper->errors.first().startsWith("Ошибка сохранения данных:\n"), qPrintable(m_helper->errors.first()));
    QVERIFY(form->isVisible());
    QCOMPARE(text(form, "edtBarcodeField"), QStringLiteral("2900000000105"));
    // The one line kept: 2 × 2.49 = 4.98.
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("4.98"));
    QCOMPARE(lines()->rowCount(), 1);
    // Save stays enabled after the failure, so the same form can be saved again.
    QVERIFY(findByName(form, "btnSave")->property("enabled").toBool());

    // Back on line, the same form saves what it kept.
    QVERIFY(m_server->start({"--quiet", "--kind", "retail"}));
    QVERIFY(m_storage->connectToServer(m_server->address()));
    QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
    save(form);
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(this->stored("PredCheck", "Barcode", "2900000000105").value("Lines").toArray().size(), 1);
}

void TestPredChecksScreen::lineForm_quantityEditsAndTotals_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<bool>("canSave");
    QTest::addColumn<QString>("total");
    QTest::addColumn<double>("saved");
    // Сахар весовой 2.60, Сыр «Российский» весовой 21.90
    QTest::newRow("grams of sugar") << "2000000000015"
                                    << "0,375" << false << true << "0.98" << 0.375;
    // 1.5 × 2.60 = 3.90; this row types the comma through the keyboard rather than setting the
    // text.
    QTest::newRow("a comma typed on the keyboard") << "2000000000015"
                                                   << "1,5" << true << true << "3.90" << 1.5;
    // 0.125 × 21.90 = 2.7375, shown as 2.74.
    QTest::newRow("a half kopeck rounds up") << "2000000000022"
                                             << "0.125" << false << true << "2.74" << 0.125;
    // 0.001 × 2.60 = 0.0026, which shows as 0.00, yet one gram may still be saved.
    QTest::newRow("one gram") << "2000000000015"
                              << "0.001" << false << true << "0.00" << 0.001;
    // From here on each quantity blocks the save: empty, zero, below one thousandth, or not a
    // number; the other columns are then unused.
    QTest::newRow("no quantity") << "2000000000015"
                                 << "" << false << false << "" << 0.0;
    QTest::newRow("zero") << "2000000000015"
                          << "0" << false << false << "" << 0.0;
    QTest::newRow("less than a gram") << "2000000000015"
                                      << "0.0004" << false << false << "" << 0.0;
    QTest::newRow("no number") << "2000000000015"
                               << "abc" << false << false << "" << 0.0;
}

void TestPredChecksScreen::lineForm_quantityEditsAndTotals()
{
    QFETCH(QString, barcode);
    QFETCH(QString, quantity);
    QFETCH(bool, byKeys);
    QFETCH(bool, canSave);
    QFETCH(QString, total);
    QFETCH(double, saved);
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openNew(tab);
    QVERIFY(form);
    QQuickWindow *line = startLine(form, barcode);
    QVERIFY(line);
    // typeInto sends keys, so the keyboard path including the comma is exercised; the other rows
    // set the text directly.
    if (byKeys)
        typeInto(line, QStringLiteral("edtQuantityField"), quantity);
    else
        findByName(line, "edtQuantityField")->setProperty("text", quantity);
    QCOMPARE(findByName(line, "btnSave")->property("enabled").toBool(), canSave);
    // A blocked line is not saved, so there is no total or quantity to check.
    if (!canSave)
        return;
    save(line);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(text(form, "edtTotalField"), total);
    // Column 4 of the lines model is the line total, equal to the form's total since it is the
    // only line.
    QCOMPARE(lines()->index(0, 4).data().toString(), total);
    // The quantity stored in the line is the number typed, read back from the model, not from the
    // field.
    QCOMPARE(lines()->getCheckLineParam(lines()->getItemByIdx(0), QStringLiteral("Quantity")).toDouble(), saved);
}

void TestPredChecksScreen::lineForm_goodsNotFoundBlocksTheLine()
{
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openRow(tab, rowOfBarcode(kSeededBarcode));
    QVERIFY(form);
    // editLine opens the selected line, which is the milk line.
    QMetaObject::invokeMethod(form, "editLine");
    QQuickWindow *line = lineForm(form);
    QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
    QCOMPARE(text(line, "edtNameField"), QStringLiteral("Молоко 3,2% 1 л"));

    // An existing line opens in its quantity; the operator goes back to the barcode.
    auto *barcode = qobject_cast<QQuickItem *>(findByName(line, "edtBarcodeField"));
    // Focus is moved to the barcode field first, since the line opens in its quantity.
    barcode->forceActiveFocus();
    // A text that finds no goods clears the name and price and blocks the save.
    findByName(line, "edtBarcode")->setProperty("text", QStringLiteral("кофе"));
    QCOMPARE(text(line, "edtNameField"), QString());
    QCOMPARE(text(line, "edtPriceField"), QString());
    QVERIFY(!findByName(line, "btnSave")->property("enabled").toBool());

    // Enter brings no goods back: the line has none while its text finds none.
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("кофе"));
    QCOMPARE(text(line, "edtNameField"), QString());
    QVERIFY(!findByName(line, "btnSave")->property("enabled").toBool());

    // A code typed key by key whose beginning finds the milk alone and which itself finds nothing: the milk
    // found on the way does not stay in the line, and the scanner's Enter does not bring it back.
    findByName(line, "edtBarcode")->setProperty("text", QString());
    // Each character goes as its own key press, so the search runs after every key as it would for
    // a person typing.
    for (const QChar key : QStringLiteral("4810000000019"))
        QTest::keyClick(line, key.toLatin1());
    QCOMPARE(text(line, "edtNameField"), QString());
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("4810000000019"));
    QCOMPARE(text(line, "edtNameField"), QString());
    QCOMPARE(text(line, "edtPriceField"), QString());
    QVERIFY(!findByName(line, "btnSave")->property("enabled").toBool());

    // Escape leaves the line as it was.
    QTest::keyClick(line, Qt::Key_Escape);
    QTRY_VERIFY(!line->isVisible());
    // Column 5 shows the quantity with three decimals; the milk line keeps 1.000 after Escape.
    QCOMPARE(lines()->index(0, 5).data().toString(), QStringLiteral("1.000"));
}

void TestPredChecksScreen::typing_lineTypedAtScannerSpeed()
{
    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openNew(tab);
    QVERIFY(form);
    QTest::keyClick(form, Qt::Key_Insert);
    QQuickWindow *line = lineForm(form);
    QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
    // The line form opened by Insert puts the keyboard in its barcode field.
    QTRY_VERIFY(findByName(line, "edtBarcodeField")->property("activeFocus").toBool());

    // Its beginning finds the milk alone; the code itself finds nothing, and the scanner's Enter keeps it so.
    typeAsScanner(line, QStringLiteral("4810000000019\r"), 10);
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("4810000000019"));
    QCOMPARE(text(line, "edtNameField"), QString());
    QVERIFY(!findByName(line, "btnSave")->property("enabled").toBool());

    // A code, Enter, Tab to the quantity, the quantity and Enter, all at once: the line holds what was typed.
    findByName(line, "edtBarcode")->setProperty("text", QString());
    // Tab moves to the quantity and the second return saves the line, all without waiting between
    // keys.
    typeAsScanner(line, QStringLiteral("4810000000031\r\t2\r"), 10);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(lines()->rowCount(), 1);
    // The line holds the goods of the code typed, not the one found on the way.
    QCOMPARE(lines()->getItemByIdx(0).goods().barcode(), QStringLiteral("4810000000031"));
    QCOMPARE(lines()->getItemByIdx(0).quantity(), 2.0);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestPredChecksScreen::scanner_feedsOnlyTheOpenLineForm()
{
    // Without socat the test fails rather than being skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QFAIL("socat is required (scripts/setup installs it)");
    // The pair of pseudo-terminals lives in the temporary directory, which must outlive the
    // scanner that reads it.
    QTemporaryDir dir;
    PtyPair pty(dir.path());
    QVERIFY(pty.start());
    // Created before page(), so beforeLoad puts it in the QML context as plgScaner.
    m_scanner = std::make_unique<Scaner>();
    // The scanner's debug line on opening the port is declared expected, so it is not reported.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Init with port"));
    QVERIFY(m_scanner->initCommScanner(QJsonObject {{"Port", pty.scannerEnd()}, {"Baudrate", 9600}}));
    // The spy counts every code the scanner reads, whether or not a form takes it.
    QSignalSpy scanned(m_scanner.get(), &Scaner::scanerEvent);

    QObject *tab = page();
    QVERIFY(tab);
    QQuickWindow *form = openNew(tab);
    QVERIFY(form);

    // No line form waits: the code is read and dropped.
    QVERIFY(pty.send("4810000000048\r\n"));
    // One code read, yet neither the form's barcode nor its lines change.
    QTRY_COMPARE(scanned.count(), 1);
    QCOMPARE(text(form, "edtBarcodeField"), QString());
    QCOMPARE(lines()->rowCount(), 0);

    QQuickWindow *line = startLine(form, QString());
    QVERIFY(line);
    QVERIFY(pty.send("4810000000048\r\n"));
    // A code sent while the line form waits fills both the barcode and the goods name.
    QTRY_COMPARE(text(line, "edtNameField"), QStringLiteral("Хлеб «Дарницкий» нарезной"));
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("4810000000048"));
    findByName(line, "edtQuantityField")->setProperty("text", "1");
    save(line);
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(lines()->rowCount(), 1);

    // Closed again, the line form takes nothing: the next code changes neither form.
    QVERIFY(pty.send("4810000000017\r\n"));
    // Three codes read in all; the third reaches neither form.
    QTRY_COMPARE(scanned.count(), 3);
    QCOMPARE(text(line, "edtBarcodeField"), QStringLiteral("4810000000048"));
    QCOMPARE(lines()->rowCount(), 1);
    // The total stays 1.35, the one bread line, so the last scanned code added nothing.
    QCOMPARE(text(form, "edtTotalField"), QStringLiteral("1.35"));
    // The scanner releases its port before the pseudo-terminals and the directory go out of scope.
    m_scanner->finitCommScanner();
}

void TestPredChecksScreen::delete_asksWithTheBarcode()
{
    QObject *tab = page();
    QVERIFY(tab);
    const int row = rowOfBarcode(kSeededBarcode);
    // Deleting first asks; the row goes through a QVariant as the QML function takes.
    QMetaObject::invokeMethod(tab, "deleteDocument", Q_ARG(QVariant, row));
    auto *question = qobject_cast<QQuickWindow *>(findByName(tab, "fmDeleteQuestion"));
    QTRY_VERIFY(question->isVisible());
    // The question quotes the barcode of the pre-check to delete.
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Вы уверены, что хотите удалить предчек \"2900000000011\" ?"));
    QMetaObject::invokeMethod(question, "dialogResultYes");
    // Answering yes removes the row from the tab at once.
    QCOMPARE(rowsShown(tab), 1);
    // The record is kept on the server with its Deleted flag set, which is why the tab hides it.
    QVERIFY(this->stored("PredCheck", "Barcode", kSeededBarcode).value("Deleted").toBool());
}

QTEST_MAIN(TestPredChecksScreen)
#include "tst_predchecksscreen.moc"
