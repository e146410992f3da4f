/*
 * Converts a four-byte-per-pixel image to packed RGB and deflates it in bands. Each band is filled
 * row by row, handed to zlib and then reused, so a full uncompressed RGB copy never exists. A last
 * call with no input and Z_FINISH flushes what zlib still holds and ends the stream.
 */
#include "mv-core/src/pdf/image_stream.h"

#include <zlib.h>

#include <algorithm>
#include <span>

namespace mv_core::pdf {
namespace {

// Samples handed to zlib at a time.
constexpr std::size_t kBandBytes = 256 * 1024;
// zlib counts in 32 bits: output room is handed over in pieces of this size.
constexpr std::size_t kOutputPiece = std::size_t{1} << 30;
constexpr std::size_t kFirstOutputBytes = 64 * 1024;

// Ends the stream when it goes out of scope.
class Deflater {
public:
    Deflater() { ok_ = deflateInit2(&stream_, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&stream_);
    }
    // zlib's internal state points back to its z_stream, and a copy would also end the same stream
    // twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ok() const noexcept { return ok_; }
    z_stream& stream() noexcept { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

void append_rgb(const image::ImageView& view, std::uint32_t y, std::vector<std::uint8_t>& band) {
    const auto row = view.row(y);
    for (std::size_t x = 0; x < row.size(); x += image::kBytesPerPixel) {
        band.push_back(row[x + 2]);
        band.push_back(row[x + 1]);
        band.push_back(row[x]);
    }
}

struct Output {
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
};

// Hands all of `input` to zlib, growing `out` as it fills; with Z_FINISH
// until the stream has ended.
bool deflate_into(z_stream& stream, std::span<const std::uint8_t> input, int flush, Output& out) {
    // zlib's input pointer is not const by default, but deflate only reads through it.
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    for (;;) {
        // Doubling keeps the number of reallocations low; the first call starts from 64 KiB
        // because the buffer is empty.
        if (out.used == out.bytes.size()) {
            out.bytes.resize(std::max<std::size_t>(out.bytes.size() * 2, kFirstOutputBytes));
        }
        const std::size_t room = std::min(out.bytes.size() - out.used, kOutputPiece);
        // Set again on every pass, since the resize may have moved the buffer.
        stream.next_out = out.bytes.data() + out.used;
        stream.avail_out = static_cast<uInt>(room);
        const int status = deflate(&stream, flush);
        out.used += room - stream.avail_out;
        if (status == Z_STREAM_END) return true;
        // Z_BUF_ERROR only means no progress was possible this time; the next pass can offer more
        // room.
        if (status != Z_OK && status != Z_BUF_ERROR) return false;
        // Consumed input is enough here: output still pending inside zlib comes out in later
        // calls.
        if (flush == Z_NO_FLUSH && stream.avail_in == 0) return true;
    }
}

}  // namespace

Result<ImageStream> compress_image(const image::ImageView& view) {
    Deflater deflater;
    if (!deflater.ok()) return Error::other("pdf: compression failed to start");

    // A 1920-pixel row takes 5760 bytes, so a band holds 45 rows. The lower limits of 1 prevent a
    // division by zero for an empty width and still let a row longer than a band through.
    const std::size_t row_bytes = std::max<std::size_t>(std::size_t{view.width()} * 3, 1);
    const std::size_t band_rows = std::max<std::size_t>(kBandBytes / row_bytes, 1);
    std::vector<std::uint8_t> band;
    band.reserve(band_rows * row_bytes);
    Output out;
    for (std::uint32_t y = 0; y < view.height();) {
        band.clear();
        for (std::size_t n = 0; n < band_rows && y < view.height(); ++n, ++y) {
            append_rgb(view, y, band);
        }
        if (!deflate_into(deflater.stream(), band, Z_NO_FLUSH, out)) {
            return Error::other("pdf: compression failed");
        }
    }
    if (!deflate_into(deflater.stream(), {}, Z_FINISH, out)) {
        return Error::other("pdf: compression failed");
    }
    // Cuts off the unused tail left by doubling, so the vector's size is the exact stream length.
    out.bytes.resize(out.used);
    out.bytes.shrink_to_fit();
    return ImageStream{view.width(), view.height(), std::move(out.bytes)};
}

}  // namespace mv_core::pdf
