/*
 * Builds the start payload from a Services and checks its JSON, both the order of the keys and the
 * values. fixture_services supplies fixed facts about a machine and leaves the other callbacks as
 * they are, which shows the payload before anything has happened. The last test fills in those
 * callbacks and follows each result to its place in the payload. keys_of turns the order of an
 * object's keys into a list that can be compared.
 */
#include "app/src/bootstrap/bootstrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/src/settings/config_payload.h"

namespace mirvane_lib::bootstrap {
namespace {

using mv_core::capture_service::HotkeyReport;
using mv_core::hotkey::HotkeyAction;
using mv_core::hotkey::HotkeyStatus;
using mv_core::json::OrderedTree;

// Sets no config, output folder, hot key reports, capture or pins. The test of the empty state
// depends on that, so a new default here would change what it checks.
commands::Services fixture_services() {
    commands::Services services;
    services.default_save_dir = "/home/user/Pictures/Screenshots";
    services.exe_path = "/opt/Mirvane.exe";
    services.locale_code = [] { return std::string("zh-CN"); };
    services.os_version = [] { return std::string("10.0.22631"); };
    services.monitors = [] {
        mv_core::screen::MonitorInfo monitor;
        monitor.device = "\\\\.\\DISPLAY1";
        monitor.rect = {0, 0, 1920, 1080};
        // The work area is 40 pixels lower than the full 1080, so the two rectangles cannot be
        // swapped unnoticed.
        monitor.work = {0, 0, 1920, 1040};
        monitor.dpi = 144;
        monitor.primary = true;
        return std::vector{monitor};
    };
    return services;
}

// Takes the keys in the order of iteration, which for an OrderedTree is the order in which they
// were written.
std::vector<std::string> keys_of(const OrderedTree& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

TEST(Bootstrap, WritesItsKeysInOrder) {
    const OrderedTree payload = to_json(bootstrap(fixture_services()));
    // Comparing whole lists makes an added, missing or moved key fail alike.
    EXPECT_EQ(keys_of(payload),
              (std::vector<std::string>{"version", "config", "lang", "monitors", "hotkeys",
                                        "snippingKey", "autostart", "lastCapture", "defaultSaveDir",
                                        "saveDir", "os", "pins", "ocrEngine"}));
    EXPECT_EQ(payload["version"], "0.1.0");
    EXPECT_EQ(payload["lang"], "zh-CN");
    EXPECT_EQ(payload["os"], "10.0.22631");
    EXPECT_EQ(payload["ocrEngine"], "tesseract");
    // Every section of the settings, also those no page shows.
    EXPECT_EQ(payload["config"], settings::config_payload(mv_core::config::Config::defaults()));
    // The comparison above follows any change in config_payload. This fixed list does not, so a
    // renamed or moved section is noticed here.
    EXPECT_EQ(keys_of(payload["config"]),
              (std::vector<std::string>{"version", "general", "capture", "hotkeys", "output",
                                        "history", "privacy", "workflows", "state"}));
    // Compared as text, so the order of keys inside a monitor and its rectangles counts too. The
    // fixture sets no index; the first monitor is expected to show 0.
    EXPECT_EQ(payload["monitors"].dump(),
              R"([{"index":0,"device":"\\\\.\\DISPLAY1","rect":{"x":0,"y":0,"w":1920,"h":1080},)"
              R"("work":{"x":0,"y":0,"w":1920,"h":1040},"dpi":144,"primary":true}])");
}

TEST(Bootstrap, StartsEmptyBeforeAnythingHappened) {
    const OrderedTree payload = to_json(bootstrap(fixture_services()));
    EXPECT_TRUE(payload["snippingKey"].is_null());  // never set: null, not false
    EXPECT_EQ(payload["autostart"], false);
    EXPECT_TRUE(payload["lastCapture"].is_null());
    EXPECT_EQ(payload["pins"], 0);
    // No output folder was given by the fixture, so the save folder falls back to the default one.
    EXPECT_EQ(payload["saveDir"], payload["defaultSaveDir"]);
    EXPECT_EQ(payload["defaultSaveDir"], "/home/user/Pictures/Screenshots");
    // One report for each hot key of the settings, in their order: one the
    // settings hold but the list lacks would show no state in the page.
    const std::vector<std::string> actions = keys_of(payload["config"]["hotkeys"]);
    // Stops the test when the lengths differ, as the loop indexes both lists with the same i.
    ASSERT_EQ(payload["hotkeys"].size(), actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(actions[i]);
        EXPECT_EQ(payload["hotkeys"][i]["action"], actions[i]);
        // No registration report yet: every action is disabled.
        EXPECT_EQ(payload["hotkeys"][i]["status"].dump(), R"({"state":"disabled"})");
    }
}

TEST(Bootstrap, ShowsTheCurrentStateOfEachPart) {
    commands::Services services = fixture_services();
    services.config_snapshot = [] {
        auto config = mv_core::config::Config::defaults();
        // These bindings cover the cleaning: blanks around keys are cut off, blanks alone and no
        // value both become null, and a text that names no real key is still shown as the user
        // wrote it.
        config.hotkeys.region = "  Ctrl+Shift+A  ";
        config.hotkeys.active_window = " \t ";
        config.hotkeys.fullscreen = std::nullopt;
        config.hotkeys.text = "Ctrl+Nope";
        config.output.save_dir = "/data/shots";
        return config;
    };
    // The same folder as in the settings above, because the payload shows it twice: as saveDir and
    // inside config.
    services.output_folder = [] { return std::filesystem::path("/data/shots"); };
    // Reports need not be complete or follow the order of the settings. They are matched by
    // action, so AllMonitors, second in this list, turns up at index 3.
    services.hotkey_reports = [] {
        return std::vector<HotkeyReport>{
            {HotkeyAction::Region, HotkeyStatus::registered()},
            {HotkeyAction::AllMonitors, HotkeyStatus::in_use()},
            {HotkeyAction::Text, HotkeyStatus::invalid("unknown key \"Nope\"")},
            {HotkeyAction::Gif, HotkeyStatus::failed("error 5")},
            {HotkeyAction::Region, HotkeyStatus::in_use()},  // only the first report counts
        };
    };
    // A known false must stay distinct from null, which stands for a value never set.
    services.snipping_key = [] { return std::optional<bool>(false); };
    // True for the fixture's exe_path only, so a true autostart shows that this path was passed
    // on.
    services.autostart_enabled = [](const std::filesystem::path& exe) {
        return exe == "/opt/Mirvane.exe";
    };
    services.last_capture_result = [] {
        return std::optional<OrderedTree>(OrderedTree{{"id", 9}, {"width", 800}});
    };
    services.open_pins = [] { return std::uint64_t{3}; };

    const OrderedTree payload = to_json(bootstrap(services));
    const OrderedTree& hotkeys = payload["hotkeys"];
    // The index is the action's place in the settings. The bindings of allMonitors and gif are not
    // set above, so these rows also hold the default keys.
    const struct {
        std::size_t index;
        const char* line;
    } cases[] = {
        {0, R"({"action":"region","binding":"Ctrl+Shift+A","status":{"state":"registered"}})"},
        {1, R"({"action":"activeWindow","binding":null,"status":{"state":"disabled"}})"},
        {2, R"({"action":"fullscreen","binding":null,"status":{"state":"disabled"}})"},
        {3,
         R"({"action":"allMonitors","binding":"Ctrl+Shift+PrintScreen","status":{"state":"inUse"}})"},
        {6,
         R"({"action":"text","binding":"Ctrl+Nope","status":{"state":"invalid","detail":"unknown key \"Nope\""}})"},
        {8,
         R"({"action":"gif","binding":"Ctrl+Alt+Shift+PrintScreen","status":{"state":"failed","detail":"error 5"}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(hotkeys[c.index].dump(), c.line);
    EXPECT_EQ(payload["snippingKey"], false);
    EXPECT_EQ(payload["autostart"], true);
    EXPECT_EQ(payload["lastCapture"].dump(), R"({"id":9,"width":800})");
    EXPECT_EQ(payload["saveDir"], "/data/shots");
    EXPECT_EQ(payload["config"]["output"]["saveDir"], "/data/shots");
    EXPECT_EQ(payload["pins"], 3);
}

}  // namespace
}  // namespace mirvane_lib::bootstrap
