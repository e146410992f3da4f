/*
 * Compares the diagnostics report with its whole expected text, so order, spacing and rounding all
 * count. The first two tests fill DiagnosticsFacts by hand, and the last lets gather_facts collect
 * them from functions set on Services. Facts that are unknown either drop their line or are
 * written as None.
 */
#include "app/src/diagnostics/diagnostics.h"

#include <gtest/gtest.h>

namespace mirvane_lib::diagnostics {
namespace {

using mv_core::hotkey::HotkeyAction;
using mv_core::hotkey::HotkeyStatus;

// The device name is the same for each monitor and the work area equals the full rectangle, so
// only the position, size, scale and primary mark differ in the report.
mv_core::screen::MonitorInfo monitor(mv_core::Rect rect, std::uint32_t dpi, bool primary) {
    mv_core::screen::MonitorInfo info;
    info.device = "\\\\.\\DISPLAY1";
    info.rect = rect;
    info.work = rect;
    info.dpi = dpi;
    info.primary = primary;
    return info;
}

// The scale is the dpi as a percentage of 96: 120 gives 125%, 144 gives 150%, and 200 gives
// 208.33, written as 208%.
TEST(Diagnostics, WritesTheReportLineByLine) {
    DiagnosticsFacts facts;
    facts.os_version = "10.0.22631";
    facts.monitors = {
        monitor({-1280, 0, 1280, 1024}, 120, false), monitor({0, 0, 1920, 1080}, 144, true),
        monitor({1920, -200, 2560, 1440}, 96, false), monitor({4480, 0, 3840, 2160}, 200, false)};
    // This is the rectangle around the four monitors. It runs from -1280 to 4480 + 3840 = 8320,
    // which is 9600 wide, and from -200 to 2160, which is 2360 high.
    facts.virtual_screen = {-1280, -200, 9600, 2360};
    facts.snipping_key = true;
    // The reasons of invalid and failed hotkeys are written in quotes, with inner quotes and
    // backslashes escaped, as the "Q\W" row shows.
    facts.hotkeys = {
        {HotkeyAction::Region, HotkeyStatus::registered()},
        {HotkeyAction::ActiveWindow, HotkeyStatus::disabled()},
        {HotkeyAction::AllMonitors, HotkeyStatus::in_use()},
        {HotkeyAction::LastRegion, HotkeyStatus::invalid("duplicate")},
        {HotkeyAction::Text, HotkeyStatus::invalid("unknown key \"Q\\W\"")},
        {HotkeyAction::Gif, HotkeyStatus::failed("error 1409")},
    };
    // Times are rounded to one decimal: 3.26 becomes 3.3, 0.04 becomes 0.0 and 118.66 becomes
    // 118.7.
    facts.last_capture = commands::CaptureSummary{1920, 1080, 12.0, 3.26, 0.04, 118.66};
    EXPECT_EQ(
        diagnostics_text(facts),
        "Mirvane 0.1.0\n"
        "Windows 10.0.22631\n"
        "Monitors: 4\n"
        "  #1 1280x1024 at (-1280,0) 125%\n"
        "  #2 1920x1080 at (0,0) 150% primary\n"
        "  #3 2560x1440 at (1920,-200) 100%\n"
        "  #4 3840x2160 at (4480,0) 208%\n"
        "Virtual desktop: 9600x2360 at (-1280,-200)\n"
        "Snipping Tool PrintScreen setting: Some(true)\n"
        "Hotkey Region: Registered\n"
        "Hotkey ActiveWindow: Disabled\n"
        "Hotkey AllMonitors: InUse\n"
        "Hotkey LastRegion: Invalid(\"duplicate\")\n"
        "Hotkey Text: Invalid(\"unknown key \\\"Q\\\\W\\\"\")\n"
        "Hotkey Gif: Failed(\"error 1409\")\n"
        "Last capture: 1920x1080 grab 12.0ms overlay 3.3ms to-overlay 0.0ms encode 118.7ms\n");
}

// Without hotkeys or a last capture their lines are missing, while an empty monitor list still
// prints its count of 0.
TEST(Diagnostics, LeavesOutWhatIsNotKnown) {
    DiagnosticsFacts facts;
    facts.os_version = "10.0.19045";
    facts.snipping_key = false;
    EXPECT_EQ(diagnostics_text(facts),
              "Mirvane 0.1.0\n"
              "Windows 10.0.19045\n"
              "Monitors: 0\n"
              "Virtual desktop: 0x0 at (0,0)\n"
              "Snipping Tool PrintScreen setting: Some(false)\n");
    // An unset value must read None, distinct from the Some(false) above.
    facts.snipping_key.reset();
    EXPECT_NE(diagnostics_text(facts).find("setting: None\n"), std::string::npos);
}

// The six numbers of the summary all differ, so swapped fields would show in the last line.
// Nothing here supplies the Snipping Tool setting, and the report says None.
TEST(Diagnostics, GathersTheFactsFromTheServices) {
    commands::Services services;
    services.os_version = [] { return std::string("10.0.22000"); };
    services.virtual_screen = [] { return mv_core::Rect{0, 0, 1920, 1080}; };
    services.monitors = [] { return std::vector{monitor({0, 0, 1920, 1080}, 96, true)}; };
    services.hotkey_reports = [] {
        return std::vector<mv_core::capture_service::HotkeyReport>{
            {HotkeyAction::Steps, HotkeyStatus::registered()}};
    };
    services.last_capture_summary = [] {
        return std::optional<commands::CaptureSummary>(
            commands::CaptureSummary{10, 20, 1, 2, 3, 4});
    };
    EXPECT_EQ(diagnostics_text(gather_facts(services)),
              "Mirvane 0.1.0\n"
              "Windows 10.0.22000\n"
              "Monitors: 1\n"
              "  #1 1920x1080 at (0,0) 100% primary\n"
              "Virtual desktop: 1920x1080 at (0,0)\n"
              "Snipping Tool PrintScreen setting: None\n"
              "Hotkey Steps: Registered\n"
              "Last capture: 10x20 grab 1.0ms overlay 2.0ms to-overlay 3.0ms encode 4.0ms\n");
}

}  // namespace
}  // namespace mirvane_lib::diagnostics
