/*
 * Turns a warehouse document's Type text into its WhDocumentKind. The five known Type names are
 * constants, and types() lists them. of() starts from the default kind, which keeps a storage
 * place and quantities, then overrides only the fields that differ for the matching name.
 */
#include "WhDocumentKind.h"

const QString WhDocumentKind::kIncome = QStringLiteral("Income");
const QString WhDocumentKind::kPosting = QStringLiteral("Posting");
const QString WhDocumentKind::kMove = QStringLiteral("Move");
const QString WhDocumentKind::kWriteoff = QStringLiteral("Writeoff");
const QString WhDocumentKind::kSetprice = QStringLiteral("Setprice");

WhDocumentKind::WhDocumentKind() = default;

WhDocumentKind WhDocumentKind::of(const QString &type)
{
    WhDocumentKind kind;
    kind.m_type = type;
    // Matching is exact. Any other text, empty included, falls through every branch and keeps the
    // defaults with m_type set to it.
    if (type == kIncome) {
        // Goods come in from a supplier at prices of four decimals, which become the goods' income prices.
        kind.m_contractorShown = true;
        kind.m_pricePrecision = 4;
        kind.m_priceEdited = true;
        kind.m_goodsEditable = true;
        kind.m_priceSuffix = QStringLiteral(" поступления");
        kind.m_incomePricesRecorded = true;
    } else if (type == kPosting) {
        kind.m_priceEdited = true;
        kind.m_goodsEditable = true;
        kind.m_priceSuffix = QStringLiteral(" оприходования");
        kind.m_incomePricesRecorded = true;
    } else if (type == kMove) {
        kind.m_storageSrcShown = true;
    } else if (type == kWriteoff) {
        // Write-offs are the only kind that keeps no initial prices.
        kind.m_initialPricesKept = false;
    } else if (type == kSetprice) {
        // New retail prices for goods already in the shop: no place, no quantities.
        kind.m_storageShown = false;
        kind.m_priceEdited = true;
        // Together with m_priceEdited being true, this makes markupsShown() true for set-price
        // documents only.
        kind.m_quantityEdited = false;
        kind.m_priceSuffix = QStringLiteral(" новая");
        kind.m_setPrice = true;
    }
    return kind;
}

QStringList WhDocumentKind::types()
{
    return {kIncome, kPosting, kMove, kWriteoff, kSetprice};
}
