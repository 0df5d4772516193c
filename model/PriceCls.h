#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A price kind: a named price list of the retail server. */
class PriceCls : public Catalog
{
public:
    static constexpr QLatin1String kMemo {"Memo"};

    /** The record read from {}, with a fresh Id. */
    PriceCls();
    explicit PriceCls(const QJsonObject &json);
    explicit PriceCls(FieldSource &fields);
    PriceCls(const PriceCls &other);
    PriceCls(PriceCls &&other) noexcept = default;
    PriceCls &operator=(const PriceCls &other) = default;
    PriceCls &operator=(PriceCls &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~PriceCls() override;
    QString typeName() const override;
    QString collectionName() const override;

    const QString &memo() const { return m_memo; }
    void setMemo(const QString &memo) { m_memo = memo; }

private:
    QString m_memo;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::PriceCls)
