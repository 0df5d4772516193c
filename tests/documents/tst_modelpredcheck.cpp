/*
 * Tests the pre-check table model against a demo server: loading stored pre-checks with deleted
 * ones left out, filtering by barcode or author, reading and writing fields by name, saving and
 * deleting. One ServerSession serves the whole test case, and its request records are cleared
 * before each test; tests that stop the server start a session of their own. filledInForm builds a
 * check the way the editing form does, passing lines through ModelCheckLines so the total is
 * computed from the lines. The author of a save comes from whatever answers sgnGetCurrentUser;
 * when nothing answers, the author stays empty.
 */
#include "ModelPredCheck.h"

#include "LogCapture.h"
#include "ModelCheckLines.h"
#include "ServerSession.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Ids in the sample data: kFirstId is a live pre-check and kDeletedId one stored with the deleted
// flag.
const QString kFirstId = QStringLiteral("393b8d7b-a4d2-518d-8d3a-1f6383eb8997");
const QString kDeletedId = QStringLiteral("5998142a-11ef-5404-9543-f177afd84304");

// Display text of every column of one row, left to right.
QStringList cells(const QAbstractItemModel &model, int row)
{
    QStringList result;
    for (int column = 0; column < model.columnCount(); ++column)
        result << model.data(model.index(row, column)).toString();
    return result;
}

// Column 1 holds the barcode; the list is sorted so the comparison does not depend on load order.
QStringList barcodes(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row, 1)).toString();
    result.sort();
    return result;
}

// The user carries a Password field so the save tests can check that it never reaches the stored
// record.
Vorel::User cashier()
{
    return Vorel::User(
        QJsonObject {{"Id", "kassir"}, {"Name", "Кассир Смена 2"}, {"RoleFlag", 2}, {"Password", "digest-of-kassir"}});
}

// The goods id is built from the barcode, so each barcode gives a distinct goods id.
Vorel::CheckLine line(const QString &name, const QString &barcode, double price, double quantity)
{
    const Vorel::Goods goods(QJsonObject {
        {"Id", QStringLiteral("id-%1").arg(barcode)}, {"Name", name}, {"Barcode", barcode}, {"Price", price}});
    return Vorel::CheckLine(goods, quantity);
}

/** A new pre-check filled as the form fills it: lines through the line editor, then barcode and mark. */
Vorel::PredCheck filledInForm(ModelPredCheck &model, ModelCheckLines &lines, const QString &barcode)
{
    // getEmpty returns a QVariant; unwrapped, it is a fresh check with a new id and no lines.
    Vorel::PredCheck check = model.getEmpty().value<Vorel::PredCheck>();
    // The line editor takes the check's still-empty lines first, so that setToPredCheck later
    // writes back onto this check.
    lines.takeFromPredCheck(check);
    // Quantity 3 is set on the first line before it is added; index -1 adds a new row, which gives
    // three lines in the end.
    lines.setItemByIdx(-1, lines.setCheckLineParam(line("Кефир 2,5% 0,9 л", "4810000000024", 2.15, 1), "Quantity", 3));
    lines.setItemByIdx(-1, line("Сыр «Российский» весовой", "2000000000022", 21.9, 0.347));
    lines.setItemByIdx(-1, line("Батон «Нарочанский»", "4810000000055", 1.19, 1));
    lines.refresh();
    // setToPredCheck returns the check with the editor's lines and a total computed from them:
    // 6.45 + 7.60 + 1.19 = 15.24.
    check = lines.setToPredCheck(check);
    // Barcode and Template are set after the lines; Template true is what shows "ДА" in column 2.
    check = model.setPredCheckParam(check, "Barcode", barcode);
    return model.setPredCheckParam(check, "Template", true);
}

} // namespace

class TestModelPredCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_looksOfEachColumn();
    void loadData_sampleRowsLeaveOutDeleted();
    void loadData_filterByBarcodeOrAuthor_data();
    void loadData_filterByBarcodeOrAuthor();
    void getPredCheckParam_fieldsByName();
    void setPredCheckParam_totalFollowsTheLinesOnly();
    void getEmpty_freshPreCheckWithoutLines();
    void saveItem_stampsTimeAndCurrentUser();
    void saveItem_unansweredUserGivesEmptyAuthor();
    void saveItem_newPreCheckReloadedAndDeleted();
    void saveItem_failedSaveKeepsTheLines();
    void deleteItem_pastTheRowsSendsNothing();

private:
    // One server session shared by every test in the case; the tests that stop a server use their
    // own.
    std::unique_ptr<ServerSession> m_session;
};

void TestModelPredCheck::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    // The server must start, or the whole case stops with the session's error text.
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
}

void TestModelPredCheck::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    // Clearing the records makes action counts see only the requests of the current test.
    m_session->server.clearRecords();
}

void TestModelPredCheck::columns_looksOfEachColumn()
{
    // With no DAO, column looks need no server and no loaded rows.
    ModelPredCheck model(nullptr);
    const QList<int> widths {160, 150, 50, 50, 100, 200};
    // As Qt alignment flags, 132 is AlignHCenter|AlignVCenter, 2 is AlignRight and 1 is AlignLeft.
    const QList<int> aligns {132, 132, 132, 132, 2, 1};
    // Columns 3 and 4 are bold and only column 4 has its own colour; row 0 is passed with no rows
    // loaded.
    const QList<bool> bold {false, false, false, true, true, false};
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(model.getColWidth(column), widths.at(column));
        QCOMPARE(model.getAlignOfColumn(column).toInt(), aligns.at(column));
        QCOMPARE(model.getBoldOfColumn(column, 0), bold.at(column));
        QCOMPARE(model.getColorOfColumn(column, 0).value<QColor>(),
            column == 4 ? QColor(0x06, 0x5d, 0x6f) : QColor("black"));
    }
}

void TestModelPredCheck::loadData_sampleRowsLeaveOutDeleted()
{
    ModelPredCheck model(&m_session->dao);
    QSignalSpy errors(&model, &ModelPredCheck::sgnShowError);
    model.loadData();
    QCOMPARE(errors.count(), 0);
    // Two of the three stored pre-checks are live, and the deleted one has no row.
    QCOMPARE(model.getRowsCount(), 2);
    QCOMPARE(model.getIndexOf(kDeletedId), -1);

    const int first = model.getIndexOf(kFirstId);
    QVERIFY(first >= 0);
    // Cells are the position, the barcode, the template mark (empty when not a template), the line
    // count, the total with two decimals and the author's name.
    QCOMPARE(cells(model, first),
        QStringList({"05.03.2024 10:00:00", "2900000000011", "", "2", "4.87", "Лебедев Олег Сергеевич"}));
    // The line count column holds an int, not text.
    QCOMPARE(model.data(model.index(first, 3)).userType(), QMetaType::Int);
    // With exactly two rows, the other row is 1 - first.
    const int other = 1 - first;
    QCOMPARE(cells(model, other),
        QStringList({"05.03.2024 16:20:00", "2900000000028", "ДА", "1", "3.90", "Ковалёва Наталья Николаевна"}));
}

void TestModelPredCheck::loadData_filterByBarcodeOrAuthor_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("a part of the barcode") << "0000011" << QStringList {"2900000000011"};
    QTest::newRow("a part of the author's name") << "Ковалёва" << QStringList {"2900000000028"};
    // Barcodes match on a part of the text; the author filter is case-sensitive.
    QTest::newRow("the author's name in another case finds nothing") << "ковалёва" << QStringList {};
    // The deleted pre-check's author matches the filter too, but only the live one is listed.
    QTest::newRow("an author of a deleted pre-check too finds only the live one")
        << "Лебедев" << QStringList {"2900000000011"};
    QTest::newRow("no filter finds every live pre-check") << "" << QStringList {"2900000000011", "2900000000028"};
}

void TestModelPredCheck::loadData_filterByBarcodeOrAuthor()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, found);

    ModelPredCheck model(&m_session->dao);
    model.setFilterName(filter);
    model.loadData();
    QCOMPARE(barcodes(model), found);
    // resetFilters clears the name filter, so the next load lists both rows again.
    model.resetFilters();
    model.loadData();
    QCOMPARE(model.getRowsCount(), 2);
}

void TestModelPredCheck::getPredCheckParam_fieldsByName()
{
    ModelPredCheck model(&m_session->dao);
    model.loadData();
    const Vorel::PredCheck check = model.itemAt(model.getIndexOf(kFirstId));
    QCOMPARE(model.getPredCheckParam(check, "Barcode"), QVariant(QStringLiteral("2900000000011")));
    QCOMPARE(model.getPredCheckParam(check, "Template"), QVariant(false));
    QCOMPARE(model.getPredCheckParam(check, "TotalSum"), QVariant(4.87));
    // Lines cannot be read by name, and names are case-sensitive, so both give an invalid
    // QVariant.
    QVERIFY(!model.getPredCheckParam(check, "Lines").isValid());
    QVERIFY(!model.getPredCheckParam(check, "barcode").isValid());
}

void TestModelPredCheck::setPredCheckParam_totalFollowsTheLinesOnly()
{
    ModelPredCheck model(nullptr);
    Vorel::PredCheck check = model.getEmpty().value<Vorel::PredCheck>();
    // A barcode given as a 64-bit integer is stored as its decimal text, and Template given as the
    // string "true" becomes true.
    check = model.setPredCheckParam(check, "Barcode", 2900000000042LL);
    check = model.setPredCheckParam(check, "Template", "true");
    // TotalSum and Author cannot be set by name: the total still follows the lines, none here, so
    // it stays 0, and the author stays empty.
    check = model.setPredCheckParam(check, "TotalSum", 99.5);
    check = model.setPredCheckParam(check, "Author", "кто-то");
    QCOMPARE(check.barcode(), "2900000000042");
    QVERIFY(check.isTemplate());
    QCOMPARE(check.totalSum(), 0.0);
    QVERIFY(check.author().name().isEmpty());
}

void TestModelPredCheck::getEmpty_freshPreCheckWithoutLines()
{
    ModelPredCheck model(nullptr);
    const Vorel::PredCheck first = model.getEmpty().value<Vorel::PredCheck>();
    const Vorel::PredCheck second = model.getEmpty().value<Vorel::PredCheck>();
    QVERIFY(first.lines().isEmpty());
    QVERIFY(!first.isTemplate());
    QCOMPARE(first.totalSum(), 0.0);
    QVERIFY(!first.id().isEmpty());
    // Each getEmpty call makes a new id.
    QVERIFY(first.id() != second.id());
}

void TestModelPredCheck::saveItem_stampsTimeAndCurrentUser()
{
    ModelPredCheck model(&m_session->dao);
    // The lambda's return value is what the signal yields to the model, and that user becomes the
    // author of the save.
    connect(&model, &ModelPredCheck::sgnGetCurrentUser, this, [] { return cashier(); });
    model.loadData();
    const Vorel::PredCheck check = model.itemAt(model.getIndexOf(kFirstId));

    // The stamped position must fall within the window, which is widened by one second on each
    // side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY2(model.saveItem(check), qPrintable(model.getError()));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(model.getError(), QString());

    model.loadData();
    const Vorel::PredCheck reloaded = model.itemAt(model.getIndexOf(kFirstId));
    // Saving replaces the loaded position with the moment of the save.
    QVERIFY(reloaded.position() >= before && reloaded.position() <= after);
    QCOMPARE(reloaded.author().name(), "Кассир Смена 2");
    QCOMPARE(reloaded.author().id(), "kassir");
    // Lines and total come back as loaded; only the stamp and the author change.
    QCOMPARE(reloaded.lines().size(), 2);
    QCOMPARE(reloaded.totalSum(), 4.87);
    const QJsonObject stored = storedRecord(m_session->server, "PredCheck", kFirstId);
    const QJsonObject author = stored.value("Author").toObject();
    QCOMPARE(author.value("Id").toString(), "kassir");
    // The stored author has no Password key, and the password text appears nowhere in the stored
    // JSON.
    QVERIFY(!author.contains("Password"));
    QVERIFY(!QJsonDocument(stored).toJson().contains("digest-of-kassir"));
}

void TestModelPredCheck::saveItem_unansweredUserGivesEmptyAuthor()
{
    ModelPredCheck model(&m_session->dao);
    Vorel::PredCheck check = model.getEmpty().value<Vorel::PredCheck>();
    check = model.setPredCheckParam(check, "Barcode", "2900000000059");
    // The screen may reach the save of the common table surface; it stamps the same way, during the save.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY2(model.RecordTableModel::saveItem(QVariant::fromValue(check)), qPrintable(model.getError()));
    const QDateTime after = QDateTime::currentDateTime();
    const QJsonObject stored = storedRecord(m_session->server, "PredCheck", check.id());
    QCOMPARE(stored.value("Barcode").toString(), "2900000000059");
    // Nothing answers sgnGetCurrentUser here, so the stored author has an empty name.
    QVERIFY(stored.value("Author").toObject().value("Name").toString().isEmpty());
    // Position is stored as ISO text with milliseconds; this window has no margin.
    const QDateTime position = QDateTime::fromString(stored.value("Position").toString(), Qt::ISODateWithMs);
    QVERIFY(position.isValid());
    QVERIFY2(position >= before && position <= after,
        qPrintable(QStringLiteral("%1 outside %2 .. %3")
                       .arg(position.toString(Qt::ISODateWithMs), before.toString(Qt::ISODateWithMs),
                           after.toString(Qt::ISODateWithMs))));
}

void TestModelPredCheck::saveItem_newPreCheckReloadedAndDeleted()
{
    ModelPredCheck model(&m_session->dao);
    ModelCheckLines lines(&m_session->dao);
    connect(&model, &ModelPredCheck::sgnGetCurrentUser, this, [] { return cashier(); });
    const Vorel::PredCheck check = filledInForm(model, lines, "2900000000066");
    // 2.15 x 3 = 6.45; 21.9 x 0.347 = 7.5993, paid 7.60; 1.19.
    QCOMPARE(check.totalSum(), 15.24);

    // The save stamps the author from the connected lambda, which shows in the last cell below.
    QVERIFY2(model.saveItem(check), qPrintable(model.getError()));
    model.loadData();
    const int row = model.getIndexOf(check.id());
    QVERIFY(row >= 0);
    // mid(1) skips the position column, which holds the moment of the save.
    QCOMPARE(cells(model, row).mid(1), QStringList({"2900000000066", "ДА", "3", "15.24", "Кассир Смена 2"}));
    const Vorel::PredCheck reloaded = model.itemAt(row);
    // The quantity 0.347 is kept exactly, while the line total is 7.5993 rounded to 7.6.
    QCOMPARE(reloaded.lines().at(1).quantity(), 0.347);
    QCOMPARE(reloaded.lines().at(1).totalSum(), 7.6);

    // Editing goes back through the line editor: the last line removed, the total follows.
    lines.takeFromPredCheck(reloaded);
    // Row 2 is the last line, 1.19, so the total drops from 15.24 to 14.05.
    lines.deleteItem(2);
    // setToPredCheck returns the reloaded check with the remaining two lines and their recomputed
    // total.
    QVERIFY(model.saveItem(lines.setToPredCheck(reloaded)));
    model.loadData();
    QCOMPARE(model.data(model.index(model.getIndexOf(check.id()), 4)).toString(), "14.05");

    const int countBefore = model.getRowsCount();
    // Clearing the records leaves only the delete's requests to count.
    m_session->server.clearRecords();
    // A delete is a single save that flags the record as Deleted; the record stays on the server.
    QVERIFY2(model.deleteItem(model.getIndexOf(check.id())), qPrintable(model.getError()));
    QCOMPARE(actionCount(m_session->server, "save"), 1);
    QCOMPARE(storedRecord(m_session->server, "PredCheck", check.id()).value("Deleted").toBool(), true);
    model.loadData();
    // After reloading, the flagged pre-check has no row and the count is one lower.
    QCOMPARE(model.getIndexOf(check.id()), -1);
    QCOMPARE(model.getRowsCount(), countBefore - 1);
}

void TestModelPredCheck::saveItem_failedSaveKeepsTheLines()
{
    // This test uses a session of its own because it stops the server partway through.
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelPredCheck model(&session.dao);
    ModelCheckLines lines(&session.dao);
    const Vorel::PredCheck check = filledInForm(model, lines, "2900000000073");

    // With the server stopped the save fails; its critical and warning messages are declared as
    // expected so that failOnWarning does not fail the test.
    session.server.stop();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QVERIFY(!model.saveItem(check));
    // The error text is a fixed first line followed by the DAO's reason.
    QVERIFY(model.getError().startsWith("Ошибка сохранения данных:\n"));
    // Nothing typed is lost: the form's record and the line editor still hold every line.
    QCOMPARE(check.lines().size(), 3);
    QCOMPARE(check.totalSum(), 15.24);
    QCOMPARE(lines.getRowsCount(), 3);

    // The server is restarted and the DAO reattached, then the save is retried with the lines the
    // editor still holds.
    QVERIFY2(session.server.start(), qPrintable(session.server.errorString()));
    QVERIFY2(session.attachTo(session.server), qPrintable(session.error));
    QVERIFY2(model.saveItem(lines.setToPredCheck(check)), qPrintable(model.getError()));
    const QJsonObject stored = storedRecord(session.server, "PredCheck", check.id());
    QCOMPARE(stored.value("Lines").toArray().size(), 3);
    QCOMPARE(stored.value("TotalSum").toDouble(), 15.24);
}

void TestModelPredCheck::deleteItem_pastTheRowsSendsNothing()
{
    ModelPredCheck model(&m_session->dao);
    model.loadData();
    m_session->server.clearRecords();
    LogCapture log;
    // A row equal to the row count, or beyond it, returns false, sends no save and logs nothing
    // mentioning deleteItem.
    QVERIFY(!model.deleteItem(model.getRowsCount()));
    QVERIFY(!model.deleteItem(model.getRowsCount() + 5));
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(log.count("deleteItem"), 0);
}

QTEST_GUILESS_MAIN(TestModelPredCheck)

#include "tst_modelpredcheck.moc"
