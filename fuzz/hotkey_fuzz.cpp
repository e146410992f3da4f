// Hot keys: any text parses or is refused without harm, a parsed key's
// canonical text parses back to the same key, and any modifier and key code
// has a text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/check.h"
#include "mv-core/src/hotkey/key.h"

using mv_core::hotkey::Hotkey;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = Hotkey::parse(mv_fuzz::as_text(data, size));
    if (parsed) {
        MV_FUZZ_CHECK(parsed->validate(), "parse accepted a key that validate refuses");
        const std::string text = parsed->to_text();
        auto again = Hotkey::parse(text);
        MV_FUZZ_CHECK(again, "the canonical text of a parsed key does not parse");
        MV_FUZZ_CHECK(*again == *parsed, "the canonical text parses to another key");
        MV_FUZZ_CHECK(again->to_text() == text, "the canonical text is not stable");
    }

    // Raw combinations, as the system might report them.
    if (size >= 8) {
        Hotkey raw;
        std::memcpy(&raw.modifiers, data, 4);
        std::memcpy(&raw.vk, data + 4, 4);
        MV_FUZZ_CHECK(!raw.to_text().empty(), "a combination without a text");
        (void)raw.validate();
    }
    return 0;
}
