#pragma once

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace Vorel {

class FieldSource;

/**
 * floor(value * 10^decimals + 0.5) / 10^decimals on doubles, 10^decimals a double power of ten: halves go
 * up, also for negative values (-0.125 gives -0.12). The rule of the tills and the server, so a value held
 * a hair below a half goes down: 1.005 gives 1.00.
 */
double roundTo(double value, int decimals);
/** trunc(value * 10^decimals) / 10^decimals on doubles: cut towards zero. */
double truncTo(double value, int decimals);
/**
 * A number typed into a form: blanks around it ignored, a decimal comma read as a point, an exponent
 * allowed, then rounded with roundTo (decimals below 0: as typed). An empty text gives 0 when emptyIsZero,
 * else NaN; anything else that is no finite decimal number ("abc", "nan", "inf", "1e999", "0x10") gives NaN.
 */
double parsedNumber(const QString &text, int decimals, bool emptyIsZero);
/**
 * A number as the screens show it: rounded with roundTo, then written by fixedToText with that many decimals
 * (-0.125 gives "-0.12", 2.675 gives "2.68", a sum a hair below zero "0.00"); the empty text for a value that
 * is no finite number. The one writer of the screens' money, quantities and prices, so that a text never
 * disagrees with what the records keep.
 */
QString roundedText(double value, int decimals);
/**
 * A stored number as an edit field starts with it, the counterpart of parsedNumber: rounded with roundTo,
 * written by fixedToText without trailing zeros ("12.5", "3", never "0.30000000000000004" or "1e-7"). Zero
 * gives the empty text when zeroIsEmpty, else "0"; a value that is no finite number gives the empty text.
 */
QString fieldText(double value, int decimals, bool zeroIsEmpty);

/**
 * Root of every server record. Holds the kept object: the JSON object the record was read from,
 * less the keys its constructors took out, so unknown keys travel from reading to writing.
 *
 * Copies go through the full JSON form (copy constructors of the concrete records); moves and
 * copy assignment work member by member.
 */
class AbstractJsonObject
{
public:
    AbstractJsonObject();
    /** Keeps whatever keys the record's constructors leave unread in fields. */
    explicit AbstractJsonObject(FieldSource &fields);
    AbstractJsonObject(const AbstractJsonObject &other) = default;
    AbstractJsonObject(AbstractJsonObject &&other) noexcept = default;
    AbstractJsonObject &operator=(const AbstractJsonObject &other) = default;
    AbstractJsonObject &operator=(AbstractJsonObject &&other) noexcept = default;

    /** The full form (kept keys included) when compact is false, else the compact form. */
    virtual QJsonObject toJson(bool compact) const = 0;
    virtual ~AbstractJsonObject();

    /** The keys no class of the record knows. */
    const QJsonObject &keptObject() const { return m_kept; }

    /** ISO 8601 with milliseconds; an invalid date-time gives the empty text. */
    static QString dateTimeToText(const QDateTime &value);
    /** Parses ISO 8601 with or without milliseconds; anything else gives an invalid date-time. */
    static QDateTime dateTimeFromText(const QString &text);
    /** "yyyy-MM-dd"; an invalid date gives the empty text. */
    static QString dateToText(const QDate &value);
    /** The date part of an ISO date or date-time text; anything else gives an invalid date. */
    static QDate dateFromText(const QString &text);
    /** A JSON bool as itself, a string equal to "true" in any letter case as true, anything else false. */
    static bool lenientBool(const QJsonValue &value);

protected:
    /**
     * Rebuilds the kept object from the keys left in it. Taking keys out leaves the storage of the
     * whole object read; a record kept by the thousand (goods) calls this at the end of reading.
     */
    void compactKept();

    /** Starting point of toJson: the kept object for the full form, an empty one for the compact form. */
    QJsonObject startJson(bool compact) const { return compact ? QJsonObject() : m_kept; }

    QJsonObject m_kept;
};

/** Intermediate level of the records that have an identity. */
class AbstractDataObject : public AbstractJsonObject
{
public:
    AbstractDataObject() = default;
    using AbstractJsonObject::AbstractJsonObject;
    AbstractDataObject(const AbstractDataObject &other) = default;
    AbstractDataObject(AbstractDataObject &&other) noexcept = default;
    AbstractDataObject &operator=(const AbstractDataObject &other) = default;
    AbstractDataObject &operator=(AbstractDataObject &&other) noexcept = default;
    ~AbstractDataObject() override;
};

/** A record with "Id" and "Deleted". Records compare equal by Id alone. */
class DataObject : public AbstractDataObject
{
public:
    static constexpr QLatin1String kId {"Id"};
    static constexpr QLatin1String kDeleted {"Deleted"};

    DataObject();
    explicit DataObject(const QJsonObject &json);
    explicit DataObject(FieldSource &fields);
    /** Goes through the full JSON form of the source, which may be a derived record. */
    DataObject(const DataObject &other);
    DataObject(DataObject &&other) noexcept = default;
    DataObject &operator=(const DataObject &other) = default;
    DataObject &operator=(DataObject &&other) noexcept = default;

    /** "Id", in the full form also "Deleted", on top of the kept keys (full form only). */
    QJsonObject toJson(bool compact) const override;
    ~DataObject() override;
    virtual QString displayText() const = 0;
    virtual QString typeName() const = 0;
    virtual QString collectionName() const = 0;
    /** Field names, each preceded by "+". */
    virtual QStringList defaultSort() const = 0;

    /** {"Id": Id}. */
    QJsonObject reference() const;
    /** Gives the record a new random UUID (36 characters, no braces). */
    void newId();

    const QString &id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    bool deleted() const { return m_deleted; }
    void setDeleted(bool deleted) { m_deleted = deleted; }

    bool operator==(const DataObject &other) const { return m_id == other.m_id; }
    bool operator!=(const DataObject &other) const { return m_id != other.m_id; }

    /** A new random UUID as text without braces. */
    static QString createId();

private:
    QString m_id;
    bool m_deleted = false;
};

/** A catalog item: a DataObject with "Name". */
class Catalog : public DataObject
{
public:
    static constexpr QLatin1String kName {"Name"};

    Catalog();
    explicit Catalog(const QJsonObject &json);
    explicit Catalog(FieldSource &fields);
    Catalog(const Catalog &other);
    Catalog(Catalog &&other) noexcept = default;
    Catalog &operator=(const Catalog &other) = default;
    Catalog &operator=(Catalog &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~Catalog() override;
    /** The Name. */
    QString displayText() const override;
    /** {"+Name"}. */
    QStringList defaultSort() const override;

    /** {"Id": Id, "Name": Name}: the form in which other records embed a catalog item. */
    QJsonObject reference() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    /** The shared sort list {"+Name"}. */
    static const QStringList &sortByName();

private:
    QString m_name;
};

/**
 * The record in debug output: "DataObject(Type:<typeName>(<full form as compact JSON>))". The
 * values of secret keys, at any depth, are shown as "***".
 */
QDebug operator<<(QDebug debug, const DataObject &record);

/** The names of the keys whose values never reach a log or a dump, as the records spell them. */
const QStringList &secretKeys();
/** True for a name of secretKeys() in any case: "Password", "password" and "PASSWORD" alike. */
bool isSecretKey(QStringView key);
/** The full form with the value of every secret key, at any depth, replaced by "***". */
QJsonObject maskedSecrets(const QJsonObject &json);

} // namespace Vorel

using Vorel::roundTo;
using Vorel::truncTo;
