/*
 * Builds a LIKE pattern in which typed wildcards stand for themselves.
 */
#include "mv-history/src/store/history_query.h"

#include "mv-core/src/text/white_space.h"

namespace mv_history::store {

std::string search_pattern(std::string_view text) {
    const std::string_view trimmed = mv_core::text::trim_unicode_space(text);
    std::string pattern = "%";
    for (const char c : trimmed) {
        // SQLite's LIKE has no default escape, so the query must name "\" with ESCAPE; "50%"
        // becomes "%50\%%".
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

}  // namespace mv_history::store
