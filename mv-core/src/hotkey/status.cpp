/*
 * Renders a HotkeyStatus as the name of its kind, with the quoted message in parentheses for the
 * two kinds that carry one.
 */
#include "mv-core/src/hotkey/status.h"

#include "mv-core/src/base/debug_text.h"

namespace mv_core::hotkey {

std::string debug_text(const HotkeyStatus& status) {
    switch (status.kind()) {
        case HotkeyStatus::Kind::Registered:
            return "Registered";
        case HotkeyStatus::Kind::Disabled:
            return "Disabled";
        case HotkeyStatus::Kind::InUse:
            return "InUse";
        case HotkeyStatus::Kind::Invalid:
            return "Invalid(" + debug_quoted(status.text()) + ")";
        case HotkeyStatus::Kind::Failed:
            return "Failed(" + debug_quoted(status.text()) + ")";
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end.
    return {};
}

}  // namespace mv_core::hotkey
