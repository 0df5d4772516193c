#pragma once

#include "FieldSource.h"
#include "SharedRowParts.h"

#include <QVarLengthArray>

#include <simdjson.h>

#include <string_view>

/**
 * The fields of one object of a parsed answer. Each key is found where the same reading found it in the
 * object before (rows repeat their keys in one order); the keys left unread become JSON values only at the
 * end, in the record's kept object. Internal to vr_server, as simdjson is.
 */
class ElementFields final : public Vorel::FieldSource
{
public:
    /** The fields of value; none when it is missing (null) or no object. shared outlives the fields. */
    ElementFields(const simdjson::dom::element *value, SharedRowParts &shared);

    QString text(QLatin1String key, Use use) override;
    QString sharedText(QLatin1String key, Use use) override;
    int integer(QLatin1String key, Use use) override;
    double number(QLatin1String key, Use use) override;
    bool flag(QLatin1String key, Use use) override;
    bool lenientFlag(QLatin1String key, Use use) override;
    QDateTime dateTime(QLatin1String key, Use use) override;
    QDate date(QLatin1String key, Use use) override;
    QJsonValue value(QLatin1String key, Use use) override;
    qsizetype arraySize(QLatin1String key) override;
    void readObject(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) override;
    void readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) override;
    void keepIn(QJsonObject *kept) override { m_kept = kept; }
    void finish() override;

    struct Field
    {
        std::string_view key;
        simdjson::dom::element value;
        bool taken;
    };

private:
    /**
     * The value at key (a repeated key counts with its last value, as in the object Qt's parser makes), or
     * none; a taken key is marked so.
     */
    const simdjson::dom::element *read(QLatin1String key, Use use);
    qsizetype find(QLatin1String key);
    /** Where name stands (its last place when keys repeat), looked for through the fields; -1 when nowhere. */
    qsizetype scan(std::string_view name) const;

    SharedRowParts &m_shared;
    QVarLengthArray<Field, 32> m_fields;
    SharedRowParts::Shape *m_shape = nullptr;
    quint64 m_generation = 0;
    bool m_repeatsKey = false;
    size_t m_readings = 0;
    QJsonObject *m_kept = nullptr;
};
