#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

/** The text added to the answers whose status is missing or unknown. */
extern const QString errorAdviceText;

/** Posts one JSON action to "/tr" and turns the reply into {"Status", "Message", "Data"}. */
class WsRequester : public QObject
{
    Q_OBJECT

public:
    explicit WsRequester(QObject *parent = nullptr);
    ~WsRequester() override;

    void setTokenContext(const QString &token, const QString &serverUrl);
    /** Sends one action and waits for its answer; "Status" is always "OK" or "ERR". */
    QJsonObject send(const QJsonObject &request);
    /** Replaces body with its gzip form; an empty body stays empty. */
    void compress(QByteArray &body);
    /** The expanded form of gzip data; anything that is not gzip comes back unchanged. */
    QByteArray uncompress(const QByteArray &data);
    void ensureNetworkManager();

    bool gzipEnabled = false;
    QString token;
    QString serverUrl;
    QNetworkAccessManager *networkManager = nullptr;
};
