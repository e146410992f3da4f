/*
 * Reads the `mode` member of a `capture` call through read_command_arg and compares the outcome,
 * value or error, as text. The error rows fix the full wording, including the prefix that names
 * the argument and the command.
 */
#include "app/src/commands/args.h"

#include <gtest/gtest.h>

#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/json/text_reader.h"

namespace mirvane_lib::commands {
namespace {

// Folds both outcomes into one string. "unparsed" keeps a row with broken JSON from passing as an
// error of the argument reader.
std::string capture_mode_arg(std::string_view args_text) {
    auto args = mv_core::json::parse_tree(args_text);
    if (!args) return "unparsed";
    auto mode = read_command_arg<mv_core::capture_service::CaptureMode>(
        *args, "capture", "mode", mv_core::capture_service::CaptureMode::deserialize_arg);
    return mode ? mv_core::capture_service::debug_text(*mode) : mode.error();
}

TEST(CommandArgs, ReadsTheMemberOrWrapsTheReason) {
    // Other members, such as `delay`, are ignored, and a mode without data may be a bare string.
    // Variant and member names are case-sensitive. A null `mode` is a wrong type, while an absent
    // one, even in an array, is a missing key.
    const struct {
        const char* args;
        const char* result;
    } cases[] = {
        {R"({"mode": {"kind": "monitor", "index": 1}, "delay": 3})", "Monitor(1)"},
        {R"({"mode": "region"})", "Region"},
        {R"({"mode": "scrollingHorizontal", "seconds": 5})", "ScrollingHorizontal"},
        {R"({"mode": "monitor"})",
         "invalid args `mode` for command `capture`: missing field `index`"},
        {R"({"mode": "Region"})",
         "invalid args `mode` for command `capture`: unknown variant `Region`, expected one of "
         "`region`, `activeWindow`, `fullscreen`, `monitor`, `allMonitors`, `lastRegion`, "
         "`fixedSize`, `scrolling`, `scrollingHorizontal`, `text`, `gif`"},
        {R"({"mode": null})",
         "invalid args `mode` for command `capture`: invalid type: null, expected adjacently "
         "tagged enum "
         "CaptureMode"},
        {R"({"Mode": {"kind": "region"}})",
         "invalid args `mode` for command `capture`: command capture missing required key mode"},
        {"{}",
         "invalid args `mode` for command `capture`: command capture missing required key mode"},
        {"[]",
         "invalid args `mode` for command `capture`: command capture missing required key mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(capture_mode_arg(c.args), c.result);
    }
}

}  // namespace
}  // namespace mirvane_lib::commands
