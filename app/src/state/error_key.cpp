/*
 * Maps core and history errors to the locale keys that pages show. The mappings depend on the
 * error's kind alone or on nothing at all, and several kinds share a key, so a key cannot be
 * traced back to one kind.
 */
#include "app/src/state/error_key.h"

namespace mirvane_lib::state {

std::string error_key(mv_core::Error error) {
    using mv_core::ErrorKind;
    switch (error.kind()) {
        case ErrorKind::InvalidImage:
            return "error.invalidImage";
        case ErrorKind::EmptySelection:
            return "error.emptySelection";
        case ErrorKind::TooLarge:
            return "error.tooLarge";
        case ErrorKind::Encode:
            return "error.encode";
        case ErrorKind::Decode:
            return "error.invalidImage";
        case ErrorKind::Capture:
            return "error.capture";
        case ErrorKind::WindowGone:
            return "error.windowGone";
        case ErrorKind::Clipboard:
            return "error.clipboard";
        case ErrorKind::Save:
            return "error.save";
        case ErrorKind::InvalidHotkey:
            return "error.hotkey";
        case ErrorKind::Config:
            return "error.config";
        case ErrorKind::Io:
            return "error.save";
        case ErrorKind::Other:
            return "error.unknown";
    }
    // The switch has no default, which lets a compiler warn when a new kind lacks a case. This
    // line answers for a value that matches none.
    return "error.unknown";
}

std::string io_error_save_key(mv_core::IoError) { return "error.save"; }

std::string too_large_key(std::string) { return "error.tooLarge"; }

std::string history_error_key(const mv_history::store::HistoryError& error) {
    using mv_history::store::HistoryErrorKind;
    switch (error.kind()) {
        // Also covers a stored path refused by with_history_lookup, which reports it as not found,
        // so a page cannot tell the two apart.
        case HistoryErrorKind::NotFound:
            return "error.unknown";
        case HistoryErrorKind::TooLarge:
            return "error.tooLarge";
        default:
            return "error.history";
    }
}

}  // namespace mirvane_lib::state
