#include "mv-core/src/image/png/image_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace mv_core::image::png {
namespace {

constexpr uInt kScratchBytes = 64 * 1024;

struct InflateEnd {
    void operator()(z_stream* stream) const noexcept { inflateEnd(stream); }
};

// Hands the pieces to zlib in turn, in slices its 32-bit counts can hold.
class Feed {
public:
    explicit Feed(std::span<const std::span<const std::uint8_t>> pieces) : pieces_(pieces) {}

    void refill(z_stream& stream) {
        if (stream.avail_in != 0) return;
        while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size()) ++piece_, offset_ = 0;
        if (piece_ == pieces_.size()) return;
        const std::size_t take = std::min<std::size_t>(pieces_[piece_].size() - offset_,
                                                       std::numeric_limits<uInt>::max());
        stream.next_in = const_cast<Bytef*>(pieces_[piece_].data() + offset_);  // only read
        stream.avail_in = static_cast<uInt>(take);
        offset_ += take;
    }

    bool input_left(const z_stream& stream) const {
        if (stream.avail_in != 0) return true;
        for (std::size_t i = piece_; i < pieces_.size(); ++i) {
            if (pieces_[i].size() > (i == piece_ ? offset_ : 0)) return true;
        }
        return false;
    }

private:
    std::span<const std::span<const std::uint8_t>> pieces_;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

}  // namespace

Error stream_too_short() { return Error::decode("IDAT stream too short"); }
Error stream_error() { return Error::decode("IDAT stream error"); }

std::optional<Error> check_image_stream(std::span<const std::span<const std::uint8_t>> pieces,
                                        std::uint64_t scanline_bytes) {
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
            default:
                return stream_error();
        }
    }
}

}  // namespace mv_core::image::png
