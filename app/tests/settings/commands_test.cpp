/*
 * Sends settings commands by name with JSON arguments and checks the answer, the settings in
 * memory, the file on disk and the calls that were recorded. The fixture wires the command hooks
 * to a fake program, so saving and resetting run the real application of settings over recording
 * fakes. Two recorders are kept apart: `seen` holds what the commands themselves ask of the hot
 * keys, while the program's own list holds what an application of settings asks for.
 */
#include "app/src/settings/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/src/app/state_services.h"
#include "app/src/hotkeys/reports.h"
#include "app/tests/commands/run_command.h"
#include "app/tests/settings/fake_program.h"

namespace mirvane_lib::settings {
namespace {

using mv_core::config::Config;
using mv_core::json::OrderedTree;
using mv_core::json::Tree;
using shell::host::CommandCall;

// The commands over a fake program, with the settings commands added as
// the program adds them.
class SettingsCommands : public ::testing::Test {
protected:
    SettingsCommands() {
        commands::Services services = app::state_services(program.state);
        SettingsCommandHooks hooks;
        // Counts before applying, so an application that fails is counted too; a count of 0 means
        // the command stopped before it got here.
        hooks.apply = [this](Config settings) {
            ++applied;
            return program.apply(std::move(settings));
        };
        // These two write `register` and `suspend` to `seen`. The registration that comes out of
        // applying settings is recorded by the program as `register hotkeys`, so a test can tell
        // which path asked for it.
        hooks.register_hotkeys = [this] { seen.push_back("register"); };
        hooks.suspend_hotkeys = [this] { seen.push_back("suspend"); };
        // The commands must be added before the services are moved into the member, because the
        // local object is given up on the next line.
        add_settings_commands(services, std::move(hooks));
        services_ = std::move(services);
    }

    // Runs one command as if sent from the `main` window. A command that no handler takes comes
    // back as the text `unhandled`, so a misspelt name shows up in the assertions instead of as an
    // empty optional being read.
    shell::host::CommandAnswer call(std::string name, std::string_view args = "{}") {
        CommandCall command;
        command.name = std::move(name);
        command.label = "main";
        command.args = Tree::parse(args);
        auto answer = commands::test::run_command(services_, command);
        if (!answer) return std::string("unhandled");
        return std::move(*answer);
    }

    test::FakeProgram program;
    // Declared after `program`, so it is destroyed first and the hooks in it never outlive the
    // program they point to.
    commands::Services services_;
    int applied = 0;
    std::vector<std::string> seen;
};

TEST_F(SettingsCommands, SaveConfigFillsMissingSectionsKeepsTheStateAndAnswersThePayload) {
    // A region and one workflow are put in memory first, to tell apart what a save keeps (the
    // state) from what it replaces (all other sections).
    program.state.config.state.last_region = mv_core::Rect{1, 2, 30, 40};
    program.state.config.workflows.resize(1);
    const auto answer =
        call("save_config", R"({"config": {"general": {"theme": "dark"}, "unknownKey": 5,)"
                            R"( "state": {"firstRunDone": true}}})");
    ASSERT_TRUE(answer) << answer.error();
    const Tree payload = Tree::parse(answer.value().dump());
    EXPECT_EQ(payload["config"]["general"]["theme"].get<std::string>(), "dark");
    // A section left out of the document takes its default, not its current value: the one
    // workflow in memory is gone, and `keep` below is 500.
    EXPECT_TRUE(payload["config"]["workflows"].empty());
    EXPECT_EQ(payload["config"]["history"]["keep"].get<int>(), 500);
    // The document asked for true, but the state section of a save is ignored and the one in
    // memory wins. That is also why the region's width of 30 is still there.
    EXPECT_FALSE(payload["config"]["state"]["firstRunDone"].get<bool>());
    EXPECT_EQ(payload["config"]["state"]["lastRegion"]["w"].get<int>(), 30);
    EXPECT_EQ(payload["lang"].get<std::string>(), "en");
    EXPECT_FALSE(payload["config"].contains("unknownKey"));

    Config expected = Config::defaults();
    expected.general.theme = "dark";
    // The state is copied from memory, so the comparison shows that file and memory agree on it;
    // its values are pinned by the payload checks above.
    expected.state = program.state.config.state;
    // `file()` falls back to the defaults when the text cannot be read. The theme `dark` differs
    // from the default, so equality here proves that a real file was written.
    EXPECT_EQ(program.file(), expected);
    // Searches the raw bytes, since comparing parsed settings would not show a key that the parser
    // drops.
    EXPECT_EQ(mv_core::test::read_bytes(program.state.config_path).find("unknownKey"),
              std::string::npos);
}

TEST_F(SettingsCommands, ABadArgumentAppliesNothing) {
    const struct {
        const char* args;
        const char* error_start;
    } cases[] = {
        {R"({})", "invalid args `config` for command `save_config`: "},
        {R"({"config": {"general": {"theme": 3}}})",
         "invalid args `config` for command `save_config`: "},
        {R"({"config": "settings"})", "invalid args `config` for command `save_config`: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto answer = call("save_config", c.args);
        ASSERT_FALSE(answer);
        // `rfind` with position 0 only matches at the start, so this is a prefix check. The reason
        // after the prefix is pinned in the tests of the argument reader.
        EXPECT_EQ(answer.error().rfind(c.error_start, 0), 0u) << answer.error();
    }
    EXPECT_EQ(applied, 0);
    // The fixture sets the path but never creates the file, so its absence shows that nothing was
    // saved.
    EXPECT_FALSE(std::filesystem::exists(program.state.config_path));
}

TEST_F(SettingsCommands, ApplicationErrorsAreAnsweredAsTheirText) {
    program.registry_fails = true;
    // The fake program starts with autostart off, so asking for it forces the switch that is set
    // to fail.
    const auto saved = call("save_config", R"({"config": {"general": {"launchAtStartup": true}}})");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "RegSetKeyValueW failed (5)");

    // reset_hotkeys with a startup switch that fails: the hot keys stay.
    program.state.config.hotkeys.region = "F9";
    // Set straight in memory, without applying it, so the settings ask for autostart while the
    // fake registry still has it off. The reset then has to flip the switch, and meets the same
    // error.
    program.state.config.general.launch_at_startup = true;
    const auto reset = call("reset_hotkeys");
    ASSERT_FALSE(reset);
    EXPECT_EQ(reset.error(), "RegSetKeyValueW failed (5)");
    EXPECT_EQ(program.state.config.hotkeys.region, std::optional<std::string>("F9"));
}

// The first reset starts from one changed and one unbound key, and a changed theme that has to
// survive because only the hot key section is reset.
TEST_F(SettingsCommands, ResetHotkeysRegistersOnlyWhenTheKeysWereNotTheDefaults) {
    program.state.config.hotkeys.region = "F9";
    program.state.config.hotkeys.gif.reset();
    program.state.config.general.theme = "light";
    ASSERT_TRUE(call("reset_hotkeys"));
    EXPECT_EQ(program.state.config.hotkeys, mv_core::config::Hotkeys::defaults());
    EXPECT_EQ(program.state.config.general.theme, "light");
    EXPECT_TRUE(program.called("register hotkeys"));

    // Already the defaults: the payload shows the last registration's states.
    program.forget_calls();
    {
        // The statuses are guarded by this lock. The block releases it before the next command,
        // which reads the same statuses for its payload.
        std::lock_guard lock(program.state.hotkey_status_lock);
        program.state.hotkey_status = {
            {mv_core::hotkey::HotkeyAction::Region, mv_core::hotkey::HotkeyStatus::registered()}};
    }
    const auto again = call("reset_hotkeys");
    ASSERT_TRUE(again);
    // The calls were forgotten after the first reset, so a match here could only come from the
    // second one.
    EXPECT_FALSE(program.called("register hotkeys"));
    const Tree payload = Tree::parse(again.value().dump());
    // Only Region was given a status, so entry 0 reports it, while entry 1 has none recorded and
    // reads as disabled.
    EXPECT_EQ(payload["hotkeys"][0]["status"]["state"].get<std::string>(), "registered");
    EXPECT_EQ(payload["hotkeys"][1]["status"]["state"].get<std::string>(), "disabled");
}

// Suspending twice calls the hook twice: the command passes each request on and does not remember
// the last one.
TEST_F(SettingsCommands, SuspendHotkeysSwitchesOffAndBackAndAnswersNull) {
    const struct {
        const char* args;
        const char* effect;
    } cases[] = {{R"({"suspend": true})", "suspend"},
                 {R"({"suspend": true})", "suspend"},
                 {R"({"suspend": false})", "register"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        seen.clear();
        const auto answer = call("suspend_hotkeys", c.args);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer.value().dump(), "null");
        // Compares the whole list, so a second or a wrong hook call fails as well as a missing
        // one.
        EXPECT_EQ(seen, std::vector<std::string>{c.effect});
    }
    seen.clear();
    // The flag has no default and text is not taken for a boolean; both calls must fail before a
    // hook runs.
    for (const char* bad : {R"({})", R"({"suspend": "yes"})"}) {
        const auto answer = call("suspend_hotkeys", bad);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().rfind("invalid args `suspend` for command `suspend_hotkeys`", 0),
                  0u)
            << answer.error();
    }
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace mirvane_lib::settings
