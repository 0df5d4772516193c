#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Header only: the fuzz targets share it without the test-support library.
namespace RecordDifference {

/**
 * made less the "Id" of each object (at any depth of objects and arrays) that came without a text "Id", or
 * with an empty one, in row: each reader gives such an object a fresh one.
 */
inline QJsonValue withoutFreshIds(const QJsonValue &made, const QJsonValue &row)
{
    if (made.isArray()) {
        QJsonArray list = made.toArray();
        const QJsonArray source = row.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i] = withoutFreshIds(list.at(i), source.at(i));
        return list;
    }
    if (!made.isObject())
        return made;
    QJsonObject object = made.toObject();
    const QJsonObject source = row.toObject();
    if (source.value(QLatin1String("Id")).toString().isEmpty())
        object.remove(QLatin1String("Id"));
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = withoutFreshIds(it.value(), source.value(it.key()));
    return object;
}

/**
 * Empty when two records read from row by the two readers are alike: full forms (compared as text too: an
 * integer and a double of equal value compare equal but are written differently) and kept keys; else what
 * differs.
 */
template <typename R> QString difference(const R &fast, const R &qt, const QJsonValue &row)
{
    const QJsonObject fastJson = withoutFreshIds(fast.toJson(false), row).toObject();
    const QJsonObject qtJson = withoutFreshIds(qt.toJson(false), row).toObject();
    const QByteArray fastText = QJsonDocument(fastJson).toJson(QJsonDocument::Compact);
    const QByteArray qtText = QJsonDocument(qtJson).toJson(QJsonDocument::Compact);
    if (fastJson != qtJson || fastText != qtText)
        return QStringLiteral("fast %1\nqt   %2").arg(QString::fromUtf8(fastText), QString::fromUtf8(qtText));
    if (fast.keptObject() != qt.keptObject()
        || QJsonDocument(fast.keptObject()).toJson() != QJsonDocument(qt.keptObject()).toJson())
        return QStringLiteral("kept keys differ");
    return QString();
}

} // namespace RecordDifference
