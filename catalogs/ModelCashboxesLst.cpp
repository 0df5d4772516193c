#include "ModelCashboxesLst.h"

#include "Dao.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_CashBx");
} // namespace

ModelCashboxesLst::ModelCashboxesLst(Dao *dao)
    : TextValueListModel(nullptr)
    , m_dao(dao)
{
    logDebug(kLogTag, this, QStringLiteral("ModelCashboxesLst"));
}

ModelCashboxesLst::~ModelCashboxesLst() = default;

void ModelCashboxesLst::loadData()
{
    const QList<Vorel::CashBox> boxes = m_dao->getCashBoxes();
    if (!m_dao->errorText.isEmpty()) {
        logWarning(kLogTag, this, QStringLiteral("loadData error:%1").arg(m_dao->errorText));
        return;
    }
    QList<QPair<QString, QString>> rows;
    rows.reserve(boxes.size());
    for (const Vorel::CashBox &box : boxes) {
        // A cash box without a description still needs a readable entry.
        const QString name
            = box.description().trimmed().isEmpty() ? QStringLiteral("Касса %1").arg(box.serial()) : box.description();
        rows.append({name, box.serial()});
    }
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
    logDebug(kLogTag, this, QStringLiteral("loadData loaded cnt:%1").arg(m_rows.size()));
}

void ModelCashboxesLst::refresh()
{
    loadData();
}

QString ModelCashboxesLst::getNameBySerial(QString serial)
{
    for (const auto &row : qAsConst(m_rows)) {
        if (row.second == serial)
            return row.first;
    }
    return {};
}

int ModelCashboxesLst::count() const
{
    return int(m_rows.size());
}

QVariant ModelCashboxesLst::textAt(int row) const
{
    return m_rows.at(row).first;
}

QVariant ModelCashboxesLst::valueAt(int row) const
{
    return m_rows.at(row).second;
}
