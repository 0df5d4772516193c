// The warehouse documents journal and the document form with the program's own models against the
// demo server: every kind of document made line by line, saved, opened again and deleted; the
// income prices it records; the rules that keep a document from being saved half made.
#include "FileOpenRecorder.h"
#include "ScreenModelsTestBase.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include "ModelCheckLines.h"
#include "ModelWhDocuments.h"
#include "User.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

class TestWhDocumentsScreen : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void journal_showsTheDocumentsOfTheServer();
    void form_eachKindMadeSavedReopenedAndDeleted_data();
    void form_eachKindMadeSavedReopenedAndDeleted();
    void form_noDateNoSave_data();
    void form_noDateNoSave();
    void form_failedSaveKeepsTheWholeDocument();
    void setPrice_fromAnIncomeThenRecalculatedAndRegistered();

protected:
    QObject *journal();
    QQuickWindow *create(QObject *page, const QString &docType);
    QQuickWindow *lineForm(QQuickWindow *form) const;
    /** Adds a line by barcode through the line form; the numbers typed where the kind shows them. */
    void addLine(QQuickWindow *form, const QString &barcode, const QString &price, const QString &quantity);
    QString text(QObject *root, const QString &name) const;
    int rowOfNumber(const QString &number) const;
    ModelWhDocuments *documents() const { return m_models->whDocuments(); }
    ModelCheckLines *lines() const { return m_models->checkLines(); }
};

void TestWhDocumentsScreen::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestWhDocumentsScreen::init()
{
    initScreens(true);
    // The program answers with the user signed in; here that is the administrator.
    QObject::connect(documents(), &ModelWhDocuments::sgnGetCurrentUser, documents(),
        [] { return Vorel::User(QJsonObject {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}, {"Roles", 1}}); });
}

void TestWhDocumentsScreen::cleanup()
{
    cleanupScreens();
}

QObject *TestWhDocumentsScreen::journal()
{
    QObject *page = openScreen(QStringLiteral("WhDocuments"));
    return page && page->property("modelReady").toBool() ? page : nullptr;
}

QQuickWindow *TestWhDocumentsScreen::create(QObject *page, const QString &docType)
{
    QMetaObject::invokeMethod(page, "createDocument", Q_ARG(QVariant, docType), Q_ARG(QVariant, QVariant()));
    QQuickWindow *form = editForm(page);
    return form && QTest::qWaitForWindowExposed(form) ? form : nullptr;
}

QQuickWindow *TestWhDocumentsScreen::lineForm(QQuickWindow *form) const
{
    return qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmLine")));
}

void TestWhDocumentsScreen::addLine(
    QQuickWindow *form, const QString &barcode, const QString &price, const QString &quantity)
{
    QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
    QQuickWindow *line = lineForm(form);
    QVERIFY(line && QTest::qWaitForWindowExposed(line));
    findByName(line, "edtBarcode")->setProperty("text", barcode);
    QVERIFY2(!text(line, "edtNameField").isEmpty(), qPrintable(barcode));
    if (!price.isEmpty())
        findByName(line, "edtPriceField")->setProperty("text", price);
    if (!quantity.isEmpty())
        findByName(line, "edtQuantityField")->setProperty("text", quantity);
    save(line);
    QTRY_VERIFY(!line->isVisible());
}

QString TestWhDocumentsScreen::text(QObject *root, const QString &name) const
{
    QObject *field = findByName(root, name);
    return field ? field->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

int TestWhDocumentsScreen::rowOfNumber(const QString &number) const
{
    for (int row = 0; row < documents()->getRowsCount(); ++row) {
        const auto document = documents()->getItemByIdx(row).value<Vorel::WhDocument>();
        if (documents()->getWhDocumentParam(document, "Number").toString() == number)
            return row;
    }
    return -1;
}

void TestWhDocumentsScreen::journal_showsTheDocumentsOfTheServer()
{
    QObject *page = journal();
    QVERIFY(page);
    QCOMPARE(rowsShown(page), 7);
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(page, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    const int move = rowOfNumber("16");
    QCOMPARE(model->index(move, 2).data().toString(), QStringLiteral("Перемещение"));
    QVERIFY2(model->index(move, 5).data().toString().contains(QStringLiteral(" => ")),
        qPrintable(model->index(move, 5).data().toString()));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/whdocuments_tab.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestWhDocumentsScreen::form_eachKindMadeSavedReopenedAndDeleted_data()
{
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("incomePrices");

    QTest::newRow("income at a price of 4 decimals") << "Income" << "1.2345" << "10" << true;
    QTest::newRow("posting") << "Posting" << "2.5" << "2" << true;
    QTest::newRow("move between two places") << "Move" << "" << "3" << false;
    QTest::newRow("write-off") << "Writeoff" << "" << "1,5" << false;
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
    const QString number = QStringLiteral("T-") + docType;
    findByName(form, "edtNumber")->setProperty("text", number);
    addLine(form, QStringLiteral("4810000000017"), price, quantity);
    QCOMPARE(lines()->rowCount(), 1);
    const QString total = text(form, "txtTotal");
    QCOMPARE(text(form, "txtCount"), QStringLiteral("1"));
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_%1.png").arg(docType.toLower())));
    save(form);
    QTRY_VERIFY(!form->isVisible());

    const QJsonObject stored = this->stored("WhDocuments", "Number", number);
    QVERIFY(!stored.isEmpty());
    QCOMPARE(stored.value("Type").toString(), docType);
    QCOMPARE(QString::number(stored.value("TotalSum").toDouble(), 'f', 2), total);
    QCOMPARE(stored.value("Lines").toArray().size(), 1);
    QCOMPARE(stored.value("Author").toObject().value("Id").toString(), QStringLiteral("admin"));
    QVERIFY(!stored.value("Storage").toObject().value("Id").toString().isEmpty());
    QCOMPARE(stored.value("StorageSrc").toObject().value("Id").toString().isEmpty(), docType != "Move");
    QCOMPARE(stored.value("Contractor").toObject().value("Id").toString().isEmpty(), docType != "Income");
    QCOMPARE(stored.contains("PeriodicElements"), incomePrices);
    if (incomePrices) {
        const double linePrice = stored.value("Lines").toArray().at(0).toObject().value("Price").toDouble();
        QCOMPARE(linePrice, price.toDouble());
        // The goods catalog's income-price lookup sees the price of the document just saved.
        QCOMPARE(m_dao->getPeriodicElements(QStringLiteral("0e483b0c-3b06-5c54-bf00-0d4fe603d3bf"),
                     QStringLiteral("Goods.IncPrice"), QDateTime::currentDateTime().addSecs(60)),
            price.toDouble());
    }

    // Opened again from the journal it shows what was saved.
    const int row = rowOfNumber(number);
    QVERIFY(row >= 0);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(text(form, "edtNumberField"), number);
    QCOMPARE(text(form, "txtTotal"), total);
    QCOMPARE(lines()->rowCount(), 1);
    form->close();

    QMetaObject::invokeMethod(page, "deleteDocument", Q_ARG(QVariant, row));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmDeleteQuestion"));
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Вы уверены, что хотите удалить складской документ \"%1\" ?").arg(number));
    QMetaObject::invokeMethod(question, "dialogResultYes");
    QCOMPARE(rowOfNumber(number), -1);
    QVERIFY(this->stored("WhDocuments", "Number", number).value("Deleted").toBool());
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
    QTest::newRow("a day that does not exist") << "31.02.2024 10:00:00" << false << true;
    QTest::newRow("a date without its time") << "05.03.2024" << false << true;
}

void TestWhDocumentsScreen::form_noDateNoSave()
{
    QFETCH(QString, date);
    QFETCH(bool, canSave);
    QFETCH(bool, red);
    QObject *page = journal();
    QVERIFY(page);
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
    addLine(form, QStringLiteral("4810000000055"), QStringLiteral("1.1"), QStringLiteral("3"));

    m_server->stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    save(form);
    QVERIFY(!m_helper->errors.isEmpty());
    QVERIFY2(m_helper->errors.first().startsWith("Ошибка сохранения данных "), qPrintable(m_helper->errors.first()));
    QVERIFY(form->isVisible());
    QCOMPARE(text(form, "edtNumberField"), QStringLiteral("T-kept"));
    QCOMPARE(lines()->rowCount(), 2);
    QCOMPARE(text(form, "txtTotal"), QStringLiteral("8.30"));

    QVERIFY(m_server->start({"--quiet", "--kind", "retail"}));
    QVERIFY(m_storage->connectToServer(m_server->address()));
    QCOMPARE(m_storage->auth("admin", "admin123").failed, 0);
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject stored = this->stored("WhDocuments", "Number", "T-kept");
    QCOMPARE(stored.value("Lines").toArray().size(), 2);
    QCOMPARE(stored.value("TotalSum").toDouble(), 8.3);
}

void TestWhDocumentsScreen::setPrice_fromAnIncomeThenRecalculatedAndRegistered()
{
    QTemporaryDir home;
    const QString documentsFolder = useTemporaryHome(home.path());
    QVERIFY(!documentsFolder.isEmpty());
    FileOpenRecorder opener;

    QObject *page = journal();
    QVERIFY(page);
    QObject *table = findByName(page, "table");
    const int income = rowOfNumber("15");
    QVERIFY(income >= 0);
    const QString incomeId
        = documents()->getWhDocumentParam(documents()->getItemByIdx(income).value<Vorel::WhDocument>(), "Id").toString();
    table->setProperty("selectedRow", income);
    QMetaObject::invokeMethod(page, "createSetPrice");
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmFromCurrent"));
    QTRY_VERIFY(question->isVisible());
    QMetaObject::invokeMethod(question, "dialogResultYes");
    QQuickWindow *form = editForm(page);
    QVERIFY(QTest::qWaitForWindowExposed(form));

    // The income document's goods, no quantities, no total; the set-price columns.
    QCOMPARE(form->title(), QStringLiteral("Создание документа 'Установка цен'"));
    QCOMPARE(text(form, "edtNumberField"), QStringLiteral("Связан 15"));
    QCOMPARE(lines()->rowCount(), 2);
    QCOMPARE(lines()->columnCount(), 5);
    QCOMPARE(lines()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Цена розн."));
    QVERIFY(!qobject_cast<QQuickItem *>(findByName(form, "txtTotal"))->isVisible());
    QVERIFY(qobject_cast<QQuickItem *>(findByName(form, "btnRecalcPrices"))->isVisible());
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/whdocument_setprice.png")));
    save(form);
    QTRY_VERIFY(!form->isVisible());
    const QJsonObject stored = this->stored("WhDocuments", "Number", "Связан 15");
    QCOMPARE(stored.value("ReferalId").toString(), incomeId);
    QCOMPARE(stored.value("Lines").toArray().at(0).toObject().value("Quantity").toDouble(), 0.0);

    // Opened again it has the income prices as initial prices, and the retail prices follow the mark-ups.
    const int setPrice = rowOfNumber("Связан 15");
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, setPrice));
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QJsonArray incomeLines = this->stored("WhDocuments", "Id", incomeId).value("Lines").toArray();
    QCOMPARE(lines()->index(0, 4).data().toString(),
        QString::number(incomeLines.at(0).toObject().value("Price").toDouble(), 'f', 2));
    QMetaObject::invokeMethod(form, "recalcPrices");
    QObject *info = nullptr;
    QTRY_VERIFY((info = findByName(form, "fmInfo")));
    QCOMPARE(info->property("text").toString(), QStringLiteral("Перерасчет цен произведен."));
    const QString retailPrice = lines()->index(0, 3).data().toString();
    save(form);
    QTRY_VERIFY(!form->isVisible());

    // The register of the set-price document.
    table->setProperty("selectedRow", rowOfNumber("Связан 15"));
    QMetaObject::invokeMethod(page, "makeRegister");
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    const QString file = documentsFolder + QStringLiteral("/Реестр розничных цен.xlsx");
    QVERIFY(QFile::exists(file));
    QCOMPARE(opener.opened.size(), 1);
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    QCOMPARE(sheet.cells.value("H1").value, QStringLiteral("Цена розничная"));
    QCOMPARE(sheet.cells.value("H2").value, retailPrice);

    // Another kind of document gives no register, only the reason.
    table->setProperty("selectedRow", income);
    QMetaObject::invokeMethod(page, "makeRegister");
    QCOMPARE(m_helper->errors.value(0), QStringLiteral("Необходимо указать документ типа \"Установка цен\""));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

QTEST_MAIN(TestWhDocumentsScreen)
#include "tst_whdocumentsscreen.moc"
