#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class AnswerRows;
struct SharedRowParts;

/**
 * Reads a server answer straight from the body of the reply: libdeflate expands it, simdjson walks it, and
 * each row of its "Data" array goes to the records' constructors as fields read from the text, without a
 * QJsonDocument and a QJsonObject per record in between. The records equal those made from QJsonObjects:
 * both readers serve the same constructors; only the keys a record leaves unread become JSON values.
 *
 * Anything it cannot read exactly as Qt would (damaged or multi-member gzip, text Qt may read otherwise,
 * a body beyond the size limit, a big answer whose rows it cannot read in batches) it leaves alone, and the
 * caller reads it the ordinary way.
 */
class FastAnswerReader
{
public:
    FastAnswerReader();
    ~FastAnswerReader();
    FastAnswerReader(const FastAnswerReader &) = delete;
    FastAnswerReader &operator=(const FastAnswerReader &) = delete;

    /**
     * Reads body (gzip or plain JSON), expanding it to at most maxBytes. True with the answer's top keys in
     * head: "Status" and "Message" when present, and "Data" as it is, except that an array comes as an
     * empty array whose rows went to rows (marked received). False when the ordinary reading must do it;
     * rows then hold nothing.
     */
    bool read(const QByteArray &body, QJsonObject *head, qint64 maxBytes, AnswerRows *rows);
    /**
     * As above, taking the buffer of a plain body instead of copying it: body is then empty, and after a
     * decline expandedText() gives its text back. A gzip body stays as it is.
     */
    bool read(QByteArray *body, QJsonObject *head, qint64 maxBytes, AnswerRows *rows);
    /** Why the last read was left to the ordinary reading; empty after a read that succeeded. */
    const QString &declined() const { return m_declined; }
    /** True when the last read declined because the body expands beyond maxBytes. */
    bool tooLarge() const { return m_tooLarge; }
    /**
     * The text the last read expanded (or took) before it declined, so the ordinary reading need not expand
     * or copy it again; empty when there is none. Valid until the next read or the reader's end.
     */
    QByteArray expandedText() const;
    /**
     * Gives back the memory of the expanded text between from and to, which the ordinary reading has read:
     * those bytes of expandedText() may read as zeros afterwards. True when any text was given back.
     */
    bool discardRead(qsizetype from, qsizetype to);

private:
    class Text;

    bool decline(const QString &why);
    /** Reads the text a batch of rows at a time; false, with nothing read, when its shape does not allow it. */
    bool readInBatches(SharedRowParts &shared, QJsonObject *head, AnswerRows *rows);
    /**
     * Reads a small text in one parse, releasing it; false (declined) when simdjson cannot read it as a JSON
     * object.
     */
    bool readWhole(SharedRowParts &shared, QJsonObject *head, AnswerRows *rows);
    /**
     * The expanded text with simdjson's padding behind it; false when body is not a single gzip member that
     * expands.
     */
    bool expand(const QByteArray &body, qint64 maxBytes);

    std::unique_ptr<Text> m_text;
    bool m_expanded = false;
    bool m_tooLarge = false;
    qsizetype m_rowCount = 0;
    QString m_declined;
};
