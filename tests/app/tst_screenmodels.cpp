#include "ScreenModels.h"

#include "ModelCashServers.h"
#include "ModelGoods.h"
#include "ModelJCashDocuments.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TableModel.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

/**
 * The screen models as the program wires them, against the demo server: a column whose names come from
 * another list shows them whichever of the two was loaded first.
 */
class TestScreenModels : public QObject
{
    Q_OBJECT

public slots:
    /** Where the models' load failures go. */
    void showError(const QString &text) { m_errors << text; }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lookupColumn_namesFollowTheirList_data();
    void lookupColumn_namesFollowTheirList();

private:
    std::unique_ptr<ServerSession> m_session;
    std::unique_ptr<ScreenModels> m_models;
    QHash<QString, QObject *> m_named;
    QStringList m_errors;
};

void TestScreenModels::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--quiet"}), qPrintable(m_session->error));
    Vorel::retailServerMode = true;
}

void TestScreenModels::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    m_errors.clear();
    m_named.clear();
    m_models = std::make_unique<ScreenModels>(
        &m_session->dao, [this](const QString &name, QObject *model) { m_named.insert(name, model); });
    m_models->connectSignals(this);
}

void TestScreenModels::cleanup()
{
    m_models.reset();
    qDeleteAll(m_named);
    m_named.clear();
}

void TestScreenModels::lookupColumn_namesFollowTheirList_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");

    // Before its list arrives a lookup answers what it answers for an unknown key: the key, or nothing.
    QTest::newRow("the goods' sales group") << "modelGoods" << ModelGoods::kSalesGroupColumn << "modelSalesGroup"
                                            << "2" << QStringLiteral("Хлеб и выпечка");
    QTest::newRow("the cash servers' storage place")
        << "modelCashServers" << ModelCashServers::kStorageColumn << "modelRsStorages"
        << "fa7eefbc-90ff-5400-bc4f-f3acac02b504" << QStringLiteral("Торговый зал");
    QTest::newRow("the cash servers' price kind")
        << "modelCashServers" << ModelCashServers::kPriceColumn << "modelPrices"
        << "" << QStringLiteral("Розничная");
    QTest::newRow("the journal's cash box")
        << "modelJCashDocuments" << ModelJCashDocuments::kCashBoxColumn << "modelCashboxesLst"
        << "" << QStringLiteral("Касса 1, торговый зал");
}

void TestScreenModels::lookupColumn_namesFollowTheirList()
{
    QFETCH(QString, tableName);
    QFETCH(int, column);
    QFETCH(QString, listName);
    QFETCH(QString, before);
    QFETCH(QString, name);

    auto *table = qobject_cast<TableModel *>(m_named.value(tableName));
    auto *list = qobject_cast<QAbstractItemModel *>(m_named.value(listName));
    QVERIFY(table && list);

    // The table's rows first, as when another screen loaded them.
    QVERIFY(QMetaObject::invokeMethod(table, "loadData"));
    QVERIFY2(table->rowCount() > 0, qPrintable(table->getError()));
    const QStringList unnamed = columnCells(*table, column);
    QVERIFY2(unnamed.contains(before), qPrintable(unnamed.join('|')));
    QVERIFY(!unnamed.contains(name));

    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(table, &QAbstractItemModel::modelReset);
    QVERIFY(QMetaObject::invokeMethod(list, "loadData"));
    QVERIFY(list->rowCount() > 0);

    // The rows whose key the list holds show its name now.
    const QStringList named = columnCells(*table, column);
    QCOMPARE(named.size(), unnamed.size());
    QVERIFY2(named.contains(name), qPrintable(named.join('|')));
    for (int row = 0; row < named.size(); ++row) {
        if (named.at(row) == name)
            QCOMPARE(unnamed.at(row), before);
    }
    // The views are told that column changed, every row of it, and nothing else.
    QCOMPARE(changed.count(), 1);
    const auto topLeft = changed.first().at(0).value<QModelIndex>();
    const auto bottomRight = changed.first().at(1).value<QModelIndex>();
    QCOMPARE(topLeft.column(), column);
    QCOMPARE(bottomRight.column(), column);
    QCOMPARE(topLeft.row(), 0);
    QCOMPARE(bottomRight.row(), table->rowCount() - 1);
    QCOMPARE(reset.count(), 0);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
}

QTEST_GUILESS_MAIN(TestScreenModels)
#include "tst_screenmodels.moc"
