#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mv-core/src/json/source.h"
#include "mv-core/src/json/tree.h"

namespace mv_core::capture_service {

// What one capture takes. A plain value: the variant, and for Monitor the
// index of an entry of the monitor list (always 0 for the other variants).
class CaptureMode {
public:
    // In this order; reading errors list the JSON names in the same order.
    enum class Variant : std::uint8_t {
        Region,
        ActiveWindow,
        Fullscreen,
        Monitor,
        AllMonitors,
        LastRegion,
        FixedSize,
        Scrolling,
        ScrollingHorizontal,
        Text,
        Gif,
    };

    constexpr CaptureMode() = default;
    // For Monitor this is the monitor with index 0.
    constexpr explicit CaptureMode(Variant variant) : variant_(variant) {}
    static constexpr CaptureMode monitor(std::uint64_t index) {
        CaptureMode mode(Variant::Monitor);
        mode.index_ = index;
        return mode;
    }

    constexpr Variant variant() const noexcept { return variant_; }
    // The monitor index of Monitor; 0 otherwise.
    constexpr std::uint64_t index() const noexcept { return index_; }

    // {"kind":"monitor","index":1} or {"kind":"region"}: the only form written.
    json::OrderedTree serialize() const;
    // Reads a command's `mode` argument: an object with "kind" (a name, or an
    // object holding the name as its single key with null) and "index", the
    // array [name, index], or the plain name of a variant without data;
    // index is required for Monitor and otherwise null or absent.
    static json::Read<CaptureMode> deserialize_arg(json::Source& source);

    friend constexpr bool operator==(const CaptureMode&, const CaptureMode&) = default;

private:
    Variant variant_ = Variant::Region;
    std::uint64_t index_ = 0;
};

// "region", "activeWindow" ... as in JSON.
std::string_view capture_mode_json_name(CaptureMode::Variant variant);
// The variant of a JSON name (compared with case); any other name fails with
// the unknown-variant error listing the eleven names.
json::Read<CaptureMode::Variant> capture_mode_variant(std::string_view name);

// Region, Monitor(2) ...
std::string debug_text(const CaptureMode& mode);

}  // namespace mv_core::capture_service
