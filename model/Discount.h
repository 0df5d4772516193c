#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A discount or a markup of checks. */
class Discount : public Catalog
{
public:
    static constexpr QLatin1String kRate {"Rate"};

    /** The record read from {}, with a fresh Id. */
    Discount();
    explicit Discount(const QJsonObject &json);
    explicit Discount(FieldSource &fields);
    Discount(const Discount &other);
    Discount(Discount &&other) noexcept = default;
    Discount &operator=(const Discount &other) = default;
    Discount &operator=(Discount &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~Discount() override;
    QString typeName() const override;
    QString collectionName() const override;

    /** In percent, kept exactly as read. */
    double rate() const { return m_rate; }
    void setRate(double value) { m_rate = value; }

private:
    double m_rate = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::Discount)
