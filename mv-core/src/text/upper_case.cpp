#include "mv-core/src/text/upper_case.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace mv_core {
namespace {

struct UpperCase {
    char32_t code;
    std::array<char32_t, 3> upper;  // unused places are zero
};

constexpr UpperCase kUpperCase[] = {
#include "mv-core/src/text/upper_case_table.inc"
};

}  // namespace

void append_utf8(char32_t code, std::string& out) {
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

void append_upper_case(char32_t code, std::string& out) {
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

}  // namespace mv_core
