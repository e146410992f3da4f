// Translation tables: any text is parsed or refused with a reason, never
// aborting, and a placeholder filled into any text ends.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "mv-core/src/locale/locale.h"

namespace locale = mv_core::locale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto table = locale::parse_table(mv_fuzz::as_text(data, size));
    if (!table) {
        MV_FUZZ_CHECK(!table.error().empty(), "a refused table says why");
        return 0;
    }
    for (const auto& [key, text] : *table) {
        (void)locale::replace_all(text, "{name}", key);
        (void)locale::replace_all(text, key, text);
    }
    return 0;
}
