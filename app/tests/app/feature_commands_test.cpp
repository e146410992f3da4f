/*
 * Compares the commands the program registers with two outside sources: the names found in the
 * text of the pages' script, and a hand-written list of those that run on the main thread. Each
 * test registers everything afresh over its own AppState and reads the resulting table without
 * running a command. Adding or renaming a command therefore means changing the script as well, and
 * the list too if it runs on the main thread.
 */
#include "app/src/app/feature_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/src/state/app_state.h"

namespace mirvane_lib::app {
namespace {

using commands::RunsOn;

// Splits on any white space, so the line breaks in the list do not matter, and a repeated word
// counts once.
std::set<std::string> words(const char* text) {
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string word; in >> word;) out.insert(word);
    return out;
}

// The pages' command module, found from the text fixtures' folder
// (app/tests/ocr/data), which the build points at inside the source tree.
std::string pages_commands_source() {
    // Four steps up from app/tests/ocr/data lead through ocr, tests and app to the source root, so
    // moving that folder breaks this path.
    const std::filesystem::path file = std::filesystem::path(MV_OCR_FIXTURES) / ".." / ".." / ".." /
                                       ".." / "ui" / "assets" / "commands.js";
    // A file that cannot be opened gives an empty text, which the test reports as not found.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every command name the pages call: the table's second column, the
// editor's export constant and the methods that invoke by hand.
std::set<std::string> pages_command_names(const std::string& source) {
    // Static, so the patterns are compiled once. Each captures just the command name, in single
    // quotes and made of lower-case letters and underscores: ['openFolder', 'open_folder' gives
    // open_folder. A name written in another style is not found.
    static const std::regex kPatterns[] = {
        std::regex(R"(\[\s*'[A-Za-z]+',\s*'([a-z_]+)')"),
        std::regex(R"(EDITOR_EXPORT\s*=\s*'([a-z_]+)')"),
        std::regex(R"(invoke\(\s*'([a-z_]+)')"),
    };
    std::set<std::string> names;
    for (const std::regex& pattern : kPatterns) {
        for (std::sregex_iterator it(source.begin(), source.end(), pattern), end; it != end; ++it) {
            names.insert((*it)[1].str());
        }
    }
    return names;
}

commands::Services every_command(state::AppState& state) {
    commands::Services services;
    add_feature_commands(services, state, {});
    return services;
}

TEST(FeatureCommands, RegisterExactlyTheCommandsThePagesCall) {
    const std::string source = pages_commands_source();
    // Stops here, since an empty source would make every registered command look superfluous
    // below.
    ASSERT_FALSE(source.empty()) << "ui/assets/commands.js not found";
    const std::set<std::string> called = pages_command_names(source);
    state::AppState state;
    std::set<std::string> registered;
    for (const auto& [name, command] : every_command(state).commands) {
        registered.insert(name);
        EXPECT_TRUE(command.body) << name;
    }
    // Equal sets check both directions: a command no page calls fails, and so does a call without
    // a command.
    EXPECT_EQ(registered, called);
}

// The thread of each command, written out independently of the features.
const char* const kMainThread =
    "capture capture_reveal preview_file_name onboarding open_external get_bootstrap gif_info "
    "diagnostics open_folder startup_notices get_capture capture_delayed close_preview "
    "pins_close_all pins_release editor_open open_text_action gif_reveal gif_stop steps_start "
    "steps_discard steps_state steps_move steps_delete steps_set_text steps_set_title";

TEST(FeatureCommands, RunTheShortCommandsOnTheMainThreadAndTheRestOnThePool) {
    const auto main = words(kMainThread);
    state::AppState state;
    const commands::Services services = every_command(state);
    std::set<std::string> on_main;
    for (const auto& [name, command] : services.commands) {
        SCOPED_TRACE(name);
        const bool expected_main = main.count(name) == 1;
        EXPECT_EQ(command.runs_on, expected_main ? RunsOn::MainThread : RunsOn::TaskPool);
        if (expected_main) on_main.insert(name);
    }
    // The loop sees registered names only, so this comparison catches a listed name that is not
    // registered.
    EXPECT_EQ(on_main, main);
}

// Lookup must neither fold case nor trim nor accept a prefix. The last check passes the length 9
// explicitly, because a view made from the literal alone would end at the NUL and hold just
// "capture", which does exist.
TEST(FeatureCommands, MatchNamesExactly) {
    state::AppState state;
    const commands::Services services = every_command(state);
    for (const char* name : {"Capture", "capture ", " capture", "CAPTURE", "capture\n", "",
                             "history", "history_list_", "get-bootstrap", "getBootstrap"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(commands::find_command(services.commands, name), nullptr);
    }
    // A name with an embedded NUL is not the name before it.
    EXPECT_EQ(commands::find_command(services.commands, std::string_view("capture\0x", 9)),
              nullptr);
}

}  // namespace
}  // namespace mirvane_lib::app
