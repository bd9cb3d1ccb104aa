#include "platform/text_case.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korva {

size_t upperCaseRunLength(std::string_view text) {
    const char* const begin = text.data();
    const char* p = begin;
    const char* const stop = begin + text.size();
#if defined(__SSE2__)
    // Shifted so that 'A'..'Z' become the 26 smallest signed bytes: one signed compare tests the range.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i past = _mm_set1_epi8(static_cast<char>(-128 + 26));
    for (; stop - p >= 16; p += 16) {
        const __m128i bytes = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), shift);
        const auto letters = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, past)));
        if (letters != 0xFFFFu) return static_cast<size_t>(p - begin) + std::countr_one(letters);
    }
#endif
    while (p < stop && *p >= 'A' && *p <= 'Z') ++p;
    return static_cast<size_t>(p - begin);
}

}  // namespace korva
