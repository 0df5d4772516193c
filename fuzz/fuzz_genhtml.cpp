// The HTML builders of printed documents and price tags. A document of the test fixtures (or three
// demo goods for price tags) gets its text fields from the input: the first byte picks the builder,
// the rest is UTF-8 text whose lines fill the text fields in turn.
//
// Property: no '<' of the data reaches the page unescaped. The page is built twice, once from the
// data and once from the same data with every '<' made '_'; both must hold the same number of '<',
// the template's own markup.

#include "FuzzSupport.h"
#include "GenHtmlBase.h"
#include "GenHtmlCancellation.h"
#include "GenHtmlCashShift.h"
#include "GenHtmlCheck.h"
#include "GenHtmlIssuingCash.h"
#include "GenHtmlMoneyOrder.h"
#include "GenHtmlPriceTags.h"
#include "GoodsKnown.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

QJsonObject fixture(const char *name)
{
    QFile file(QStringLiteral(VR_SOURCE_DIR "/tests/output/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        VrFuzz::fail("missing fixture", file.fileName());
    return QJsonDocument::fromJson(file.readAll()).object();
}

/** Keys whose values are no free text: identities and moments stay as the fixture has them. */
bool keepsValue(const QString &key)
{
    return key == QLatin1String("Id") || key == QLatin1String("Position") || key == QLatin1String("Modified")
        || key.endsWith(QLatin1String("Date"));
}

struct Filler
{
    QStringList pieces;
    int next = 0;
    QString take() { return pieces.at(next++ % pieces.size()); }
};

QJsonValue fill(const QJsonValue &value, Filler &filler);

QJsonObject fillObject(const QJsonObject &object, Filler &filler)
{
    QJsonObject filled;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        filled.insert(it.key(), it.value().isString() && keepsValue(it.key()) ? it.value() : fill(it.value(), filler));
    return filled;
}

QJsonValue fill(const QJsonValue &value, Filler &filler)
{
    if (value.isString())
        return filler.take();
    if (value.isObject())
        return fillObject(value.toObject(), filler);
    if (value.isArray()) {
        QJsonArray filled;
        for (const QJsonValue &element : value.toArray())
            filled.append(fill(element, filler));
        return filled;
    }
    return value;
}

QString page(int builder, const QStringList &pieces)
{
    static const QList<QJsonObject> documents {fixture("check_sale.json"), fixture("check_refund.json"),
        fixture("cancellation.json"), fixture("cashshift.json"), fixture("issuingcash.json"),
        fixture("moneyorder_deposit.json"), fixture("moneyorder_withdrawal.json")};

    Filler filler {pieces};
    if (builder == int(documents.size())) {
        QList<Vorel::Goods> goods;
        for (const Vorel::Goods &known : VrFuzz::knownGoods().mid(0, 4))
            goods.append(Vorel::Goods(fillObject(known.toJson(false), filler)));
        GenHtmlPriceTags tags;
        return tags.getHtmlOfPriceTags(goods, filler.take(), StandardTemplateId);
    }

    std::unique_ptr<GenHtmlBase> generator;
    switch (builder) {
    case 0:
    case 1:
        generator = std::make_unique<GenHtmlCheck>();
        break;
    case 2:
        generator = std::make_unique<GenHtmlCancellation>();
        break;
    case 3:
        generator = std::make_unique<GenHtmlCashShift>();
        break;
    case 4:
        generator = std::make_unique<GenHtmlIssuingCash>();
        break;
    default:
        generator = std::make_unique<GenHtmlMoneyOrder>();
        break;
    }
    return generator->getHtml(fillObject(documents.at(builder), filler));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init(true);
    if (size < 1)
        return 0;
    const int builder = data[0] % 8;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QStringList pieces = text.split(QLatin1Char('\n'));

    QStringList harmless = pieces;
    for (QString &piece : harmless)
        piece.replace(QLatin1Char('<'), QLatin1Char('_'));

    const QString withData = page(builder, pieces);
    const QString without = page(builder, harmless);
    if (withData.count(QLatin1Char('<')) != without.count(QLatin1Char('<')))
        VrFuzz::fail("a '<' of the data reached the page unescaped", withData);
    return 0;
}
