// A command's capture mode: read from text and from the parsed tree the
// bridge hands over, the two agree on what they accept, and an accepted
// mode reads back from what it writes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/json/text_reader.h"
#include "mv-core/src/json/tree_reader.h"
#include "mv-core/src/json/writer.h"

using mv_core::capture_service::CaptureMode;
namespace json = mv_core::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = mv_fuzz::as_text(data, size);
    auto from_text = json::read_document<CaptureMode>(text, CaptureMode::deserialize_arg);
    auto tree = json::parse_tree(text);
    if (tree) {
        json::TreeReader reader(*tree);
        auto from_tree = CaptureMode::deserialize_arg(reader);
        // A repeated key may read differently (the tree keeps the last).
        if (from_tree && from_text) {
            MV_FUZZ_CHECK(*from_tree == *from_text, "text and tree read different modes");
        }
    }
    if (!from_text) return 0;
    const std::string written = json::write_compact(from_text->serialize());
    auto again = json::read_document<CaptureMode>(written, CaptureMode::deserialize_arg);
    MV_FUZZ_CHECK(again, again ? "" : again.error().display());
    MV_FUZZ_CHECK(*again == *from_text, "a written mode reads back as another");
    MV_FUZZ_CHECK(!mv_core::capture_service::debug_text(*again).empty(),
                  "every mode has a debug text");
    return 0;
}
