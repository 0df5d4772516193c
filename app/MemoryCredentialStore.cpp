/*
 * Keeps passwords in a QHash for the life of the object and answers read, write and delete
 * requests by queuing the handler call. Each request first builds its reply from the failing
 * switch set by setFailing; only a working store reads or changes the hash. contains and
 * storedPassword turn an address into a key with keyForAddress and read the hash directly, with no
 * reply and no queuing.
 */
#include "MemoryCredentialStore.h"

#include <QMetaObject>

MemoryCredentialStore::MemoryCredentialStore(QObject *parent)
    : CredentialStore(parent)
{
}

MemoryCredentialStore::~MemoryCredentialStore() = default;

CredentialStore::Reply MemoryCredentialStore::replyOfStore() const
{
    Reply reply;
    // While failing, the reason goes into both the error and the log text, and ok is false.
    reply.ok = !m_failing;
    if (m_failing) {
        reply.errorText = m_failText;
        reply.logText = m_failText;
    }
    return reply;
}

// Answers are queued, so callers meet the same order of events as with the platform store.
void MemoryCredentialStore::answer(const ReplyHandler &done, const Reply &reply)
{
    // The lambda holds its own copies of done and reply, so the caller's references may be gone by
    // then. With this object as context, the handler runs from its thread's event loop after the
    // request has returned, and it is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [done, reply] { done(reply); }, Qt::QueuedConnection);
}

void MemoryCredentialStore::readEntry(const QString &key, const ReplyHandler &done)
{
    Reply reply = replyOfStore();
    // A failing store reports nothing found: a read of an existing key then gives ok false, found
    // false and an empty password.
    reply.found = reply.ok && m_passwords.contains(key);
    reply.password = reply.found ? m_passwords.value(key) : QString();
    answer(done, reply);
}

void MemoryCredentialStore::writeEntry(const QString &key, const QString &password, const ReplyHandler &done)
{
    const Reply reply = replyOfStore();
    if (reply.ok)
        m_passwords.insert(key, password);
    answer(done, reply);
}

void MemoryCredentialStore::deleteEntry(const QString &key, const ReplyHandler &done)
{
    const Reply reply = replyOfStore();
    if (reply.ok)
        m_passwords.remove(key);
    answer(done, reply);
}

bool MemoryCredentialStore::contains(const QString &addr) const
{
    return m_passwords.contains(keyForAddress(addr));
}

QString MemoryCredentialStore::storedPassword(const QString &addr) const
{
    return m_passwords.value(keyForAddress(addr));
}
