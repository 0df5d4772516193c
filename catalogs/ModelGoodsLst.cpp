#include "ModelGoodsLst.h"

#include "ModelGoods.h"

ModelGoodsLst::ModelGoodsLst(ModelGoods *catalog)
    : TextValueListModel(nullptr)
    , m_catalog(catalog)
{
}

ModelGoodsLst::~ModelGoodsLst() = default;

void ModelGoodsLst::refresh()
{
    beginResetModel();
    endResetModel();
}

void ModelGoodsLst::loadData()
{
    beginResetModel();
    if (m_filter.isEmpty()) {
        // The list shares the catalog's rows; nothing is copied one by one.
        m_rows = m_catalog->rows();
    } else {
        m_rows.clear();
        for (const Vorel::Goods &goods : m_catalog->rows()) {
            if (goods.name().contains(m_filter, Qt::CaseInsensitive) || goods.barcode().contains(m_filter)
                || goods.vendorCode().contains(m_filter))
                m_rows.append(goods);
        }
    }
    endResetModel();
}

void ModelGoodsLst::setFilter(QString filter)
{
    m_filter = filter;
}

int ModelGoodsLst::getRowsCount()
{
    return int(m_rows.size());
}

Vorel::Goods ModelGoodsLst::getItemByIdx(int idx)
{
    return idx >= 0 && idx < m_rows.size() ? m_rows.at(idx) : Vorel::Goods();
}

int ModelGoodsLst::indexOfBarcode(QString barcode)
{
    if (barcode.isEmpty())
        return -1;
    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (m_rows.at(row).barcode() == barcode)
            return row;
    }
    return -1;
}

int ModelGoodsLst::count() const
{
    return int(m_rows.size());
}

QVariant ModelGoodsLst::textAt(int row) const
{
    const Vorel::Goods &goods = m_rows.at(row);
    const QString vendor = goods.vendorCode().isEmpty() ? QString() : QLatin1Char('/') + goods.vendorCode();
    return QStringLiteral("%1%2 %3").arg(goods.barcode(), vendor, goods.name());
}

QVariant ModelGoodsLst::valueAt(int row) const
{
    return m_rows.at(row).id();
}
