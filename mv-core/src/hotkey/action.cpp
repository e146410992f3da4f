/*
 * Looks up an action's settings key and debug name in one table, indexed by the enumerator's
 * value.
 */
#include "mv-core/src/hotkey/action.h"

namespace mv_core::hotkey {

namespace {

struct Names {
    std::string_view json;
    std::string_view debug;
};

// Rows must follow the order of HotkeyAction. A forgotten row still compiles and leaves the last
// action with empty names.
constexpr Names kNames[kHotkeyActionCount] = {
    {"region", "Region"},
    {"activeWindow", "ActiveWindow"},
    {"fullscreen", "Fullscreen"},
    {"allMonitors", "AllMonitors"},
    {"lastRegion", "LastRegion"},
    {"scrolling", "Scrolling"},
    {"text", "Text"},
    {"steps", "Steps"},
    {"gif", "Gif"},
};

}  // namespace

std::string_view hotkey_action_json_name(HotkeyAction action) {
    return kNames[hotkey_action_index(action)].json;
}

std::string_view debug_text(HotkeyAction action) {
    return kNames[hotkey_action_index(action)].debug;
}

}  // namespace mv_core::hotkey
