#include "WrittenBarcodes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** Where the string that opens at from (its quote) ends: the place after its closing quote. */
qsizetype stringEnd(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype at = from + 1; at < bytes.size(); ++at) {
        if (bytes.at(at) == '\\')
            ++at;
        else if (bytes.at(at) == '"')
            return at + 1;
    }
    return bytes.size();
}

/** Whether the JSON string text (quotes included) is "Barcode", however its letters are escaped. */
bool isBarcodeKey(QByteArrayView text)
{
    if (!text.contains('\\'))
        return text == "\"Barcode\"";
    const QJsonDocument read = QJsonDocument::fromJson(QByteArray("[") + text.toByteArray() + ']');
    return read.array().at(0).toString() == QLatin1String("Barcode");
}

} // namespace

WrittenBarcodes::WrittenBarcodes(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

QString WrittenBarcodes::at(int position)
{
    if (!m_scanned) {
        m_scanned = true;
        scan();
    }
    return m_textByPosition.value(position);
}

void WrittenBarcodes::scan()
{
    // Depth 1 is the top-level array, depth 2 an entry's own keys; the entry is counted by the commas of depth 1.
    int depth = 0;
    int position = 0;
    for (qsizetype at = 0; at < m_bytes.size(); ++at) {
        const char c = m_bytes.at(at);
        if (c == '"') {
            const qsizetype end = stringEnd(m_bytes, at);
            qsizetype next = end;
            while (next < m_bytes.size() && isBlank(m_bytes.at(next)))
                ++next;
            if (depth == 2 && next < m_bytes.size() && m_bytes.at(next) == ':'
                && isBarcodeKey(QByteArrayView(m_bytes).sliced(at, end - at))) {
                qsizetype number = next + 1;
                while (number < m_bytes.size() && isBlank(m_bytes.at(number)))
                    ++number;
                qsizetype numberEnd = number;
                while (numberEnd < m_bytes.size() && QByteArrayView("0123456789+-.eE").contains(m_bytes.at(numberEnd)))
                    ++numberEnd;
                // A key written twice counts as JSON reads it: the last one.
                if (numberEnd > number)
                    m_textByPosition.insert(position, QString::fromLatin1(m_bytes.mid(number, numberEnd - number)));
                else
                    m_textByPosition.remove(position);
            }
            at = end - 1;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            ++position;
        }
    }
}
