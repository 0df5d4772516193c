#pragma once

#include <QList>
#include <QPair>
#include <QString>

/**
 * What a figure was measured on: the processor, and the kernels the JSON and gzip readers picked for it at
 * run time. Each entry is a name and its description, one line of the table beside the figures.
 */
QList<QPair<QString, QString>> machineInfo();
