/*
 * Tests the export of a table model to an xlsx workbook, and the XlsxSheet writer under it, by
 * writing files into a temporary directory and reading them back with the XlsxReader helpers. Each
 * write test builds a model or a sheet, writes it, then checks the cell values, types, number
 * formats and column widths read from the file. The export tests run against a Documents folder
 * inside a temporary home, which init and cleanup remove around every test. A FileOpenRecorder
 * shows which URLs an export asked to open. Every test fails on any warning it has not declared.
 */
#include "TemporaryHome.h"
#include "XlsxExport.h"
#include "XlsxSheet.h"

#include "FileOpenRecorder.h"
#include "XlsxReader.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using XlsxReader::readSheet;
using XlsxReader::Sheet;
using XlsxReader::storedWidth;

// Builds a three-column model with a header and two text rows; the caller's parent owns it. The
// texts include a number written as text with a trailing zero, a formula-looking text and a
// link-looking text, so the type test can check that they stay text. The longest cells set the
// column widths that the width test expects.
QStandardItemModel *makeGoodsModel(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Цена"), QStringLiteral("Код")});
    const QList<QStringList> rows = {
        {QStringLiteral("Молоко 3,2%"), QStringLiteral("12.50"), QStringLiteral("=1+2")},
        {QStringLiteral("Хлеб"), QStringLiteral("3.00"), QStringLiteral("https://example.com/x")},
    };
    for (const QStringList &texts : rows) {
        QList<QStandardItem *> items;
        for (const QString &text : texts)
            items << new QStandardItem(text);
        // Each row list holds one item per column, and appendRow takes the items into the model.
        model->appendRow(items);
    }
    return model;
}

} // namespace

// Each slot is a QtTest case, and each *_data slot feeds rows to the slot of the same name without
// the suffix. The fields hold the directory that written files go to, the recorder of opened URLs
// and the Documents path of the temporary home.
class TestXlsxExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void write_layoutWithAndWithoutSubtitle_data();
    void write_layoutWithAndWithoutSubtitle();
    void write_textStaysTextNumbersStayNumbers();
    void write_emptyModelGivesTitleAndHeaderOnly();
    void write_columnWidthsFollowLongestText();
    void write_tooLongCellIsCutAndTheRestWritten_data();
    void write_tooLongCellIsCutAndTheRestWritten();
    void sheet_tooLongTextIsCutAndTheFileSaved_data();
    void sheet_tooLongTextIsCutAndTheFileSaved();
    void write_charactersXmlCannotHoldAreDropped_data();
    void write_charactersXmlCannotHoldAreDropped();
    void sheet_escapeLookalikesReadBackAsWritten_data();
    void sheet_escapeLookalikesReadBackAsWritten();
    void sheet_everyMagnitudeOfNumberReadsBack();
    void write_nullModelFails();
    void export_createsDocumentsFolderAndOpensFile();
    void export_sameTitleReplacesFile();
    void export_unwritableFileFailsAndOpensNothing();

private:
    QTemporaryDir m_dir;
    // Collects the URLs that exports asked to open. init clears it, so each test sees only its own
    // opens.
    FileOpenRecorder m_recorder;
    // Documents folder of the temporary home, where exportTableModelToXlsx puts its file;
    // initTestCase stops if this is empty.
    QString m_documents;
};

void TestXlsxExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An unzip executable must be found before any test runs; without one the whole test case
    // stops here.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty());
    // The Documents folder is created and emptied here: keep it inside a temporary home, whoever runs the test.
    m_documents = useTemporaryHome(m_dir.filePath(QStringLiteral("home")));
    QVERIFY(!m_documents.isEmpty());
}

void TestXlsxExport::init()
{
    // Any warning not declared with ignoreMessage fails the test, so every test that expects a cut
    // or an error declares its warning before writing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_recorder.opened.clear();
    // Export tests start without a Documents folder: one checks that the export creates it,
    // another counts the files in it.
    QDir(m_documents).removeRecursively();
}

void TestXlsxExport::cleanup()
{
    // Removes what an export test left, such as a folder made to block a file, so it does not
    // reach the next test.
    QDir(m_documents).removeRecursively();
}

void TestXlsxExport::write_layoutWithAndWithoutSubtitle_data()
{
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<int>("headerRow");
    // With a subtitle the rows are title, subtitle, header, which puts the header in row 3;
    // without one the header moves up to row 2.
    QTest::newRow("subtitle in row 2, header in row 3") << QStringLiteral("Период: 01.01.2026 - 31.01.2026") << 3;
    QTest::newRow("no subtitle, header in row 2") << QString() << 2;
}

void TestXlsxExport::write_layoutWithAndWithoutSubtitle()
{
    QFETCH(QString, subtitle);
    QFETCH(int, headerRow);
    QStandardItemModel *model = makeGoodsModel(this);
    const QString file = m_dir.filePath(QStringLiteral("layout.xlsx"));
    QString error;
    QVERIFY(writeTableModelToXlsx(model, QStringLiteral("Отчет"), subtitle, file, &error));
    QVERIFY(error.isEmpty());

    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("Отчет"));
    // Only with a subtitle does row 2 hold it; without one, row 2 is the header checked below.
    if (!subtitle.isEmpty())
        QCOMPARE(sheet.cells.value("A2").value, subtitle);
    const QString h = QString::number(headerRow);
    QCOMPARE(sheet.cells.value("A" + h).value, QStringLiteral("Наименование"));
    QCOMPARE(sheet.cells.value("C" + h).value, QStringLiteral("Код"));
    const QString first = QString::number(headerRow + 1);
    const QString second = QString::number(headerRow + 2);
    QCOMPARE(sheet.cells.value("A" + first).value, QStringLiteral("Молоко 3,2%"));
    QCOMPARE(sheet.cells.value("B" + second).value, QStringLiteral("3.00"));
    // Two data rows follow the header. The cell count is one per row above the header (title and
    // subtitle fill only column A) plus three columns for the header and the two rows: 2 + 9 = 11
    // with a subtitle, 1 + 9 = 10 without.
    QCOMPARE(sheet.rowCount, headerRow + 2);
    QCOMPARE(sheet.cells.size(), (headerRow - 1) + 3 * 3);
}

void TestXlsxExport::write_textStaysTextNumbersStayNumbers()
{
    QStandardItemModel *model = makeGoodsModel(this);
    QList<QStandardItem *> numbers;
    // DisplayRole is set to numbers rather than strings, so the export sees numeric values and not
    // text.
    numbers << new QStandardItem() << new QStandardItem() << new QStandardItem();
    numbers[0]->setData(42, Qt::DisplayRole);
    numbers[1]->setData(3.25, Qt::DisplayRole);
    numbers[2]->setData(std::numeric_limits<double>::quiet_NaN(), Qt::DisplayRole);
    model->appendRow(numbers);
    QList<QStandardItem *> integers;
    integers << new QStandardItem() << new QStandardItem() << new QStandardItem();
    // 999999999999999 has 15 digits and stays a number. The qint64 minimum has 19 digits and the
    // quint64 maximum has 20, so both must stay text.
    integers[0]->setData(Q_INT64_C(999999999999999), Qt::DisplayRole);
    integers[1]->setData(std::numeric_limits<qint64>::min(), Qt::DisplayRole);
    integers[2]->setData(Q_UINT64_C(18446744073709551615), Qt::DisplayRole);
    model->appendRow(integers);
    const QString file = m_dir.filePath(QStringLiteral("types.xlsx"));
    QVERIFY(writeTableModelToXlsx(model, QStringLiteral("Типы"), QString(), file));

    // Row 1 holds the title and row 2 the header, so model rows start at row 3: the goods at 3 and
    // 4, the numbers at 5 and the integers at 6.
    const Sheet sheet = readSheet(file);
    // A number shown as text keeps its text (and its trailing zero).
    QCOMPARE(sheet.cells.value("B3").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("B3").value, QStringLiteral("12.50"));
    // Text that looks like a formula or a link is stored as that text.
    QCOMPARE(sheet.cells.value("C3").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("C3").value, QStringLiteral("=1+2"));
    QCOMPARE(sheet.cells.value("C4").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("C4").value, QStringLiteral("https://example.com/x"));
    // The link-looking text must not turn into a hyperlink either.
    QVERIFY(!sheet.hasHyperlinks);
    // Numeric values are numbers; a NaN has no number form and stays text.
    QCOMPARE(sheet.cells.value("A5").type, QStringLiteral("n"));
    QCOMPARE(sheet.cells.value("A5").value, QStringLiteral("42"));
    QCOMPARE(sheet.cells.value("B5").type, QStringLiteral("n"));
    QCOMPARE(sheet.cells.value("B5").value.toDouble(), 3.25);
    QCOMPARE(sheet.cells.value("C5").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("C5").value, QStringLiteral("nan"));
    // Whole numbers longer than the 15 digits a spreadsheet keeps stay text, with every digit.
    QCOMPARE(sheet.cells.value("A6").type, QStringLiteral("n"));
    QCOMPARE(sheet.cells.value("A6").value, QStringLiteral("999999999999999"));
    QCOMPARE(sheet.cells.value("B6").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("B6").value, QStringLiteral("-9223372036854775808"));
    QCOMPARE(sheet.cells.value("C6").type, QStringLiteral("s"));
    QCOMPARE(sheet.cells.value("C6").value, QStringLiteral("18446744073709551615"));
}

void TestXlsxExport::write_emptyModelGivesTitleAndHeaderOnly()
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Имя")});
    const QString file = m_dir.filePath(QStringLiteral("empty.xlsx"));
    QVERIFY(writeTableModelToXlsx(&model, QStringLiteral("Пусто"), QString(), file));
    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.rowCount, 2);
    // Only the title in A1 and the two header cells exist, in this order; an empty model adds no
    // data row.
    QCOMPARE(sheet.cells.keys(), (QList<QString> {"A1", "A2", "B2"}));
    QCOMPARE(sheet.cells.value("B2").value, QStringLiteral("Имя"));
}

void TestXlsxExport::write_columnWidthsFollowLongestText()
{
    QStandardItemModel *model = makeGoodsModel(this);
    const QString title = QStringLiteral("Справочник товаров");
    const QString file = m_dir.filePath(QStringLiteral("widths.xlsx"));
    QVERIFY(writeTableModelToXlsx(model, title, QString(), file));
    const Sheet sheet = readSheet(file);
    // Column 1 holds the title, its longest text; the others their longest cell.
    QVERIFY(qAbs(sheet.widths.value(1) - storedWidth(title.length() + 1)) < 0.01);
    QVERIFY(qAbs(sheet.widths.value(2) - storedWidth(QStringLiteral("12.50").length() + 1)) < 0.01);
    QVERIFY(qAbs(sheet.widths.value(3) - storedWidth(QStringLiteral("https://example.com/x").length() + 1)) < 0.01);
}

void TestXlsxExport::write_tooLongCellIsCutAndTheRestWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // 32,766 letters is one short of the 32,767 characters these rows keep, so a two-unit
    // character or a letter with a mark placed next would cross the limit.
    const QString x32766(32766, QLatin1Char('x'));
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    QTest::newRow("40,000 letters keep the first 32,767")
        << QString(40000, QLatin1Char('x')) << QString(32767, QLatin1Char('x'));
    // The pair would end at unit 32,768, so both halves are dropped rather than keeping one alone;
    // the "y" after it is cut too.
    QTest::newRow("a surrogate pair across the limit goes whole") << x32766 + smile + QStringLiteral("y") << x32766;
    // A letter followed by its combining mark: the letter would fit as character 32,767, but its
    // mark would not, so both are left out.
    QTest::newRow("a combining mark across the limit takes its letter along")
        << x32766 + QStringLiteral("\u0438\u0306zz") << x32766;
    // Exactly 32,767: nothing is cut, so text equals kept and no warning is expected.
    QTest::newRow("exactly 32,767 stay whole") << x32766 + QStringLiteral("y") << x32766 + QStringLiteral("y");
    // Each "_x0041_" is stored with its underscore escaped as "_x005F_", 13 characters: 2,520 of them
    // and the start of the next fill the cell.
    const QString lookalike = QStringLiteral("_x0041_");
    // 2,520 × 13 = 32,760 stored characters, so the kept text is 2,520 × 7 + 6 = 17,646
    // characters, far fewer than a plain text keeps.
    QTest::newRow("text that looks like escapes is cut where its stored form fills the cell")
        << lookalike.repeated(3000) << lookalike.repeated(2520) + QStringLiteral("_x0041");
}

void TestXlsxExport::write_tooLongCellIsCutAndTheRestWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // The long text sits at model row 0, column 1. Below the title and the header, that is sheet
    // cell B3, and the warning names it as (3, 2).
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Товар"), QStringLiteral("Описание")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Молоко")));
    model.setItem(0, 1, new QStandardItem(text));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("Хлеб")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("ржаной")));
    const QString file = m_dir.filePath(QStringLiteral("long.xlsx"));
    // Removed first, so a file from an earlier data row is never read back as this row's.
    QFile::remove(file);
    // A warning is expected only when something is cut. It names the lengths before and after, for
    // example 40000 and 32767 for the first row.
    if (text != kept) {
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("writeTableModelToXlsx cell \\(3, 2\\) cut from %1 to %2 characters")
                                   .arg(text.size())
                                   .arg(kept.size())));
    }
    QString error;
    QVERIFY(writeTableModelToXlsx(&model, QStringLiteral("Длинно"), QString(), file, &error));
    QVERIFY(error.isEmpty());

    const Sheet sheet = readSheet(file);
    // Sizes are compared first so that a mismatch reports two numbers. The full comparison uses
    // QVERIFY so that tens of thousands of characters are not printed.
    QCOMPARE(sheet.cells.value("B3").value.size(), kept.size());
    QVERIFY(sheet.cells.value("B3").value == kept);
    // Cells after the long one must still be written, both in its row and in the next.
    QCOMPARE(sheet.cells.value("A3").value, QStringLiteral("Молоко"));
    QCOMPARE(sheet.cells.value("A4").value, QStringLiteral("Хлеб"));
    QCOMPARE(sheet.cells.value("B4").value, QStringLiteral("ржаной"));
}

void TestXlsxExport::sheet_tooLongTextIsCutAndTheFileSaved_data()
{
    // Reuses the same rows, so the sheet writer must cut at the same places as the table export.
    write_tooLongCellIsCutAndTheRestWritten_data();
}

// Written through the sheet itself, as other exports do, a long text is cut as the table export cuts it.
void TestXlsxExport::sheet_tooLongTextIsCutAndTheFileSaved()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const QString file = m_dir.filePath(QStringLiteral("longsheet.xlsx"));
    QFile::remove(file);
    {
        // The sheet has its own scope, so it is destroyed before the file is read back.
        XlsxSheet sheet(file);
        sheet.writeText(0, 0, QStringLiteral("Молоко"));
        // The Text format shows up in the reader as the "@" number format checked below.
        sheet.writeText(0, 1, text, XlsxSheet::CellFormat::Text);
        sheet.writeNumber(1, 0, 2.5);
        // failureReason is printed only if save fails; after a good save, failure() must still
        // report None.
        QVERIFY2(sheet.save(), qPrintable(sheet.failureReason()));
        QCOMPARE(sheet.failure(), XlsxSheet::Failure::None);
    }
    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.cells.value("B1").value.size(), kept.size());
    QVERIFY(sheet.cells.value("B1").value == kept);
    QCOMPARE(sheet.cells.value("B1").numberFormat, QStringLiteral("@"));
    QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("Молоко"));
    QCOMPARE(sheet.cells.value("A2").value, QStringLiteral("2.5"));
    // Every row, the 17,646-character one included, expects storedWidth(255) for the long column
    // rather than its length plus one.
    QVERIFY(qAbs(sheet.widths.value(2) - storedWidth(255)) < 0.01);
}

void TestXlsxExport::write_charactersXmlCannotHoldAreDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("U+FFFE and U+FFFF") << QStringLiteral("Молоко\uFFFE 3,2%\uFFFF") << QStringLiteral("Молоко 3,2%");
    // Built with an explicit length of 12 UTF-16 units, so the NUL stays in the string instead of
    // ending it.
    QTest::newRow("a NUL does not end the text")
        << QString::fromUtf16(u"Хлеб\0 ржаной", 12) << QStringLiteral("Хлеб ржаной");
    // Controls 0x01, 0x08, 0x0B, 0x0C and 0x1F are dropped. Tab and line feed are among the
    // controls that XML 1.0 allows, so they stay.
    const QString controls = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x08) + QStringLiteral("c")
        + QChar(0x0B) + QChar(0x0C) + QChar(0x1F) + QStringLiteral("d\te\nf");
    QTest::newRow("control characters, but not tab and line feed") << controls << QStringLiteral("abcd\te\nf");
    // A lone high surrogate and a lone low surrogate, each between letters; both go, leaving xyz.
    QTest::newRow("halves of surrogate pairs alone")
        << QString::fromUtf16(u"x\xD83Dy\xDE00z", 5) << QStringLiteral("xyz");
    // A whole surrogate pair, a no-break space, the euro sign and the replacement character are
    // all valid XML and stay unchanged.
    const QString allowed = QStringLiteral("Сыр ") + smile + QStringLiteral(" \u00A0€\uFFFD");
    QTest::newRow("a whole pair and other characters stay") << allowed << allowed;
    // A NUL, U+FFFF and a lone low surrogate: all of them go and the text ends empty, which tests
    // a subtitle with nothing left.
    QTest::newRow("nothing left") << QString::fromUtf16(u"\0\xFFFF\xDC00", 3) << QString();
    // XML 1.0 allows carriage return, and it is kept alongside the line feed.
    QTest::newRow("carriage return stays") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
    // Escape-looking text is not decoded; its letters are kept and read back as given.
    QTest::newRow("text that looks like an escape keeps its letters")
        << QStringLiteral("a_x0041_b _X00e9_ _x005F_") << QStringLiteral("a_x0041_b _X00e9_ _x005F_");
}

// A character XML 1.0 cannot hold makes the whole workbook unreadable, and a NUL would cut the cell.
void TestXlsxExport::write_charactersXmlCannotHoldAreDropped()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QStandardItemModel model(2, 2);
    // The text goes into a header, two cells, the title and the subtitle, so every place where the
    // export writes text is checked.
    model.setHorizontalHeaderLabels({QStringLiteral("Товар"), QStringLiteral("Описание") + text});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Молоко")));
    model.setItem(0, 1, new QStandardItem(text));
    model.setItem(1, 0, new QStandardItem(text + QStringLiteral("!")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("ржаной")));
    const QString file = m_dir.filePath(QStringLiteral("xmlchars.xlsx"));
    QFile::remove(file);
    QString error;
    QVERIFY(writeTableModelToXlsx(&model, QStringLiteral("Отчет") + text, text, file, &error));
    QVERIFY(error.isEmpty());

    const Sheet sheet = readSheet(file);
    // A subtitle with nothing left leaves its row empty.
    QCOMPARE(sheet.rowCount, kept.isEmpty() ? 4 : 5);
    QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("Отчет") + kept);
    QCOMPARE(sheet.cells.value("B3").value, QStringLiteral("Описание") + kept);
    QCOMPARE(sheet.cells.value("A4").value, QStringLiteral("Молоко"));
    QCOMPARE(sheet.cells.value("B4").value, kept);
    QCOMPARE(sheet.cells.value("A5").value, kept + QStringLiteral("!"));
    QCOMPARE(sheet.cells.value("B5").value, QStringLiteral("ржаной"));
    if (!kept.isEmpty())
        QCOMPARE(sheet.cells.value("A2").value, kept);
    // The column is as wide as the longest text that went in.
    const int widest = int(QStringLiteral("Описание").size() + kept.size());
    QVERIFY(qAbs(sheet.widths.value(2) - storedWidth(widest + 1)) < 0.01);
}

void TestXlsxExport::sheet_escapeLookalikesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Each row writes every code 0000 to FFFF as "_x" + 4 hex digits, between what stands before and after it.
    const QList<QPair<QString, QString>> around = {{QStringLiteral("nothing"), QString()},
        {QStringLiteral("underscore"), QStringLiteral("_")}, {QStringLiteral("carriage return"), QStringLiteral("\r")},
        {QStringLiteral("line feed"), QStringLiteral("\n")}, {QStringLiteral("tab"), QStringLiteral("\t")},
        {QStringLiteral("CR LF"), QStringLiteral("\r\n")},
        {QStringLiteral("CR then underscore"), QStringLiteral("\r_")},
        {QStringLiteral("a letter"), QStringLiteral("a")}};
    for (const auto &before : around) {
        for (const auto &after : around) {
            QTest::addRow("%s, _xHHHH, %s", qPrintable(before.first), qPrintable(after.first))
                << before.second << after.second;
        }
    }
}

// "_xHHHH_" in a stored text stands for the character HHHH, and libxlsxwriter stores a carriage return as
// "_x000D_": whatever a text holds, a spreadsheet program reads it back as it was written.
void TestXlsxExport::sheet_escapeLookalikesReadBackAsWritten()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // 65,536 codes at 512 forms per cell make 128 joined cells. A joined cell holds at most 10 ×
    // 512 = 5,120 characters, so nothing is cut and no warning is raised.
    constexpr int kCodes = 0x10000;
    constexpr int kFormsPerCell = 512;
    // Upper- and lower-case digits and "X" take turns, so that every code is written in one of the forms.
    const auto form = [](int code) {
        QString digits = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0'));
        // Odd codes get upper-case digits, and codes leaving 2 when divided by 3 get "_X". For
        // example, 11 gives "_X000B" and 10 gives "_x000a".
        if (code % 2 == 1)
            digits = digits.toUpper();
        // A form has no closing underscore of its own. It gets one from an "after" of "_" or from
        // the next form in a joined cell: "_x0000" followed by "_x0001" holds "_x0000_".
        return (code % 3 == 2 ? QStringLiteral("_X") : QStringLiteral("_x")) + digits;
    };
    QList<QString> written;
    const QString file = m_dir.filePath(QStringLiteral("escapes.xlsx"));
    QFile::remove(file);
    {
        XlsxSheet sheet(file);
        // One cell of a form alone, and cells of forms one after another, where one form's end meets the next.
        QString joined;
        for (int code = 0; code < kCodes; ++code) {
            const QString text = before + form(code) + after;
            // Only the first 256 codes also get a cell of their own, which keeps the sheet to 384
            // rows: 256 single cells and 128 joined ones.
            if (code < 256) {
                written << text;
                // The row is the index in written, so the read-back loop can match each row to its
                // text.
                sheet.writeText(int(written.size() - 1), 0, text);
            }
            joined += text;
            // Every 512th code closes a joined cell. 65,536 is a multiple of 512, so joined is
            // empty when the loop ends.
            if ((code + 1) % kFormsPerCell == 0) {
                written << joined;
                sheet.writeText(int(written.size() - 1), 0, joined);
                joined.clear();
            }
        }
        QVERIFY2(sheet.save(), qPrintable(sheet.failureReason()));
    }
    const Sheet sheet = readSheet(file);
    for (int row = 0; row < written.size(); ++row) {
        const QString read = sheet.cells.value(QStringLiteral("A%1").arg(row + 1)).value;
        // Only the first 80 characters of each side are printed, because joined cells run to
        // thousands.
        QVERIFY2(read == written.at(row),
            qPrintable(QStringLiteral("row %1 wrote [%2] read [%3]")
                           .arg(row + 1)
                           .arg(written.at(row).left(80), read.left(80))));
    }
}

// A number is stored with 16 significant digits: every finite double, of every binary exponent, the smallest and
// the largest significand of each, either sign, reads back as a number that close to it, the largest doubles too.
void TestXlsxExport::sheet_everyMagnitudeOfNumberReadsBack()
{
    QList<double> written;
    // min_exponent - 1 is -1022, and the loop stops below max_exponent (1024), so exponents -1022
    // to 1023 cover every normal binary exponent.
    for (int exponent = std::numeric_limits<double>::min_exponent - 1;
         exponent < std::numeric_limits<double>::max_exponent; ++exponent) {
        for (const double significand :
            {1.0, 1.0 + std::numeric_limits<double>::epsilon(), 1.5, 2.0 - std::numeric_limits<double>::epsilon()}) {
            const double value = std::ldexp(significand, exponent);
            written << value << -value;
        }
    }
    // For the smallest subnormal and both zeros, the tolerance works out to 0 (for denorm_min the
    // product underflows), so these three must read back exactly.
    written << std::numeric_limits<double>::denorm_min() << 0.0 << -0.0;
    const QString file = m_dir.filePath(QStringLiteral("magnitudes.xlsx"));
    QFile::remove(file);
    {
        XlsxSheet sheet(file);
        for (int row = 0; row < written.size(); ++row)
            sheet.writeNumber(row, 0, written.at(row));
        QVERIFY2(sheet.save(), qPrintable(sheet.failureReason()));
    }
    const Sheet sheet = readSheet(file);
    for (int row = 0; row < written.size(); ++row) {
        const XlsxReader::Cell cell = sheet.cells.value(QStringLiteral("A%1").arg(row + 1));
        bool ok = false;
        const double read = cell.value.toDouble(&ok);
        const double value = written.at(row);
        // The value must parse, so "inf" or empty text fails. At 16 significant digits the
        // rounding error of a normal double stays under its size times 1e-15.
        const bool close = ok && std::fabs(read - value) <= std::fabs(value) * 1e-15;
        QVERIFY2(cell.type == QLatin1String("n") && close,
            qPrintable(QStringLiteral("wrote %1 read [%2]").arg(value, 0, 'g', 17).arg(cell.value)));
    }
}

void TestXlsxExport::write_nullModelFails()
{
    QString error;
    // A null model must log this warning, fill error and leave no file behind.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("writeTableModelToXlsx error:")));
    QVERIFY(!writeTableModelToXlsx(nullptr, QStringLiteral("x"), QString(), m_dir.filePath("null.xlsx"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath("null.xlsx")));
}

void TestXlsxExport::export_createsDocumentsFolderAndOpensFile()
{
    // init removed the folder, so this checks that the export creates it.
    QVERIFY(!QFileInfo::exists(m_documents));
    QStandardItemModel *model = makeGoodsModel(this);
    QVERIFY(exportTableModelToXlsx(model, QStringLiteral("Справочник пользователей"), QString()));
    // The file is named after the title plus ".xlsx" in Documents, and the title also lands in A1.
    const QString file = QDir(m_documents).filePath(QStringLiteral("Справочник пользователей.xlsx"));
    QVERIFY(QFileInfo::exists(file));
    // Exactly one open was asked for, with the file's local URL.
    QCOMPARE(m_recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    QCOMPARE(readSheet(file).cells.value("A1").value, QStringLiteral("Справочник пользователей"));
}

void TestXlsxExport::export_sameTitleReplacesFile()
{
    QStandardItemModel *model = makeGoodsModel(this);
    // The second export has the same title and no subtitle. It replaces the first: its header is
    // in row 2, the folder holds one file, and each export asked to open it once.
    QVERIFY(exportTableModelToXlsx(model, QStringLiteral("Дисконты"), QStringLiteral("первый")));
    QVERIFY(exportTableModelToXlsx(model, QStringLiteral("Дисконты"), QString()));
    const QString file = QDir(m_documents).filePath(QStringLiteral("Дисконты.xlsx"));
    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.cells.value("A2").value, QStringLiteral("Наименование"));
    QCOMPARE(QDir(m_documents).entryList(QDir::Files), QStringList {QStringLiteral("Дисконты.xlsx")});
    QCOMPARE(m_recorder.opened.size(), 2);
}

void TestXlsxExport::export_unwritableFileFailsAndOpensNothing()
{
    // A folder standing where the file should go cannot be replaced, whoever runs the test.
    QVERIFY(QDir().mkpath(QDir(m_documents).filePath(QStringLiteral("Прайсы.xlsx"))));
    QStandardItemModel *model = makeGoodsModel(this);
    QString error;
    // The warning and the returned error both name the blocked file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("writeTableModelToXlsx error:.*Прайсы")));
    QVERIFY(!exportTableModelToXlsx(model, QStringLiteral("Прайсы"), QString(), &error));
    QVERIFY(error.contains(QStringLiteral("Прайсы.xlsx")));
    // After a failed write, no open may be asked for.
    QVERIFY(m_recorder.opened.isEmpty());
}

// Runs initTestCase, then every test slot in declaration order, each between init and cleanup.
QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
