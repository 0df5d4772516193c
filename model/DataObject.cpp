#include "DataObject.h"

#include "FieldSource.h"
#include "vorelutils.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <iterator>

namespace Vorel {

namespace {

// The powers of ten that money, quantities and prices use, each the double std::pow gives: a power of ten
// up to 10^22 is a double exactly, and pow returns an exact result exactly. Reports round hundreds of
// thousands of amounts, and the call to pow would be most of the cost.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double powerOfTen(int decimals)
{
    if (decimals >= 0 && decimals < int(std::size(kPowersOfTen)))
        return kPowersOfTen[decimals];
    return std::pow(10.0, decimals);
}

// The number written by count decimal digits; -1 when any of them is no digit.
int decimalDigits(const QChar *at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = at[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

double roundTo(double value, int decimals)
{
    // The product is an ordinary double (the build keeps it from being fused with the addition), so the
    // result is the one the tills and the server get: 1.005 is held a hair below 1.005 and gives 1.00.
    const double factor = powerOfTen(decimals);
    const double scaled = value * factor;
    return std::floor(scaled + 0.5) / factor;
}

double truncTo(double value, int decimals)
{
    const double factor = powerOfTen(decimals);
    return std::trunc(value * factor) / factor;
}

double parsedNumber(const QString &text, int decimals, bool emptyIsZero)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return emptyIsZero ? 0 : qQNaN();
    // Two commas make no number either way, so every comma may become a point.
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    // The forms read numbers as JavaScript's Number() does, less its hexadecimal, octal and binary forms; the
    // pattern also keeps out what QString::toDouble takes besides ("nan", "inf").
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!decimal.match(trimmed).hasMatch())
        return qQNaN();
    bool ok = false;
    double value = trimmed.toDouble(&ok);
    // Out of range: too large is infinite and refused below; too small is zero, as Number() gives it.
    if (!ok && value == 0)
        value = trimmed.startsWith(QLatin1Char('-')) ? -0.0 : 0.0;
    if (!qIsFinite(value))
        return qQNaN();
    return decimals < 0 ? value : roundTo(value, decimals);
}

QString roundedText(double value, int decimals)
{
    // "nan" or "inf" would mean nothing to an operator: a field that holds no number stays empty.
    if (!qIsFinite(value))
        return {};
    return fixedToText(roundTo(value, decimals), decimals);
}

QString fieldText(double value, int decimals, bool zeroIsEmpty)
{
    const double rounded = qIsFinite(value) ? roundTo(value, decimals) : qQNaN();
    if (rounded == 0)
        return zeroIsEmpty ? QString() : QStringLiteral("0");
    QString text = roundedText(rounded, decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// AbstractJsonObject

AbstractJsonObject::AbstractJsonObject() = default;

AbstractJsonObject::AbstractJsonObject(FieldSource &fields)
{
    fields.keepIn(&m_kept);
}

AbstractJsonObject::~AbstractJsonObject() = default;

QString AbstractJsonObject::dateTimeToText(const QDateTime &value)
{
    return value.isValid() ? value.toString(Qt::ISODateWithMs) : QString();
}

QDateTime AbstractJsonObject::dateTimeFromText(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    // The server's own form, "yyyy-MM-ddTHH:mm:ss[.zzz]" in local time, is read directly: a journal or
    // report reads thousands of them, and QDateTime::fromString takes twice as long for the same value.
    // Anything else (zones, 24:00, odd fractions) goes to Qt.
    const qsizetype size = text.size();
    const QChar *at = text.constData();
    if ((size == 19 || size == 23) && at[4] == u'-' && at[7] == u'-' && at[10] == u'T' && at[13] == u':'
        && at[16] == u':' && (size == 19 || at[19] == u'.')) {
        const int year = decimalDigits(at, 4);
        const int month = decimalDigits(at + 5, 2);
        const int day = decimalDigits(at + 8, 2);
        const int hour = decimalDigits(at + 11, 2);
        const int minute = decimalDigits(at + 14, 2);
        const int second = decimalDigits(at + 17, 2);
        const int millisecond = size == 23 ? decimalDigits(at + 20, 3) : 0;
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0 && millisecond >= 0) {
            const QDate date(year, month, day);
            const QTime time(hour, minute, second, millisecond);
            if (date.isValid() && time.isValid())
                return QDateTime(date, time);
        }
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString AbstractJsonObject::dateToText(const QDate &value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}

QDate AbstractJsonObject::dateFromText(const QString &text)
{
    // Report pipelines send either a bare date or a full date-time; only the date part counts.
    if (text.size() < 10)
        return QDate();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

bool AbstractJsonObject::lenientBool(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toLower() == QLatin1String("true");
    if (value.isBool())
        return value.toBool();
    return false;
}

void AbstractJsonObject::compactKept()
{
    QJsonObject compact;
    for (auto it = m_kept.constBegin(); it != m_kept.constEnd(); ++it)
        compact.insert(it.key(), it.value());
    m_kept.swap(compact);
}

// ---------------------------------------------------------------------------------------------
// AbstractDataObject

AbstractDataObject::~AbstractDataObject() = default;

// ---------------------------------------------------------------------------------------------
// DataObject

DataObject::DataObject()
    : DataObject(QJsonObject())
{
}

DataObject::DataObject(const QJsonObject &json)
    : DataObject(JsonObjectFields(json).self())
{
}

DataObject::DataObject(FieldSource &fields)
    : AbstractDataObject(fields)
{
    m_id = fields.text(kId);
    if (m_id.isEmpty())
        m_id = createId();
    m_deleted = fields.lenientFlag(kDeleted);
}

DataObject::DataObject(const DataObject &other)
    : DataObject(other.toJson(false))
{
}

DataObject::~DataObject() = default;

QJsonObject DataObject::toJson(bool compact) const
{
    QJsonObject json = startJson(compact);
    json.insert(kId, m_id);
    if (!compact)
        json.insert(kDeleted, m_deleted);
    return json;
}

QJsonObject DataObject::reference() const
{
    return QJsonObject {{kId, m_id}};
}

void DataObject::newId()
{
    m_id = createId();
}

QString DataObject::createId()
{
    // A version 4 UUID from the process's generator, seeded once from the system: QUuid::createUuid
    // asks the system for every Id, and a report of a hundred thousand rows makes one per row.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    bytes[6] = char((uchar(bytes.at(6)) & 0x0F) | 0x40);
    bytes[8] = char((uchar(bytes.at(8)) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

// ---------------------------------------------------------------------------------------------
// Catalog

Catalog::Catalog()
    : Catalog(QJsonObject())
{
}

Catalog::Catalog(const QJsonObject &json)
    : Catalog(JsonObjectFields(json).self())
{
}

Catalog::Catalog(FieldSource &fields)
    : DataObject(fields)
{
    m_name = fields.text(kName);
}

Catalog::Catalog(const Catalog &other)
    : Catalog(other.toJson(false))
{
}

Catalog::~Catalog() = default;

QJsonObject Catalog::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kName, m_name);
    return json;
}

QString Catalog::displayText() const
{
    return m_name;
}

QStringList Catalog::defaultSort() const
{
    return sortByName();
}

QJsonObject Catalog::reference() const
{
    return QJsonObject {{kId, id()}, {kName, m_name}};
}

const QStringList &Catalog::sortByName()
{
    // Built on first use, so it never depends on another unit's constants being ready.
    static const QStringList sort {QLatin1String("+") + kName};
    return sort;
}

// ---------------------------------------------------------------------------------------------
// Debug output

namespace {

QJsonValue maskedValue(const QJsonValue &value);

QJsonArray maskedArray(const QJsonArray &array)
{
    QJsonArray result;
    for (const QJsonValue &element : array)
        result.append(maskedValue(element));
    return result;
}

QJsonValue maskedValue(const QJsonValue &value)
{
    if (value.isObject())
        return maskedSecrets(value.toObject());
    if (value.isArray())
        return maskedArray(value.toArray());
    return value;
}

} // namespace

const QStringList &secretKeys()
{
    static const QStringList keys {QStringLiteral("Password"), QStringLiteral("Secret")};
    return keys;
}

bool isSecretKey(QStringView key)
{
    // Any case: a server or a hand-written request may spell the key otherwise, and it is the same secret.
    for (const QString &secret : secretKeys()) {
        if (key.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonObject maskedSecrets(const QJsonObject &json)
{
    QJsonObject result;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (isSecretKey(it.key()))
            result.insert(it.key(), QLatin1String("***"));
        else
            result.insert(it.key(), maskedValue(it.value()));
    }
    return result;
}

QDebug operator<<(QDebug debug, const DataObject &record)
{
    // Secrets never reach a log: a password digest works as a password towards the server.
    const QByteArray json = QJsonDocument(maskedSecrets(record.toJson(false))).toJson(QJsonDocument::Compact);
    debug.nospace().noquote() << "DataObject(Type:" << record.typeName() << "(" << QString::fromUtf8(json) << "))";
    return debug;
}

} // namespace Vorel
