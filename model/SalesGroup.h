#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A sales group of goods. */
class SalesGroup : public Catalog
{
public:
    static constexpr QLatin1String kDepartament {"Departament"};

    /** The record read from {}, with a fresh Id. */
    SalesGroup();
    explicit SalesGroup(const QJsonObject &json);
    explicit SalesGroup(FieldSource &fields);
    SalesGroup(const SalesGroup &other);
    SalesGroup(SalesGroup &&other) noexcept = default;
    SalesGroup &operator=(const SalesGroup &other) = default;
    SalesGroup &operator=(SalesGroup &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~SalesGroup() override;
    QString typeName() const override;
    QString collectionName() const override;

    /** Department or section number of the till; 0 for none. */
    int departament() const { return m_departament; }
    void setDepartament(int value) { m_departament = value; }

private:
    int m_departament = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::SalesGroup)
