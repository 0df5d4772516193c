// The operator's texts for files that cannot be read and JSON that does not parse: Russian, with the
// place of a JSON error as an editor shows it.
#include "FileTexts.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Runs every private slot as a test case under QTEST_GUILESS_MAIN; each `_data` slot fills the
// rows that the slot of the same name without `_data` then fetches.
class TestFileTexts : public QObject
{
    Q_OBJECT

private slots:
    void fileErrorText_ofAFileThatCannotBeOpened();
    void jsonErrorText_data();
    void jsonErrorText();
};

// Each block first makes QFile::open fail for one known reason and then checks the text
// fileErrorText gives for that failed QFile. The last check shows that a QFile which did open
// gives an empty string.
void TestFileTexts::fileErrorText_ofAFileThatCannotBeOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile missing(dir.filePath("missing.csv"));
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    QCOMPARE(Vorel::fileErrorText(missing), QStringLiteral("файл не найден"));

    // Opening the temporary directory itself fails too, and it must get its own text rather than
    // the "not found" one.
    QFile folder(dir.path());
    QVERIFY(!folder.open(QIODevice::ReadOnly));
    QCOMPARE(Vorel::fileErrorText(folder), QStringLiteral("это папка, а не файл"));

    // The link points at a name that is never created, so the link exists but its target does not.
    QVERIFY(QFile::link(dir.filePath("gone.csv"), dir.filePath("link.csv")));
    QFile dangling(dir.filePath("link.csv"));
    QVERIFY(!dangling.open(QIODevice::ReadOnly));
    QCOMPARE(Vorel::fileErrorText(dangling), QStringLiteral("ссылка ведёт на файл, которого нет"));

    // Opening for writing under a folder that does not exist; the expected text names that
    // folder's full path rather than the file.
    QFile nowhere(dir.filePath("gone/list.csv"));
    QVERIFY(!nowhere.open(QIODevice::WriteOnly));
    QCOMPARE(Vorel::fileErrorText(nowhere), QStringLiteral("папка %1 не найдена").arg(dir.filePath("gone")));

    QFile fine(dir.filePath("fine.csv"));
    QVERIFY(fine.open(QIODevice::WriteOnly));
    // fine.csv was just created by the open above, so this path has a file where a folder is
    // expected.
    QFile underAFile(dir.filePath("fine.csv/list.csv"));
    QVERIFY(!underAFile.open(QIODevice::WriteOnly));
    QCOMPARE(
        Vorel::fileErrorText(underAFile), QStringLiteral("%1 - это файл, а не папка").arg(dir.filePath("fine.csv")));
    QCOMPARE(Vorel::fileErrorText(fine), QString());
}

void TestFileTexts::jsonErrorText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");

    QTest::newRow("a string not closed on line 2")
        << QByteArray("[\n  {\"Name\": \"Молоко") << "текст в кавычках не закрыт (строка 2, позиция 19)";
    // The three Cyrillic letters take two bytes each in UTF-8, so a byte count would put the
    // column further right than the character count expected here.
    QTest::newRow("columns count characters, not bytes") << QByteArray("[{\"Name\": \"Сок\", \"Price\": 1.2.3}]")
                                                         << "объект не закрыт (нет \"}\") (строка 1, позиция 31)";
    QTest::newRow("text after the document")
        << QByteArray("[]\r\n]") << "лишний текст после конца документа (строка 2, позиция 1)";
    // Column 12 is the first byte after the opening quote, where the bytes that are not valid
    // UTF-8 begin.
    QTest::newRow("bytes that are no UTF-8") << QByteArray("[{\"Name\": \"\xcc\xee\xeb\xee\xea\xee\"}]")
                                             << "текст не в кодировке UTF-8 (строка 1, позиция 12)";
    QTest::newRow("a name without its colon")
        << QByteArray("[{\"Name\" 1}]") << "нет двоеточия после имени поля (строка 1, позиция 11)";
}

void TestFileTexts::jsonErrorText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QJsonParseError error;
    // The row must really be rejected by the parser; otherwise error holds no failure for
    // jsonErrorText to describe.
    QVERIFY(QJsonDocument::fromJson(json, &error).isNull());
    const QString shown = Vorel::jsonErrorText(json, error);
    // On a mismatch the produced text is printed as the failure message.
    QVERIFY2(shown == text, qPrintable(shown));
}

QTEST_GUILESS_MAIN(TestFileTexts)
#include "tst_filetexts.moc"
