#pragma once

#include "CheckLine.h"
#include "Document.h"

#include <QList>
#include <QMetaType>

namespace Vorel {

/** A pre-check: a prepared list of goods lines with a barcode of its own, later taken into a check. */
class PredCheck : public Document
{
public:
    static constexpr QLatin1String kBarcode {"Barcode"};
    static constexpr QLatin1String kTemplate {"Template"};
    static constexpr QLatin1String kLines {"Lines"};

    /** The record read from {}, with a fresh Id. */
    PredCheck();
    explicit PredCheck(const QJsonObject &json);
    explicit PredCheck(FieldSource &fields);
    PredCheck(const PredCheck &other);
    PredCheck(PredCheck &&other) noexcept = default;
    PredCheck &operator=(const PredCheck &other) = default;
    PredCheck &operator=(PredCheck &&other) noexcept = default;

    /** "Lines" only when there are lines. */
    QJsonObject toJson(bool compact) const override;
    ~PredCheck() override;
    QString typeName() const override;
    QString collectionName() const override;
    /** "Предчек". */
    QString documentTitle() const override;
    /** TotalSum = the sum of the lines' totals, rounded to 2 decimals; in any status. */
    virtual void recalcTotals();

    const QString &barcode() const { return m_barcode; }
    void setBarcode(const QString &barcode) { m_barcode = barcode; }
    bool isTemplate() const { return m_template; }
    void setTemplate(bool isTemplate) { m_template = isTemplate; }
    const QList<CheckLine> &lines() const { return m_lines; }
    /** Replaces the lines; the totals stay until recalcTotals(). */
    void setLines(const QList<CheckLine> &lines) { m_lines = lines; }

private:
    QString m_barcode;
    bool m_template = false;
    QList<CheckLine> m_lines;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::PredCheck)
