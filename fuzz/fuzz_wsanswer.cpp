// The server's answer as it arrives: the body, gzip or not, goes through WsRequester::send exactly
// as a network reply would bring it, so the expansion and the reading of {"Status", "Message",
// "Data"} are the program's own. The network is replaced by a manager whose replies hold the input.
//
// Properties: send() always answers with "Status" "OK" or "ERR"; an "ERR" answer has a text
// "Message"; compress() followed by uncompress() gives the input back.

#include "FuzzSupport.h"
#include "WsRequester.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QByteArray g_body;
QNetworkReply::NetworkError g_error = QNetworkReply::NoError;

class FakeReply : public QNetworkReply
{
public:
    FakeReply(const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
        , m_body(g_body)
    {
        setRequest(request);
        setOperation(QNetworkAccessManager::PostOperation);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (g_error != QNetworkReply::NoError)
            setError(g_error, QStringLiteral("Connection refused"));
        setFinished(true);
    }

    void abort() override { }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size() - m_pos));
        if (count <= 0)
            return m_pos >= m_body.size() ? -1 : 0;
        memcpy(data, m_body.constData() + m_pos, size_t(count));
        m_pos += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_pos = 0;
};

class FakeManager : public QNetworkAccessManager
{
protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        return new FakeReply(request, this);
    }
};

void checkAnswer(const QJsonObject &answer, const char *when)
{
    const QString status = answer.value(QLatin1String("Status")).toString();
    if (status != QLatin1String("OK") && status != QLatin1String("ERR"))
        VrFuzz::fail(when, QStringLiteral("status [%1]").arg(status));
    if (status == QLatin1String("ERR") && !answer.value(QLatin1String("Message")).isString())
        VrFuzz::fail(when, QStringLiteral("ERR without a text message"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    static WsRequester *requester = [] {
        auto *created = new WsRequester;
        created->networkManager = new FakeManager;
        created->setTokenContext(QStringLiteral("fuzz-token"), QStringLiteral("http://127.0.0.1:9/"));
        return created;
    }();

    const QByteArray input = VrFuzz::bytes(data, size);
    const QJsonObject request {{QStringLiteral("Action"), QStringLiteral("Ping")}};

    g_body = input;
    g_error = QNetworkReply::NoError;
    checkAnswer(requester->send(request), "answer of a reply without a network error");

    g_error = QNetworkReply::InternalServerError;
    checkAnswer(requester->send(request), "answer of a reply with a network error");

    // The same body as a well-formed gzip stream: the JSON reading behind the expansion.
    QByteArray packed = input;
    requester->compress(packed);
    if (requester->uncompress(packed) != input)
        VrFuzz::fail("compress and uncompress do not give the body back", QString::fromLatin1(input.toHex()));
    g_body = packed;
    g_error = QNetworkReply::NoError;
    checkAnswer(requester->send(request), "answer of a gzip reply");
    return 0;
}
