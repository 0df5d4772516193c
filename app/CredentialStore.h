#pragma once

#include <QObject>
#include <QString>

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

    /** Answers through sgnPasswordRead; found is false when nothing is kept for the address or reading failed. */
    Q_INVOKABLE virtual void readPassword(const QString &addr) = 0;
    /** Answers through sgnPasswordWritten. */
    Q_INVOKABLE virtual void writePassword(const QString &addr, const QString &password) = 0;
    /** Answers through sgnPasswordDeleted; deleting what is not there counts as success. */
    Q_INVOKABLE virtual void deletePassword(const QString &addr) = 0;
    /** The text of the last failure; empty when the last operation succeeded. */
    Q_INVOKABLE QString getError() const;

signals:
    void sgnPasswordRead(QString addr, bool found, QString password);
    void sgnPasswordWritten(QString addr, bool ok);
    void sgnPasswordDeleted(QString addr, bool ok);

protected:
    /** The key the secret is kept under; empty when the address is unusable. */
    static QString keyForAddress(const QString &addr);
    void setError(const QString &text) { m_lastError = text; }

private:
    QString m_lastError;
};
