/*
 * Carries out four small page commands that preview a name, record a welcome step, or open a
 * target or folder in the shell. Each reads one text argument, returns the reader's error when
 * that fails, and then works through a copy of the services taken at registration. The two opening
 * commands compare the argument with fixed values before anything reaches the shell.
 */
#include "app/src/settings/page_commands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/src/commands/args.h"
#include "app/src/commands/path_text.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::settings {
namespace {

using commands::Services;
using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

CommandAnswer null_answer() { return OrderedTree(); }

CommandAnswer preview_file_name(const Services& services, const CommandCall& call) {
    auto pattern = commands::text_arg(call, "pattern");
    if (!pattern) return std::move(pattern).error();
    // The preview describes an invented capture, so it needs no real one; the time is the present
    // one, so a pattern that uses it changes between calls.
    mv_core::naming::NamingContext sample;
    sample.mode = "region";
    sample.app = "chrome.exe";
    sample.width = 1280;
    sample.height = 720;
    sample.time = services.local_now();
    // The extension is added after rendering, so it is no part of the pattern.
    return OrderedTree(mv_core::naming::render_pattern(pattern->value, sample) + ".png");
}

CommandAnswer onboarding(const Services& services, const CommandCall& call) {
    auto step = commands::text_arg(call, "step");
    if (!step) return std::move(step).error();
    const std::string name = std::move(step).value().value;
    // A flag already set writes nothing; a failed write keeps the flag in
    // memory for the next settings write.
    (void)services.update_config([&name](mv_core::config::Config& config) {
        auto& flags = config.state.onboarding;
        // The word "dismiss" selects one flag and "history" the other; any other word gives a null
        // pointer.
        bool* flag = name == "dismiss"   ? &flags.dismissed
                     : name == "history" ? &flags.opened_history
                                         : nullptr;
        // The null test must come first, since the second half reads through the pointer.
        if (flag == nullptr || *flag) return false;
        *flag = true;
        return true;
    });
    // An unknown step, a flag already set and a newly set flag all get this same answer.
    return null_answer();
}

CommandAnswer open_external(const Services& services, const CommandCall& call) {
    auto target = commands::text_arg(call, "target");
    if (!target) return std::move(target).error();
    const std::string& text = target->value;
    // The whole text must match, so a target with a different case or an added suffix is refused.
    if (text != kKeyboardSettings && text != kSupportMail) return std::string("not allowed");
    auto opened = services.shell_execute("open", text);
    if (!opened) return opened.error().display();
    return null_answer();
}

// Maps a folder name to its path. The empty path stands for an unknown name, but a known name can
// also give one when its service value is empty, so the caller tests for both cases.
std::filesystem::path folder_of(const Services& services, const std::string& name) {
    if (name == "library") return services.library_dir;
    if (name == "config") return services.config_path.parent_path();
    if (name == "save") {
        // Without an output folder function the default save folder is used.
        return services.output_folder ? services.output_folder() : services.default_save_dir;
    }
    if (name == "logs") return services.log_dir;
    return {};
}

CommandAnswer open_folder(const Services& services, const CommandCall& call) {
    auto kind = commands::text_arg(call, "kind");
    if (!kind) return std::move(kind).error();
    const std::string& name = kind->value;
    // Keeps an unknown name apart from a known one whose folder cannot be had: the first answers
    // "unknown folder", the second "error.save" below.
    if (name != "library" && name != "config" && name != "save" && name != "logs") {
        return std::string("unknown folder");
    }
    const std::filesystem::path folder = folder_of(services, name);
    // A failure to create is judged by what exists afterwards.
    std::error_code error;
    // The overload with an error code does not throw for file system errors. Its return value is
    // no use here, because it is false for a folder that already exists too.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    // A plain file that has the folder's name fails this test as well.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return std::string("error.save");
    }
    auto opened = services.shell_execute("explore", commands::path_text(folder));
    if (!opened) return opened.error().display();
    return null_answer();
}

}  // namespace

void add_page_commands(Services& services) {
    // One copy serves all four commands, so later changes to the members of `services` do not
    // reach it.
    auto read = std::make_shared<Services>(services);
    read->commands.clear();  // the bodies read none of them
    const commands::SharedCommand<Services> table[] = {
        {{"preview_file_name", commands::kMainThread}, preview_file_name},
        {{"onboarding", commands::kMainThread}, onboarding},
        {{"open_external", commands::kMainThread}, open_external},
        {{"open_folder", commands::kMainThread}, open_folder},
    };
    commands::add_all<Services>(services, read, table);
}

}  // namespace mirvane_lib::settings
