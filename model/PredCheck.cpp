/*
 * Builds a pre-check from a field source, writes it back to JSON and sums its lines into TotalSum.
 * Every constructor ends in the FieldSource one. The default constructor reads an empty object.
 * The copy constructor reads the other's full, uncompacted JSON, so a copy takes the same reading
 * path as a loaded record.
 */
#include "PredCheck.h"

#include "FieldSource.h"

namespace Vorel {

PredCheck::PredCheck()
    : PredCheck(QJsonObject())
{
}

PredCheck::PredCheck(const QJsonObject &json)
    : PredCheck(JsonObjectFields(json).self())
{
}

PredCheck::PredCheck(FieldSource &fields)
    : Document(fields)
{
    m_barcode = fields.text(kBarcode);
    m_template = fields.flag(kTemplate);
    m_lines = fields.records<CheckLine>(kLines);
}

PredCheck::PredCheck(const PredCheck &other)
    : PredCheck(other.toJson(false))
{
}

PredCheck::~PredCheck() = default;

QJsonObject PredCheck::toJson(bool compact) const
{
    QJsonObject json = Document::toJson(compact);
    json.insert(kBarcode, m_barcode);
    json.insert(kTemplate, m_template);
    if (!m_lines.isEmpty())
        json.insert(kLines, CheckLine::listToJson(m_lines, compact));
    return json;
}

QString PredCheck::typeName() const
{
    return QStringLiteral("PredCheck");
}

QString PredCheck::collectionName() const
{
    return QStringLiteral("PredCheck");
}

QString PredCheck::documentTitle() const
{
    return QStringLiteral("Предчек");
}

void PredCheck::recalcTotals()
{
    double total = 0;
    for (const CheckLine &line : m_lines)
        total += line.totalSum();
    // The total is rounded once, after all lines are added: lines of 1.005 and 2.004 sum to 3.009
    // and set 3.01.
    setTotalSum(roundTo(total, 2));
}

} // namespace Vorel
