// The goods import of ';'-separated text files (the goods tab and the watched folder read it the
// same way), matched against the demo server's goods.
//
// Properties: no more goods are ready than entries were counted; every ready goods item has a
// numeric barcode above 99, a name of at least 3 characters and a finite price of 0 or more, and its texts
// are whole characters (no lone surrogate from a damaged UTF-16 file).

#include "FuzzSupport.h"
#include "GoodsFileReader.h"
#include "GoodsKnown.h"

#include <QtMath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    const QString path = VrFuzz::writeInput(QStringLiteral("goods.csv"), VrFuzz::bytes(data, size));
    const GoodsReading reading = GoodsFileReader::readCsv(path, VrFuzz::knownGoods());
    if (reading.ready.size() > reading.readCount)
        VrFuzz::fail("more goods ready than read", reading.messages);
    for (const Vorel::Goods &goods : reading.ready) {
        bool numeric = false;
        const qulonglong code = goods.barcode().toULongLong(&numeric);
        if (!numeric || code <= 99 || goods.name().size() < 3 || !qIsFinite(goods.price()) || goods.price() < 0)
            VrFuzz::fail("a ready goods item breaks the line rules", goods.barcode() + QLatin1Char(';') + goods.name());
        if (!goods.name().isValidUtf16() || !goods.vendorCode().isValidUtf16())
            VrFuzz::fail("a ready goods item holds a broken character", goods.barcode());
        goods.toJson(false);
        goods.toJson(true);
    }
    return 0;
}
