#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace Vorel {

/**
 * The fields of one JSON object as a record's constructor reads them, whichever reader holds them: a
 * QJsonObject (JsonObjectFields) or the text of a server answer (the fast reader). A record states its
 * field rules once, in its constructor from FieldSource, and both readers give the same record.
 *
 * Each read sees the value the object holds and converts it as QJsonValue does; a missing key or a value
 * of another JSON type gives the member's empty value. A key read with Use::Take leaves the record's kept
 * object, one read with Use::Peek stays in it; keys never read are kept.
 */
class FieldSource
{
public:
    enum class Use
    {
        Take,
        Peek,
    };

    FieldSource() = default;
    FieldSource(const FieldSource &) = delete;
    FieldSource &operator=(const FieldSource &) = delete;
    virtual ~FieldSource();

    /** QJsonValue::toString. */
    virtual QString text(QLatin1String key, Use use = Use::Take) = 0;
    /** A text that repeats from record to record (units, groups, countries): a reader may share one copy. */
    virtual QString sharedText(QLatin1String key, Use use = Use::Take) { return text(key, use); }
    /** QJsonValue::toInt(0). */
    virtual int integer(QLatin1String key, Use use = Use::Take) = 0;
    /** QJsonValue::toDouble(0). */
    virtual double number(QLatin1String key, Use use = Use::Take) = 0;
    /** QJsonValue::toBool(false). */
    virtual bool flag(QLatin1String key, Use use = Use::Take) = 0;
    /** AbstractJsonObject::lenientBool. */
    virtual bool lenientFlag(QLatin1String key, Use use = Use::Take) = 0;
    /** AbstractJsonObject::dateTimeFromText of the text. */
    virtual QDateTime dateTime(QLatin1String key, Use use = Use::Take) = 0;
    /** AbstractJsonObject::dateFromText of the text. */
    virtual QDate date(QLatin1String key, Use use = Use::Take) = 0;
    /** The value as JSON; undefined for a missing key. */
    virtual QJsonValue value(QLatin1String key, Use use = Use::Take) = 0;

    /** The record of these fields, its kept keys written; move it where it goes. */
    template <typename R> static R make(FieldSource &fields)
    {
        R record(fields);
        fields.finish();
        return record;
    }
    /** The record of the object at key; anything else reads as an empty object. */
    template <typename R> R record(QLatin1String key, Use use = Use::Take)
    {
        std::optional<R> made;
        readObject(key, use, [&made](FieldSource &fields) { made.emplace(make<R>(fields)); });
        return std::move(*made);
    }
    /** One record per element of the array at key (an element that is no object reads as an empty object). */
    template <typename R> QList<R> records(QLatin1String key, Use use = Use::Take)
    {
        QList<R> list;
        list.reserve(arraySize(key));
        readArray(key, use, [&list](FieldSource &fields) { list.append(make<R>(fields)); });
        return list;
    }

    /** The number of elements of the array at key; 0 for anything else. Takes nothing. */
    virtual qsizetype arraySize(QLatin1String key) = 0;
    /** Calls read once, with the object at key or an empty one. */
    virtual void readObject(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) = 0;
    /** Calls read for each element of the array at key, in order (an element that is no object as an empty object); not
     * at all for anything else. */
    virtual void readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) = 0;

    /** Called once by AbstractJsonObject's constructor: the kept keys go into kept. */
    virtual void keepIn(QJsonObject *kept) = 0;
    /** Writes the kept keys of a reader that makes them at the end; once the record's constructor is done. */
    virtual void finish() { }
};

/**
 * Texts that repeat from record to record (units, countries, makers, groups, price kinds), kept once for the
 * rows of one answer: each record then shares the one copy.
 */
class SharedTexts
{
public:
    /** Past this many different texts a text is kept as it comes. */
    static constexpr qsizetype kLimit = 100000;

    /** The copy of text kept first; text itself the first time. */
    QString shared(const QString &text);

private:
    QSet<QString> m_texts;
};

/**
 * The fields of a QJsonObject. The kept object starts as the whole object; taken keys leave it at once, and
 * once the record is made it holds only what is left.
 */
class JsonObjectFields final : public FieldSource
{
public:
    /** shared, when given, keeps the repeated texts of every row read through it (not owned). */
    explicit JsonObjectFields(const QJsonObject &json, SharedTexts *shared = nullptr);
    ~JsonObjectFields() override;

    /**
     * For the QJsonObject constructor of a record, which hands its temporary fields on:
     * Record(const QJsonObject &json) : Record(JsonObjectFields(json).self()) {}
     */
    FieldSource &self() { return *this; }

    QString text(QLatin1String key, Use use = Use::Take) override;
    QString sharedText(QLatin1String key, Use use = Use::Take) override;
    int integer(QLatin1String key, Use use = Use::Take) override;
    double number(QLatin1String key, Use use = Use::Take) override;
    bool flag(QLatin1String key, Use use = Use::Take) override;
    bool lenientFlag(QLatin1String key, Use use = Use::Take) override;
    QDateTime dateTime(QLatin1String key, Use use = Use::Take) override;
    QDate date(QLatin1String key, Use use = Use::Take) override;
    QJsonValue value(QLatin1String key, Use use = Use::Take) override;
    qsizetype arraySize(QLatin1String key) override;
    void readObject(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) override;
    void readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) override;
    void keepIn(QJsonObject *kept) override;
    void finish() override;

private:
    QJsonValue read(QLatin1String key, Use use);
    /** The kept object as one of its own, holding only the keys left in it. */
    void compactKept();

    const QJsonObject m_json;
    QJsonObject *m_kept = nullptr;
    SharedTexts *m_shared = nullptr;
};

} // namespace Vorel
