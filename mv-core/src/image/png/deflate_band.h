#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace mv_core::image::png {

// How a band's raw deflate data ends.
enum class BandEnd : std::uint8_t {
    // Non-final blocks, then an empty stored block at a byte boundary with
    // the history reset (a full flush): the next band's data follows as it
    // is, so bands in order form one deflate stream.
    Joinable,
    Final,  // the final block of the stream
};

// Compresses bands of filtered rows with ISA-L's igzip at one fixed level;
// each band is compressed on its own, without the history of the others.
// Reused band after band by one thread at a time; not copyable.
class BandDeflater {
public:
    BandDeflater();
    ~BandDeflater();
    BandDeflater(const BandDeflater&) = delete;
    BandDeflater& operator=(const BandDeflater&) = delete;

    // The most bytes compress() writes for `size` bytes of input: they are
    // stored blocks when compressing would give more.
    static std::size_t bound(std::size_t size) noexcept;

    // Writes the deflate data of `data` (at most 4 GiB - 1) to `out`, which
    // has room for bound(data.size()) bytes; the number written, or an
    // error text.
    struct Compressed {
        std::size_t size = 0;
        std::optional<std::string> error;
    };
    Compressed compress(std::span<const std::uint8_t> data, BandEnd end, std::uint8_t* out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The Adler-32 of `data` continued from `adler` (1 to start), by libdeflate.
std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> data) noexcept;

// The same for `count` zero bytes, without reading any.
std::uint32_t adler32_zeros(std::uint32_t adler, std::uint64_t count) noexcept;

}  // namespace mv_core::image::png
