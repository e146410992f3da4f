/*
 * Cleans and compares settings text in three independent functions that keep no state.
 */
#include "mv-core/src/config/text_checks.h"

#include "mv-core/src/text/ascii.h"
#include "mv-core/src/text/lower_case.h"
#include "mv-core/src/text/utf8.h"
#include "mv-core/src/text/white_space.h"

namespace mv_core::config {

std::string clean_text(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t kept = 0;
    while (!text.empty() && kept < max_chars) {
        const text::Utf8Char c = text::front_char(text);
        // Control characters are skipped without counting, so they do not shorten the text that is
        // kept.
        if (!text::is_control_char(c.code)) {
            out.append(text.substr(0, c.length));
            ++kept;
        }
        text.remove_prefix(c.length);
    }
    return std::string(text::trim_unicode_space(out));
}

std::string normalize_app(std::string_view app) {
    std::string form = text::to_lower_ascii(text::trim_unicode_space(app));
    constexpr std::string_view kExe = ".exe";
    // Lowercasing came first, so " Notepad.EXE " gives "notepad". One suffix goes at most:
    // "a.exe.exe" gives "a.exe", and ".exe" alone gives an empty string.
    if (form.size() >= kExe.size() &&
        form.compare(form.size() - kExe.size(), kExe.size(), kExe) == 0) {
        form.resize(form.size() - kExe.size());
    }
    return form;
}

bool contains_any(std::string_view haystack, std::string_view terms) {
    const std::string lowered = text::to_lower_case(haystack);
    while (true) {
        const std::size_t comma = terms.find(',');
        // Without a further comma, substr takes the whole remainder, so the last term is tested
        // before the loop ends. Terms that are all blank match nothing.
        const std::string_view piece = text::trim_unicode_space(terms.substr(0, comma));
        if (!piece.empty() && lowered.find(text::to_lower_case(piece)) != std::string::npos)
            return true;
        if (comma == std::string_view::npos) return false;
        terms.remove_prefix(comma + 1);
    }
}

}  // namespace mv_core::config
