#include "mv-core/src/image/png_encode.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "mv-core/src/image/png_chunks.h"
#include "mv-core/src/image/png_filter.h"

namespace mv_core::image {
namespace {

// Below this many pixels one thread is quicker than starting others.
constexpr std::uint64_t kParallelMinimumPixels = 512 * 1024;
// Bands shorter than this compress worse for little gain.
constexpr std::uint32_t kMinBandRows = 16;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};

// The whole image as one zlib stream from libdeflate at its fastest level,
// which beats zlib at both speed and size but cannot be cut into bands.
Result<std::vector<std::uint8_t>> compress_whole(const ImageView& view) {
    png::RowFilter filter(view.width());
    const std::size_t row_size = filter.filtered_size();
    std::vector<std::uint8_t> filtered(row_size * view.height());
    for (std::uint32_t y = 0; y < view.height(); ++y) {
        filter.filter(view.row(y), filtered.data() + y * row_size);
    }
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(1));
    if (!compressor) return Error::encode("out of memory");
    std::vector<std::uint8_t> stream(
        libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t size = libdeflate_zlib_compress(compressor.get(), filtered.data(),
                                                      filtered.size(), stream.data(), stream.size());
    if (size == 0) return Error::encode("compressed data exceeds its bound");
    stream.resize(size);
    return stream;
}

// One band of rows as raw deflate data that ends on a byte boundary (a sync
// flush), or with the final block for the last band, so that the bands
// joined in order form one stream.
struct Band {
    std::uint32_t first_row = 0;
    std::uint32_t end_row = 0;
    bool last = false;
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1;
    std::uint64_t filtered_size = 0;
    std::optional<std::string> error;
};

std::string zlib_error(const z_stream& stream, int code) {
    return stream.msg ? stream.msg : "zlib error " + std::to_string(code);
}

// Runs `flush` until deflate has taken all input and, for a flush, written
// everything out, growing the output as needed.
bool deflate_all(z_stream& zs, std::vector<std::uint8_t>& out, int flush, Band& band) {
    for (;;) {
        if (out.size() - zs.total_out < 64 * 1024) out.resize(out.size() * 2 + 64 * 1024);
        zs.next_out = out.data() + zs.total_out;
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - zs.total_out, 1u << 30));
        const int code = deflate(&zs, flush);
        if (code == Z_STREAM_END) return true;
        if (code != Z_OK && code != Z_BUF_ERROR) {
            band.error = zlib_error(zs, code);
            return false;
        }
        if (flush != Z_FINISH && zs.avail_in == 0 && (flush == Z_NO_FLUSH || zs.avail_out != 0)) {
            return true;
        }
    }
}

void compress_band(const ImageView& view, Band& band) noexcept {
    try {
        png::RowFilter filter(view.width());
        if (band.first_row > 0) filter.set_previous(view.row(band.first_row - 1));
        std::vector<std::uint8_t> row(filter.filtered_size());

        z_stream zs{};
        int code = deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (code != Z_OK) {
            band.error = zlib_error(zs, code);
            return;
        }
        std::vector<std::uint8_t>& out = band.deflated;
        out.resize(row.size() * (band.end_row - band.first_row) / 4 + 1024);
        bool ok = true;
        for (std::uint32_t y = band.first_row; ok && y < band.end_row; ++y) {
            filter.filter(view.row(y), row.data());
            band.adler = libdeflate_adler32(band.adler, row.data(), row.size());
            zs.next_in = row.data();
            zs.avail_in = static_cast<uInt>(row.size());
            ok = deflate_all(zs, out, Z_NO_FLUSH, band);
        }
        ok = ok && deflate_all(zs, out, band.last ? Z_FINISH : Z_SYNC_FLUSH, band);
        out.resize(zs.total_out);
        band.filtered_size = zs.total_in;
        deflateEnd(&zs);
    } catch (const std::exception& e) {
        band.error = e.what();
    }
}

// Bands compressed side by side, joined under one zlib header with the
// Adler-32 of the whole combined from theirs.
Result<std::vector<std::vector<std::uint8_t>>> compress_bands(const ImageView& view,
                                                              unsigned threads) {
    const std::uint32_t rows = view.height();
    const std::uint32_t count = std::max(1u, std::min(threads, rows / kMinBandRows));
    std::vector<Band> bands(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        bands[i].first_row = static_cast<std::uint32_t>(std::uint64_t{rows} * i / count);
        bands[i].end_row = static_cast<std::uint32_t>(std::uint64_t{rows} * (i + 1) / count);
        bands[i].last = i + 1 == count;
    }
    {
        std::vector<std::jthread> workers;
        workers.reserve(count);
        for (std::uint32_t i = 1; i < count; ++i) {
            try {
                workers.emplace_back(compress_band, std::cref(view), std::ref(bands[i]));
            } catch (const std::system_error&) {
                compress_band(view, bands[i]);  // no thread to be had: do it here
            }
        }
        compress_band(view, bands[0]);
    }  // joined

    std::vector<std::vector<std::uint8_t>> pieces;
    pieces.push_back({0x78, 0x01});  // deflate, 32 KiB window, fastest
    uLong adler = 1;
    for (Band& band : bands) {
        if (band.error) return Error::encode(*band.error);
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filtered_size));
        pieces.push_back(std::move(band.deflated));
    }
    pieces.push_back({std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                      std::uint8_t(adler >> 8), std::uint8_t(adler)});
    return pieces;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const ImageView& view) {
    return encode_png(view, std::max(1u, std::thread::hardware_concurrency()));
}

Result<std::vector<std::uint8_t>> encode_png(const ImageView& view, unsigned threads) {
    const std::uint64_t pixels = std::uint64_t{view.width()} * view.height();
    if (pixels > kMaxPngPixels) return Error::too_large(view.width(), view.height());
    if (pixels == 0) return Error::encode("image has no pixels");

    std::vector<std::vector<std::uint8_t>> pieces;
    if (threads <= 1 || pixels < kParallelMinimumPixels) {
        auto stream = compress_whole(view);
        if (!stream) return std::move(stream).error();
        pieces.push_back(std::move(*stream));
    } else {
        auto bands = compress_bands(view, threads);
        if (!bands) return std::move(bands).error();
        pieces = std::move(*bands);
    }

    std::size_t stream_size = 0;
    std::vector<std::span<const std::uint8_t>> spans;
    for (const auto& piece : pieces) {
        stream_size += piece.size();
        spans.emplace_back(piece);
    }
    std::vector<std::uint8_t> png;
    // Signature, IHDR, sRGB and IEND take 58 bytes; each IDAT adds 12.
    png.reserve(64 + stream_size + 12 * (stream_size / 0x7fffffff + 1));
    png::ChunkWriter writer(png);
    writer.signature();
    writer.header(view.width(), view.height());
    writer.srgb();
    writer.image_data(spans);
    writer.end();
    return png;
}

}  // namespace mv_core::image
