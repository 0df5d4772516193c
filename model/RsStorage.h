/*
 * Declares the storage-place record: a Catalog with one extra text field, Memo.
 */
#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A storage place of goods. */
class RsStorage : public Catalog
{
public:
    static constexpr QLatin1String kMemo {"Memo"};

    /** The record read from {}, with a fresh Id. */
    RsStorage();
    explicit RsStorage(const QJsonObject &json);
    explicit RsStorage(FieldSource &fields);
    RsStorage(const RsStorage &other);
    // The moves are defaulted and move members directly, with no trip through JSON.
    RsStorage(RsStorage &&other) noexcept = default;
    // Copy assignment copies members directly, while the copy constructor rebuilds the record from
    // toJson(false).
    RsStorage &operator=(const RsStorage &other) = default;
    RsStorage &operator=(RsStorage &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~RsStorage() override;
    QString typeName() const override;
    QString collectionName() const override;

    const QString &memo() const { return m_memo; }
    void setMemo(const QString &value) { m_memo = value; }

private:
    QString m_memo;
};

} // namespace Vorel

// Lets the type be held in QVariant; its registration by name is done in registerRecordTypes.
Q_DECLARE_METATYPE(Vorel::RsStorage)
