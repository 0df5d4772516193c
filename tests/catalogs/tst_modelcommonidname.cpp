/*
 * Tests ModelCommonIdName, a list of id and name pairs that forms fill from other catalogs. Rows
 * come from a TextValueListModel through loadFromListModel, from appendIdName, or from
 * fillIdFromList and fillIdFromMap. In the cases shown the rows end sorted by id with one row per
 * id, and each change emits a model reset. excludeIds and removeById drop rows, and the last test
 * wires the model to user and price lists loaded from the demo server.
 */
#include "ModelCommonIdName.h"
#include "ModelPrices.h"
#include "ModelPricesLst.h"
#include "ModelUsers.h"
#include "ModelUsersLst.h"

#include "ServerSession.h"

#include <QPair>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

/** A list of name and id pairs in the order given, as a source for loadFromListModel. */
class PairList : public TextValueListModel
{
public:
    // Each pair holds the id first and the name second.
    explicit PairList(const QList<QPair<QString, QString>> &pairs)
        : m_pairs(pairs)
    {
    }

protected:
    int count() const override { return int(m_pairs.size()); }
    // textAt gives the second element, the name, and valueAt the first, the id, so the accessors
    // run opposite to the pair order.
    QVariant textAt(int row) const override { return m_pairs.at(row).second; }
    QVariant valueAt(int row) const override { return m_pairs.at(row).first; }

private:
    QList<QPair<QString, QString>> m_pairs;
};

/** The rows as "id=name". */
QStringList pairs(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // Role 1 holds the id and role 0 the name.
        result << model.data(index, 1).toString() + QLatin1Char('=') + model.data(index, 0).toString();
    }
    return result;
}

} // namespace

class TestModelCommonIdName : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadFromListModel_rowsInIdOrder();
    void appendIdName_existingIdRenames();
    void getIdByIndex_outsideRows_data();
    void getIdByIndex_outsideRows();
    void excludeIds_absentIdsStillReset();
    void fill_duplicatesCollapseAndValuesBecomeText();
    void data_otherRolesAndRows();
    void loadFromListModel_realCompanions();
};

void TestModelCommonIdName::init()
{
    // Any warning fails the current test unless an ignoreMessage call has declared it beforehand.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelCommonIdName::loadFromListModel_rowsInIdOrder()
{
    ModelCommonIdName model("modelCommonIdName1");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Id b appears twice: the later name replaces the earlier one, and the row order follows the
    // ids, not the order of the source.
    PairList source({{"b", "B"}, {"a", "A"}, {"b", "Б второе"}});
    model.loadFromListModel(&source);
    QCOMPARE(pairs(model), (QStringList {"a=A", "b=Б второе"}));
    QCOMPARE(model.getIndexOf("a"), 0);
    // getIndexOf looks up ids only, so the name B finds nothing.
    QCOMPARE(model.getIndexOf("B"), -1);
    QCOMPARE(reset.count(), 1);

    // A null source empties the model and still counts as a reset.
    model.loadFromListModel(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(reset.count(), 2);
}

void TestModelCommonIdName::appendIdName_existingIdRenames()
{
    ModelCommonIdName model("modelCommonIdName2");
    model.appendIdName("b", "B");
    model.appendIdName("a", "A");
    QCOMPARE(pairs(model), (QStringList {"a=A", "b=B"}));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // An existing id keeps its single row, takes the new name and causes one reset.
    model.appendIdName("b", "Другое имя");
    QCOMPARE(pairs(model), (QStringList {"a=A", "b=Другое имя"}));
    QCOMPARE(reset.count(), 1);

    // The empty id sorts before any other id, so it lands in row 0, and getIdByIndex gives an
    // empty string for it.
    model.appendIdName("", "-не назначен-");
    QCOMPARE(model.getIndexOf(""), 0);
    QCOMPARE(model.getIdByIndex(0), QString());
    QCOMPARE(model.rowCount(), 3);
}

void TestModelCommonIdName::getIdByIndex_outsideRows_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<QString>("id");
    QTest::newRow("minus one") << -1 << QString();
    // With two rows, index 2 is just past the end and gives an empty id, as does -1.
    QTest::newRow("the row count") << 2 << QString();
    // fillIdFromList sorts the ids, so kassir follows admin and sits in row 1.
    QTest::newRow("the last row") << 1 << "kassir";
}

void TestModelCommonIdName::getIdByIndex_outsideRows()
{
    QFETCH(int, idx);
    QFETCH(QString, id);
    ModelCommonIdName model("modelCommonIdName1");
    model.fillIdFromList({"kassir", "admin"});
    QCOMPARE(model.getIdByIndex(idx), id);
}

void TestModelCommonIdName::excludeIds_absentIdsStillReset()
{
    ModelCommonIdName model("modelCommonIdName1");
    model.fillIdFromMap({{"admin", "Петрова"}, {"kassir", "Сидоров"}});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Neither ghost nor ADMIN matches an id, since ids match with case counted, yet the call still
    // resets once.
    model.excludeIds({"ghost", "ADMIN"});
    QCOMPARE(pairs(model), (QStringList {"admin=Петрова", "kassir=Сидоров"}));
    QCOMPARE(reset.count(), 1);

    // kassir is dropped, and removeById of an unknown id changes nothing but still resets, which
    // brings the count to 3.
    model.excludeIds({"kassir", "ghost"});
    model.removeById("nobody");
    QCOMPARE(model.getIdList(), QStringList {"admin"});
    QCOMPARE(reset.count(), 3);
}

void TestModelCommonIdName::fill_duplicatesCollapseAndValuesBecomeText()
{
    ModelCommonIdName model("modelCommonIdName5");
    // A plain list gives ids with empty names, and the repeated b leaves a single row.
    model.fillIdFromList({"b", "a", "b"});
    QCOMPARE(pairs(model), (QStringList {"a=", "b="}));
    // Map values become name text: 42 turns into "42" and an invalid QVariant into an empty name.
    // The new fill replaces the earlier rows a and b.
    model.fillIdFromMap({{"n", 42}, {"t", "текст"}, {"x", QVariant()}});
    QCOMPARE(pairs(model), (QStringList {"n=42", "t=текст", "x="}));
}

void TestModelCommonIdName::data_otherRolesAndRows()
{
    ModelCommonIdName model("modelCommonIdName1");
    model.fillIdFromMap({{"admin", "Петрова"}});
    QCOMPARE(model.data(model.index(0, 0), 5), QVariant("? ?? ?"));
    // Row 1 is past the only row, so data gives an empty QVariant.
    QCOMPARE(model.data(model.index(1, 0), 0), QVariant());
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray> {{0, "fldText"}, {1, "fldValue"}}));
}

void TestModelCommonIdName::loadFromListModel_realCompanions()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelUsers users(&session.dao);
    ModelUsersLst usersList(&users);
    users.loadData();
    ModelPrices prices(&session.dao);
    ModelPricesLst pricesList(&prices);
    prices.loadData();

    // The cash-server form: the chosen users, and all users less the chosen ones on offer.
    ModelCommonIdName chosen("modelCommonIdName2");
    // chosen is filled from the map that getUsersMapWithNames builds for the login starshiy.
    chosen.fillIdFromMap(users.getUsersMapWithNames({"starshiy"}));
    ModelCommonIdName offered("modelCommonIdName1");
    offered.loadFromListModel(&usersList);
    QCOMPARE(offered.getIdList(), (QStringList {"admin", "kassir", "prodavec", "starshiy"}));
    // Removing the chosen ids leaves the other three users on offer, still sorted.
    offered.excludeIds(chosen.getIdList());
    QCOMPARE(pairs(offered),
        (QStringList {
            "admin=Петрова Анна Викторовна", "kassir=Сидоров Игорь Павлович", "prodavec=Лебедев Олег Сергеевич"}));

    // The price choice with its "none" entry, which the empty id puts first.
    ModelCommonIdName priceChoice("modelCommonIdName5");
    priceChoice.loadFromListModel(&pricesList);
    // Although it is added after loading, the entry with the empty id sorts to row 0, which moves
    // retail to index 2.
    priceChoice.appendIdName("", "-не назначен-");
    QCOMPARE(pairs(priceChoice),
        (QStringList {"=-не назначен-", "promo=Акционная", "retail=Розничная", "wholesale=Оптовая"}));
    QCOMPARE(priceChoice.getIndexOf("retail"), 2);
}

QTEST_GUILESS_MAIN(TestModelCommonIdName)
#include "tst_modelcommonidname.moc"
