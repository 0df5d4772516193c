#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

/**
 * The fields of a record that screens read and write by their JSON key (exact, case-sensitive).
 * A key missing from the table reads as an invalid QVariant and is not written; a field without
 * a reader (a password) reads as an invalid QVariant too.
 */
template <typename T> class FieldTable
{
public:
    using Reader = std::function<QVariant(const T &)>;
    using Writer = std::function<void(T &, const QVariant &)>;

    FieldTable &field(const QString &key, Reader read, Writer write)
    {
        m_fields.append({key, std::move(read), std::move(write)});
        return *this;
    }

    /** A text field read and written through the record's own accessors. */
    template <typename B>
    FieldTable &text(const QString &key, const QString &(B::*get)() const, void (B::*set)(const QString &))
    {
        return field(
            key, [get](const T &item) { return QVariant((item.*get)()); },
            [set](T &item, const QVariant &value) { (item.*set)(value.toString()); });
    }

    /** A text field that screens read but never write. */
    template <typename B> FieldTable &readOnlyText(const QString &key, const QString &(B::*get)() const)
    {
        return field(
            key, [get](const T &item) { return QVariant((item.*get)()); }, nullptr);
    }

    QVariant read(const T &item, const QString &key) const
    {
        const Field *found = find(key);
        return found && found->read ? found->read(item) : QVariant();
    }

    /** False, with the record unchanged, for a key that is not in the table. */
    bool write(T &item, const QString &key, const QVariant &value) const
    {
        const Field *found = find(key);
        if (!found || !found->write)
            return false;
        found->write(item, value);
        return true;
    }

private:
    struct Field
    {
        QString key;
        Reader read;
        Writer write;
    };

    const Field *find(const QString &key) const
    {
        for (const Field &candidate : m_fields) {
            if (candidate.key == key)
                return &candidate;
        }
        return nullptr;
    }

    QList<Field> m_fields;
};
