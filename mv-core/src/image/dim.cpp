#include "mv-core/src/image/dim.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mv_core::image {
namespace {

constexpr unsigned kMaxThreads = 8;

std::uint8_t dim_byte(std::uint8_t c) { return std::uint8_t((c >> 1) + (c >> 3)); }

// One pixel as a little-endian word; the masks keep each channel's shifted
// bits from reaching its neighbour.
std::uint32_t dim_pixel(std::uint32_t p) {
    return (((p >> 1) & 0x7f7f7fu) + ((p >> 3) & 0x1f1f1fu)) | 0xff000000u;
}

}  // namespace

void dim_worker(std::span<const std::uint8_t> source,
                std::span<std::uint8_t> destination) noexcept {
    const std::size_t n = std::min(source.size(), destination.size());
    const std::uint8_t* src = source.data();
    std::uint8_t* dst = destination.data();
    std::size_t i = 0;
#ifdef __SSE2__
    // Four pixels at a time: 16-bit shifts, then masks that drop the bits
    // shifted in from the neighbouring byte.
    const __m128i half_mask = _mm_set1_epi32(0x7f7f7f);
    const __m128i eighth_mask = _mm_set1_epi32(0x1f1f1f);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 16 <= n; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i half = _mm_and_si128(_mm_srli_epi32(p, 1), half_mask);
        const __m128i eighth = _mm_and_si128(_mm_srli_epi32(p, 3), eighth_mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_add_epi32(half, eighth), opaque));
    }
#endif
    for (; i + 4 <= n; i += 4) {
        std::uint32_t p;
        std::memcpy(&p, src + i, 4);
        p = dim_pixel(p);
        std::memcpy(dst + i, &p, 4);
    }
    for (; i < n; ++i) dst[i] = dim_byte(src[i]);
}

void dim_on_processors(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                       unsigned processors) {
    assert(source.size() == destination.size());
    const std::size_t length = std::min(source.size(), destination.size());
    if (length < kDimParallelMinimum || processors <= 1) {
        dim_worker(source.first(length), destination.first(length));
        return;
    }
    const unsigned threads = std::min(processors, kMaxThreads);
    const std::size_t chunk = (length / threads + 3) & ~std::size_t{3};  // whole pixels
    {
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (std::size_t start = 0; start < length; start += chunk) {
            const std::size_t size = std::min(chunk, length - start);
            try {
                workers.emplace_back(dim_worker, source.subspan(start, size),
                                     destination.subspan(start, size));
            } catch (const std::system_error&) {
                // No thread to be had: this thread does the rest itself.
                dim_worker(source.subspan(start), destination.subspan(start, length - start));
                break;
            }
        }
    }  // the jthreads join here, before anything reads the destination
}

void dim_for_overlay(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
    dim_on_processors(source, destination, std::thread::hardware_concurrency());
}

}  // namespace mv_core::image
