#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// Header only: it needs nothing from the test-support library but Qt's network module.

/**
 * A stand-in server on 127.0.0.1 and a free port that answers every request with "404 Not Found" and an empty
 * body, then closes the connection: the network library then names the whole address in its error text.
 */
class HttpErrorServer
{
public:
    bool start()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    /** Requests answered so far. */
    int answered() const { return m_answered; }

private:
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received]() {
            received->append(socket->readAll());
            const qsizetype headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0 || !isWhole(*received, headerEnd + 4))
                return;
            received->clear();
            ++m_answered;
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    }

    // True when the body its Content-Length announces has come in after the headers.
    static bool isWhole(const QByteArray &received, qsizetype bodyStart)
    {
        const QByteArray headers = received.left(bodyStart).toLower();
        const qsizetype at = headers.indexOf("\r\ncontent-length:");
        if (at < 0)
            return true;
        const qsizetype lineEnd = headers.indexOf("\r\n", at + 2);
        const qsizetype length = headers.mid(at + 17, lineEnd - at - 17).trimmed().toLongLong();
        return received.size() - bodyStart >= length;
    }

    QTcpServer m_server;
    int m_answered = 0;
};
