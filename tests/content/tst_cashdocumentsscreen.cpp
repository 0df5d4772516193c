// The journal of cash documents in the main window with the program's own models, signed in to the
// demo server: the latest documents and one day, the filters, the totals and an opened document.
#include "FileOpenRecorder.h"
#include "ScreenModelsTestBase.h"
#include "TemporaryHome.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestCashDocumentsScreen : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void journal_latestDocumentsWithTotals();
    void journal_oneDayAndKinds();
    void journal_dayWithATwoDigitYearIsOfThisCentury();
    void journal_unreadableDateLoadsNothing_data();
    void journal_unreadableDateLoadsNothing();
    void journal_opensADocument();
    void journal_exportShowsItsNoticeFirst();

private:
    QObject *journal();
    QString totalText(QObject *page, int column) const;
    int findCount() const;
};

void TestCashDocumentsScreen::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestCashDocumentsScreen::init()
{
    initScreens();
}

void TestCashDocumentsScreen::cleanup()
{
    cleanupScreens();
}

// Opens the CashDocuments screen and returns it only once its model is ready, so a test's
// QVERIFY(page) also fails on a screen whose data did not load.
QObject *TestCashDocumentsScreen::journal()
{
    QObject *page = openScreen(QStringLiteral("CashDocuments"));
    return page && page->property("modelReady").toBool() ? page : nullptr;
}

// Joins the caption and the sum of one totals column with a space, e.g. "Строк (8)" and "156.57"
// give "Строк (8) 156.57".
QString TestCashDocumentsScreen::totalText(QObject *page, int column) const
{
    return findByName(page, QStringLiteral("txtTotalCaption%1").arg(column))->property("text").toString()
        + QLatin1Char(' ') + findByName(page, QStringLiteral("txtTotalSum%1").arg(column))->property("text").toString();
}

// Counts the recorded server requests whose Action is "find". Tests clear the records just before
// a load, so only that load's requests are counted.
int TestCashDocumentsScreen::findCount() const
{
    int count = 0;
    for (const QJsonObject &record : m_server->records()) {
        if (record.value("request").toObject().value("Action").toString() == QLatin1String("find"))
            ++count;
    }
    return count;
}

void TestCashDocumentsScreen::journal_latestDocumentsWithTotals()
{
    QObject *page = journal();
    QVERIFY(page);
    QCOMPARE(rowsShown(page), 8);
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(page, "table")->property("model").value<QObject *>());
    QVERIFY(model);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Тип"));
    // Newest first; the cash box is named as the cash-box list names it.
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("201"));
    QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("Касса 1, торговый зал"));

    // Column 0 counts every row, here all 8, while each of the other checked columns has its own
    // count and sum.
    QCOMPARE(totalText(page, 0), QStringLiteral("Строк (8) 156.57"));
    QCOMPARE(totalText(page, 1), QStringLiteral("Внесения (1) 100.00"));
    QCOMPARE(totalText(page, 5), QStringLiteral("Возвраты (1) -12.50"));
    QCOMPARE(totalText(page, 6), QStringLiteral("Продажи (4) 44.01"));
    QCOMPARE(totalText(page, 7), QStringLiteral("Итого (6) 31.51"));
    QCOMPARE(findByName(page, "txtLimitInfo")->property("text").toString(), QString());

    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/journal_tab.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCashDocumentsScreen::journal_exportShowsItsNoticeFirst()
{
    QTemporaryDir home;
    const QString documentsFolder = useTemporaryHome(home.path());
    QVERIFY(!documentsFolder.isEmpty());
    FileOpenRecorder opener;
    QObject *page = journal();
    QVERIFY(page);
    // The calendar's button carries the emoji presentation selector, as the other screens' do.
    QCOMPARE(findByName(page, "btnCalendar")->property("text").toString(), QStringLiteral("\U0001F5D3\uFE0F"));

    const QString file = documentsFolder + QStringLiteral("/Кассовые документы.xlsx");
    QMetaObject::invokeMethod(findByName(page, "btnXls"), "clicked");
    // The notice is up before the export holds the screen, and the file is not written yet.
    QObject *notice = findByName(page, "fmExportTip");
    QVERIFY(notice);
    QVERIFY(notice->property("visible").toBool());
    // The file does not exist yet at this point, so the export has not run within the click; only
    // the notice has been put up.
    QVERIFY(!QFile::exists(file));
    QTRY_VERIFY(notice->property("opened").toBool());
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/journal_export_notice.png")));

    // The export then writes the file, hides the notice and opens the file once, which opener
    // records as a single URL.
    QTRY_VERIFY(QFile::exists(file));
    QTRY_VERIFY(!notice->property("visible").toBool());
    QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    // The operator is told the file's name and folder.
    QObject *told = nullptr;
    QTRY_VERIFY((told = findByName(page, "fmInfo")));
    // The folder is given with native separators.
    QCOMPARE(told->property("text").toString(),
        QStringLiteral("Файл сохранен: Кассовые документы.xlsx\nПапка: %1")
            .arg(QDir::toNativeSeparators(documentsFolder)));
    QVERIFY(grabShown(qobject_cast<QQuickWindow *>(told))
                .save(screenshotDir() + QStringLiteral("/journal_export_saved.png")));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestCashDocumentsScreen::journal_oneDayAndKinds()
{
    QObject *page = journal();
    QVERIFY(page);
    // One day by its date: 6 March 2024 holds one document.
    QVERIFY(findByName(page, "edtDateField")->setProperty("text", "06.03.2024"));
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(page), 1);

    QVERIFY(findByName(page, "edtDateField")->setProperty("text", "05.03.2024"));
    // With only the sale and return kinds selected, 5 March 2024 shows 4 rows totalling 25.06.
    findByName(page, "cbxKinds")
        ->setProperty("prpMapSelectedValues", QVariantMap {{"OPR_SALE", true}, {"OPR_RTRN", true}});
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(page), 4);
    QCOMPARE(totalText(page, 7), QStringLiteral("Итого (4) 25.06"));
}

void TestCashDocumentsScreen::journal_dayWithATwoDigitYearIsOfThisCentury()
{
    QObject *page = journal();
    QVERIFY(page);
    QVERIFY(findByName(page, "edtDateField")->setProperty("text", "06.03.2024"));
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    const QString sixthOfMarch = totalText(page, 0);
    // An empty date loads different totals, so the final match proves the short date was read and
    // not left over from the first load.
    QVERIFY(findByName(page, "edtDateField")->setProperty("text", QString()));
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QVERIFY(totalText(page, 0) != sixthOfMarch);

    // "6.3.24" has a one-digit day and month and a two-digit year; black marks it accepted, and it
    // loads the same single row as 06.03.2024.
    QVERIFY(findByName(page, "edtDateField")->setProperty("text", "6.3.24"));
    QCOMPARE(findByName(page, "edtDateField")->property("color").value<QColor>(), QColor("black"));
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(rowsShown(page), 1);
    QCOMPARE(totalText(page, 0), sixthOfMarch);
}

void TestCashDocumentsScreen::journal_unreadableDateLoadsNothing_data()
{
    QTest::addColumn<QString>("date");
    // Each date is refused: 31 February does not exist, year 0024 must not be taken as 1924, and
    // 1924 and 2204 are also refused.
    QTest::newRow("a day that does not exist") << "31.02.2024";
    QTest::newRow("year 0024, no slip into 10 April 1924") << "10.04.0024";
    QTest::newRow("a year of the last century") << "10.04.1924";
    QTest::newRow("a year two centuries ahead") << "10.04.2204";
}

void TestCashDocumentsScreen::journal_unreadableDateLoadsNothing()
{
    QFETCH(QString, date);
    QObject *page = journal();
    QVERIFY(page);
    const int rows = rowsShown(page);
    QVERIFY(findByName(page, "edtDateField")->setProperty("text", date));
    QCOMPARE(findByName(page, "edtDateField")->property("color").value<QColor>(), QColor("red"));
    // Records are cleared just before the load, so findCount sees only what this refused date
    // sent, which must be nothing; the rows already shown stay.
    m_server->clearRecords();
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    QCOMPARE(findCount(), 0);
    QCOMPARE(rowsShown(page), rows);
    if (date == QLatin1String("10.04.0024"))
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/journal_year0024.png")));
}

void TestCashDocumentsScreen::journal_opensADocument()
{
    QObject *page = journal();
    QVERIFY(page);
    auto *model = qobject_cast<QAbstractItemModel *>(findByName(page, "table")->property("model").value<QObject *>());
    int refund = -1;
    // Looks for the row whose number in column 2 is 104; the last match wins, and -1 means there
    // is none.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 2).data().toString() == QLatin1String("104"))
            refund = row;
    }
    QVERIFY(refund >= 0);
    QMetaObject::invokeMethod(page, "showSelectedDocument", Q_ARG(QVariant, refund));
    QObject *report = nullptr;
    QTRY_VERIFY((report = findByName(page, "fmReport")));
    QCOMPARE(report->property("title").toString(), QStringLiteral("Просмотр документа Возврат104"));
    // The content holds markup, checked by the presence of "<".
    QVERIFY(report->property("content").toString().contains(QStringLiteral("<")));
    // Closed, the view goes: views kept would pile up over a session and all be taken apart at its end.
    const QPointer<QObject> shown(report);
    QMetaObject::invokeMethod(report, "close");
    QTRY_VERIFY(!shown);
    QMetaObject::invokeMethod(page, "showSelectedDocument", Q_ARG(QVariant, refund));
    // Opening again yields exactly one fmReport child, not a second one beside a kept view.
    QTRY_COMPARE(page->findChildren<QQuickWindow *>("fmReport").size(), 1);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

QTEST_MAIN(TestCashDocumentsScreen)
#include "tst_cashdocumentsscreen.moc"
