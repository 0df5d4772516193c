/*
 * Declares CashBox, a DataObject with a serial, a description, a flag and a last connect time.
 * Each field has a key constant, which the reading constructor and toJson use, and inline getters
 * and setters that store values unchecked.
 */
#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A device of a cash server; it has no name. */
class CashBox : public DataObject
{
public:
    // kSerial also builds the default sort key "+Serial".
    static constexpr QLatin1String kSerial {"Serial"};
    static constexpr QLatin1String kDescription {"Description"};
    static constexpr QLatin1String kIsCashBox {"IsCashBox"};
    static constexpr QLatin1String kLastConnect {"LastConnect"};

    /** The record read from {}, with a fresh Id. */
    CashBox();
    explicit CashBox(const QJsonObject &json);
    explicit CashBox(FieldSource &fields);
    // The copy constructor goes through JSON, not member by member.
    CashBox(const CashBox &other);
    CashBox(CashBox &&other) noexcept = default;
    // Copy assignment is defaulted, so it copies the members directly, unlike the copy
    // constructor, which reads them back from JSON.
    CashBox &operator=(const CashBox &other) = default;
    CashBox &operator=(CashBox &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~CashBox() override;
    /** "CashBox <Serial>". */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** {"+Serial"}. */
    QStringList defaultSort() const override;

    const QString &serial() const { return m_serial; }
    void setSerial(const QString &value) { m_serial = value; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &value) { m_description = value; }
    bool isCashBox() const { return m_isCashBox; }
    void setIsCashBox(bool value) { m_isCashBox = value; }
    /** Invalid when the device never connected. */
    const QDateTime &lastConnect() const { return m_lastConnect; }
    void setLastConnect(const QDateTime &value) { m_lastConnect = value; }

private:
    QString m_serial;
    QString m_description;
    bool m_isCashBox = false;
    QDateTime m_lastConnect;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::CashBox)
