// The AVX2 kernels are copied as they were; only this file's functions are
// built for AVX2 (the pragma comes after every include).
#include "bench/previous_png_filter.h"

#include <immintrin.h>

#include <cstring>

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace mv_bench {
namespace {

constexpr std::size_t kBpp = 3;

struct Compare {
    bool equal = false;
    bool zero = false;
};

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

void to_rgb(const std::uint8_t* bgrx, std::uint8_t* rgb, std::size_t pixels) {
    // Within each 16-byte lane: four pixels to twelve bytes, then the two
    // lanes' twelve bytes side by side.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::size_t x = 0;
    for (; x + 8 <= pixels; x += 8, bgrx += 32, rgb += 24) {
        store(rgb, _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(load(bgrx), order), lanes));
    }
    for (; x < pixels; ++x, bgrx += 4, rgb += 3) {
        rgb[0] = bgrx[2];
        rgb[1] = bgrx[1];
        rgb[2] = bgrx[0];
    }
    _mm256_zeroupper();
}

Compare compare(const std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
    // Rows mostly differ early: stop at the first block of 128 bytes that
    // does, and look for zeros only in a row that repeats.
    __m256i any = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 128 <= length; i += 128) {
        __m256i diff = _mm256_setzero_si256();
        for (std::size_t k = i; k < i + 128; k += 32) {
            const __m256i x = load(row + k);
            diff = _mm256_or_si256(diff, _mm256_xor_si256(x, load(above + k)));
            any = _mm256_or_si256(any, x);
        }
        if (!_mm256_testz_si256(diff, diff)) {
            _mm256_zeroupper();
            return {false, false};
        }
    }
    bool none = _mm256_testz_si256(any, any);
    _mm256_zeroupper();
    for (; i < length; ++i) {
        if (row[i] != above[i]) return {false, false};
        none = none && row[i] == 0;
    }
    return {true, none};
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

void score(const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
           std::uint8_t* const candidates[5], std::uint64_t totals[5]) {
    const Outputs out = {candidates[1], candidates[2], candidates[3], candidates[4]};
    for (int t = 0; t < 5; ++t) totals[t] = 0;
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    while (i + 32 <= length) {
        Sums sums = {zero, zero, zero};
        const std::size_t chunk_end = length - i > kChunk ? i + kChunk : length;
        for (; i + 32 <= chunk_end; i += 32) {
            score_block(row + i, above + i,
                        {out.sub + i, out.up + i, out.average + i, out.paeth + i}, sums,
                        _mm256_set1_epi8(-1));
        }
        add_totals(sums, totals);
    }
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

void PreviousRowFilter::set_previous(std::span<const std::uint8_t> bgrx_row) {
    if (today_) return today_->set_previous(bgrx_row);
    to_rgb(bgrx_row.data(), previous(), length_ / kBpp);
}

void PreviousRowFilter::filter(std::span<const std::uint8_t> bgrx_row, std::uint8_t* out) {
    if (today_) return today_->filter(bgrx_row, out);
    to_rgb(bgrx_row.data(), current(), length_ / kBpp);
    const Compare same = compare(current(), previous(), length_);
    if (same.equal) {
        out[0] = same.zero ? 0 : 2;
        std::memset(out + 1, 0, length_);
        return;
    }
    std::uint8_t* candidates[5] = {nullptr};
    for (int t = 1; t < 5; ++t) {
        candidates[t] = t == last_type_ ? out + 1 : candidates_.get() + (t - 1) * length_;
    }
    std::uint64_t sums[5];
    score(current(), previous(), length_, candidates, sums);
    int best = 0;
    for (int t = 1; t < 5; ++t) {
        if (sums[t] < sums[best]) best = t;
    }
    out[0] = std::uint8_t(best);
    const std::uint8_t* chosen = best == 0 ? current() : candidates[best];
    if (chosen != out + 1) std::memcpy(out + 1, chosen, length_);
    last_type_ = best;
    current_.swap(previous_);
}

}  // namespace mv_bench

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace mv_bench {

PreviousRowFilter::PreviousRowFilter(std::uint32_t width) : length_(std::size_t{width} * kBpp) {
    if (!__builtin_cpu_supports("avx2")) {
        today_.emplace(width);
        return;
    }
    current_.resize(kFront + length_ + kBack);
    previous_.resize(kFront + length_ + kBack);
    candidates_ = std::make_unique_for_overwrite<std::uint8_t[]>(4 * length_);
}

}  // namespace mv_bench
