#pragma once

#include <QString>

/**
 * The tag of the goods catalog's log lines. Its import, its file readers and its exports log under it too, so
 * that one filter of a log shows everything done to the goods.
 */
inline const QString kGoodsLogTag = QStringLiteral("Model_Goods");
