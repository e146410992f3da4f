#pragma once

#include <string>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"
#include "mv-history/src/store/history_error.h"

namespace mirvane_lib::state {

// The locale key the pages show for a core error; the error itself is
// dropped (its text goes to the log, where the caller wants it).
std::string error_key(mv_core::Error error);
// A failed file operation of a command: "error.save".
std::string io_error_save_key(mv_core::IoError error);
// An export that failed with a message only: "error.tooLarge".
std::string too_large_key(std::string message);
// A failed history operation: "error.unknown" for a missing row,
// "error.tooLarge", else "error.history".
std::string history_error_key(const mv_history::store::HistoryError& error);

}  // namespace mirvane_lib::state
