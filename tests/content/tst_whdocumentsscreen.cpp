// The warehouse documents journal and the document form with the program's own models against the
// demo server: every kind of document made line by line, saved, opened again and deleted; the
// income prices it records; the rules that keep a document from being saved half made; the
// journal's filters, operations, price tags and search; the keys of the form's lines.
#include "FileOpenRecorder.h"
#include "GoodsAutoImport.h"
#include "ScreenModelsTestBase.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include "ModelCheckLines.h"
#include "ModelGoods.h"
#include "ModelWhDocuments.h"
#include "PrintHelper.h"
#include "User.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {
// Ids of storage places in the demo server's sample data, matched as they stand by the filter
// checks: kMainStore keeps documents 16, "15 ", 150 and 15, and kSalesFloor keeps 19, 17 and 16.
// So the move 16 is found from either of its two places.
const QString kMainStore = QStringLiteral("4919f6af-e768-5b80-aa4d-91b1686e4b8e");
const QString kSalesFloor = QStringLiteral("fa7eefbc-90ff-5400-bc4f-f3acac02b504");
// Supplier ids. kBakery alone keeps document 150. kGrocer keeps only "15 ", together with the
// income kind, the admin user, kMainStore and the day 04.03.2024.
const QString kBakery = QStringLiteral("efdd8e63-1de8-586c-9c04-85ca3b08035a");
const QString kGrocer = QStringLiteral("e47848a6-0f6b-596d-b8a5-79ade281586c");
// The entry that the operations menu adds after kOperations when a set-price document is selected.
// Choosing it either writes the price register or reports why it cannot.
const QString kRegisterEntry = QStringLiteral("Сформировать отчет 'Реестр цен'");
/** A write-off of the day 10 March 2024 for the journal's own tests: its position i of that day and its sum. */
QJsonObject journalDocument(int i, double totalSum)
{
    // Each i gives its own Id, Number and Position, so a loop over i builds a journal with no
    // duplicates. For example, i = 3 gives Id "limit-3", Number "1003" and 00:03 on 10 March 2024.
    // A larger i is newer, so the top row of the journal (newest first) shows the last document
    // generated. The source place and the supplier carry empty ids, as a write-off has neither.
    return QJsonObject {{"Id", QStringLiteral("limit-%1").arg(i)}, {"Deleted", false}, {"Type", "Writeoff"},
        {"TotalSum", totalSum},
        {"Position", QDateTime(QDate(2024, 3, 10), QTime(0, 0)).addSecs(60 * i).toString(Qt::ISODateWithMs)},
        {"Number", QString::number(1000 + i)}, {"Lines", QJsonArray()},
        {"Author", QJsonObject {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}}},
        {"Storage", QJsonObject {{"Id", kSalesFloor}, {"Name", "Торговый зал"}}},
        {"StorageSrc", QJsonObject {{"Id", ""}, {"Name", ""}}}, {"Contractor", QJsonObject {{"Id", ""}, {"Name", ""}}},
        {"ReferalId", ""}};
}
// The operations menu's entries in their order, whatever document is selected. The second entry,
// reached from the first by one Down, is the one the typed-keys check picks.
const QStringList kOperations {QStringLiteral("Создать Поступление"), QStringLiteral("Создать Оприходование"),
    QStringLiteral("Создать Перемещение"), QStringLiteral("Создать Списание"), QStringLiteral("Создать Установку цены"),
    QStringLiteral("Удалить"), QStringLiteral("Печать ценников")};
} // namespace

// Qt Test fixture. Each private slot is a test that runs between init and cleanup, and each _data
// slot fills the rows its test runs once for. The protected helpers drive the QML journal and its
// forms through object names, invokable methods and synthetic keys and clicks.
class TestWhDocumentsScreen : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, and init and cleanup around each test
    // function and around each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void journal_showsTheDocumentsOfTheServer();
    // Each _data slot is paired with the test of the same name without the suffix, and Qt Test
    // feeds it one row at a time.
    void form_eachKindMadeSavedReopenedAndDeleted_data();
    void form_eachKindMadeSavedReopenedAndDeleted();
    void form_eachKindHasItsFieldsAndLineRules_data();
    void form_eachKindHasItsFieldsAndLineRules();
    void form_noDateNoSave_data();
    void form_noDateNoSave();
    void form_failedSaveKeepsTheWholeDocument();
    void form_slowSaveShowsItsNoticeAndTakesNoSecondPress();
    void setPrice_fromAnIncomeThenRecalculatedAndRegistered();
    void filters_narrowTheJournal_data();
    void filters_narrowTheJournal();
    void filters_tickingABoxReloadsAndCountsTheTicks();
    void filters_limitNoticeOnlyWhenTheServerSentTheLimit_data();
    void filters_limitNoticeOnlyWhenTheServerSentTheLimit();
    void journal_sumsShownAsTheRecordsRoundThem_data();
    void journal_sumsShownAsTheRecordsRoundThem();
    void operations_menuFollowsTheSelectedDocument_data();
    void operations_menuFollowsTheSelectedDocument();
    void lineForm_escapeAndInsertInOneBurstOpenANewLine();
    void operations_keysTypedAsTheMenuShowsPickFromIt_data();
    void operations_keysTypedAsTheMenuShowsPickFromIt();
    void operations_createEntryOpensItsKindOfForm_data();
    void operations_createEntryOpensItsKindOfForm();
    void operations_registerRefusedWithoutAnIncomeDocument();
    void priceTags_ofTheSelectedDocumentsGoods();
    void search_journalFindsDocumentsByTheirGoods_data();
    void search_journalFindsDocumentsByTheirGoods();
    void search_formFindsItsLines();
    void form_keysActOnTheSelectedLine_data();
    void form_keysActOnTheSelectedLine();
    void form_deletingTheOnlyLineLeavesNothing();
    void form_closingAsksWhileLinesAreUnsaved_data();
    void form_closingAsksWhileLinesAreUnsaved();
    void form_enterSavesFromAnyField_data();
    void form_enterSavesFromAnyField();
    void waybill_importedReconciledThenSaved();
    void waybill_keysTypedDuringTheReconciliationDoNotAnswerTheNameQuestion();
    void waybill_escapeClosesAfterTheFileDialog_data();
    void waybill_escapeClosesAfterTheFileDialog();
    void goods_oneLoadServesTheTabTheFormAndThePicker();
    void form_opensWholeWhileTheImportFolderSaves();

protected:
    // Called while the base class loads the QML, so the extra context property exists before any
    // binding reads it.
    void beforeLoad(QQmlContext *context) override;
    QObject *journal();
    QQuickWindow *create(QObject *page, const QString &docType);
    QQuickWindow *lineForm(QQuickWindow *form) const;
    /** Adds a line by barcode through the line form; the numbers typed where the kind shows them. */
    void addLine(QQuickWindow *form, const QString &barcode, const QString &price, const QString &quantity);
    QString text(QObject *root, const QString &name) const;
    int rowOfNumber(const QString &number) const;
    /** The numbers of the journal's rows, top to bottom. */
    QStringList numbersShown() const;
    void selectNumber(QObject *page, const QString &number);
    /** The texts of a choice popup's entries. */
    QStringList entries(QObject *popup) const;
    /** Picks the entry of that text in an open choice popup, as a click on it and "Выбрать" would. */
    void choose(QObject *popup, const QString &entry);
    /** Clicks the row of a table, which selects it and gives the table the keys. */
    void clickRow(QQuickWindow *window, QObject *table, int row);
    /**
     * Answers the close question shown over form "Нет", which keeps the form and its linesKept lines, then presses
     * Escape again and answers "Да", which closes it.
     */
    void answerCloseQuestionNoThenYes(QQuickWindow *form, int linesKept);
    /** Restarts the demo server with these warehouse documents in place of the sample ones. */
    bool restartWithDocuments(const QJsonArray &documents);
    // Both models come from the base class's shared model set, so the rows read here are the ones
    // the journal and the form's line table show.
    ModelWhDocuments *documents() const { return m_models->whDocuments(); }
    ModelCheckLines *lines() const { return m_models->checkLines(); }

    // Published to QML as print_helper. The waybill dialog check also stores its last folder in it
    // before the form opens.
    PrintHelper m_printHelper;
};

void TestWhDocumentsScreen::initTestCase()
{
    // Done once before any test opens a screen or reads a record out of a QVariant.
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestWhDocumentsScreen::init()
{
    // Screens are set up anew for each test, and cleanup tears them down again.
    initScreens(true);
    // The program answers with the user signed in; here that is the administrator.
    QObject::connect(documents(), &ModelWhDocuments::sgnGetCurrentUser, documents(), [] { return administrator(); });
}

void TestWhDocumentsScreen::cleanup()
{
    cleanupScreens();
}

void TestWhDocumentsScreen::beforeLoad(QQmlContext *context)
{
    // The base class's context properties go in first, and the print helper is added after them.
    ScreenModelsTestBase::beforeLoad(context);
    context->setContextProperty(QStringLiteral("print_helper"), &m_printHelper);
}

QObject *TestWhDocumentsScreen::journal()
{
    // A page whose model has not finished loading counts as missing, so each QVERIFY(page) fails
    // at once instead of reading an empty table.
    QObject *page = openScreen(QStringLiteral("WhDocuments"));
    return page && page->property("modelReady").toBool() ? page : nullptr;
}

QQuickWindow *TestWhDocumentsScreen::create(QObject *page, const QString &docType)
{
    // The second argument is an empty QVariant, so the new document copies from nothing. editForm
    // then returns the page's edit form, which later editDocument calls show again.
    QMetaObject::invokeMethod(page, "createDocument", Q_ARG(QVariant, docType), Q_ARG(QVariant, QVariant()));
    QQuickWindow *form = editForm(page);
    // nullptr when the form does not appear within the shared wait limit, so the caller's
    // QVERIFY(form) stops the test there.
    return form && QTest::qWaitForWindowExposed(form, TestWaits::limitMs()) ? form : nullptr;
}

QQuickWindow *TestWhDocumentsScreen::lineForm(QQuickWindow *form) const
{
    // qobject_cast yields nullptr when nothing named fmLine exists or when it is not a window.
    return qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmLine")));
}

void TestWhDocumentsScreen::addLine(
    QQuickWindow *form, const QString &barcode, const QString &price, const QString &quantity)
{
    // openLine with true opens the line form for a new line, as its modeNew property shows in the
    // key-burst check.
    QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
    QQuickWindow *line = lineForm(form);
    QVERIFY(line && QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
    // Typing the barcode looks the goods up. A filled name field is the sign it was found, and the
    // barcode is printed if it was not.
    findByName(line, "edtBarcode")->setProperty("text", barcode);
    QVERIFY2(!text(line, "edtNameField").isEmpty(), qPrintable(barcode));
    // An empty price or quantity leaves whatever the form filled in. The move and write-off rows
    // rely on this, since their price field is not editable.
    if (!price.isEmpty())
        findByName(line, "edtPriceField")->setProperty("text", price);
    if (!quantity.isEmpty())
        findByName(line, "edtQuantityField")->setProperty("text", quantity);
    // A failing QVERIFY in this helper returns from the helper only. The calling test then goes on
    // to its own checks, which fail on the missing line.
    save(line);
    // The line form hides once its line has been taken into the document.
    QTRY_VERIFY(!line->isVisible());
}

void TestWhDocumentsScreen::answerCloseQuestionNoThenYes(QQuickWindow *form, int linesKept)
{
    auto *question = qobject_cast<QQuickWindow *>(findByName(form, "fmCloseQuestion"));
    // Called only after an Escape has put the close question up.
    QVERIFY(question && question->isVisible());
    // It starts on "Нет": Enter, once the question is read, keeps the form and its lines.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(findByName(question, "btnNo"))->hasActiveFocus());
    // Keys that arrive while WaitInputGuard is still reading a box are not taken as the answer, so
    // Return is sent only once it is done.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    QTest::keyClick(question, Qt::Key_Return);
    QTRY_VERIFY(!question->isVisible());
    QVERIFY(form->isVisible());
    // Answering "Нет" keeps every line the document had, as many as the caller counted before its
    // Escape.
    QCOMPARE(lines()->rowCount(), linesKept);
    // The form has to hold the keys again for its Escape to reach it, and offscreen that has to be
    // asked for.
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form, TestWaits::limitMs()));
    // The question was read before the operator goes on.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    QTest::keyClick(form, Qt::Key_Escape);
    // The second Escape brings the same question back, since the lines are still unsaved.
    QTRY_VERIFY(question->isVisible());
    // The closing answer is given by invoking the button's clicked signal, so no key timing is
    // involved.
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");
    QTRY_VERIFY(!form->isVisible());
}

QString TestWhDocumentsScreen::text(QObject *root, const QString &name) const
{
    QObject *field = findByName(root, name);
    // A missing field gives a marker such as "<no txtTotal>" instead of dereferencing null, so the
    // comparison fails and names the field.
    return field ? field->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

int TestWhDocumentsScreen::rowOfNumber(const QString &number) const
{
    // A linear scan from the top, where the first exact match of Number wins. So "15", "15 " and
    // "150" are three different rows.
    for (int row = 0; row < documents()->getRowsCount(); ++row) {
        const auto document = documents()->getItemByIdx(row).value<Vorel::WhDocument>();
        if (documents()->getWhDocumentParam(document, "Number").toString() == number)
            return row;
    }
    // Returns -1 when the number is not in the journal. A deleted document is expected to give
    // exactly that.
    return -1;
}

QStringList TestWhDocumentsScreen::numbersShown() const
{
    QStringList numbers;
    // Read from the model in its row order, which is the journal's newest-first order.
    for (int row = 0; row < documents()->getRowsCount(); ++row)
        numbers << documents()
                       ->getWhDocumentParam(documents()->getItemByIdx(row).value<Vorel::WhDocument>(), "Number")
                       .toString();
    return numbers;
}

void TestWhDocumentsScreen::selectNumber(QObject *page, const QString &number)
{
    // Sets the table's selection directly without a click, so the table does not get the keys.
    // Checks that type keys use clickRow instead.
    const int row = rowOfNumber(number);
    QVERIFY2(row >= 0, qPrintable(number));
    findByName(page, "table")->setProperty("selectedRow", row);
}

QStringList TestWhDocumentsScreen::entries(QObject *popup) const
{
    // A popup with no item model gives a single marker entry, so a comparison against an expected
    // list fails visibly.
    auto *model = qobject_cast<QAbstractItemModel *>(popup->property("model").value<QObject *>());
    if (!model)
        return {QStringLiteral("<no model>")};
    // The display text lives in the role named fldText. If no role has that name, the key is -1
    // and every entry reads empty.
    const int role = model->roleNames().key("fldText", -1);
    QStringList texts;
    // Only column 0 is read, one entry per model row.
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data(role).toString();
    return texts;
}

void TestWhDocumentsScreen::choose(QObject *popup, const QString &entry)
{
    // Waits for the popup to show, since a menu opens after the call that asks for it.
    QTRY_VERIFY(popup->property("visible").toBool());
    const int index = entries(popup).indexOf(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    // Selecting by index and then invoking choose stands in for the click on the entry and the
    // confirming button.
    popup->setProperty("currentIndex", index);
    QMetaObject::invokeMethod(popup, "choose");
}

void TestWhDocumentsScreen::clickRow(QQuickWindow *window, QObject *table, int row)
{
    auto *view = qobject_cast<QQuickItem *>(table);
    QVERIFY(view);
    // A desktop gives the window the keys when it is clicked (and back to a form when a window over it
    // closes); the offscreen platform has to be asked. A page still sliding in takes no clicks, and a
    // table lays out its rows only on the next frame after its model changed.
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::limitMs()));
    // The stack is looked up by name. When there is none, the wait for its transition is skipped.
    if (QObject *stack = find(QStringLiteral("stack")))
        QTRY_VERIFY(!stack->property("busy").toBool());
    // The rows property grows only after layout, so the click waits until the wanted row exists.
    QTRY_VERIFY(view->property("rows").toInt() > row);
    // Cells are taken as 30 pixels high, so row 1 is clicked 45 pixels down and 40 across inside
    // the table, mapped to window coordinates.
    const QPointF cell = view->mapToScene(QPointF(40, row * 30 + 15));
    QTest::mouseClick(window, Qt::LeftButton, {}, cell.toPoint());
    // The click must both select the row and give the table the active focus; otherwise keys typed
    // next would go elsewhere.
    QCOMPARE(view->property("selectedRow").toInt(), row);
    QVERIFY(view->hasActiveFocus());
}

bool TestWhDocumentsScreen::restartWithDocuments(const QJsonArray &documents)
{
    // The server takes the collections in when it first serves the domain, which the sign-in does.
    QTemporaryDir fixtures;
    // Naming the file WhDocuments.json makes the array stand in place of the warehouse documents
    // collection.
    QFile file(fixtures.filePath(QStringLiteral("WhDocuments.json")));
    // Returns false if the file fails to open or no bytes are written, and the server is left as
    // it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(documents).toJson()) <= 0)
        return false;
    file.close();
    // --reset starts again from the sample data, with the folder's collection in place. The
    // temporary folder goes away when this function returns, after the sign-in. Any failed step
    // gives false.
    return m_server->start({"--quiet", "--kind", "retail", "--reset", "--fixtures", fixtures.path()})
        && m_storage->connectToServer(m_server->address()) && m_storage->auth("admin", "admin123").failed == 0;
}

void TestWhDocumentsScreen::journal_showsTheDocumentsOfTheServer()
{
    QObject *page = journal();
    QVERIFY(page);
    // The sample journal holds seven documents: 19, 18, 17, 16, "15 ", 150 and 15.
    QCOMPARE(rowsShown(page), 7);
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(page, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    // Document 16 is the sample move. Column 2 shows its kind, and column 5 shows its two places
    // joined by " => ".
    const int move = rowOfNumber("16");
    QCOMPARE(model->index(move, 2).data().toString(), QStringLiteral("Перемещение"));
    QVERIFY2(model->index(move, 5).data().toString().contains(QStringLiteral(" => ")),
        qPrintable(model->index(move, 5).data().toString()));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/whdocuments_tab.png")));
    // Both lists must stay empty: the messages collected for the operator, and the warnings the
    // fixture recorded.
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_eachKindMadeSavedReopenedAndDeleted_data()
{
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("incomePrices");

    // Four decimals check that an income price is stored as typed rather than rounded to cents.
    QTest::newRow("income at a price of 4 decimals") << "Income"
                                                     << "1.2345"
                                                     << "10" << true;
    QTest::newRow("posting") << "Posting"
                             << "2.5"
                             << "2" << true;
    // A move and a write-off pass no price, so the line form keeps the one it shows.
    QTest::newRow("move between two places") << "Move"
                                             << ""
                                             << "3" << false;
    // A quantity typed with a decimal comma.
    QTest::newRow("write-off") << "Writeoff"
                               << ""
                               << "1,5" << false;
}

void TestWhDocumentsScreen::form_eachKindMadeSavedReopenedAndDeleted()
{
    QFETCH(QString, docType);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(bool, incomePrices);

    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, docType);
    QVERIFY(form);
    // The number differs per kind, for example "T-Income", so lookups in the journal and in the
    // stored data find this document alone.
    const QString number = QStringLiteral("T-") + docType;
    findByName(form, "edtNumber")->setProperty("text", number);
    // One line for the goods with barcode 4810000000017, at the row's price and quantity.
    addLine(form, QStringLiteral("4810000000017"), price, quantity);
    QCOMPARE(lines()->rowCount(), 1);
    // The total as the form shows it, with two decimals. The stored sum and the reopened form are
    // compared against this text.
    const QString total = text(form, "txtTotal");
    QCOMPARE(text(form, "txtCount"), QStringLiteral("1"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_%1.png").arg(docType.toLower())));
    // The form closes only once the server has accepted the document.
    save(form);
    QTRY_VERIFY(!form->isVisible());

    // this-> is needed because the local being declared already hides the base class's stored()
    // inside its own initializer.
    const QJsonObject stored = this->stored("WhDocuments", "Number", number);
    QVERIFY(!stored.isEmpty());
    // The bottom bar counts the saved document in.
    QVERIFY2(text(page, "txtRowsCount")
                 .startsWith(QStringLiteral("Строк (8)    %1").arg(QString::number(documents()->getRowsSum(), 'f', 2))),
        qPrintable(text(page, "txtRowsCount")));
    // The journal's sum grows by exactly the new total. For example, a posting of 2 at 2.5 adds
    // 5.00 to the sample 368.35, giving 373.35.
    QCOMPARE(QString::number(documents()->getRowsSum(), 'f', 2), QString::number(368.35 + total.toDouble(), 'f', 2));
    QCOMPARE(stored.value("Type").toString(), docType);
    QCOMPARE(QString::number(stored.value("TotalSum").toDouble(), 'f', 2), total);
    QCOMPARE(stored.value("Lines").toArray().size(), 1);
    QCOMPARE(stored.value("Author").toObject().value("Id").toString(), QStringLiteral("admin"));
    QVERIFY(!stored.value("Storage").toObject().value("Id").toString().isEmpty());
    // Only a move keeps a source place and only an income keeps a supplier; the other kinds store
    // empty ids.
    QCOMPARE(stored.value("StorageSrc").toObject().value("Id").toString().isEmpty(), docType != "Move");
    QCOMPARE(stored.value("Contractor").toObject().value("Id").toString().isEmpty(), docType != "Income");
    // The recorded income prices (PeriodicElements) are present for income and posting only.
    QCOMPARE(stored.contains("PeriodicElements"), incomePrices);
    if (incomePrices) {
        // The stored line price equals the typed one, including the income's 1.2345.
        const double linePrice = stored.value("Lines").toArray().at(0).toObject().value("Price").toDouble();
        QCOMPARE(linePrice, price.toDouble());
        // The goods catalog's income-price lookup sees the price of the document just saved.
        QCOMPARE(m_dao
                     ->getPeriodicElements(QStringLiteral("0e483b0c-3b06-5c54-bf00-0d4fe603d3bf"),
                         QStringLiteral("Goods.IncPrice"), QDateTime::currentDateTime().addSecs(60))
                     .value,
            price.toDouble());
    }

    // Opened again from the journal it shows what was saved.
    const int row = rowOfNumber(number);
    // The row is found once and used for both the reopen and the delete. That holds because
    // nothing changes the journal in between.
    QVERIFY(row >= 0);
    // editDocument shows the same form window again, so the earlier pointer is still the one to
    // wait on.
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    QCOMPARE(text(form, "edtNumberField"), number);
    QCOMPARE(text(form, "txtTotal"), total);
    QCOMPARE(lines()->rowCount(), 1);
    form->close();

    // Deleting asks first, and nothing is removed until dialogResultYes.
    QMetaObject::invokeMethod(page, "deleteDocument", Q_ARG(QVariant, row));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmDeleteQuestion"));
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Вы уверены, что хотите удалить складской документ \"%1\" ?").arg(number));
    // The row leaves the journal at once, while the server keeps the record and marks it Deleted.
    QMetaObject::invokeMethod(question, "dialogResultYes");
    QCOMPARE(rowOfNumber(number), -1);
    QVERIFY(this->stored("WhDocuments", "Number", number).value("Deleted").toBool());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_eachKindHasItsFieldsAndLineRules_data()
{
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<bool>>("header");
    QTest::addColumn<bool>("setPrice");
    QTest::addColumn<QString>("priceLabel");
    QTest::addColumn<QList<bool>>("line");
    QTest::addColumn<QString>("curdPrice");

    // header: source storage place, storage place, supplier (with the waybill import) shown.
    // setPrice: "Пересчет цен" shown, the total hidden, the lines' set-price columns.
    // line: price editable, quantity and cost shown, initial price shown, goods buttons shown, mark-ups shown;
    // curdPrice: the curd's catalog price of 3.80 at the kind's price decimals.
    // clang-format off
    QTest::newRow("income") << "Income" << "Создание документа 'Поступление'"
        << QList<bool> {false, true, true} << false << "Цена поступления"
        << QList<bool> {true, true, true, true, false} << "3.8000";
    // Unlike the income, the posting shows the curd's price with two decimals (3.80 against
    // 3.8000), and it has neither a supplier nor a waybill import.
    QTest::newRow("posting") << "Posting" << "Создание документа 'Оприходование'"
        << QList<bool> {false, true, false} << false << "Цена оприходования"
        << QList<bool> {true, true, true, true, false} << "3.80";
    // A move shows both places, has a fixed price and no goods buttons, and still shows quantity
    // and the initial price.
    QTest::newRow("move") << "Move" << "Создание документа 'Перемещение'"
        << QList<bool> {true, true, false} << false << "Цена"
        << QList<bool> {false, true, true, false, false} << "3.80";
    // A write-off keeps the price fixed and also hides the initial price.
    QTest::newRow("write-off") << "Writeoff" << "Создание документа 'Списание'"
        << QList<bool> {false, true, false} << false << "Цена"
        << QList<bool> {false, true, false, false, false} << "3.80";
    // A set-price document has no storage place at all and no quantity or cost, but shows
    // mark-ups. Its lines have one column fewer.
    QTest::newRow("set price") << "Setprice" << "Создание документа 'Установка цен'"
        << QList<bool> {false, false, false} << true << "Цена новая"
        << QList<bool> {true, false, true, false, true} << "3.80";
    // A kind the form does not know gets empty quotes in its title and the plainest lines: one
    // storage place, a fixed price, quantity and the initial price.
    QTest::newRow("a kind the program does not know: a storage place and quantities")
        << "Inventory" << "Создание документа ''"
        << QList<bool> {false, true, false} << false << "Цена"
        << QList<bool> {false, true, true, false, false} << "3.80";
    // clang-format on
}

void TestWhDocumentsScreen::form_eachKindHasItsFieldsAndLineRules()
{
    QFETCH(QString, docType);
    QFETCH(QString, title);
    QFETCH(QList<bool>, header);
    QFETCH(bool, setPrice);
    QFETCH(QString, priceLabel);
    QFETCH(QList<bool>, line);
    QFETCH(QString, curdPrice);

    // A field that is not found counts as hidden, so a renamed item shows up as a false in the
    // compared list.
    const auto shown = [this](QObject *root, const char *name) {
        auto *item = qobject_cast<QQuickItem *>(findByName(root, QString::fromLatin1(name)));
        return item && item->isVisible();
    };
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, docType);
    QVERIFY(form);
    QCOMPARE(form->title(), title);
    QCOMPARE(
        QList<bool>({shown(form, "cbxStorageSrc"), shown(form, "cbxStorage"), shown(form, "cbxContractor")}), header);
    // The waybill import is enabled exactly where the supplier box is shown.
    QCOMPARE(findByName(form, "btnImportWaybill")->property("enabled").toBool(), header.at(2));
    QCOMPARE(shown(form, "btnRecalcPrices"), setPrice);
    QCOMPARE(shown(form, "txtTotal"), !setPrice);
    // Six line columns, or five for a set-price document.
    QCOMPARE(lines()->columnCount(), setPrice ? 5 : 6);

    QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
    QQuickWindow *lineForm = this->lineForm(form);
    QVERIFY(lineForm && QTest::qWaitForWindowExposed(lineForm, TestWaits::limitMs()));
    // The curd's barcode. Its catalog price is 3.80, shown with the kind's decimals.
    findByName(lineForm, "edtBarcode")->setProperty("text", QStringLiteral("4810000000031"));
    QCOMPARE(text(lineForm, "edtNameField"), QStringLiteral("Творог 9% 350 г"));
    // The price field's label names the price of this kind.
    QCOMPARE(findByName(lineForm, "edtPrice")->property("label").toString(), priceLabel);
    QCOMPARE(text(lineForm, "edtPriceField"), curdPrice);
    QCOMPARE(QList<bool>({findByName(lineForm, "edtPriceField")->property("enabled").toBool(),
                 shown(lineForm, "edtQuantity") && shown(lineForm, "edtCost"), shown(lineForm, "txtInitialPrice"),
                 shown(lineForm, "btnNewGoods") && shown(lineForm, "btnEditGoods"), shown(lineForm, "edtMaxMarkup")}),
        line);
    // Only the unknown kind's line form is pictured.
    if (docType == QLatin1String("Inventory"))
        QVERIFY(grabShown(lineForm).save(screenshotDir() + QStringLiteral("/whdocument_unknownkind_line.png")));
    lineForm->close();
    form->close();
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_noDateNoSave_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("canSave");
    QTest::addColumn<bool>("red");
    QTest::newRow("a date and time") << "05.03.2024 10:00:00" << true << false;
    QTest::newRow("an empty date is no date of 31.12.1899") << "" << false << false;
    // 31 February does not parse, so Save is disabled and the field turns red.
    QTest::newRow("a day that does not exist") << "31.02.2024 10:00:00" << false << true;
    QTest::newRow("a date without its time") << "05.03.2024" << false << true;
    // A four-digit year is taken as written, so 0024 stays year 24 and is refused rather than read
    // as 1924.
    QTest::newRow("year 0024 is no slip into 10 April 1924") << "10.04.0024 10:00:00" << false << true;
    QTest::newRow("a year of the last century") << "10.04.1924 10:00:00" << false << true;
    // The two-digit year 24 reads as 2024 and is accepted, like the full date in the first row.
    QTest::newRow("a two-digit year is of this century") << "05.03.24 10:00:00" << true << false;
}

void TestWhDocumentsScreen::form_noDateNoSave()
{
    QFETCH(QString, date);
    QFETCH(bool, canSave);
    QFETCH(bool, red);
    QObject *page = journal();
    QVERIFY(page);
    // A posting needs no supplier, so the date alone decides whether Save is enabled.
    QQuickWindow *form = create(page, QStringLiteral("Posting"));
    QVERIFY(form);
    findByName(form, "edtDateField")->setProperty("text", date);
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), canSave);
    QCOMPARE(findByName(form, "edtDateField")->property("color").value<QColor>() == QColor("red"), red);
}

void TestWhDocumentsScreen::form_failedSaveKeepsTheWholeDocument()
{
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Posting"));
    QVERIFY(form);
    findByName(form, "edtNumber")->setProperty("text", QStringLiteral("T-kept"));
    addLine(form, QStringLiteral("4810000000017"), QStringLiteral("2.5"), QStringLiteral("2"));
    // The second line is 1.1 × 3 = 3.30; with the first line's 2.5 × 2 = 5.00, the total is 8.30.
    addLine(form, QStringLiteral("4810000000055"), QStringLiteral("1.1"), QStringLiteral("3"));

    // With the server stopped, the save below cannot reach it.
    m_server->stop();
    // Each expected warning must actually arrive; Qt Test fails the test if an ignored message is
    // never received.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    save(form);
    QVERIFY(!m_helper->errors.isEmpty());
    // The operator is told the save failed, with the reason after the first line break.
    QVERIFY2(m_helper->errors.first().startsWith("Ошибка сохранения данных:\n"), qPrintable(m_helper->errors.first()));
    // Nothing is lost: the form stays open with its number, both lines and their total.
    QVERIFY(form->isVisible());
    QCOMPARE(text(form, "edtNumberField"), QStringLiteral("T-kept"));
    QCOMPARE(lines()->rowCount(), 2);
    QCOMPARE(text(form, "txtTotal"), QStringLiteral("8.30"));

    // The server is started and signed in again, and the same open form is then saved once more.
    QVERIFY(m_server->start({"--quiet", "--kind", "retail"}));
    QVERIFY(m_storage->connectToServer(m_server->address()));
    QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject stored = this->stored("WhDocuments", "Number", "T-kept");
    QCOMPARE(stored.value("Lines").toArray().size(), 2);
    QCOMPARE(stored.value("TotalSum").toDouble(), 8.3);
}

void TestWhDocumentsScreen::form_slowSaveShowsItsNoticeAndTakesNoSecondPress()
{
    QObject *page = journal();
    QVERIFY(page);
    // The calendar button's text is compared code point by code point: the symbol, then U+FE0F,
    // which asks for its emoji form.
    QCOMPARE(findByName(page, "btnCalendar")->property("text").toString(), QStringLiteral("\U0001F5D3\uFE0F"));
    QQuickWindow *form = create(page, QStringLiteral("Posting"));
    QVERIFY(form);
    addLine(form, QStringLiteral("4810000000017"), QStringLiteral("2.5"), QStringLiteral("2"));
    // The number field gets the focus, so Return pressed on the form saves from it.
    auto *number = qobject_cast<QQuickItem *>(findByName(form, "edtNumberField"));
    QVERIFY(number);
    number->setProperty("text", QStringLiteral("T-slow"));
    number->forceActiveFocus();
    QTRY_VERIFY(number->hasActiveFocus());
    // The notice is on the form, where Enter was pressed: the journal lies under the form meanwhile.
    QObject *notice = findByName(form, "fmSaving");
    QVERIFY(notice);
    // The saving notice is hidden before any save starts.
    QVERIFY(!notice->property("visible").toBool());

    // The answer to the save comes in five pieces over about a second; Enter and a click on
    // "Сохранить" come in the middle of it, and the form is pictured with its notice then.
    QVERIFY(m_server->addFault(QJsonObject {{"fault", "slow"}, {"action", "save"}, {"intervalMs", 200}}));
    // Filled in by the timers below and read only after the form has closed.
    bool noticeShown = false;
    QImage duringTheSave;
    // Timers fire only while an event loop runs; here that is the wait for the save's answer that
    // the Return below starts. So at 300 ms the save is still in progress.
    QTimer::singleShot(300, form, [&] {
        // Both the notice and the storage's busy flag must be up at that moment.
        noticeShown = notice->property("visible").toBool() && m_storage->busy;
        duringTheSave = grabShown(form);
        // A second Return, pressed while the save is still running.
        QTest::keyClick(form, Qt::Key_Return);
    });
    // At 550 ms, a real mouse click on the middle of the Save button.
    QTimer::singleShot(550, form, [&] {
        auto *button = qobject_cast<QQuickItem *>(findByName(form, "btnSave"));
        QTest::mouseClick(form, Qt::LeftButton, Qt::NoModifier,
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    });
    // This Return starts the one save that is allowed.
    QTest::keyClick(form, Qt::Key_Return);

    QTRY_VERIFY(!form->isVisible());
    QVERIFY(noticeShown);
    QVERIFY(!duringTheSave.isNull());
    QVERIFY(duringTheSave.save(screenshotDir() + QStringLiteral("/whdocuments_saving.png")));
    QVERIFY(!notice->property("visible").toBool());
    // Exactly one save request reached the server, so neither the second Return nor the click made
    // another.
    QCOMPARE(m_server->arrivalCount("POST", "/tr", "save"), 1);
    QCOMPARE(this->stored("WhDocuments", "Number", "T-slow").value("Lines").toArray().size(), 1);
    QVERIFY(rowOfNumber("T-slow") >= 0);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::setPrice_fromAnIncomeThenRecalculatedAndRegistered()
{
    // useTemporaryHome returns the documents folder under the new home, or an empty string if it
    // fails. The register file is written there.
    QTemporaryDir home;
    const QString documentsFolder = useTemporaryHome(home.path());
    QVERIFY(!documentsFolder.isEmpty());
    // While it lives, opener.opened lists the files the program asked to open.
    FileOpenRecorder opener;

    QObject *page = journal();
    QVERIFY(page);
    QObject *table = findByName(page, "table");
    // Document 15 is the sample income with two lines.
    const int income = rowOfNumber("15");
    QVERIFY(income >= 0);
    const QString incomeId
        = documents()
              ->getWhDocumentParam(documents()->getItemByIdx(income).value<Vorel::WhDocument>(), "Id")
              .toString();
    table->setProperty("selectedRow", income);
    // createSetPrice asks whether to fill the new document from the selected one. Answering yes
    // copies the income's goods.
    QMetaObject::invokeMethod(page, "createSetPrice");
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmFromCurrent"));
    QTRY_VERIFY(question->isVisible());
    QMetaObject::invokeMethod(question, "dialogResultYes");
    QQuickWindow *form = editForm(page);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));

    // The income document's goods, no quantities, no total; the set-price columns.
    QCOMPARE(form->title(), QStringLiteral("Создание документа 'Установка цен'"));
    // The number is made from the income's number.
    QCOMPARE(text(form, "edtNumberField"), QStringLiteral("Связан 15"));
    QCOMPARE(lines()->rowCount(), 2);
    QCOMPARE(lines()->columnCount(), 5);
    // Column 3 holds the retail price and column 4 the initial price.
    QCOMPARE(lines()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Цена розн."));
    QVERIFY(!qobject_cast<QQuickItem *>(findByName(form, "txtTotal"))->isVisible());
    QVERIFY(qobject_cast<QQuickItem *>(findByName(form, "btnRecalcPrices"))->isVisible());
    // Before any save the income prices are the initial prices, and the retail prices can be worked out.
    const QJsonArray incomeLines = this->stored("WhDocuments", "Id", incomeId).value("Lines").toArray();
    // Before any save, column 4 of each line shows the income line's price with two decimals.
    for (int row = 0; row < 2; ++row)
        QCOMPARE(lines()->index(row, 4).data().toString(),
            QString::number(incomeLines.at(row).toObject().value("Price").toDouble(), 'f', 2));
    // recalcPrices works out the retail prices and reports with an info window.
    QMetaObject::invokeMethod(form, "recalcPrices");
    QObject *info = nullptr;
    // Assigned inside QTRY_VERIFY, which retries until the window exists.
    QTRY_VERIFY((info = findByName(form, "fmInfo")));
    QCOMPARE(info->property("text").toString(), QStringLiteral("Перерасчет цен произведен."));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_setprice.png")));
    // Set aside, so that the second answer below is found on its own.
    info->setProperty("objectName", QStringLiteral("fmInfoBeforeTheSave"));
    qobject_cast<QWindow *>(info)->close();
    // The retail price the recalculation gave the first line, as shown. The stored price must
    // print the same with two decimals.
    const QString firstRetailPrice = lines()->index(0, 3).data().toString();
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject stored = this->stored("WhDocuments", "Number", "Связан 15");
    QCOMPARE(QString::number(stored.value("Lines").toArray().at(0).toObject().value("Price").toDouble(), 'f', 2),
        firstRetailPrice);
    // The set-price document records the income it was made from.
    QCOMPARE(stored.value("ReferalId").toString(), incomeId);
    // Set-price lines carry no quantity.
    QCOMPARE(stored.value("Lines").toArray().at(0).toObject().value("Quantity").toDouble(), 0.0);

    // Opened again it has the income prices as initial prices, and the retail prices follow the mark-ups.
    const int setPrice = rowOfNumber("Связан 15");
    // Reopened, the first line's initial price is still the income line's price.
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, setPrice));
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    QCOMPARE(lines()->index(0, 4).data().toString(),
        QString::number(incomeLines.at(0).toObject().value("Price").toDouble(), 'f', 2));
    QMetaObject::invokeMethod(form, "recalcPrices");
    // Reset so the wait finds the new info window, since the old one was renamed.
    info = nullptr;
    QTRY_VERIFY((info = findByName(form, "fmInfo")));
    QCOMPARE(info->property("text").toString(), QStringLiteral("Перерасчет цен произведен."));
    // The retail price after the second recalculation is what the register must show.
    const QString retailPrice = lines()->index(0, 3).data().toString();
    save(form);
    QTRY_VERIFY(!form->isVisible());

    // The register of the set-price document.
    table->setProperty("selectedRow", rowOfNumber("Связан 15"));
    // makeRegister writes the register as xlsx into the documents folder and asks once for it to
    // be opened.
    QMetaObject::invokeMethod(page, "makeRegister");
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    const QString file = documentsFolder + QStringLiteral("/Реестр розничных цен.xlsx");
    QVERIFY(QFile::exists(file));
    QCOMPARE(opener.opened.size(), 1);
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    // Row 1 holds the headers and column H the retail price, so H2 holds the first line's price.
    QCOMPARE(sheet.cells.value("H1").value, QStringLiteral("Цена розничная"));
    QCOMPARE(sheet.cells.value("H2").value, retailPrice);

    // Another kind of document gives no register, only the reason.
    table->setProperty("selectedRow", income);
    // Back on the income document, the register is refused.
    QMetaObject::invokeMethod(page, "makeRegister");
    // The errors list was checked empty before, so the refusal is its first message.
    QCOMPARE(m_helper->errors.value(0), QStringLiteral("Необходимо указать документ типа \"Установка цены\""));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::filters_narrowTheJournal_data()
{
    QTest::addColumn<QVariantMap>("kinds");
    QTest::addColumn<QVariantMap>("users");
    QTest::addColumn<QVariantMap>("storages");
    QTest::addColumn<QVariantMap>("contractors");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("sum");

    const QVariantMap none;
    const QStringList all {"19", "18", "17", "16", "15 ", "150", "15"};
    // All seven documents: 164.10 for 15, 67.50 for 150, 79.80 for "15 ", 49.80 for 16, 2.70 for
    // 17 and 0 for 19, which leaves 4.45 for 18 in the 368.35.
    QTest::newRow("no filter: every document, the newest first") << none << none << none << none << ""
                                                                 << "" << all << "368.35";
    // The three incomes: 164.10 + 67.50 + 79.80 = 311.40.
    QTest::newRow("one kind") << QVariantMap {{"Income", true}} << none << none << none << ""
                              << "" << QStringList {"15 ", "150", "15"} << "311.40";
    // A key mapped to false is no filter, so the write-off 18 and 17 drop out and the move 16 and
    // the set price 19 remain: 49.80 + 0.
    QTest::newRow("two kinds, a third ticked and cleared again")
        << QVariantMap {{"Move", true}, {"Writeoff", false}, {"Setprice", true}} << none << none << none << ""
        << "" << QStringList {"19", "16"} << "49.80";
    QTest::newRow("a set-price document adds nothing to the sum")
        << QVariantMap {{"Setprice", true}} << none << none << none << ""
        << "" << QStringList {"19"} << "0.00";
    // The user's two documents; with 16 at 49.80, 17 is 2.70.
    QTest::newRow("one user") << none << QVariantMap {{"starshiy", true}} << none << none << ""
                              << "" << QStringList {"17", "16"} << "52.50";
    // 49.80 + 79.80 + 67.50 + 164.10 = 361.20.
    QTest::newRow("a move document by its source place")
        << none << none << QVariantMap {{kMainStore, true}} << none << ""
        << "" << QStringList {"16", "15 ", "150", "15"} << "361.20";
    // 0 + 2.70 + 49.80 = 52.50. The move 16 is counted by its destination here, just as it is
    // counted by its source in the row before.
    QTest::newRow("a move document by its destination place")
        << none << none << QVariantMap {{kSalesFloor, true}} << none << ""
        << "" << QStringList {"19", "17", "16"} << "52.50";
    QTest::newRow("a supplier: documents without one drop out")
        << none << none << none << QVariantMap {{kBakery, true}} << ""
        << "" << QStringList {"150"} << "67.50";
    QTest::newRow("the number exactly: neither \"15 \" nor \"150\"") << none << none << none << none << "15"
                                                                     << "" << QStringList {"15"} << "164.10";
    // The typed number is trimmed before it is compared.
    QTest::newRow("the number typed between blanks") << none << none << none << none << " 16 "
                                                     << "" << QStringList {"16"} << "49.80";
    // There is no partial match, so "1" finds no document.
    QTest::newRow("part of a number matches nothing") << none << none << none << none << "1"
                                                      << "" << QStringList() << "0.00";
    // 79.80 + 67.50 = 147.30.
    QTest::newRow("one day") << none << none << none << none << ""
                             << "04.03.2024" << QStringList {"15 ", "150"} << "147.30";
    QTest::newRow("a day, a kind, a place and a supplier together")
        << QVariantMap {{"Income", true}} << QVariantMap {{"admin", true}} << QVariantMap {{kMainStore, true}}
        << QVariantMap {{kGrocer, true}} << ""
        << "04.03.2024" << QStringList {"15 "} << "79.80";
    QTest::newRow("a day without documents") << none << none << none << none << ""
                                             << "02.03.2024" << QStringList() << "0.00";
    // An impossible day stops the load, so the unfiltered rows from before stay in spite of the
    // ticked Income.
    QTest::newRow("a day that is no date loads nothing and keeps the rows")
        << QVariantMap {{"Income", true}} << none << none << none << ""
        << "31.02.2024" << all << "368.35";
}

void TestWhDocumentsScreen::filters_narrowTheJournal()
{
    QFETCH(QVariantMap, kinds);
    QFETCH(QVariantMap, users);
    QFETCH(QVariantMap, storages);
    QFETCH(QVariantMap, contractors);
    QFETCH(QString, number);
    QFETCH(QString, day);
    QFETCH(QStringList, numbers);
    QFETCH(QString, sum);

    QObject *page = journal();
    QVERIFY(page);
    // All filters are set first and then loaded once by the explicit call below, whose result is
    // compared right away without waiting.
    findByName(page, "cbxKinds")->setProperty("prpMapSelectedValues", kinds);
    findByName(page, "cbxUsers")->setProperty("prpMapSelectedValues", users);
    findByName(page, "cbxStorages")->setProperty("prpMapSelectedValues", storages);
    findByName(page, "cbxContractors")->setProperty("prpMapSelectedValues", contractors);
    findByName(page, "edtNumberField")->setProperty("text", number);
    findByName(page, "dayFilter")->setProperty("text", day);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");

    QCOMPARE(numbersShown(), numbers);
    QCOMPARE(rowsShown(page), numbers.size());
    // Four blanks separate the parts and four end the text. The one-day row, for example, expects
    // "Строк (2)    147.30    ".
    const QString bottomBar = QStringLiteral("Строк (%1)    %2    ").arg(QString::number(numbers.size()), sum);
    QCOMPARE(text(page, "txtRowsCount"), bottomBar);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_enterSavesFromAnyField_data()
{
    // field is the object name that holds the focus when Return is pressed. chooseFirst says
    // whether a value is first picked from its list by keyboard.
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("chooseFirst");
    QTest::newRow("a move, after its destination was chosen in the list") << "Move"
                                                                          << "cbxStorageBox" << true;
    QTest::newRow("a move, from its source box") << "Move"
                                                 << "cbxStorageSrcBox" << false;
    QTest::newRow("an income, after its supplier was chosen in the list") << "Income"
                                                                          << "cbxContractorBox" << true;
    QTest::newRow("an income, from its date field") << "Income"
                                                    << "edtDateField" << false;
}

void TestWhDocumentsScreen::form_enterSavesFromAnyField()
{
    QFETCH(QString, docType);
    QFETCH(QString, field);
    QFETCH(bool, chooseFirst);
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, docType);
    QVERIFY(form);
    const QString number = QStringLiteral("K-") + docType;
    findByName(form, "edtNumber")->setProperty("text", number);
    // One line, so the document has something to save.
    addLine(form, QStringLiteral("4810000000017"), QStringLiteral("2.00"), QStringLiteral("1"));
    // The window system gives the keys back to the document once the line form is gone.
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form, TestWaits::limitMs()));

    auto *target = qobject_cast<QQuickItem *>(findByName(form, field));
    QVERIFY(target);
    // The focus is moved by hand, since a freshly activated form does not put it on this field.
    target->forceActiveFocus();
    QTRY_VERIFY(target->hasActiveFocus());
    if (chooseFirst) {
        // Opened, moved in and closed by the keyboard, as the operator chooses.
        QTest::keyClick(form, Qt::Key_Space);
        // The popup belongs to the combo box and must be open before Down moves within it.
        auto *popup = target->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(form, Qt::Key_Down);
        // This Return only closes the list with the chosen value, and the form must stay open.
        QTest::keyClick(form, Qt::Key_Return);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(form->isVisible());
    }
    // The next Return, from the same field, saves the document and closes the form.
    QTest::keyClick(form, Qt::Key_Return);
    QTRY_VERIFY(!form->isVisible());
    // The document, numbered "K-" plus its kind, is on the server.
    QVERIFY(!this->stored("WhDocuments", "Number", number).isEmpty());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::filters_tickingABoxReloadsAndCountsTheTicks()
{
    QObject *page = journal();
    QVERIFY(page);
    QObject *box = findByName(page, "cbxStorages");
    // With no place ticked, the box shows its all-places text.
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("<ВСЕ МЕСТА ХРАНЕНИЯ>"));

    // toggleValue ticks a place as a click would, and the journal reloads by itself, hence the
    // QTRY waits.
    QMetaObject::invokeMethod(box, "toggleValue", Q_ARG(QVariant, kSalesFloor), Q_ARG(QVariant, true));
    QTRY_COMPARE(numbersShown(), QStringList({"19", "17", "16"}));
    // The box's text counts the ticked places.
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("Места (1)"));
    QMetaObject::invokeMethod(box, "toggleValue", Q_ARG(QVariant, kMainStore), Q_ARG(QVariant, true));
    // Both places together: 19, 17 and 16 by the sales floor, plus "15 ", 150 and 15 by the main
    // store, gives six documents with 16 counted once; 18 is left out.
    QTRY_COMPARE(rowsShown(page), 6);
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("Места (2)"));

    // Cleared again, both leave the journal as it was.
    QMetaObject::invokeMethod(box, "toggleValue", Q_ARG(QVariant, kSalesFloor), Q_ARG(QVariant, false));
    QMetaObject::invokeMethod(box, "toggleValue", Q_ARG(QVariant, kMainStore), Q_ARG(QVariant, false));
    QTRY_COMPARE(rowsShown(page), 7);
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("<ВСЕ МЕСТА ХРАНЕНИЯ>"));

    // Enter in the number field applies it; its "x" clears it and reloads.
    auto *numberField = qobject_cast<QQuickItem *>(findByName(page, "edtNumberField"));
    // Setting the text alone does not filter; Return in the field applies it.
    numberField->setProperty("text", "17");
    numberField->forceActiveFocus();
    // Sent to the main window, whose focused field receives it; the compare after it does not
    // wait.
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(numbersShown(), QStringList({"17"}));
    // The clear button's clicked signal is invoked directly.
    QMetaObject::invokeMethod(findByName(page, "edtNumberClear"), "clicked");
    QCOMPARE(rowsShown(page), 7);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::filters_limitNoticeOnlyWhenTheServerSentTheLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("bottomBar");

    // 100 documents with no day filter reach the limit of 100, and only then does the bar add its
    // notice.
    QTest::newRow("the latest 100 of every day are the limit")
        << 100 << ""
        << "Строк (100)    100.00    Отображены первые 100 записей...";
    // One fewer stays under the limit and gets no notice.
    QTest::newRow("99 are all there is") << 99 << ""
                                         << "Строк (99)    99.00    ";
    // With a day set the limit is 500, so the same 100 documents get no notice.
    QTest::newRow("100 of one day are under the day's limit of 500") << 100 << "10.03.2024"
                                                                     << "Строк (100)    100.00    ";
}

void TestWhDocumentsScreen::filters_limitNoticeOnlyWhenTheServerSentTheLimit()
{
    QFETCH(int, count);
    QFETCH(QString, day);
    QFETCH(QString, bottomBar);

    QJsonArray generated;
    // Every document is a write-off of 1.00 on 10 March 2024, so the bar's sum equals the count.
    for (int i = 0; i < count; ++i)
        generated.append(journalDocument(i, 1.0));
    QVERIFY(restartWithDocuments(generated));
    QObject *page = journal();
    QVERIFY(page);
    // An empty day means no day filter.
    findByName(page, "dayFilter")->setProperty("text", day);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(page), count);
    QCOMPARE(text(page, "txtRowsCount"), bottomBar);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::journal_sumsShownAsTheRecordsRoundThem_data()
{
    QTest::addColumn<QList<double>>("sums");
    QTest::addColumn<QString>("bottomBar");
    QTest::addColumn<QString>("firstCell");

    // The newest document is the last one; its sum column, then the bar, each rounded as the records round.
    QTest::newRow("0.30, -0.10 and -0.20 add up to no minus zero")
        << QList<double> {0.30, -0.10, -0.20} << "Строк (3)    0.00    "
        << "--";
    // Half a kopeck below zero rounds up to -0.12. As in the first row, where the top document is
    // -0.20, a negative top sum is expected as "--" in the cell.
    QTest::newRow("a negative half kopeck goes up") << QList<double> {-0.125} << "Строк (1)    -0.12    "
                                                    << "--";
    // The double nearest 2.675 lies just under it, yet both the bar and the cell are expected to
    // read 2.68.
    QTest::newRow("2.675 is the records' 2.68, though the double is a hair below the half")
        << QList<double> {2.675} << "Строк (1)    2.68    "
        << "2.68";
    // The double nearest 1.005 also lies just under it, and here 1.00 is expected.
    QTest::newRow("1.005 is held below the half") << QList<double> {1.005} << "Строк (1)    1.00    "
                                                  << "1.00";
}

void TestWhDocumentsScreen::journal_sumsShownAsTheRecordsRoundThem()
{
    QFETCH(QList<double>, sums);
    QFETCH(QString, bottomBar);
    QFETCH(QString, firstCell);

    QJsonArray generated;
    for (int i = 0; i < sums.size(); ++i)
        generated.append(journalDocument(i, sums.at(i)));
    QVERIFY(restartWithDocuments(generated));
    QObject *page = journal();
    QVERIFY(page);
    // Cast to int because sums.size() is a qsizetype.
    QCOMPARE(rowsShown(page), int(sums.size()));
    QCOMPARE(text(page, "txtRowsCount"), bottomBar);
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(page, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    // Column 3 of the top row is the newest document's sum.
    QCOMPARE(model->index(0, 3).data().toString(), firstCell);
    // Only one data row is pictured.
    if (QTest::currentDataTag() == QLatin1String("0.30, -0.10 and -0.20 add up to no minus zero"))
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/whdocuments_sum.png")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::operations_menuFollowsTheSelectedDocument_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("byInsert");
    QTest::addColumn<QStringList>("operations");

    // Document 15 is an income, and its menu has the seven common entries.
    QTest::newRow("an income document, menu by its button") << "15" << false << kOperations;
    // Document 19 is the sample set-price document.
    QTest::newRow("a set-price document adds its register, menu by Insert in the table")
        << "19" << true << (QStringList(kOperations) << kRegisterEntry);
}

void TestWhDocumentsScreen::operations_menuFollowsTheSelectedDocument()
{
    QFETCH(QString, number);
    QFETCH(bool, byInsert);
    QFETCH(QStringList, operations);

    QObject *page = journal();
    QVERIFY(page);
    QObject *table = findByName(page, "table");
    // A real click, so the table holds the keys that Insert needs.
    clickRow(m_window, table, rowOfNumber(number));
    if (byInsert)
        QTest::keyClick(m_window, Qt::Key_Insert);
    else
        QMetaObject::invokeMethod(findByName(page, "btnMenu"), "clicked");
    QObject *menu = findByName(page, "fmOperations");
    QTRY_VERIFY(menu->property("visible").toBool());
    QCOMPARE(menu->property("title").toString(), QStringLiteral("Операции"));
    QCOMPARE(entries(menu), operations);
    // Opening the menu opens no edit form.
    QVERIFY(!editForm(page)->isVisible());
    if (byInsert)
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/whdocuments_operations.png")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::lineForm_escapeAndInsertInOneBurstOpenANewLine()
{
    // Escape closes the line form; Insert, 10 ms later, still comes to it, before the keyboard is back in the
    // document: it is the document's Insert, and a new line form opens.
    QObject *page = journal();
    // The line form opens over the posting form, and the keys go to whichever window has the
    // focus.
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Posting"));
    QVERIFY(form);
    // The form is active first, so closing the line form can hand the keys back to it.
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
    QQuickWindow *line = lineForm(form);
    QVERIFY(line);
    QTRY_VERIFY(line->isVisible());
    line->requestActivate();
    // The line form must hold the focus before its Escape is sent.
    QTRY_COMPARE(QGuiApplication::focusWindow(), line);
    int dropped = 0;
    // The notice reports keys the guard drops. Here they are summed so the check can demand that
    // none was lost.
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });

    TypedKeys::keyAt(line, Qt::Key_Escape, QStringLiteral("\x1b"), 1500);
    // The line form is already hidden when the Escape call returns.
    QVERIFY(!line->isVisible());
    TypedKeys::keyAt(line, Qt::Key_Insert, QString(), 10);
    QTRY_VERIFY(line->isVisible());
    // modeNew shows that the reopened line form is for a new line, not the one just left.
    QVERIFY(line->property("modeNew").toBool());
    QCOMPARE(dropped, 0);
    // Unset so that nothing later writes through the lambda's reference to this function's
    // finished counter.
    WaitInputGuard::setDropNotice(nullptr);
    line->close();
    form->close();
}

void TestWhDocumentsScreen::operations_keysTypedAsTheMenuShowsPickFromIt_data()
{
    QTest::addColumn<int>("msApart");

    QTest::newRow("Insert, Down and Return 0.3 s apart") << 300;
    QTest::newRow("Insert, Down and Return 0.1 s apart") << 100;
}

void TestWhDocumentsScreen::operations_keysTypedAsTheMenuShowsPickFromIt()
{
    // Insert in the table opens the operations; the Down typed right after moves to the second, Return makes it.
    QFETCH(int, msApart);
    QObject *page = journal();
    QVERIFY(page);
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });
    // Clicking document 15 gives the table the keys.
    clickRow(m_window, findByName(page, "table"), rowOfNumber("15"));
    // Insert comes after 1500 ms, then Down and Return each msApart after the key before.
    TypedKeys::keyAt(m_window, Qt::Key_Insert, QString(), 1500);
    QObject *menu = findByName(page, "fmOperations");
    // The menu is already open right after the Insert call, without waiting.
    QVERIFY(menu->property("visible").toBool());
    TypedKeys::keyAt(m_window, Qt::Key_Down, QString(), msApart);
    TypedKeys::keyAt(m_window, Qt::Key_Return, QStringLiteral("\r"), msApart);
    QQuickWindow *form = editForm(page);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    // The second entry is the posting, so a posting form opens.
    QCOMPARE(form->title(), QStringLiteral("Создание документа 'Оприходование'"));
    // No typed key was dropped along the way.
    QCOMPARE(dropped, 0);
    WaitInputGuard::setDropNotice(nullptr);
    form->close();
}

void TestWhDocumentsScreen::operations_createEntryOpensItsKindOfForm_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("sourcePlace");
    QTest::addColumn<bool>("place");
    QTest::addColumn<bool>("supplier");

    QTest::newRow("income") << "Создать Поступление"
                            << "Создание документа 'Поступление'" << false << true << true;
    QTest::newRow("posting") << "Создать Оприходование"
                             << "Создание документа 'Оприходование'" << false << true << false;
    QTest::newRow("move") << "Создать Перемещение"
                          << "Создание документа 'Перемещение'" << true << true << false;
    QTest::newRow("write-off") << "Создать Списание"
                               << "Создание документа 'Списание'" << false << true << false;
    QTest::newRow("set price, not filled from the selected document")
        << "Создать Установку цены"
        << "Создание документа 'Установка цен'" << false << false << false;
}

void TestWhDocumentsScreen::operations_createEntryOpensItsKindOfForm()
{
    QFETCH(QString, operation);
    QFETCH(QString, title);
    QFETCH(bool, sourcePlace);
    QFETCH(bool, place);
    QFETCH(bool, supplier);

    QObject *page = journal();
    QVERIFY(page);
    // The income 15 stays selected, whatever entry is chosen.
    selectNumber(page, "15");
    QMetaObject::invokeMethod(page, "showOperations");
    choose(findByName(page, "fmOperations"), operation);
    // Only the set-price entry asks whether to fill from the selected document. "Нет" starts it
    // empty, with no storage place shown.
    if (operation == QStringLiteral("Создать Установку цены")) {
        auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmFromCurrent"));
        QTRY_VERIFY(question->isVisible());
        QMetaObject::invokeMethod(findByName(question, "btnNo"), "clicked");
    }
    QQuickWindow *form = editForm(page);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    QCOMPARE(form->title(), title);
    QCOMPARE(findByName(form, "cbxStorageSrc")->property("visible").toBool(), sourcePlace);
    QCOMPARE(findByName(form, "cbxStorage")->property("visible").toBool(), place);
    QCOMPARE(findByName(form, "cbxContractor")->property("visible").toBool(), supplier);
    // The new form is empty whatever was selected: no lines, no number, and Save enabled.
    QCOMPARE(lines()->rowCount(), 0);
    QCOMPARE(text(form, "edtNumberField"), QString());
    QVERIFY(findByName(form, "btnSave")->property("enabled").toBool());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::operations_registerRefusedWithoutAnIncomeDocument()
{
    QTemporaryDir home;
    const QString documentsFolder = useTemporaryHome(home.path());
    QVERIFY(!documentsFolder.isEmpty());
    FileOpenRecorder opener;

    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Setprice"));
    QVERIFY(form);
    // A set-price document saved with no lines and no income it was made from.
    findByName(form, "edtNumber")->setProperty("text", QStringLiteral("T-free"));
    save(form);
    QTRY_VERIFY(!form->isVisible());
    // Its ReferalId is empty, which is why the register is refused below.
    QVERIFY(this->stored("WhDocuments", "Number", "T-free").value("ReferalId").toString().isEmpty());

    selectNumber(page, "T-free");
    QMetaObject::invokeMethod(page, "showOperations");
    QObject *menu = findByName(page, "fmOperations");
    QTRY_VERIFY(menu->property("visible").toBool());
    // The register entry is offered for any set-price document; the refusal comes only once it is
    // chosen.
    QVERIFY(entries(menu).contains(kRegisterEntry));
    choose(menu, kRegisterEntry);
    // Exactly this one message, and nothing else.
    QCOMPARE(
        m_helper->errors, QStringList {QStringLiteral("Документ должен быть создан на основе документа поступления")});
    // No register was written and nothing was asked to be opened.
    QVERIFY(!QFile::exists(documentsFolder + QStringLiteral("/Реестр розничных цен.xlsx")));
    QVERIFY(opener.opened.isEmpty());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::priceTags_ofTheSelectedDocumentsGoods()
{
    // The page goes to the program's data folder, which follows the data home: both inside the test's home.
    const QByteArray oldHome = qgetenv("HOME");
    // Each of the three variables is saved so the guard below can put it back.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // The guard restores the variables however the function ends, including a failed QVERIFY's
    // early return.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("XDG_DATA_HOME", oldData);
    });
    QTemporaryDir home;
    // useTemporaryHome moves the home; XDG_DATA_HOME is then pointed at its .local/share, so the
    // data folder falls inside the home as well.
    QVERIFY(!useTemporaryHome(home.path()).isEmpty());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    const QString file = Vorel::getDataFolder() + QStringLiteral("Ценники.html");
    // Checked before anything is written, so a data folder outside the temporary home fails the
    // test.
    QVERIFY2(file.startsWith(home.path()), qPrintable(file));
    FileOpenRecorder opener;

    // The goods tab as the operator left it: narrowed by a filter, one item marked.
    ModelGoods *catalog = m_models->goods();
    // The goods model is left filtered to bread, with its first row marked.
    catalog->setFilterName(QStringLiteral("Хлеб"));
    catalog->loadData();
    const int shown = catalog->getRowsCount();
    QVERIFY(shown > 0);
    catalog->doMarkUnmark(0);
    // Any reset of the goods model from here on would show that the price tags had reloaded it.
    QSignalSpy reset(catalog, &QAbstractItemModel::modelReset);

    QObject *page = journal();
    QVERIFY(page);
    selectNumber(page, "15");
    // Cleared here, so the records read below hold only the requests the price tags made.
    m_server->clearRecords();
    QMetaObject::invokeMethod(page, "showOperations");
    choose(findByName(page, "fmOperations"), QStringLiteral("Печать ценников"));
    QObject *templates = findByName(page, "fmTemplates");
    QTRY_VERIFY(templates->property("visible").toBool());
    QCOMPARE(templates->property("title").toString(), QStringLiteral("Выберите шаблон для печати"));
    // The first template offered is "Стандартный".
    QCOMPARE(entries(templates).value(0), QStringLiteral("Стандартный"));
    choose(templates, QStringLiteral("Стандартный"));

    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    // Exactly one file was asked to be opened: the written page.
    QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    // The operator is told where the page went.
    QObject *told = nullptr;
    QTRY_VERIFY((told = findByName(page, "fmInfo")));
    QCOMPARE(told->property("text").toString(),
        QStringLiteral("Файл сохранен: Ценники.html\nПапка: %1").arg(QFileInfo(file).absolutePath()));
    const QImage shot = grabShown(qobject_cast<QQuickWindow *>(told));
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/WhDocuments_priceTagsSaved.png")));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(written.readAll());
    // Each of document 15's goods appears once, and the bread from the goods tab's filter and mark
    // appears nowhere.
    QCOMPARE(html.count(QStringLiteral("Молоко 3,2% 1 л")), 1);
    QCOMPARE(html.count(QStringLiteral("Кефир 2,5% 0,9 л")), 1);
    QVERIFY(!html.contains(QStringLiteral("Хлеб")));

    // The document's goods were fetched by their ids; the goods tab keeps its filter, mark and rows.
    int goodsFinds = 0;
    for (const QJsonObject &record : m_server->records()) {
        const QJsonObject request = record.value("request").toObject();
        // The compact JSON text makes the substring checks below match regardless of spacing.
        const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
        // Only find requests that name Goods are counted.
        if (request.value("Action").toString() != QLatin1String("find") || !text.contains("\"Goods\""))
            continue;
        ++goodsFinds;
        // Each counted find asks for a set of ids with $in.
        QVERIFY2(text.contains("\"$in\""), text.constData());
    }
    // One find fetched the goods of all the document's lines.
    QCOMPARE(goodsFinds, 1);
    // The goods model was not reset, and kept its row count and its one marked item.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(catalog->getRowsCount(), shown);
    QCOMPARE(catalog->getSelectedCount(), 1);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::search_journalFindsDocumentsByTheirGoods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    // Matching ignores case. Milk is in 19, 16 and 15, found from the top in journal order.
    QTest::newRow("a goods name in another case") << "МОЛОКО 3,2%" << QStringList {"19", "16", "15"};
    // The barcode is only in document 15.
    QTest::newRow("a barcode") << "4810000000024" << QStringList {"15"};
    // The article code belongs only to goods of "15 ".
    QTest::newRow("an article code") << "a-006" << QStringList {"15 "};
    // 150 is a document number, but no goods match it, so nothing is found.
    QTest::newRow("the document's own number is not searched") << "150" << QStringList();
    QTest::newRow("goods in no document") << "Сметана" << QStringList();
}

void TestWhDocumentsScreen::search_journalFindsDocumentsByTheirGoods()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    QObject *page = journal();
    QVERIFY(page);
    QObject *search = findByName(page, "search");
    QObject *table = findByName(page, "table");
    // Document 17 is selected first. findFromTop starts at the top regardless, and when nothing is
    // found, 17 stays selected.
    selectNumber(page, "17");
    QMetaObject::invokeMethod(search, "findFromTop", Q_ARG(QVariant, text));
    // Each match in turn becomes the selected row with no not-found notice yet, and searchNext
    // moves on to the next.
    for (const QString &number : found) {
        QVERIFY(!findByName(page, "fmInfo"));
        QCOMPARE(table->property("selectedRow").toInt(), rowOfNumber(number));
        QMetaObject::invokeMethod(search, "searchNext");
    }
    QObject *info = nullptr;
    // After the last match, one more search shows the not-found notice.
    QTRY_VERIFY((info = findByName(page, "fmInfo")));
    QCOMPARE(info->property("text").toString(), QStringLiteral("Значение не найдено"));
    // Nothing more found: the last document found, or the one selected before, stays selected.
    const QString stays = found.isEmpty() ? QStringLiteral("17") : found.last();
    QCOMPARE(table->property("selectedRow").toInt(), rowOfNumber(stays));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::search_formFindsItsLines()
{
    QObject *page = journal();
    QVERIFY(page);
    // Document 15 has two lines: milk in row 0 and kefir in row 1.
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfNumber("15")));
    QQuickWindow *form = editForm(page);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    QObject *search = findByName(form, "search");
    QObject *table = findByName(form, "tblLines");

    // The milk's barcode finds row 0.
    QMetaObject::invokeMethod(search, "findFromTop", Q_ARG(QVariant, "4810000000017"));
    QCOMPARE(table->property("selectedRow").toInt(), 0);
    // Lower-case "кефир" finds row 1.
    QMetaObject::invokeMethod(search, "findFromTop", Q_ARG(QVariant, "кефир"));
    QCOMPARE(table->property("selectedRow").toInt(), 1);
    QVERIFY(!findByName(form, "fmInfo"));
    // No further line holds kefir.
    QMetaObject::invokeMethod(search, "searchNext");
    QObject *info = nullptr;
    QTRY_VERIFY((info = findByName(form, "fmInfo")));
    QCOMPARE(info->property("text").toString(), QStringLiteral("Значение не найдено"));
    QCOMPARE(table->property("selectedRow").toInt(), 1);
    // Closed, the notice goes: notices kept would pile up over a session and all be taken apart at its end.
    const QPointer<QObject> told(info);
    QMetaObject::invokeMethod(info, "close");
    // The QPointer goes null only once the notice object has been deleted.
    QTRY_VERIFY(!told);

    // A text in no line leaves the line selected that F2 and F8 act on.
    QMetaObject::invokeMethod(search, "findFromTop", Q_ARG(QVariant, "Сметана"));
    QCOMPARE(table->property("selectedRow").toInt(), 1);
    // A single notice, the new one, since the closed one was deleted.
    QTRY_COMPARE(form->findChildren<QQuickWindow *>("fmInfo").size(), 1);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_keysActOnTheSelectedLine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("lineForm");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("count");

    // Document 15: milk 40 × 2.49 = 99.60, kefir 30 × 2.15 = 64.50; kefir selected.
    QTest::newRow("F2 edits the line: kefir 10 × 2.2") << int(Qt::Key_F2) << "edit"
                                                       << "121.60"
                                                       << "2";
    // Enter edits like F2. Kefir becomes 10 × 2.2 = 22.00, and 99.60 + 22.00 = 121.60 over two
    // lines.
    QTest::newRow("Enter edits the line") << int(Qt::Key_Return) << "edit"
                                          << "121.60"
                                          << "2";
    // Bread at 2 × 1 = 2.00 added to 164.10 gives 166.10 over three lines.
    QTest::newRow("Insert adds a line: bread 2 × 1") << int(Qt::Key_Insert) << "new"
                                                     << "166.10"
                                                     << "3";
    // Only the milk's 99.60 is left.
    QTest::newRow("F8 removes the line") << int(Qt::Key_F8) << ""
                                         << "99.60"
                                         << "1";
    // Delete removes the line just like F8.
    QTest::newRow("Delete removes the line") << int(Qt::Key_Delete) << ""
                                             << "99.60"
                                             << "1";
}

void TestWhDocumentsScreen::form_keysActOnTheSelectedLine()
{
    QFETCH(int, key);
    QFETCH(QString, lineForm);
    QFETCH(QString, total);
    QFETCH(QString, count);

    QObject *page = journal();
    QVERIFY(page);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfNumber("15")));
    QQuickWindow *form = editForm(page);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    // 164.10 = 99.60 + 64.50 is the starting point for every row.
    QCOMPARE(text(form, "txtTotal"), QStringLiteral("164.10"));
    // Row 1 is the kefir, and the click also gives the lines table the keys.
    clickRow(form, findByName(form, "tblLines"), 1);
    // The int from the data row is cast back to a Qt key.
    QTest::keyClick(form, Qt::Key(key));

    QQuickWindow *line = this->lineForm(form);
    // The keys that remove a line must open no line form.
    if (lineForm.isEmpty()) {
        QVERIFY(!line->isVisible());
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
        if (lineForm == QLatin1String("edit")) {
            QCOMPARE(text(line, "edtNameField"), QStringLiteral("Кефир 2,5% 0,9 л"));
            // fill sets each named field's text.
            fill(line, {{"edtPriceField", "2.2"}, {"edtQuantityField", "10"}});
        } else {
            QCOMPARE(text(line, "edtNameField"), QString());
            // A new line starts with no name; barcode 4810000000048 is the bread.
            fill(line, {{"edtBarcode", "4810000000048"}, {"edtPriceField", "1"}, {"edtQuantityField", "2"}});
        }
        save(line);
        QTRY_VERIFY(!line->isVisible());
    }
    QCOMPARE(text(form, "txtTotal"), total);
    QCOMPARE(text(form, "txtCount"), count);
    // The form's count and the model's rows agree.
    QCOMPARE(QString::number(lines()->rowCount()), count);

    // What the keys did is what is saved.
    save(form);
    QTRY_VERIFY(!form->isVisible());
    // Document 15 is stored again with the changed lines and total.
    const QJsonObject stored = this->stored("WhDocuments", "Number", "15");
    QCOMPARE(QString::number(stored.value("Lines").toArray().size()), count);
    QCOMPARE(QString::number(stored.value("TotalSum").toDouble(), 'f', 2), total);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_deletingTheOnlyLineLeavesNothing()
{
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Posting"));
    QVERIFY(form);
    findByName(form, "edtNumber")->setProperty("text", QStringLiteral("T-emptied"));
    // 2 × 2.5 gives 5.00.
    addLine(form, QStringLiteral("4810000000017"), QStringLiteral("2.5"), QStringLiteral("2"));
    QCOMPARE(text(form, "txtTotal"), QStringLiteral("5.00"));
    // The only line is selected and the table holds the keys, so F8 removes it.
    clickRow(form, findByName(form, "tblLines"), 0);
    QTest::keyClick(form, Qt::Key_F8);
    QCOMPARE(lines()->rowCount(), 0);
    QCOMPARE(text(form, "txtTotal"), QStringLiteral("0.00"));
    QCOMPARE(text(form, "txtCount"), QStringLiteral("0"));

    // Nothing is left to edit or remove.
    QTest::keyClick(form, Qt::Key_F2);
    QTest::keyClick(form, Qt::Key_F8);
    // With no line to act on, F2 opens no line form and F8 changes nothing.
    QVERIFY(!lineForm(form)->isVisible());
    QCOMPARE(text(form, "txtCount"), QStringLiteral("0"));

    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject stored = this->stored("WhDocuments", "Number", "T-emptied");
    QCOMPARE(stored.value("Lines").toArray().size(), 0);
    QCOMPARE(stored.value("TotalSum").toDouble(), 0.0);
    // No lines means a posting records no income prices. A missing key's toArray() is also empty,
    // so an absent entry passes too.
    QCOMPARE(stored.value("PeriodicElements").toArray().size(), 0);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_closingAsksWhileLinesAreUnsaved_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");

    // A saved document opened and closed without a changed line closes unasked.
    QTest::newRow("a saved document opened and closed untouched") << "none" << false;
    QTest::newRow("a line added to a saved document") << "add" << true;
    QTest::newRow("a line of a saved document changed") << "edit" << true;
    QTest::newRow("a line of a saved document deleted") << "delete" << true;
    // A new document's first line also counts as unsaved.
    QTest::newRow("the first line of a new document") << "new" << true;
}

// Escape closes a warehouse document; lines typed into it since it was opened would go with it unasked.
void TestWhDocumentsScreen::form_closingAsksWhileLinesAreUnsaved()
{
    QFETCH(QString, change);
    QFETCH(bool, asked);

    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = nullptr;
    // The stored record of document 15 before any change. It is compared whole at the end to show
    // that nothing was saved.
    const QJsonObject before = this->stored("WhDocuments", "Number", "15");
    if (change == QLatin1String("new")) {
        form = create(page, QStringLiteral("Posting"));
        QVERIFY(form);
        findByName(form, "edtNumber")->setProperty("text", QStringLiteral("T-unsaved"));
        addLine(form, QStringLiteral("4810000000017"), QStringLiteral("2.5"), QStringLiteral("2"));
    } else {
        QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfNumber("15")));
        form = editForm(page);
        QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
        // Row 1, the kefir, is selected and the table holds the keys, so Insert, F2 and F8 act on
        // it.
        clickRow(form, findByName(form, "tblLines"), 1);
        QQuickWindow *line = lineForm(form);
        if (change == QLatin1String("add") || change == QLatin1String("edit")) {
            // Insert adds a line and F2 edits the kefir.
            QTest::keyClick(form, change == QLatin1String("add") ? Qt::Key_Insert : Qt::Key_F2);
            QVERIFY(QTest::qWaitForWindowExposed(line, TestWaits::limitMs()));
            // Only a new line needs a barcode, here the bread's.
            if (change == QLatin1String("add"))
                fill(line, {{"edtBarcode", "4810000000048"}});
            fill(line, {{"edtPriceField", "1"}, {"edtQuantityField", "2"}});
            save(line);
            QTRY_VERIFY(!line->isVisible());
        } else if (change == QLatin1String("delete")) {
            QTest::keyClick(form, Qt::Key_F8);
        }
    }
    // The lines as they stand, unsaved. Answering "Нет" must keep exactly this many.
    const int linesTyped = lines()->rowCount();
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form, TestWaits::limitMs()));
    // Escape is sent only once WaitInputGuard is reading no box.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    QTest::keyClick(form, Qt::Key_Escape);
    auto *question = qobject_cast<QQuickWindow *>(findByName(form, "fmCloseQuestion"));
    QVERIFY(question);
    // Without changes the form closes at once, and the question, though it exists, stays hidden.
    if (!asked) {
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(!question->isVisible());
        return;
    }

    // "Нет" keeps the form and what was typed in it; "Да" closes it and nothing is saved.
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Изменения строк документа не сохранены.\nЗакрыть документ без сохранения?"));
    if (change == QLatin1String("edit"))
        QVERIFY(grabShown(question).save(screenshotDir() + QStringLiteral("/whdocument_lines_close_question.png")));
    // The question is first answered "Нет" (keep the form), then "Да" (close it without saving).
    answerCloseQuestionNoThenYes(form, linesTyped);
    // The new document never reached the server, and document 15 is stored exactly as before.
    QVERIFY(this->stored("WhDocuments", "Number", "T-unsaved").isEmpty());
    QCOMPARE(this->stored("WhDocuments", "Number", "15"), before);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestWhDocumentsScreen::waybill_keysTypedDuringTheReconciliationDoNotAnswerTheNameQuestion()
{
    // The sample waybill folder, reached from the test data folder given at build time.
    const QString waybills = QDir::cleanPath(QStringLiteral(VR_TEST_DATA_DIR "/../../documents/data/waybills")) + '/';
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Income"));
    QVERIFY(form);
    // importWaybill reads the waybill into the form, giving four lines.
    QMetaObject::invokeMethod(
        form, "importWaybill", Q_ARG(QVariant, QUrl::fromLocalFile(waybills + QStringLiteral("waybill-utf8.xml"))));
    QCOMPARE(lines()->rowCount(), 4);
    // Waits until the import's server work and any held input are over, so the keys below meet the
    // save alone.
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isHolding() && !WaitInputGuard::isReadingBox());
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));
    int dropped = 0;
    // Counts the keys the guard drops from here on.
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });
    // The catalog's goods come late: Enter is pressed while the document's goods are reconciled.
    QVERIFY(
        m_server->addFault(QJsonObject {{"fault", "slow"}, {"action", "find"}, {"intervalMs", 200}, {"times", -1}}));
    // The milk's catalog name before the save, which must be unchanged after the typed key.
    const QString milkName = this->stored("Goods", "Barcode", "4810000000017").value("Name").toString();

    // A Return is queued to be typed during the next wait, and the save below starts that wait.
    typeDuringNextWait(form, QStringLiteral("\r"));
    // Saving reconciles the waybill's goods with the catalog, and the slowed finds keep it
    // waiting.
    save(form);
    QObject *question = findByName(form, "fmNameQuestion");
    QTRY_VERIFY(question->property("visible").toBool());
    QTRY_VERIFY(!m_storage->busy && !WaitInputGuard::isHolding());

    // The question waits to be read: the milk keeps its catalog name and the document is not saved.
    QVERIFY(question->property("visible").toBool());
    // The question names the milk's barcode.
    QVERIFY2(question->property("title").toString().contains(QStringLiteral("4810000000017")),
        qPrintable(question->property("title").toString()));
    // Exactly the one typed Return was dropped rather than taken as the answer.
    QCOMPARE(dropped, 1);
    QVERIFY(form->isVisible());
    // The document was not saved and the milk was not renamed.
    QVERIFY(this->stored("WhDocuments", "Number", "АБ 0012345").isEmpty());
    QCOMPARE(this->stored("Goods", "Barcode", "4810000000017").value("Name").toString(), milkName);
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_name_question_typed_ahead.png")));
    // Read, it is answered by the keyboard as before.
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    // Escape closes the question; nothing after it is checked.
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(!question->property("visible").toBool());
    WaitInputGuard::setDropNotice(nullptr);
}

void TestWhDocumentsScreen::waybill_importedReconciledThenSaved()
{
    // The sample waybills of the line editor's own tests.
    const QString waybills = QDir::cleanPath(QStringLiteral(VR_TEST_DATA_DIR "/../../documents/data/waybills")) + '/';
    // The file-based checks read waybills straight from the folder, without the file dialog.
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Income"));
    QVERIFY(form);
    // An income's waybill button is enabled.
    QVERIFY(qobject_cast<QQuickItem *>(findByName(form, "btnImportWaybill"))->isEnabled());

    // A file that is no waybill changes nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("importEtn error:"));
    // The warning this logs is matched by the expectation just before it, and the form is left as
    // it was.
    QMetaObject::invokeMethod(
        form, "importWaybill", Q_ARG(QVariant, QUrl::fromLocalFile(waybills + QStringLiteral("wrong-root.xml"))));
    QCOMPARE(m_helper->errors.value(0), QStringLiteral("Корневой элемент XML не соответствует ТН/ТТН типам накладных"));
    QCOMPARE(lines()->rowCount(), 0);
    QCOMPARE(text(form, "edtNumberField"), QString());
    // Cleared so the checks below see only the next import's messages.
    m_helper->errors.clear();

    QMetaObject::invokeMethod(
        form, "importWaybill", Q_ARG(QVariant, QUrl::fromLocalFile(waybills + QStringLiteral("waybill-utf8.xml"))));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QCOMPARE(text(form, "edtNumberField"), QStringLiteral("АБ 0012345"));
    // The waybill's date arrives with a zero time.
    QCOMPARE(text(form, "edtDateField"), QStringLiteral("05.03.2024 00:00:00"));
    QCOMPARE(findByName(form, "cbxContractorBox")->property("currentText").toString(),
        QStringLiteral("ООО «Молочный край»"));
    QCOMPARE(lines()->rowCount(), 4);
    // The sum of the four imported lines.
    QCOMPARE(text(form, "txtTotal"), QStringLiteral("125.62"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_waybill.png")));

    // Saving first brings the goods into the catalog: two names differ from the catalog's.
    save(form);
    // One question for each name that differs, asked in turn; each choose answers the current one.
    QObject *question = findByName(form, "fmNameQuestion");
    QTRY_VERIFY(question->property("visible").toBool());
    QVERIFY2(question->property("title").toString().contains(QStringLiteral("4810000000017")),
        qPrintable(question->property("title").toString()));
    // For the milk, the waybill's name is kept.
    choose(question, QStringLiteral("Из накладной : [Молоко питьевое 3,2% 1 л]"));
    // The question shows again for the second goods item.
    QTRY_VERIFY(question->property("visible").toBool());
    // For the sugar, the catalog's name is kept, and the form then closes with the document saved.
    choose(question, QStringLiteral("Из справочника: [Сахар весовой]"));
    QTRY_VERIFY(!form->isVisible());

    const QJsonObject stored = this->stored("WhDocuments", "Number", "АБ 0012345");
    QCOMPARE(stored.value("Contractor").toObject().value("Name").toString(), QStringLiteral("ООО «Молочный край»"));
    const QJsonArray storedLines = stored.value("Lines").toArray();
    QCOMPARE(storedLines.size(), 4);
    QCOMPARE(storedLines.at(1).toObject().value("Goods").toObject().value("Name").toString(),
        QStringLiteral("Сахар весовой"));
    // The weighed sugar's quantity keeps its three decimals.
    QCOMPARE(storedLines.at(1).toObject().value("Quantity").toDouble(), 12.345);
    QCOMPARE(stored.value("TotalSum").toDouble(), 125.62);
    // The catalog took the waybill's name for the milk and the two goods it lacked.
    QCOMPARE(this->stored("Goods", "Barcode", "4810000000017").value("Name").toString(),
        QStringLiteral("Молоко питьевое 3,2% 1 л"));
    // Goods the catalog lacked were added under the waybill's names.
    QCOMPARE(
        this->stored("Goods", "Barcode", "2000000000015").value("Name").toString(), QStringLiteral("Сахар весовой"));
    QCOMPARE(
        this->stored("Goods", "Barcode", "4810000000918").value("Name").toString(), QStringLiteral("Молоко 2.5% 1л"));
    QVERIFY(!this->stored("Goods", "Barcode", "4810000000901").isEmpty());
    // The line goods point at the catalog's items.
    QCOMPARE(storedLines.at(0).toObject().value("Goods").toObject().value("Id").toString(),
        this->stored("Goods", "Barcode", "4810000000017").value("Id").toString());

    QObject *report = nullptr;
    // The report window is looked up from the top level rather than inside the form, which is
    // closed by now.
    QTRY_VERIFY((report = find(QStringLiteral("fmReconciliationReport"))));
    QCOMPARE(report->property("title").toString(), QStringLiteral("Результат обновления справочника товаров"));
    QVERIFY2(report->property("content").toString().contains(QStringLiteral("переименован согласно накладной")),
        qPrintable(report->property("content").toString()));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestWhDocumentsScreen::waybill_escapeClosesAfterTheFileDialog_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("the dialog cancelled") << false;
    QTest::newRow("a waybill imported, its lines unsaved") << true;
}

void TestWhDocumentsScreen::waybill_escapeClosesAfterTheFileDialog()
{
    QFETCH(bool, import);
    // The waybill alone in its folder, where the dialog opens: the one file the operator picks.
    QTemporaryDir folder;
    // The only file in the folder, so it is the dialog's first entry.
    const QString waybill = folder.filePath(QStringLiteral("waybill-utf8.xml"));
    QVERIFY(QFile::copy(
        QDir::cleanPath(QStringLiteral(VR_TEST_DATA_DIR "/../../documents/data/waybills/waybill-utf8.xml")), waybill));
    // The dialog opens where print_helper remembers the last waybill came from.
    m_printHelper.rememberOpenFolder(QStringLiteral("waybill"), QUrl::fromLocalFile(waybill).toString());
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Income"));
    QVERIFY(form);
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form, TestWaits::limitMs()));
    // chooseWaybillFile opens the file dialog fdWaybill.
    QMetaObject::invokeMethod(form, "chooseWaybillFile");
    QObject *dialog = findByName(form, "fdWaybill");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    if (import) {
        // The list fills once the dialog has read its folder.
        QQuickItem *file = nullptr;
        // The delegate can be clicked only once its name is set and it is visible and laid out.
        QTRY_VERIFY((file = qobject_cast<QQuickItem *>(findByName(form, "fileDialogDelegate0")))
            && file->property("fileName").toString() == QLatin1String("waybill-utf8.xml") && file->isVisible()
            && file->width() > 0);
        // Clicking 40 pixels in at mid-height selects the file, and accept then imports it.
        QTest::mouseClick(form, Qt::LeftButton, {}, file->mapToScene(QPointF(40, file->height() / 2)).toPoint());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(lines()->rowCount(), 4);
    } else {
        // Escape cancels the dialog.
        QTest::keyClick(form, Qt::Key_Escape);
    }
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Either way the form stays open.
    QVERIFY(form->isVisible());

    // No click into the form first: its Escape works as before the dialog.
    QTest::keyClick(form, Qt::Key_Escape);
    // With nothing imported, Escape closes the form at once.
    if (!import) {
        QTRY_VERIFY(!form->isVisible());
        QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
        return;
    }
    // The imported lines are not dropped unasked: "Нет" keeps the form and its lines.
    auto *question = qobject_cast<QQuickWindow *>(findByName(form, "fmCloseQuestion"));
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());
    QVERIFY(form->isVisible());
    QVERIFY(grabShown(question).save(screenshotDir() + QStringLiteral("/whdocument_waybill_close_question.png")));
    // The four imported lines are unsaved, so the question comes up; "Нет" keeps them and "Да"
    // closes the form.
    answerCloseQuestionNoThenYes(form, 4);
    QVERIFY(this->stored("WhDocuments", "Number", "АБ 0012345").isEmpty());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestWhDocumentsScreen::goods_oneLoadServesTheTabTheFormAndThePicker()
{
    // The finds of the whole goods catalog: "Goods" with the one condition that leaves out deleted goods (a line
    // reads its own goods item by its Id).
    const auto catalogLoads = [this] {
        int loads = 0;
        for (const QJsonObject &record : m_server->records()) {
            const QJsonObject request = record.value("request").toObject();
            const QJsonArray conditions = request.value("Conditions").toArray();
            // Exactly one condition that is not on Id marks a whole-catalog load, so single goods
            // read by Id are left out.
            if (request.value("Action").toString() == QLatin1String("find")
                && request.value("Type").toString() == QLatin1String("Goods") && conditions.size() == 1
                && conditions.first().toObject().value("Name").toString() != QLatin1String("Id"))
                ++loads;
        }
        return loads;
    };
    QObject *goodsTab = openScreen(QStringLiteral("Goods"));
    QVERIFY(goodsTab);
    const int goodsShown = rowsShown(goodsTab);
    QVERIFY(goodsShown > 0);
    // The goods tab loaded the catalog once.
    QCOMPARE(catalogLoads(), 1);

    // A document form and its goods picker take the catalog the tab loaded.
    QObject *page = journal();
    QVERIFY(page);
    QQuickWindow *form = create(page, QStringLiteral("Posting"));
    QVERIFY(form);
    // The line form's barcode lookup and the picker use the loaded catalog, so there is still one
    // load.
    addLine(form, QStringLiteral("4810000000017"), QStringLiteral("2.5"), QStringLiteral("2"));
    form->close();
    QCOMPARE(catalogLoads(), 1);

    // Back on the goods tab the rows are there at once; "Обнов" asks the server.
    goodsTab = openScreen(QStringLiteral("Goods"));
    QVERIFY(goodsTab);
    // Reopened, the tab shows the same rows with no new load.
    QCOMPARE(rowsShown(goodsTab), goodsShown);
    QCOMPARE(catalogLoads(), 1);
    // Refresh loads the catalog again, giving two loads and the same rows.
    QMetaObject::invokeMethod(findByName(goodsTab, "btnRefresh"), "clicked");
    QCOMPARE(catalogLoads(), 2);
    QCOMPARE(rowsShown(goodsTab), goodsShown);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_opensWholeWhileTheImportFolderSaves()
{
    // Late answers, as from a server far away: the folder's import saves for a while.
    QVERIFY2(m_server->start({"--quiet", "--kind", "retail", "--delay", "50"}), qPrintable(m_server->errorString()));
    QVERIFY(m_storage->connectToServer(m_server->address()));
    QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
    QObject *page = journal();
    QVERIFY(page);
    // Document 150 is the sample income with a supplier; it is opened while the import runs.
    const int row = rowOfNumber("150");
    QVERIFY(row >= 0);

    ModelGoods *goods = m_models->goods();
    // initAutoImport sets up the folder the import watches.
    goods->initAutoImport();
    QByteArray list;
    for (int line = 0; line < 30; ++line)
        list += QStringLiteral("48100007%1;Сырок №%2;0.%3\n")
                    .arg(line, 5, 10, QLatin1Char('0'))
                    .arg(line)
                    .arg(line % 10 + 10)
                    .toUtf8();
    QFile file(QDir(goods->autoImport()->folder()).filePath("goods.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
    file.close();
    // The file is made readable and writable by its owner only.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // This first call comes before the records are cleared, so every Goods save counted below (30
    // in all) comes after it.
    goods->autoImport()->onTimer();
    m_server->clearRecords();

    // The operator opens the document while the import's third save waits for the server.
    const auto goodsSaves = [this] {
        int saves = 0;
        for (const QJsonObject &record : m_server->records()) {
            const QJsonObject request = record.value("request").toObject();
            // A bool added to an int counts one for each Goods save.
            saves
                += request.value("Action") == QLatin1String("save") && request.value("Type") == QLatin1String("Goods");
        }
        return saves;
    };
    QString storage;
    QString supplier;
    int linesShown = -1;
    bool importing = false;
    // A 1 ms timer checks the records while the import's second run waits on the server.
    QTimer operatorAction;
    operatorAction.setInterval(1);
    connect(&operatorAction, &QTimer::timeout, this, [&] {
        // The timer does nothing until three Goods saves are recorded.
        if (goodsSaves() < 3)
            return;
        // Stopped first, so the document is opened only once.
        operatorAction.stop();
        // The import must still be running at the moment the document is opened.
        importing = goods->autoImport()->isImporting();
        QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
        QQuickWindow *form = editForm(page);
        // If the form does not show, linesShown stays -1 and the check below fails.
        if (!form || !QTest::qWaitForWindowExposed(form, TestWaits::limitMs()))
            return;
        storage = findByName(form, "cbxStorageBox")->property("currentText").toString();
        supplier = findByName(form, "cbxContractorBox")->property("currentText").toString();
        linesShown = lines()->rowCount();
        grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_duringImport.png"));
        form->close();
    });
    operatorAction.start();
    // This call imports the file, and the timer fires during its waits for the server.
    goods->autoImport()->onTimer();

    QVERIFY(importing);
    QCOMPARE(storage, QStringLiteral("Основной склад"));
    QCOMPARE(supplier, QStringLiteral("ОАО «Хлебозавод №1»"));
    QVERIFY(linesShown > 0);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    // All thirty goods were saved, and the imported file was removed.
    QCOMPARE(goodsSaves(), 30);
    QVERIFY(!QFile::exists(file.fileName()));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// QTEST_MAIN creates the application object and runs the fixture's slots in their declared order.
QTEST_MAIN(TestWhDocumentsScreen)
#include "tst_whdocumentsscreen.moc"
