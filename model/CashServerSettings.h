#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** The settings of one cash server as the retail server keeps them; Id identifies the cash server. */
class CashServerSettings : public DataObject
{
public:
    static constexpr QLatin1String kStorage {"Storage"};
    static constexpr QLatin1String kUsers {"Users"};
    static constexpr QLatin1String kAddress {"Address"};
    static constexpr QLatin1String kRetailName {"RetailName"};
    static constexpr QLatin1String kWorkingHours {"WorkingHours"};
    static constexpr QLatin1String kDefaultCashiers {"DefaultCashiers"};
    static constexpr QLatin1String kPriceId {"PriceId"};
    static constexpr QLatin1String kSerialId {"SerialId"};
    static constexpr QLatin1String kCashierId {"CashierId"};

    /** The record read from {}, with a fresh Id. */
    CashServerSettings();
    explicit CashServerSettings(const QJsonObject &json);
    explicit CashServerSettings(FieldSource &fields);
    CashServerSettings(const CashServerSettings &other);
    CashServerSettings(CashServerSettings &&other) noexcept = default;
    CashServerSettings &operator=(const CashServerSettings &other) = default;
    CashServerSettings &operator=(CashServerSettings &&other) noexcept = default;

    /**
     * Every key in both forms. A DefaultCashiers text that does not split at "=" into exactly two
     * parts is left out of the array, with a warning in the log.
     */
    QJsonObject toJson(bool compact) const override;
    ~CashServerSettings() override;
    /** "--" for every record. */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** {"+Id"}. */
    QStringList defaultSort() const override;

    /** The Id of the storage place the cash server sells from. */
    const QString &storage() const { return m_storage; }
    void setStorage(const QString &value) { m_storage = value; }
    /** Ids of the users allowed on the cash server. */
    const QStringList &users() const { return m_users; }
    void setUsers(const QStringList &value) { m_users = value; }
    const QString &address() const { return m_address; }
    void setAddress(const QString &value) { m_address = value; }
    const QString &retailName() const { return m_retailName; }
    void setRetailName(const QString &value) { m_retailName = value; }
    const QStringList &workingHours() const { return m_workingHours; }
    void setWorkingHours(const QStringList &value) { m_workingHours = value; }
    /** One text per cash register: "<serial>=<cashier user Id>". */
    const QStringList &defaultCashiers() const { return m_defaultCashiers; }
    void setDefaultCashiers(const QStringList &value) { m_defaultCashiers = value; }
    /** The Id of the price kind whose prices the cash server uses. */
    const QString &priceId() const { return m_priceId; }
    void setPriceId(const QString &value) { m_priceId = value; }

private:
    QString m_storage;
    QStringList m_users;
    QString m_address;
    QString m_retailName;
    QStringList m_workingHours;
    QStringList m_defaultCashiers;
    QString m_priceId;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::CashServerSettings)
