/*
 * Encodes an image as a PNG by cutting it into bands of rows that threads filter and deflate
 * independently, then joining the results into one zlib stream. Threads claim bands from a shared
 * counter, and each appends its output to a workspace of its own. The joined pieces only point
 * into those workspaces, so these go back to the free list after the file has been written.
 */
#include "bench/previous_png_encode.h"

#include <immintrin.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "bench/previous_png_filter.h"
#include "mv-core/src/base/threads/worker_pool.h"
#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/deflate_band.h"
#include "mv-core/src/image/png/filter.h"

namespace mv_bench {
namespace {

namespace png = mv_core::image::png;
using mv_core::image::ImageView;

constexpr std::uint64_t kBandBytes = 192 * 1024;

// Created on first use and kept for later calls. hardware_concurrency may return 0, so it is
// raised to 1 before the subtraction, which would otherwise wrap.
mv_core::base::threads::WorkerPool& pool() {
    static mv_core::base::threads::WorkerPool pool(
        std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

// Kept warm between calls, as the encoder keeps its own.
struct Workspace {
    png::BandDeflater deflater;
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> output;
    std::size_t used = 0;
};

std::mutex workspaces_mutex;
std::vector<std::unique_ptr<Workspace>> free_workspaces;

// Hands out the workspace returned last, or a new one when none is free. The caller owns it until
// it is put back.
std::unique_ptr<Workspace> take() {
    std::lock_guard lock(workspaces_mutex);
    if (free_workspaces.empty()) return std::make_unique<Workspace>();
    auto work = std::move(free_workspaces.back());
    free_workspaces.pop_back();
    return work;
}

// The output is recorded as an offset, not a pointer, because a later band in the same workspace
// may reallocate the buffer. An Adler-32 sum starts at 1.
struct Band {
    std::uint32_t first_row = 0, end_row = 0;
    Workspace* work = nullptr;
    std::size_t offset = 0, size = 0, filtered_size = 0;
    std::uint32_t adler = 1;
};

// ISA-L's Adler-32, the upper vector halves cleared after it as they were.
#if defined(__x86_64__)
__attribute__((target("avx"))) void clear_upper_halves() { _mm256_zeroupper(); }
#endif
std::uint32_t isal_sum(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
    const std::uint32_t sum = isal_adler32(adler, data, size);
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx")) clear_upper_halves();
#endif
    return sum;
}

// Compares all four bytes of each pixel, so a row differing only in the fourth byte goes through
// the normal filter.
bool same_row(const ImageView& view, std::uint32_t y) {
    return y > 0 && std::memcmp(view.row(y).data(), view.row(y - 1).data(),
                                std::size_t{view.width()} * 4) == 0;
}

void compress_band(const ImageView& view, Band& band, png::BandEnd end, Workspace& work) {
    PreviousRowFilter filter(view.width());
    // The row above belongs to another band but is read from the source image, so bands can be
    // compressed in any order.
    if (band.first_row > 0) filter.set_previous(view.row(band.first_row - 1));
    const std::size_t row_size = filter.filtered_size();
    const std::size_t size = row_size * (band.end_row - band.first_row);
    if (work.filtered.size() < size) work.filtered.resize(size);
    // Room for the worst case is made before compressing. Growing by at least half keeps
    // reallocations few as bands are appended.
    if (work.output.size() < work.used + png::BandDeflater::bound(size)) {
        work.output.resize(
            std::max(work.used + png::BandDeflater::bound(size), work.output.size() * 3 / 2));
    }
    std::uint8_t* rows = work.filtered.data();
    std::uint32_t adler = 1;
    for (std::uint32_t y = band.first_row; y < band.end_row; ++y) {
        std::uint8_t* out = rows + std::size_t{y - band.first_row} * row_size;
        // A repeated row is all zeros under the Up filter, so it skips the filter. The filter's
        // stored previous row stays right, since this row has the same colours.
        if (same_row(view, y)) {
            out[0] = std::uint8_t(png::Filter::Up);
            std::memset(out + 1, 0, row_size - 1);
            adler = png::adler32_zeros(isal_sum(adler, out, 1), row_size - 1);
        } else {
            filter.filter(view.row(y), out);
            adler = isal_sum(adler, out, row_size);
        }
    }
    const auto compressed =
        work.deflater.compress({rows, size}, end, work.output.data() + work.used);
    // Runs inside a noexcept thread function, so there is no way to hand an error back.
    if (compressed.error) std::abort();
    band.filtered_size = size;
    band.adler = adler;
    band.work = &work;
    band.offset = work.used;
    band.size = compressed.size;
    work.used += compressed.size;
}

}  // namespace

std::vector<std::uint8_t> previous_png_encode(const ImageView& view, unsigned threads) {
    const std::uint64_t row_size = std::uint64_t{view.width()} * 3 + 1;
    // At width 3840 a row is 11521 bytes, giving 17 rows per band and, for 2160 rows, 128 bands. A
    // row larger than the band size still gets a band.
    const std::uint64_t band_rows = std::max<std::uint64_t>(1, kBandBytes / row_size);
    const auto count = static_cast<std::uint32_t>((view.height() + band_rows - 1) / band_rows);
    std::vector<Band> bands(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Scaling by i / count spreads the remainder, so band sizes differ by at most one row.
        // Each band ends where the next begins.
        bands[i].first_row = static_cast<std::uint32_t>(std::uint64_t{view.height()} * i / count);
        bands[i].end_row =
            static_cast<std::uint32_t>(std::uint64_t{view.height()} * (i + 1) / count);
    }
    std::atomic<std::uint32_t> next{0};
    std::mutex taken_mutex;
    std::vector<std::unique_ptr<Workspace>> taken;
    // Helpers come on top of the calling thread, and more threads than bands would have nothing to
    // do.
    const unsigned helpers = std::min(std::max(1u, threads), count) - 1;
    const std::function<void()> participant = [&]() noexcept {
        auto work = take();
        // fetch_add gives each index to one thread only; a thread stops when it draws one past the
        // end.
        for (std::uint32_t i; (i = next.fetch_add(1)) < count;) {
            // Only the last band may end the deflate stream; the others must leave it open for the
            // next.
            compress_band(view, bands[i],
                          i + 1 == count ? png::BandEnd::Final : png::BandEnd::Joinable, *work);
        }
        std::lock_guard lock(taken_mutex);
        taken.push_back(std::move(work));
    };
    pool().run(helpers, participant);

    const std::uint8_t zlib_header[2] = {0x78, 0x01};
    std::vector<std::span<const std::uint8_t>> pieces{zlib_header};
    uLong adler = 1;
    for (const Band& band : bands) {
        // Combining must follow band order and needs each band's uncompressed length, because
        // Adler-32 depends on position.
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filtered_size));
        pieces.emplace_back(band.work->output.data() + band.offset, band.size);
    }
    // zlib stores its checksum with the highest byte first.
    const std::uint8_t checksum[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                                      std::uint8_t(adler >> 8), std::uint8_t(adler)};
    pieces.push_back(checksum);
    std::vector<std::uint8_t> file;
    png::ChunkWriter writer(file);
    writer.signature();
    writer.header(view.width(), view.height());
    writer.srgb();
    writer.image_data(pieces);
    writer.end();
    std::lock_guard lock(workspaces_mutex);
    for (auto& work : taken) {
        // Resetting the fill mark keeps the buffers' memory for the next call.
        work->used = 0;
        free_workspaces.push_back(std::move(work));
    }
    return file;
}

}  // namespace mv_bench
