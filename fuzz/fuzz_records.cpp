// Every record read from the server's JSON: each record type is built from the parsed object (or
// from each element of a parsed array), copied, and read back from its own JSON forms.
//
// Properties: a copy writes the same full form as its source; reading the full form back and
// writing it again changes nothing after the first pass; the debug form hides every "Password".

#include "FuzzSupport.h"

#include "Cancellation.h"
#include "CashBox.h"
#include "CashServerSettings.h"
#include "CashShift.h"
#include "Check.h"
#include "CheckLine.h"
#include "Contractor.h"
#include "Coupon.h"
#include "DataObject.h"
#include "Discount.h"
#include "Document.h"
#include "Goods.h"
#include "GoodsBalanceGroupedPlain.h"
#include "GoodsSaleOperationsGroupedPlain.h"
#include "IssuingCash.h"
#include "JCashDocument.h"
#include "JsonLists.h"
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

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <type_traits>

namespace {

QString compactText(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Builds the record from the input object and checks it against itself. A copy must write the same
// full form. A move and an assignment only run. The full form is read back twice, and the two
// results must match. For DataObject types, the debug stream must not show any secret key's plain
// value.
template <typename T> void checkRecord(const QJsonObject &json, const char *type)
{
    const T record(json);
    const QJsonObject full = record.toJson(false);

    const T copy(record);
    if (copy.toJson(false) != full)
        VrFuzz::fail(type,
            QStringLiteral("a copy writes another full form:\n%1\n%2")
                .arg(compactText(full), compactText(copy.toJson(false))));

    T moved(std::move(T(record)));
    T assigned;
    assigned = moved;

    const T fromCompact(record.toJson(true));
    fromCompact.toJson(false);

    // The first read may reshape the input, for example by dropping keys the type does not know.
    // So only the second round trip is compared with the first, not with the original full form.
    const QJsonObject once = T(full).toJson(false);
    const QJsonObject twice = T(once).toJson(false);
    if (twice != once)
        VrFuzz::fail(type,
            QStringLiteral("the full form does not settle:\n%1\n%2\n%3")
                .arg(compactText(full), compactText(once), compactText(twice)));

    // Only DataObject types have these accessors and can be streamed to QDebug as a DataObject.
    // For other types the whole block compiles away.
    if constexpr (std::is_base_of_v<Vorel::DataObject, T>) {
        record.displayText();
        record.typeName();
        record.collectionName();
        record.defaultSort();
        record.reference();
        QString shown;
        QDebug(&shown) << static_cast<const Vorel::DataObject &>(record);
        // A secret must not reach the debug form, whether QDebug quotes the JSON text or not.
        shown.remove(QLatin1Char('\\'));
        for (auto it = full.constBegin(); it != full.constEnd(); ++it) {
            // Only keys that Vorel::isSecretKey picks are searched for. Each one is looked up as
            // it stands in the record's own full form.
            if (!Vorel::isSecretKey(it.key()))
                continue;
            const QString &key = it.key();
            const QJsonValue secret = it.value();
            // Values that cannot be found literally are skipped. These are non-string values,
            // values already shown as "***", and values with '\' or '"', which JSON escapes. A
            // password "abc" is searched as "Password":"abc". A password a"b is skipped, because
            // its escaped text would not match the pattern.
            if (!secret.isString() || secret.toString() == QLatin1String("***")
                || secret.toString().contains(QLatin1Char('\\')) || secret.toString().contains(QLatin1Char('"')))
                continue;
            // Only an exact key-and-value pair counts. The same text standing elsewhere in the
            // debug form does not fail the check.
            if (shown.contains(QStringLiteral("\"%1\":\"%2\"").arg(key, secret.toString())))
                VrFuzz::fail(type, QStringLiteral("the debug form shows a secret: ") + shown);
        }
    }
    // Only runs the masker on the full form. Its result is not compared.
    Vorel::maskedSecrets(full);
}

// Reads the whole array as a list of T and writes both forms back. Nothing is compared; these
// paths only have to run.
template <typename T> void checkList(const QJsonArray &array)
{
    const QList<T> list = Vorel::listFromJson<T>(array);
    Vorel::listToJson(list, false);
    Vorel::listToJson(list, true);
}

// Every record type gets the same object, whether or not it fits that type. So each constructor
// also meets keys and value types meant for the other records.
void checkAll(const QJsonObject &json)
{
    using namespace Vorel;
    checkRecord<Cancellation>(json, "Cancellation");
    checkRecord<CashBox>(json, "CashBox");
    checkRecord<CashServerSettings>(json, "CashServerSettings");
    checkRecord<CashShift>(json, "CashShift");
    checkRecord<Check>(json, "Check");
    checkRecord<CheckLine>(json, "CheckLine");
    checkRecord<Contractor>(json, "Contractor");
    checkRecord<Coupon>(json, "Coupon");
    checkRecord<Discount>(json, "Discount");
    checkRecord<Document>(json, "Document");
    checkRecord<Goods>(json, "Goods");
    checkRecord<GoodsBalanceGroupedPlain>(json, "GoodsBalanceGroupedPlain");
    checkRecord<GoodsSaleOperationsGroupedPlain>(json, "GoodsSaleOperationsGroupedPlain");
    checkRecord<IssuingCash>(json, "IssuingCash");
    checkRecord<JCashDocument>(json, "JCashDocument");
    checkRecord<MoneyOrder>(json, "MoneyOrder");
    checkRecord<Payment>(json, "Payment");
    checkRecord<PeriodicElement>(json, "PeriodicElement");
    checkRecord<PredCheck>(json, "PredCheck");
    checkRecord<PriceCls>(json, "PriceCls");
    checkRecord<PriceInGoodCls>(json, "PriceInGoodCls");
    checkRecord<RepRestGoodsItemPlain>(json, "RepRestGoodsItemPlain");
    checkRecord<RepSalesItemPlain>(json, "RepSalesItemPlain");
    checkRecord<RsStorage>(json, "RsStorage");
    checkRecord<SalesGroup>(json, "SalesGroup");
    checkRecord<User>(json, "User");
    checkRecord<WhDocument>(json, "WhDocument");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    // Text that is not valid JSON gives a null document, which is neither an object nor an array.
    // Then nothing is checked.
    const QJsonDocument document = QJsonDocument::fromJson(VrFuzz::bytes(data, size));
    if (document.isObject()) {
        checkAll(document.object());
    } else if (document.isArray()) {
        // The seeds are the demo server's collections: arrays of records.
        const QJsonArray array = document.array();
        for (const QJsonValue &element : array)
            checkAll(element.toObject());
        // Only these three types are also read as whole lists from the array.
        checkList<Vorel::Goods>(array);
        checkList<Vorel::Check>(array);
        checkList<Vorel::WhDocument>(array);
    }
    return 0;
}
