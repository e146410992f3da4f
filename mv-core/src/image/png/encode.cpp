#include "mv-core/src/image/png/encode.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "mv-core/src/base/threads/worker_pool.h"
#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/deflate_band.h"
#include "mv-core/src/image/png/filter.h"
#include "mv-core/src/image/png/repeat_block.h"

namespace mv_core::image::png {
namespace {

// Filtered bytes per band, at least one row. Bands depend on the image
// alone, never on the thread count, so every count filters the same bytes.
// The files are not always the same bytes: now and then igzip writes one
// of a band's codes another way, of the same length, under load and on a
// thread of its own. They decode to the same pixels either way.
// Each band is compressed on its own (a full flush between bands), with
// a Huffman code of its own, and keeps its rows in the cache from
// filtering to deflating. Measured on 4K screenshots, files shrink from
// 2 MiB bands down to 128 KiB (by 1-2%) and grow again below; but igzip
// spends about a quarter of its time building each band's code there.
// 192 KiB bands encode 3-11% faster on one thread than 128 KiB ones,
// pages at most 0.4% larger and photos 0.5% smaller. A 4K screen makes
// about 130 bands, which share out evenly over the threads.
constexpr std::uint64_t kBandBytes = 192 * 1024;
// Each buffer of a workspace is kept between calls up to this size; the
// share of a larger image is freed after it.
constexpr std::size_t kKeptBytes = 48 << 20;
constexpr std::uint8_t kUpType = std::uint8_t(png::Filter::Up);

// Shared by every encode: one thread fewer than the machine has processors.
base::threads::WorkerPool& png_pool() {
    static base::threads::WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

// A growable buffer whose bytes are not zeroed first: the filters and the
// compressor write all they use. Kept warm between calls: touching fresh
// pages costs more than filtering them.
class Buffer {
public:
    std::uint8_t* data() noexcept { return bytes_.get(); }
    std::size_t capacity() const noexcept { return capacity_; }
    // Room for `n` bytes; the first `keep` are kept.
    void reserve(std::size_t n, std::size_t keep = 0) {
        if (n <= capacity_) return;
        const std::size_t grown = std::max(n, capacity_ + capacity_ / 2);
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        if (keep > 0) std::memcpy(bigger.get(), bytes_.get(), keep);
        bytes_ = std::move(bigger);
        capacity_ = grown;
    }
    void release() noexcept {
        bytes_.reset();
        capacity_ = 0;
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
};

// What one participant of an encode works with: the band compressor, one
// band's filtered rows, and the deflate data of all its bands of the call,
// back to back.
struct Workspace {
    png::BandDeflater deflater;
    Buffer filtered;
    Buffer output;
    std::size_t output_used = 0;
};

// Workspaces between calls, taken by each participant for one call.
class Workspaces {
public:
    std::unique_ptr<Workspace> take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                auto workspace = std::move(free_.back());
                free_.pop_back();
                return workspace;
            }
        }
        return std::make_unique<Workspace>();
    }
    void give_back(std::unique_ptr<Workspace> workspace) noexcept {
        workspace->output_used = 0;
        for (Buffer* buffer : {&workspace->filtered, &workspace->output}) {
            if (buffer->capacity() > kKeptBytes) buffer->release();
        }
        std::lock_guard lock(mutex_);
        try {
            free_.push_back(std::move(workspace));
        } catch (const std::bad_alloc&) {
            // Not kept: the next call makes a new one.
        }
    }
    static Workspaces& shared() {
        static Workspaces workspaces;
        return workspaces;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Workspace>> free_;
};

// Rows [first_row, end_row), filtered and deflated into its participant's
// output at `offset`.
struct Band {
    std::uint32_t first_row = 0;
    std::uint32_t end_row = 0;
    Workspace* workspace = nullptr;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint32_t adler = 1;
    std::uint64_t filtered_size = 0;
    std::optional<std::string> error;
};

bool same_row(const ImageView& view, std::uint32_t y) {
    return y > 0 && std::memcmp(view.row(y).data(), view.row(y - 1).data(),
                                std::size_t{view.width()} * 4) == 0;
}

// The rows from `y` on, up to `end`, that each repeat the row above.
std::uint32_t repeats_from(const ImageView& view, std::uint32_t y, std::uint32_t end) {
    std::uint32_t count = 0;
    while (y + count < end && same_row(view, y + count)) ++count;
    return count;
}

// Runs of at least this many repeated rows are written by RepeatBlock; the
// rows on either side are compressed apart, each part with a code of its
// own and no history of the other. Measured on 4K pages and screenshots:
// from 4 rows on, pages shrink by 2-8% at the same speed; cutting at runs
// of 2 made a screenshot half as slow again (each igzip call starts its
// tables afresh), and 8 gave away a quarter of the gain.
constexpr std::uint32_t kMinRepeatRun = 4;

// Appends a band's pieces to the participant's output.
class BandWriter {
public:
    BandWriter(Workspace& work, Band& band) : work_(work), band_(band) {
        band_.offset = work_.output_used;
    }
    bool deflate(std::span<const std::uint8_t> rows, png::BandEnd end) {
        const auto compressed =
            work_.deflater.compress(rows, end, work_.output.data() + work_.output_used);
        if (compressed.error) {
            band_.error = *compressed.error;
            return false;
        }
        work_.output_used += compressed.size;
        return true;
    }
    void repeats(std::uint32_t rows, std::size_t row_size, png::BandEnd end) {
        work_.output_used +=
            png::RepeatBlock::write(rows, row_size, end, work_.output.data() + work_.output_used);
    }
    void finish() {
        band_.workspace = &work_;
        band_.size = work_.output_used - band_.offset;
    }

private:
    Workspace& work_;
    Band& band_;
};

void compress_band(const ImageView& view, Band& band, png::BandEnd end, Workspace& work) {
    png::RowFilter filter(view.width());
    if (band.first_row > 0) filter.set_previous(view.row(band.first_row - 1));
    const std::size_t row_size = filter.filtered_size();
    const std::uint32_t rows = band.end_row - band.first_row;
    const std::size_t size = row_size * rows;
    // Each cut adds at most a repeat block's fixed part and a deflate call's.
    const std::size_t bound =
        png::BandDeflater::bound(size) +
        std::size_t{rows / kMinRepeatRun + 1} * (png::RepeatBlock::bound(0, row_size) + 64);
    work.filtered.reserve(size);
    work.output.reserve(work.output_used + bound, work.output_used);

    // The Adler-32 is summed row by row while each row is still in the
    // nearest cache, rather than in a pass of its own over the band.
    BandWriter writer(work, band);
    std::uint8_t* const rows_start = work.filtered.data();
    std::uint8_t* pending = rows_start;  // rows filtered since the last cut
    std::uint32_t adler = 1;
    for (std::uint32_t y = band.first_row; y < band.end_row;) {
        const std::uint32_t run = repeats_from(view, y, band.end_row);
        for (std::uint32_t r = 0; r < run; ++r) {
            adler = png::adler32_zeros(png::adler32(adler, {&kUpType, 1}), row_size - 1);
        }
        if (run >= kMinRepeatRun) {
            const bool last = y + run == band.end_row;
            if (pending != rows_start &&
                !writer.deflate({rows_start, std::size_t(pending - rows_start)},
                                png::BandEnd::Joinable)) {
                return;
            }
            pending = rows_start;
            writer.repeats(run, row_size, last ? end : png::BandEnd::Joinable);
            y += run;
            continue;
        }
        // A short run: Up leaves all zeros, and the filter's row above stays
        // right.
        for (std::uint32_t r = 0; r < run; ++r, pending += row_size) {
            pending[0] = kUpType;
            std::memset(pending + 1, 0, row_size - 1);
        }
        y += run;
        if (y == band.end_row) break;
        const std::uint8_t* next = y + 1 < view.height() ? view.row(y + 1).data() : nullptr;
        filter.filter(view.row(y), pending, next);
        adler = png::adler32(adler, {pending, row_size});
        pending += row_size;
        ++y;
    }
    if (pending != rows_start &&
        !writer.deflate({rows_start, std::size_t(pending - rows_start)}, end)) {
        return;
    }
    band.filtered_size = size;
    band.adler = adler;
    writer.finish();
}

// Splits the rows into bands, compressed by the calling thread and up to
// threads - 1 pool threads, and joins them under one zlib header with the
// Adler-32 of the whole combined from theirs.
Result<std::vector<std::uint8_t>> encode_bands(const ImageView& view, unsigned threads) {
    const std::uint32_t rows = view.height();
    const std::uint64_t row_size = std::uint64_t{view.width()} * 3 + 1;
    const std::uint64_t band_rows = std::max<std::uint64_t>(1, kBandBytes / row_size);
    const auto count = static_cast<std::uint32_t>((rows + band_rows - 1) / band_rows);
    std::vector<Band> bands(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        bands[i].first_row = static_cast<std::uint32_t>(std::uint64_t{rows} * i / count);
        bands[i].end_row = static_cast<std::uint32_t>(std::uint64_t{rows} * (i + 1) / count);
    }

    // Each participant takes the next band until none is left. Workspaces
    // go back only after the bands are joined: they hold the output.
    std::atomic<std::uint32_t> next{0};
    std::mutex taken_mutex;
    const unsigned helpers = std::min(std::max(1u, threads), count) - 1;
    std::vector<std::unique_ptr<Workspace>> taken;
    taken.reserve(helpers + 1);  // no allocation inside the participants
    const std::function<void()> participant = [&]() noexcept {
        std::unique_ptr<Workspace> work;
        try {
            work = Workspaces::shared().take();
        } catch (const std::bad_alloc&) {
            return;  // the others take the bands; nobody left fails below
        }
        for (std::uint32_t i; (i = next.fetch_add(1)) < count;) {
            Band& band = bands[i];
            try {
                compress_band(view, band,
                              i + 1 == count ? png::BandEnd::Final : png::BandEnd::Joinable, *work);
            } catch (const std::exception& e) {
                band.error = e.what();
            }
        }
        std::lock_guard lock(taken_mutex);
        taken.push_back(std::move(work));
    };
    png_pool().run(helpers, participant);
    struct GiveBack {
        std::vector<std::unique_ptr<Workspace>>& taken;
        ~GiveBack() {
            for (auto& work : taken) Workspaces::shared().give_back(std::move(work));
        }
    } give_back{taken};

    const std::uint8_t zlib_header[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
    std::vector<std::span<const std::uint8_t>> pieces{zlib_header};
    std::size_t stream_size = 2 + 4;
    uLong adler = 1;
    for (const Band& band : bands) {
        if (band.error) return Error::encode(*band.error);
        if (!band.workspace) return Error::encode("out of memory");
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filtered_size));
        pieces.emplace_back(band.workspace->output.data() + band.offset, band.size);
        stream_size += band.size;
    }
    const std::uint8_t checksum[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                                      std::uint8_t(adler >> 8), std::uint8_t(adler)};
    pieces.push_back(checksum);

    std::vector<std::uint8_t> png;
    // Signature, IHDR, sRGB and IEND take 58 bytes; each IDAT adds 12.
    png.reserve(64 + stream_size + 12 * (stream_size / 0x7fffffff + 1));
    png::ChunkWriter writer(png);
    writer.signature();
    writer.header(view.width(), view.height());
    writer.srgb();
    writer.image_data(pieces);
    writer.end();
    return png;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const ImageView& view) {
    return encode_png(view, std::max(1u, std::thread::hardware_concurrency()));
}

Result<std::vector<std::uint8_t>> encode_png(const ImageView& view, unsigned threads) {
    const std::uint64_t pixels = std::uint64_t{view.width()} * view.height();
    if (pixels > kMaxPngPixels) return Error::too_large(view.width(), view.height());
    if (pixels == 0) return Error::encode("image has no pixels");
    return encode_bands(view, threads);
}

}  // namespace mv_core::image::png
