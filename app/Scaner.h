#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

/** Reads a barcode scanner on a serial port, polling it, and emits every normalised code. */
class Scaner : public QObject
{
    Q_OBJECT

public:
    explicit Scaner(QObject *parent = nullptr);
    ~Scaner() override;

    /** Opens the port named by "Port" of the "Scaner" section; no port configured is not an error. */
    bool initCommScanner(const QJsonObject &settings);
    void finitCommScanner();
    QString getErrorText() const { return m_errorText; }

    /** Undoubles the code, strips GS1 prefixes and emits it when something remains. */
    void routeEvent(const QString &code);
    /** The normalisation of routeEvent, without emitting. */
    static QString normalizeCode(const QString &code);
    /**
     * True when text holds line noise: a control character other than the group separator of GS1
     * codes and the tab, or a byte that is no UTF-8.
     */
    static bool hasNoise(const QString &text);
    /**
     * What a poll does with the bytes it read: decodes them after those of earlier reads and emits
     * every line now complete; an unterminated tail waits for the next read.
     */
    void takeBytes(const QByteArray &bytes);

    Q_INVOKABLE void listenTo(QObject *object);
    Q_INVOKABLE void stopListen(QObject *object);
    Q_INVOKABLE bool isActive() const;

signals:
    void scanerEvent(QString scanerData);

public slots:
    void pollPort();

private:
    bool reopenPort();
    bool isDeviceLost() const;
    void takeLines();
    void dropNoise(const QString &text);

    QString m_errorText;
    // Children, so that a test can wait for a poll and for the bytes the port has taken in.
    QTimer m_pollTimer {this};
    QSerialPort m_port {this};
    // One decoder for the whole stream: a letter whose bytes come in two reads is decoded whole.
    QStringDecoder m_decoder {QStringDecoder::Utf8};
    QString m_buffer;
    bool m_opened = false;
    bool m_reopenWarned = false;
    static constexpr int kPollIntervalMs = 300;
    static constexpr int kMaxBufferChars = 300;
};
