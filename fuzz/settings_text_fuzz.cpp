// The settings file: any text is read without harm, and a document that
// reads, once normalised, stays the same when normalised again and, written
// as the program saves it, reads back to the same settings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/json/writer.h"

using mv_core::config::Config;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = Config::deserialize(mv_fuzz::as_text(data, size));
    if (!read) {
        MV_FUZZ_CHECK(!read.error().display().empty(), "a refused file says why");
        return 0;
    }
    const Config normal = Config::normalize(std::move(*read));
    MV_FUZZ_CHECK(Config::normalize(normal) == normal, "normalising again changes the settings");
    const std::string written = mv_core::json::write_pretty(normal.serialize());
    auto again = Config::deserialize(written);
    MV_FUZZ_CHECK(again, again ? "" : again.error().display());
    MV_FUZZ_CHECK(*again == normal, "the saved file reads back to other settings");
    return 0;
}
