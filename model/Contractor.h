/*
 * Declares the contractor record, a Catalog item with three text fields stored under the keys
 * kUnp, kAddr and kMemo. Copy construction rebuilds the record from its full JSON form, while
 * moves and copy assignment work member by member.
 */
#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A supplier or other counterpart of warehouse documents. */
class Contractor : public Catalog
{
public:
    static constexpr QLatin1String kUnp {"Unp"};
    static constexpr QLatin1String kAddr {"Addr"};
    static constexpr QLatin1String kMemo {"Memo"};

    /** The record read from {}, with a fresh Id. */
    Contractor();
    explicit Contractor(const QJsonObject &json);
    // The three keys are taken out of fields as they are read, so only unknown keys stay in the
    // kept object.
    explicit Contractor(FieldSource &fields);
    Contractor(const Contractor &other);
    Contractor(Contractor &&other) noexcept = default;
    Contractor &operator=(const Contractor &other) = default;
    Contractor &operator=(Contractor &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~Contractor() override;
    QString typeName() const override;
    QString collectionName() const override;

    /** The payer number ("УНП"). */
    const QString &unp() const { return m_unp; }
    // The setters store the text as given: no trimming and no checks.
    void setUnp(const QString &value) { m_unp = value; }
    const QString &addr() const { return m_addr; }
    void setAddr(const QString &value) { m_addr = value; }
    const QString &memo() const { return m_memo; }
    void setMemo(const QString &value) { m_memo = value; }

private:
    QString m_unp;
    QString m_addr;
    QString m_memo;
};

} // namespace Vorel

// Lets a contractor be held in a QVariant, for example by models and signals.
Q_DECLARE_METATYPE(Vorel::Contractor)
