/*
 * Checks LineSearch, which is filled row by row and then answers text searches: findFrom gives the
 * first row at or after a start row that holds the wanted text, or -1, and markRows sets a flag
 * for each row that holds it. Further checks cover row, rowCount, replaceText and clear. Every
 * test builds its LineSearch through linesOf, so filling always runs in the order begin, one
 * addRow per row, end. The data cases pin down empty text, start rows outside the rows, text that
 * would join two rows, and byte patterns that straddle two UTF-16 code units.
 */
#include "LineSearch.h"

#include <QtTest>

namespace {

// Code units whose bytes, taken across a unit's edge, spell another unit: "сА" is 41 04 10 04 in
// memory, and U+1004 is 04 10.
const QChar kSmallEs(0x0441);
const QChar kCapitalA(0x0410);
const QChar kAcrossUnits(0x1004);

// Tells begin the row count before any row is added, then closes the filling with end; the result
// is returned by value to each test.
LineSearch linesOf(const QStringList &rows)
{
    LineSearch lines;
    lines.begin(rows.size());
    for (const QString &row : rows)
        lines.addRow(row);
    lines.end();
    return lines;
}

} // namespace

class TestLineSearch : public QObject
{
    Q_OBJECT

private slots:
    void findFrom_firstRowHolding_data();
    void findFrom_firstRowHolding();
    void markRows_everyRowHolding_data();
    void markRows_everyRowHolding();
    void row_givesEachRowsText();
};

void TestLineSearch::findFrom_firstRowHolding_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("row");
    // КЕФИР sits in rows 1 and 3, so the start row decides which of the two findFrom reports.
    const QStringList goods {"МОЛОКО 3.2%", "КЕФИР 1%", "СОК ЯБЛОЧНЫЙ", "КЕФИР 2.5%"};
    QTest::newRow("a text in the middle of a row") << goods << 0 << "ФИР" << 1;
    QTest::newRow("a whole row") << goods << 0 << "СОК ЯБЛОЧНЫЙ" << 2;
    QTest::newRow("the start of the first row") << goods << 0 << "МОЛ" << 0;
    QTest::newRow("the end of the last row") << goods << 0 << "2.5%" << 3;
    // Starting at row 2 skips the КЕФИР in row 1 and lands on the one in row 3.
    QTest::newRow("rows before firstRow are not looked at") << goods << 2 << "КЕФИР" << 3;
    QTest::newRow("firstRow itself is looked at") << goods << 1 << "КЕФИР" << 1;
    QTest::newRow("a text no row holds") << goods << 0 << "ЧАЙ" << -1;
    // The joined rows plus one character are longer than all the text together, so no position can
    // hold them.
    QTest::newRow("a text longer than the whole text") << goods << 0 << goods.join(' ') + "!" << -1;
    // The empty text matches at once, so the answer is the start row itself, here 2.
    QTest::newRow("the empty text is in firstRow") << goods << 2 << "" << 2;
    QTest::newRow("the empty text in an empty last row") << QStringList {"a", ""} << 1 << "" << 1;
    // A start row below zero gives -1 even though row 0 holds МОЛ.
    QTest::newRow("a negative firstRow") << goods << -1 << "МОЛ" << -1;
    // With 4 rows, start row 4 is past the end, so even the empty text, which otherwise matches at
    // once, gives -1.
    QTest::newRow("firstRow past the rows") << goods << 4 << "" << -1;
    // With no rows at all even the empty text finds nothing: a match needs a row to be in.
    QTest::newRow("no rows") << QStringList() << 0 << "" << -1;
    // The wanted text is b, a NUL, then c: the end of row 0 and the start of row 1 with one
    // character between them, which must not count as a match.
    QTest::newRow("the end of one row and the start of the next is no match")
        << QStringList {"ab", "cd"} << 0 << QStringLiteral("b%1c").arg(QChar(0)) << -1;
    QTest::newRow("bytes across two code units are no match")
        << QStringList {QString(kSmallEs) + kCapitalA} << 0 << QString(kAcrossUnits) << -1;
    // Row 0 only seems to hold U+1004 at an odd byte offset, so the search has to go on and report
    // row 1.
    QTest::newRow("a row that holds the code unit after one whose bytes only seem to")
        << QStringList {QString(kSmallEs) + kCapitalA, QString(kAcrossUnits)} << 0 << QString(kAcrossUnits) << 1;
    // The seeming match straddles units 0 and 1, while the real U+1004 at index 2 of the same row
    // must still make row 0 the answer.
    QTest::newRow("a match after bytes across code units in the same row")
        << QStringList {QString(kSmallEs) + kCapitalA + kAcrossUnits} << 0 << QString(kAcrossUnits) << 0;
}

void TestLineSearch::findFrom_firstRowHolding()
{
    QFETCH(QStringList, rows);
    QFETCH(int, firstRow);
    QFETCH(QString, wanted);
    QFETCH(int, row);
    const LineSearch lines = linesOf(rows);
    QCOMPARE(lines.findFrom(firstRow, wanted), row);
}

void TestLineSearch::markRows_everyRowHolding_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QList<bool>>("hits");
    // КЕФИРНЫЙ counts because a row only has to contain the text, not equal it.
    QTest::newRow("several rows, one match in each") << QStringList {"КЕФИР", "МОЛОКО", "КЕФИР 2.5%", "КЕФИРНЫЙ"}
                                                     << "КЕФИР" << QList<bool> {true, false, true, true};
    QTest::newRow("a row with the text twice is marked once")
        << QStringList {"аа аа", "б", "аа"} << "аа" << QList<bool> {true, false, true};
    QTest::newRow("no row") << QStringList {"а", "б"} << "в" << QList<bool> {false, false};
    QTest::newRow("the empty text marks every row")
        << QStringList {"а", "", "б"} << "" << QList<bool> {true, true, true};
    // Only the row whose code unit really is U+1004 is flagged, not the row where it appears
    // across two units.
    QTest::newRow("bytes across code units mark no row") << QStringList {QString(kSmallEs) + kCapitalA, "б",
        QString(kAcrossUnits)} << QString(kAcrossUnits) << QList<bool> {false, false, true};
}

void TestLineSearch::markRows_everyRowHolding()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, wanted);
    QFETCH(QList<bool>, hits);
    const LineSearch lines = linesOf(rows);
    // The caller sizes the flag list to one entry per row and starts each entry at false, so the
    // expected lists show which rows markRows turned true.
    QList<bool> marked(rows.size(), false);
    lines.markRows(wanted, &marked);
    QCOMPARE(marked, hits);
}

void TestLineSearch::row_givesEachRowsText()
{
    const QStringList rows {"первый", "", "третий"};
    LineSearch lines = linesOf(rows);
    QCOMPARE(lines.rowCount(), 3);
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(lines.row(row).toString(), rows.at(row));
    // text() gives the stored text of all rows as one string. replaceText puts back an upper-cased
    // copy, and both row(2) and findFrom then read the new text.
    lines.replaceText(lines.text().toUpper());
    QCOMPARE(lines.row(2).toString(), QStringLiteral("ТРЕТИЙ"));
    QCOMPARE(lines.findFrom(0, u"ТРЕТ"), 2);
    lines.clear();
    QVERIFY(lines.isEmpty());
    QCOMPARE(lines.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestLineSearch)
#include "tst_linesearch.moc"
