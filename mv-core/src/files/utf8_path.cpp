/*
 * Converts between file-system paths and UTF-8 text. path_from_utf8 and utf8_from_path go through
 * char8_t strings, and the latter answers none when the conversion throws. path_text instead
 * repairs what it cannot convert, and the path's native character type picks which text_of
 * overload it calls, leaving the other unused on that system.
 */
#include "mv-core/src/files/utf8_path.h"

#include <cstdint>
#include <exception>
#include <string_view>

#include "mv-core/src/text/utf8.h"

namespace mv_core::files {

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<std::string> utf8_from_path(const std::filesystem::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

[[maybe_unused]] std::string text_of(std::wstring_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = static_cast<std::uint16_t>(units[i]);
        // The bound check leaves a high surrogate at the very end unpaired. A full pair is joined:
        // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            const char32_t low = static_cast<std::uint16_t>(units[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text::append_utf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                ++i;
                continue;
            }
        }
        text::append_utf8(unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit, out);
    }
    return out;
}

[[maybe_unused]] std::string text_of(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const text::Utf8Char c = text::front_char(bytes);
        // A length of 1 marks a byte that starts no character; a U+FFFD really present in the text
        // takes three bytes and is copied unchanged.
        if (c.code == 0xFFFD && c.length == 1) {
            text::append_utf8(0xFFFD, out);
        } else {
            out.append(bytes.substr(0, c.length));
        }
        bytes.remove_prefix(c.length);
    }
    return out;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
    // UTF-16 units on Windows, bytes elsewhere.
    return text_of(std::basic_string_view<std::filesystem::path::value_type>(path.native()));
}

}  // namespace mv_core::files
