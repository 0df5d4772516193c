/*
 * Qt Test suite for the discount model, reading catalog fixtures through one shared server
 * session. It checks how column 2 shows a rate, as a whole VAT percent or as labelled text, and
 * the colour getColorOfColumn gives that cell. It also checks that colour queries outside the rows
 * return an empty QVariant, and that setDiscountParam stores the rate with the opposite sign to
 * the one shown. The save case starts its own session, so the shared fixtures are never written.
 */
#include "ModelDiscount.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
// kTeal is the colour of an ordinary rate cell; red marks negative VAT and mark-ups, and black is
// the colour of columns 0 and 1.
const QColor kTeal(0x06, 0x5d, 0x6f);
const QColor kRed("red");
const QColor kBlack("black");
} // namespace

class TestModelDiscount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_rateColumn_data();
    void data_rateColumn();
    void getColorOfColumn_rowPastTheRows_data();
    void getColorOfColumn_rowPastTheRows();
    void setDiscountParam_rateWithOppositeSign_data();
    void setDiscountParam_rateWithOppositeSign();

private:
    std::unique_ptr<ServerSession> m_session;
};

void TestModelDiscount::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", catalogFixtures()}), qPrintable(m_session->error));
}

void TestModelDiscount::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelDiscount::data_rateColumn_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("a VAT entry shows its whole percent") << "vat-20" << QVariant(20) << kTeal;
    // Halves round away from zero on both sides of zero, and a negative VAT rate turns the cell
    // red.
    QTest::newRow("a negative VAT half rounds away from zero, in red") << "vat-refund" << QVariant(-20) << kRed;
    QTest::newRow("a positive VAT half rounds away from zero") << "vat-half" << QVariant(13) << kTeal;
    // A lower-case VAT marker is not recognised, so the entry shows as labelled discount text.
    QTest::newRow("VAT in lower case is a discount like any other") << "lower" << QVariant("скид. -20.0%") << kTeal;
    QTest::newRow("a discount shows with a minus") << "discount" << QVariant("скид. -7.5%") << kTeal;
    // Discounts and mark-ups show the same minus sign; only the label and the colour tell them
    // apart.
    QTest::newRow("a mark-up shows with the same minus, in red") << "markup" << QVariant("надб. -7.5%") << kRed;
}

void TestModelDiscount::data_rateColumn()
{
    QFETCH(QString, id);
    QFETCH(QVariant, text);
    QFETCH(QColor, color);
    ModelDiscount model(&m_session->dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 6);
    const int row = model.getIndexOf(id);
    QVERIFY(row >= 0);
    const QVariant cell = model.data(model.index(row, 2));
    // Checking the meta type first makes VAT cells ints and the others strings, not merely values
    // that compare equal.
    QCOMPARE(cell.metaType(), text.metaType());
    QCOMPARE(cell, text);
    QCOMPARE(model.getColorOfColumn(2, row), QVariant(color));
    QCOMPARE(model.getColorOfColumn(0, row), QVariant(kBlack));
    QCOMPARE(model.getColorOfColumn(1, row), QVariant(kBlack));
}

void TestModelDiscount::getColorOfColumn_rowPastTheRows_data()
{
    QTest::addColumn<int>("row");
    // The row count itself, 6, is already outside; every column then gives an empty QVariant
    // rather than a colour.
    QTest::newRow("the row count") << 6;
    QTest::newRow("far past the rows") << 500;
    QTest::newRow("minus one") << -1;
}

void TestModelDiscount::getColorOfColumn_rowPastTheRows()
{
    QFETCH(int, row);
    ModelDiscount model(&m_session->dao);
    model.loadData();
    QCOMPARE(model.getRowsCount(), 6);
    for (int column = 0; column <= 3; ++column)
        QCOMPARE(model.getColorOfColumn(column, row), QVariant());
}

void TestModelDiscount::setDiscountParam_rateWithOppositeSign_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<double>("stored");
    // shown is what getDiscountParam reads and stored is the server's Rate, with opposite signs: a
    // discount stored as 7.5 reads as -7.5.
    QTest::newRow("a discount saved unchanged keeps its rate") << "discount" << -7.5 << QVariant(-7.5) << 7.5;
    QTest::newRow("a mark-up saved unchanged keeps its rate") << "markup" << 7.5 << QVariant(7.5) << -7.5;
    QTest::newRow("typing minus ten stores a discount of ten") << "discount" << -7.5 << QVariant(-10) << 10.0;
    // Text is taken as a number, and a positive typed rate becomes a negative stored one, here -5,
    // a mark-up.
    QTest::newRow("typing five as text stores a mark-up of five") << "discount" << -7.5 << QVariant("5") << -5.0;
}

void TestModelDiscount::setDiscountParam_rateWithOppositeSign()
{
    QFETCH(QString, id);
    QFETCH(double, shown);
    QFETCH(QVariant, typed);
    QFETCH(double, stored);
    // A session of its own, since the save rewrites a fixture record.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures()}), qPrintable(session.error));
    ModelDiscount model(&session.dao);
    model.loadData();
    Vorel::Discount discount = model.getItemByIdx(model.getIndexOf(id)).value<Vorel::Discount>();
    QCOMPARE(model.getDiscountParam(discount, "Rate"), QVariant(shown));

    discount = model.setDiscountParam(discount, "Rate", typed);
    QVERIFY(model.saveItem(QVariant::fromValue(discount)));
    // Read from the server's copy, so the sign flip is checked on what was actually sent.
    QCOMPARE(storedRecord(session.server, "Discount", id).value("Rate").toDouble(), stored);
}

QTEST_GUILESS_MAIN(TestModelDiscount)
#include "tst_modeldiscount.moc"
