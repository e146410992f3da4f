// The JSON reader: any bytes are parsed or refused without harm, and what
// it accepts, written again, parses to the same value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = mv_fuzz::as_text(data, size);
    auto tree = mv_core::json::parse_tree(text);
    if (!tree) {
        MV_FUZZ_CHECK(!tree.error().message.empty(), "a refused document says why");
        return 0;
    }
    const std::string written = mv_core::json::write_compact(mv_core::json::OrderedTree(*tree));
    auto again = mv_core::json::parse_tree(written);
    MV_FUZZ_CHECK(again, again ? "" : again.error().display());
    MV_FUZZ_CHECK(*again == *tree, "a written document parses to another value");

    // Skipping a value takes the same documents as parsing one.
    mv_core::json::TextReader reader(text);
    auto skipped = reader.skip_value();
    MV_FUZZ_CHECK(skipped && reader.finish(), "an accepted document cannot be skipped");
    return 0;
}
