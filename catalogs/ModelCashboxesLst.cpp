/*
 * Builds a name-and-serial list of cash boxes from the Dao for a TextValuePairsModel. loadData()
 * replaces all rows in one step, and getNameBySerial looks a serial up in whatever the last
 * successful load left.
 */
#include "ModelCashboxesLst.h"

#include "Dao.h"
#include "voreldebug.h"

#include <utility>

namespace {
const QString kLogTag = QStringLiteral("Model_CashBx");
} // namespace

ModelCashboxesLst::ModelCashboxesLst(Dao *dao)
    : m_dao(dao)
{
    logDebug(kLogTag, this, QStringLiteral("ModelCashboxesLst"));
}

ModelCashboxesLst::~ModelCashboxesLst() = default;

void ModelCashboxesLst::loadData()
{
    const DaoResult<QList<Vorel::CashBox>> boxes = m_dao->getCashBoxes();
    // On failure the previous rows stay and only a warning is logged.
    if (!boxes.ok()) {
        logWarning(kLogTag, this, QStringLiteral("loadData error:%1").arg(boxes.error));
        return;
    }
    Pairs rows;
    rows.reserve(boxes.value.size());
    for (const Vorel::CashBox &box : boxes.value) {
        // A cash box without a description still needs a readable entry.
        const QString name
            = box.description().trimmed().isEmpty() ? QStringLiteral("Касса %1").arg(box.serial()) : box.description();
        rows.append({name, box.serial()});
    }
    replacePairs(std::move(rows));
    logDebug(kLogTag, this, QStringLiteral("loadData loaded cnt:%1").arg(count()));
}

void ModelCashboxesLst::refresh()
{
    loadData();
}

QString ModelCashboxesLst::getNameBySerial(QString serial)
{
    const int row = rowOfValue(serial);
    // A negative row, meaning an unknown serial, becomes an empty string.
    return row < 0 ? QString() : textAt(row).toString();
}
