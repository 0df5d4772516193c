#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

/**
 * Passwords remembered at login, one per server address. Every operation answers later through a
 * signal (the platform store works asynchronously), so callers never block on it.
 */
class CredentialStore : public QObject
{
    Q_OBJECT

public:
    explicit CredentialStore(QObject *parent = nullptr);
    ~CredentialStore() override;

    /**
     * Answers through sgnPasswordRead; found is false when nothing is kept for the address or reading failed.
     * A password kept as earlier versions kept it, under the address with its user name and password or
     * under the address without either, is found too, and kept under the key.
     */
    Q_INVOKABLE void readPassword(const QString &addr);
    /** Answers through sgnPasswordWritten. */
    Q_INVOKABLE void writePassword(const QString &addr, const QString &password);
    /** Answers through sgnPasswordDeleted; deleting what is not there counts as success. */
    Q_INVOKABLE void deletePassword(const QString &addr);
    /** The text of the last failure; empty when the last operation succeeded. */
    Q_INVOKABLE QString getError() const;

signals:
    void sgnPasswordRead(QString addr, bool found, QString password);
    void sgnPasswordWritten(QString addr, bool ok);
    void sgnPasswordDeleted(QString addr, bool ok);

protected:
    /** What the store answered about one entry. */
    struct Reply
    {
        /** False when the store failed; an entry that is not there is no failure. */
        bool ok = false;
        /** For a read: the entry is there. */
        bool found = false;
        QString password;
        /** The operator's reason of a failure, in Russian. */
        QString errorText;
        /** The store's own reason of a failure, for the log. */
        QString logText;
    };
    using ReplyHandler = std::function<void(const Reply &)>;

    // Each answers through done once, later than the call returns, as the platform store does.
    virtual void readEntry(const QString &key, const ReplyHandler &done) = 0;
    virtual void writeEntry(const QString &key, const QString &password, const ReplyHandler &done) = 0;
    /** An entry that is not there counts as deleted. */
    virtual void deleteEntry(const QString &key, const ReplyHandler &done) = 0;

    /**
     * The key the secret is kept under, as it names the entry in the platform store, which others may read:
     * the address with the user name written before its password, but without the password, so that entries
     * of one server under other user names keep their own; a user name written alone stays out, as it may be
     * a token. One '/' ends it. Empty when the address is unusable.
     */
    static QString keyForAddress(const QString &addr);

private:
    /**
     * The keys of earlier versions, oldest last: the address without its user name and password, then (when
     * it has them) the address as written.
     */
    static QStringList formerKeysForAddress(const QString &addr);
    /** Sets the error text of a failed reply and logs it under the key, which names no password. */
    void failed(const QString &operation, const QString &key, const Reply &reply);
    /** Looks for the password under the former keys from idx on, and answers the read. */
    void readFormer(const QString &addr, const QString &key, const QStringList &formerKeys, int idx);
    /** Keeps a password found under a former key under the key; drop: the former entry goes. */
    void moveEntry(const QString &formerKey, const QString &key, const QString &password, bool drop);
    /** Deletes the entries of keys one after another, then answers the delete of the key. */
    void deleteEntries(const QString &addr, const QString &key, const QStringList &keys);

    QString m_lastError;
};
