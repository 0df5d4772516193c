#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Header only: the fuzz targets share it without the test-support library.
namespace RecordDifference {

/**
 * made less the "Id" of each object (at any depth of objects) that came without a text "Id" in row: each
 * reader gives such an object a fresh one.
 */
inline QJsonObject withoutFreshIds(QJsonObject made, const QJsonValue &row)
{
    const QJsonObject source = row.toObject();
    if (!source.value(QLatin1String("Id")).isString())
        made.remove(QLatin1String("Id"));
    for (auto it = made.begin(); it != made.end(); ++it) {
        if (it.value().isObject())
            it.value() = withoutFreshIds(it.value().toObject(), source.value(it.key()));
    }
    return made;
}

/**
 * Empty when two records read from row by the two readers are alike: full forms (compared as text too: an
 * integer and a double of equal value compare equal but are written differently) and kept keys; else what
 * differs.
 */
template <typename R> QString difference(const R &fast, const R &qt, const QJsonValue &row)
{
    const QJsonObject fastJson = withoutFreshIds(fast.toJson(false), row);
    const QJsonObject qtJson = withoutFreshIds(qt.toJson(false), row);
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
