/*
 * Reads and writes a warehouse document: its type, sum, time, number, referred Id, author, storage
 * places, contractor and goods lines. A document that has been read is always closed, whatever
 * status the source holds. toJson writes the linked records as references, drops unnamed ones and
 * writes each line in its short form. The match helpers filter documents by type, author,
 * contractor or storage, and each treats an empty list as matching all.
 */
#include "WhDocument.h"

#include "FieldSource.h"

namespace Vorel {

WhDocument::WhDocument()
    : WhDocument(QJsonObject())
{
}

WhDocument::WhDocument(const QJsonObject &json)
    : WhDocument(JsonObjectFields(json).self())
{
}

WhDocument::WhDocument(FieldSource &fields)
    : Catalog(fields)
    // Made in place: default records would each draw a random Id only to be replaced.
    , m_author(fields.record<User>(kAuthor))
    , m_storage(fields.record<RsStorage>(kStorage))
    , m_storageSrc(fields.record<RsStorage>(kStorageSrc))
    , m_contractor(fields.record<Contractor>(kContractor))
{
    m_type = fields.text(kType);
    // Warehouse documents are posted when saved: the server's status is read off, not kept.
    fields.integer(kStatusFlag);
    // Any status read from the source is replaced by the closed status.
    m_statusFlag = kClosedStatus;
    m_totalSum = fields.number(kTotalSum);
    m_position = fields.dateTime(kPosition);
    m_number = fields.text(kNumber);
    m_referalId = fields.text(kReferalId);
    m_lines = fields.records<CheckLine>(kLines);
}

WhDocument::WhDocument(const WhDocument &other)
    : WhDocument(other.toJson(false))
{
}

WhDocument::~WhDocument() = default;

QJsonObject WhDocument::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    json.insert(kType, m_type);
    json.insert(kStatusFlag, m_statusFlag);
    json.insert(kTotalSum, m_totalSum);
    json.insert(kPosition, dateTimeToText(m_position));
    json.insert(kNumber, m_number);
    json.insert(kReferalId, m_referalId);
    json.insert(kAuthor, m_author.reference());
    // A place or contractor without a name is one the user never chose: it is left out.
    if (!m_storage.name().isEmpty())
        json.insert(kStorage, m_storage.reference());
    if (!m_storageSrc.name().isEmpty())
        json.insert(kStorageSrc, m_storageSrc.reference());
    if (!m_contractor.name().isEmpty())
        json.insert(kContractor, m_contractor.reference());
    // Lines is always written, as an empty array when there are none.
    QJsonArray lines;
    for (const CheckLine &line : m_lines)
        lines.append(line.toShortJson());
    json.insert(kLines, lines);
    return json;
}

QString WhDocument::typeName() const
{
    return QStringLiteral("WhDocument");
}

QString WhDocument::collectionName() const
{
    return QStringLiteral("WhDocument");
}

void WhDocument::recalcTotalSum()
{
    double total = 0;
    for (const CheckLine &line : m_lines)
        total += line.totalSum();
    // Rounded once after the sum: lines of 0.105 and 0.2004 add to 0.3054 and set 0.31.
    m_totalSum = roundTo(total, 2);
}

QString WhDocument::positionText() const
{
    // Uses 24-hour hours; an invalid time gives an empty text.
    return m_position.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool WhDocument::matchesTypes(const QStringList &types) const
{
    return types.isEmpty() || types.contains(m_type);
}

bool WhDocument::matchesAuthors(const QStringList &authorIds) const
{
    return authorIds.isEmpty() || authorIds.contains(m_author.id());
}

bool WhDocument::matchesContractors(const QStringList &contractorIds) const
{
    if (contractorIds.isEmpty())
        return true;
    // A document without a contractor matches only an empty filter.
    return !m_contractor.id().isEmpty() && contractorIds.contains(m_contractor.id());
}

bool WhDocument::matchesStorages(const QStringList &storageIds) const
{
    if (storageIds.isEmpty())
        return true;
    // Either the target place or the source place can match, so a document naming both places is
    // found by a filter on either one.
    if (!m_storage.id().isEmpty() && storageIds.contains(m_storage.id()))
        return true;
    return !m_storageSrc.id().isEmpty() && storageIds.contains(m_storageSrc.id());
}

} // namespace Vorel
