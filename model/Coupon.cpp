/*
 * Reads and writes a coupon: Catalog's fields plus an ordered list of lines, each stored in JSON
 * as an object with Type and Value. Lines are read in array order and written back in the same
 * order.
 */
#include "Coupon.h"

#include "FieldSource.h"

namespace Vorel {

namespace {

// The keys of a line belong to the line object alone.
constexpr QLatin1String kLineType("Type");
constexpr QLatin1String kLineValue("Value");

} // namespace

Coupon::Coupon()
    : Coupon(QJsonObject())
{
}

Coupon::Coupon(const QJsonObject &json)
    : Coupon(JsonObjectFields(json).self())
{
}

Coupon::Coupon(FieldSource &fields)
    : Catalog(fields)
{
    // A missing or non-array Lines value gives an empty array, so a coupon read from {} has no
    // lines.
    const QJsonArray lines = fields.value(kLines).toArray();
    m_lines.reserve(lines.size());
    for (const QJsonValue &element : lines) {
        const QJsonObject line = element.toObject();
        // An element that is not an object still gives a line: type 0 and an empty value. A
        // non-numeric Type also reads as 0.
        m_lines.append(CouponLine {line.value(kLineType).toInt(0), line.value(kLineValue).toString()});
    }
}

Coupon::Coupon(const Coupon &other)
    : Coupon(other.toJson(false))
{
}

Coupon::~Coupon() = default;

QJsonObject Coupon::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    // A coupon with no lines writes no Lines key, and reading that back gives the same empty list.
    if (!m_lines.isEmpty()) {
        QJsonArray lines;
        for (const CouponLine &line : m_lines)
            lines.append(QJsonObject {{kLineType, line.type}, {kLineValue, line.value}});
        json.insert(kLines, lines);
    }
    return json;
}

QString Coupon::typeName() const
{
    return QStringLiteral("Coupon");
}

QString Coupon::collectionName() const
{
    return QStringLiteral("Coupon");
}

void Coupon::addLine(int type, const QString &value)
{
    m_lines.append(CouponLine {type, value});
}

void Coupon::addLine(const QString &value)
{
    // Type 0 is also what a line gets when its Type is missing or unreadable.
    addLine(0, value);
}

} // namespace Vorel
