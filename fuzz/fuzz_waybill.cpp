// The electronic waybill reader (XML, the encoding from its declaration).
//
// Properties: a refused file has an operator's message and no lines; an accepted one has a valid
// date, a number, a shipper name, and only lines with a GTIN, a name, a quantity and a cost above 0;
// the accepted and skipped lines add up to the elements of the list.

#include "FuzzSupport.h"
#include "WaybillReader.h"

#include <QtMath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    const WaybillReading reading = WaybillReader::readData(VrFuzz::bytes(data, size));
    if (!reading.ok) {
        if (reading.error.isEmpty() || !reading.lines.isEmpty())
            VrFuzz::fail("a refused waybill without a message, or with lines", reading.error);
        return 0;
    }
    if (!reading.date.isValid() || reading.number.isEmpty() || reading.shipperName.isEmpty())
        VrFuzz::fail("an accepted waybill without its header", reading.number);
    if (reading.lines.size() + reading.warnings.size() != reading.itemCount)
        VrFuzz::fail("lines and warnings do not add up to the items", QString::number(reading.itemCount));
    for (const WaybillLine &line : reading.lines) {
        if (line.gtin.isEmpty() || line.name.isEmpty() || !(line.quantity > 0) || !(line.cost > 0)
            || !qIsFinite(line.quantity) || !qIsFinite(line.cost) || !qIsFinite(line.vatRate))
            VrFuzz::fail("an accepted line breaks the line rules", line.number);
    }
    return 0;
}
