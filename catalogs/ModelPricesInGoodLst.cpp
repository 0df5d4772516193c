/*
 * Holds the price entries of one goods item while it is edited. loadDataFromGoods copies the
 * item's entries in, the edit calls change this list, and setGoodsPriceFromModel writes the whole
 * list back into a goods item. Entries without a name are named by whatever is connected to
 * sgnGetPriceNameById. Every change resets the whole model, so the views read every row again.
 */
#include "ModelPricesInGoodLst.h"

#include <QtMath>

namespace {
Vorel::PriceInGoodCls sampleEntry(const char *priceId, const char *name, bool specialPrice, double price)
{
    Vorel::PriceInGoodCls entry;
    entry.setPriceId(QString::fromLatin1(priceId));
    entry.setName(QString::fromLatin1(name));
    entry.setSpecialPrice(specialPrice);
    entry.setPrice(price);
    return entry;
}
} // namespace

ModelPricesInGoodLst::ModelPricesInGoodLst()
    : TextValueListModel(nullptr)
{
    // Shown until the first goods item is opened.
    m_entries << sampleEntry("AAAA-BBBB-CCCC", "NAME1", true, 12.34)
              << sampleEntry("BBBB-CCCC-DDDD", "NAME2", false, 0);
}

ModelPricesInGoodLst::~ModelPricesInGoodLst() = default;

void ModelPricesInGoodLst::loadDataFromGoods(Vorel::Goods g)
{
    beginResetModel();
    m_entries.clear();
    // Each entry is taken by value, so a filled-in name changes only the copy stored here, not g.
    for (Vorel::PriceInGoodCls entry : g.prices()) {
        if (entry.name().isEmpty()) {
            // With nothing connected to the signal, the returned name is empty and the entry is
            // left out.
            const QString name = emit sgnGetPriceNameById(entry.priceId());
            if (name.isEmpty())
                continue;
            entry.setName(name);
        }
        m_entries.append(entry);
    }
    endResetModel();
}

Vorel::Goods ModelPricesInGoodLst::setGoodsPriceFromModel(Vorel::Goods g)
{
    // The item's prices are replaced as a whole, so entries deleted here are gone from the
    // returned item.
    g.setPrices(m_entries);
    return g;
}

void ModelPricesInGoodLst::refresh()
{
    beginResetModel();
    endResetModel();
}

bool ModelPricesInGoodLst::deleteItem(int idx)
{
    if (idx < 0 || idx >= m_entries.size())
        return false;
    beginResetModel();
    m_entries.removeAt(idx);
    endResetModel();
    return true;
}

void ModelPricesInGoodLst::setPriceByIdx(int idx, bool specialPrice, double newPrice)
{
    if (idx < 0 || idx >= m_entries.size() || !qIsFinite(newPrice))
        return;
    beginResetModel();
    // Setting special price off keeps the stored price; only valueAt hides it.
    m_entries[idx].setPrice(newPrice);
    m_entries[idx].setSpecialPrice(specialPrice);
    endResetModel();
}

void ModelPricesInGoodLst::addPrice(Vorel::PriceCls price)
{
    for (const Vorel::PriceInGoodCls &entry : qAsConst(m_entries)) {
        if (entry.priceId() == price.id())
            return;
    }
    beginResetModel();
    m_entries.append(Vorel::PriceInGoodCls(price));
    endResetModel();
}

int ModelPricesInGoodLst::count() const
{
    return int(m_entries.size());
}

QVariant ModelPricesInGoodLst::textAt(int row) const
{
    return m_entries.at(row).name();
}

QVariant ModelPricesInGoodLst::valueAt(int row) const
{
    const Vorel::PriceInGoodCls &entry = m_entries.at(row);
    // Without a special price the value is an invalid QVariant, so the view shows nothing in that
    // place.
    return entry.specialPrice() ? QVariant(Vorel::roundedText(entry.price(), 2)) : QVariant();
}
