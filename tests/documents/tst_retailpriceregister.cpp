#include "RetailPriceRegister.h"

#include "ServerSession.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

/** Income and set-price documents made for the register, with goods of their own (see the files). */
QString registerFixtures()
{
    return QStringLiteral(VR_TEST_DATA_DIR "/priceregister");
}

using Rows = QList<QStringList>;

const QStringList kTitles {"Наименование", "Штрихкод", "Количество", "Цена поступления", "Сумма поступления",
    "Торговая надбавка,%", "Торг.надб. поставщика,%", "Цена розничная", "Сумма розничная"};

/** Rows 1 to the last, nine columns each, as the sheet holds them; a missing cell reads "". */
/** A cell as the spreadsheet shows it: a number with the decimals of its format ("0.000" shows three). */
QString shownText(const XlsxReader::Cell &cell)
{
    if (cell.type != QLatin1String("n") || cell.value.isEmpty())
        return cell.value;
    const int point = cell.numberFormat.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(cell.numberFormat.size()) - point - 1;
    return QString::number(cell.value.toDouble(), 'f', decimals);
}

Rows sheetRows(const XlsxReader::Sheet &sheet, int lastRow)
{
    Rows rows;
    for (int row = 1; row <= lastRow; ++row) {
        QStringList cells;
        for (char column = 'A'; column <= 'I'; ++column)
            cells << shownText(sheet.cells.value(QStringLiteral("%1%2").arg(QLatin1Char(column)).arg(row)));
        rows << cells;
    }
    return rows;
}

/** Every file in the folder, so that a test sees a scratch file left behind too. */
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestRetailPriceRegister : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void write_positionsAndTotals_data();
    void write_positionsAndTotals();
    void write_failureWritesNothing_data();
    void write_failureWritesNothing();
    void write_unreplaceableFileGivesItsPath();

private:
    QString registerPath() const { return QDir(m_documents).filePath("Реестр розничных цен.xlsx"); }

    QTemporaryDir m_home;
    QString m_documents;
    std::unique_ptr<ServerSession> m_session;
};

void TestRetailPriceRegister::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", registerFixtures()}), qPrintable(m_session->error));
}

void TestRetailPriceRegister::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    // The register makes the Documents folder when it is missing.
    QVERIFY(QDir(m_documents).removeRecursively());
}

void TestRetailPriceRegister::write_positionsAndTotals_data()
{
    QTest::addColumn<QString>("setPriceId");
    QTest::addColumn<QString>("incomeId");
    QTest::addColumn<Rows>("rows");

    // Names and mark-ups come from the goods catalog, not from the lines.
    const Rows cookiesAndWafers {kTitles,
        {"Печенье «Юбилейное» 400 г", "4810000000201", "1.500", "2.22", "3.333", "25.0", "10.0", "10.00", "15.00"},
        {"Вафли «Артек»", "4810000000218", "2.000", "2.00", "4.000", "17.5", "0.0", "20.00", "40.00"},
        {"И Т О Г О:", "", "3.500", "", "7.330", "", "", "", "55.00"}};
    QTest::newRow("retail sums of the quantities at the new prices; the income total rounded to 2")
        << "sp-2"
        << "in-2" << cookiesAndWafers;
    // One goods item however each document writes its code; the register names it as the catalog does.
    QTest::newRow("the set-price lines write the codes otherwise") << "sp-gtin"
                                                                   << "in-2" << cookiesAndWafers;
    // 0.347 + 1.125 = 1.472; rounded to 2 after each addition it would read 1.480.
    QTest::newRow("weighed goods keep grams in the quantity total")
        << "sp-w"
        << "in-w"
        << Rows {kTitles,
               {"Сыр «Российский» весовой", "2000000000022", "0.347", "21.90", "7.600", "30.0", "12.5", "27.50",
                   "9.54"},
               {"Сахар весовой", "2000000000015", "1.125", "2.60", "2.930", "15.0", "0.0", "3.20", "3.60"},
               {"И Т О Г О:", "", "1.472", "", "10.530", "", "", "", "13.14"}};
    QTest::newRow("documents without lines: the totals in row 3, all 0")
        << "sp-0"
        << "in-0"
        << Rows {kTitles, QStringList(9, QString()), {"И Т О Г О:", "", "0.000", "", "0.000", "", "", "", "0.00"}};
}

void TestRetailPriceRegister::write_positionsAndTotals()
{
    QFETCH(QString, setPriceId);
    QFETCH(QString, incomeId);
    QFETCH(Rows, rows);
    RetailPriceRegister priceRegister(&m_session->dao);
    QVERIFY2(priceRegister.write(setPriceId, incomeId), qPrintable(priceRegister.errorText()));
    QCOMPARE(priceRegister.errorText(), QString());
    QCOMPARE(priceRegister.filePath(), QDir::toNativeSeparators(registerPath()));
    QCOMPARE(filesIn(m_documents), QStringList {"Реестр розничных цен.xlsx"});

    const XlsxReader::Sheet sheet = XlsxReader::readSheet(registerPath());
    QCOMPARE(sheetRows(sheet, int(rows.size())), rows);
    // Nothing else in the sheet; names and barcodes are texts, amounts are numbers.
    int filled = 0;
    for (const QStringList &row : rows)
        filled += int(row.size() - row.count(QString()));
    QCOMPARE(sheet.cells.size(), filled);
    for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
        const bool textColumn = it.key().startsWith(QLatin1Char('A')) || it.key().startsWith(QLatin1Char('B'))
            || it.key().mid(1) == QLatin1String("1");
        QCOMPARE(it.value().type, QString(textColumn ? "s" : "n"));
    }
}

void TestRetailPriceRegister::write_failureWritesNothing_data()
{
    QTest::addColumn<QString>("setPriceId");
    QTest::addColumn<QString>("incomeId");
    QTest::addColumn<QString>("message");

    QTest::newRow("no set-price document") << "sp-none"
                                           << "in-2"
                                           << "Невозможно загрузить документ установки цены\nДокумент не найден";
    QTest::newRow("no income document") << "sp-2"
                                        << "in-none"
                                        << "Невозможно загрузить документ поступления\nДокумент не найден";
    QTest::newRow("fewer positions than the income document")
        << "sp-short"
        << "in-2"
        << "Количество товарных позиций в документе установка цен 204 отличается от документа поступления 201.\n"
           "Создайте новый документ установки цен или добавьте/удалите товарные позиции.";
    QTest::newRow("other goods in the second position, after a good first one")
        << "sp-other"
        << "in-2"
        << "Несовпадение товаров в позиции 2 документов установки цены 203 и поступления 201";
    // The name stands as typed: the message is plain text, nothing in it is markup.
    QTest::newRow("goods of the second position missing from the catalog")
        << "sp-lost"
        << "in-lost"
        << "Невозможно загрузить информацию о товаре 4819999999999 Сок <яблочный> & Ко\nДокумент не найден";
}

void TestRetailPriceRegister::write_failureWritesNothing()
{
    QFETCH(QString, setPriceId);
    QFETCH(QString, incomeId);
    QFETCH(QString, message);
    RetailPriceRegister priceRegister(&m_session->dao);

    // A new folder gets no file at all.
    QVERIFY(!priceRegister.write(setPriceId, incomeId));
    QCOMPARE(priceRegister.errorText(), message);
    QVERIFY(!QFileInfo::exists(m_documents) || filesIn(m_documents).isEmpty());

    // An older register stays as it was.
    QVERIFY(QDir().mkpath(m_documents));
    QFile older(registerPath());
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older register");
    older.close();
    QVERIFY(!priceRegister.write(setPriceId, incomeId));
    QCOMPARE(filesIn(m_documents), QStringList {"Реестр розничных цен.xlsx"});
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("an older register"));
}

void TestRetailPriceRegister::write_unreplaceableFileGivesItsPath()
{
    // A folder of that name cannot be replaced by a file, as a file held open elsewhere cannot.
    QVERIFY(QDir().mkpath(registerPath()));
    QFile inside(QDir(registerPath()).filePath("keep.txt"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    RetailPriceRegister priceRegister(&m_session->dao);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("save error:"));
    QVERIFY(!priceRegister.write("sp-2", "in-2"));
    QCOMPARE(priceRegister.errorText(), "Ошибка экспорт а файла " + QDir::toNativeSeparators(registerPath()));
    QCOMPARE(filesIn(m_documents), QStringList {"Реестр розничных цен.xlsx"});
    QVERIFY(QFileInfo(registerPath()).isDir());
    QVERIFY(inside.exists());
}

QTEST_GUILESS_MAIN(TestRetailPriceRegister)

#include "tst_retailpriceregister.moc"
