#pragma once

#include <QByteArray>
#include <QJsonParseError>
#include <QString>

class QFileDevice;

namespace Vorel {
/**
 * What went wrong with a file, in Russian, for the operator: Qt's own texts are the system's English
 * ones ("No such file or directory"). Looks at the file on disk when Qt only says that opening failed.
 */
QString fileErrorText(const QFileDevice &file);
/** A JSON parse error in Russian with the line and the column (characters, from 1) where it was found. */
QString jsonErrorText(const QByteArray &json, const QJsonParseError &error);
}
