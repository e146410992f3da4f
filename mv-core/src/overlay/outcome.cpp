/*
 * Turns a choice into readable text, printing just the field that its kind makes meaningful.
 */
#include "mv-core/src/overlay/outcome.h"

namespace mv_core::overlay {

std::string debug_text(const OverlayChoice& choice) {
    switch (choice.kind) {
        case OverlayChoice::Kind::Region:
            return "Region(" + debug_text(choice.region) + ")";
        case OverlayChoice::Kind::Window:
            return "Window(" + std::to_string(choice.window) + ")";
        case OverlayChoice::Kind::Monitor:
            return "Monitor(" + std::to_string(choice.monitor) + ")";
        case OverlayChoice::Kind::AllMonitors:
            return "AllMonitors";
        case OverlayChoice::Kind::Cancelled:
            return "Cancelled";
    }
    // Reached only if `kind` holds a value outside the enumerators; the switch has no default, so
    // compilers can warn about an unhandled one.
    return "Cancelled";
}

}  // namespace mv_core::overlay
