// The goods import of JSON arrays, matched against the demo server's goods.
//
// Properties: no more goods are ready than entries were counted; the keys the server keeps for
// itself ("_id", "Modified") never reach a ready item, no ready item is deleted, and no ready item's
// barcode is in a spreadsheet's exponent form (the demo server's goods hold none).

#include "FuzzSupport.h"
#include "GoodsFileReader.h"
#include "GoodsKnown.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    const QString path = VrFuzz::writeInput(QStringLiteral("goods.json"), VrFuzz::bytes(data, size));
    const GoodsReading reading = GoodsFileReader::readJson(path, VrFuzz::knownGoods());
    if (reading.ready.size() > reading.readCount)
        VrFuzz::fail("more goods ready than read", reading.messages);
    for (const Vorel::Goods &goods : reading.ready) {
        const QJsonObject full = goods.toJson(false);
        if (full.contains(QLatin1String("_id")) || full.contains(QLatin1String("Modified")))
            VrFuzz::fail("a server-kept key reached an imported goods item", goods.barcode());
        if (goods.deleted())
            VrFuzz::fail("an import would delete a goods item", goods.barcode());
        static const QRegularExpression exponent(QStringLiteral(R"(^[+-]?[0-9]+(?:[.,][0-9]+)?[eE][+-][0-9]+$)"));
        if (exponent.match(goods.barcode()).hasMatch())
            VrFuzz::fail("a ready goods item's barcode is a spreadsheet's exponent form", goods.barcode());
        goods.toJson(true);
        Vorel::Goods copy(goods);
    }
    return 0;
}
