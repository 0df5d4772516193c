/*
 * Tests the warehouse document journal model against demo servers running three sets of fixtures:
 * a hand-made journal, generated documents at the row limits, and the default sample, which takes
 * every save. initTestCase points the home folder at a temporary one so Excel exports land in a
 * known documents folder, writes the limit fixtures and starts the three servers. init clears the
 * request records of the journal and sample servers so tests see only their own requests. Kind
 * captions come from connecting sgnGetDescriptionByDocType to ModelMetadataWhDocumentsTypes, and
 * the author of a save from sgnGetCurrentUser. The tests cover the cells as shown, the find
 * request built from the filters, row-limit notices, fields by name, income prices sent with
 * saves, and the Excel reports.
 */
#include "ModelWhDocuments.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ModelMetadataWhDocumentsTypes.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

/** The hand-made journal of 10 to 12 April 2024: every kind of document, one deleted (see the file). */
QString journalFixtures()
{
    // VR_TEST_DATA_DIR is joined to the sub-folder as one string literal at compile time.
    return QStringLiteral(VR_TEST_DATA_DIR "/whjournal");
}

/** Income and set-price documents made for the retail-price register, with goods of their own. */
QString registerFixtures()
{
    return QStringLiteral(VR_TEST_DATA_DIR "/priceregister");
}

// Ids of goods, storage places and contractors in the fixtures, used as filter keys and as
// expected field values.
const QString kMilkId = QStringLiteral("0e483b0c-3b06-5c54-bf00-0d4fe603d3bf");
const QString kKefirId = QStringLiteral("e080fe8d-1169-5b06-bb96-92ebe4743f03");
const QString kMainStoreId = QStringLiteral("4919f6af-e768-5b80-aa4d-91b1686e4b8e");
const QString kShopFloorId = QStringLiteral("fa7eefbc-90ff-5400-bc4f-f3acac02b504");
const QString kStoreTwoId = QStringLiteral("02158ceb-b933-5ab1-8e68-afc7fdc4d251");
const QString kDairyId = QStringLiteral("113dcf13-0780-58aa-b9b6-f595fe4f266e");
const QString kIvanovId = QStringLiteral("e47848a6-0f6b-596d-b8a5-79ade281586c");
// Documents of the sample data.
const QString kSampleIncomeId = QStringLiteral("da6d582e-196a-5bf5-8414-235601525f14");
const QString kSampleMoveId = QStringLiteral("0b2b3171-8a55-525d-8b18-b3b92fe89f63");
const QString kSampleWriteoffId = QStringLiteral("ee06274b-5c92-580a-abe8-1bd8ef1f1945");
const QString kSampleSetpriceId = QStringLiteral("1a6ba6fd-bbe7-5d6e-8eb3-cfa5542f7e3c");

// Midnight of 31 December 1899, the value an empty date field gives; the model treats it as no
// date filter.
QDateTime unsetDate()
{
    return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
}

// Midnight of a day in 2024.
QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2024, month, dayOfMonth), QTime(0, 0));
}

/** The Number column, top to bottom. */
QStringList numbers(const QAbstractItemModel &model)
{
    // Column 1 of the journal is the document number.
    return columnCells(model, 1);
}

void answerKindCaptions(ModelWhDocuments &model, ModelMetadataWhDocumentsTypes &kinds)
{
    // The model asks for a caption by emitting sgnGetDescriptionByDocType, and the slot's return
    // value is the answer; without this connection the Type column stays empty.
    QObject::connect(&model, &ModelWhDocuments::sgnGetDescriptionByDocType, &kinds,
        &ModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType);
}

Vorel::User storekeeper()
{
    // The Password field is there so tests can check it never reaches the stored record.
    return Vorel::User(
        QJsonObject {{"Id", "starshiy"}, {"Name", "Ковалёва Наталья Николаевна"}, {"Password", "digest-of-starshiy"}});
}

Vorel::CheckLine line(const QString &goodsId, const QString &name, double quantity, double price)
{
    // The parameter order is id, name, quantity, price, unlike the pre-check tests' helper; the
    // goods carry no barcode.
    return Vorel::CheckLine(Vorel::Goods(QJsonObject {{"Id", goodsId}, {"Name", name}, {"Price", price}}), quantity);
}

/** The record of the last save the server received. */
QJsonObject lastSaved(const DemoServer &server)
{
    // The record sent with the last request sits under its Data key.
    return server.lastRequest().value("Data").toObject();
}

/**
 * A journal at the row limits: 500 documents on 1 May 2024 and 120 on 2 May. Of every five, the
 * first two are write-offs, the others income documents.
 */
QJsonArray limitDocuments()
{
    // Numbers read like "0501-042": month and day, then the index padded to three digits.
    QJsonArray documents;
    // On 1 May the 500 documents lie 120 s apart, the last at 16:38; on 2 May the 120 lie 60 s
    // apart, so every document falls inside its own day.
    const auto add = [&documents](const QDate &date, int count, int secondsApart) {
        for (int i = 0; i < count; ++i) {
            const QString number = date.toString("MMdd") + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0'));
            documents.append(QJsonObject {
                {"Id", "limit-" + number},
                {"Deleted", false},
                {"Type", i % 5 < 2 ? "Writeoff" : "Income"},
                {"Number", number},
                {"Position",
                    QDateTime(date, QTime(0, 0)).addSecs(qint64(i) * secondsApart).toString("yyyy-MM-ddThh:mm:ss.zzz")},
                {"TotalSum", 1.0},
                {"Author", QJsonObject {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}}},
                {"Lines", QJsonArray()},
            });
        }
    };
    add(QDate(2024, 5, 1), 500, 120);
    add(QDate(2024, 5, 2), 120, 60);
    return documents;
}

} // namespace

class TestModelWhDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columnLooks_asTheTableDrawsThem();
    void data_cellsOfEachKind_data();
    void data_cellsOfEachKind();
    void data_unansweredKindLeavesTheTypeEmpty();

    void loadData_dayOrLatest_data();
    void loadData_dayOrLatest();
    void loadData_filtersAndRowsSum_data();
    void loadData_filtersAndRowsSum();
    void loadData_rowLimitNotice_data();
    void loadData_rowLimitNotice();
    void loadData_failureShowsDaoError();
    void resetFilters_everyDocumentAgain();
    void logLines_filtersAndDump();

    void getWhDocumentParam_fieldsByName_data();
    void getWhDocumentParam_fieldsByName();
    void setters_changeTheFormsRecordOnly();
    void getEmpty_freshDocumentOfTheKind();
    void getLinesGoodsIds_inLineOrderWithRepeats();
    void findNext_searchesTheLinesGoods_data();
    void findNext_searchesTheLinesGoods();
    void outsideRows_nothingSentNothingRead_data();
    void outsideRows_nothingSentNothingRead();

    void saveItem_incomePricesFollowTheKind_data();
    void saveItem_incomePricesFollowTheKind();
    void saveItem_incomePriceReachesGoodsCatalog();
    void saveAndDelete_failuresGiveServerReason();

    void exportExcel_writesJournalAsShown();
    void generateReportSalesExcel_opensFileOrShowsError();
    void getRegisterRefusal_onlyASetPriceDocumentMadeFromAnIncome_data();
    void getRegisterRefusal_onlyASetPriceDocumentMadeFromAnIncome();

private:
    // The temporary home; m_documents is the documents folder inside it that useTemporaryHome
    // returns.
    QTemporaryDir m_home;
    QString m_documents;
    // The generated fixtures live here, so the folder must stay as long as m_limits reads from it.
    QTemporaryDir m_limitFixtures;
    std::unique_ptr<ServerSession> m_journal;
    std::unique_ptr<ServerSession> m_limits;
    std::unique_ptr<ServerSession> m_sample;
};

void TestModelWhDocuments::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());

    QVERIFY(m_limitFixtures.isValid());
    QVERIFY(writeFixture(m_limitFixtures.path(), "WhDocuments", limitDocuments()));

    // The journal and limit servers are only read; saves go to the sample server.
    m_journal = std::make_unique<ServerSession>();
    // The journal server serves the hand-made fixtures folder.
    QVERIFY2(m_journal->start({"--fixtures", journalFixtures()}), qPrintable(m_journal->error));
    m_limits = std::make_unique<ServerSession>();
    QVERIFY2(m_limits->start({"--fixtures", m_limitFixtures.path()}), qPrintable(m_limits->error));
    m_sample = std::make_unique<ServerSession>();
    // Without options the server serves the default sample data.
    QVERIFY2(m_sample->start(), qPrintable(m_sample->error));
}

void TestModelWhDocuments::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    // The limit server's records are not cleared, and no test counts its requests.
    m_journal->server.clearRecords();
    m_sample->server.clearRecords();
}

void TestModelWhDocuments::columnLooks_asTheTableDrawsThem()
{
    // With no DAO, column looks need no server and no loaded rows.
    ModelWhDocuments model(nullptr);
    QList<int> widths;
    QList<int> aligns;
    QList<bool> bolds;
    QStringList colours;
    for (int column = 0; column < 7; ++column) {
        widths << model.getColWidth(column);
        aligns << model.getAlignOfColumn(column).toInt();
        bolds << model.getBoldOfColumn(column, 0);
        colours << model.getColorOfColumn(column, 0).value<QColor>().name();
    }
    QCOMPARE(widths, (QList<int> {140, 100, 110, 80, 130, 250, 250}));
    // As Qt alignment flags, 132 is AlignHCenter|AlignVCenter, 1 is AlignLeft and 2 is AlignRight.
    QCOMPARE(aligns, (QList<int> {132, 1, 132, 2, 1, 1, 1}));
    QCOMPARE(bolds, (QList<bool> {false, false, false, true, false, false, false}));
    QCOMPARE(colours, (QStringList {"#000000", "#065d6f", "#000000", "#065d6f", "#000000", "#000000", "#000000"}));
}

void TestModelWhDocuments::data_cellsOfEachKind_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("cells");
    // An income document has no source, so the places cell starts with " => "; its contractor
    // fills the last column.
    QTest::newRow("an income document shows its place as the destination and its supplier")
        << "101"
        << QStringList {"10.04.2024 09:00:00", "101", "Поступление", "164.10", "Петрова Анна Викторовна",
               " => Основной склад", "ООО «Молочный край»"};
    QTest::newRow("a move shows source and destination")
        << "102"
        << QStringList {"10.04.2024 12:00:00", "102", "Перемещение", "49.80", "Ковалёва Наталья Николаевна",
               "Основной склад => Торговый зал", ""};
    // A sum of zero, like a negative sum, shows as "--"; numbers are text, so "015" and "15" are
    // different documents.
    QTest::newRow("a sum of 0 shows as --") << "015"
                                            << QStringList {"10.04.2024 18:30:00", "015", "Списание", "--",
                                                   "Ковалёва Наталья Николаевна", " => Торговый зал", ""};
    QTest::newRow("a negative sum shows as --")
        << "104"
        << QStringList {"11.04.2024 15:00:00", "104", "Списание", "--", "Сидоров Игорь Павлович", " => Склад №2", ""};
    QTest::newRow("a set-price document without places shows no places")
        << "105"
        << QStringList {"11.04.2024 16:00:00", "105", "Установка цен", "--", "Петрова Анна Викторовна", "", ""};
    QTest::newRow("a posting") << "15"
                               << QStringList {"11.04.2024 08:00:00", "15", "Оприходование", "4.45",
                                      "Петрова Анна Викторовна", " => Склад №2", ""};
}

void TestModelWhDocuments::data_cellsOfEachKind()
{
    QFETCH(QString, number);
    QFETCH(QStringList, cells);
    ModelWhDocuments model(&m_journal->dao);
    ModelMetadataWhDocumentsTypes kinds;
    answerKindCaptions(model, kinds);
    model.loadData();
    // Rows are found by number, since their order follows the position.
    const int row = int(numbers(model).indexOf(number));
    QVERIFY(row >= 0);
    QCOMPARE(rowCells(model, row), cells);
}

void TestModelWhDocuments::data_unansweredKindLeavesTheTypeEmpty()
{
    ModelWhDocuments model(&m_journal->dao);
    model.loadData();
    // The journal fixtures hold 9 live documents, and row 0 is the newest.
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(model.data(model.index(0, 3), Qt::DisplayRole), QVariant("25.00"));
    // Nobody answers the kind question: the column stays empty.
    QCOMPARE(model.data(model.index(0, 2)), QVariant(QString()));
}

void TestModelWhDocuments::loadData_dayOrLatest_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("limit");

    // The nine live documents, newest first, with the deleted one left out.
    const QStringList latest {"107", "106", "105", "104", "15a", "15", "015", "102", "101"};
    // An unset, an earlier or an unreadable date all mean no Position bounds and a limit of 100.
    QTest::newRow("the unset date of an empty field loads the latest documents, newest first, without deleted")
        << unsetDate() << latest << QString() << QString() << 100;
    QTest::newRow("an earlier day than the unset date also means no date")
        << day(1, 1).addYears(-300) << latest << QString() << QString() << 100;
    QTest::newRow("a date that could not be read means no date")
        << QDateTime() << latest << QString() << QString() << 100;
    // A chosen day gives bounds from 00:00:00.000 to 23:59:59.999 and a limit of 500; document 106
    // at 23:59:59.999 is still in.
    QTest::newRow("one day, its last millisecond included")
        << day(4, 11) << QStringList {"106", "105", "104", "15a", "15"} << "2024-04-11T00:00:00.000"
        << "2024-04-11T23:59:59.999" << 500;
    QTest::newRow("the time of day of the chosen date is dropped")
        << QDateTime(QDate(2024, 4, 10), QTime(17, 45)) << QStringList {"015", "102", "101"}
        << "2024-04-10T00:00:00.000"
        << "2024-04-10T23:59:59.999" << 500;
    // Document 107, at midnight on 12 April, falls on 12 April only and not on 11 April.
    QTest::newRow("a document at midnight belongs to the day it opens only")
        << day(4, 12) << QStringList {"107"} << "2024-04-12T00:00:00.000"
        << "2024-04-12T23:59:59.999" << 500;
}

void TestModelWhDocuments::loadData_dayOrLatest()
{
    QFETCH(QDateTime, date);
    QFETCH(QStringList, expected);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, limit);
    ModelWhDocuments model(&m_journal->dao);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy error(&model, &ModelWhDocuments::sgnShowError);

    model.setFilterDateFrom(date);
    model.loadData();
    QCOMPARE(numbers(model), expected);
    // Each load sends exactly one modelReset and, on success, no error.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());

    // Exactly one find request goes out, for WhDocuments, sorted by Position descending.
    const QList<QJsonObject> requests = findRequests(m_journal->server);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value("Type").toString(), QString("WhDocuments"));
    QCOMPARE(requests.at(0).value("Limit").toInt(), limit);
    QCOMPARE(requests.at(0).value("OrderBy").toArray(), QJsonArray {"-Position"});
    const QJsonObject position = conditionOn(requests.at(0), "Position");
    QCOMPARE(position.value("Value").toString(), from);
    QCOMPARE(position.value("Value2").toString(), to);
}

void TestModelWhDocuments::loadData_filtersAndRowsSum_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QVariantMap>("kinds");
    QTest::addColumn<QVariantMap>("users");
    QTest::addColumn<QVariantMap>("storages");
    QTest::addColumn<QVariantMap>("contractors");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<double>("sum");

    const QDateTime none = unsetDate();
    const QVariantMap all;
    // Document 015 adds 0 and the negative sum of 104 lowers the total, giving 317.85.
    QTest::newRow("no filter: a sum of 0 counts 0 and a negative sum lowers the total")
        << none << all << all << all << all << ""
        << QStringList {"107", "106", "105", "104", "15a", "15", "015", "102", "101"} << 317.85;
    QTest::newRow("income documents") << none << ticked({"Income"}) << all << all << all << ""
                                      << QStringList {"107", "15a", "101"} << 256.6;
    QTest::newRow("moves and write-offs") << none << ticked({"Move", "Writeoff"}) << all << all << all << ""
                                          << QStringList {"106", "104", "015", "102"} << 56.8;
    // Kind keys are case-sensitive.
    QTest::newRow("a kind in other letter case matches nothing")
        << none << ticked({"income"}) << all << all << all << "" << QStringList() << 0.0;
    // Only keys ticked true restrict the rows; a key mapped to false counts as no filter.
    QTest::newRow("a kind ticked off restricts nothing")
        << none << QVariantMap {{"Income", false}} << all << all << all << ""
        << QStringList {"107", "106", "105", "104", "15a", "15", "015", "102", "101"} << 317.85;
    QTest::newRow("one author") << none << all << ticked({"kassir"}) << all << all << "" << QStringList {"106", "104"}
                                << 7.0;
    // A storage place matches a document whose source or destination is that place.
    QTest::newRow("a storage place matches moves from it and to it")
        << none << all << all << ticked({kShopFloorId}) << all << "" << QStringList {"107", "106", "015", "102"}
        << 84.8;
    QTest::newRow("the main store") << none << all << all << ticked({kMainStoreId}) << all << ""
                                    << QStringList {"15a", "102", "101"} << 281.4;
    // The contractor filter takes several ids; a deleted document of one of them still stays out.
    QTest::newRow("two contractors; the deleted document of one stays out")
        << none << all << all << all << ticked({kDairyId, kIvanovId}) << "" << QStringList {"107", "101"} << 189.1;
    // The number filter is an exact match on the text.
    QTest::newRow("the number 15 matches neither 015 nor 15a")
        << none << all << all << all << all << "15" << QStringList {"15"} << 4.45;
    QTest::newRow("one day, two kinds, one storage place")
        << day(4, 11) << ticked({"Income", "Posting"}) << all << ticked({kMainStoreId, kStoreTwoId}) << all << ""
        << QStringList {"15a", "15"} << 71.95;
    QTest::newRow("filters that exclude each other leave nothing")
        << none << ticked({"Setprice"}) << all << all << ticked({kDairyId}) << "" << QStringList() << 0.0;
}

void TestModelWhDocuments::loadData_filtersAndRowsSum()
{
    QFETCH(QDateTime, date);
    QFETCH(QVariantMap, kinds);
    QFETCH(QVariantMap, users);
    QFETCH(QVariantMap, storages);
    QFETCH(QVariantMap, contractors);
    QFETCH(QString, number);
    QFETCH(QStringList, expected);
    QFETCH(double, sum);
    ModelWhDocuments model(&m_journal->dao);
    model.setFilterDateFrom(date);
    model.setFilterOperationKindMap(kinds);
    model.setFilterUsersMap(users);
    model.setFilterStoragesMap(storages);
    model.setFilterContractorsMap(contractors);
    model.setFilterDocNum(number);
    // Setting filters sends no request; they take effect at loadData.
    QCOMPARE(findRequests(m_journal->server).size(), 0);

    model.loadData();
    QCOMPARE(numbers(model), expected);
    QCOMPARE(model.getRowsCount(), expected.size());
    // The sums are compared at two decimals so that floating-point noise cannot fail the test.
    QCOMPARE(QString::number(model.getRowsSum(), 'f', 2), QString::number(sum, 'f', 2));
}

void TestModelWhDocuments::loadData_rowLimitNotice_data()
{
    QTest::addColumn<bool>("limits");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QVariantMap>("kinds");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("notice");

    const QVariantMap all;
    const QString latest = QStringLiteral("Отображены первые 100 записей...");
    const QString oneDay = QStringLiteral("Отображены первые 500 записей...");
    // The notice follows the size of the limited answer, not the rows shown after kinds are
    // applied: the latest 100 are all from 2 May, with indexes 20 to 119, and 40 of them are
    // write-offs.
    QTest::newRow("the latest 100 of more documents") << true << unsetDate() << all << 100 << latest;
    QTest::newRow("the latest 100 narrowed to 40 write-offs still say the answer was cut")
        << true << unsetDate() << ticked({"Writeoff"}) << 40 << latest;
    QTest::newRow("a day of 500 documents") << true << day(5, 1) << all << 500 << oneDay;
    // Of the 500 documents on 1 May, 200 are write-offs, and the answer still reached the 500
    // limit.
    QTest::newRow("a day of 500 documents narrowed by kind still says the answer was cut")
        << true << day(5, 1) << ticked({"Writeoff"}) << 200 << oneDay;
    // 120 documents is below the 500 limit, so the notice is empty.
    QTest::newRow("a day of 120 documents is complete") << true << day(5, 2) << all << 120 << QString();
    QTest::newRow("the latest 9 documents are complete") << false << unsetDate() << all << 9 << QString();
}

void TestModelWhDocuments::loadData_rowLimitNotice()
{
    QFETCH(bool, limits);
    QFETCH(QDateTime, date);
    QFETCH(QVariantMap, kinds);
    QFETCH(int, rows);
    QFETCH(QString, notice);
    ModelWhDocuments model(limits ? &m_limits->dao : &m_journal->dao);
    QSignalSpy spy(&model, &ModelWhDocuments::sgnShowLimitInfo);
    model.setFilterDateFrom(date);
    model.setFilterOperationKindMap(kinds);
    model.loadData();
    QCOMPARE(model.rowCount(), rows);
    // Each load sends exactly one notice, which is empty when the answer was complete.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), notice);
}

void TestModelWhDocuments::loadData_failureShowsDaoError()
{
    ServerSession session;
    // A session of its own, because its DAO is later attached to a refusing server.
    QVERIFY2(session.start({"--fixtures", journalFixtures()}), qPrintable(session.error));
    ModelWhDocuments model(&session.dao);
    model.loadData();
    QCOMPARE(model.rowCount(), 9);

    DemoServer refusing;
    // With "--status ERR" the demo server answers every request with an error status.
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QSignalSpy error(&model, &ModelWhDocuments::sgnShowError);
    QSignalSpy notice(&model, &ModelWhDocuments::sgnShowLimitInfo);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    // The answer carries no reason, so the model takes the DAO's fixed text as its error, empties
    // the rows and the sum, signals the error once and sends an empty notice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:Текст ошибки отсутствует"));
    model.loadData();

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getRowsSum(), 0.0);
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), QString("Текст ошибки отсутствует"));
    QCOMPARE(model.getError(), QString("Текст ошибки отсутствует"));
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.at(0).at(0).toString(), QString());
}

void TestModelWhDocuments::resetFilters_everyDocumentAgain()
{
    ModelWhDocuments model(&m_journal->dao);
    model.setFilterDateFrom(day(4, 11));
    model.setFilterOperationKindMap(ticked({"Income"}));
    model.setFilterUsersMap(ticked({"admin"}));
    model.setFilterStoragesMap(ticked({kMainStoreId}));
    model.setFilterContractorsMap(ticked({"efdd8e63-1de8-586c-9c04-85ca3b08035a"}));
    model.setFilterDocNum("15a");
    model.loadData();
    QCOMPARE(numbers(model), QStringList {"15a"});

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // resetFilters causes no reset by itself; the next load shows all 9 and asks for 100 again, so
    // the date filter is cleared too.
    model.resetFilters();
    QCOMPARE(reset.count(), 0);
    model.loadData();
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(findRequests(m_journal->server).last().value("Limit").toInt(), 100);
}

void TestModelWhDocuments::logLines_filtersAndDump()
{
    ModelWhDocuments model(nullptr);
    LogCapture log;
    // The log shows the date with the time of day dropped, only the ticked kinds in sorted order,
    // and an empty map as "[]".
    model.setFilterDateFrom(QDateTime(QDate(2024, 4, 11), QTime(9, 30)));
    model.setFilterOperationKindMap(QVariantMap {{"Move", true}, {"Income", true}, {"Posting", false}});
    model.setFilterStoragesMap(ticked({kStoreTwoId}));
    model.setFilterUsersMap(QVariantMap());
    model.setFilterContractorsMap(ticked({kDairyId}));
    model.setFilterDocNum("15a");
    // dumpContent logs the document's number and kind.
    model.dumpContent(model.setNumber(model.getEmpty("Move"), "106"));
    for (const QString &line : {QStringLiteral("setFilterDateFrom>: 2024-04-11T00:00:00"),
             QStringLiteral("setFilterOperationKindMap>: [Income;Move]"),
             QStringLiteral("setFilterStoragesLst>: [%1]").arg(kStoreTwoId), QStringLiteral("setFilterUsersMap>: []"),
             QStringLiteral("setFilterContractorsMap>: [%1]").arg(kDairyId), QStringLiteral("setFilterDocNum>: 15a"),
             QStringLiteral("dumpContent 106 Move")})
        QVERIFY2(log.contains(line), qPrintable(log.messages().join('\n')));
}

void TestModelWhDocuments::getWhDocumentParam_fieldsByName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("Id") << "106"
                        << "Id" << QVariant("wh-106");
    QTest::newRow("the destination's Id") << "106"
                                          << "Storage" << QVariant(kStoreTwoId);
    QTest::newRow("the source's Id") << "106"
                                     << "StorageSrc" << QVariant(kShopFloorId);
    QTest::newRow("the kind") << "106"
                              << "DocType" << QVariant("Move");
    // Position reads back as a QDateTime with milliseconds, while PositionText shows the date and
    // time without them.
    QTest::newRow("the moment") << "106"
                                << "Position" << QVariant(QDateTime(QDate(2024, 4, 11), QTime(23, 59, 59, 999)));
    QTest::newRow("the moment as text") << "106"
                                        << "PositionText" << QVariant("11.04.2024 23:59:59");
    QTest::newRow("the total") << "106"
                               << "TotalSum" << QVariant(10.0);
    QTest::newRow("the contractor's Id") << "101"
                                         << "Contractor" << QVariant(kDairyId);
    QTest::newRow("the number") << "015"
                                << "Number" << QVariant("015");
    // ReferalId holds the id of the source document.
    QTest::newRow("the source document of a set-price document") << "105"
                                                                 << "ReferalId" << QVariant("wh-101");
    // The kind is read as DocType, not Type; names are case-sensitive and the lines cannot be read
    // by name, so each of these gives an invalid QVariant.
    QTest::newRow("Type is not a field name") << "106"
                                              << "Type" << QVariant();
    QTest::newRow("names are case-sensitive") << "106"
                                              << "doctype" << QVariant();
    QTest::newRow("the lines are not read here") << "106"
                                                 << "Lines" << QVariant();
}

void TestModelWhDocuments::getWhDocumentParam_fieldsByName()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    ModelWhDocuments model(&m_journal->dao);
    model.loadData();
    // getItemByIdx returns a QVariant, unwrapped here into a WhDocument.
    const auto item = model.getItemByIdx(int(numbers(model).indexOf(number))).value<Vorel::WhDocument>();
    QCOMPARE(model.getWhDocumentParam(item, name), value);
}

void TestModelWhDocuments::setters_changeTheFormsRecordOnly()
{
    ModelWhDocuments model(&m_journal->dao);
    model.loadData();
    const int row = int(numbers(model).indexOf("102"));
    // A JSON snapshot of the loaded row, compared at the end to prove the setters did not touch
    // it.
    const QJsonObject loaded = model.itemAt(row).toJson(false);

    const Vorel::RsStorage storeTwo(QJsonObject {{"Id", kStoreTwoId}, {"Name", "Склад №2"}});
    const Vorel::RsStorage mainStore(QJsonObject {{"Id", kMainStoreId}, {"Name", "Основной склад"}});
    const Vorel::Contractor dairy(QJsonObject {{"Id", kDairyId}, {"Name", "ООО «Молочный край»"}});
    const QDateTime moment(QDate(2024, 4, 20), QTime(14, 5, 6));

    // Each setter returns a changed copy, and the copy keeps its single line.
    auto item = model.getItemByIdx(row).value<Vorel::WhDocument>();
    item = model.setDocType(item, "Income");
    item = model.setRsStorage(item, storeTwo);
    item = model.setRsStorageSrc(item, mainStore);
    item = model.setContractor(item, dairy);
    item = model.setPosition(item, moment);
    item = model.setNumber(item, "102/1");
    item = model.setReferalId(item, "wh-101");

    QCOMPARE(item.type(), QString("Income"));
    QCOMPARE(model.getWhDocumentParam(item, "Storage"), QVariant(kStoreTwoId));
    QCOMPARE(model.getWhDocumentParam(item, "StorageSrc"), QVariant(kMainStoreId));
    QCOMPARE(model.getWhDocumentParam(item, "Contractor"), QVariant(kDairyId));
    QCOMPARE(model.getWhDocumentParam(item, "PositionText"), QVariant("20.04.2024 14:05:06"));
    QCOMPARE(model.getWhDocumentParam(item, "Number"), QVariant("102/1"));
    QCOMPARE(model.getWhDocumentParam(item, "ReferalId"), QVariant("wh-101"));
    QCOMPARE(item.lines().size(), 1);

    // The loaded row is untouched until the next load.
    QCOMPARE(model.itemAt(row).toJson(false), loaded);
    // The table still shows the loaded number.
    QCOMPARE(rowCells(model, row).at(1), QString("102"));
}

void TestModelWhDocuments::getEmpty_freshDocumentOfTheKind()
{
    ModelWhDocuments model(nullptr);
    // Unlike the pre-check model's getEmpty, this one takes a kind and returns a WhDocument
    // directly.
    const Vorel::WhDocument first = model.getEmpty("Posting");
    const Vorel::WhDocument second = model.getEmpty("Posting");
    QCOMPARE(first.type(), QString("Posting"));
    QVERIFY(first.lines().isEmpty());
    QCOMPARE(first.totalSum(), 0.0);
    QVERIFY(!first.id().isEmpty());
    QVERIFY(first.id() != second.id());

    Vorel::WhDocument withLines = model.getEmpty("Income");
    withLines.setLines({line(kMilkId, "Молоко", 40, 2.49), line(kKefirId, "Кефир", 30, 2.15)});
    // 40 × 2.49 + 30 × 2.15 = 99.6 + 64.5 = 164.1.
    QCOMPARE(model.recalcTotalSum(withLines).totalSum(), 164.1);
}

void TestModelWhDocuments::getLinesGoodsIds_inLineOrderWithRepeats()
{
    ModelWhDocuments model(&m_journal->dao);
    model.loadData();
    // The ids come in line order.
    QCOMPARE(
        model.getLinesGoodsIds(model.itemAt(int(numbers(model).indexOf("101")))), (QStringList {kMilkId, kKefirId}));

    Vorel::WhDocument document = model.getEmpty("Income");
    document.setLines({line(kMilkId, "Молоко", 1, 2), line(kKefirId, "Кефир", 1, 2), line(kMilkId, "Молоко", 2, 2)});
    // Repeated goods are listed once per line.
    QCOMPARE(model.getLinesGoodsIds(document), (QStringList {kMilkId, kKefirId, kMilkId}));
    QCOMPARE(model.getLinesGoodsIds(model.getEmpty("Income")), QStringList());
}

void TestModelWhDocuments::findNext_searchesTheLinesGoods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");

    // Rows: 107 cheese, 106 juice, 105 milk and kefir, 104 curd, 15a bread, 15 sugar, 015 bread,
    // 102 milk, 101 milk and kefir.
    QTest::newRow("a goods name in other letter case, from the top") << "кЕФИР" << -1 << 2;
    QTest::newRow("the same name after the first match") << "кефир" << 2 << 8;
    QTest::newRow("no match after the last one") << "кефир" << 8 << -1;
    // Barcodes and article codes match on a part of the text.
    QTest::newRow("a part of a barcode") << "000015" << -1 << 5;
    QTest::newRow("an article code") << "a-004" << -1 << 4;
    QTest::newRow("the next article code match skips the start row") << "a-004" << 4 << 6;
    // The whole text, space included, is matched as one string.
    QTest::newRow("name and barcode together as one text") << "весовой 2000000000022" << -1 << 0;
    // The document number and the author are not searched; only the goods of the lines are.
    QTest::newRow("the document's own number is not searched") << "15a" << -1 << -1;
    QTest::newRow("the author is not searched") << "Петрова" << -1 << -1;
    // Empty text matches the first row after from that has lines.
    QTest::newRow("an empty text finds the next row with lines, as in every table") << "" << -1 << 0;
    QTest::newRow("an empty text after the last row finds nothing") << "" << 8 << -1;
    // A start below -1 searches from the top; a start at or past the rows, up to the largest int,
    // finds nothing.
    QTest::newRow("a start below the top searches from the top") << "молоко" << -7 << 2;
    QTest::newRow("a start past the rows") << "молоко" << 40 << -1;
    QTest::newRow("the largest start") << "молоко" << std::numeric_limits<int>::max() << -1;
}

void TestModelWhDocuments::findNext_searchesTheLinesGoods()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, found);
    ModelWhDocuments model(&m_journal->dao);
    model.loadData();
    QCOMPARE(model.findNext(text, from), found);
}

void TestModelWhDocuments::outsideRows_nothingSentNothingRead_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("row");

    // A number filter that matches nothing leaves the journal empty, so row 0 is out of range.
    QTest::newRow("the first row of an empty journal") << "нет такого" << 0;
    QTest::newRow("the row past the last") << "" << 9;
    QTest::newRow("a row before the first") << "" << -1;
}

void TestModelWhDocuments::outsideRows_nothingSentNothingRead()
{
    QFETCH(QString, number);
    QFETCH(int, row);
    ModelWhDocuments model(&m_journal->dao);
    model.setFilterDocNum(number);
    model.loadData();
    // Clearing the records makes the check at the end see only what the out-of-range calls send.
    m_journal->server.clearRecords();

    // An out-of-range row warns and gives an empty document.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getItemByIdx index out of range"));
    const auto item = model.getItemByIdx(row).value<Vorel::WhDocument>();
    QVERIFY(item.lines().isEmpty());
    QVERIFY(item.number().isEmpty());
    QCOMPARE(model.getLinesGoodsIds(item), QStringList());

    // deleteItem warns, returns false, sets an error with the fixed prefix and sends nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteItem index out of range"));
    QVERIFY(!model.deleteItem(row));
    QVERIFY(model.getError().startsWith("Ошибка удаления данных:\n"));
    QVERIFY(m_journal->server.records().isEmpty());
}

void TestModelWhDocuments::saveItem_incomePricesFollowTheKind_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonValue>("prices");

    // The expected income price entry: the line's price under Goods.IncPrice, with an empty
    // Position.
    const auto price = [](const QString &goodsId, double value) {
        return QJsonObject {{"Id", goodsId}, {"Type", "Goods.IncPrice"}, {"Value", value}, {"Position", ""}};
    };
    QTest::newRow("an income document sends one income price per line")
        << kSampleIncomeId << "Income" << QJsonValue(QJsonArray {price(kMilkId, 2.49), price(kKefirId, 2.15)});
    // An empty id means a new document of three lines; repeated goods give one entry per line.
    QTest::newRow("a posting document of three lines sends three, in line order")
        << ""
        << "Posting" << QJsonValue(QJsonArray {price(kMilkId, 1.1), price(kKefirId, 2.2), price(kMilkId, 3.3)});
    // For kinds other than income and posting the sent record has no PeriodicElements key at all,
    // even though the loaded record had one.
    QTest::newRow("a move sends no income prices, though it was loaded with some")
        << kSampleMoveId << "Move" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("a write-off sends none") << kSampleWriteoffId << "Writeoff" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("a set-price document sends none")
        << kSampleSetpriceId << "Setprice" << QJsonValue(QJsonValue::Undefined);
    // Retyped to Income, the sample move's 9.99 entry is dropped and the prices are rebuilt from
    // its single milk line at 2.49.
    QTest::newRow("an income document made from a move drops the move's stale prices")
        << kSampleMoveId << "Income" << QJsonValue(QJsonArray {price(kMilkId, 2.49)});
}

void TestModelWhDocuments::saveItem_incomePricesFollowTheKind()
{
    QFETCH(QString, id);
    QFETCH(QString, kind);
    QFETCH(QJsonValue, prices);
    ModelWhDocuments model(&m_sample->dao);
    model.loadData();

    Vorel::WhDocument document = model.getEmpty(kind);
    if (id.isEmpty()) {
        document.setLines(
            {line(kMilkId, "Молоко", 1, 1.1), line(kKefirId, "Кефир", 1, 2.2), line(kMilkId, "Молоко", 1, 3.3)});
    } else {
        // As loaded from a server that keeps the elements with the document.
        QJsonObject json = model.itemAt(model.getIndexOf(id)).toJson(false);
        // A stale price entry is added by hand, as a server that keeps the elements would return
        // it.
        json.insert("PeriodicElements",
            QJsonArray {QJsonObject {{"Id", kKefirId}, {"Type", "Goods.IncPrice"}, {"Value", 9.99}}});
        // setDocType returns a copy with the new kind; the id and lines stay.
        document = model.setDocType(Vorel::WhDocument(json), kind);
    }

    QVERIFY2(model.saveItem(document), qPrintable(model.getError()));
    // Exactly one save action goes out.
    QCOMPARE(actionCount(m_sample->server, "save"), 1);
    const QJsonObject sent = lastSaved(m_sample->server);
    QCOMPARE(sent.value("Id").toString(), document.id());
    QCOMPARE(sent.value("Type").toString(), kind);
    QCOMPARE(sent.value("PeriodicElements"), prices);
}

void TestModelWhDocuments::saveItem_incomePriceReachesGoodsCatalog()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelWhDocuments model(&session.dao);
    connect(&model, &ModelWhDocuments::sgnGetCurrentUser, this, [] { return storekeeper(); });
    // QDateTime() asks for the latest income price at any moment; the sample data already holds
    // one.
    const double before = session.dao.getPeriodicElements(kMilkId, "Goods.IncPrice", QDateTime()).value;
    QVERIFY(before > 0);

    // The document is dated a minute ago, so its price applies now but not an hour earlier.
    const QDateTime moment = QDateTime::currentDateTime().addSecs(-60);
    Vorel::WhDocument document = model.getEmpty("Income");
    document = model.setPosition(document, moment);
    document = model.setNumber(document, "301");
    document = model.setRsStorage(
        document, Vorel::RsStorage(QJsonObject {{"Id", kMainStoreId}, {"Name", "Основной склад"}}));
    document = model.setContractor(
        document, Vorel::Contractor(QJsonObject {{"Id", kDairyId}, {"Name", "ООО «Молочный край»"}}));
    // 12 × 2.6137 = 31.3644, stored as a total of 31.36.
    document.setLines({line(kMilkId, "Молоко 3,2% 1 л", 12, 2.6137)});
    document = model.recalcTotalSum(document);
    QVERIFY2(model.saveItem(document), qPrintable(model.getError()));

    // The goods catalog asks for the latest income price at a moment, or at any.
    QCOMPARE(session.dao.getPeriodicElements(kMilkId, "Goods.IncPrice", QDateTime::currentDateTime()).value, 2.6137);
    QCOMPARE(session.dao.getPeriodicElements(kMilkId, "Goods.IncPrice", QDateTime()).value, 2.6137);
    // An hour before the document, the earlier price still holds.
    QCOMPARE(session.dao.getPeriodicElements(kMilkId, "Goods.IncPrice", moment.addSecs(-3600)).value, before);
    const QJsonObject stored = storedRecord(session.server, "WhDocuments", document.id());
    // The author is the storekeeper from the signal, stored without the password.
    QCOMPARE(stored.value("Author").toObject().value("Id").toString(), QString("starshiy"));
    QVERIFY(!QJsonDocument(stored).toJson().contains("digest-of-starshiy"));
    QCOMPARE(stored.value("TotalSum").toDouble(), 31.36);

    // Deleted, the document sets no income price any more.
    model.loadData();
    const int row = model.getIndexOf(document.id());
    QVERIFY(row >= 0);
    QCOMPARE(
        model.getItemByIdx(row).value<Vorel::WhDocument>().author().name(), QString("Ковалёва Наталья Николаевна"));
    // The delete stores the Deleted flag with an empty PeriodicElements array, so the income price
    // falls back to the earlier one.
    QVERIFY2(model.deleteItem(row), qPrintable(model.getError()));
    const QJsonObject deleted = storedRecord(session.server, "WhDocuments", document.id());
    QCOMPARE(deleted.value("Deleted").toBool(), true);
    QCOMPARE(deleted.value("PeriodicElements").toArray(), QJsonArray());
    QCOMPARE(session.dao.getPeriodicElements(kMilkId, "Goods.IncPrice", QDateTime()).value, before);
    model.loadData();
    QCOMPARE(model.getIndexOf(document.id()), -1);
}

void TestModelWhDocuments::saveAndDelete_failuresGiveServerReason()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelWhDocuments model(&session.dao);
    model.loadData();
    // The first row of the sample, saved and deleted unchanged against the refusing server.
    const Vorel::WhDocument document = model.itemAt(0);

    DemoServer refusing;
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QVERIFY(!model.saveItem(document));
    // The error is the save prefix line followed by the DAO's fixed reason.
    QCOMPARE(model.getError(), QString("Ошибка сохранения данных:\nТекст ошибки отсутствует"));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteItem error:"));
    QVERIFY(!model.deleteItem(0));
    // Deleting uses its own prefix with the same reason.
    QCOMPARE(model.getError(), QString("Ошибка удаления данных:\nТекст ошибки отсутствует"));
    // The rows stay as loaded; the tab reloads them.
    QCOMPARE(model.itemAt(0).toJson(false), document.toJson(false));
}

void TestModelWhDocuments::exportExcel_writesJournalAsShown()
{
    ModelWhDocuments model(&m_journal->dao);
    ModelMetadataWhDocumentsTypes kinds;
    answerKindCaptions(model, kinds);
    // 10 April holds documents 101, 102 and 015.
    model.setFilterDateFrom(day(4, 10));
    model.loadData();
    // The recorder takes the request to open the file, so no program is started.
    FileOpenRecorder recorder;

    QVERIFY2(model.exportExcel(), qPrintable(model.getError()));
    // The file is named after the sheet title and saved in the temporary documents folder.
    const QString file = QDir(m_documents).filePath("Складские документы.xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    // Row 1 holds the title and row 2 the headers; the data starts at row 3, newest first, so row
    // 4 holds document 102.
    QCOMPARE(sheet.cells.value("A1").value, QString("Складские документы"));
    QCOMPARE(sheet.cells.value("F2").value, QString("Места хранения"));
    QStringList shown;
    for (const QString &column : QStringList {"A", "B", "C", "D", "E", "F", "G"})
        shown << sheet.cells.value(column + QStringLiteral("4")).value;
    QCOMPARE(shown,
        (QStringList {"10.04.2024 12:00:00", "102", "Перемещение", "49.80", "Ковалёва Наталья Николаевна",
            "Основной склад => Торговый зал", ""}));
    // Five rows: the title, the headers and three documents.
    QCOMPARE(sheet.rowCount, 5);
}

void TestModelWhDocuments::generateReportSalesExcel_opensFileOrShowsError()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", registerFixtures()}), qPrintable(session.error));
    ModelWhDocuments model(&session.dao);
    FileOpenRecorder recorder;
    QSignalSpy error(&model, &ModelWhDocuments::sgnShowError);
    const QString file = QDir(m_documents).filePath("Реестр розничных цен.xlsx");

    // The set-price document's id comes first, then the income document's id.
    model.generateReportSalesExcel("sp-2", "in-2");
    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});

    recorder.opened.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("generateReportSalesExcel error:"));
    // Pairing this set-price document with that income document fails on the goods at position 2:
    // the error is signalled once, kept as the error text, and no file is opened.
    model.generateReportSalesExcel("sp-other", "in-2");
    const QString mismatch
        = QStringLiteral("Несовпадение товаров в позиции 2 документов установки цены 203 и поступления 201");
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), mismatch);
    QCOMPARE(model.getError(), mismatch);
    QVERIFY(recorder.opened.isEmpty());
}

void TestModelWhDocuments::getRegisterRefusal_onlyASetPriceDocumentMadeFromAnIncome_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("referalId");
    QTest::addColumn<QString>("refusal");

    const QString notSetPrice = QStringLiteral("Необходимо указать документ типа \"Установка цены\"");
    const QString noIncome = QStringLiteral("Документ должен быть создан на основе документа поступления");
    // An empty refusal means the register can be built; this holds only for the exact kind
    // Setprice with a source document.
    QTest::newRow("set-price document made from an income") << "Setprice"
                                                            << "in-2"
                                                            << "";
    // The kind is checked first: any other kind, even with a source, gets the set-price refusal,
    // and Setprice with no source gets the income refusal.
    QTest::newRow("set-price document made from nothing") << "Setprice"
                                                          << "" << noIncome;
    QTest::newRow("income document") << "Income"
                                     << "" << notSetPrice;
    QTest::newRow("posting document") << "Posting"
                                      << "" << notSetPrice;
    QTest::newRow("move document, even with a source document") << "Move"
                                                                << "in-2" << notSetPrice;
    QTest::newRow("write-off document") << "Writeoff"
                                        << "" << notSetPrice;
    QTest::newRow("kind in another letter case") << "setprice"
                                                 << "in-2" << notSetPrice;
}

void TestModelWhDocuments::getRegisterRefusal_onlyASetPriceDocumentMadeFromAnIncome()
{
    QFETCH(QString, type);
    QFETCH(QString, referalId);
    QFETCH(QString, refusal);
    ModelWhDocuments model(nullptr);
    ModelMetadataWhDocumentsTypes kinds;
    answerKindCaptions(model, kinds);
    // The document has only an id, a kind and a source id.
    const Vorel::WhDocument document(QJsonObject {{"Id", "sp-2"}, {"Type", type}, {"ReferalId", referalId}});
    QCOMPARE(model.getRegisterRefusal(document), refusal);
}

QTEST_GUILESS_MAIN(TestModelWhDocuments)

#include "tst_modelwhdocuments.moc"
