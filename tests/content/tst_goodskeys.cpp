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

/** Keys typed and scanned in the goods tab while it waits for the server, and at its boxes and forms. */
class TestGoodsKeys : public GoodsScreensTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpSuite(); }
    void init()
    {
        // The tests of keys typed ahead meet a server that answers late, so that the keys come while it waits.
        setUpTest(QByteArray(QTest::currentTestFunction()).startsWith("typedAhead_"));
    }
    void cleanup() { tearDownTest(); }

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
};

void TestGoodsKeys::typedAhead_keysOfASaveNeitherSaveAgainNorActElsewhere_data()
{
    QTest::addColumn<bool>("serverFails");

    // The error opens over the form: a digit typed ahead must not close it unseen, an Enter must not save again.
    QTest::newRow("the save fails") << true;
    // The form closes: an Enter typed ahead must not open the goods item again from the list.
    QTest::newRow("the save goes through") << false;
}

void TestGoodsKeys::typedAhead_keysOfASaveNeitherSaveAgainNorActElsewhere()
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

void TestGoodsKeys::typedAhead_enterDoesNotAnswerTheImportQuestion()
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

void TestGoodsKeys::typedAhead_keysDoNotAnswerAListQuestion_data()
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

void TestGoodsKeys::typedAhead_keysDoNotAnswerAListQuestion()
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

void TestGoodsKeys::typedAhead_keysAfterAClickIntoTheFilterGoWithIt()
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

void TestGoodsKeys::errorBox_scannerBurstRightAfterItNeverAnswersIt_data()
{
    QTest::addColumn<int>("msApart");
    QTest::addColumn<bool>("onceRead");

    QTest::newRow("the next code at 5 ms a key") << 5 << false;
    QTest::newRow("the next code at 30 ms a key") << 30 << false;
    // 0.5-0.8 s after the Enter the error could have been read: its first digit still does not close it.
    QTest::newRow("the next code at 5 ms a key, once the error could be read") << 5 << true;
    QTest::newRow("the next code at 30 ms a key, once the error could be read") << 30 << true;
}

void TestGoodsKeys::errorBox_scannerBurstRightAfterItNeverAnswersIt()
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

void TestGoodsKeys::escapeInsert_burstOpensTheForm()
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

void TestGoodsKeys::priceKindList_keysTypedAsItShowsPickFromIt()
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

void TestGoodsKeys::newItem_nameTypedAsTheFormOpensGoesIntoIt_data()
{
    QTest::addColumn<int>("msApart");

    QTest::newRow("at 80 ms a key") << 80;
    QTest::newRow("at 100 ms a key") << 100;
    QTest::newRow("at 300 ms a key") << 300;
}

void TestGoodsKeys::newItem_nameTypedAsTheFormOpensGoesIntoIt()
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

QTEST_MAIN(TestGoodsKeys)
#include "tst_goodskeys.moc"
