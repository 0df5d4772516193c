/*
 * Base record of documents: status, Position and CashPosition times, number, signature, serial id,
 * an embedded author and a total sum on top of DataObject. The status goes from StatusEditable
 * through beginClose to StatusClosing, and close sets StatusClosed. reopen returns only a closing
 * document to editable. Each of these steps, as well as markDeleted and initNew, stamps Position
 * with the current local time.
 */
#include "Document.h"

#include "FieldSource.h"

namespace Vorel {

Document::Document()
    : Document(QJsonObject())
{
}

Document::Document(const QJsonObject &json)
    : Document(JsonObjectFields(json).self())
{
}

Document::Document(FieldSource &fields)
    : DataObject(fields)
    , m_author(fields.record<User>(kAuthor))
{
    m_statusFlag = fields.integer(kStatusFlag);
    m_position = fields.dateTime(kPosition);
    m_cashPosition = fields.dateTime(kCashPosition);
    m_number = fields.text(kNumber);
    m_signature = fields.text(kSignature);
    m_serialId = fields.text(kSerialId);
    m_totalSum = fields.number(kTotalSum);
}

// Starts from the record read from {}, with a fresh Id and default fields, then sets the author,
// the sum and the serial id.
Document::Document(const User &author, const QString &serialId, double totalSum)
    : Document(QJsonObject())
{
    m_author = author;
    m_totalSum = totalSum;
    m_serialId = serialId;
}

Document::Document(const Document &other)
    : Document(other.toJson(false))
{
}

Document::~Document() = default;

QJsonObject Document::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kStatusFlag, m_statusFlag);
    json.insert(kPosition, dateTimeToText(m_position));
    json.insert(kCashPosition, dateTimeToText(m_cashPosition));
    json.insert(kNumber, m_number);
    json.insert(kSignature, m_signature);
    json.insert(kSerialId, m_serialId);
    // Documents carry their author as a reference only: never the password or the roles.
    json.insert(kAuthor, m_author.toJson(true));
    json.insert(kTotalSum, m_totalSum);
    return json;
}

QString Document::displayText() const
{
    // An invalid Position gives an empty text here.
    const QString position = m_position.toString(Qt::ISODate).replace(QLatin1Char('T'), QLatin1Char(' '));
    // Document's own documentTitle is empty, so the text then starts with the "№" part after a
    // space.
    return QStringLiteral("%1 № %2 от %3").arg(documentTitle(), m_number, position);
}

QString Document::typeName() const
{
    return QStringLiteral("Document");
}

QString Document::collectionName() const
{
    return QStringLiteral("Document");
}

QStringList Document::defaultSort() const
{
    return sortByPosition();
}

bool Document::beginClose(const QString &number)
{
    // Any status other than editable returns false and leaves the document unchanged.
    if (m_statusFlag != StatusEditable)
        return false;
    m_position = QDateTime::currentDateTime();
    m_statusFlag = StatusClosing;
    m_number = number;
    return true;
}

bool Document::close(const QString &number, const QString &signature, const QDateTime &cashPosition)
{
    // No status check: close overwrites the number, the cash position, the position and the
    // signature whatever the status is.
    m_number = number;
    m_cashPosition = cashPosition;
    m_position = QDateTime::currentDateTime();
    m_signature = signature;
    return setClosed();
}

bool Document::setClosed()
{
    m_statusFlag = StatusClosed;
    return true;
}

bool Document::markDeleted()
{
    setDeleted(true);
    m_position = QDateTime::currentDateTime();
    return true;
}

QString Document::documentTitle() const
{
    return QString();
}

void Document::initNew()
{
    m_position = QDateTime::currentDateTime();
}

bool Document::reopen()
{
    // Only a closing document goes back. Closed or editable documents return false, and reopening
    // also clears Deleted.
    if (m_statusFlag != StatusClosing)
        return false;
    m_statusFlag = StatusEditable;
    m_position = QDateTime::currentDateTime();
    setDeleted(false);
    return true;
}

const QStringList &Document::sortByPosition()
{
    // Built on first use, so it never depends on another unit's constants being ready.
    static const QStringList sort {QLatin1String("+") + kPosition};
    return sort;
}

} // namespace Vorel
