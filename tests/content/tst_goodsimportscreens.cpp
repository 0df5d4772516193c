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

#include <functional>
#include <tuple>

/** Runs its work each time a signal connected to run() comes, in that signal's turn. */
class OnSignal : public QObject
{
    Q_OBJECT
public:
    explicit OnSignal(std::function<void()> work)
        : m_work(std::move(work))
    {
    }
public slots:
    void run() { m_work(); }

private:
    std::function<void()> m_work;
};

/** The goods tab's imports of goods lists, its exports and price tags, and their file dialogs. */
class TestGoodsImportScreens : public GoodsScreensTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpSuite(); }
    void init() { setUpTest(false); }
    void cleanup() { tearDownTest(); }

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
    void import_keysBeforeTheFolderIsListedActOnItsRows_data();
    void import_keysBeforeTheFolderIsListedActOnItsRows();
    void toolbar_tooltipFollowsTheFontAndGoesOnPress();
    void fileDialogs_holdTheWindowAndTakeTheKeys_data();
    void fileDialogs_holdTheWindowAndTakeTheKeys();
    void export_typedNameSavedByEnter();
    void priceTags_ofTheMarkedGoods();
    void export_jsonOfTheMarkedGoodsAndTheScaleSummary();

private:
    QQuickWindow *importAndAnswer(QObject *page, const QString &list);
};

/**
 * Reads list as the import does once its file is chosen and closes the question it asks: the import's dialog then
 * starts in the list's folder. The question, or null when it never came.
 */
QQuickWindow *TestGoodsImportScreens::importAndAnswer(QObject *page, const QString &list)
{
    QMetaObject::invokeMethod(page, "importFile", Q_ARG(QVariant, list));
    auto *question = qobject_cast<QQuickWindow *>(findByName(page, "fmImportQuestion"));
    if (!question || !QTest::qWaitFor([question] { return question->isVisible(); }, TestWaits::limitMs()))
        return nullptr;
    question->close();
    return question;
}

void TestGoodsImportScreens::import_readsThenSavesAfterTheQuestion()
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

void TestGoodsImportScreens::import_codeMetOnlyThroughLeadingZerosIsToldInTheQuestionAndTheReport()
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

void TestGoodsImportScreens::import_valueSavedWhileTheQuestionWaitedIsKeptAndShown()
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

void TestGoodsImportScreens::import_rejectedLinesShownAndNothingSaved_data()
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

void TestGoodsImportScreens::import_rejectedLinesShownAndNothingSaved()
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

void TestGoodsImportScreens::import_fileInDoubtShowsBothReadingsAndTakesTheOneChosen_data()
{
    // The button pressed in the choice; empty: the choice is cancelled.
    QTest::addColumn<QString>("button");
    // The name saved; empty: nothing is read nor saved.
    QTest::addColumn<QString>("saved");
    QTest::newRow("read as UTF-8") << "btnUtf8" << QStringLiteral("Vitamin Ŗ400 caps");
    QTest::newRow("read as windows-1251") << "btnWindows1251" << QStringLiteral("Vitamin Е–400 caps");
    QTest::newRow("cancelled") << "btnCancel" << QString();
}

void TestGoodsImportScreens::import_fileInDoubtShowsBothReadingsAndTakesTheOneChosen()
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

void TestGoodsImportScreens::import_goodsNotReadStopsWithTheLoadError()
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
void TestGoodsImportScreens::import_linesRefusedAtTheSaveAllInTheReport()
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

void TestGoodsImportScreens::import_dialogStartsInTheLastFolderTaken()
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
void TestGoodsImportScreens::import_dialogTakesEnterOnEveryOpening()
{
    QObject *page = goodsPage();
    QVERIFY(page);
    QObject *dialog = findByName(page, "fdImport");
    QVERIFY(dialog);
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath("price.csv"), "4810000000017;Молоко 3,2% 1 л;2.49\n");
    QVERIFY(!list.isEmpty());
    QQuickWindow *question = importAndAnswer(page, list);
    QVERIFY(question);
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

void TestGoodsImportScreens::import_keysBeforeTheFolderIsListedActOnItsRows_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("newItems");
    // Typed as the folder's rows come, before the list has laid them out; else as the dialog opens.
    QTest::addColumn<bool>("asTheRowsCome");
    for (const bool withRows : {false, true}) {
        const QString when = withRows ? QStringLiteral(", as the rows come") : QString();
        QTest::newRow(qPrintable("Enter" + when)) << QList<int> {Qt::Key_Return} << 1 << withRows;
        QTest::newRow(qPrintable("Down, Enter" + when)) << QList<int> {Qt::Key_Down, Qt::Key_Return} << 2 << withRows;
        QTest::newRow(qPrintable("Down, Up, Enter" + when))
            << QList<int> {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << 1 << withRows;
        QTest::newRow(qPrintable("Down, Down, Enter: the list ends at its second file" + when))
            << QList<int> {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 2 << withRows;
    }
}

// Keys typed as the import's dialog opens, before it has listed its folder, act on its rows once they are there, in
// order, from the first: never on no rows, nor on a list of another folder. Keys that come with the rows, before the
// list has put the keyboard on the first of them, act from the first row too.
void TestGoodsImportScreens::import_keysBeforeTheFolderIsListedActOnItsRows()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, newItems);
    QFETCH(bool, asTheRowsCome);
    QObject *page = goodsPage();
    QVERIFY(page);
    QObject *dialog = findByName(page, "fdImport");
    QVERIFY(dialog);
    // Two lists the catalog does not hold: one new goods item in the first, two in the second. The dialog opens in
    // their folder, where the last list was taken from.
    QTemporaryDir dir;
    const QString first = writeList(dir.filePath("1.csv"), "4609900000019;Кефир 1%;1.19\n");
    QVERIFY(!first.isEmpty());
    QVERIFY(
        !writeList(dir.filePath("2.csv"), "4609900000026;Ряженка 4%;1.29\n4609900000033;Творог 5%;2.39\n").isEmpty());
    QQuickWindow *question = importAndAnswer(page, first);
    QVERIFY(question);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The keys come in the same turn as the dialog's first opening: its list has no rows of that folder yet.
    QMetaObject::invokeMethod(page, "chooseImportFile");
    if (asTheRowsCome) {
        // Or in the turn that brings the folder's rows, as the keys a busy machine hands over together with them.
        auto *files = qobject_cast<QQuickItem *>(findByName(m_window, "fileDialogListView"));
        QVERIFY(files);
        QObject *model = files->property("model").value<QObject *>();
        QVERIFY(model);
        bool typed = false;
        const QUrl folder = QUrl::fromLocalFile(dir.path());
        OnSignal rows([&] {
            if (typed || model->property("count").toInt() != 2 || model->property("folder").toUrl() != folder)
                return;
            typed = true;
            for (const int key : keys)
                press(key);
        });
        QVERIFY(connect(model, SIGNAL(statusChanged()), &rows, SLOT(run())));
        QTRY_VERIFY(typed);
    } else {
        for (const int key : keys)
            press(key);
    }
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(question->property("text").toString(),
        QStringLiteral("Произвести импорт %1 новых позиций товаров?").arg(newItems));
    QVERIFY(!dialog->property("visible").toBool());
    question->close();
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestGoodsImportScreens::toolbar_tooltipFollowsTheFontAndGoesOnPress()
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

void TestGoodsImportScreens::fileDialogs_holdTheWindowAndTakeTheKeys_data()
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
void TestGoodsImportScreens::fileDialogs_holdTheWindowAndTakeTheKeys()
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
void TestGoodsImportScreens::export_typedNameSavedByEnter()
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

void TestGoodsImportScreens::priceTags_ofTheMarkedGoods()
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

void TestGoodsImportScreens::export_jsonOfTheMarkedGoodsAndTheScaleSummary()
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

QTEST_MAIN(TestGoodsImportScreens)
#include "tst_goodsimportscreens.moc"
