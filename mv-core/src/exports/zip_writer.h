#pragma once

// An in-memory ZIP archive of stored (uncompressed) entries with UTF-8
// names, all stamped with one local time. No compression, encryption, data
// descriptors, extra fields, comments or ZIP64: every size, offset and
// count must fit the classic 32- and 16-bit fields, and the writer refuses
// an entry that would not.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mv-core/src/base/result.h"

namespace mv_core::exports {

// The local time of every entry of one archive. Out-of-range fields are
// clamped when converted (see dos_date_time).
struct ZipTimestamp {
    std::uint16_t year = 1980;
    std::uint16_t month = 1;
    std::uint16_t day = 1;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

// Why an entry or an archive was refused. It has no display text: the
// exporting commands answer "error.tooLarge" for either kind.
class ZipError {
public:
    enum class Kind : std::uint8_t { InvalidName, TooLarge };

    static ZipError invalid_name(std::string name) {
        return ZipError(Kind::InvalidName, std::move(name));
    }
    static ZipError too_large() { return ZipError(Kind::TooLarge, {}); }

    Kind kind() const noexcept { return kind_; }
    // The rejected name (InvalidName only).
    const std::string& name() const noexcept { return name_; }

    friend bool operator==(const ZipError&, const ZipError&) = default;

private:
    ZipError(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

    Kind kind_;
    std::string name_;
};

struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

// The DOS date and time words of `time`: the year clamped to 1980..2107, a
// month or day of 0 raised to 1 and the other fields capped; seconds count
// in steps of two.
DosDateTime dos_date_time(const ZipTimestamp& time) noexcept;

inline constexpr std::uint64_t kZipLocalHeaderSize = 30;
inline constexpr std::uint64_t kZipCentralRecordSize = 46;
inline constexpr std::uint64_t kZipEndRecordSize = 22;

// The bytes one entry adds to an archive: its local header, name and data,
// and its central record.
constexpr std::uint64_t zip_entry_size(std::uint64_t name_bytes, std::uint64_t data_bytes) {
    return kZipLocalHeaderSize + kZipCentralRecordSize + 2 * name_bytes + data_bytes;
}

// The field limits of the classic format. Tests lower them to reach the
// refusals without gigabytes of data.
struct ZipLimits {
    std::uint64_t max_size = 0xFFFFFFFF;  // data lengths and offsets
    std::uint32_t max_entries = 0xFFFF;   // entries in one archive
};

// Builds one archive, entries in the order added. Owned by one export call
// on one thread.
class ZipWriter {
public:
    explicit ZipWriter(ZipTimestamp time, ZipLimits limits = {});

    // Makes room for an archive of `bytes` in all (the sum of
    // zip_entry_size of the entries plus kZipEndRecordSize), so that it is
    // built without copying what is already written.
    void reserve(std::uint64_t bytes);

    // Appends one entry. InvalidName for an empty name, one starting with
    // "/", holding "\" or ":", with an empty or ".." piece between slashes,
    // longer than 65,535 bytes, or equal to an earlier name with ASCII
    // letters folded to lower case. TooLarge when the data, the entry's
    // offset or the entry count would not fit. A refused entry leaves the
    // writer as it was.
    Status<ZipError> add_entry(std::string_view name, std::span<const std::uint8_t> data);
    Status<ZipError> add_entry(std::string_view name, std::string_view text);

    // The complete archive: the entries, the central directory and the end
    // record. TooLarge when the central directory's offset or size does
    // not fit. The writer is spent afterwards.
    Result<std::vector<std::uint8_t>, ZipError> finish() &&;

    std::uint32_t count() const noexcept { return count_; }

private:
    std::vector<std::uint8_t> archive_;
    std::vector<std::uint8_t> central_;
    // The names written so far, ASCII letters folded, for the duplicate check.
    std::unordered_set<std::string> names_;
    ZipTimestamp time_;
    ZipLimits limits_;
    std::uint32_t count_ = 0;
};

}  // namespace mv_core::exports
