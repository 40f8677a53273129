#pragma once

#include <QtGlobal>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv::scan {

// Position of the first `c` in s[from, n), or -1. Inline and vectorised: replies are walked
// one short field at a time, where a call into the library's search costs more than the
// search itself. Internal to zvCommon20.
inline qsizetype findChar(const char16_t *s, qsizetype from, qsizetype n, char16_t c)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; i + 16 <= n; i += 16) {
        const __m128i m0 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)), needle);
        const __m128i m1 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 8)), needle);
        const int mask = _mm_movemask_epi8(m0) | (_mm_movemask_epi8(m1) << 16);
        if (mask)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
    if (i + 8 <= n) {
        const __m128i m0 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)), needle);
        const int mask = _mm_movemask_epi8(m0);
        if (mask)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

// Walks the positions of one character in s[0, n) in order, 16 characters per load.
class CharPositions
{
public:
    CharPositions(const char16_t *s, qsizetype n, char16_t c) : m_s(s), m_n(n), m_c(c) {}

    // The next position, or -1 when there is none.
    qsizetype next()
    {
        while (m_mask == 0) {
            m_base += 16;
            if (m_base >= m_n)
                return -1;
            m_mask = load(m_base);
        }
        const qsizetype at = m_base + __builtin_ctz(m_mask);
        m_mask &= m_mask - 1;
        return at;
    }

private:
    unsigned load(qsizetype base) const
    {
#if defined(__SSE2__)
        if (base + 16 <= m_n) {
            const __m128i needle = _mm_set1_epi16(short(m_c));
            const __m128i m0 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m_s + base)), needle);
            const __m128i m1 = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m_s + base + 8)), needle);
            return unsigned(_mm_movemask_epi8(_mm_packs_epi16(m0, m1)));
        }
#endif
        unsigned mask = 0;
        const qsizetype end = std::min<qsizetype>(base + 16, m_n);
        for (qsizetype i = base; i < end; ++i) {
            if (m_s[i] == m_c)
                mask |= 1u << (i - base);
        }
        return mask;
    }

    const char16_t *m_s;
    qsizetype m_n;
    char16_t m_c;
    qsizetype m_base = -16;
    unsigned m_mask = 0;
};

} // namespace zv::scan
