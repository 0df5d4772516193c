#include "PiecewiseAnswerReader.h"

#include "AnswerRows.h"
#include "FieldSource.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

namespace PiecewiseAnswerReader {

namespace {

constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
// Around each batch: the same depth as the rows have in the answer, so that Qt's nesting limit counts alike.
constexpr char kBatchHead[] = "{\"Data\":[";
constexpr char kBatchTail[] = "]}";

/** Where the "Data" array lies in the text and where its batches end. */
struct Layout
{
    qsizetype open = -1; ///< the array's '['
    qsizetype close = -1; ///< its ']'
    qsizetype rows = 0;
    /** Where each batch ends: the separators after which a new batch begins, and the array's ']'. */
    QList<qsizetype> cuts;
};

/**
 * Walks the structure of JSON text as Qt's parser reads it: a text runs to the first quote not escaped
 * (every escape is one backslash and the character after it; Qt's \u escapes hold no quote), brackets
 * count outside texts. Where the text is no JSON the walk may go astray, but then Qt refuses the piece
 * that holds the place.
 */
class Scanner
{
public:
    explicit Scanner(const QByteArray &text)
        : m_data(text.constData())
        , m_size(text.size())
    {
    }

    qsizetype pos = 0;

    void skipSpace()
    {
        while (pos < m_size && isSpace(m_data[pos]))
            ++pos;
    }
    bool at(char c) const { return pos < m_size && m_data[pos] == c; }
    bool take(char c)
    {
        if (!at(c))
            return false;
        ++pos;
        return true;
    }
    /** From the opening quote to past the closing one. */
    bool skipText()
    {
        ++pos;
        while (pos < m_size) {
            const char c = m_data[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            pos += c == '\\' ? 2 : 1;
        }
        return false;
    }
    bool skipValue()
    {
        if (at('"'))
            return skipText();
        if (at('[') || at('{')) {
            int depth = 0;
            while (pos < m_size) {
                const char c = m_data[pos];
                if (c == '"') {
                    if (!skipText())
                        return false;
                    continue;
                }
                if (c == '[' || c == '{')
                    ++depth;
                else if (c == ']' || c == '}')
                    --depth;
                ++pos;
                if (depth == 0)
                    return true;
            }
            return false;
        }
        // A literal or a number: what it holds is Qt's to judge.
        const qsizetype begin = pos;
        while (pos < m_size && !isSpace(m_data[pos]) && !isPunctuation(m_data[pos]))
            ++pos;
        return pos > begin;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isPunctuation(char c)
    {
        return c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"';
    }

    const char *m_data;
    qsizetype m_size;
};

bool scanRows(Scanner &scanner, Layout *layout)
{
    layout->open = scanner.pos++;
    scanner.skipSpace();
    if (scanner.at(']')) {
        layout->close = scanner.pos++;
        return true;
    }
    qsizetype batchBegin = layout->open;
    while (true) {
        scanner.skipSpace();
        if (!scanner.skipValue())
            return false;
        ++layout->rows;
        scanner.skipSpace();
        if (scanner.at(',')) {
            if (scanner.pos - batchBegin >= kBatchBytes) {
                layout->cuts.append(scanner.pos);
                batchBegin = scanner.pos;
            }
            ++scanner.pos;
        } else if (scanner.at(']')) {
            layout->close = scanner.pos;
            layout->cuts.append(scanner.pos++);
            return true;
        } else {
            return false;
        }
    }
}

/** True for a top object with exactly one key "Data" (none written with escapes), holding an array. */
bool scan(const QByteArray &text, Layout *layout)
{
    Scanner scanner(text);
    if (text.startsWith("\xEF\xBB\xBF"))
        scanner.pos = 3;
    scanner.skipSpace();
    if (!scanner.take('{'))
        return false;
    int dataKeys = 0;
    do {
        scanner.skipSpace();
        const qsizetype keyBegin = scanner.pos;
        if (!scanner.at('"') || !scanner.skipText())
            return false;
        const QByteArrayView key(text.constData() + keyBegin + 1, scanner.pos - keyBegin - 2);
        // An escaped key may read as "Data".
        if (key.contains('\\'))
            return false;
        scanner.skipSpace();
        if (!scanner.take(':'))
            return false;
        scanner.skipSpace();
        const bool data = key == QByteArrayView("Data");
        dataKeys += data ? 1 : 0;
        if (!(data && scanner.at('[') ? scanRows(scanner, layout) : scanner.skipValue()))
            return false;
        scanner.skipSpace();
    } while (scanner.take(','));
    return scanner.at('}') && dataKeys == 1 && layout->open >= 0;
}

/**
 * The rows of the batch of text between the separators begin and end, read with Qt's parser; error gets
 * its error, with the offset it has in text.
 */
QJsonArray readBatch(const QByteArray &text, qsizetype begin, qsizetype end, QJsonParseError *error)
{
    const QByteArrayView rowsText(text.constData() + begin + 1, end - begin - 1);
    QByteArray batch;
    batch.reserve(qsizetype(sizeof kBatchHead + sizeof kBatchTail) + rowsText.size());
    batch.append(kBatchHead).append(rowsText).append(kBatchTail);
    const QJsonArray rows = QJsonDocument::fromJson(batch, error).object().value(QLatin1String("Data")).toArray();
    // The batch's rows stand in the text from just past begin; its head was put before them.
    if (error->error != QJsonParseError::NoError)
        error->offset = qBound(begin + 1, error->offset - qsizetype(sizeof kBatchHead - 1) + begin + 1, end);
    return rows;
}

/** Puts into error the first fault of the rows, if they have one: Qt's parser meets it before any later. */
void firstRowsFault(const QByteArray &text, const Layout &layout, QJsonParseError *error)
{
    QJsonParseError batchError;
    qsizetype begin = layout.open;
    for (const qsizetype end : layout.cuts) {
        readBatch(text, begin, end, &batchError);
        if (batchError.error != QJsonParseError::NoError) {
            *error = batchError;
            return;
        }
        begin = end;
    }
}

} // namespace

Outcome read(const QByteArray &text, QJsonObject *answer, AnswerRows *rows, QJsonParseError *refusal,
    const std::function<void(qsizetype from, qsizetype to)> &rowsRead)
{
    *answer = QJsonObject();
    rows->clear();
    rows->setReceived(false);
    Layout layout;
    if (!scan(text, &layout))
        return Outcome::NotSplit;

    QJsonParseError error;
    const QByteArray around = text.left(layout.open) + "[]" + text.mid(layout.close + 1);
    const QJsonObject head = QJsonDocument::fromJson(around, &error).object();
    if (error.error != QJsonParseError::NoError) {
        if (refusal) {
            *refusal = error;
            // A place past the empty array put in for the rows lies past the rows in the text, and Qt reading
            // the whole text would stop at a fault of the rows first.
            if (error.offset >= layout.open + 2) {
                refusal->offset = error.offset + layout.close - layout.open - 1;
                firstRowsFault(text, layout, refusal);
            }
        }
        return Outcome::Refused;
    }
    if (head.value(QLatin1String("Data")) != QJsonValue(QJsonArray()))
        return Outcome::NotSplit;

    rows->reserve(layout.rows);
    // As the fast reader does: the rows' repeated texts are held once.
    Vorel::SharedTexts shared;
    qsizetype read = 0;
    qsizetype begin = layout.open;
    for (const qsizetype end : std::as_const(layout.cuts)) {
        const QJsonArray batchRows = readBatch(text, begin, end, &error);
        if (error.error != QJsonParseError::NoError) {
            rows->clear();
            if (refusal)
                *refusal = error;
            return Outcome::Refused;
        }
        for (const QJsonValue &row : batchRows) {
            Vorel::JsonObjectFields fields(row.toObject(), &shared);
            rows->read(fields);
        }
        read += batchRows.size();
        if (rowsRead)
            rowsRead(layout.open + 1, end);
        begin = end;
    }
    if (read != layout.rows) {
        rows->clear();
        return Outcome::NotSplit;
    }
    rows->setReceived(true);
    *answer = head;
    return Outcome::Read;
}

} // namespace PiecewiseAnswerReader
