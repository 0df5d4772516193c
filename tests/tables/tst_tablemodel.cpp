/*
 * Exercises TableModel's shared behaviour through FakeTable, a two-column table of fixed text
 * rows: loads asked for while one is running, the ticked-key list made from a filter map, and
 * spreadsheet export. Home is moved to a temporary folder before any test, so exports land in its
 * documents folder and are removed afterwards. LogCapture and signal spies read what the base
 * class logs and emits, and any unexpected warning fails the test.
 */
#include "TableModel.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Export names its file after the table title, giving "Таблица Проба.xlsx".
const QString kTitle = QStringLiteral("Таблица Проба");

/** A table of fixed text rows whose load lets events through, as the wait for the server does. */
class FakeTable : public TableModel
{
public:
    FakeTable()
        : TableModel({QStringLiteral("Model_FAKE"), kTitle,
            {
                {QStringLiteral("Товар"), 300, false, QColor(QStringLiteral("black")), Qt::AlignLeft},
                {QStringLiteral("Штрихкод"), 120, true, emphasisColor(), Qt::AlignCenter},
            }})
    {
    }

    /** What the next load shows. */
    QList<QStringList> next;
    // Counts calls of loadRows, that is loads that actually ran.
    int loads = 0;
    /** Called inside each load, while it waits. */
    std::function<void()> duringLoad;

    void loadData() { runLoad(); }
    bool exportExcel() { return exportSpreadsheet(); }
    // The name passed is the one the base class puts in its log line, as in
    // "setFilterRsStorageMap>: [a;b]".
    QStringList takeMap(const QVariantMap &map) { return tickedIds(map, "setFilterRsStorageMap"); }

protected:
    int tableRowCount() const override { return int(m_rows.size()); }
    QVariant cellValue(int row, int column) const override { return m_rows.at(row).at(column); }
    void loadRows() override
    {
        ++loads;
        // Rows are taken from next before duringLoad runs, so a load shows what was wanted when it
        // began; rows asked for during it need another load.
        const QList<QStringList> fetched = next;
        if (duringLoad)
            duringLoad();
        // Lets timers and other queued events fire mid-load, as a real wait for the server would,
        // so a loadData from an event arrives while this one runs.
        QCoreApplication::processEvents();
        beginResetModel();
        m_rows = fetched;
        endResetModel();
    }

private:
    QList<QStringList> m_rows;
};

} // namespace

class TestTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void loadData_askedAgainWhileRunning_runsOnceMoreAfter_data();
    void loadData_askedAgainWhileRunning_runsOnceMoreAfter();
    void filterMaps_tickedKeysInKeyOrder_data();
    void filterMaps_tickedKeysInKeyOrder();
    void exportExcel_writtenFileIsTold();
    void exportExcel_failureLeavesErrorAndIsShown();

private:
    QTemporaryDir m_home;
    QString m_documents;
};

void TestTableModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
}

void TestTableModel::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestTableModel::loadData_askedAgainWhileRunning_runsOnceMoreAfter_data()
{
    QTest::addColumn<bool>("fromTimer");
    QTest::addColumn<int>("asks");
    QTest::newRow("asked once from inside the load") << false << 1;
    QTest::newRow("asked from an event handled during the wait") << true << 1;
    QTest::newRow("asked three times during one load runs once more") << false << 3;
}

void TestTableModel::loadData_askedAgainWhileRunning_runsOnceMoreAfter()
{
    QFETCH(bool, fromTimer);
    QFETCH(int, asks);
    FakeTable model;
    model.next = {{"Молоко", "4810000000017"}};
    int depth = 0;
    int deepest = 0;
    // depth rises on each reset start and falls on its end; deepest staying 1 shows the second
    // load never ran inside the first.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&]() { deepest = qMax(deepest, ++depth); });
    connect(&model, &QAbstractItemModel::modelReset, this, [&]() { --depth; });
    bool asked = false;
    model.duringLoad = [&]() {
        // Only the first load asks again; without this guard the second load would ask once more,
        // and so on without end.
        if (asked)
            return;
        asked = true;
        // The newer rows are the ones the page wants by the time it asks.
        model.next = {{"Кефир", "4810000000024"}, {"Хлеб", "4810000000109"}};
        for (int i = 0; i < asks; ++i) {
            if (fromTimer)
                QTimer::singleShot(0, &model, [&model]() { model.loadData(); });
            else
                model.loadData();
        }
    };
    LogCapture log;
    model.loadData();

    QVERIFY(asked);
    // With asks 3, the log has three lines but only two loads ran, and the rows are the two from
    // the newer next.
    QCOMPARE(model.loads, 2);
    QCOMPARE(deepest, 1);
    QCOMPARE(log.count("loadData again after the running load"), asks);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Кефир"));

    // Once it has ended, a load runs at once and only once.
    model.loadData();
    QCOMPARE(model.loads, 3);
}

void TestTableModel::filterMaps_tickedKeysInKeyOrder_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("ticked keys in key order, whatever the order given")
        << QVariantMap {{"st-two", true}, {"st-hall", true}, {"st-main", false}} << QStringList {"st-hall", "st-two"}
        << "setFilterRsStorageMap>: [st-hall;st-two]";
    QTest::newRow("values that convert to true")
        << QVariantMap {{"a", 1}, {"b", QStringLiteral("true")}, {"c", 0}, {"d", QStringLiteral("false")}}
        << QStringList {"a", "b"} << "setFilterRsStorageMap>: [a;b]";
    QTest::newRow("nothing ticked: no filter")
        << QVariantMap {{"st-two", false}, {"st-hall", false}} << QStringList() << "setFilterRsStorageMap>: []";
    QTest::newRow("an empty map") << QVariantMap() << QStringList() << "setFilterRsStorageMap>: []";
}

void TestTableModel::filterMaps_tickedKeysInKeyOrder()
{
    QFETCH(QVariantMap, map);
    QFETCH(QStringList, kept);
    QFETCH(QString, logLine);
    FakeTable model;
    LogCapture log;
    QCOMPARE(model.takeMap(map), kept);
    QCOMPARE(log.count(logLine), 1);
}

void TestTableModel::exportExcel_writtenFileIsTold()
{
    FakeTable model;
    model.next = {{"Молоко", "4810000000017"}};
    model.loadData();
    FileOpenRecorder recorder;
    QSignalSpy info(&model, &TableModel::sgnShowInfo);
    QSignalSpy error(&model, &TableModel::sgnShowError);

    QVERIFY(model.exportExcel());
    // The file goes to the documents folder of the temporary home, and the recorder must have been
    // asked to open exactly it.
    const QString file = QDir(m_documents).filePath(kTitle + ".xlsx");
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    QCOMPARE(info.count(), 1);
    QVERIFY2(info.at(0).at(0).toString().contains(kTitle + ".xlsx"), qPrintable(info.at(0).at(0).toString()));
    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());
    // Removing the file keeps the failure test below from finding a file in its way.
    QVERIFY(QFile::remove(file));
}

void TestTableModel::exportExcel_failureLeavesErrorAndIsShown()
{
    FakeTable model;
    model.next = {{"Молоко", "4810000000017"}};
    model.loadData();
    // A folder where the file should go: nothing can be saved there.
    const QString file = QDir(m_documents).filePath(kTitle + ".xlsx");
    // A folder at the file's path makes the write fail.
    QVERIFY(QDir().mkpath(file));
    FileOpenRecorder recorder;
    QSignalSpy info(&model, &TableModel::sgnShowInfo);
    QSignalSpy error(&model, &TableModel::sgnShowError);
    // The two warnings this failure logs are expected; any other warning still fails through
    // failOnWarning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("writeTableModelToXlsx error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exportExcel error:writeTableModelToXlsx error:"));

    QVERIFY(!model.exportExcel());
    QCOMPARE(error.count(), 1);
    const QString shown = error.at(0).at(0).toString();
    QVERIFY2(shown.startsWith("Ошибка экспорта в Excel: "), qPrintable(shown));
    QVERIFY2(shown.contains(kTitle + ".xlsx"), qPrintable(shown));
    QCOMPARE(model.getError(), shown);
    QCOMPARE(info.count(), 0);
    QVERIFY(recorder.opened.isEmpty());
    // Removing the folder leaves the documents folder as it was found.
    QVERIFY(QDir().rmdir(file));
}

QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
