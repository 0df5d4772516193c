#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

/**
 * What one kind of warehouse document ("Type") has and lets its lines change: the header fields of its form,
 * the decimals of its prices, which numbers of a line may be typed, whether it keeps initial prices and
 * records income prices, and whether goods may be made from its lines. The one description the document
 * form, the line form and the line editor read. A value; QML reads its properties.
 */
class WhDocumentKind
{
    Q_GADGET
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(bool storageSrcShown READ storageSrcShown CONSTANT)
    Q_PROPERTY(bool storageShown READ storageShown CONSTANT)
    Q_PROPERTY(bool contractorShown READ contractorShown CONSTANT)
    Q_PROPERTY(int pricePrecision READ pricePrecision CONSTANT)
    Q_PROPERTY(bool priceEdited READ priceEdited CONSTANT)
    Q_PROPERTY(bool quantityEdited READ quantityEdited CONSTANT)
    Q_PROPERTY(bool initialPricesKept READ initialPricesKept CONSTANT)
    Q_PROPERTY(bool goodsEditable READ goodsEditable CONSTANT)
    Q_PROPERTY(QString priceSuffix READ priceSuffix CONSTANT)
    Q_PROPERTY(bool setPrice READ setPrice CONSTANT)
    Q_PROPERTY(bool markupsShown READ markupsShown CONSTANT)

public:
    static const QString kIncome;
    static const QString kPosting;
    static const QString kMove;
    static const QString kWriteoff;
    static const QString kSetprice;

    /** A kind the program does not know: a storage place and quantities, nothing else. */
    WhDocumentKind();

    /** The description of that Type (exact, case-sensitive); any other text gets the unknown kind's, with type. */
    static WhDocumentKind of(const QString &type);
    /** The five kinds, in the order the operations menu offers them. */
    static QStringList types();

    QString type() const { return m_type; }
    /** The form asks for a source storage place (moves). */
    bool storageSrcShown() const { return m_storageSrcShown; }
    bool storageShown() const { return m_storageShown; }
    /** The form asks for a supplier and may import an electronic waybill. */
    bool contractorShown() const { return m_contractorShown; }
    /** Decimals of the lines' prices. */
    int pricePrecision() const { return m_pricePrecision; }
    /** A line's price and cost may be typed. */
    bool priceEdited() const { return m_priceEdited; }
    /** A line has a quantity and a cost; set-price lines have neither. */
    bool quantityEdited() const { return m_quantityEdited; }
    /** Lines keep the price their goods had before the document (in DiscountSum). */
    bool initialPricesKept() const { return m_initialPricesKept; }
    /** Goods may be made and edited from the line form. */
    bool goodsEditable() const { return m_goodsEditable; }
    /** Added to the line form's price and cost labels (" поступления"); empty for none. */
    QString priceSuffix() const { return m_priceSuffix; }
    /** Set-price document: the lines' set-price columns and the price recalculation, no total. */
    bool setPrice() const { return m_setPrice; }
    /** The line form shows the goods' mark-ups and caps the price by them: price typed, quantity not. */
    bool markupsShown() const { return m_priceEdited && !m_quantityEdited; }
    /** Saving records each line's price as its goods' income price ("Goods.IncPrice"). */
    bool incomePricesRecorded() const { return m_incomePricesRecorded; }

private:
    QString m_type;
    bool m_storageSrcShown = false;
    bool m_storageShown = true;
    bool m_contractorShown = false;
    int m_pricePrecision = 2;
    bool m_priceEdited = false;
    bool m_quantityEdited = true;
    bool m_initialPricesKept = true;
    bool m_goodsEditable = false;
    QString m_priceSuffix;
    bool m_setPrice = false;
    bool m_incomePricesRecorded = false;
};

Q_DECLARE_METATYPE(WhDocumentKind)
