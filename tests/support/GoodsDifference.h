#pragma once

#include "Goods.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Header only: the fuzz targets share it without the test-support library.
namespace GoodsDifference {

inline bool sameKept(const QJsonObject &a, const QJsonObject &b)
{
    return a == b && QJsonDocument(a).toJson() == QJsonDocument(b).toJson();
}

/**
 * Empty when two records read from one answer are alike field by field, kept keys and price entries
 * included (a fresh Id on both sides counts as equal); else what differs.
 */
inline QString difference(const Vorel::Goods &fast, const Vorel::Goods &qt)
{
    QJsonObject fastJson = fast.toJson(false);
    QJsonObject qtJson = qt.toJson(false);
    const bool freshIds = fast.id() != qt.id() && fast.id().size() == 36 && qt.id().size() == 36
        && !qt.keptObject().contains(QLatin1String("Id"));
    if (freshIds) {
        fastJson.remove(QLatin1String("Id"));
        qtJson.remove(QLatin1String("Id"));
    }
    // Compared as text too: an integer and a double of equal value compare equal but are written differently.
    const QByteArray fastText = QJsonDocument(fastJson).toJson(QJsonDocument::Compact);
    const QByteArray qtText = QJsonDocument(qtJson).toJson(QJsonDocument::Compact);
    if (fastJson != qtJson || fastText != qtText)
        return QStringLiteral("fast %1\nqt   %2").arg(QString::fromUtf8(fastText), QString::fromUtf8(qtText));
    if (!sameKept(fast.keptObject(), qt.keptObject()))
        return QStringLiteral("kept keys differ");
    if (fast.expDate() != qt.expDate() || fast.expDate().timeSpec() != qt.expDate().timeSpec())
        return QStringLiteral("expiry dates differ");
    if (fast.prices().size() != qt.prices().size())
        return QStringLiteral("price lists differ in length");
    for (qsizetype i = 0; i < fast.prices().size(); ++i) {
        if (!sameKept(fast.prices().at(i).keptObject(), qt.prices().at(i).keptObject()))
            return QStringLiteral("kept keys of price entry %1 differ").arg(i);
    }
    return QString();
}

} // namespace GoodsDifference
