#pragma once

// Carries the rows that can still be read from a kept damaged database into
// the fresh one that replaces it, so that the user's captures stay listed.

#include <cstdint>
#include <filesystem>

#include "mv-history/src/sqlite/connection.h"

namespace mv_history::store {

// The number of capture rows carried over; 0 when the kept file cannot be
// read at all. Collections, their members and the records of unfinished
// adds come along where they can be read. The kept file is only read.
std::uint64_t carry_over_rows(sqlite::Connection& fresh, const std::filesystem::path& kept);

}  // namespace mv_history::store
