/*
 * Turns C++ values into the texts and JSON values that the pages' views use. The saved-path view
 * chains two of the functions: the path becomes UTF-8 first, and the name is then cut from that
 * same text.
 */
#include "app/src/capture/view_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/text/utf8.h"

namespace mirvane_lib::capture {

mv_core::json::OrderedTree float_json(float value) {
    // JSON has no number for NaN or infinity.
    if (!std::isfinite(value)) return nullptr;
    // The float's shortest digits, read as the double nearest to them: the
    // JSON writer then prints those digits rather than the float's exact
    // binary value widened to a double.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // For 0.1f the buffer holds "0.1" and the result is the double 0.1, where plain widening would
    // print as 0.10000000149011612.
    double widened = value;
    std::from_chars(buffer, written.ptr, widened);
    return widened;
}

std::string local_time_text(const mv_core::LocalTime& time) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.year},
                  unsigned{time.month}, unsigned{time.day}, unsigned{time.hour},
                  unsigned{time.minute}, unsigned{time.second});
    return buffer;
}

std::string path_display_text(const std::filesystem::path& path) {
    return mv_core::files::path_text(path);
}

std::optional<std::string> final_name(std::string_view path_text) {
    // A text that is only a root leaves nothing here, so the loop does not run and no name is
    // answered.
    std::string_view rest = path_text.substr(mv_core::files::root_length(path_text));
    std::string_view last;
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !mv_core::files::is_separator(rest[end])) ++end;
        const std::string_view component = rest.substr(0, end);
        // For `a\b\.\` the components are a, b and ".", and `last` stays b. Doubled separators
        // give empty components, which are skipped too.
        if (!component.empty() && component != ".") last = component;
        // The separator goes with its component; at the end of the text there is none, and
        // removing end + 1 would pass the end.
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
    }
    if (last.empty() || last == "..") return std::nullopt;
    return std::string(last);
}

SavedPathView saved_path_view(const std::optional<std::filesystem::path>& path) {
    if (!path) return {};
    SavedPathView view;
    view.path = path_display_text(*path);
    view.name = final_name(*view.path);
    return view;
}

mv_core::json::OrderedTree optional_text_json(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return *text;
}

}  // namespace mirvane_lib::capture
