/*
 * Lowers a UTF-8 text one character at a time: front_char decodes, a table lookup finds the
 * mapping, and append_utf8 writes it.
 */
#include "mv-core/src/text/lower_case.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "mv-core/src/text/upper_case.h"
#include "mv-core/src/text/utf8.h"

namespace mv_core::text {
namespace {

struct LowerCase {
    char32_t code;
    std::array<char32_t, 2> lower;  // an unused place is zero
};

constexpr LowerCase kLowerCase[] = {
#include "mv-core/src/text/lower_case_table.inc"
};

}  // namespace

std::string to_lower_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Char c = front_char(text);
        // The binary search needs the table sorted by code in ascending order; an entry out of
        // place could be missed.
        const auto* found = std::lower_bound(
            std::begin(kLowerCase), std::end(kLowerCase), c.code,
            [](const LowerCase& entry, char32_t wanted) { return entry.code < wanted; });
        // front_char reports malformed bytes as U+FFFD with length 1, so copying the source bytes
        // avoids replacing them.
        if (c.code == 0xFFFD || found == std::end(kLowerCase) || found->code != c.code) {
            out.append(text.substr(0, c.length));  // also keeps stray bytes as they were
        } else {
            for (char32_t lower : found->lower) {
                if (lower != 0) append_utf8(lower, out);
            }
        }
        text.remove_prefix(c.length);
    }
    return out;
}

}  // namespace mv_core::text
