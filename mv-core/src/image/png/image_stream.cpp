/*
 * Checks PNG image data against one rule and reports which way it fails. libdeflate inflates the
 * whole stream in one call, and zlib reads the data again only when libdeflate refuses it without
 * saying whether it was cut short. That second reading goes piece by piece through a scratch
 * buffer and counts the bytes against the expected scanline size; the yes-or-no query for zlib
 * uses it too. The last two functions join split data and wrap raw bytes as a zlib stream without
 * compressing them.
 */
#include "mv-core/src/image/png/image_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace mv_core::image::png {
namespace {

constexpr uInt kScratchBytes = 64 * 1024;
// A stored block gives its length in 16 bits, so this is the most one can carry.
constexpr std::size_t kStoredBlockBytes = 65535;

Error stream_too_short() { return Error::decode("IDAT stream too short"); }
Error stream_error() { return Error::decode("IDAT stream error"); }

// Frees what inflateInit allocated inside the stream, not the z_stream itself, which stays a local
// of its user.
struct InflateEnd {
    void operator()(z_stream* stream) const noexcept { inflateEnd(stream); }
};

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const noexcept { libdeflate_free_decompressor(d); }
};

// Hands the pieces to zlib in turn, in slices its 32-bit counts can hold.
class Feed {
public:
    explicit Feed(std::span<const std::span<const std::uint8_t>> pieces) : pieces_(pieces) {}

    void refill(z_stream& stream) {
        if (stream.avail_in != 0) return;
        while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size()) ++piece_, offset_ = 0;
        // With avail_in left at 0, inflate soon makes no progress and returns Z_BUF_ERROR, which
        // ends the caller's loop.
        if (piece_ == pieces_.size()) return;
        const std::size_t take = std::min<std::size_t>(pieces_[piece_].size() - offset_,
                                                       std::numeric_limits<uInt>::max());
        stream.next_in = const_cast<Bytef*>(pieces_[piece_].data() + offset_);  // only read
        stream.avail_in = static_cast<uInt>(take);
        // Counts bytes handed to zlib, not bytes it has consumed; input_left therefore looks at
        // avail_in before the pieces.
        offset_ += take;
    }

    bool input_left(const z_stream& stream) const {
        if (stream.avail_in != 0) return true;
        for (std::size_t i = piece_; i < pieces_.size(); ++i) {
            // Empty pieces do not count as input, so empty ones after the stream's end are no
            // fault.
            if (pieces_[i].size() > (i == piece_ ? offset_ : 0)) return true;
        }
        return false;
    }

private:
    std::span<const std::span<const std::uint8_t>> pieces_;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

// zlib's reading of the stream: nothing when it ends where the scanlines
// do, else the error of the rule for what it met first.
std::optional<Error> zlib_verdict(std::span<const std::span<const std::uint8_t>> pieces,
                                  std::uint64_t scanline_bytes) {
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own, and
    // the input fields.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return Error::decode("out of memory");
    const std::unique_ptr<z_stream, InflateEnd> end(&stream);
    const auto scratch = std::make_unique_for_overwrite<Bytef[]>(kScratchBytes);
    Feed feed(pieces);
    std::uint64_t inflated = 0;
    for (;;) {
        feed.refill(stream);
        stream.next_out = scratch.get();
        stream.avail_out = kScratchBytes;
        const int code = inflate(&stream, Z_NO_FLUSH);
        inflated += kScratchBytes - stream.avail_out;
        // Tested before the return code, so a stream with one byte too many fails even if it ends
        // properly, and an overlong one is dropped within one scratch buffer of the limit.
        if (inflated > scanline_bytes) return stream_error();
        switch (code) {
            case Z_OK:
                break;
            case Z_STREAM_END:
                if (inflated < scanline_bytes) return stream_too_short();
                if (feed.input_left(stream)) return stream_error();
                return std::nullopt;
            case Z_BUF_ERROR:  // no progress: it needs input that is not there
                if (!feed.input_left(stream)) return stream_too_short();
                return stream_error();
            // Also reached when the stream asks for a preset dictionary.
            default:
                return stream_error();
        }
    }
}

void put_u16_le(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::optional<Error> inflate_image_stream(std::span<const std::uint8_t> stream,
                                          std::uint8_t* scanlines, std::size_t scanline_bytes) {
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return Error::decode("out of memory");
    // Without an out-size argument anything but exactly `scanline_bytes`
    // bytes is a failure, and the Adler-32 is checked.
    std::size_t used = 0;
    switch (libdeflate_zlib_decompress_ex(inflater.get(), stream.data(), stream.size(), scanlines,
                                          scanline_bytes, &used, nullptr)) {
        case LIBDEFLATE_SUCCESS:
            // libdeflate stops at the end of the zlib stream and accepts bytes after it, so they
            // are caught here.
            if (used != stream.size()) return stream_error();
            return std::nullopt;
        case LIBDEFLATE_SHORT_OUTPUT:
            return stream_too_short();
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return stream_error();
        default: {
            // Corrupt, or cut short: libdeflate does not say which; zlib,
            // reading up to the fault, does. What zlib takes but libdeflate
            // refuses is corrupt too.
            const std::span<const std::uint8_t> pieces[] = {stream};
            const auto fault = zlib_verdict(pieces, scanline_bytes);
            return fault ? *fault : stream_error();
        }
    }
}

bool zlib_reads_image_stream(std::span<const std::span<const std::uint8_t>> pieces,
                             std::uint64_t scanline_bytes) {
    // Running out of memory in zlib counts as a no as well.
    return !zlib_verdict(pieces, scanline_bytes);
}

std::vector<std::uint8_t> joined(std::span<const std::span<const std::uint8_t>> pieces) {
    std::size_t size = 0;
    for (const auto& piece : pieces) size += piece.size();
    std::vector<std::uint8_t> out;
    out.reserve(size);
    for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

std::vector<std::uint8_t> stored_zlib_stream(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    // Each block adds 5 bytes (flag byte, length, complement); the other 6 are the 2-byte header
    // and the Adler-32. For 70000 bytes that is two blocks, of 65535 and 4465.
    out.reserve(data.size() + 5 * (data.size() / kStoredBlockBytes + 1) + 6);
    // Deflate with a 32 KiB window; the pair read as a big-endian number, 30721, must be a
    // multiple of 31.
    out.insert(out.end(), {0x78, 0x01});
    std::size_t at = 0;
    // The body runs once even for empty data, since the stream needs a final block.
    do {
        const std::size_t size = std::min(kStoredBlockBytes, data.size() - at);
        out.push_back(at + size == data.size() ? 1 : 0);  // final block, stored
        put_u16_le(out, size);
        // The length's one's complement, which inflaters check: 300 is 0x012C, then 0xFED3.
        put_u16_le(out, ~size & 0xFFFF);
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < data.size());
    const std::uint32_t adler = libdeflate_adler32(1, data.data(), data.size());
    // Most significant byte first, unlike the block lengths.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
    return out;
}

}  // namespace mv_core::image::png
