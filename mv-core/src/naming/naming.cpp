/*
 * Builds Windows file names from a pattern and finds a free path with a wanted extension.
 * render_pattern fills tokens through token_value and passes the result to sanitize_file_name,
 * which replaces forbidden characters, trims the ends, steers clear of device names and limits the
 * length. ensure_extension works on whole paths instead, trying numbered names against an
 * existence test. Names are handled as UTF-8, and decode_utf8 keeps trims and cuts on character
 * boundaries.
 */
#include "mv-core/src/naming/naming.h"

#include <array>
#include <cstdio>

#include "mv-core/src/files/file_system.h"
#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/text/ascii.h"
#include "mv-core/src/text/upper_case.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::naming {
namespace {

constexpr std::size_t kMaxNameCharacters = 150;
constexpr int kMaxNumberedNames = 9999;
constexpr std::string_view kFallbackName = "Screenshot";

// One code point read from UTF-8; a stray byte counts as one character.
struct CodePoint {
    char32_t code;
    std::size_t length;
};

// Needs `at` inside the text. A malformed or cut-off sequence gives U+FFFD with length 1, so
// callers always advance. A genuine U+FFFD in the text has length 3, which is how app_name tells
// the two apart.
CodePoint decode_utf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0x80) {
        return {0xFFFD, 1};
    }
    // Leads from 0xF8 up fell into the three-byte branch above and are turned away here. The
    // length test must come before the loop, which reads up to at + length - 1.
    if (lead >= 0xF8 || at + length > text.size()) return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return {code, length};
}

bool is_forbidden(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, count as
    // control characters and turn every non-ASCII letter into underscores.
    return static_cast<unsigned char>(c) < 0x20 ||
           std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos;
}

// CON, NUL, COM1, LPT¹ … open devices instead of files, with any extension,
// and Windows drops spaces before the extension: "CON .txt" is CON too.
bool is_device_name(std::string_view name) {
    // Only the part before the first dot counts: "con.tar.gz" is tested as "CON".
    std::string upper = text::to_upper_ascii(name.substr(0, name.find('.')));
    while (!upper.empty() && upper.back() == ' ') upper.pop_back();
    static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                                 "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : kDevices) {
        if (upper == device) return true;
    }
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    // One digit or one superscript makes a device, so "COM1" matches while "COM10" leaves "10" and
    // does not. The superscripts take two bytes each in UTF-8 and are therefore compared as
    // strings.
    const std::string_view number = std::string_view(upper).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00B9" ||
           number == "\u00B2" || number == "\u00B3";
}

// The width is a minimum: 45 at width 3 gives "045", and a longer number is not cut.
std::string padded(unsigned value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
    return buffer;
}

// The executable's name without folder or ".exe", its first letter upper case.
std::string app_name(const std::optional<std::string>& app) {
    if (!app) return "Screen";
    std::string_view name = *app;
    if (const auto slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    if (name.ends_with(".exe") || name.ends_with(".EXE")) name.remove_suffix(4);
    // Reached for a path that ends in a slash or a file called just ".exe"; a missing app gives
    // "Screen" instead.
    if (name.empty()) return "App";
    const CodePoint first = decode_utf8(name, 0);
    std::string out;
    if (first.code == 0xFFFD && first.length == 1) {
        out += name[0];
    } else {
        text::append_upper_case(first.code, out);
    }
    out.append(name.substr(first.length));
    return out;
}

// The value of a token, or none when the text is no token.
std::optional<std::string> token_value(std::string_view token, const NamingContext& context) {
    // Tokens are case-sensitive, which keeps MM (month) apart from mm (minute). Text from app and
    // mode goes in as it is and is cleaned later by sanitize_file_name.
    const LocalTime& t = context.time;
    if (token == "yyyy") return padded(t.year, 4);
    if (token == "yy") return padded(t.year % 100u, 2);
    if (token == "MM") return padded(t.month, 2);
    if (token == "dd") return padded(t.day, 2);
    if (token == "HH") return padded(t.hour, 2);
    if (token == "mm") return padded(t.minute, 2);
    if (token == "ss") return padded(t.second, 2);
    if (token == "ms") return padded(t.millisecond, 3);
    if (token == "w") return std::to_string(context.width);
    if (token == "h") return std::to_string(context.height);
    if (token == "app") return app_name(context.app);
    if (token == "mode") return context.mode;
    return std::nullopt;
}

// Counts code points, not bytes, so 150 characters may take up to 600 bytes and no sequence is
// split. decode_utf8 does not step past the end, so the resize can only shorten.
void cut_to_max_characters(std::string& name) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < name.size() && count < kMaxNameCharacters; ++count) {
        at += decode_utf8(name, at).length;
    }
    name.resize(at);
}

// Windows drops these from the end of a file name.
void strip_trailing_dots_and_spaces(std::string& name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
}

}  // namespace

// Values go to `out` and are not scanned for tokens again. A token runs from an opening brace to
// the next closing one, so "{a{MM}" holds the unknown token "a{MM" and stays as written.
std::string render_pattern(std::string_view pattern, const NamingContext& context) {
    std::string out;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const std::size_t open = pattern.find('{', pos);
        if (open == std::string_view::npos) {
            out.append(pattern.substr(pos));
            break;
        }
        out.append(pattern.substr(pos, open - pos));
        const std::size_t close = pattern.find('}', open + 1);
        // An opening brace that is not closed is ordinary text, kept with all that follows it.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(open));
            break;
        }
        const std::string_view token = pattern.substr(open + 1, close - open - 1);
        if (auto value = token_value(token, context)) {
            out += *value;
        } else {
            out.append(pattern.substr(open, close - open + 1));  // {} and {YYYY} stay
        }
        pos = close + 1;
    }
    return sanitize_file_name(out);
}

std::string sanitize_file_name(std::string_view name) {
    std::string out(name);
    // Slashes, backslashes and colons are replaced too, so the result is a single name and cannot
    // lead into another folder.
    for (char& c : out) {
        if (is_forbidden(c)) c = '_';
    }

    // Windows drops trailing spaces and dots itself; leading blanks only hide the name.
    strip_trailing_dots_and_spaces(out);
    std::size_t start = 0;
    while (start < out.size()) {
        // Unicode spaces can be several bytes long, so whole characters are decoded and skipped.
        const CodePoint point = decode_utf8(out, start);
        if (!text::is_unicode_space(point.code)) break;
        start += point.length;
    }
    out.erase(0, start);

    // Only a prefix helps, as an extension does not stop a device name: "CON.txt" becomes
    // "_CON.txt".
    if (is_device_name(out)) out.insert(0, "_");
    // The cut can end the name in dots or spaces, which Windows drops, so the
    // file would get another name than the one reported; and what is left
    // can be a device name ("CON" of "CON   …x"). Once "_" leads, no device
    // name is possible, so this settles within two rounds.
    while (true) {
        cut_to_max_characters(out);
        strip_trailing_dots_and_spaces(out);
        // True once nothing is left, as for a name made only of dots and spaces.
        if (out.find_first_not_of('.') == std::string::npos) return std::string(kFallbackName);
        if (!is_device_name(out)) return out;
        out.insert(0, "_");
    }
}

// Uses the real file system as the existence test; the overload below takes any test.
std::optional<std::string> ensure_extension(std::string_view path, std::string_view extension) {
    return ensure_extension(path, extension, [](const std::string& candidate) {
        return files::entry_exists(candidate);
    });
}

std::optional<std::string> ensure_extension(std::string_view path, std::string_view extension,
                                            const ExistsFn& exists) {
    if (!files::is_absolute(path)) return std::nullopt;
    const std::string_view name = files::final_component(path);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    // `extension` comes without its dot. A path that already ends in it is returned unchanged,
    // without asking `exists`. A dot in first place starts no extension, so ".png" becomes
    // ".png.png".
    if (dot != std::string_view::npos && dot > 0 &&
        text::equals_ignoring_case(name.substr(dot + 1), extension)) {
        return std::string(path);
    }

    std::string_view stem = name;
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.remove_suffix(1);
    if (stem.empty()) stem = kFallbackName;
    // The name is the tail of the path, so cutting its length off leaves the folder with its
    // separator. The stem keeps a different extension: "a.jpg" with "png" gives "a.jpg.png".
    const std::string prefix =
        std::string(path.substr(0, path.size() - name.size())) + std::string(stem);
    const std::string suffix = "." + std::string(extension);

    std::string candidate = prefix + suffix;
    if (!exists(candidate)) return candidate;
    // With "a.png" and "a_1.png" taken, the answer is "a_2.png"; none comes back when every number
    // up to 9999 is taken.
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        candidate = prefix + '_' + std::to_string(n) + suffix;
        if (!exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace mv_core::naming
