#pragma once

#include "CheckLine.h"
#include "Contractor.h"
#include "DataObject.h"
#include "RsStorage.h"
#include "User.h"

#include <QList>
#include <QMetaType>

namespace Vorel {

/**
 * A warehouse document: income, posting, move, write-off or price setting. A catalog record, not a
 * cash document: it has no status operations and its StatusFlag is always 2. It embeds its author,
 * storage places and contractor as references and its lines in their short form.
 */
class WhDocument : public Catalog
{
public:
    static constexpr QLatin1String kType {"Type"};
    static constexpr QLatin1String kStatusFlag {"StatusFlag"};
    static constexpr QLatin1String kTotalSum {"TotalSum"};
    static constexpr QLatin1String kPosition {"Position"};
    static constexpr QLatin1String kNumber {"Number"};
    static constexpr QLatin1String kLines {"Lines"};
    static constexpr QLatin1String kAuthor {"Author"};
    static constexpr QLatin1String kStorage {"Storage"};
    static constexpr QLatin1String kStorageSrc {"StorageSrc"};
    static constexpr QLatin1String kContractor {"Contractor"};
    static constexpr QLatin1String kReferalId {"ReferalId"};

    /** The StatusFlag of every warehouse document in memory, whatever was read. */
    static constexpr int kClosedStatus = 2;

    /** The record read from {}, with a fresh Id. */
    WhDocument();
    explicit WhDocument(const QJsonObject &json);
    explicit WhDocument(FieldSource &fields);
    WhDocument(const WhDocument &other);
    WhDocument(WhDocument &&other) noexcept = default;
    WhDocument &operator=(const WhDocument &other) = default;
    WhDocument &operator=(WhDocument &&other) noexcept = default;

    /**
     * TotalSum as held; Author always as {"Id", "Name"}; Storage, StorageSrc and Contractor as
     * {"Id", "Name"} only when their Name is not empty; "Lines" (always) in the short form.
     */
    QJsonObject toJson(bool compact) const override;
    ~WhDocument() override;
    QString typeName() const override;
    QString collectionName() const override;

    /** TotalSum = the sum of the lines' totals, rounded to 2 decimals. */
    void recalcTotalSum();
    /** Position as "dd.MM.yyyy hh:mm:ss"; empty when unset. */
    QString positionText() const;

    // Filters of the journal query: exact texts; each lets every document through when its list is empty.
    bool matchesTypes(const QStringList &types) const;
    bool matchesAuthors(const QStringList &authorIds) const;
    /** The contractor's Id, when not empty, is in the list. */
    bool matchesContractors(const QStringList &contractorIds) const;
    /** The storage's or else the source storage's Id, when not empty, is in the list. */
    bool matchesStorages(const QStringList &storageIds) const;

    /** "Income", "Posting", "Move", "Writeoff" or "Setprice". */
    const QString &type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    int statusFlag() const { return m_statusFlag; }
    double totalSum() const { return m_totalSum; }
    void setTotalSum(double totalSum) { m_totalSum = totalSum; }
    const QDateTime &position() const { return m_position; }
    void setPosition(const QDateTime &position) { m_position = position; }
    const QString &number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    const QList<CheckLine> &lines() const { return m_lines; }
    /** Replaces the lines; TotalSum stays until recalcTotalSum(). */
    void setLines(const QList<CheckLine> &lines) { m_lines = lines; }
    const User &author() const { return m_author; }
    void setAuthor(const User &author) { m_author = author; }
    /** The storage place of the operation; the destination of a move. */
    const RsStorage &storage() const { return m_storage; }
    void setStorage(const RsStorage &storage) { m_storage = storage; }
    /** The source storage place of a move. */
    const RsStorage &storageSrc() const { return m_storageSrc; }
    void setStorageSrc(const RsStorage &storageSrc) { m_storageSrc = storageSrc; }
    const Contractor &contractor() const { return m_contractor; }
    void setContractor(const Contractor &contractor) { m_contractor = contractor; }
    /** Id of the warehouse document this one was made from. */
    const QString &referalId() const { return m_referalId; }
    void setReferalId(const QString &referalId) { m_referalId = referalId; }

private:
    QString m_type;
    int m_statusFlag = kClosedStatus;
    double m_totalSum = 0;
    QDateTime m_position;
    QString m_number;
    QList<CheckLine> m_lines;
    User m_author;
    RsStorage m_storage;
    RsStorage m_storageSrc;
    Contractor m_contractor;
    QString m_referalId;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::WhDocument)
