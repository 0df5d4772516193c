/*
 * Lists discount records through RecordModel, with the rate turned for display. The rate column is
 * text from rateText and is coloured red when the stored rate is negative. The edit field "Rate"
 * reads and writes the stored rate with its sign flipped. query() passes the filter to the Dao.
 */
#include "ModelDiscount.h"

#include "Dao.h"

#include <cmath>

namespace {
const QString kLogTag = QStringLiteral("Model_Disc");
// Index of the third entry of columns(); cellColor checks against it.
constexpr int kRateColumn = 2;

QList<ColumnLook> columns()
{
    return {
        {QStringLiteral("ID"), 100, false, QColor("black"), Qt::AlignLeft},
        {QStringLiteral("Наименование"), 300, false, QColor("black"), Qt::AlignLeft},
        {QStringLiteral("% скидки/надбавки"), 200, true, emphasisColor(), Qt::AlignHCenter | Qt::AlignVCenter},
    };
}
} // namespace

ModelDiscount::ModelDiscount(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelDiscount"), QStringLiteral("Discount"), QStringLiteral("Дисконты"), columns()})
{
}

ModelDiscount::~ModelDiscount() = default;

QVariant ModelDiscount::rateText(const Vorel::Discount &discount)
{
    const double rate = discount.rate();
    // A VAT entry shows its whole percent (std::round takes halves away from zero).
    if (discount.name().contains(QStringLiteral("НДС")))
        return int(std::round(rate));
    const QString prefix = rate < 0 ? QStringLiteral("надб. ") : QStringLiteral("скид. ");
    // The prefix carries the sign, and the number is always minus the magnitude: a stored 10 gives
    // "скид. -10.0%" and a stored -5 gives "надб. -5.0%".
    return prefix + QString::number(-std::fabs(rate), 'f', 1) + QLatin1Char('%');
}

QVariant ModelDiscount::cellValue(int row, int column) const
{
    const Vorel::Discount &discount = m_rows.at(row);
    switch (column) {
    case 0:
        return discount.id();
    case 1:
        return discount.name();
    default:
        // Column 2 and any higher column show the rate text.
        return rateText(discount);
    }
}

QVariant ModelDiscount::cellColor(int row, int column) const
{
    // Rows outside the loaded ones get no colour instead of a lookup past the list.
    if (row < 0 || row >= m_rows.size())
        return {};
    if (column == kRateColumn)
        return m_rows.at(row).rate() < 0 ? QColor("red") : emphasisColor();
    return RecordModel::cellColor(row, column);
}

DaoResult<QList<Vorel::Discount>> ModelDiscount::query(const QString &filter)
{
    // The filter text goes to the Dao unchanged.
    return dao()->getDiscounts(filter);
}

const FieldTable<Vorel::Discount> &ModelDiscount::fields() const
{
    static const FieldTable<Vorel::Discount> table
        = FieldTable<Vorel::Discount>()
              .text(QStringLiteral("Id"), &Vorel::Discount::id, &Vorel::Discount::setId)
              .text(QStringLiteral("Name"), &Vorel::Discount::name, &Vorel::Discount::setName)
              .field(
                  QStringLiteral("Rate"), [](const Vorel::Discount &discount) { return QVariant(-discount.rate()); },
                  [](Vorel::Discount &discount, const QVariant &value) { discount.setRate(-value.toDouble()); });
    return table;
}

QVariant ModelDiscount::getDiscountParam(Vorel::Discount item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::Discount ModelDiscount::setDiscountParam(Vorel::Discount item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
