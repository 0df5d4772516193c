/*
 * Turns Qt's file errors and JSON parse errors into Russian texts for the operator. fileErrorText
 * maps each QFileDevice error to a fixed text. Only for a failed open does it hand the path to
 * openErrorText, which looks at the disk: the folder of a missing path, then a dangling link, a
 * folder in the file's place, or a file on a read-only disk. jsonErrorText turns the parser's byte
 * offset into a line and a column counted in characters, and puts parseProblem's text for the
 * error in front of them.
 */
#include "FileTexts.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

namespace {
// The checks go from the most specific cause to the least. A path that neither exists nor is a
// link counts as a file being created, so its folder is judged first. Example: for
// "/data/x/out.json" where /data/x is a plain file, the result is "/data/x - это файл, а не
// папка".
QString openErrorText(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to a missing target is false here but true for isSymLink.
    // It skips this branch and is answered further down.
    if (!info.exists() && !info.isSymLink()) {
        // Written files fail on their folder.
        const QFileInfo folder(info.absolutePath());
        // This is checked before the missing-folder case: a file standing where the folder should
        // be is not a folder either, and it would otherwise be reported as "not found".
        if (folder.exists() && !folder.isDir())
            return QStringLiteral("%1 - это файл, а не папка").arg(QDir::toNativeSeparators(folder.filePath()));
        if (!folder.isDir())
            return QStringLiteral("папка %1 не найдена").arg(QDir::toNativeSeparators(folder.filePath()));
        // A disk mounted only for reading refuses writing to root as well: no rights would help.
        if (!folder.isWritable() && QStorageInfo(folder.filePath()).isReadOnly()) {
            return QStringLiteral("папка %1 находится на диске, доступном только для чтения")
                .arg(QDir::toNativeSeparators(folder.filePath()));
        }
        // If the folder exists and can be written, the file itself is what is missing, as when it
        // was opened only for reading.
        if (!folder.isWritable())
            return QStringLiteral("нет прав на запись в папку %1").arg(QDir::toNativeSeparators(folder.filePath()));
        return QStringLiteral("файл не найден");
    }
    // The only path that reaches this line is a link whose target is gone, because every other
    // non-existing path returned above.
    if (!info.exists())
        return QStringLiteral("ссылка ведёт на файл, которого нет");
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    // A file that can be read failed to open for writing.
    if (info.isReadable() && !info.isWritable() && QStorageInfo(info.absolutePath()).isReadOnly())
        return QStringLiteral("файл находится на диске, доступном только для чтения");
    // This is the fallback when nothing on disk explains the failure.
    return QStringLiteral("нет доступа к файлу");
}

// Every enumerator has a text and NoError gives an empty one. A value outside the enum falls to
// the generic text after the switch.
QString parseProblem(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::NoError:
        return {};
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("объект не закрыт (нет \"}\")");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("нет двоеточия после имени поля");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("массив не закрыт (нет \"]\")");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("нет запятой между значениями");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("недопустимое значение");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("текст оборвался на числе");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("недопустимое число");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("недопустимый символ после \"\\\"");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("текст не в кодировке UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("текст в кавычках не закрыт");
    case QJsonParseError::MissingObject:
        return QStringLiteral("ожидался объект");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("слишком глубокая вложенность");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("документ слишком велик");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("лишний текст после конца документа");
    }
    return QStringLiteral("ошибка разбора");
}

// UTF-8 continuation bytes have the form 10xxxxxx. For "é" (0xC3 0xA9), only the lead byte 0xC3
// counts as a character.
bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

// NoError gives an empty text. AbortError, FatalError, UnspecifiedError and any value outside the
// enum all end in the generic text after the switch.
QString Vorel::fileErrorText(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::OpenError:
        return openErrorText(file.fileName());
    case QFileDevice::PermissionsError:
        return QStringLiteral("нет прав на файл");
    case QFileDevice::ReadError:
        return QStringLiteral("ошибка чтения файла");
    case QFileDevice::WriteError:
        return QStringLiteral("ошибка записи файла");
    case QFileDevice::ResourceError:
        return QStringLiteral("не хватает места на диске или других ресурсов");
    case QFileDevice::RemoveError:
        return QStringLiteral("файл не удалось удалить");
    case QFileDevice::RenameError:
        return QStringLiteral("файл не удалось переименовать");
    case QFileDevice::CopyError:
        return QStringLiteral("файл не удалось скопировать");
    case QFileDevice::ResizeError:
        return QStringLiteral("размер файла не удалось изменить");
    case QFileDevice::PositionError:
        return QStringLiteral("ошибка позиционирования в файле");
    case QFileDevice::TimeOutError:
        return QStringLiteral("время ожидания истекло");
    case QFileDevice::AbortError:
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("ошибка работы с файлом");
}

QString Vorel::jsonErrorText(const QByteArray &json, const QJsonParseError &error)
{
    // The parser gives a byte offset; the operator looks for a line and a column in an editor.
    const qsizetype end = qBound(qsizetype(0), qsizetype(error.offset), json.size());
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (json.at(i) == '\n') {
            ++line;
            column = 1;
        } else if (!isUtf8Continuation(json.at(i))) {
            ++column;
        }
    }
    return QStringLiteral("%1 (строка %2, позиция %3)")
        .arg(parseProblem(error.error), QString::number(line), QString::number(column));
}
