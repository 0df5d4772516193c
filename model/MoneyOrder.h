#pragma once

#include "Document.h"

#include <QMetaType>

namespace Vorel {

/** A deposit of cash into the till, or a withdrawal from it. */
class MoneyOrder : public Document
{
public:
    static constexpr QLatin1String kIsDeposit {"IsDeposit"};

    /** The record read from {}, with a fresh Id. */
    MoneyOrder();
    explicit MoneyOrder(const QJsonObject &json);
    explicit MoneyOrder(FieldSource &fields);
    MoneyOrder(const MoneyOrder &other);
    MoneyOrder(MoneyOrder &&other) noexcept = default;
    MoneyOrder &operator=(const MoneyOrder &other) = default;
    MoneyOrder &operator=(MoneyOrder &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~MoneyOrder() override;
    QString typeName() const override;
    QString collectionName() const override;
    /** "Внесение денег" or "Изъятие денег". */
    QString documentTitle() const override;

    /** False (the default when the key is missing) is a withdrawal. */
    bool isDeposit() const { return m_isDeposit; }

private:
    bool m_isDeposit = false;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::MoneyOrder)
