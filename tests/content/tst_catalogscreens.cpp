// The catalog screens in the main window with the program's own models, signed in to the demo
// server: each screen loads its rows, its form creates and edits records on the server, and what
// the operator typed survives a refused save.
#include "FileOpenRecorder.h"
#include "ScreenModelsTestBase.h"
#include "TemporaryHome.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestCatalogScreens : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void screens_everyScreenOfTheProgramLoads();
    void screen_showsTheServersRows_data();
    void screen_showsTheServersRows();
    void form_createsThenEditsARecord_data();
    void form_createsThenEditsARecord();
    void form_savedByKeyboard_data();
    void form_savedByKeyboard();
    void form_refusedSaveKeepsWhatWasTyped();
    void form_failedSaveKeepsWhatWasTyped();
    void form_newIdOfAnyRecordIsRefused();
    void discountForm_rateTypedWithAComma_data();
    void discountForm_rateTypedWithAComma();
    void userForm_passwordMaskedAndAdminRoleLocked();
    void delete_asksThenMarksTheRecordDeleted();
    void filter_narrowsTheTable();
    void cashServerForm_showsAndSavesItsLists();
    void fontSize_screensGrowWithTheFont_data();
    void fontSize_screensGrowWithTheFont();
    void export_tellsWhereTheFileWent_data();
    void export_tellsWhereTheFileWent();
    void export_failureShownOnce_data();
    void export_failureShownOnce();
};

void TestCatalogScreens::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestCatalogScreens::init()
{
    initScreens();
}

void TestCatalogScreens::cleanup()
{
    cleanupScreens();
}

// Every screen listed in mainWindow's prpScreens whose file exists in the resources must report
// itself available. Entries without a file are skipped, and at least 7 must be present.
void TestCatalogScreens::screens_everyScreenOfTheProgramLoads()
{
    QVERIFY(load());
    const QVariantMap screens = mainWindow()->property("prpScreens").toMap();
    int present = 0;
    for (auto it = screens.constBegin(); it != screens.constEnd(); ++it) {
        const QString file = it.value().toMap().value("file").toString();
        if (!QFile::exists(QStringLiteral(":/content/") + file))
            continue;
        ++present;
        QVariant available;
        QMetaObject::invokeMethod(
            mainWindow(), "isScreenAvailable", Q_RETURN_ARG(QVariant, available), Q_ARG(QVariant, it.key()));
        QVERIFY2(available.toBool(), qPrintable(file));
    }
    QVERIFY(present >= 7);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCatalogScreens::screen_showsTheServersRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstHeader");
    QTest::addColumn<QString>("firstCell");

    // Each row names a screen key, its expected row count, first column title and first cell; an
    // empty firstCell is not compared, as for discounts and cash servers.
    QTest::newRow("users by name") << "Users" << 4 << "Логин"
                                   << "starshiy";
    QTest::newRow("sales groups by id") << "SalesGroup" << 5 << "ID"
                                        << "1";
    QTest::newRow("discounts") << "Discount" << 3 << "ID"
                               << "";
    QTest::newRow("contractors by name") << "Contractors" << 3 << "Наименование"
                                         << "ИП Иванов С.А.";
    QTest::newRow("storage places by name") << "RsStorages" << 3 << "Наименование"
                                            << "Основной склад";
    QTest::newRow("price kinds by name") << "Prices" << 3 << "Наименование"
                                         << "Акционная";
    QTest::newRow("cash servers with names looked up") << "CashServers" << 2 << "Место хранения"
                                                       << "";
}

void TestCatalogScreens::screen_showsTheServersRows()
{
    QFETCH(QString, key);
    QFETCH(int, rows);
    QFETCH(QString, firstHeader);
    QFETCH(QString, firstCell);

    QObject *page = openScreen(key);
    QVERIFY(page);
    // modelReady is read right after openScreen, with no waiting.
    QCOMPARE(page->property("modelReady").toBool(), true);
    QCOMPARE(rowsShown(page), rows);
    // The rows label reads "Строк (N)", e.g. "Строк (4)" for users.
    QCOMPARE(findByName(page, "txtRowsCount")->property("text").toString(), QStringLiteral("Строк (%1)").arg(rows));

    auto *model = qobject_cast<QAbstractItemModel *>(findByName(page, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), firstHeader);
    if (!firstCell.isEmpty())
        QCOMPARE(model->index(0, 0).data().toString(), firstCell);
    if (key == QLatin1String("CashServers")) {
        // The storage and price names come from their catalogs, loaded by the page first.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Торговый зал"));
        QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("Розничная"));
    }

    const QImage shot = grabShown(m_window);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/catalog_%1.png").arg(key)));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCatalogScreens::form_createsThenEditsARecord_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<FieldValues>("typed");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("editedField");

    // Typed values go in with stray spaces, and the expected record shows how they are stored. The
    // name " Новикова Ольга " is trimmed, the Id is the login, and checkbox chkRole2 gives
    // RoleFlag 2.
    QTest::newRow("user with a cashier role")
        << "Users"
        << "User"
        << FieldValues {{"edtLoginField", "novikova"}, {"edtNameField", " Новикова Ольга "},
               {"edtPasswordField", "secret1"}, {"chkRole2", true}}
        << QJsonObject {{"Id", "novikova"}, {"Name", "Новикова Ольга"}, {"RoleFlag", 2}} << "edtNameField";
    // " 77 " is trimmed to "77", and the department typed as "12" is stored as the number 12.
    QTest::newRow("sales group with a department")
        << "SalesGroup"
        << "SalesGroup"
        << FieldValues {{"edtIdField", " 77 "}, {"edtNameField", "Кулинария"}, {"edtDepartamentField", "12"}}
        << QJsonObject {{"Id", "77"}, {"Name", "Кулинария"}, {"Departament", 12}} << "edtNameField";
    // A rate typed as "-7,5" is stored as 7.5: the comma reads as a decimal point and the sign is
    // turned over.
    QTest::newRow("discount typed negative is stored positive")
        << "Discount"
        << "Discount"
        << FieldValues {{"edtIdField", "D-15"}, {"edtNameField", "Скидка выходного дня"}, {"edtRateField", "-7,5"}}
        << QJsonObject {{"Id", "D-15"}, {"Name", "Скидка выходного дня"}, {"Rate", 7.5}} << "edtNameField";
    // The note's line break reaches the server unchanged.
    QTest::newRow("contractor with a note of two lines")
        << "Contractors"
        << "Contractor"
        << FieldValues {{"edtNameField", "ООО «Новый поставщик»"}, {"edtUnpField", "190000001"},
               {"edtAddrField", "г. Гомель"}, {"edtMemoField", "строка 1\nстрока 2"}}
        << QJsonObject {{"Name", "ООО «Новый поставщик»"}, {"Unp", "190000001"}, {"Addr", "г. Гомель"},
               {"Memo", "строка 1\nстрока 2"}}
        << "edtNameField";
    QTest::newRow("storage place") << "RsStorages"
                                   << "Storage"
                                   << FieldValues {{"edtNameField", "  Склад №3 "}, {"edtMemoField", "Сезонный товар"}}
                                   << QJsonObject {{"Name", "Склад №3"}, {"Memo", "Сезонный товар"}} << "edtNameField";
    QTest::newRow("price kind") << "Prices"
                                << "Prices" << FieldValues {{"edtNameField", "Клубная"}, {"edtMemoField", ""}}
                                << QJsonObject {{"Name", "Клубная"}, {"Memo", ""}} << "edtNameField";
    // Working hours of two lines become an array of two strings, and "KB-0009=kassir" becomes one
    // object with SerialId and CashierId. A storage and price left unchosen are stored as empty
    // strings.
    QTest::newRow("cash server")
        << "CashServers"
        << "CashServers"
        << FieldValues {{"edtRetailNameField", "Магазин №3"}, {"edtAddressField", "г. Пинск"},
               {"edtWorkingHoursField", "Пн-Пт 9-18\nСб 10-16"}, {"edtDefaultCashiersField", "KB-0009=kassir"}}
        << QJsonObject {{"RetailName", "Магазин №3"}, {"Address", "г. Пинск"},
               {"WorkingHours", QJsonArray {"Пн-Пт 9-18", "Сб 10-16"}},
               {"DefaultCashiers", QJsonArray {QJsonObject {{"SerialId", "KB-0009"}, {"CashierId", "kassir"}}}},
               {"PriceId", ""}, {"Storage", ""}}
        << "edtRetailNameField";
}

void TestCatalogScreens::form_createsThenEditsARecord()
{
    QFETCH(QString, key);
    QFETCH(QString, collection);
    QFETCH(FieldValues, typed);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, editedField);

    QObject *page = openScreen(key);
    QVERIFY(page);
    const int rowsBefore = rowsShown(page);
    QQuickWindow *form = editForm(page);
    QVERIFY(form);

    // newDocument opens the page's edit form empty. After the save it must close with no error and
    // with one more row shown.
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    fill(form, typed);
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/form_%1.png").arg(key)));
    save(form);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QCOMPARE(rowsShown(page), rowsBefore + 1);

    // Cash servers are found on the server by RetailName and the other records by Name, using the
    // value expected for that field.
    const QString keyField = expected.contains("RetailName") ? QStringLiteral("RetailName") : QStringLiteral("Name");
    QJsonObject record = stored(collection, keyField, expected.value(keyField).toString());
    QVERIFY2(!record.isEmpty(), "the new record did not reach the server");
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(record.value(it.key()), it.value());
    // toBool(true) makes a missing Deleted field count as true, so the record must carry Deleted
    // set to false.
    QCOMPARE(record.value("Deleted").toBool(true), false);
    // A user's password reaches the server as a 96-character string, not as the typed "secret1".
    if (collection == QLatin1String("User"))
        QCOMPARE(record.value("Password").toString().size(), 96);
    const QString id = record.value("Id").toString();

    // Edit the new record: its Id stays, the changed field is stored.
    int rowOfRecord = -1;
    // The page's model gives the row of the new Id, which editDocument needs to open that record.
    QMetaObject::invokeMethod(page->property("prpModel").value<QObject *>(), "getIndexOf",
        Q_RETURN_ARG(int, rowOfRecord), Q_ARG(QString, id));
    QVERIFY(rowOfRecord >= 0);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, rowOfRecord));
    QTRY_VERIFY(form->isVisible());
    QObject *field = findByName(form, editedField);
    // The edited field opens showing the stored value and gets " (изм.)" added. The server record
    // found by the same Id takes the new value, and no extra row appears.
    QCOMPARE(field->property("text").toString(), expected.value(keyField).toString());
    QVERIFY(field->setProperty("text", expected.value(keyField).toString() + QStringLiteral(" (изм.)")));
    save(form);
    QTRY_VERIFY(!form->isVisible());
    record = stored(collection, "Id", id);
    QCOMPARE(record.value(keyField).toString(), expected.value(keyField).toString() + QStringLiteral(" (изм.)"));
    QCOMPARE(rowsShown(page), rowsBefore + 1);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCatalogScreens::form_savedByKeyboard_data()
{
    // Same rows as the create test, of which the keyboard test reads only the key and the typed
    // fields.
    form_createsThenEditsARecord_data();
}

// Tab walks every field, then "Сохранить" and "Отмена", and round to the fields again; Space on the
// focused "Сохранить" saves.
void TestCatalogScreens::form_savedByKeyboard()
{
    QFETCH(QString, key);
    QFETCH(FieldValues, typed);

    QObject *page = openScreen(key);
    QVERIFY(page);
    const int rowsBefore = rowsShown(page);
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    QTRY_COMPARE(QGuiApplication::focusWindow(), form);
    fill(form, typed);

    const auto focusName = [form] {
        QQuickItem *focused = form->activeFocusItem();
        return focused ? focused->objectName() : QStringLiteral("<none>");
    };
    QStringList visited;
    // Up to 40 Tab presses, stopping once btnCancel has been reached; the bound ends the loop if
    // focus never gets there.
    for (int i = 0; i < 40 && !visited.contains(QStringLiteral("btnCancel")); ++i) {
        QTest::keyClick(form, Qt::Key_Tab);
        visited << focusName();
    }
    QVERIFY2(visited.contains(QStringLiteral("btnCancel")), qPrintable(visited.join(QLatin1Char(' '))));
    // Past "Отмена" Tab comes round to the fields.
    QTest::keyClick(form, Qt::Key_Tab);
    visited << focusName();
    // btnCancel must directly follow btnSave in the walked order.
    const int save = int(visited.indexOf(QStringLiteral("btnSave")));
    QCOMPARE(visited.indexOf(QStringLiteral("btnCancel")), save + 1);
    // Every field comes before the buttons, as they read from top to bottom.
    for (const auto &field : typed) {
        if (field.first.endsWith(QLatin1String("Field")))
            QVERIFY2(visited.contains(field.first),
                qPrintable(field.first + QLatin1String(": ") + visited.join(QLatin1Char(' '))));
    }
    // One Tab past Cancel has left the buttons; two Backtabs from there go back to Cancel and then
    // to Save.
    QVERIFY2(!focusName().startsWith(QLatin1String("btn")), qPrintable(focusName()));
    QTest::keyClick(form, Qt::Key_Backtab);
    QTest::keyClick(form, Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("btnSave"));
    // Space on the focused Save saves and closes the form, adding one row.
    QTest::keyClick(form, Qt::Key_Space);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QCOMPARE(rowsShown(page), rowsBefore + 1);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCatalogScreens::form_refusedSaveKeepsWhatWasTyped()
{
    QObject *page = openScreen("CashServers");
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    // A default cashier without "=" would be dropped on the way to the server: the save is refused
    // before anything is sent.
    fill(form, {{"edtRetailNameField", "Магазин №4"}, {"edtDefaultCashiersField", "KB-0001=kassir KB-0002"}});
    // Records are cleared before the save, so it can be shown that nothing at all was sent.
    m_server->clearRecords();
    save(form);
    QVERIFY(m_server->records().isEmpty());

    QCOMPARE(m_helper->errors.size(), 1);
    // One error names the bad entry in quotes and the expected "СКО=логин" form. The form stays
    // open with both fields as typed, and no record exists on the server.
    QVERIFY2(m_helper->errors.first().contains("\"KB-0002\""), qPrintable(m_helper->errors.first()));
    QVERIFY(m_helper->errors.first().contains("СКО=логин"));
    QVERIFY(form->isVisible());
    QCOMPARE(findByName(form, "edtRetailNameField")->property("text").toString(), QStringLiteral("Магазин №4"));
    QCOMPARE(findByName(form, "edtDefaultCashiersField")->property("text").toString(),
        QStringLiteral("KB-0001=kassir KB-0002"));
    QVERIFY(stored("CashServers", "RetailName", "Магазин №4").isEmpty());

    // Put right, the same form saves.
    fill(form, {{"edtDefaultCashiersField", "KB-0001=kassir KB-0002=starshiy"}});
    save(form);
    QTRY_VERIFY(!form->isVisible());
    // Both entries now hold "=", so the record is stored with two default cashiers.
    QCOMPARE(stored("CashServers", "RetailName", "Магазин №4").value("DefaultCashiers").toArray().size(), 2);
}

void TestCatalogScreens::form_failedSaveKeepsWhatWasTyped()
{
    QObject *page = openScreen("Discount");
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    fill(form, {{"edtIdField", "D-20"}, {"edtNameField", "Скидка сотрудникам"}, {"edtRateField", "-20"}});

    // The server goes away: the save fails, and so does the reload after it.
    m_server->stop();
    // Both warnings are expected; ignoreMessage also fails the test if either is not emitted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    save(form);

    // The error starts with the save-failure text. The form stays open with its three fields as
    // typed and Save enabled for another try.
    QVERIFY(!m_helper->errors.isEmpty());
    QVERIFY2(m_helper->errors.first().startsWith("Ошибка сохранения данных:\n"), qPrintable(m_helper->errors.first()));
    QVERIFY(form->isVisible());
    QCOMPARE(findByName(form, "edtIdField")->property("text").toString(), QStringLiteral("D-20"));
    QCOMPARE(findByName(form, "edtNameField")->property("text").toString(), QStringLiteral("Скидка сотрудникам"));
    QCOMPARE(findByName(form, "edtRateField")->property("text").toString(), QStringLiteral("-20"));
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), true);
}

void TestCatalogScreens::discountForm_rateTypedWithAComma_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("rate");
    // keys is typed key by key, shown is the field text afterwards and rate is the stored value.
    // "1,5" shows as 1.5 and is stored as -1.5, while "-1,5" shows as -1.5 and is stored as 1.5.
    QTest::newRow("mark-up") << "D-31"
                             << "1,5"
                             << "1.5" << -1.5;
    QTest::newRow("discount") << "D-32"
                              << "-1,5"
                              << "-1.5" << 1.5;
}

// The rate typed key by key as an operator does: the comma is the decimal point.
void TestCatalogScreens::discountForm_rateTypedWithAComma()
{
    QFETCH(QString, id);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(double, rate);
    QObject *page = openScreen("Discount");
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QMetaObject::invokeMethod(page, "newDocument");
    QTRY_VERIFY(form->isVisible());
    QTRY_COMPARE(QGuiApplication::focusWindow(), form);
    fill(form, {{"edtIdField", id}, {"edtNameField", "Надбавка к празднику"}});
    // typeInto sends the keys one by one instead of setting the text, so the field's own handling
    // of the comma is what is checked.
    typeInto(form, QStringLiteral("edtRateField"), keys);
    QCOMPARE(findByName(form, "edtRateField")->property("text").toString(), shown);
    save(form);
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(stored("Discount", "Id", id).value("Rate").toDouble(), rate);
}

void TestCatalogScreens::form_newIdOfAnyRecordIsRefused()
{
    QObject *page = openScreen("Users");
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    // A loaded user, one the filter hides, and a deleted one: none may be overwritten by a new record.
    const QList<QPair<QString, QString>> cases {{"kassir", ""}, {"admin", "Сидоров"}, {"uvolen", "Сидоров"}};
    for (const auto &[login, filter] : cases) {
        findByName(page, "edtFilter")->setProperty("text", filter);
        QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
        const QJsonObject before = stored("User", "Id", login);
        QVERIFY(!before.isEmpty());
        m_helper->errors.clear();
        QMetaObject::invokeMethod(page, "newDocument");
        QTRY_VERIFY(form->isVisible());
        fill(form,
            {{"edtLoginField", login}, {"edtNameField", "Самозванец Пётр"}, {"edtPasswordField", "1234"},
                {"chkRole1", true}});
        // Records are cleared so the loop below can prove that no "save" request went out for this
        // login.
        m_server->clearRecords();
        // The refusal's warning names the taken Id, and ignoreMessage makes its absence a failure.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem refused, Id taken:" + login));
        save(form);

        // Exactly one message names the login in quotes. The form keeps what was typed, and the
        // stored record is unchanged.
        QCOMPARE(m_helper->errors,
            QStringList {
                QStringLiteral("Запись с идентификатором \"%1\" уже есть. Введите другой идентификатор.").arg(login)});
        QVERIFY(form->isVisible());
        QCOMPARE(findByName(form, "edtNameField")->property("text").toString(), QStringLiteral("Самозванец Пётр"));
        for (const QJsonObject &request : m_server->records())
            QVERIFY(request.value("request").toObject().value("Action").toString() != QLatin1String("save"));
        QCOMPARE(stored("User", "Id", login), before);
        // Closed before the next case, which opens the form again with newDocument.
        form->close();
        QTRY_VERIFY(!form->isVisible());
    }
}

void TestCatalogScreens::userForm_passwordMaskedAndAdminRoleLocked()
{
    QObject *page = openScreen("Users");
    QVERIFY(page);
    QObject *model = page->property("prpModel").value<QObject *>();
    int adminRow = -1;
    // getIndexOf finds the row of the "admin" record in the page's model.
    QMetaObject::invokeMethod(model, "getIndexOf", Q_RETURN_ARG(int, adminRow), Q_ARG(QString, "admin"));
    QVERIFY(adminRow >= 0);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, adminRow));
    QTRY_VERIFY(form->isVisible());

    QCOMPARE(findByName(form, "edtPasswordField")->property("echoMode").toInt(), 2); // TextInput.Password
    // An existing user's login cannot be changed, and for admin the first role checkbox is checked
    // and locked.
    QCOMPARE(findByName(form, "edtLoginField")->property("readOnly").toBool(), true);
    QCOMPARE(findByName(form, "chkRole1")->property("enabled").toBool(), false);
    QCOMPARE(findByName(form, "chkRole1")->property("checked").toBool(), true);
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/form_Users_admin.png")));

    // Saved without a new password, the stored digest stays.
    const QString digest = stored("User", "Id", "admin").value("Password").toString();
    save(form);
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(stored("User", "Id", "admin").value("Password").toString(), digest);
    QCOMPARE(stored("User", "Id", "admin").value("RoleFlag").toInt(), 1);
}

void TestCatalogScreens::delete_asksThenMarksTheRecordDeleted()
{
    QObject *page = openScreen("Contractors");
    QVERIFY(page);
    QCOMPARE(rowsShown(page), 3);
    // deleteDocument on row 0 asks first, naming the contractor in the question.
    QMetaObject::invokeMethod(page, "deleteDocument", Q_ARG(QVariant, 0));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmDeleteQuestion"));
    QTRY_VERIFY(question && question->isVisible());
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Вы уверены, что хотите удалить контрагента \"ИП Иванов С.А.\" ?"));
    QMetaObject::invokeMethod(findByName(question, "btnYes"), "clicked");
    QTRY_VERIFY(!question->isVisible());

    // After Yes the row leaves the table, going from 3 rows to 2, but the server keeps the record
    // with Deleted set to true.
    QCOMPARE(rowsShown(page), 2);
    QCOMPARE(stored("Contractor", "Name", "ИП Иванов С.А.").value("Deleted").toBool(), true);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestCatalogScreens::filter_narrowsTheTable()
{
    QObject *page = openScreen("Users");
    QVERIFY(page);
    QObject *filter = findByName(page, "edtFilter");
    // The lower-case "петр" matches one of the four users.
    QVERIFY(filter->setProperty("text", "петр"));
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(page), 1);

    // Characters of a pattern are matched as they are: nothing has a dot and a star in its name.
    QVERIFY(filter->setProperty("text", ".*"));
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(page), 0);

    // The clear button empties the field and reloads by itself: all 4 rows return with no call to
    // updateFiltersAndLoadData.
    QMetaObject::invokeMethod(findByName(page, "edtFilterClear"), "clicked");
    QCOMPARE(filter->property("text").toString(), QString());
    QCOMPARE(rowsShown(page), 4);
}

void TestCatalogScreens::cashServerForm_showsAndSavesItsLists()
{
    QObject *page = openScreen("CashServers");
    QVERIFY(page);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, 0));
    QTRY_VERIFY(form->isVisible());

    // Row 0 opens with its storage and price shown by name, two allowed users and the working
    // hours as two lines; Save stays disabled until something changes.
    QCOMPARE(findByName(form, "cbxStorage")->property("currentText").toString(), QStringLiteral("Торговый зал"));
    QCOMPARE(findByName(form, "cbxPrice")->property("currentText").toString(), QStringLiteral("Розничная"));
    QCOMPARE(findByName(form, "lstUsers")->property("count").toInt(), 2);
    QCOMPARE(findByName(form, "edtWorkingHoursField")->property("text").toString(),
        QStringLiteral("Пн-Пт 08:00-21:00\nСб-Вс 09:00-20:00"));
    QCOMPARE(findByName(form, "btnSave")->property("enabled").toBool(), false);
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/form_CashServers_edit.png")));

    // Add the one user not yet allowed, drop the price kind, save.
    QObject *addUser = findByName(form, "fmAddUser");
    QMetaObject::invokeMethod(findByName(form, "btnAddUser"), "clicked");
    QTRY_VERIFY(addUser->property("visible").toBool());
    // The first user offered is taken, remembered and added, making three users. Price index 0 is
    // "-не назначен-", which is stored as an empty PriceId.
    addUser->setProperty("currentIndex", 0);
    const QString offered = addUser->property("selectedValue").toString();
    QMetaObject::invokeMethod(addUser, "choose");
    QCOMPARE(findByName(form, "lstUsers")->property("count").toInt(), 3);
    findByName(form, "cbxPrice")->setProperty("currentIndex", 0);
    QCOMPARE(findByName(form, "cbxPrice")->property("currentText").toString(), QStringLiteral("-не назначен-"));
    save(form);
    QTRY_VERIFY(!form->isVisible());

    const QJsonObject record = stored("CashServers", "Id", "cs-01");
    QCOMPARE(record.value("Users").toArray().size(), 3);
    QVERIFY(record.value("Users").toArray().contains(offered));
    QCOMPARE(record.value("PriceId").toString(), QString());
    // The storage was not touched, so its id is stored as it was.
    QCOMPARE(record.value("Storage").toString(), QStringLiteral("fa7eefbc-90ff-5400-bc4f-f3acac02b504"));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCatalogScreens::fontSize_screensGrowWithTheFont_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<float>("fontSize");
    // Three screens at three sizes give 9 rows, tagged like "Contractors at 12 points".
    for (const char *key : {"Contractors", "WhDocuments", "CashDocuments"}) {
        for (float size : {9.0f, 12.0f, 16.0f})
            QTest::addRow("%s at %d points", key, int(size)) << QString::fromLatin1(key) << size;
    }
}

// A larger "FontSize" grows the toolbar, the tab's buttons and filters, the column titles and the
// rows with the text: every caption and title reads whole, nothing of the toolbars lies past the
// window's edge, and two lines of a cell keep to their row.
void TestCatalogScreens::fontSize_screensGrowWithTheFont()
{
    QFETCH(QString, key);
    QFETCH(float, fontSize);
    // Set before the screen opens, so the screen is built at this font size.
    m_helper->baseSize = fontSize;
    QObject *page = openScreen(key);
    QVERIFY(page);
    QTRY_VERIFY(rowsShown(page) > 0);
    QStringList problems = layoutProblems(item(QStringLiteral("toolbar")));
    problems << layoutProblems(item(QStringLiteral("statusBar")), false);
    problems << layoutProblems(qobject_cast<QQuickItem *>(findByName(page, QStringLiteral("filtersBar"))));
    // The titles read whole; the columns past the view's edge are reached by scrolling.
    problems << layoutProblems(qobject_cast<QQuickItem *>(findByName(page, QStringLiteral("header"))), false);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QObject *table = findByName(page, QStringLiteral("table"));
    // Row and line heights scale from 30 and 12 at 9 points. At 16 points, qRound(30 * 16 / 9.0) =
    // qRound(53.33) = 53 and qRound(12 * 16 / 9.0) = qRound(21.33) = 21.
    QCOMPARE(table->property("rowHeight").toInt(), qRound(30 * fontSize / 9.0));
    QCOMPARE(table->property("lineHeight").toInt(), qRound(12 * fontSize / 9.0));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/%1Font%2.png").arg(key).arg(int(fontSize))));
    // Every total of the journal's bar is in sight, "Итого" last of all (laid out by the grab).
    for (int column = 0; key == QLatin1String("CashDocuments") && column < 8; ++column) {
        auto *sum = qobject_cast<QQuickItem *>(findByName(page, QStringLiteral("txtTotalSum%1").arg(column)));
        QVERIFY(sum);
        const QRectF shown = sum->mapRectToScene(QRectF(0, 0, sum->width(), sum->height()));
        QVERIFY2(shown.right() <= m_window->width() && shown.bottom() <= m_window->height(),
            qPrintable(QStringLiteral("total %1 at %2,%3").arg(column).arg(shown.right()).arg(shown.bottom())));
    }
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCatalogScreens::export_tellsWhereTheFileWent_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");

    // Each screen and the file name its export is saved under in the Documents folder.
    QTest::newRow("users") << "Users"
                           << "Справочник пользователей.xlsx";
    QTest::newRow("sales groups") << "SalesGroup"
                                  << "Группы продаж.xlsx";
    QTest::newRow("discounts") << "Discount"
                               << "Дисконты.xlsx";
    QTest::newRow("contractors") << "Contractors"
                                 << "Контрагенты.xlsx";
    QTest::newRow("cash servers") << "CashServers"
                                  << "Настройки кассовых серверов.xlsx";
    QTest::newRow("warehouse documents") << "WhDocuments"
                                         << "Складские документы.xlsx";
}

// The spreadsheet button writes the table into the Documents folder, opens it and tells the operator
// the file's name and folder.
void TestCatalogScreens::export_tellsWhereTheFileWent()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    QTemporaryDir home;
    const QString documents = useTemporaryHome(home.path());
    QVERIFY(!documents.isEmpty());
    FileOpenRecorder opener;
    QObject *page = openScreen(key);
    QVERIFY(page);
    QTRY_VERIFY(rowsShown(page) > 0);

    // Checked right after the click with no waiting: on these screens the file is already written
    // when the click returns, unlike the journal, which shows its notice first.
    QMetaObject::invokeMethod(findByName(page, "btnXls"), "clicked");
    const QString path = documents + QLatin1Char('/') + file;
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
    QObject *told = nullptr;
    QTRY_VERIFY((told = findByName(page, "fmInfo")));
    // The text names the file and the folder, with native separators.
    QCOMPARE(told->property("text").toString(),
        QStringLiteral("Файл сохранен: %1\nПапка: %2").arg(file, QDir::toNativeSeparators(documents)));
    // Only the users row saves a screenshot of the message.
    if (key == QLatin1String("Users")) {
        const QImage shot = grabShown(qobject_cast<QQuickWindow *>(told));
        QVERIFY(shot.save(screenshotDir() + QStringLiteral("/catalog_exportSaved.png")));
    }
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestCatalogScreens::export_failureShownOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");

    QTest::newRow("users") << "Users"
                           << "Справочник пользователей.xlsx";
    QTest::newRow("warehouse documents") << "WhDocuments"
                                         << "Складские документы.xlsx";
}

void TestCatalogScreens::export_failureShownOnce()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    QTemporaryDir home;
    const QString documents = useTemporaryHome(home.path());
    QVERIFY(!documents.isEmpty());
    // A folder where the file should go: nothing can be saved there.
    const QString path = documents + QLatin1Char('/') + file;
    // A folder is made at the very path the file should take, so writing the file fails.
    QVERIFY(QDir().mkpath(path));
    FileOpenRecorder opener;
    QObject *page = openScreen(key);
    QVERIFY(page);
    QTRY_VERIFY(rowsShown(page) > 0);
    // Both warnings of the failed write must appear, or ignoreMessage fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("writeTableModelToXlsx error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exportExcel error:"));

    QMetaObject::invokeMethod(findByName(page, "btnXls"), "clicked");
    // The model's failure reaches the error form once, through its signal, and no file is opened.
    QCOMPARE(m_helper->errors.size(), 1);
    QVERIFY2(m_helper->errors.at(0).startsWith(QStringLiteral("Ошибка экспорта в Excel: ")),
        qPrintable(m_helper->errors.at(0)));
    QVERIFY2(m_helper->errors.at(0).contains(file), qPrintable(m_helper->errors.at(0)));
    QVERIFY(opener.opened.isEmpty());
    QVERIFY(!findByName(page, "fmInfo"));
    m_helper->errors.clear();
}

QTEST_MAIN(TestCatalogScreens)
#include "tst_catalogscreens.moc"
