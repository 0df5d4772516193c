#pragma once

#include "Goods.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

namespace VrFuzz {

/** The demo server's goods, the catalog an imported file is matched against. */
inline const QList<Vorel::Goods> &knownGoods()
{
    static const QList<Vorel::Goods> goods = [] {
        QList<Vorel::Goods> list;
        QFile file(QStringLiteral(VR_SOURCE_DIR "/tools/demo-server/seed/Goods.json"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array())
                list.append(Vorel::Goods(value.toObject()));
        }
        return list;
    }();
    return goods;
}

} // namespace VrFuzz
