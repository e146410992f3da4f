/*
 * Builds a ZIP archive in memory in two buffers that grow together: archive_ takes each entry's
 * local header, name and data, central_ the matching directory record. add_entry makes all its
 * checks before the first byte is written, which keeps the two buffers, the name set and the count
 * in step when it refuses. finish puts central_ behind the last entry and adds the end record,
 * whose size and offset lead a reader back to the directory. Sizes stay 64-bit until they have
 * passed the limits and are narrowed only then.
 */
#include "mv-core/src/exports/zip_writer.h"

#include <zlib.h>

#include <algorithm>

#include "mv-core/src/text/ascii.h"

namespace mv_core::exports {
namespace {

// Written low byte first, this becomes 50 4B 03 04, the "PK" mark that begins a local header.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint16_t kVersion = 20;
// Bit 11 of the flags says that the name is UTF-8; without it a reader may take the bytes for an
// older code page.
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::size_t kMaxNameBytes = 0xFFFF;

// ZIP fields are little-endian. Shifting the bytes out gives the same order on every machine:
// 0x0800 is written as 00 08.
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Names that unpack inside the target folder and only there: relative, no
// drive or stream syntax, no empty or parent pieces.
bool is_safe_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '/') return false;
    if (name.find_first_of("\\:") != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view piece = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // "a//b" fails at its empty second piece, and "images/" at the empty piece after the last
        // slash, so folder entries are refused too.
        if (piece.empty() || piece == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// The CRC-32 of ZIP (reflected 0xEDB88320, complemented), in pieces that
// fit zlib's 32-bit length.
std::uint32_t crc_of(std::span<const std::uint8_t> data) {
    // This call returns the starting value, which is also the result for empty data.
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!data.empty()) {
        // At most 1 GiB goes into each call, and the running value carries over: 2.5 GiB takes
        // three rounds.
        const std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
        crc = crc32(crc, data.data(), static_cast<uInt>(piece));
        data = data.subspan(piece);
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

DosDateTime dos_date_time(const ZipTimestamp& time) noexcept {
    const unsigned year = std::clamp<unsigned>(time.year, 1980, 2107);
    const unsigned month = time.month == 0 ? 1 : std::min<unsigned>(time.month, 12);
    const unsigned day = time.day == 0 ? 1 : std::min<unsigned>(time.day, 31);
    const unsigned hour = std::min<unsigned>(time.hour, 23);
    const unsigned minute = std::min<unsigned>(time.minute, 59);
    const unsigned second = std::min<unsigned>(time.second, 59);
    // 2024-03-15 14:30:45 gives the date 44 * 512 + 3 * 32 + 15 = 22639 and the time 14 * 2048 +
    // 30 * 32 + 22 = 29654. The clamping above keeps each field within its bits, so none spills
    // into its neighbour and both sums fit 16 bits.
    return {static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day),
            static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2)};
}

ZipWriter::ZipWriter(ZipTimestamp time, ZipLimits limits) : time_(time), limits_(limits) {}

void ZipWriter::reserve(std::uint64_t bytes) {
    // A size beyond max_size is ignored, not passed on to throw; the buffer then simply grows as
    // entries arrive.
    if (bytes > archive_.capacity() && bytes <= archive_.max_size()) {
        archive_.reserve(static_cast<std::size_t>(bytes));
    }
}

Status<ZipError> ZipWriter::add_entry(std::string_view name, std::string_view text) {
    return add_entry(name, as_bytes(text));
}

Status<ZipError> ZipWriter::add_entry(std::string_view name, std::span<const std::uint8_t> data) {
    if (!is_safe_name(name)) return ZipError::invalid_name(std::string(name));
    // Folded because "A.png" and "a.png" would overwrite each other when unpacked on a file system
    // that ignores case.
    std::string folded = text::to_lower_ascii(name);
    if (names_.contains(folded)) return ZipError::invalid_name(std::string(name));

    // Taken before anything is appended, this is where the local header will begin, and the
    // directory record below repeats it.
    const std::uint64_t offset = archive_.size();
    if (data.size() > limits_.max_size || offset > limits_.max_size ||
        count_ >= limits_.max_entries) {
        return ZipError::too_large();
    }

    const std::uint32_t crc = crc_of(data);
    const DosDateTime stamp = dos_date_time(time_);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto name_length = static_cast<std::uint16_t>(name.size());

    put32(archive_, kLocalSignature);
    put16(archive_, kVersion);
    put16(archive_, kUtf8NameFlag);
    put16(archive_, kStored);
    put16(archive_, stamp.time);
    put16(archive_, stamp.date);
    put32(archive_, crc);
    // The compressed and the uncompressed size, equal because the data is stored as it is. The CRC
    // and sizes are known beforehand, so the header needs no later patching.
    put32(archive_, size);
    put32(archive_, size);
    put16(archive_, name_length);
    put16(archive_, 0);  // extra field
    put_bytes(archive_, as_bytes(name));
    put_bytes(archive_, data);

    put32(central_, kCentralSignature);
    put16(central_, kVersion);  // made by: MS-DOS attributes, version 2.0
    put16(central_, kVersion);
    put16(central_, kUtf8NameFlag);
    put16(central_, kStored);
    put16(central_, stamp.time);
    put16(central_, stamp.date);
    put32(central_, crc);
    put32(central_, size);
    put32(central_, size);
    put16(central_, name_length);
    put16(central_, 0);  // extra field
    put16(central_, 0);  // comment
    put16(central_, 0);  // disk number
    put16(central_, 0);  // internal attributes
    put32(central_, 0);  // external attributes
    put32(central_, static_cast<std::uint32_t>(offset));
    put_bytes(central_, as_bytes(name));

    ++count_;
    names_.insert(std::move(folded));
    return {};
}

Result<std::vector<std::uint8_t>, ZipError> ZipWriter::finish() && {
    // Measured before the directory is appended, the archive's length is the directory's offset.
    const std::uint64_t offset = archive_.size();
    const std::uint64_t size = central_.size();
    if (offset > limits_.max_size || size > limits_.max_size) {
        archive_ = {};
        return ZipError::too_large();
    }
    put_bytes(archive_, central_);
    // Frees the directory's buffer as soon as it has been copied.
    central_ = {};
    put32(archive_, kEndSignature);
    put16(archive_, 0);  // this disk
    put16(archive_, 0);  // disk of the central directory
    put16(archive_, static_cast<std::uint16_t>(count_));
    put16(archive_, static_cast<std::uint16_t>(count_));
    put32(archive_, static_cast<std::uint32_t>(size));
    put32(archive_, static_cast<std::uint32_t>(offset));
    put16(archive_, 0);  // comment
    // A member is not moved by a plain return, so without std::move the whole archive would be
    // copied.
    return std::move(archive_);
}

}  // namespace mv_core::exports
