#pragma once

#include "Dao.h"
#include "DemoServer.h"
#include "Storage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

/** The records the catalog tests need beyond the sample data (users, sales groups, discounts). */
inline QString catalogFixtures()
{
    return QStringLiteral(VR_SOURCE_DIR "/tests/catalogs/data/fixtures");
}

/** How many actions of that kind ("find", "save") the server received since its records were cleared. */
inline int actionCount(const DemoServer &server, const QString &action)
{
    int count = 0;
    for (const QJsonObject &record : server.records()) {
        if (record.value(QLatin1String("request")).toObject().value(QLatin1String("Action")).toString() == action)
            ++count;
    }
    return count;
}

/** The find requests the server received since its records were cleared, oldest first. */
inline QList<QJsonObject> findRequests(const DemoServer &server)
{
    QList<QJsonObject> requests;
    for (const QJsonObject &record : server.records()) {
        const QJsonObject request = record.value(QLatin1String("request")).toObject();
        if (request.value(QLatin1String("Action")).toString() == QLatin1String("find"))
            requests << request;
    }
    return requests;
}

/** The records of the save actions the server received since its records were cleared, oldest first. */
inline QList<QJsonObject> savedRecords(const DemoServer &server)
{
    QList<QJsonObject> saved;
    for (const QJsonObject &record : server.records()) {
        const QJsonObject request = record.value(QLatin1String("request")).toObject();
        if (request.value(QLatin1String("Action")).toString() == QLatin1String("save"))
            saved << request.value(QLatin1String("Data")).toObject();
    }
    return saved;
}

/** The condition of a request on that field ("Position"); an empty object when it has none. */
inline QJsonObject conditionOn(const QJsonObject &request, const QString &field)
{
    for (const QJsonValue &condition : request.value(QLatin1String("Conditions")).toArray()) {
        if (condition.toObject().value(QLatin1String("Name")).toString() == field)
            return condition.toObject();
    }
    return {};
}

/** Writes records as "<folder>/<collection>.json", the form --fixtures reads; false when it cannot. */
inline bool writeFixture(const QString &folder, const QString &collection, const QJsonArray &records)
{
    QFile file(QDir(folder).filePath(collection + QStringLiteral(".json")));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(records).toJson(QJsonDocument::Compact)) >= 0
        && file.flush();
}

/** The stored record of a collection with that Id; an empty object when there is none. */
inline QJsonObject storedRecord(const DemoServer &server, const QString &collection, const QString &id)
{
    for (const QJsonObject &record : server.storedRecords(collection)) {
        if (record.value(QLatin1String("Id")).toString() == id)
            return record;
    }
    return {};
}

/**
 * A demo server and the program's connection to it: a Storage signed in as the administrator and
 * a Dao over it, which is what the models under test are given.
 */
class ServerSession
{
public:
    /** Starts the server with extra switches and signs in; false with the reason in error. */
    bool start(const QStringList &arguments = {})
    {
        if (!server.start(arguments)) {
            error = server.errorString();
            return false;
        }
        return attachTo(server);
    }

    /**
     * Points the connection at another server and signs in there; the Dao, and so every model
     * built on it, stays. A server started with "--status" answers the sign-in with that status
     * too (it signs the user in all the same), so its answer is not looked at when signInAnswered
     * is false.
     */
    bool attachTo(const DemoServer &other, bool signInAnswered = true)
    {
        if (!storage.connectToServer(other.address())) {
            error = storage.errorText;
            return false;
        }
        const StorageResult answer = storage.auth(QStringLiteral("admin"), QStringLiteral("admin123"));
        if (signInAnswered && answer.failed != 0) {
            error = answer.message;
            return false;
        }
        return true;
    }

    DemoServer server;
    Storage storage {QJsonObject()};
    Dao dao {&storage};
    QString error;
};
