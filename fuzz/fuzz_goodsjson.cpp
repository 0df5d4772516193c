// The goods import of JSON arrays, matched against the demo server's goods.
//
// Properties: every counted entry that is an object becomes a ready goods item; the keys the
// server keeps for itself ("_id", "Modified") never reach a ready item, and no ready item is deleted.

#include "FuzzSupport.h"
#include "GoodsFileReader.h"
#include "GoodsKnown.h"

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
        goods.toJson(true);
        Vorel::Goods copy(goods);
    }
    return 0;
}
