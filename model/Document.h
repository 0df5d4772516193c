#pragma once

#include "DataObject.h"
#include "User.h"

namespace Vorel {

/**
 * Base of the cash documents a till makes (checks, pre-checks, shift reports, money orders,
 * issuings, cancellations): status, number, signature, dates, cash box, author and total.
 *
 * Status operations that the current status refuses change nothing and return false.
 */
class Document : public DataObject
{
public:
    static constexpr QLatin1String kStatusFlag {"StatusFlag"};
    static constexpr QLatin1String kPosition {"Position"};
    static constexpr QLatin1String kCashPosition {"CashPosition"};
    static constexpr QLatin1String kNumber {"Number"};
    static constexpr QLatin1String kSignature {"Signature"};
    static constexpr QLatin1String kSerialId {"SerialId"};
    static constexpr QLatin1String kAuthor {"Author"};
    static constexpr QLatin1String kTotalSum {"TotalSum"};

    enum Status
    {
        StatusEditable = 0,
        StatusClosing = 1,
        StatusClosed = 2,
    };

    /** The record read from {}, with a fresh Id. */
    Document();
    explicit Document(const QJsonObject &json);
    explicit Document(FieldSource &fields);
    /** A new document of this author (kept whole, not through JSON), cash box and total. */
    Document(const User &author, const QString &serialId, double totalSum);
    /** Goes through the full JSON form, in which the author keeps only Id and Name. */
    Document(const Document &other);
    Document(Document &&other) noexcept = default;
    Document &operator=(const Document &other) = default;
    Document &operator=(Document &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~Document() override;
    /** "<title> № <Number> от <Position as yyyy-MM-dd hh:mm:ss>". */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** {"+Position"}. */
    QStringList defaultSort() const override;

    /** Editable only: Position = now, status closing, Number set. */
    virtual bool beginClose(const QString &number);
    /** Any status: takes the register's number, signature and date, then setClosed(). */
    virtual bool close(const QString &number, const QString &signature, const QDateTime &cashPosition);
    virtual bool setClosed();
    /** Soft deletion: Deleted = true, Position = now. */
    virtual bool markDeleted();
    /** The kind's title; empty for the base class. */
    virtual QString documentTitle() const;
    /** Position = now. */
    virtual void initNew();
    /** Closing only: back to editable, Position = now, Deleted = false. */
    virtual bool reopen();

    int statusFlag() const { return m_statusFlag; }
    void setStatusFlag(int statusFlag) { m_statusFlag = statusFlag; }
    const QDateTime &position() const { return m_position; }
    void setPosition(const QDateTime &position) { m_position = position; }
    const QDateTime &cashPosition() const { return m_cashPosition; }
    void setCashPosition(const QDateTime &cashPosition) { m_cashPosition = cashPosition; }
    const QString &number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    const QString &signature() const { return m_signature; }
    void setSignature(const QString &signature) { m_signature = signature; }
    const QString &serialId() const { return m_serialId; }
    void setSerialId(const QString &serialId) { m_serialId = serialId; }
    const User &author() const { return m_author; }
    void setAuthor(const User &author) { m_author = author; }
    double totalSum() const { return m_totalSum; }
    void setTotalSum(double totalSum) { m_totalSum = totalSum; }

    /** The shared sort list {"+Position"}. */
    static const QStringList &sortByPosition();

private:
    int m_statusFlag = StatusEditable;
    QDateTime m_position;
    QDateTime m_cashPosition;
    QString m_number;
    QString m_signature;
    QString m_serialId;
    User m_author;
    double m_totalSum = 0;
};

} // namespace Vorel
