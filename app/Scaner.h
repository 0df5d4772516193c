#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSerialPort>
#include <QString>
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

    QString m_errorText;
    QTimer m_pollTimer;
    QSerialPort m_port;
    QString m_buffer;
    bool m_opened = false;
    bool m_reopenWarned = false;
    static constexpr int kPollIntervalMs = 300;
    static constexpr int kMaxBufferChars = 300;
};
