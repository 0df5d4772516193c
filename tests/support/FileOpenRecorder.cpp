/*
 * Registers this object's open slot for file URLs while it lives, appending each URL to opened;
 * the destructor unregisters the handler again.
 */
#include "FileOpenRecorder.h"

#include <QDesktopServices>

FileOpenRecorder::FileOpenRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

FileOpenRecorder::~FileOpenRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void FileOpenRecorder::open(const QUrl &url)
{
    opened << url;
}
