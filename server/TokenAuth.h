#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

/** The token handshake with the server (GET and PUT of "auth") and its keep-alive. */
class TokenAuth : public QObject
{
    Q_OBJECT

public:
    TokenAuth();
    ~TokenAuth() override;

    /** Runs the whole handshake; the outcome is left in the fields below. */
    void authorize(const QString &address);
    /** PUTs authUrl and waits for the answer; the caller owns the finished reply. */
    QNetworkReply *putToken();
    /** The address of the server in the form the handshake uses: trimmed, with a scheme and a final "/". */
    static QString normalizeAddress(const QString &address);
    /** The response to the pre-token's challenge, as the server recomputes it. */
    static QString challengeResponse(const QString &preToken);

public slots:
    /** One keep-alive; skipped while the previous one still waits for its answer. */
    void PeriodicalPing();

public:
    QString serverUrl;
    bool gotPreToken = false;
    bool authFailed = false;
    QString token;
    QString authUrl;
    QString errorText;
    QString serverVersion;
    bool gzipSupported = false;
    QNetworkAccessManager *networkManager = nullptr;

private:
    QNetworkReply *waitFor(QNetworkReply *reply);

    bool m_pingWaiting = false;
};
