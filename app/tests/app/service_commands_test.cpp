/*
 * Runs the service commands by name and JSON arguments, then compares the answer's text with what
 * the system was asked to do. A Recorder hands out Services whose callbacks write back into it;
 * Registered takes those Services, adds the commands and runs each call against them. The
 * callbacks point at the Recorder, so it must be declared before Registered and stay in place
 * until the last call. A test that needs more than the Recorder offers changes the Services before
 * handing them over, since Registered keeps its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/src/app/feature_commands.h"
#include "app/src/settings/page_commands.h"
#include "app/tests/commands/run_command.h"
#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::app {
namespace {

using commands::SavedPathLookup;
using commands::Services;
using commands::test::answer_text;
using commands::test::call_of;
using mv_core::json::OrderedTree;
using mv_core::json::Tree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

// The commands that need only the services, registered once the test has
// filled them, and run as the page host runs them.
class Registered {
public:
    // Adds the commands to the member, because the parameter has already been moved from when the
    // body runs.
    explicit Registered(Services services) : services_(std::move(services)) {
        add_service_commands(services_);
    }
    // An empty optional means that no command has this name. A command that ran and failed still
    // gives an answer, whose text starts with "error: ".
    std::optional<CommandAnswer> handle(const CommandCall& call) const {
        return commands::test::run_command(services_, call);
    }

private:
    Services services_;
};

// Services that record what the commands asked of the system.
struct Recorder {
    std::vector<std::string> shell_calls;  // "verb target"
    std::vector<std::string> reveals;
    std::vector<std::string> captures;
    mv_core::config::Config config;
    // Counts only changes that returned true, so a change that found nothing to alter leaves it as
    // it was.
    int config_writes = 0;
    // Makes both shell_execute and reveal_in_explorer fail. The request is recorded all the same.
    bool shell_fails = false;

    // The recording callbacks capture this, so the Recorder must outlive the returned Services and
    // must not be moved while they are in use.
    Services services() {
        Services s;
        s.shell_execute = [this](std::string_view verb,
                                 std::string_view target) -> mv_core::Status<> {
            // Recorded before the failure is decided, so a test can tell a call that failed from
            // one that was never made.
            shell_calls.push_back(std::string(verb) + " " + std::string(target));
            if (shell_fails) return mv_core::Error::other("ShellExecute failed (5)");
            return {};
        };
        s.reveal_in_explorer = [this](std::string_view path) -> mv_core::Status<> {
            reveals.emplace_back(path);
            if (shell_fails) return mv_core::Error::other("could not start Explorer");
            return {};
        };
        s.start_capture = [this](const mv_core::capture_service::CaptureMode& mode) {
            captures.push_back(mv_core::capture_service::debug_text(mode));
        };
        // Applies the change to the Recorder's own config and reads its result as "something
        // changed". No file is written.
        s.update_config = [this](const auto& change) -> mv_core::Status<> {
            if (change(config)) ++config_writes;
            return {};
        };
        // Gives the three cases of a lookup: 3 is known and has a path, 4 is known but has none,
        // and any other id gets the default lookup, which capture_reveal answers with
        // error.unknown.
        s.capture_saved_path = [](std::uint64_t id) {
            if (id == 3) return SavedPathLookup{true, std::filesystem::path("/shots/three.png")};
            if (id == 4) return SavedPathLookup{true, std::nullopt};
            return SavedPathLookup{};
        };
        s.gif_result = [](std::uint64_t id) -> std::optional<OrderedTree> {
            if (id != 2) return std::nullopt;
            return OrderedTree{{"id", 2}, {"frames", 10}};
        };
        return s;
    }
};

TEST(ServiceCommands, LeavesUnknownNamesToTheHost) {
    Recorder recorder;
    const Registered registered(recorder.services());
    // The arguments are valid for capture, so a loose match of "Capture" or "capture " would run
    // it and leave an entry in captures.
    for (const char* name : {"Capture", "capture ", "open_folders", "", "echo"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(registered.handle(call_of(name, R"({"mode":{"kind":"region"}})")).has_value());
    }
    EXPECT_TRUE(recorder.captures.empty());
}

TEST(ServiceCommands, RefusesMissingAndIllTypedArgumentsWithoutRunning) {
    // The rows cover a missing key, a value of the wrong type and a number that does not fit. Keys
    // are matched by case, so "ID" counts as a missing id, and neither -3 nor 3.5 is accepted for
    // one.
    const struct {
        const char* name;
        const char* args;
        const char* error;  // the start of the answer's text
    } cases[] = {
        {"capture", "{}",
         "error: invalid args `mode` for command `capture`: command capture missing required key "
         "mode"},
        {"capture", R"({"mode":{"kind":"everything"}})",
         "error: invalid args `mode` for command `capture`: "},
        {"capture", R"({"mode":7})",
         "error: invalid args `mode` for command `capture`: invalid type"},
        {"capture_reveal", R"({"id":"3"})",
         "error: invalid args `id` for command `capture_reveal`: invalid type: string"},
        {"capture_reveal", R"({"id":-3})",
         "error: invalid args `id` for command `capture_reveal`: "},
        {"capture_reveal", R"({"id":3.5})",
         "error: invalid args `id` for command `capture_reveal`: "},
        {"capture_reveal", R"({"ID":3})",
         "error: invalid args `id` for command `capture_reveal`: command capture_reveal missing "
         "required key id"},
        {"preview_file_name", R"({"pattern":5})",
         "error: invalid args `pattern` for command `preview_file_name`: invalid type"},
        {"onboarding", R"({"step":null})", "error: invalid args `step` for command `onboarding`: "},
        {"open_external", "{}",
         "error: invalid args `target` for command `open_external`: command open_external missing "
         "required key target"},
        {"open_external", R"({"target":["ms-settings:easeofaccess-keyboard"]})",
         "error: invalid args `target` for command `open_external`: invalid type"},
        {"gif_info", "{}",
         "error: invalid args `id` for command `gif_info`: command gif_info missing"},
        {"open_folder", R"({"kind":true})",
         "error: invalid args `kind` for command `open_folder`: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        // New for each row, so that a side effect is reported for the row that caused it.
        Recorder recorder;
        const Registered registered(recorder.services());
        const std::string text = answer_text(registered.handle(call_of(c.name, c.args)));
        // Compares only as many characters as the row gives, because some rows stop before the
        // detailed reason. The whole text is printed on failure.
        EXPECT_EQ(text.substr(0, std::string_view(c.error).size()), c.error) << text;
        EXPECT_TRUE(recorder.captures.empty());
        EXPECT_TRUE(recorder.shell_calls.empty());
        EXPECT_TRUE(recorder.reveals.empty());
        EXPECT_EQ(recorder.config_writes, 0);
    }
}

TEST(ServiceCommands, StartsACaptureAndAnswersAtOnce) {
    Recorder recorder;
    const Registered registered(recorder.services());
    EXPECT_EQ(answer_text(registered.handle(
                  call_of("capture", R"({"mode":{"kind":"monitor","index":1}})"))),
              "null");
    // The answer carries no capture result. What was asked for shows only here, where index 1 of
    // the monitor mode reads as Monitor(1).
    EXPECT_EQ(recorder.captures, std::vector<std::string>{"Monitor(1)"});
}

TEST(ServiceCommands, RevealsOnlyASavedRecentCapture) {
    // The last column counts requests, not successes: id 3 with a failing shell still makes one,
    // while an id without a path, or an unknown one, is answered before Explorer is asked.
    const struct {
        const char* args;
        bool shell_fails;
        const char* answer;
        std::size_t reveals;
    } cases[] = {
        {R"({"id":3})", false, "null", 1},
        {R"({"id":3})", true, "error: could not start Explorer", 1},
        {R"({"id":4})", false, "error: error.save", 0},
        {R"({"id":9})", false, "error: error.unknown", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Recorder recorder;
        recorder.shell_fails = c.shell_fails;
        const Registered registered(recorder.services());
        EXPECT_EQ(answer_text(registered.handle(call_of("capture_reveal", c.args))), c.answer);
        // Stops the test on a wrong count, since the next lines read the first element.
        ASSERT_EQ(recorder.reveals.size(), c.reveals);
        if (c.reveals) {
            EXPECT_EQ(recorder.reveals[0], "/shots/three.png");
        }
    }
}

TEST(ServiceCommands, NamesASampleFileFromThePattern) {
    Recorder recorder;
    Services services = recorder.services();
    // A fixed clock makes the names repeatable: year 2026, month 3 and day 4 come out as
    // 2026-03-04, with month and day padded to two digits.
    services.local_now = [] { return mv_core::LocalTime{2026, 3, 4, 5, 6, 7, 8}; };
    const Registered registered(std::move(services));
    const auto name = [&](const char* pattern) {
        return answer_text(
            registered.handle(call_of("preview_file_name", Tree{{"pattern", pattern}}.dump())));
    };
    // The answer is JSON text, so the expected names include their quotes. No capture exists here;
    // size, mode and application are sample values.
    EXPECT_EQ(name("{w}x{h}"), R"("1280x720.png")");
    EXPECT_EQ(name("{yyyy}-{MM}-{dd}_{mode}_{app}"), R"("2026-03-04_region_Chrome.png")");
    // An empty pattern must still give a usable name, whose exact form is left open. With its
    // quotes it must be longer than the 6 characters of ".png", and its last 5 must be .png and
    // the closing quote.
    const std::string fallback = name("");
    EXPECT_GT(fallback.size(), std::string(R"(".png")").size()) << fallback;
    EXPECT_EQ(fallback.substr(fallback.size() - 5), R"(.png")");
}

TEST(ServiceCommands, SetsAnOnboardingFlagOnceAndWritesOnlyThen) {
    Recorder recorder;
    const Registered registered(recorder.services());
    const auto step = [&](const char* value) {
        return answer_text(registered.handle(call_of("onboarding", Tree{{"step", value}}.dump())));
    };
    // A step that matches no known name, be it through case, a trailing space or a field's name
    // such as "pinned", is answered with null and changes nothing. It is not an error.
    EXPECT_EQ(step("Dismiss"), "null");
    EXPECT_EQ(step("pinned"), "null");
    EXPECT_EQ(step("dismiss "), "null");
    EXPECT_EQ(recorder.config_writes, 0);
    EXPECT_FALSE(recorder.config.state.onboarding.dismissed);
    EXPECT_FALSE(recorder.config.state.onboarding.pinned);

    // The second call finds the flag already set and adds no write, so two calls leave the count
    // at 1.
    EXPECT_EQ(step("dismiss"), "null");
    EXPECT_EQ(step("dismiss"), "null");
    EXPECT_EQ(recorder.config_writes, 1);
    EXPECT_TRUE(recorder.config.state.onboarding.dismissed);
    EXPECT_FALSE(recorder.config.state.onboarding.opened_history);

    // The step is called history, but the flag it sets is opened_history. As a different flag it
    // counts as a new change, which makes 2 writes.
    EXPECT_EQ(step("history"), "null");
    EXPECT_EQ(recorder.config_writes, 2);
    EXPECT_TRUE(recorder.config.state.onboarding.opened_history);
}

TEST(ServiceCommands, OpensOnlyTheTwoFixedExternalTargets) {
    // Targets are compared as exact text, so one trailing space or a scheme in capitals is enough
    // for a refusal. The last column tells whether the shell was asked, which is also true where
    // the shell then fails.
    const struct {
        std::string target;
        bool shell_fails;
        const char* answer;
        bool opened;
    } cases[] = {
        {settings::kKeyboardSettings, false, "null", true},
        {settings::kSupportMail, false, "null", true},
        {settings::kKeyboardSettings, true, "error: ShellExecute failed (5)", true},
        {std::string(settings::kKeyboardSettings) + " ", false, "error: not allowed", false},
        {"MS-SETTINGS:easeofaccess-keyboard", false, "error: not allowed", false},
        {"https://example.com/", false, "error: not allowed", false},
        {"C:\\Windows\\System32\\cmd.exe", false, "error: not allowed", false},
        {"", false, "error: not allowed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Recorder recorder;
        recorder.shell_fails = c.shell_fails;
        const Registered registered(recorder.services());
        EXPECT_EQ(answer_text(registered.handle(
                      call_of("open_external", Tree{{"target", c.target}}.dump()))),
                  c.answer);
        // The target must reach the shell unchanged, with the verb open. A refused target must
        // leave no call at all.
        EXPECT_EQ(recorder.shell_calls, c.opened ? std::vector<std::string>{"open " + c.target}
                                                 : std::vector<std::string>{});
    }
}

TEST(ServiceCommands, DescribesARecentGifOrAnswersNull) {
    Recorder recorder;
    const Registered registered(recorder.services());
    EXPECT_EQ(answer_text(registered.handle(call_of("gif_info", R"({"id":2})"))),
              R"({"id":2,"frames":10})");
    // An id without a result is answered with null here, whereas capture_reveal answers an unknown
    // id with an error.
    EXPECT_EQ(answer_text(registered.handle(call_of("gif_info", R"({"id":3})"))), "null");
}

TEST(ServiceCommands, OpensEachFolderCreatingItFirst) {
    mv_core::test::TempDir temp;
    Recorder recorder;
    Services services = recorder.services();
    services.library_dir = temp / "local/library";
    // This is a file path, but the folder to open is its parent: the config row below expects
    // roaming to be created and shown.
    services.config_path = temp / "roaming/config.json";
    services.log_dir = temp / "local/logs";
    services.default_save_dir = temp / "Pictures/Screenshots";
    std::filesystem::path configured = temp / "chosen/deep/folder";
    // Captured by reference, so that the later change of configured reaches the commands that are
    // already registered.
    services.output_folder = [&configured] { return configured; };
    const Registered registered(std::move(services));
    const auto open = [&](const char* kind) {
        return answer_text(registered.handle(call_of("open_folder", Tree{{"kind", kind}}.dump())));
    };

    // The test makes none of these folders itself, so is_directory in the loop shows that the
    // command created them, parents included, as for chosen/deep/folder.
    const struct {
        const char* kind;
        std::filesystem::path folder;
    } cases[] = {
        {"library", temp / "local/library"},
        {"config", temp / "roaming"},
        {"save", configured},
        {"logs", temp / "local/logs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        recorder.shell_calls.clear();
        EXPECT_EQ(open(c.kind), "null");
        EXPECT_TRUE(std::filesystem::is_directory(c.folder));
        // Folders go to the shell with the verb explore, not with the open used for external
        // targets.
        EXPECT_EQ(recorder.shell_calls, std::vector<std::string>{"explore " + c.folder.string()});
    }

    // The last round of the loop left one call behind. Without this the check after the refused
    // names would fail.
    recorder.shell_calls.clear();
    for (const char* kind : {"Logs", "LIBRARY", "save ", "", "desktop"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(open(kind), "error: unknown folder");
    }
    EXPECT_TRUE(recorder.shell_calls.empty());

    // A file where the save folder should be.
    configured = temp / "blocked";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command tries to create a folder in its place.
    std::ofstream(configured) << "x";
    EXPECT_EQ(open("save"), "error: error.save");
    // Creating the folder comes first, so its failure ends the command before the shell is asked.
    EXPECT_TRUE(recorder.shell_calls.empty());

    // The logs folder exists by now, so only the shell can fail, and its own message is passed on
    // instead of error.save.
    recorder.shell_fails = true;
    EXPECT_EQ(open("logs"), "error: ShellExecute failed (5)");
}

}  // namespace
}  // namespace mirvane_lib::app
