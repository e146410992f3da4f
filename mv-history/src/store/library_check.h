#pragma once

// What opening finds in `library.db` before it writes anything, so that a
// file that cannot be used is kept exactly as it was found.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "mv-history/src/store/history_error.h"

namespace mv_history::store {

enum class LibraryFinding : std::uint8_t {
    Missing,  // no file yet
    Blank,    // no bytes, or a database without any table
    Sound,    // a library of ours
    Damaged,  // not a database, a broken header, cut short, or corrupt
    Foreign,  // a sound database, but not a library this program reads
};

struct LibraryCheck {
    LibraryFinding finding = LibraryFinding::Missing;
    bool has_rows = false;  // a Sound library holds captures
};

// True when the 100-byte header of a database file (`size` bytes long) is
// one SQLite reads: its magic, page size, versions, payload fractions,
// schema format and text encoding, and a page count the file holds unless a
// write-ahead log may hold the rest.
bool is_sound_header(std::string_view header, std::uint64_t size, bool has_log);

// Looks at `database` with reads only. Failures that say nothing about the
// file itself (a lock held elsewhere past the busy timeout, a failing disk)
// come back as the error, and the file must then be left alone.
HistoryResult<LibraryCheck> check_library(const std::filesystem::path& database);

}  // namespace mv_history::store
