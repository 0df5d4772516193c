#pragma once

#include "TestWaits.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>

// A pseudo-terminal pair made by socat: the scanner opens one end, the test writes to the other.
class PtyPair
{
public:
    explicit PtyPair(const QString &folder)
        : m_scannerEnd(folder + "/scanner")
        , m_feederEnd(folder + "/feeder")
    {
    }
    ~PtyPair() { stop(); }

    bool start()
    {
        m_socat.start(QStringLiteral("socat"),
            {QStringLiteral("pty,raw,echo=0,link=") + m_scannerEnd,
                QStringLiteral("pty,raw,echo=0,link=") + m_feederEnd});
        if (!m_socat.waitForStarted(TestWaits::limitMs()))
            return false;
        return QTest::qWaitFor(
            [this] { return QFile::exists(m_scannerEnd) && QFile::exists(m_feederEnd); }, TestWaits::limitMs());
    }
    /** False when socat's links outlive it, so that a restart could not make them again. */
    bool stop()
    {
        if (m_socat.state() == QProcess::NotRunning)
            return true;
        m_socat.terminate();
        m_socat.waitForFinished(TestWaits::limitMs());
        // socat removes its links on exit.
        return QTest::qWaitFor([this] { return !QFile::exists(m_scannerEnd); }, TestWaits::limitMs());
    }
    bool send(const QByteArray &bytes)
    {
        QFile feeder(m_feederEnd);
        if (!feeder.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        return feeder.write(bytes) == bytes.size();
    }
    QString scannerEnd() const { return m_scannerEnd; }

private:
    QString m_scannerEnd;
    QString m_feederEnd;
    QProcess m_socat;
};
