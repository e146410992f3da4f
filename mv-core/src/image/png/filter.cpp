#include "mv-core/src/image/png/filter.h"

#include <algorithm>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mv_core::image::png {
namespace {

constexpr std::size_t kBpp = 3;  // bytes per pixel of the PNG rows

std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

std::uint8_t filter_byte(Filter type, std::uint8_t x, std::uint8_t a, std::uint8_t b,
                         std::uint8_t c) {
    switch (type) {
        case Filter::None:
            return x;
        case Filter::Sub:
            return std::uint8_t(x - a);
        case Filter::Up:
            return std::uint8_t(x - b);
        case Filter::Average:
            return std::uint8_t(x - ((a + b) >> 1));
        case Filter::Paeth:
            return std::uint8_t(x - paeth(a, b, c));
    }
    return x;
}

unsigned magnitude(std::uint8_t v) { return v < 128 ? v : 256 - v; }

#ifdef __SSE2__
struct Block {
    __m128i filtered[5];
};

__m128i paeth_predict(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    auto half = [&](__m128i av, __m128i bv, __m128i cv) {
        const __m128i bc = _mm_sub_epi16(bv, cv);
        const __m128i ac = _mm_sub_epi16(av, cv);
        const __m128i abc = _mm_add_epi16(bc, ac);
        const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
        const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
        const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
        // a when pa <= pb and pa <= pc, else b when pb <= pc, else c.
        const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i not_b = _mm_cmpgt_epi16(pb, pc);
        const __m128i b_or_c = _mm_or_si128(_mm_andnot_si128(not_b, bv), _mm_and_si128(not_b, cv));
        return _mm_or_si128(_mm_andnot_si128(not_a, av), _mm_and_si128(not_a, b_or_c));
    };
    const __m128i lo =
        half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i hi =
        half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    return _mm_packus_epi16(lo, hi);
}

Block filter_block(const std::uint8_t* row, const std::uint8_t* above) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row - kBpp));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above - kBpp));
    // avg_epu8 rounds up; the filter wants the floor.
    const __m128i avg =
        _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    return {{x, _mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, avg),
             _mm_sub_epi8(x, paeth_predict(a, b, c))}};
}

// Sum over 16 bytes of |v| read as signed bytes, in two 64-bit lanes.
__m128i magnitude_sum(__m128i v) {
    const __m128i m = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
    return _mm_sad_epu8(m, _mm_setzero_si128());
}
#endif

Filter choose_filter(const std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
    std::uint64_t sums[5] = {0, 0, 0, 0, 0};
    std::size_t i = 0;
#ifdef __SSE2__
    __m128i acc[5];
    for (auto& v : acc) v = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const Block block = filter_block(row + i, above + i);
        for (int t = 0; t < 5; ++t)
            acc[t] = _mm_add_epi64(acc[t], magnitude_sum(block.filtered[t]));
    }
    for (int t = 0; t < 5; ++t) {
        alignas(16) std::uint64_t lanes[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc[t]);
        sums[t] = lanes[0] + lanes[1];
    }
#endif
    for (; i < length; ++i) {
        for (int t = 0; t < 5; ++t) {
            sums[t] +=
                magnitude(filter_byte(Filter(t), row[i], row[i - kBpp], above[i], above[i - kBpp]));
        }
    }
    return Filter(std::min_element(sums, sums + 5) - sums);
}

}  // namespace

void apply_filter(Filter type, const std::uint8_t* row, const std::uint8_t* above,
                  std::size_t length, std::uint8_t* out) {
    std::size_t i = 0;
#ifdef __SSE2__
    // Only the chosen filter, each in its own loop.
    auto each_block = [&](auto filtered) {
        for (; i + 16 <= length; i += 16) {
            auto load = [](const std::uint8_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            };
            const __m128i v = filtered(load(row + i), load(row + i - kBpp), load(above + i),
                                       load(above + i - kBpp));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        }
    };
    switch (type) {
        case Filter::None:
            each_block([](__m128i x, __m128i, __m128i, __m128i) { return x; });
            break;
        case Filter::Sub:
            each_block([](__m128i x, __m128i a, __m128i, __m128i) { return _mm_sub_epi8(x, a); });
            break;
        case Filter::Up:
            each_block([](__m128i x, __m128i, __m128i b, __m128i) { return _mm_sub_epi8(x, b); });
            break;
        case Filter::Average:
            each_block([](__m128i x, __m128i a, __m128i b, __m128i) {
                const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
                return _mm_sub_epi8(x, _mm_sub_epi8(_mm_avg_epu8(a, b), odd));
            });
            break;
        case Filter::Paeth:
            each_block([](__m128i x, __m128i a, __m128i b, __m128i c) {
                return _mm_sub_epi8(x, paeth_predict(a, b, c));
            });
            break;
    }
#endif
    for (; i < length; ++i) {
        out[i] = filter_byte(type, row[i], row[i - kBpp], above[i], above[i - kBpp]);
    }
}

RowFilter::RowFilter(std::uint32_t width)
    : length_(std::size_t{width} * kBpp),
      current_(kPad + length_ + kPad),
      previous_(kPad + length_ + kPad) {}

namespace {

void to_rgb(std::span<const std::uint8_t> bgrx, std::uint8_t* rgb, std::size_t pixels) {
    const std::uint8_t* src = bgrx.data();
    for (std::size_t x = 0; x < pixels; ++x, src += 4, rgb += 3) {
        rgb[0] = src[2];
        rgb[1] = src[1];
        rgb[2] = src[0];
    }
}

}  // namespace

void RowFilter::set_previous(std::span<const std::uint8_t> bgrx_row) {
    to_rgb(bgrx_row, previous(), length_ / kBpp);
}

void RowFilter::filter(std::span<const std::uint8_t> bgrx_row, std::uint8_t* out) {
    to_rgb(bgrx_row, current(), length_ / kBpp);
    const Filter type = choose_filter(current(), previous(), length_);
    out[0] = std::uint8_t(type);
    apply_filter(type, current(), previous(), length_, out + 1);
    current_.swap(previous_);
}

}  // namespace mv_core::image::png
