// The SSE2 path of RowFilter: 16 bytes at a time, in the instruction set every
// x86-64 processor has (legacy encoding, so it runs anywhere).
#include "mv-core/src/image/png/filter_kernels.h"

#ifdef MV_PNG_FILTER_X86

#include <emmintrin.h>

#include <cstring>

namespace mv_core::image::png::detail {
namespace {

__m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// x when the mask is set, else y.
__m128i select(__m128i mask, __m128i x, __m128i y) {
    return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
}

// x <= y as unsigned bytes.
__m128i at_most(__m128i x, __m128i y) {
    return _mm_cmpeq_epi8(_mm_subs_epu8(x, y), _mm_setzero_si128());
}

// The Paeth predictor in bytes: pa = |b - c|, pb = |a - c| and
// pc = |(b - c) + (a - c)|, which is pa + pb when the two differences have
// the same sign and |pa - pb| otherwise. pa + pb saturates at 255, which
// keeps every comparison with pa and pb as it is.
[[gnu::always_inline]] inline __m128i paeth_predict(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c_minus_b = _mm_subs_epu8(c, b);
    const __m128i c_minus_a = _mm_subs_epu8(c, a);
    const __m128i pa = _mm_or_si128(_mm_subs_epu8(b, c), c_minus_b);
    const __m128i pb = _mm_or_si128(_mm_subs_epu8(a, c), c_minus_a);
    const __m128i signs_differ =
        _mm_xor_si128(_mm_cmpeq_epi8(c_minus_b, zero), _mm_cmpeq_epi8(c_minus_a, zero));
    const __m128i pa_minus_pb = _mm_subs_epu8(pa, pb);
    const __m128i pc = select(signs_differ, _mm_or_si128(pa_minus_pb, _mm_subs_epu8(pb, pa)),
                              _mm_adds_epu8(pa, pb));
    const __m128i take_a = _mm_and_si128(_mm_cmpeq_epi8(pa_minus_pb, zero), at_most(pa, pc));
    return select(take_a, a, select(at_most(pb, pc), b, c));
}

// Per 64-bit half, the sum of |v| over its bytes read as signed.
__m128i magnitude_sum(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

std::uint64_t total(__m128i v) {
    return std::uint64_t(_mm_cvtsi128_si64(v)) +
           std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

void to_rgb(const std::uint8_t* bgrx, std::uint8_t* rgb, std::size_t pixels) {
    const __m128i green = _mm_set1_epi32(0x0000ff00);
    const __m128i low_byte = _mm_set1_epi32(0x000000ff);
    const __m128i first_pixel = _mm_set1_epi64x(0x0000000000ffffff);
    const __m128i second_pixel = _mm_set1_epi64x(0x0000ffffff000000);
    std::size_t x = 0;
    for (; x + 4 <= pixels; x += 4, bgrx += 16, rgb += 12) {
        const __m128i v = load(bgrx);
        // Blue and red swap places, the fourth byte becomes zero.
        const __m128i red = _mm_and_si128(_mm_srli_epi32(v, 16), low_byte);
        const __m128i blue = _mm_srli_epi32(_mm_slli_epi32(v, 24), 8);
        const __m128i swapped = _mm_or_si128(_mm_or_si128(red, blue), _mm_and_si128(v, green));
        // Two pixels of three bytes in the low six bytes of each half.
        const __m128i packed =
            _mm_or_si128(_mm_and_si128(swapped, first_pixel),
                         _mm_and_si128(_mm_srli_epi64(swapped, 8), second_pixel));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rgb + 6), _mm_unpackhi_epi64(packed, packed));
    }
    for (; x < pixels; ++x, bgrx += 4, rgb += 3) {
        rgb[0] = bgrx[2];
        rgb[1] = bgrx[1];
        rgb[2] = bgrx[0];
    }
}

struct Sums {
    __m128i none, sub, up, average, paeth;
};

// Where one block's four filtered outputs go.
struct Outputs {
    std::uint8_t* sub;
    std::uint8_t* up;
    std::uint8_t* average;
    std::uint8_t* paeth;
};

// One block of 16 bytes; `valid` masks out the bytes past the row's end
// from the sums.
[[gnu::always_inline]] inline void score_block(const std::uint8_t* row, const std::uint8_t* above,
                                               Outputs out, Sums& sums, __m128i valid) {
    const __m128i x = load(row);
    const __m128i a = load(row - kBpp);
    const __m128i b = load(above);
    const __m128i c = load(above - kBpp);
    const __m128i sub = _mm_sub_epi8(x, a);
    const __m128i up = _mm_sub_epi8(x, b);
    // avg_epu8 rounds up; the filter wants the floor.
    const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
    const __m128i average = _mm_sub_epi8(x, _mm_sub_epi8(_mm_avg_epu8(a, b), odd));
    const __m128i paeth = _mm_sub_epi8(x, paeth_predict(a, b, c));
    store(out.sub, sub);
    store(out.up, up);
    store(out.average, average);
    store(out.paeth, paeth);
    sums.none = _mm_add_epi64(sums.none, magnitude_sum(_mm_and_si128(x, valid)));
    sums.sub = _mm_add_epi64(sums.sub, magnitude_sum(_mm_and_si128(sub, valid)));
    sums.up = _mm_add_epi64(sums.up, magnitude_sum(_mm_and_si128(up, valid)));
    sums.average = _mm_add_epi64(sums.average, magnitude_sum(_mm_and_si128(average, valid)));
    sums.paeth = _mm_add_epi64(sums.paeth, magnitude_sum(_mm_and_si128(paeth, valid)));
}

void score(const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
           std::uint8_t* const candidates[5], std::uint64_t totals[5]) {
    const Outputs out = {candidates[1], candidates[2], candidates[3], candidates[4]};
    const __m128i zero = _mm_setzero_si128();
    Sums sums = {zero, zero, zero, zero, zero};
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        score_block(row + i, above + i, {out.sub + i, out.up + i, out.average + i, out.paeth + i},
                    sums, _mm_set1_epi8(-1));
    }
    if (i < length) {
        // The last, partial block, through a buffer so nothing is written
        // past the row.
        alignas(16) std::uint8_t mask[16] = {};
        for (std::size_t k = 0; k < length - i; ++k) mask[k] = 0xff;
        alignas(16) std::uint8_t tail[4][16];
        score_block(row + i, above + i, {tail[0], tail[1], tail[2], tail[3]}, sums,
                    _mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
        for (int t = 1; t < 5; ++t) std::memcpy(candidates[t] + i, tail[t - 1], length - i);
    }
    totals[0] = total(sums.none);
    totals[1] = total(sums.sub);
    totals[2] = total(sums.up);
    totals[3] = total(sums.average);
    totals[4] = total(sums.paeth);
}

void convert_and_score(const std::uint8_t* bgrx, const std::uint8_t* /*next*/, std::uint8_t* row,
                       const std::uint8_t* above, std::size_t pixels,
                       std::uint8_t* const candidates[5], std::uint64_t sums[5]) {
    to_rgb(bgrx, row, pixels);
    score(row, above, pixels * kBpp, candidates, sums);
}

}  // namespace

const FilterKernels kSse2Kernels = {to_rgb, convert_and_score};

}  // namespace mv_core::image::png::detail

#endif
