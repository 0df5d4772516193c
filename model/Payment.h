#pragma once

#include "DataObject.h"
#include "FieldSource.h"

#include <QMetaType>

namespace Vorel {

/**
 * One payment of a check or a cash document: its kind (1 to 5, see PaymentKindNames), amount and
 * an optional description. Writes its own keys only, never the keys it does not know.
 */
class Payment : public AbstractJsonObject
{
public:
    static constexpr QLatin1String kTypeFlag {"TypeFlag"};
    static constexpr QLatin1String kSum {"Sum"};
    static constexpr QLatin1String kDescription {"Description"};

    /** The record read from {}. */
    Payment();
    explicit Payment(const QJsonObject &json);
    explicit Payment(FieldSource &fields);
    Payment(int typeFlag, double sum, const QString &description = QString());
    Payment(const Payment &other);
    Payment(Payment &&other) noexcept = default;
    Payment &operator=(const Payment &other) = default;
    Payment &operator=(Payment &&other) noexcept = default;

    /** {"TypeFlag", "Sum"} and "Description" when it is not empty, in both forms. */
    QJsonObject toJson(bool compact) const override;
    ~Payment() override;

    int typeFlag() const { return m_typeFlag; }
    void setTypeFlag(int typeFlag) { m_typeFlag = typeFlag; }
    double sum() const { return m_sum; }
    void setSum(double sum) { m_sum = sum; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }

private:
    int m_typeFlag = 0;
    double m_sum = 0;
    QString m_description;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::Payment)
