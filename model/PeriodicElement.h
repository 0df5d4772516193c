#pragma once

#include "CheckLine.h"
#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/**
 * A dated value of a goods item, named by its type ("Goods.IncPrice": the income price). The back
 * office makes one per line of an income or posting document and leaves the date to the server.
 */
class PeriodicElement : public AbstractJsonObject
{
public:
    static constexpr QLatin1String kPosition {"Position"};
    static constexpr QLatin1String kType {"Type"};
    static constexpr QLatin1String kId {"Id"};
    static constexpr QLatin1String kValue {"Value"};

    /** The record read from {}. */
    PeriodicElement();
    explicit PeriodicElement(const QJsonObject &json);
    explicit PeriodicElement(FieldSource &fields);
    /** The value of the line's goods item; Position unset. */
    PeriodicElement(const CheckLine &line, const QString &type, double value);
    PeriodicElement(const PeriodicElement &other);
    PeriodicElement(PeriodicElement &&other) noexcept = default;
    PeriodicElement &operator=(const PeriodicElement &other) = default;
    PeriodicElement &operator=(PeriodicElement &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~PeriodicElement() override;

    /** Invalid when left to the server. */
    const QDateTime &position() const { return m_position; }
    void setPosition(const QDateTime &position) { m_position = position; }
    const QString &type() const { return m_type; }
    /** The Id of the goods item the value belongs to. */
    const QString &id() const { return m_id; }
    double value() const { return m_value; }

private:
    QDateTime m_position;
    QString m_type;
    QString m_id;
    double m_value = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::PeriodicElement)
