// The scanner's reading of its serial line: bytes as reads bring them, decoded with the state of the
// stream and cut into lines. The first byte of the input chooses how the rest is cut into reads; the
// rest is what the scanner sends.
//
// Properties: every code passed on is non-empty, trimmed, one line and free of noise; a stream
// without noise whose lines fit the buffer gives the same codes however it is cut into reads.

#include "FuzzSupport.h"
#include "Scaner.h"

#include <QObject>
#include <QStringDecoder>

namespace {

constexpr qsizetype kBufferChars = 300;

QStringList codesOf(const QList<QByteArray> &reads)
{
    Scaner scaner;
    QStringList codes;
    QObject::connect(&scaner, &Scaner::scanerEvent, [&codes](const QString &code) { codes << code; });
    for (const QByteArray &read : reads)
        scaner.takeBytes(read);
    return codes;
}

void checkCodes(const QStringList &codes, const char *when)
{
    for (const QString &code : codes) {
        if (code.isEmpty() || code != code.trimmed() || code.contains(QLatin1Char('\r'))
            || code.contains(QLatin1Char('\n')) || Scaner::hasNoise(code))
            VrFuzz::fail(when, QStringLiteral("a code passed on breaks the code rules: ") + code);
    }
}

/** True when the stream holds no noise and no line longer than the buffer keeps between reads. */
bool splitsFreely(const QByteArray &stream)
{
    const QString text = QStringDecoder(QStringDecoder::Utf8).decode(stream);
    qsizetype lineLength = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lineLength = 0;
            continue;
        }
        if (Scaner::hasNoise(QString(c)) || ++lineLength > kBufferChars)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    if (size < 1)
        return 0;
    const QByteArray stream = VrFuzz::bytes(data + 1, size - 1);

    // Reads of 1 to 8 bytes, in an order drawn from the first byte.
    QList<QByteArray> reads;
    quint32 state = data[0] | 0x100u;
    for (qsizetype at = 0; at < stream.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype length = qsizetype((state >> 16) % 8) + 1;
        reads << stream.mid(at, length);
        at += length;
    }

    const QStringList whole = codesOf({stream});
    checkCodes(whole, "read at once");
    const QStringList cut = codesOf(reads);
    checkCodes(cut, "read in pieces");
    if (splitsFreely(stream) && whole != cut)
        VrFuzz::fail("the codes depend on how the stream was cut into reads",
            whole.join(QLatin1Char('|')) + QLatin1Char('\n') + cut.join(QLatin1Char('|')));
    return 0;
}
