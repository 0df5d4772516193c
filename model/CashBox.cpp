#include "CashBox.h"

#include "FieldSource.h"

namespace Vorel {

CashBox::CashBox()
    : CashBox(QJsonObject())
{
}

CashBox::CashBox(const QJsonObject &json)
    : CashBox(JsonObjectFields(json).self())
{
}

CashBox::CashBox(FieldSource &fields)
    : DataObject(fields)
{
    m_serial = fields.text(kSerial);
    m_description = fields.text(kDescription);
    m_isCashBox = fields.flag(kIsCashBox);
    m_lastConnect = fields.dateTime(kLastConnect);
}

CashBox::CashBox(const CashBox &other)
    : CashBox(other.toJson(false))
{
}

CashBox::~CashBox() = default;

QJsonObject CashBox::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kSerial, m_serial);
    json.insert(kDescription, m_description);
    json.insert(kIsCashBox, m_isCashBox);
    json.insert(kLastConnect, dateTimeToText(m_lastConnect));
    return json;
}

QString CashBox::displayText() const
{
    // Filled in one pass, so a "%1" inside the serial stays as it is. The description is left
    // out: the text names the device, as the lists of the tills always have.
    return QStringLiteral("%1 %2").arg(typeName(), m_serial);
}

QString CashBox::typeName() const
{
    return QStringLiteral("CashBox");
}

QString CashBox::collectionName() const
{
    return QStringLiteral("CashBox");
}

QStringList CashBox::defaultSort() const
{
    return QStringList {QLatin1String("+") + kSerial};
}

} // namespace Vorel
