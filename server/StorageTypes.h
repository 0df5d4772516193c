#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

/** The kind of server, recognised from its "Server-Application-Id" answer header. */
enum ServerKind : qint32
{
    ServerKindUnknown = 0,
    ServerKindCash = 1,
    ServerKindRetail = 2,
};

/** The operator codes of a find condition; their texts are what the server reads. */
enum FindOperator : qint32
{
    OpEq = 0,
    OpNe = 1,
    OpGt = 2,
    OpGte = 3,
    OpLt = 4,
    OpLte = 5,
    OpIn = 6,
    OpNin = 7,
    OpRegex = 8,
    OpIRegex = 9,
    OpBetween = 10,
    OpMatch = 11,
};

/** The text of an operator code; a code outside the table gives the empty text. */
QString findOperatorText(qint32 code);
/** The kind of a server from its version text. */
ServerKind serverKindFromVersion(const QString &serverVersion);
/** "???", "CashServer" or "RetailServer". */
QString serverKindText(ServerKind kind);
/**
 * A text meant for the operator with the storage's own refusals ("Internal find error: Busy", which the
 * logs keep as they are) put into Russian words; anything else unchanged.
 */
QString operatorText(const QString &text);
/** The filter text of a user, made safe to put into a regular-expression condition: it matches itself. */
QString escapeRegexLiteral(const QString &text);

/** One filter of a find: "Name", "Type", "Value" and, for "$between", "Value2". */
struct FindCondition
{
    FindCondition() = default;
    FindCondition(const QString &name, qint32 type, const QVariant &value, const QVariant &value2 = QVariant())
        : name(name)
        , type(type)
        , value(value)
        , value2(value2)
    {
    }

    QString name;
    qint32 type = OpEq;
    QVariant value;
    QVariant value2;
};

/** One "find" or "pipeline" action; an empty collection means the same as recordType. */
struct FindQuery
{
    QString recordType;
    QString collection;
    QList<FindCondition> conditions;
    QJsonValue pipeline = QJsonValue::Null;
    QStringList orderBy;
    qint32 limit = 0;
    qint32 skip = 0;
};

/** The outcome of an action: failed is 0 for "OK", 1 otherwise. */
struct StorageResult
{
    qint32 failed = 0;
    QJsonValue data = QJsonValue::Null;
    QString message;
};
