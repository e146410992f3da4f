#include "mv-core/src/image/png/unfilter_to_image.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#include <tmmintrin.h>
#endif

#include "mv-core/src/image/png/filter_type.h"
#include "mv-core/src/image/png/paeth.h"

namespace mv_core::image::png {
namespace {

// Restores a row one byte at a time, for processors without SSE4.1.
void restore_bytewise(Filter filter, const std::uint8_t* raw, const std::uint8_t* prior,
                      std::uint8_t* out, std::size_t width) {
    std::uint8_t left[3] = {0, 0, 0}, above_left[3] = {0, 0, 0};
    for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t pixel[4] = {0, 0, 0, 0xFF};
        for (int c = 0; c < 3; ++c) {
            const int channel = 2 - c;  // red, green, blue land at bytes 2, 1, 0
            const int a = left[c], b = prior[4 * x + channel], cc = above_left[c];
            const int predicted[5] = {0, a, b, (a + b) / 2, paeth_predictor(a, b, cc)};
            const auto value =
                static_cast<std::uint8_t>(raw[3 * x + c] + predicted[static_cast<int>(filter)]);
            pixel[channel] = value;
            left[c] = value;
            above_left[c] = static_cast<std::uint8_t>(b);
        }
        std::memcpy(out + 4 * x, pixel, 4);
    }
}

#if defined(__SSE2__)

// Every function below up to has_sse41(), lambdas included, is built for
// SSSE3 and SSE4.1, and runs only when the processor has them.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("ssse3,sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3,sse4.1")
#endif

// Three filtered bytes (and one more, ignored) as blue, green, red, 0.
inline __m128i load_raw(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_shuffle_epi8(_mm_cvtsi32_si128(v), _mm_setr_epi8(2, 1, 0, -1, -1, -1, -1, -1, -1, -1,
                                                                -1, -1, -1, -1, -1, -1));
}

inline __m128i load_pixel(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline void store_pixel(std::uint8_t* p, __m128i pixel) {
    const std::int32_t v = _mm_cvtsi128_si32(pixel) | static_cast<std::int32_t>(0xFF000000u);
    std::memcpy(p, &v, 4);
}

// Runs `restore(raw, x)` over the pixels, `raw` the filtered pixel x; it
// returns the restored one. Each raw pixel is loaded before the pixel to
// its left is stored, which may lie over it.
template <typename Restore>
inline void each_pixel(const std::uint8_t* raw, std::uint8_t* out, std::size_t width,
                       Restore restore) {
    __m128i pixel = load_raw(raw);
    for (std::size_t x = 0; x < width; ++x) {
        const __m128i next = x + 1 < width ? load_raw(raw + 3 * (x + 1)) : _mm_setzero_si128();
        store_pixel(out + 4 * x, restore(pixel, x));
        pixel = next;
    }
}

void none_row(const std::uint8_t* raw, std::uint8_t* out, std::size_t width) {
    each_pixel(raw, out, width, [](__m128i pixel, std::size_t) { return pixel; });
}

void sub_row(const std::uint8_t* raw, std::uint8_t* out, std::size_t width) {
    __m128i left = _mm_setzero_si128();
    each_pixel(raw, out, width,
               [&](__m128i pixel, std::size_t) { return left = _mm_add_epi8(pixel, left); });
}

void up_row(const std::uint8_t* raw, const std::uint8_t* prior, std::uint8_t* out,
            std::size_t width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        // All 48 filtered bytes are in registers before the 64 are stored.
        const std::uint8_t* in = raw + 3 * x;
        const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i in2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i parts[4] = {in0, _mm_alignr_epi8(in1, in0, 12), _mm_alignr_epi8(in2, in1, 8),
                                  _mm_srli_si128(in2, 4)};
        for (int k = 0; k < 4; ++k) {
            const auto* above = reinterpret_cast<const __m128i*>(prior + 4 * x) + k;
            const __m128i sum =
                _mm_add_epi8(_mm_shuffle_epi8(parts[k], order), _mm_loadu_si128(above));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x) + k,
                             _mm_or_si128(sum, opaque));
        }
    }
    if (x < width) {
        each_pixel(raw + 3 * x, out + 4 * x, width - x, [&](__m128i pixel, std::size_t i) {
            return _mm_add_epi8(pixel, load_pixel(prior + 4 * (x + i)));
        });
    }
}

void average_row(const std::uint8_t* raw, const std::uint8_t* prior, std::uint8_t* out,
                 std::size_t width) {
    // Kept inverted: for bytes, ~x = 255 - x, and the rounded-up average of
    // ~a and ~b is 255 - (a + b) / 2 rounded down, so the next inverted
    // pixel is avg(~a, ~b) - raw, two instructions from the one before.
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i inverted_left = ones;
    each_pixel(raw, out, width, [&](__m128i pixel, std::size_t x) {
        const __m128i inverted_above = _mm_xor_si128(load_pixel(prior + 4 * x), ones);
        inverted_left = _mm_sub_epi8(_mm_avg_epu8(inverted_left, inverted_above), pixel);
        return _mm_xor_si128(inverted_left, ones);
    });
}

// Two Average rows side by side: bytes 0..3 hold pixel k of the first
// row, bytes 4..7 pixel k - 1 of the second, whose pixel above is the
// first row's pixel just restored.
void average_rows(const std::uint8_t* raw_first, const std::uint8_t* raw_second,
                  const std::uint8_t* prior, std::uint8_t* out_first, std::uint8_t* out_second,
                  std::size_t width) {
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i inverted_left = ones;
    __m128i pixel_first = load_raw(raw_first);
    __m128i pixel_second = _mm_setzero_si128();
    const auto step = [&](__m128i above, __m128i next_first, __m128i next_second) {
        const __m128i inverted_above =
            _mm_unpacklo_epi32(_mm_xor_si128(above, ones), inverted_left);
        const __m128i pixels = _mm_unpacklo_epi32(pixel_first, pixel_second);
        inverted_left = _mm_sub_epi8(_mm_avg_epu8(inverted_left, inverted_above), pixels);
        pixel_first = next_first;
        pixel_second = next_second;
        return _mm_xor_si128(inverted_left, ones);
    };
    const auto next_raw = [&](const std::uint8_t* raw, std::size_t x) {
        return x < width ? load_raw(raw + 3 * x) : _mm_setzero_si128();
    };
    store_pixel(out_first, step(load_pixel(prior), next_raw(raw_first, 1), load_raw(raw_second)));
    inverted_left = _mm_unpacklo_epi32(inverted_left, ones);  // no left of the second's first
    for (std::size_t x = 1; x < width; ++x) {
        const __m128i restored =
            step(load_pixel(prior + 4 * x), next_raw(raw_first, x + 1), next_raw(raw_second, x));
        store_pixel(out_first + 4 * x, restored);
        store_pixel(out_second + 4 * (x - 1), _mm_srli_si128(restored, 4));
    }
    const __m128i zero = _mm_setzero_si128();
    store_pixel(out_second + 4 * (width - 1), _mm_srli_si128(step(zero, zero, zero), 4));
}

// The Paeth predictor in sixteen-bit lanes (the distances need nine bits),
// as in the in-place unfilter: what depends on the pixels above alone is
// off the chain from one pixel to the next.
struct PaethInputs {
    __m128i a;    // left, restored
    __m128i b;    // above
    __m128i c;    // above left
    __m128i raw;  // the filtered bytes
};

inline __m128i paeth_restore(const PaethInputs& in) {
    const __m128i low_byte = _mm_set1_epi16(0xFF);
    const __m128i b_c = _mm_sub_epi16(in.b, in.c);
    const __m128i pa = _mm_abs_epi16(b_c);
    const __m128i raw_b = _mm_and_si128(_mm_add_epi16(in.raw, in.b), low_byte);
    const __m128i raw_c = _mm_and_si128(_mm_add_epi16(in.raw, in.c), low_byte);
    const __m128i raw_a = _mm_and_si128(_mm_add_epi16(in.raw, in.a), low_byte);
    const __m128i a_c = _mm_sub_epi16(in.a, in.c);
    const __m128i pb = _mm_abs_epi16(a_c);
    const __m128i pc = _mm_abs_epi16(_mm_add_epi16(a_c, b_c));
    const __m128i not_a = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i b_or_c = _mm_blendv_epi8(raw_b, raw_c, _mm_cmpgt_epi16(pb, pc));
    return _mm_blendv_epi8(raw_a, b_or_c, not_a);
}

void paeth_row(const std::uint8_t* raw, const std::uint8_t* prior, std::uint8_t* out,
               std::size_t width) {
    const __m128i zero = _mm_setzero_si128();
    PaethInputs in{zero, zero, zero, zero};
    each_pixel(raw, out, width, [&](__m128i pixel, std::size_t x) {
        in.b = _mm_cvtepu8_epi16(load_pixel(prior + 4 * x));
        in.raw = _mm_cvtepu8_epi16(pixel);
        in.a = paeth_restore(in);
        in.c = in.b;
        return _mm_packus_epi16(in.a, in.a);
    });
}

// Two Paeth rows side by side: the low half of each register holds pixel k
// of the first row, the high half pixel k - 1 of the second, whose pixel
// above is the first row's pixel just restored.
void paeth_rows(const std::uint8_t* raw_first, const std::uint8_t* raw_second,
                const std::uint8_t* prior, std::uint8_t* out_first, std::uint8_t* out_second,
                std::size_t width) {
    const __m128i zero = _mm_setzero_si128();
    PaethInputs in{zero, zero, zero, zero};
    __m128i pixel_first = load_raw(raw_first);
    __m128i pixel_second = zero;
    const auto step = [&](__m128i above, __m128i next_first, __m128i next_second) {
        in.b = _mm_unpacklo_epi64(_mm_cvtepu8_epi16(above), in.a);
        in.raw =
            _mm_unpacklo_epi64(_mm_cvtepu8_epi16(pixel_first), _mm_cvtepu8_epi16(pixel_second));
        in.a = paeth_restore(in);
        in.c = in.b;
        pixel_first = next_first;
        pixel_second = next_second;
        return _mm_packus_epi16(in.a, in.a);
    };
    const auto next_raw = [&](const std::uint8_t* raw, std::size_t x) {
        return x < width ? load_raw(raw + 3 * x) : zero;
    };
    store_pixel(out_first, step(load_pixel(prior), next_raw(raw_first, 1), load_raw(raw_second)));
    in.a = _mm_move_epi64(in.a);  // the second row's first pixel has no left neighbour
    for (std::size_t x = 1; x < width; ++x) {
        const __m128i restored =
            step(load_pixel(prior + 4 * x), next_raw(raw_first, x + 1), next_raw(raw_second, x));
        store_pixel(out_first + 4 * x, restored);
        store_pixel(out_second + 4 * (x - 1), _mm_srli_si128(restored, 4));
    }
    store_pixel(out_second + 4 * (width - 1), _mm_srli_si128(step(zero, zero, zero), 4));
}

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool has_sse41() {
    static const bool supported =
        __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif  // __SSE2__

}  // namespace

bool unfilter_to_image_supported() noexcept {
#if defined(__SSE2__)
    return has_sse41();
#else
    return false;
#endif
}

bool unfilter_to_image(std::uint8_t filter, const std::uint8_t* raw, const std::uint8_t* prior,
                       std::uint8_t* out, std::size_t width) {
    const std::optional<Filter> type = filter_type(filter);
    if (!type) return false;
#if defined(__SSE2__)
    if (has_sse41()) {
        switch (*type) {
            case Filter::None:
                none_row(raw, out, width);
                return true;
            case Filter::Sub:
                sub_row(raw, out, width);
                return true;
            case Filter::Up:
                up_row(raw, prior, out, width);
                return true;
            case Filter::Average:
                average_row(raw, prior, out, width);
                return true;
            case Filter::Paeth:
                paeth_row(raw, prior, out, width);
                return true;
        }
    }
#endif
    return unfilter_to_image_bytewise(filter, raw, prior, out, width);
}

bool unfilter_to_image_bytewise(std::uint8_t filter, const std::uint8_t* raw,
                                const std::uint8_t* prior, std::uint8_t* out, std::size_t width) {
    const std::optional<Filter> type = filter_type(filter);
    if (!type) return false;
    // In place, writing four bytes a pixel would overtake filtered bytes
    // not yet read: the row is read from a copy.
    const std::size_t length = 3 * width;
    std::uint8_t small[3 * 256];
    std::unique_ptr<std::uint8_t[]> large;
    std::uint8_t* copy = small;
    if (length > sizeof small) {
        large = std::make_unique_for_overwrite<std::uint8_t[]>(length);
        copy = large.get();
    }
    std::memcpy(copy, raw, length);
    restore_bytewise(*type, copy, prior, out, width);
    return true;
}

bool unfilter_pair_to_image(std::uint8_t first_filter, const std::uint8_t* raw_first,
                            std::uint8_t second_filter, const std::uint8_t* raw_second,
                            const std::uint8_t* prior, std::uint8_t* out_first,
                            std::uint8_t* out_second, std::size_t width) {
    const std::optional<Filter> first_type = filter_type(first_filter);
    const std::optional<Filter> second_type = filter_type(second_filter);
    if (!first_type || !second_type) return false;
#if defined(__SSE2__)
    const auto apart = [](const std::uint8_t* out, std::size_t out_size, const std::uint8_t* in,
                          std::size_t in_size) {
        const auto o = reinterpret_cast<std::uintptr_t>(out);
        const auto i = reinterpret_cast<std::uintptr_t>(in);
        return o + out_size <= i || i + in_size <= o;
    };
    const bool interleaved = apart(out_second, 4 * width, raw_first, 3 * width + 1) &&
                             apart(out_first, 4 * width, raw_second, 3 * width + 1);
    if (*first_type == *second_type && interleaved && has_sse41()) {
        if (*first_type == Filter::Average) {
            average_rows(raw_first, raw_second, prior, out_first, out_second, width);
            return true;
        }
        if (*first_type == Filter::Paeth) {
            paeth_rows(raw_first, raw_second, prior, out_first, out_second, width);
            return true;
        }
    }
#endif
    return unfilter_to_image(first_filter, raw_first, prior, out_first, width) &&
           unfilter_to_image(second_filter, raw_second, out_first, out_second, width);
}

}  // namespace mv_core::image::png
