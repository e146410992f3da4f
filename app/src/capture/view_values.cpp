#include "app/src/capture/view_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/text/utf8.h"

namespace mirvane_lib::capture {
namespace {

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

[[maybe_unused]] std::string utf16_to_utf8(std::wstring_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = static_cast<std::uint16_t>(units[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            const char32_t low = static_cast<std::uint16_t>(units[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
    }
    return out;
}

[[maybe_unused]] std::string utf8_checked(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const mv_core::Utf8Char c = mv_core::front_char(text);
        if (c.code == 0xFFFD && c.length == 1) {
            append_utf8(out, 0xFFFD);
        } else {
            out.append(text.substr(0, c.length));
        }
        text.remove_prefix(c.length);
    }
    return out;
}

}  // namespace

mv_core::json::OrderedTree float_json(float value) {
    if (!std::isfinite(value)) return nullptr;
    // The float's shortest digits, read as the double nearest to them: the
    // JSON writer then prints those digits rather than the float's exact
    // binary value widened to a double.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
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
#ifdef _WIN32
    return utf16_to_utf8(std::wstring_view(path.native()));
#else
    return utf8_checked(path.native());
#endif
}

std::optional<std::string> final_name(std::string_view path_text) {
    std::string_view rest = path_text.substr(mv_core::windows_path::root_length(path_text));
    std::string_view last;
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !mv_core::windows_path::is_separator(rest[end])) ++end;
        const std::string_view component = rest.substr(0, end);
        if (!component.empty() && component != ".") last = component;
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
