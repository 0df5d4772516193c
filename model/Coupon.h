#pragma once

#include "DataObject.h"

#include <QList>
#include <QMetaType>

namespace Vorel {

/** One line of a coupon; in JSON {"Type": number, "Value": string}. */
struct CouponLine
{
    int type = 0;
    QString value;
};

/** A coupon with its lines. */
class Coupon : public Catalog
{
public:
    static constexpr QLatin1String kLines {"Lines"};

    /** The record read from {}, with a fresh Id. */
    Coupon();
    explicit Coupon(const QJsonObject &json);
    explicit Coupon(FieldSource &fields);
    Coupon(const Coupon &other);
    Coupon(Coupon &&other) noexcept = default;
    Coupon &operator=(const Coupon &other) = default;
    Coupon &operator=(Coupon &&other) noexcept = default;

    /** "Lines" is written only when there are lines. */
    QJsonObject toJson(bool compact) const override;
    ~Coupon() override;
    QString typeName() const override;
    QString collectionName() const override;

    void addLine(int type, const QString &value);
    /** Appends a line of type 0. */
    void addLine(const QString &value);

    const QList<CouponLine> &lines() const { return m_lines; }
    void setLines(const QList<CouponLine> &lines) { m_lines = lines; }

private:
    QList<CouponLine> m_lines;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::Coupon)
