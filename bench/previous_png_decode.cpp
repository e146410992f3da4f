#include "bench/previous_png_decode.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "mv-core/src/image/png/unfilter.h"

#if defined(__x86_64__)
#include <smmintrin.h>
#endif

namespace mv_bench {
namespace {

constexpr std::size_t kReadSlack = 16;

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

#if defined(__x86_64__)
__m128i load_pixel(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

void store_pixel(std::uint8_t* p, __m128i pixel) {
    const std::int32_t v = _mm_cvtsi128_si32(pixel);
    std::memcpy(p, &v, 4);
}

// The former Paeth kernel for three-byte pixels: the predictor chosen
// first, then raw + predictor, all on the chain from one pixel to the next.
__attribute__((target("sse4.1"))) void paeth_row(std::uint8_t* row, const std::uint8_t* prior,
                                                 std::size_t length) {
    const std::uint8_t after = row[length];
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_byte = _mm_set1_epi16(0xFF);
    __m128i a = zero;
    __m128i c = zero;
    __m128i raw_bytes = load_pixel(row);
    for (std::size_t i = 0; i < length; i += 3) {
        const __m128i next = load_pixel(row + i + 3);
        const __m128i b = _mm_cvtepu8_epi16(load_pixel(prior + i));
        const __m128i raw = _mm_cvtepu8_epi16(raw_bytes);
        const __m128i b_c = _mm_sub_epi16(b, c);
        const __m128i a_c = _mm_sub_epi16(a, c);
        const __m128i pa = _mm_abs_epi16(b_c);
        const __m128i pb = _mm_abs_epi16(a_c);
        const __m128i pc = _mm_abs_epi16(_mm_add_epi16(b_c, a_c));
        const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i b_or_c = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
        a = _mm_and_si128(_mm_add_epi16(raw, _mm_blendv_epi8(a, b_or_c, not_a)), low_byte);
        c = b;
        store_pixel(row + i, _mm_packus_epi16(a, a));
        raw_bytes = next;
    }
    row[length] = after;
}
#endif

bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
              std::size_t length) {
#if defined(__x86_64__)
    if (filter == 4 && __builtin_cpu_supports("sse4.1")) {
        paeth_row(row, prior, length);
        return true;
    }
#endif
    return mv_core::image::png::unfilter_row(filter, row, prior, length, 3);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> previous_png_decode(std::span<const std::uint8_t> file) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::span<const std::uint8_t>> pieces;
    std::size_t data_bytes = 0;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = read_u32(file.data() + at);
        if (length > file.size() - at - 12) return std::nullopt;
        const std::uint8_t* type = file.data() + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13 || type[12] != 8 || type[13] != 2 || type[16] != 0)
                return std::nullopt;
            width = read_u32(type + 4);
            height = read_u32(type + 8);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            pieces.push_back(file.subspan(at + 8, length));
            data_bytes += length;
        }
        at += std::size_t{length} + 12;
    }
    if (width == 0 || height == 0 || pieces.empty()) return std::nullopt;
    const std::size_t row_bytes = std::size_t{width} * 3;
    const std::size_t scanlines = (row_bytes + 1) * height;
    const std::size_t frame_bytes = std::size_t{width} * height * 4;
    std::vector<std::uint8_t> frame(frame_bytes + kReadSlack);
    std::uint8_t* const base = frame.data();
    std::uint8_t* const lines = base + (frame_bytes - scanlines);

    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> stream = pieces.front();
    if (pieces.size() > 1) {
        joined.reserve(data_bytes);
        for (auto piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
        stream = joined;
    }
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    const bool inflated =
        inflater && libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), lines,
                                               scanlines, nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(inflater);
    if (!inflated) return std::nullopt;

    const std::vector<std::uint8_t> zero_row(row_bytes + kReadSlack);
    const std::uint8_t* prior = zero_row.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* line = lines + std::size_t{y} * (row_bytes + 1);
        if (!unfilter(line[0], line + 1, prior, row_bytes)) return std::nullopt;
        if (y > 0) {
            mv_core::image::png::rows_to_image_layout(prior, base + std::size_t{y - 1} * width * 4,
                                                      width, 3);
        }
        prior = line + 1;
    }
    mv_core::image::png::rows_to_image_layout(prior, base + std::size_t{height - 1} * width * 4,
                                              width, 3);
    frame.resize(frame_bytes);
    return frame;
}

}  // namespace mv_bench
