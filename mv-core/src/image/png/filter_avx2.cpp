// The AVX2 path of RowFilter: 32 bytes at a time. Only this file's own
// functions are built for AVX2 (by the pragma below, after every include, so
// no shared inline code is), and RowFilter calls them only when the
// processor has AVX2. Each function clears the upper register halves before
// it returns, so legacy SSE code after it runs at full speed.
#include "mv-core/src/image/png/filter_kernels.h"

#ifdef MV_PNG_FILTER_X86

#include <immintrin.h>

#include <cstring>

// Clang takes the target as an attribute applied to every function below.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace mv_core::image::png::detail {
namespace {

inline __m256i load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(std::uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// x <= y as unsigned bytes.
inline __m256i at_most(__m256i x, __m256i y) { return _mm256_cmpeq_epi8(_mm256_min_epu8(x, y), x); }

// The Paeth predictor in bytes, as in the SSE2 path: pc is pa + pb
// (saturated) when b - c and a - c have the same sign, else |pa - pb|.
inline __m256i paeth_predict(__m256i a, __m256i b, __m256i c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c_minus_b = _mm256_subs_epu8(c, b);
    const __m256i c_minus_a = _mm256_subs_epu8(c, a);
    const __m256i pa = _mm256_or_si256(_mm256_subs_epu8(b, c), c_minus_b);
    const __m256i pb = _mm256_or_si256(_mm256_subs_epu8(a, c), c_minus_a);
    const __m256i signs_differ =
        _mm256_xor_si256(_mm256_cmpeq_epi8(c_minus_b, zero), _mm256_cmpeq_epi8(c_minus_a, zero));
    const __m256i pa_minus_pb = _mm256_subs_epu8(pa, pb);
    const __m256i pc =
        _mm256_blendv_epi8(_mm256_adds_epu8(pa, pb),
                           _mm256_or_si256(pa_minus_pb, _mm256_subs_epu8(pb, pa)), signs_differ);
    const __m256i take_a = _mm256_and_si256(_mm256_cmpeq_epi8(pa_minus_pb, zero), at_most(pa, pc));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(c, b, at_most(pb, pc)), a, take_a);
}

// Per 64-bit quarter, the sum of |v| over its bytes read as signed.
inline __m256i magnitude_sum(__m256i v) {
    return _mm256_sad_epu8(_mm256_abs_epi8(v), _mm256_setzero_si256());
}

inline std::uint64_t total(__m256i v) {
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return std::uint64_t(_mm_cvtsi128_si64(halves)) + std::uint64_t(_mm_extract_epi64(halves, 1));
}

// Within each 16-byte lane: four pixels to twelve bytes, then the two
// lanes' twelve bytes side by side. Writes 32 bytes, 24 of them the pixels.
inline void eight_to_rgb(const std::uint8_t* bgrx, std::uint8_t* rgb) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    store(rgb, _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(load(bgrx), order), lanes));
}

inline void one_to_rgb(const std::uint8_t* bgrx, std::uint8_t* rgb) {
    rgb[0] = bgrx[2];
    rgb[1] = bgrx[1];
    rgb[2] = bgrx[0];
}

void to_rgb(const std::uint8_t* bgrx, std::uint8_t* rgb, std::size_t pixels) {
    std::size_t x = 0;
    for (; x + 8 <= pixels; x += 8) eight_to_rgb(bgrx + 4 * x, rgb + 3 * x);
    for (; x < pixels; ++x) one_to_rgb(bgrx + 4 * x, rgb + 3 * x);
    _mm256_zeroupper();
}

// The five sums, two of them per register: a block adds at most 32 × 128 /
// 4 = 1024 to each 32-bit half, so the halves hold 4M blocks, and the rows
// are summed in chunks of fewer.
struct Sums {
    __m256i none;
    __m256i sub_up;  // Sub in the low halves, Up in the high ones
    __m256i average_paeth;
};
constexpr std::size_t kChunk = std::size_t{1} << 26;  // bytes, 2M blocks

inline __m256i pair(__m256i low, __m256i high) {
    return _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
}

// Where one block's four filtered outputs go.
struct Outputs {
    std::uint8_t* sub;
    std::uint8_t* up;
    std::uint8_t* average;
    std::uint8_t* paeth;
};

// One block of 32 bytes; `valid` masks out the bytes past the row's end
// from the sums.
[[gnu::always_inline]] inline void score_block(const std::uint8_t* row, const std::uint8_t* above,
                                               Outputs out, Sums& sums, __m256i valid) {
    const __m256i x = load(row);
    const __m256i a = load(row - kBpp);
    const __m256i b = load(above);
    const __m256i c = load(above - kBpp);
    const __m256i sub = _mm256_sub_epi8(x, a);
    const __m256i up = _mm256_sub_epi8(x, b);
    store(out.sub, sub);
    store(out.up, up);
    sums.none = _mm256_add_epi64(sums.none, magnitude_sum(_mm256_and_si256(x, valid)));
    sums.sub_up = _mm256_add_epi64(sums.sub_up, pair(magnitude_sum(_mm256_and_si256(sub, valid)),
                                                     magnitude_sum(_mm256_and_si256(up, valid))));
    // avg_epu8 rounds up; the filter wants the floor.
    const __m256i odd = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1));
    const __m256i average = _mm256_sub_epi8(x, _mm256_sub_epi8(_mm256_avg_epu8(a, b), odd));
    const __m256i paeth = _mm256_sub_epi8(x, paeth_predict(a, b, c));
    store(out.average, average);
    store(out.paeth, paeth);
    sums.average_paeth =
        _mm256_add_epi64(sums.average_paeth, pair(magnitude_sum(_mm256_and_si256(average, valid)),
                                                  magnitude_sum(_mm256_and_si256(paeth, valid))));
}

void add_totals(const Sums& sums, std::uint64_t totals[5]) {
    const __m256i low = _mm256_set1_epi64x(0xffffffff);
    totals[0] += total(sums.none);
    totals[1] += total(_mm256_and_si256(sums.sub_up, low));
    totals[2] += total(_mm256_srli_epi64(sums.sub_up, 32));
    totals[3] += total(_mm256_and_si256(sums.average_paeth, low));
    totals[4] += total(_mm256_srli_epi64(sums.average_paeth, 32));
}

// Converts the row a little ahead of the blocks being scored, so each
// source pixel is read once and its RGB bytes are still in the nearest
// cache when scored. Not right ahead: a block read straight after the two
// overlapping stores that wrote it waits for them (measured: the filter
// took 1.7 times as long); 96 bytes on, it is 15% faster than two passes.
constexpr std::size_t kConvertAhead = 96;

class AheadConverter {
public:
    AheadConverter(const std::uint8_t* bgrx, std::uint8_t* rgb, std::size_t pixels)
        : bgrx_(bgrx), rgb_(rgb), pixels_(pixels) {}
    // Converts at least the pixels of the first `bytes` RGB bytes.
    [[gnu::always_inline]] void reach(std::size_t bytes) {
        for (; done_ + 8 <= pixels_ && 3 * done_ < bytes; done_ += 8) {
            eight_to_rgb(bgrx_ + 4 * done_, rgb_ + 3 * done_);
        }
        if (3 * done_ >= bytes) return;
        for (; done_ < pixels_; ++done_) one_to_rgb(bgrx_ + 4 * done_, rgb_ + 3 * done_);
    }

private:
    const std::uint8_t* bgrx_;
    std::uint8_t* rgb_;
    std::size_t pixels_;
    std::size_t done_ = 0;
};

void convert_and_score(const std::uint8_t* bgrx, const std::uint8_t* next, std::uint8_t* row,
                       const std::uint8_t* above, std::size_t pixels,
                       std::uint8_t* const candidates[5], std::uint64_t totals[5]) {
    const std::size_t length = pixels * kBpp;
    AheadConverter converter(bgrx, row, pixels);
    const Outputs out = {candidates[1], candidates[2], candidates[3], candidates[4]};
    for (int t = 0; t < 5; ++t) totals[t] = 0;
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    while (i + 32 <= length) {
        Sums sums = {zero, zero, zero};
        const std::size_t chunk_end = length - i > kChunk ? i + kChunk : length;
        for (; i + 32 <= chunk_end; i += 32) {
            converter.reach(i + 32 + kConvertAhead);
            // The next row's line under this block's pixels: asked for
            // while this row is scored, it is in the cache when needed
            // (10% off the filter's time on 4K screenshots).
            if (next) _mm_prefetch(reinterpret_cast<const char*>(next + i / kBpp * 4), _MM_HINT_T0);
            score_block(row + i, above + i,
                        {out.sub + i, out.up + i, out.average + i, out.paeth + i}, sums,
                        _mm256_set1_epi8(-1));
        }
        add_totals(sums, totals);
    }
    converter.reach(length);
    if (i < length) {
        // The last, partial block, through a buffer so nothing is written
        // past the row: byte k counts when k < length - i.
        const __m256i index =
            _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        const __m256i valid = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(length - i)), index);
        std::uint8_t tail[4][32];  // stored unaligned: Win64 stacks keep only 16
        Sums sums = {zero, zero, zero};
        score_block(row + i, above + i, {tail[0], tail[1], tail[2], tail[3]}, sums, valid);
        add_totals(sums, totals);
        for (int t = 1; t < 5; ++t) std::memcpy(candidates[t] + i, tail[t - 1], length - i);
    }
    _mm256_zeroupper();
}

}  // namespace

const FilterKernels kAvx2Kernels = {to_rgb, convert_and_score};

}  // namespace mv_core::image::png::detail

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
