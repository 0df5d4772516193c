#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

/**
 * Takes the place of the desktop's handler of file URLs while it lives, so that a test sees what
 * the program asks to open and nothing is really opened.
 */
class FileOpenRecorder : public QObject
{
    Q_OBJECT

public:
    FileOpenRecorder();
    ~FileOpenRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);
};
