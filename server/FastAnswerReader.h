#pragma once

#include "Goods.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

/**
 * Reads a goods "find" answer straight from the body of the reply: libdeflate expands it, simdjson walks
 * it, and each goods record is made from the text, without a QJsonDocument and a QJsonObject per record
 * in between. The records equal those of the QJsonObject constructor; only the keys a record does not
 * know become JSON values, kept as that constructor keeps them.
 *
 * Anything it cannot read exactly as Qt would (damaged or multi-member gzip, text Qt may read otherwise,
 * a body beyond the size limit) it leaves alone, and the caller reads it the ordinary way.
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
     * head: "Status" and "Message" when present, and "Data" as it is, except that an array of goods comes
     * as an empty array whose records wait in takeGoods(). False when the ordinary reading must do it.
     */
    bool read(const QByteArray &body, QJsonObject *head, qint64 maxBytes);
    /** True when the last read took the goods of an array "Data". */
    bool hasGoods() const { return m_hasGoods; }
    /** The goods of the last read, in answer order; the reader keeps none. */
    QList<Vorel::Goods> takeGoods();
    /** Why the last read was left to the ordinary reading; empty after a read that succeeded. */
    const QString &declined() const { return m_declined; }

private:
    struct Walker;
    class Text;

    bool decline(const QString &why);
    /** Reads text a batch of goods at a time; false, with nothing read, when its shape does not allow it. */
    bool readInBatches(Text &text, Walker &walker, QJsonObject *head);
    /** Reads text in one parse, releasing it; false (declined) when simdjson cannot read it as a JSON object. */
    bool readWhole(Text &text, Walker &walker, QJsonObject *head);
    /** The expanded text with simdjson's padding behind it; false when body is not a single gzip member that expands.
     */
    bool expand(const QByteArray &body, qint64 maxBytes, Text *text);

    QList<Vorel::Goods> m_goods;
    bool m_hasGoods = false;
    QString m_declined;
};
