#include "FieldSource.h"
#include "Goods.h"
#include "HeapUse.h"
#include "JCashDocument.h"
#include "RepSalesItemPlain.h"
#include "User.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

/** How a record is made of a JSON object: its own constructor, or the fields an answer's rows are read through. */
enum class Making
{
    Constructor,
    RowFields,
};

using Record = std::shared_ptr<const Vorel::AbstractJsonObject>;
/** A record made of json. */
using MakeRecord = std::function<Record(const QJsonObject &json, Making making)>;

template <typename R> MakeRecord maker()
{
    return [](const QJsonObject &json, Making making) -> Record {
        if (making == Making::Constructor)
            return std::make_shared<R>(json);
        Vorel::JsonObjectFields fields(json);
        return std::make_shared<R>(Vorel::FieldSource::make<R>(fields));
    };
}

} // namespace

Q_DECLARE_METATYPE(Making)
Q_DECLARE_METATYPE(MakeRecord)

/** The fields of a JSON object as the records read them. */
class TestFieldSource : public QObject
{
    Q_OBJECT

private slots:
    void reading_aRecordHoldsItsTextsOnce_data();
    void reading_aRecordHoldsItsTextsOnce();
};

void TestFieldSource::reading_aRecordHoldsItsTextsOnce_data()
{
    QTest::addColumn<MakeRecord>("make");
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<Making>("making");

    const QList<std::tuple<const char *, MakeRecord, const char *>> kinds {
        {"user", maker<Vorel::User>(), "Name"},
        {"goods item", maker<Vorel::Goods>(), "Name"},
        {"cash document", maker<Vorel::JCashDocument>(), "Number"},
        {"sales row", maker<Vorel::RepSalesItemPlain>(), "Goods"},
    };
    for (const auto &[kind, make, key] : kinds) {
        QTest::addRow("%s by its constructor", kind) << make << key << Making::Constructor;
        QTest::addRow("%s from an answer row's fields", kind) << make << key << Making::RowFields;
    }
}

// A record keeps the keys it does not read; the texts it read into its members it holds once and at their
// size: not again in its kept object (which held its whole row a second time), nor with room for twice their
// characters (as Qt makes a Cyrillic text it keeps as UTF-8).
void TestFieldSource::reading_aRecordHoldsItsTextsOnce()
{
    QFETCH(MakeRecord, make);
    QFETCH(QString, textKey);
    QFETCH(Making, making);
    if (heapBytesInUse() < 0 || kSanitized)
        QSKIP("the heap's live bytes are read from glibc, without a sanitizer's allocator");

    // Half a million Cyrillic letters: a megabyte as a QString, and as much again in Qt's JSON storage.
    const QString text(500000, QChar(0x0436));
    const QByteArray row = QJsonDocument(QJsonObject {{"Id", "r-1"}, {textKey, text}, {"Unknown", "kept"}}).toJson();
    const qint64 before = heapBytesInUse();
    Record record;
    {
        const QJsonObject json = QJsonDocument::fromJson(row).object();
        record = make(json, making);
    }
    const qint64 held = heapBytesInUse() - before;

    const QJsonObject written = record->toJson(false);
    QCOMPARE(written.value(textKey).toString(), text);
    QCOMPARE(written.value("Unknown").toString(), QStringLiteral("kept"));
    const qint64 textBytes = text.size() * qint64(sizeof(QChar));
    QVERIFY2(held < textBytes + textBytes / 2,
        qPrintable(QStringLiteral("%1 bytes held for a text of %2").arg(held).arg(textBytes)));
}

QTEST_GUILESS_MAIN(TestFieldSource)
#include "tst_fieldsource.moc"
