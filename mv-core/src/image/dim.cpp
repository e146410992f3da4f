#include "mv-core/src/image/dim.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <thread>

#include "mv-core/src/base/threads/worker_pool.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mv_core::image {
namespace {

constexpr unsigned kMaxThreads = 8;

// Pieces handed out per thread: a helper that starts late (or shares its
// core with another process) leaves its work to the others.
constexpr unsigned kPiecesPerThread = 4;

// From this many bytes on, one piece is written past the caches.
constexpr std::size_t kStreamMinimum = 256 * 1024;

std::uint8_t dim_byte(std::uint8_t c) { return std::uint8_t((c >> 1) + (c >> 3)); }

// One pixel as a little-endian word; the masks keep each channel's shifted
// bits from reaching its neighbour.
std::uint32_t dim_pixel(std::uint32_t p) {
    return (((p >> 1) & 0x7f7f7fu) + ((p >> 3) & 0x1f1f1fu)) | 0xff000000u;
}

#ifdef __SSE2__
inline __m128i dim_block(__m128i p, __m128i half_mask, __m128i eighth_mask, __m128i opaque) {
    const __m128i half = _mm_and_si128(_mm_srli_epi32(p, 1), half_mask);
    const __m128i eighth = _mm_and_si128(_mm_srli_epi32(p, 3), eighth_mask);
    return _mm_or_si128(_mm_add_epi32(half, eighth), opaque);
}

// Sixteen pixels: several loads in flight at once.
template <bool Stream>
inline void dim_64(const std::uint8_t* src, std::uint8_t* dst, __m128i half_mask,
                   __m128i eighth_mask, __m128i opaque) {
    const auto* in = reinterpret_cast<const __m128i*>(src);
    auto* out = reinterpret_cast<__m128i*>(dst);
    __m128i p[4];
    for (int k = 0; k < 4; ++k) p[k] = _mm_loadu_si128(in + k);
    for (int k = 0; k < 4; ++k) {
        const __m128i d = dim_block(p[k], half_mask, eighth_mask, opaque);
        if constexpr (Stream) {
            _mm_stream_si128(out + k, d);
        } else {
            _mm_storeu_si128(out + k, d);
        }
    }
}
#endif

// One dimming job cut into pieces of whole pixels, taken in turn by the
// calling thread and the pool's helpers.
struct Job {
    const std::uint8_t* source = nullptr;
    std::uint8_t* destination = nullptr;
    std::size_t length = 0;
    std::size_t piece = 0;  // a multiple of 4
    std::size_t pieces = 0;
    std::atomic<std::size_t> next{0};

    void run() noexcept {
        for (std::size_t i = next.fetch_add(1); i < pieces; i = next.fetch_add(1)) {
            const std::size_t start = i * piece;
            const std::size_t size = std::min(piece, length - start);
            dim_worker({source + start, size}, {destination + start, size});
        }
    }
};

// Helper threads that stay for the life of the process, so that opening the
// overlay does not pay for starting threads.
base::threads::WorkerPool& dim_pool() {
    // Never destroyed: the end of the process does not wait for its helpers.
    static base::threads::WorkerPool* pool = new base::threads::WorkerPool(kMaxThreads - 1);
    return *pool;
}

}  // namespace

void dim_worker(std::span<const std::uint8_t> source,
                std::span<std::uint8_t> destination) noexcept {
    const std::size_t n = std::min(source.size(), destination.size());
    const std::uint8_t* src = source.data();
    std::uint8_t* dst = destination.data();
    std::size_t i = 0;
#ifdef __SSE2__
    // Four pixels per vector: 32-bit shifts, then masks that drop the bits
    // shifted in from the neighbouring byte.
    const __m128i half_mask = _mm_set1_epi32(0x7f7f7f);
    const __m128i eighth_mask = _mm_set1_epi32(0x1f1f1f);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    if (n >= kStreamMinimum && (reinterpret_cast<std::uintptr_t>(dst) & 15) == 0) {
        // Far more than the caches hold: stores that bypass them spare the
        // reads of destination lines about to be overwritten anyway.
        for (; i + 64 <= n; i += 64) dim_64<true>(src + i, dst + i, half_mask, eighth_mask, opaque);
        _mm_sfence();  // before anyone is told that the bytes are there
    }
    for (; i + 64 <= n; i += 64) dim_64<false>(src + i, dst + i, half_mask, eighth_mask, opaque);
    for (; i + 16 <= n; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         dim_block(p, half_mask, eighth_mask, opaque));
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
    const std::size_t wanted = threads * kPiecesPerThread;
    Job job;
    job.source = source.data();
    job.destination = destination.data();
    job.length = length;
    // Whole pixels, and whole cache lines so that every piece of an aligned
    // destination starts aligned.
    job.piece = (length / wanted + 63) & ~std::size_t{63};
    job.pieces = (length + job.piece - 1) / job.piece;
    dim_pool().run(threads - 1, [&job]() noexcept { job.run(); });
}

void dim_for_overlay(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
    dim_on_processors(source, destination, std::thread::hardware_concurrency());
}

}  // namespace mv_core::image
