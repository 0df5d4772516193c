#include "ArrayScanner.h"

#include <QtAlgorithms>

#include <cstring>

// Every x86-64 processor has SSE2; elsewhere the blocks are classified a byte at a time.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define VR_CLASSIFY_WITH_SSE2
#include <emmintrin.h>
#endif

namespace {

/** Where the 64 bytes of a block hold the characters that shape JSON, one bit per byte. */
struct BlockMasks
{
    quint64 quote = 0;
    quint64 backslash = 0;
    /** Brackets and braces, opening or closing. */
    quint64 bracket = 0;
    /** Only when asked for. */
    quint64 comma = 0;
};

BlockMasks masksOf(const char *block, bool commas)
{
    BlockMasks masks;
#ifdef VR_CLASSIFY_WITH_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i comma = _mm_set1_epi8(',');
    // "[" and "{", "]" and "}" differ only in the bit 0x20.
    const __m128i lowerCase = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const auto bits
        = [](__m128i equal, int chunk) { return quint64(quint32(_mm_movemask_epi8(equal))) << (16 * chunk); };
    for (int chunk = 0; chunk < 4; ++chunk) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * chunk));
        const __m128i folded = _mm_or_si128(bytes, lowerCase);
        masks.quote |= bits(_mm_cmpeq_epi8(bytes, quote), chunk);
        masks.backslash |= bits(_mm_cmpeq_epi8(bytes, backslash), chunk);
        masks.bracket |= bits(_mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)), chunk);
        if (commas)
            masks.comma |= bits(_mm_cmpeq_epi8(bytes, comma), chunk);
    }
#else
    for (int at = 0; at < 64; ++at) {
        const char c = block[at];
        const quint64 bit = quint64(1) << at;
        masks.quote |= c == '"' ? bit : 0;
        masks.backslash |= c == '\\' ? bit : 0;
        masks.bracket |= c == '{' || c == '[' || c == '}' || c == ']' ? bit : 0;
        masks.comma |= commas && c == ',' ? bit : 0;
    }
#endif
    return masks;
}

/**
 * The characters of the block that a backslash escapes; escapedNext carries a backslash that ends the
 * block into the next one. A run of backslashes escapes every other one and, when its length is odd, the
 * character after it.
 */
quint64 escapedOf(quint64 backslash, quint64 &escapedNext)
{
    constexpr quint64 kEvenBits = 0x5555555555555555ULL;
    backslash &= ~escapedNext;
    const quint64 followsEscape = backslash << 1 | escapedNext;
    const quint64 oddStarts = backslash & ~kEvenBits & ~followsEscape;
    const quint64 evenRuns = oddStarts + backslash;
    escapedNext = evenRuns < oddStarts ? 1 : 0;
    return (kEvenBits ^ evenRuns << 1) & followsEscape;
}

/** Each bit set from a set bit of bits on to the next one (included) clear: the insides of the quotes. */
quint64 prefixXor(quint64 bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

} // namespace

qsizetype ArrayScanner::next(qsizetype from)
{
    // Each scan starts just past the opening bracket or a separator: inside the array, outside a string.
    int depth = 1;
    quint64 inString = 0;
    quint64 escapedNext = 0;
    for (qsizetype at = m_at; at < m_size; at += 64) {
        char tail[64];
        const char *block = m_text + at;
        if (m_size - at < 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, size_t(m_size - at));
            block = tail;
        }
        // Separators count only from the place asked for on.
        const BlockMasks masks = masksOf(block, at + 64 > from);
        quint64 quotes = masks.quote;
        if (masks.backslash | escapedNext)
            quotes &= ~escapedOf(masks.backslash, escapedNext);
        const quint64 strings = prefixXor(quotes) ^ inString;
        inString = quint64(qint64(strings) >> 63);
        quint64 marks = (masks.bracket | masks.comma) & ~strings;
        while (marks) {
            const qsizetype mark = at + qCountTrailingZeroBits(marks);
            marks &= marks - 1;
            const char c = m_text[mark];
            if (c == ',') {
                if (depth == 1 && mark >= from) {
                    m_at = mark + 1;
                    return mark;
                }
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (--depth == 0) {
                m_at = m_size;
                return c == ']' ? mark : -1;
            }
        }
    }
    m_at = m_size;
    return -1;
}
