/*
 * Checks how the command line becomes an action, in the order the program needs it: a mode name is
 * parsed, the whole argument list is read into a CliArgs, and that becomes a StartAction for a
 * first or a second start. Each test walks a table of cases and names the case in its failure
 * message. The tests share no state, so a new rule usually needs just one more row.
 */
#include "app/src/app/cli.h"

#include <gtest/gtest.h>

namespace mirvane_lib::app {
namespace {

using Variant = mv_core::capture_service::CaptureMode::Variant;

// Letter case is folded but nothing is trimmed or rewritten: "REGION" is a mode, while "region "
// with a space and "scroll_h" with an underscore are not. Note that "monitor" means Fullscreen,
// and only "all" and "all-monitors" mean AllMonitors.
TEST(ParseCaptureMode, NamesEveryModeTheCommandLineKnows) {
    const struct {
        const char* name;
        // Unset means that the name must be refused.
        std::optional<Variant> variant;
    } cases[] = {
        {"region", Variant::Region},
        {"REGION", Variant::Region},
        {"Region", Variant::Region},
        {"window", Variant::ActiveWindow},
        {"active-window", Variant::ActiveWindow},
        {"screen", Variant::Fullscreen},
        {"fullscreen", Variant::Fullscreen},
        {"monitor", Variant::Fullscreen},
        {"all", Variant::AllMonitors},
        {"all-monitors", Variant::AllMonitors},
        {"last", Variant::LastRegion},
        {"last-region", Variant::LastRegion},
        {"scroll", Variant::Scrolling},
        {"scrolling", Variant::Scrolling},
        {"scroll-h", Variant::ScrollingHorizontal},
        {"SCROLLING-HORIZONTAL", Variant::ScrollingHorizontal},
        {"text", Variant::Text},
        {"ocr", Variant::Text},
        {"gif", Variant::Gif},
        {"", std::nullopt},
        {"fixed", std::nullopt},
        {"fixedSize", std::nullopt},
        {"activeWindow", std::nullopt},
        {" region", std::nullopt},
        {"region ", std::nullopt},
        {"scroll_h", std::nullopt},
        // Only A-Z fold: a capital I with a dot stays as it is.
        {"\xc4\xb0MAGE", std::nullopt},
        {"reg\xc4\xb0on", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mode = parse_capture_mode(c.name);
        // An ASSERT, so a wrong acceptance or refusal ends the test here, before the code below
        // could read an unset variant.
        ASSERT_EQ(mode.has_value(), c.variant.has_value());
        if (mode) {
            EXPECT_EQ(mode->variant(), *c.variant);
        }
    }
}

// A bare "capture" and "--capture=" treat an unknown mode differently. After "capture region", the
// words "capture nope" keep region, while "--capture=nope" clears it. The word after "capture" is
// also read on its own, so "capture --tray" gives no mode but sets the tray flag.
TEST(ParseCliArgs, ReadsOptionsAndTheLastModeGiven) {
    const auto region = mv_core::capture_service::CaptureMode(Variant::Region);
    const auto window = mv_core::capture_service::CaptureMode(Variant::ActiveWindow);
    const auto full = mv_core::capture_service::CaptureMode(Variant::Fullscreen);
    const struct {
        const char* what;
        std::vector<std::string> args;
        // The values are the mode, the tray flag and the settings flag, in that order; {} means
        // that nothing was recognised. The row with "--tray" as its only word expects {}, because
        // the first word is taken as the program path.
        CliArgs expected;
    } cases[] = {
        {"nothing", {"Mirvane.exe"}, {}},
        {"no program path", {}, {}},
        {"capture region", {"x", "capture", "region"}, {region, false, false}},
        {"--capture region", {"x", "--capture", "region"}, {region, false, false}},
        {"--capture=REGION", {"x", "--capture=REGION"}, {region, false, false}},
        {"options keep their case", {"x", "--Capture", "region"}, {}},
        {"Capture keeps its case", {"x", "Capture", "region"}, {}},
        {"the word after capture is read on its own",
         {"x", "capture", "--tray"},
         {std::nullopt, true, false}},
        {"capture last", {"x", "capture"}, {}},
        {"--capture= unknown clears", {"x", "capture", "region", "--capture=nope"}, {}},
        {"--capture= empty clears", {"x", "--capture=region", "--capture="}, {}},
        {"capture with a non-mode keeps",
         {"x", "capture", "region", "capture", "nope"},
         {region, false, false}},
        {"later replaces earlier",
         {"x", "--capture=region", "capture", "window"},
         {window, false, false}},
        {"--capture=window", {"x", "--capture=window"}, {window, false, false}},
        {"--capture=monitor", {"x", "--capture=monitor"}, {full, false, false}},
        {"--tray anywhere", {"x", "capture", "region", "--tray"}, {region, true, false}},
        {"--minimized", {"x", "--minimized"}, {std::nullopt, true, false}},
        {"--settings", {"x", "--settings", "--tray"}, {std::nullopt, true, true}},
        {"unknown words", {"x", "--verbose", "region", "-tray", "--tray=1"}, {}},
        {"the program path is skipped", {"--tray"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole value, so an option that also changes another field fails too. An
        // EXPECT lets the remaining rows run.
        EXPECT_EQ(parse_cli_args(c.args), c.expected);
    }
}

// With a mode given, both starts capture and ignore the other options. Without one, "--settings
// --tray" leaves the first start at the default action, but a second start opens the "general"
// page, and a second start with "--tray" alone still shows the main window.
TEST(StartActions, AModeWinsAndTrayMattersOnlyAtTheFirstStart) {
    using Kind = StartAction::Kind;
    const auto region = mv_core::capture_service::CaptureMode(Variant::Region);
    const auto gif = mv_core::capture_service::CaptureMode(Variant::Gif);
    const struct {
        const char* what;
        CliArgs args;
        // An empty {} in the rows below is the default StartAction, expected when the tray flag
        // keeps the first start from showing a window.
        StartAction first;
        StartAction second;
    } cases[] = {
        {"plain", {}, {Kind::ShowMain, {}, std::nullopt}, {Kind::ShowMain, {}, std::nullopt}},
        {"--tray", {std::nullopt, true, false}, {}, {Kind::ShowMain, {}, std::nullopt}},
        {"--settings",
         {std::nullopt, false, true},
         {Kind::ShowMain, {}, "general"},
         {Kind::ShowMain, {}, "general"}},
        {"--settings --tray", {std::nullopt, true, true}, {}, {Kind::ShowMain, {}, "general"}},
        {"mode --tray",
         {region, true, false},
         {Kind::Capture, region, {}},
         {Kind::Capture, region, {}}},
        {"mode --settings", {gif, false, true}, {Kind::Capture, gif, {}}, {Kind::Capture, gif, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same arguments go through both functions, so a row shows where the two starts
        // differ.
        EXPECT_EQ(first_start_action(c.args), c.first);
        EXPECT_EQ(second_start_action(c.args), c.second);
    }
}

}  // namespace
}  // namespace mirvane_lib::app
