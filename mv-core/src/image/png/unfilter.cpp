#include "mv-core/src/image/png/unfilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#include <tmmintrin.h>
#endif

#include "mv-core/src/image/png/filter_type.h"
#include "mv-core/src/image/png/paeth.h"

namespace mv_core::image::png {
namespace {

#if defined(__SSE2__)

// One pixel at a time for the filters whose every pixel needs the restored
// one to its left. Four bytes are loaded and stored even for three-byte
// pixels: each pixel's bytes are loaded before the pixel to its left is
// stored over their first byte, and the byte after the row is put back.
__m128i load_pixel(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

void store_pixel(std::uint8_t* p, __m128i pixel) {
    const std::int32_t v = _mm_cvtsi128_si32(pixel);
    std::memcpy(p, &v, 4);
}

// Runs `restore(raw, i)` over the pixels of a row, `raw` the filtered pixel
// at byte i; it returns the restored pixel.
template <unsigned kPixelBytes, typename Restore>
void each_pixel(std::uint8_t* row, std::size_t length, Restore restore) {
    const std::uint8_t after = row[length];
    __m128i raw = load_pixel(row);
    for (std::size_t i = 0; i < length; i += kPixelBytes) {
        const __m128i next = load_pixel(row + i + kPixelBytes);
        store_pixel(row + i, restore(raw, i));
        raw = next;
    }
    row[length] = after;
}

template <unsigned kPixelBytes>
void sub_row(std::uint8_t* row, std::size_t length) {
    __m128i left = _mm_setzero_si128();
    each_pixel<kPixelBytes>(
        row, length, [&](__m128i raw, std::size_t) { return left = _mm_add_epi8(raw, left); });
}

void up_row(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i sum =
            _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
    }
    for (; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
}

template <unsigned kPixelBytes>
void average_row(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
    // Kept inverted: for bytes, ~x = 255 - x, and the rounded-up average of
    // ~a and ~b is 255 - (a + b) / 2 rounded down, so the next inverted
    // pixel is avg(~a, ~b) - raw, two instructions from the one before.
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i inverted_left = ones;
    each_pixel<kPixelBytes>(row, length, [&](__m128i raw, std::size_t i) {
        const __m128i inverted_above = _mm_xor_si128(load_pixel(prior + i), ones);
        inverted_left = _mm_sub_epi8(_mm_avg_epu8(inverted_left, inverted_above), raw);
        return _mm_xor_si128(inverted_left, ones);
    });
}

// Two Average rows side by side, laid out as the Paeth pair below: bytes
// 0..3 hold pixel k of the first row, bytes 4..7 pixel k - 1 of the second,
// whose pixel above is the first row's pixel just restored.
template <unsigned kPixelBytes>
void average_rows(std::uint8_t* first, std::uint8_t* second, const std::uint8_t* prior,
                  std::size_t length) {
    const std::uint8_t after_first = first[length];
    const std::uint8_t after_second = second[length];
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i inverted_left = ones;
    __m128i raw_first = load_pixel(first);
    __m128i raw_second = _mm_setzero_si128();
    const auto step = [&](__m128i above, __m128i next_first, __m128i next_second) {
        const __m128i inverted_above =
            _mm_unpacklo_epi32(_mm_xor_si128(above, ones), inverted_left);
        const __m128i raw = _mm_unpacklo_epi32(raw_first, raw_second);
        inverted_left = _mm_sub_epi8(_mm_avg_epu8(inverted_left, inverted_above), raw);
        raw_first = next_first;
        raw_second = next_second;
        return _mm_xor_si128(inverted_left, ones);
    };
    store_pixel(first,
                step(load_pixel(prior), load_pixel(first + kPixelBytes), load_pixel(second)));
    inverted_left = _mm_unpacklo_epi32(inverted_left, ones);  // no left of the second's first
    std::size_t i = kPixelBytes;
    for (; i < length; i += kPixelBytes) {
        const __m128i restored = step(load_pixel(prior + i), load_pixel(first + i + kPixelBytes),
                                      load_pixel(second + i));
        store_pixel(first + i, restored);
        store_pixel(second + i - kPixelBytes, _mm_srli_si128(restored, 4));
    }
    const __m128i zero = _mm_setzero_si128();
    store_pixel(second + i - kPixelBytes, _mm_srli_si128(step(zero, zero, zero), 4));
    first[length] = after_first;
    second[length] = after_second;
}

template <unsigned kPixelBytes>
void paeth_row(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
    // Sixteen-bit lanes: the distances need nine bits.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_byte = _mm_set1_epi16(0xFF);
    __m128i a = zero;  // left
    __m128i c = zero;  // above left
    each_pixel<kPixelBytes>(row, length, [&](__m128i raw_bytes, std::size_t i) {
        const __m128i b = _mm_unpacklo_epi8(load_pixel(prior + i), zero);
        const __m128i raw = _mm_unpacklo_epi8(raw_bytes, zero);
        const __m128i b_c = _mm_sub_epi16(b, c);
        const __m128i a_c = _mm_sub_epi16(a, c);
        const __m128i sum = _mm_add_epi16(b_c, a_c);
        const __m128i pa = _mm_max_epi16(b_c, _mm_sub_epi16(zero, b_c));
        const __m128i pb = _mm_max_epi16(a_c, _mm_sub_epi16(zero, a_c));
        const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
        const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i take_c = _mm_cmpgt_epi16(pb, pc);
        const __m128i b_or_c = _mm_or_si128(_mm_and_si128(take_c, c), _mm_andnot_si128(take_c, b));
        const __m128i predicted =
            _mm_or_si128(_mm_and_si128(not_a, b_or_c), _mm_andnot_si128(not_a, a));
        a = _mm_and_si128(_mm_add_epi16(raw, predicted), low_byte);
        c = b;
        return _mm_packus_epi16(a, a);
    });
}

// The same with the absolute values and selects of SSSE3 and SSE4.1, one
// instruction each. What depends on the pixels above alone (b - c, pa and
// the sums raw + b and raw + c) is off the chain from one pixel to the
// next, which is left with a - c, the two distances, the comparisons and
// two selects.
struct PaethInputs {
    __m128i a;    // left, restored
    __m128i b;    // above
    __m128i c;    // above left
    __m128i raw;  // the filtered bytes
};

__attribute__((target("sse4.1"))) inline __m128i paeth_restore(const PaethInputs& in) {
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

template <unsigned kPixelBytes>
__attribute__((target("sse4.1"))) void paeth_row_sse41(std::uint8_t* row, const std::uint8_t* prior,
                                                       std::size_t length) {
    const std::uint8_t after = row[length];
    PaethInputs in{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                   _mm_setzero_si128()};
    __m128i raw_bytes = load_pixel(row);
    for (std::size_t i = 0; i < length; i += kPixelBytes) {
        const __m128i next = load_pixel(row + i + kPixelBytes);
        in.b = _mm_cvtepu8_epi16(load_pixel(prior + i));
        in.raw = _mm_cvtepu8_epi16(raw_bytes);
        in.a = paeth_restore(in);
        in.c = in.b;
        store_pixel(row + i, _mm_packus_epi16(in.a, in.a));
        raw_bytes = next;
    }
    row[length] = after;
}

// Two Paeth rows side by side: the low half of each register holds pixel k
// of the first row, the high half pixel k - 1 of the second, whose pixel
// above is the first row's pixel just restored. The two chains of dependent
// pixels then run in the same instructions, and a step restores two pixels
// in little more time than one.
struct PaethPair {
    PaethInputs in;
    __m128i raw_first;   // pixel k of the first row, filtered
    __m128i raw_second;  // pixel k - 1 of the second row, filtered

    // Step k: restores pixel k of the first row (low four bytes of the
    // result) and pixel k - 1 of the second (the four after), given the
    // pixel above the first one and each row's next filtered pixel, which
    // are loaded before the result is stored over their first byte.
    __attribute__((target("sse4.1"))) __m128i step(__m128i above, __m128i next_first,
                                                   __m128i next_second) {
        in.b = _mm_unpacklo_epi64(_mm_cvtepu8_epi16(above), in.a);
        in.raw = _mm_unpacklo_epi64(_mm_cvtepu8_epi16(raw_first), _mm_cvtepu8_epi16(raw_second));
        in.a = paeth_restore(in);
        in.c = in.b;
        raw_first = next_first;
        raw_second = next_second;
        return _mm_packus_epi16(in.a, in.a);
    }
};

template <unsigned kPixelBytes>
__attribute__((target("sse4.1"))) void paeth_rows_sse41(std::uint8_t* first, std::uint8_t* second,
                                                        const std::uint8_t* prior,
                                                        std::size_t length) {
    const std::uint8_t after_first = first[length];
    const std::uint8_t after_second = second[length];
    const __m128i zero = _mm_setzero_si128();
    PaethPair pair{{zero, zero, zero, zero}, load_pixel(first), zero};
    store_pixel(first,
                pair.step(load_pixel(prior), load_pixel(first + kPixelBytes), load_pixel(second)));
    pair.in.a = _mm_move_epi64(pair.in.a);  // the second row's first pixel has no left neighbour
    std::size_t i = kPixelBytes;
    for (; i < length; i += kPixelBytes) {
        const __m128i restored = pair.step(
            load_pixel(prior + i), load_pixel(first + i + kPixelBytes), load_pixel(second + i));
        store_pixel(first + i, restored);
        store_pixel(second + i - kPixelBytes, _mm_srli_si128(restored, 4));
    }
    store_pixel(second + i - kPixelBytes, _mm_srli_si128(pair.step(zero, zero, zero), 4));
    first[length] = after_first;
    second[length] = after_second;
}

bool has_sse41() {
    static const bool supported = __builtin_cpu_supports("sse4.1");
    return supported;
}

template <unsigned kPixelBytes>
void unfilter_fixed(Filter filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
                    bool sse41) {
    switch (filter) {
        case Filter::None:
            return;
        case Filter::Sub:
            sub_row<kPixelBytes>(row, length);
            return;
        case Filter::Up:
            up_row(row, prior, length);
            return;
        case Filter::Average:
            average_row<kPixelBytes>(row, prior, length);
            return;
        case Filter::Paeth:
            if (sse41) {
                paeth_row_sse41<kPixelBytes>(row, prior, length);
            } else {
                paeth_row<kPixelBytes>(row, prior, length);
            }
            return;
    }
}

__attribute__((target("ssse3"))) void rgb_to_image_ssse3(const std::uint8_t* from, std::uint8_t* to,
                                                         std::size_t pixels, std::size_t& done) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    for (; x + 16 <= pixels; x += 16) {
        // All 48 source bytes are in registers before the 64 bytes are stored.
        const std::uint8_t* in = from + 3 * x;
        const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i in2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i parts[4] = {in0, _mm_alignr_epi8(in1, in0, 12), _mm_alignr_epi8(in2, in1, 8),
                                  _mm_srli_si128(in2, 4)};
        auto* out = reinterpret_cast<__m128i*>(to + 4 * x);
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(out + k, _mm_or_si128(_mm_shuffle_epi8(parts[k], order), opaque));
        }
    }
    done = x;
}

void rgba_to_image_sse2(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
                        std::size_t& done) {
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    std::size_t x = 0;
    for (; x + 4 <= pixels; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x));
        const __m128i swapped = _mm_or_si128(
            _mm_and_si128(v, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                                 _mm_slli_epi32(_mm_and_si128(v, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * x), swapped);
    }
    done = x;
}

bool has_ssse3() {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

#endif  // __SSE2__

}  // namespace

bool unfilter_row_bytewise(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                           std::size_t length, unsigned pixel_bytes) {
    const std::optional<Filter> type = filter_type(filter);
    if (!type) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const int a = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
        const int b = prior[i];
        const int c = i >= pixel_bytes ? prior[i - pixel_bytes] : 0;
        int predicted = 0;
        switch (*type) {
            case Filter::None:
                break;
            case Filter::Sub:
                predicted = a;
                break;
            case Filter::Up:
                predicted = b;
                break;
            case Filter::Average:
                predicted = (a + b) / 2;
                break;
            case Filter::Paeth:
                predicted = paeth_predictor(a, b, c);
                break;
        }
        row[i] = static_cast<std::uint8_t>(row[i] + predicted);
    }
    return true;
}

namespace {

// A row of a known filter type, with SSE4.1 where `sse41` says so.
bool unfilter_known(Filter filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
                    unsigned pixel_bytes, bool sse41) {
#if defined(__SSE2__)
    if (pixel_bytes == 3 || pixel_bytes == 4) {
        (pixel_bytes == 3 ? unfilter_fixed<3> : unfilter_fixed<4>)(filter, row, prior, length,
                                                                   sse41);
        return true;
    }
#endif
    (void)sse41;
    return unfilter_row_bytewise(static_cast<std::uint8_t>(filter), row, prior, length,
                                 pixel_bytes);
}

bool sse41_usable() {
#if defined(__SSE2__)
    return has_sse41();
#else
    return false;
#endif
}

}  // namespace

bool unfilter_row(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                  std::size_t length, unsigned pixel_bytes) {
    const std::optional<Filter> type = filter_type(filter);
    return type && unfilter_known(*type, row, prior, length, pixel_bytes, sse41_usable());
}

bool unfilter_row_sse2(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                       std::size_t length, unsigned pixel_bytes) {
    const std::optional<Filter> type = filter_type(filter);
    return type && unfilter_known(*type, row, prior, length, pixel_bytes, false);
}

bool unfilter_row_pair(std::uint8_t first_filter, std::uint8_t* first, std::uint8_t second_filter,
                       std::uint8_t* second, const std::uint8_t* prior, std::size_t length,
                       unsigned pixel_bytes) {
    const std::optional<Filter> first_type = filter_type(first_filter);
    const std::optional<Filter> second_type = filter_type(second_filter);
    if (!first_type || !second_type) return false;
#if defined(__SSE2__)
    const bool three = pixel_bytes == 3, four = pixel_bytes == 4;
    const bool same = *first_type == *second_type;
    if (same && *first_type == Filter::Average && (three || four)) {
        (three ? average_rows<3> : average_rows<4>)(first, second, prior, length);
        return true;
    }
    if (same && *first_type == Filter::Paeth && (three || four) && has_sse41()) {
        (three ? paeth_rows_sse41<3> : paeth_rows_sse41<4>)(first, second, prior, length);
        return true;
    }
#endif
    const bool sse41 = sse41_usable();
    return unfilter_known(*first_type, first, prior, length, pixel_bytes, sse41) &&
           unfilter_known(*second_type, second, first, length, pixel_bytes, sse41);
}

void rows_to_image_layout(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
                          unsigned pixel_bytes) {
    std::size_t x = 0;
#if defined(__SSE2__)
    if (pixel_bytes == 4) {
        rgba_to_image_sse2(from, to, pixels, x);
    } else if (has_ssse3()) {
        rgb_to_image_ssse3(from, to, pixels, x);
    }
#endif
    for (; x < pixels; ++x) {
        const std::uint8_t* in = from + pixel_bytes * x;
        const std::uint8_t alpha = pixel_bytes == 4 ? in[3] : 0xFF;
        const std::uint8_t out[4] = {in[2], in[1], in[0], alpha};
        std::memcpy(to + 4 * x, out, 4);
    }
}

}  // namespace mv_core::image::png
