/*
 * Barcode matching, so that codes written with other leading zeros, a '+' sign or other letter
 * case still meet, plus reading and writing a goods record. Every barcode helper first takes the
 * bare digits through digitsOfNumber. GTINs are told apart by length, or by a check-digit test for
 * GTINs whose leading zeros a spreadsheet dropped, and their key is padded to 13 digits. The
 * constructor, toJson, addPrice and removePrice all read the global retailServerMode. It must be
 * set before records are read or written, or the price list is neither parsed nor written back.
 */
#include "Goods.h"

#include "JsonLists.h"

#include <algorithm>
#include <iterator>

namespace Vorel {

// Until set, goods records leave "Prices" among their kept keys, and addPrice and removePrice
// refuse every change.
bool retailServerMode = false;

bool Goods::digitsOnly(QStringView text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

namespace {

/** The digits of a code written as a number, without its sign; empty when barcode is no such code. */
QStringView digitsOfNumber(const QString &barcode)
{
    // "+4607001110059" gives "4607001110059"; "+" alone, "12a" or "" give an empty view, which
    // callers take as "no number".
    const QStringView digits = QStringView(barcode).mid(barcode.startsWith(QLatin1Char('+')) ? 1 : 0);
    return !digits.isEmpty() && Goods::digitsOnly(digits) ? digits : QStringView();
}

bool isGtinLength(qsizetype length)
{
    return std::find(std::begin(Goods::kGtinLengths), std::end(Goods::kGtinLengths), length)
        != std::end(Goods::kGtinLengths);
}

/** The significant digits of a GTIN: those after its leading zeros, at least one. */
QStringView gtinValue(QStringView digits)
{
    qsizetype start = 0;
    // Stopping before the last digit keeps at least one, so "0000" gives "0".
    while (start < digits.size() - 1 && digits.at(start) == QLatin1Char('0'))
        ++start;
    return digits.mid(start);
}

/** True for digits a GTIN is written in with the leading zeros a spreadsheet drops gone: see codeOfBarcode. */
bool isGtinWithoutZeros(QStringView digits)
{
    constexpr qsizetype kLongest = 14;
    // A length of 14 or more cannot grow into a GTIN by adding zeros. A length in kGtinLengths
    // already is one. A leading zero shows the zeros were not dropped.
    if (digits.isEmpty() || digits.size() >= kLongest || isGtinLength(digits.size()) || digits.front() == u'0')
        return false;
    // The check digit makes the weighted sum of all digits a multiple of ten, weights 1 and 3 from the right:
    // zeros before them add nothing.
    int sum = 0;
    // Example: 12345678905 weighs 5·1+0·3+9·1+8·3+7·1+6·3+5·1+4·3+3·1+2·3+1·1 = 90, a multiple of
    // ten, so it is taken as the UPC-12 012345678905.
    for (qsizetype place = 0; place < digits.size(); ++place)
        sum += (digits.at(digits.size() - 1 - place).unicode() - u'0') * (place % 2 == 0 ? 1 : 3);
    return sum % 10 == 0;
}

/** True when digits are a GTIN's: written in one of its lengths, or without the zeros a spreadsheet drops. */
bool isGtin(QStringView digits)
{
    return isGtinLength(digits.size()) || isGtinWithoutZeros(digits);
}

/** A code written as the other is, its sign and letter case aside. */
bool writtenAlike(const QString &one, const QString &other)
{
    // Numbers compare by digits alone, so "+123" and "123" are alike but "0123" and "123" are not;
    // other codes compare ignoring case.
    const QStringView digits = digitsOfNumber(one);
    if (!digits.isEmpty())
        return digits == digitsOfNumber(other);
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

} // namespace

QString Goods::codeOfBarcode(const QString &barcode)
{
    const QStringView digits = digitsOfNumber(barcode);
    // A code that is no number keys on its case-folded text: "AB12" and "ab12" share the key.
    if (digits.isEmpty())
        return barcode.toCaseFolded();
    // Non-GTIN digits keep their own leading zeros; only a '+' sign is dropped.
    if (!isGtin(digits))
        return digits.size() == barcode.size() ? barcode : digits.toString();
    // Most codes are EAN-13 and stay as they are, uncopied.
    constexpr qsizetype kKeyLength = 13;
    if (digits.size() == barcode.size() && digits.size() == kKeyLength)
        return barcode;
    const QStringView value = gtinValue(digits);
    if (value.size() > kKeyLength)
        return value.toString();
    // "12345678905" has the value "12345678905" and pads to "0012345678905"; "04607001110059"
    // drops its zero and gives "4607001110059". A value longer than 13 comes only from a 14-digit
    // GTIN whose first digit is not a zero.
    return QString(kKeyLength - value.size(), QLatin1Char('0')) + value.toString();
}

bool Goods::sameCode(const QString &one, const QString &other)
{
    // Equal texts skip building both keys.
    return one == other || codeOfBarcode(one) == codeOfBarcode(other);
}

bool Goods::sameCodeOtherLeadingZeros(const QString &one, const QString &other)
{
    const QStringView digits = digitsOfNumber(one);
    // Digits that differ as written while keys match can only differ by leading zeros or GTIN
    // length; a code that is no number never counts here.
    return !digits.isEmpty() && digits != digitsOfNumber(other) && sameCode(one, other);
}

Goods::CodeMeeting Goods::codeMeeting(const QString &written, const QString &stored)
{
    if (sameCode(written, stored))
        return writtenAlike(written, stored) ? CodeMeeting::Alike : CodeMeeting::OtherZeros;
    // Example: "0123" and "123" are no GTINs, so their keys differ, yet both give "123" here:
    // ZerosApart. The empty check stops two non-number codes from meeting on "".
    const QString without = digitsWithoutZeros(written);
    return !without.isEmpty() && without == digitsWithoutZeros(stored) ? CodeMeeting::ZerosApart : CodeMeeting::Apart;
}

int Goods::holderOf(const QString &written, const QStringList &holders)
{
    // A single holder is taken without checking how it is written.
    if (holders.size() < 2)
        return holders.isEmpty() ? -1 : 0;
    // With zeros put back the code is a GTIN, but a holder written alike may be a shop's own code
    // of those digits, so no holder is picked.
    if (isGtinWithoutZeros(digitsOfNumber(written)))
        return kUndecided;
    for (qsizetype place = 0; place < holders.size(); ++place) {
        if (writtenAlike(written, holders.at(place)))
            return int(place);
    }
    return kUndecided;
}

QString Goods::digitsWithoutZeros(const QString &barcode)
{
    const QStringView digits = digitsOfNumber(barcode);
    return digits.isEmpty() ? QString() : gtinValue(digits).toString();
}

QStringList Goods::codeSpellings(const QString &barcode)
{
    const QStringView digits = digitsOfNumber(barcode);
    if (digits.isEmpty())
        return {barcode};
    QStringList bare;
    if (!isGtin(digits)) {
        bare.append(digits.toString());
    } else {
        const QStringView value = gtinValue(digits);
        // For "12345678905" this adds the 12-, 13- and 14-digit forms; 8 is shorter than the value
        // and is skipped.
        for (const int length : kGtinLengths) {
            if (length >= value.size())
                bare.append(QString(length - value.size(), QLatin1Char('0')) + value.toString());
        }
        // The form a spreadsheet leaves is asked for too. With the '+' forms below, "12345678905"
        // gives eight spellings.
        if (isGtinWithoutZeros(value))
            bare.append(value.toString());
    }
    QStringList spellings = bare;
    for (const QString &spelling : std::as_const(bare))
        spellings.append(QLatin1Char('+') + spelling);
    return spellings;
}

Goods::Goods()
    : Goods(QJsonObject())
{
}

Goods::Goods(const QJsonObject &json)
    : Goods(JsonObjectFields(json).self())
{
}

Goods::Goods(FieldSource &fields)
    : Catalog(fields)
{
    // Catalog's constructor has read its own keys first; each key below is taken, so it leaves the
    // kept object.
    m_fractionFlag = fields.integer(kFractionFlag);
    m_measure = fields.sharedText(kMeasure);
    m_fractionMeasure = fields.sharedText(kFractionMeasure);
    m_price = fields.number(kPrice);
    m_barcode = fields.text(kBarcode);
    m_country = fields.sharedText(kCountry);
    m_manufacturer = fields.sharedText(kManufacturer);
    m_expDate = fields.dateTime(kExpDate);
    m_salesGroup = fields.sharedText(kSalesGroup);
    m_vendorCode = fields.text(kVendorCode);
    m_sale = fields.lenientFlag(kSale);
    m_ratingFlag = fields.integer(kRatingFlag);
    m_markType = fields.integer(kMarkType);
    // A missing or null rate means "no VAT"; any other non-number counts as a zero rate.
    const QJsonValue vatRate = fields.value(kVATrate);
    // A text such as "abc" reads as a rate of 0, not as "no VAT".
    m_vatRate = (vatRate.isNull() || vatRate.isUndefined()) ? -1 : vatRate.toDouble(0);
    m_departament = fields.integer(kDepartament);
    m_netto = fields.number(kNetto);
    // Outside a retail server the price list belongs to the server alone: it stays among the kept
    // keys and goes back untouched.
    if (retailServerMode) {
        // Each array element becomes a PriceInGoodCls; an element that is no object reads as an
        // empty one.
        m_prices = fields.records<PriceInGoodCls>(kPrices);
    }
    m_maximumMarkup = fields.number(kMaximumMarkup);
    m_supplierMarkup = fields.number(kSupplierMarkup);
    m_memo = fields.text(kMemo);
    compactKept();
}

// The copy is a reread of the full JSON, so the price list reaches it only while retailServerMode
// is set.
Goods::Goods(const Goods &other)
    : Goods(other.toJson(false))
{
}

Goods::~Goods() = default;

QJsonObject Goods::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    json.insert(kBarcode, m_barcode);
    json.insert(kPrice, m_price);
    json.insert(kFractionFlag, m_fractionFlag);
    json.insert(kVendorCode, m_vendorCode);
    json.insert(kSale, m_sale);
    json.insert(kMeasure, m_measure);
    json.insert(kFractionMeasure, m_fractionMeasure);
    json.insert(kCountry, m_country);
    json.insert(kManufacturer, m_manufacturer);
    json.insert(kSalesGroup, m_salesGroup);
    json.insert(kRatingFlag, m_ratingFlag);
    json.insert(kMarkType, m_markType);
    json.insert(kVATrate, m_vatRate);
    json.insert(kExpDate, dateTimeToText(m_expDate));
    json.insert(kDepartament, m_departament);
    json.insert(kNetto, m_netto);
    json.insert(kMaximumMarkup, m_maximumMarkup);
    json.insert(kSupplierMarkup, m_supplierMarkup);
    json.insert(kMemo, m_memo);
    if (retailServerMode) {
        json.insert(kPrices, listToJson(m_prices, compact));
    }
    return json;
}

QString Goods::displayText() const
{
    // Vendor code "A1", name "Milk", country "RU" give "A1 Milk, RU"; with both codes empty the
    // text starts with a space.
    const QString code = m_vendorCode.isEmpty() ? m_barcode : m_vendorCode;
    const QString country = m_country.isEmpty() ? QString() : QStringLiteral(", ") + m_country;
    return QStringLiteral("%1%2%3").arg(code + QLatin1Char(' '), name(), country);
}

QString Goods::typeName() const
{
    return QStringLiteral("Goods");
}

QString Goods::collectionName() const
{
    return QStringLiteral("Goods");
}

QJsonObject Goods::reference() const
{
    QJsonObject json = Catalog::reference();
    json.insert(kBarcode, m_barcode);
    return json;
}

QString Goods::searchText(const QString &name, const QString &barcode, const QString &vendorCode)
{
    return QStringLiteral("%1 %2 %3").arg(name, barcode, vendorCode);
}

bool Goods::addPrice(const PriceCls &priceKind)
{
    if (!retailServerMode)
        return false;
    // Entries are matched by price kind id; a duplicate leaves the list as it is and returns
    // false.
    for (const PriceInGoodCls &entry : std::as_const(m_prices)) {
        if (entry.priceId() == priceKind.id())
            return false;
    }
    m_prices.append(PriceInGoodCls(priceKind));
    return true;
}

bool Goods::removePrice(const PriceCls &priceKind)
{
    if (!retailServerMode)
        return false;
    // Only the first entry of that id goes; any later duplicate stays.
    for (qsizetype i = 0; i < m_prices.size(); ++i) {
        if (m_prices.at(i).priceId() == priceKind.id()) {
            m_prices.removeAt(i);
            return true;
        }
    }
    return false;
}

bool pricesContainAnyOf(const QList<PriceInGoodCls> &prices, const QStringList &priceIds)
{
    // This is a linear scan of the entries, each checked against the whole priceIds list.
    for (const PriceInGoodCls &entry : prices) {
        if (priceIds.contains(entry.priceId(), Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace Vorel
