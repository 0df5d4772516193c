/*
 * Registers each record value type with Qt's meta-type system under its namespace-qualified name,
 * so the types can be found by name and carried in QVariant. All registrations sit in this one
 * function body. A record type that must be found by name needs both its header included here and
 * its own line below.
 */
#include "RecordTypes.h"

#include "Cancellation.h"
#include "CashBox.h"
#include "CashServerSettings.h"
#include "CashShift.h"
#include "Check.h"
#include "CheckLine.h"
#include "Contractor.h"
#include "Coupon.h"
#include "Discount.h"
#include "Goods.h"
#include "GoodsBalanceGroupedPlain.h"
#include "GoodsSaleOperationsGroupedPlain.h"
#include "IssuingCash.h"
#include "MoneyOrder.h"
#include "Payment.h"
#include "PeriodicElement.h"
#include "PredCheck.h"
#include "PriceCls.h"
#include "PriceInGoodCls.h"
#include "RepRestGoodsItemPlain.h"
#include "RepSalesItemPlain.h"
#include "RsStorage.h"
#include "SalesGroup.h"
#include "User.h"
#include "WhDocument.h"

#include <QMetaType>

namespace Vorel {

// In Qt a repeated registration returns the type id it already has, so a second call of this
// function only repeats work.
void registerRecordTypes()
{
    // Each name is spelled exactly as the type's Q_DECLARE_METATYPE spells it, so lookups by name
    // and the declared types agree. The list is kept in alphabetical order, which makes a missing
    // type easy to spot.
    qRegisterMetaType<Vorel::Cancellation>("Vorel::Cancellation");
    qRegisterMetaType<Vorel::CashBox>("Vorel::CashBox");
    qRegisterMetaType<Vorel::CashServerSettings>("Vorel::CashServerSettings");
    qRegisterMetaType<Vorel::CashShift>("Vorel::CashShift");
    qRegisterMetaType<Vorel::Check>("Vorel::Check");
    qRegisterMetaType<Vorel::CheckLine>("Vorel::CheckLine");
    qRegisterMetaType<Vorel::Contractor>("Vorel::Contractor");
    qRegisterMetaType<Vorel::Coupon>("Vorel::Coupon");
    qRegisterMetaType<Vorel::Discount>("Vorel::Discount");
    qRegisterMetaType<Vorel::Goods>("Vorel::Goods");
    qRegisterMetaType<Vorel::GoodsBalanceGroupedPlain>("Vorel::GoodsBalanceGroupedPlain");
    qRegisterMetaType<Vorel::GoodsSaleOperationsGroupedPlain>("Vorel::GoodsSaleOperationsGroupedPlain");
    qRegisterMetaType<Vorel::IssuingCash>("Vorel::IssuingCash");
    qRegisterMetaType<Vorel::MoneyOrder>("Vorel::MoneyOrder");
    qRegisterMetaType<Vorel::Payment>("Vorel::Payment");
    qRegisterMetaType<Vorel::PeriodicElement>("Vorel::PeriodicElement");
    qRegisterMetaType<Vorel::PredCheck>("Vorel::PredCheck");
    qRegisterMetaType<Vorel::PriceCls>("Vorel::PriceCls");
    qRegisterMetaType<Vorel::PriceInGoodCls>("Vorel::PriceInGoodCls");
    qRegisterMetaType<Vorel::RepRestGoodsItemPlain>("Vorel::RepRestGoodsItemPlain");
    qRegisterMetaType<Vorel::RepSalesItemPlain>("Vorel::RepSalesItemPlain");
    qRegisterMetaType<Vorel::RsStorage>("Vorel::RsStorage");
    qRegisterMetaType<Vorel::SalesGroup>("Vorel::SalesGroup");
    qRegisterMetaType<Vorel::User>("Vorel::User");
    qRegisterMetaType<Vorel::WhDocument>("Vorel::WhDocument");
}

} // namespace Vorel
