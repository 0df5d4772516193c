#include "ModelGoodsLst.h"

#include "ModelGoods.h"

#include <algorithm>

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
    // The list shares the catalog's rows and keeps the numbers of those the filter lets through: no goods
    // record is copied one by one (a copy goes through its JSON form).
    m_rows = m_catalog->rows();
    // Texts made from other rows go at once: they would keep the previous catalog alive.
    if (!isIndexOf(m_rows))
        dropIndex();
    m_shown.clear();
    m_filtered = !m_filter.isEmpty();
    if (m_filtered) {
        // A picker is filtered keystroke after keystroke over the same rows: the texts searched are made once
        // per set of rows, and each filter is then three passes of LineSearch over a hundred thousand goods.
        indexRows();
        const QString foldedFilter = m_filter.toCaseFolded();
        const bool folded = !m_foldedNames.isEmpty() && foldedFilter.size() == m_filter.size();
        QList<bool> hits(m_rows.size(), false);
        if (folded)
            m_foldedNames.markRows(foldedFilter, &hits);
        m_barcodes.markRows(m_filter, &hits);
        m_vendorCodes.markRows(m_filter, &hits);
        for (const int sameCode : m_codes.holdersOf(m_filter))
            hits[sameCode] = true;
        for (int row = 0; row < int(m_rows.size()); ++row) {
            if (hits.at(row) || (!folded && m_rows.at(row).name().contains(m_filter, Qt::CaseInsensitive)))
                m_shown.append(row);
        }
    }
    endResetModel();
}

bool ModelGoodsLst::isIndexOf(const QList<Vorel::Goods> &rows) const
{
    return m_indexedRows.constData() == rows.constData() && m_indexedRows.size() == rows.size()
        && !m_barcodes.isEmpty();
}

void ModelGoodsLst::dropIndex()
{
    m_indexedRows.clear();
    m_foldedNames.clear();
    m_barcodes.clear();
    m_vendorCodes.clear();
    m_codes.clear();
}

void ModelGoodsLst::indexRows()
{
    if (isIndexOf(m_rows))
        return;
    m_indexedRows = m_rows;
    m_foldedNames.begin(m_rows.size());
    m_barcodes.begin(m_rows.size());
    m_vendorCodes.begin(m_rows.size());
    for (const Vorel::Goods &goods : std::as_const(m_rows)) {
        m_foldedNames.addRow(goods.name());
        m_barcodes.addRow(goods.barcode());
        m_vendorCodes.addRow(goods.vendorCode());
    }
    m_foldedNames.end();
    m_barcodes.end();
    m_vendorCodes.end();
    m_codes.build(m_rows);
    // Matching without regard to case compares letters case-folded one by one; the folded text stands in
    // for that only where folding kept every length (it turns ß into ss), else names are matched row by row.
    const QString folded = m_foldedNames.text().toCaseFolded();
    if (folded.size() == m_foldedNames.text().size())
        m_foldedNames.replaceText(folded);
    else
        m_foldedNames.clear();
}

void ModelGoodsLst::setFilter(QString filter)
{
    m_filter = filter;
}

int ModelGoodsLst::getRowsCount()
{
    return count();
}

Vorel::Goods ModelGoodsLst::getItemByIdx(int idx)
{
    return idx >= 0 && idx < count() ? rowAt(idx) : Vorel::Goods();
}

int ModelGoodsLst::indexOfBarcode(QString barcode)
{
    if (barcode.isEmpty())
        return -1;
    indexRows();
    // Where the goods of one code leave it open which of them it is, the operator picks one from the list.
    const int sameCode = m_codes.rowOf(barcode);
    if (sameCode == Vorel::Goods::kUndecided)
        return -1;
    for (int row = 0; row < count(); ++row) {
        if (rowAt(row).barcode() == barcode)
            return row;
    }
    if (sameCode < 0 || !m_filtered)
        return sameCode;
    // The shown rows keep catalog order.
    const auto shown = std::lower_bound(m_shown.cbegin(), m_shown.cend(), sameCode);
    return shown != m_shown.cend() && *shown == sameCode ? int(shown - m_shown.cbegin()) : -1;
}

int ModelGoodsLst::count() const
{
    return int(m_filtered ? m_shown.size() : m_rows.size());
}

QVariant ModelGoodsLst::textAt(int row) const
{
    const Vorel::Goods &goods = rowAt(row);
    const QString vendor = goods.vendorCode().isEmpty() ? QString() : QLatin1Char('/') + goods.vendorCode();
    return QStringLiteral("%1%2 %3").arg(goods.barcode(), vendor, goods.name());
}

QVariant ModelGoodsLst::valueAt(int row) const
{
    return rowAt(row).id();
}
