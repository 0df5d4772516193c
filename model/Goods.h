#pragma once

#include "DataObject.h"
#include "FieldSource.h"
#include "PriceCls.h"
#include "PriceInGoodCls.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

namespace Vorel {

/**
 * True while signed in to a retail server. Set by the application core after login and read only
 * by goods records: they read and write their price list only while it is set.
 */
extern bool retailServerMode;

/** An article of the goods catalog. Numbers are kept as read; nothing here rounds. */
class Goods : public Catalog
{
public:
    static constexpr QLatin1String kFractionFlag {"FractionFlag"};
    static constexpr QLatin1String kMeasure {"Measure"};
    static constexpr QLatin1String kFractionMeasure {"FractionMeasure"};
    static constexpr QLatin1String kPrice {"Price"};
    static constexpr QLatin1String kBarcode {"Barcode"};
    static constexpr QLatin1String kCountry {"Country"};
    static constexpr QLatin1String kManufacturer {"Manufacturer"};
    static constexpr QLatin1String kExpDate {"ExpDate"};
    static constexpr QLatin1String kSalesGroup {"SalesGroup"};
    static constexpr QLatin1String kVendorCode {"VendorCode"};
    static constexpr QLatin1String kSale {"Sale"};
    static constexpr QLatin1String kRatingFlag {"RatingFlag"};
    static constexpr QLatin1String kMarkType {"MarkType"};
    static constexpr QLatin1String kVATrate {"VATrate"};
    static constexpr QLatin1String kDepartament {"Departament"};
    static constexpr QLatin1String kNetto {"Netto"};
    static constexpr QLatin1String kPrices {"Prices"};
    static constexpr QLatin1String kMaximumMarkup {"MaximumMarkup"};
    static constexpr QLatin1String kSupplierMarkup {"SupplierMarkup"};
    static constexpr QLatin1String kMemo {"Memo"};

    /** Kinds of article in FractionFlag. */
    enum Fraction
    {
        FractionPieces = 0,
        FractionWeighed = 1,
        FractionService = 2,
        FractionAdvance = 3,
    };

    /** True for a text of the digits 0-9 alone (also the empty text). */
    static bool digitsOnly(QStringView text);
    /** The lengths a GTIN is written in: GTIN-8, UPC-12, EAN-13 and GTIN-14. */
    static constexpr int kGtinLengths[] = {8, 12, 13, 14};
    /**
     * The code a barcode stands for, the key two barcodes are compared by. A '+' before digits is a number's
     * sign, not part of the code. A GTIN (digits in one of kGtinLengths) is one product in each of its lengths,
     * so the leading zeros that make one length of another make no other code: the GTIN-14 04607001110059 is
     * the EAN-13 4607001110059, the UPC-12 012345678905 the EAN-13 0012345678905 (the key of a GTIN has 13
     * digits, or 14 where the first is not a zero). A spreadsheet drops a number's leading zeros: digits of no
     * GTIN length that start with no zero and, with zeros put back before them, are a GTIN with its check digit
     * right are that GTIN (12345678905 is the UPC-12 012345678905). Any other code is itself as written, its
     * leading zeros included ("0123" is not "123": a spreadsheet leaves no leading zero), letters in any case.
     */
    static QString codeOfBarcode(const QString &barcode);
    /** True when both barcodes stand for one code (codeOfBarcode), however each is written. */
    static bool sameCode(const QString &one, const QString &other);
    /**
     * True when both barcodes stand for one code only through leading zeros: a GTIN written in other lengths
     * (04607001110059 and 4607001110059) or with the zeros a spreadsheet drops (12345678905 and 0012345678905).
     * Such a meeting is told to the operator.
     */
    static bool sameCodeOtherLeadingZeros(const QString &one, const QString &other);
    /**
     * How a code as a file or a waybill writes it stands to a stored barcode. One code (codeOfBarcode) meets: Alike
     * as written (a sign or the letter case aside), OtherZeros through leading zeros (a GTIN in another length, or
     * with the zeros a spreadsheet drops). Two codes whose digits differ only by leading zeros are still two codes
     * where neither is a GTIN so written (a shop's "0123" and "123"): ZerosApart. Anything else: Apart. The
     * operator is told of OtherZeros and ZerosApart.
     */
    enum class CodeMeeting
    {
        Apart,
        Alike,
        OtherZeros,
        ZerosApart,
    };
    static CodeMeeting codeMeeting(const QString &written, const QString &stored);
    /** holderOf's answer where the holders leave it open which of them a code is. */
    static constexpr int kUndecided = -2;
    /**
     * Of stored barcodes that each hold the code of written (sameCode), the place of the one written is: the only
     * one, else the first written alike. Where several hold it and none is written alike, or where written is a
     * GTIN only with the zeros a spreadsheet drops put back (the holder written alike may be a shop's own code),
     * it cannot be told: kUndecided. -1 for none.
     */
    static int holderOf(const QString &written, const QStringList &holders);
    /**
     * The digits of a code written as a number without its sign and leading zeros (at least one digit), the key
     * under which codes that differ only by leading zeros meet (codeMeeting); empty for a code that is no number.
     */
    static QString digitsWithoutZeros(const QString &barcode);
    /**
     * Every text of digits and signs a barcode with the code of barcode may be written as, letter case aside:
     * barcode itself for a code that is not digits; for digits each length its code is written in, each also
     * with a '+' before it. A store's query for the holders of a code asks for these.
     */
    static QStringList codeSpellings(const QString &barcode);

    /** The record read from {}, with a fresh Id. */
    Goods();
    explicit Goods(const QJsonObject &json);
    explicit Goods(FieldSource &fields);
    Goods(const Goods &other);
    Goods(Goods &&other) noexcept = default;
    Goods &operator=(const Goods &other) = default;
    Goods &operator=(Goods &&other) noexcept = default;

    /** "Prices" is written only while retailServerMode is set; otherwise the server's value stays kept. */
    QJsonObject toJson(bool compact) const override;
    ~Goods() override;
    /** "<VendorCode, else Barcode> <Name>[, <Country>]". */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;

    /** {"Id", "Name", "Barcode"}: how warehouse-document lines embed goods. */
    QJsonObject reference() const;
    /** The text a table row of goods is found by: "<name> <barcode> <vendor code>". */
    static QString searchText(const QString &name, const QString &barcode, const QString &vendorCode);

    /** Appends an entry of that price kind unless one exists; false (and no change) without retailServerMode. */
    bool addPrice(const PriceCls &priceKind);
    /** Removes the first entry of that price kind; false when none or without retailServerMode. */
    bool removePrice(const PriceCls &priceKind);

    int fractionFlag() const { return m_fractionFlag; }
    void setFractionFlag(int value) { m_fractionFlag = value; }
    const QString &measure() const { return m_measure; }
    void setMeasure(const QString &value) { m_measure = value; }
    const QString &fractionMeasure() const { return m_fractionMeasure; }
    void setFractionMeasure(const QString &value) { m_fractionMeasure = value; }
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    const QString &barcode() const { return m_barcode; }
    void setBarcode(const QString &value) { m_barcode = value; }
    const QString &country() const { return m_country; }
    void setCountry(const QString &value) { m_country = value; }
    const QString &manufacturer() const { return m_manufacturer; }
    void setManufacturer(const QString &value) { m_manufacturer = value; }
    /** Invalid when the article has no expiry date. */
    const QDateTime &expDate() const { return m_expDate; }
    void setExpDate(const QDateTime &value) { m_expDate = value; }
    /** The Id of the sales group. */
    const QString &salesGroup() const { return m_salesGroup; }
    void setSalesGroup(const QString &value) { m_salesGroup = value; }
    const QString &vendorCode() const { return m_vendorCode; }
    void setVendorCode(const QString &value) { m_vendorCode = value; }
    bool sale() const { return m_sale; }
    void setSale(bool value) { m_sale = value; }
    int ratingFlag() const { return m_ratingFlag; }
    void setRatingFlag(int value) { m_ratingFlag = value; }
    int markType() const { return m_markType; }
    void setMarkType(int value) { m_markType = value; }
    /** VAT as a fraction (0.2 for 20 %); -1 for none. */
    double vatRate() const { return m_vatRate; }
    void setVatRate(double value) { m_vatRate = value; }
    int departament() const { return m_departament; }
    void setDepartament(int value) { m_departament = value; }
    /** Net mass per unit. */
    double netto() const { return m_netto; }
    void setNetto(double value) { m_netto = value; }
    const QList<PriceInGoodCls> &prices() const { return m_prices; }
    void setPrices(const QList<PriceInGoodCls> &value) { m_prices = value; }
    /** In percent. */
    double maximumMarkup() const { return m_maximumMarkup; }
    void setMaximumMarkup(double value) { m_maximumMarkup = value; }
    /** In percent. */
    double supplierMarkup() const { return m_supplierMarkup; }
    void setSupplierMarkup(double value) { m_supplierMarkup = value; }
    const QString &memo() const { return m_memo; }
    void setMemo(const QString &value) { m_memo = value; }

private:
    int m_fractionFlag = 0;
    QString m_measure;
    QString m_fractionMeasure;
    double m_price = 0;
    QString m_barcode;
    QString m_country;
    QString m_manufacturer;
    QDateTime m_expDate;
    QString m_salesGroup;
    QString m_vendorCode;
    bool m_sale = false;
    int m_ratingFlag = 0;
    int m_markType = 0;
    double m_vatRate = -1;
    int m_departament = 0;
    double m_netto = 0;
    QList<PriceInGoodCls> m_prices;
    double m_maximumMarkup = 0;
    double m_supplierMarkup = 0;
    QString m_memo;
};

/** True when some entry's PriceId is among priceIds (exact text); false for an empty list on either side. */
bool pricesContainAnyOf(const QList<PriceInGoodCls> &prices, const QStringList &priceIds);

} // namespace Vorel

using Vorel::pricesContainAnyOf;

Q_DECLARE_METATYPE(Vorel::Goods)
