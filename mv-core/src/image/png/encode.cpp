#include "mv-core/src/image/png/encode.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "mv-core/src/image/png/chunks.h"
#include "mv-core/src/image/png/deflate_join.h"
#include "mv-core/src/image/png/filter.h"

namespace mv_core::image {
namespace {

// Below this many pixels one thread is quicker than starting others.
constexpr std::uint64_t kParallelMinimumPixels = 512 * 1024;
// Bands shorter than this compress worse for little gain.
constexpr std::uint32_t kMinBandRows = 16;
// Filtered bytes per band at most. Each thread reuses one working buffer
// of this size for its bands: fresh pages for tens of megabytes per image
// cost more than the filtering.
constexpr std::uint64_t kMaxBandBytes = 2 << 20;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};

// A buffer whose bytes are not zeroed first: the filters and the compressor
// write them all, and zeroing tens of megabytes costs as much as filtering.
struct Buffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    explicit Buffer(std::size_t n)
        : bytes(std::make_unique_for_overwrite<std::uint8_t[]>(n)), size(n) {}
    std::span<const std::uint8_t> first(std::size_t n) const { return {bytes.get(), n}; }
};

// Rows [first_row, end_row) filtered and deflated at libdeflate's fastest
// level. Every band but the last is made joinable (non-final, ending on a
// byte boundary), so the bands in order form one deflate stream.
struct Band {
    std::uint32_t first_row = 0;
    std::uint32_t end_row = 0;
    bool last = false;
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1;
    std::uint64_t filtered_size = 0;
    std::optional<std::string> error;
};

// The working memory of one thread, sized for its largest band.
class BandWorker {
public:
    explicit BandWorker(const ImageView& view) : view_(view) {}

    void compress(Band& band) noexcept {
        try {
            run(band);
        } catch (const std::exception& e) {
            band.error = e.what();
        }
    }

private:
    void run(Band& band) {
        png::RowFilter filter(view_.width());
        if (band.first_row > 0) filter.set_previous(view_.row(band.first_row - 1));
        const std::size_t row_size = filter.filtered_size();
        const std::size_t size = row_size * (band.end_row - band.first_row);
        band.filtered_size = size;
        if (!compressor_) compressor_.reset(libdeflate_alloc_compressor(1));
        if (!compressor_) {
            band.error = "out of memory";
            return;
        }
        // Five spare bytes for the sync marker of make_joinable.
        const std::size_t bound = libdeflate_deflate_compress_bound(compressor_.get(), size);
        if (!filtered_ || filtered_->size < size) filtered_.emplace(size);
        if (!deflated_ || deflated_->size < bound + 5) deflated_.emplace(bound + 5);

        std::uint8_t* rows = filtered_->bytes.get();
        for (std::uint32_t y = band.first_row; y < band.end_row; ++y) {
            filter.filter(view_.row(y), rows + (y - band.first_row) * row_size);
        }
        band.adler = libdeflate_adler32(1, rows, size);
        std::uint8_t* out = deflated_->bytes.get();
        std::size_t written =
            libdeflate_deflate_compress(compressor_.get(), rows, size, out, bound);
        if (written == 0) {
            band.error = "compressed data exceeds its bound";
            return;
        }
        if (!band.last) {
            const png::JoinResult joined = png::make_joinable(out, written);
            if (joined.error) {
                band.error = *joined.error;
                return;
            }
            written = joined.size;
        }
        band.deflated.assign(out, out + written);
    }

    const ImageView& view_;
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor_;
    std::optional<Buffer> filtered_;
    std::optional<Buffer> deflated_;
};

// Splits the rows into bands compressed side by side (the calling thread
// takes the first) and joins them under one zlib header, with the Adler-32
// of the whole combined from theirs.
Result<std::vector<std::uint8_t>> encode_bands(const ImageView& view, unsigned threads) {
    const std::uint32_t rows = view.height();
    const std::uint64_t filtered = (std::uint64_t{view.width()} * 3 + 1) * rows;
    // A whole number of bands per thread, so that all finish together.
    const std::uint64_t per_round = std::uint64_t{threads} * kMaxBandBytes;
    const std::uint64_t wanted = threads * ((filtered + per_round - 1) / per_round);
    const auto count = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(wanted, rows / kMinBandRows)));
    std::vector<Band> bands(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        bands[i].first_row = static_cast<std::uint32_t>(std::uint64_t{rows} * i / count);
        bands[i].end_row = static_cast<std::uint32_t>(std::uint64_t{rows} * (i + 1) / count);
        bands[i].last = i + 1 == count;
    }
    // Each thread, this one included, takes the next band until none is left.
    std::atomic<std::uint32_t> next{0};
    auto work = [&]() noexcept {
        BandWorker worker(view);
        for (std::uint32_t i; (i = next.fetch_add(1)) < count;) worker.compress(bands[i]);
    };
    {
        std::vector<std::jthread> workers;
        const unsigned helpers = std::min(threads, count) - 1;
        workers.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads: the others take the bands
            }
        }
        work();
    }  // joined

    const std::uint8_t zlib_header[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
    std::vector<std::span<const std::uint8_t>> pieces{zlib_header};
    std::size_t stream_size = 2 + 4;
    uLong adler = 1;
    for (const Band& band : bands) {
        if (band.error) return Error::encode(*band.error);
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filtered_size));
        pieces.push_back(band.deflated);
        stream_size += band.deflated.size();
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

    // One band for small images, where starting threads costs more.
    return encode_bands(view, pixels < kParallelMinimumPixels ? 1 : std::max(1u, threads));
}

}  // namespace mv_core::image
