/*
 * Looks one code point up in a table of upper-case forms and appends the result to the caller's
 * string.
 */
#include "mv-core/src/text/upper_case.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "mv-core/src/text/utf8.h"

namespace mv_core::text {
namespace {

struct UpperCase {
    char32_t code;
    std::array<char32_t, 3> upper;  // unused places are zero
};

constexpr UpperCase kUpperCase[] = {
#include "mv-core/src/text/upper_case_table.inc"
};

}  // namespace

void append_upper_case(char32_t code, std::string& out) {
    // Gives the first entry not below code, which may be a later one or the end, hence the check
    // that follows. The table must be sorted by code.
    const auto* found = std::lower_bound(
        std::begin(kUpperCase), std::end(kUpperCase), code,
        [](const UpperCase& entry, char32_t wanted) { return entry.code < wanted; });
    if (found == std::end(kUpperCase) || found->code != code) {
        append_utf8(code, out);
        return;
    }
    for (char32_t upper : found->upper) {
        if (upper != 0) append_utf8(upper, out);
    }
}

}  // namespace mv_core::text
