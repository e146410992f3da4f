// The settings a page sends with save_config: any arguments are read
// without harm, settings that read come back equal from the payload the
// pages are given, and normalising them a second time changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/src/settings/config_payload.h"
#include "app/src/settings/save_config_args.h"
#include "fuzz/check.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/json/text_reader.h"

using mv_core::json::Tree;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tree = mv_core::json::parse_tree(mv_fuzz::as_text(data, size));
    if (!tree) return 0;
    Tree args = Tree::object();
    args["config"] = std::move(*tree);
    auto read = mirvane_lib::settings::read_save_config_args(args);
    if (!read) {
        MV_FUZZ_CHECK(!read.error().empty(), "a refused argument says why");
        return 0;
    }
    const std::string payload = mirvane_lib::settings::write_config_compact(*read);
    auto sent = mv_core::json::parse_tree(payload);
    MV_FUZZ_CHECK(sent, "the payload is JSON");
    Tree back = Tree::object();
    back["config"] = std::move(*sent);
    auto again = mirvane_lib::settings::read_save_config_args(back);
    MV_FUZZ_CHECK(again, again ? "" : again.error());
    MV_FUZZ_CHECK(*again == *read, "the payload reads back to other settings");
    // What the page sends is normalised before it is kept; once is enough.
    const mv_core::config::Config normal = mv_core::config::Config::normalize(*read);
    MV_FUZZ_CHECK(mv_core::config::Config::normalize(normal) == normal,
                  "normalising again changes the settings");
    return 0;
}
