#pragma once

#include "TextValueListModel.h"

#include "Goods.h"
#include "PriceCls.h"
#include "PriceInGoodCls.h"

#include <QList>

/**
 * The price kinds of the goods item open in the edit form, with its special price in each: the
 * name as "fldText", the price with two decimals as "fldValue" (nothing without a special price).
 */
class ModelPricesInGoodLst : public TextValueListModel
{
    Q_OBJECT

public:
    ModelPricesInGoodLst();
    ~ModelPricesInGoodLst() override;

signals:
    QString sgnGetPriceNameById(QString priceId);

public:
    /** The goods item's entries; one without a name is named from the price kinds, or left out when none answers. */
    Q_INVOKABLE void loadDataFromGoods(Vorel::Goods g);
    /** The goods item with the entries of this list in place of its own. */
    Q_INVOKABLE Vorel::Goods setGoodsPriceFromModel(Vorel::Goods g);
    Q_INVOKABLE void refresh();
    /** False for an index outside the list. */
    Q_INVOKABLE bool deleteItem(int idx);
    /** Ignored for an index outside the list or a price that is no finite number. */
    Q_INVOKABLE void setPriceByIdx(int idx, bool specialPrice, double newPrice);
    /** Attaches a price kind unless it is attached already. */
    Q_INVOKABLE void addPrice(Vorel::PriceCls price);

    const QList<Vorel::PriceInGoodCls> &entries() const { return m_entries; }

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    QList<Vorel::PriceInGoodCls> m_entries;
};
