#include "app/src/commands/dispatcher.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/src/bootstrap/bootstrap.h"
#include "app/src/command_args.h"
#include "app/src/commands/path_text.h"
#include "app/src/commands/table.h"
#include "app/src/diagnostics/diagnostics.h"
#include "app/src/scheme/image_routes.h"
#include "mv-core/src/json/source.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::commands {
namespace {

using mv_core::json::OrderedTree;
using mv_core::json::Source;
using mv_core::json::Tree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

template <typename T, typename Reader>
mv_core::Result<T, std::string> arg(const CommandCall& call, std::string_view key, Reader&& read) {
    return read_command_arg<T>(call.args, call.name, key, std::forward<Reader>(read));
}

mv_core::Result<std::uint64_t, std::string> u64_arg(const CommandCall& call, std::string_view key) {
    return arg<std::uint64_t>(call, key,
                              [](Source& source) { return mv_core::json::read_u64(source); });
}

// A text argument (a result cannot carry a text both as value and as error).
struct Text {
    std::string value;
};

mv_core::Result<Text, std::string> string_arg(const CommandCall& call, std::string_view key) {
    return arg<Text>(call, key, [](Source& source) -> mv_core::json::Read<Text> {
        auto text = source.read_string();
        if (!text) return std::move(text).error();
        return Text{std::move(text).value()};
    });
}

CommandAnswer null_answer() { return OrderedTree(); }

CommandAnswer capture(const Services& services, const CommandCall& call) {
    auto mode = arg<mv_core::CaptureMode>(call, "mode", mv_core::CaptureMode::deserialize_arg);
    if (!mode) return std::move(mode).error();
    // The capture's outcome reaches the pages later as an event.
    services.start_capture(*mode);
    return null_answer();
}

CommandAnswer capture_reveal(const Services& services, const CommandCall& call) {
    auto id = u64_arg(call, "id");
    if (!id) return std::move(id).error();
    const SavedPathLookup saved = services.capture_saved_path(*id);
    if (!saved.found) return std::string("error.unknown");
    if (!saved.path) return std::string("error.save");
    auto shown = services.reveal_in_explorer(path_text(*saved.path));
    if (!shown) return shown.error().display();
    return null_answer();
}

CommandAnswer preview_file_name(const Services& services, const CommandCall& call) {
    auto pattern = string_arg(call, "pattern");
    if (!pattern) return std::move(pattern).error();
    mv_core::naming::NamingContext sample;
    sample.mode = "region";
    sample.app = "chrome.exe";
    sample.width = 1280;
    sample.height = 720;
    sample.time = services.local_now();
    return OrderedTree(mv_core::naming::render_pattern(pattern->value, sample) + ".png");
}

CommandAnswer onboarding(const Services& services, const CommandCall& call) {
    auto step = string_arg(call, "step");
    if (!step) return std::move(step).error();
    const std::string name = std::move(step).value().value;
    // A flag already set writes nothing; a failed write keeps the flag in
    // memory for the next settings write.
    (void)services.update_config([&name](mv_core::config::Config& config) {
        auto& flags = config.state.onboarding;
        bool* flag = name == "dismiss"   ? &flags.dismissed
                     : name == "history" ? &flags.opened_history
                                         : nullptr;
        if (flag == nullptr || *flag) return false;
        *flag = true;
        return true;
    });
    return null_answer();
}

CommandAnswer open_external(const Services& services, const CommandCall& call) {
    auto target = string_arg(call, "target");
    if (!target) return std::move(target).error();
    const std::string& text = target->value;
    if (text != kKeyboardSettings && text != kSupportMail) return std::string("not allowed");
    auto opened = services.shell_execute("open", text);
    if (!opened) return opened.error().display();
    return null_answer();
}

CommandAnswer gif_info(const Services& services, const CommandCall& call) {
    auto id = u64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto result = services.gif_result(*id);
    return result ? std::move(*result) : OrderedTree();
}

CommandAnswer open_folder(const Services& services, const CommandCall& call) {
    auto kind = string_arg(call, "kind");
    if (!kind) return std::move(kind).error();
    std::filesystem::path folder;
    const std::string& name = kind->value;
    if (name == "library") {
        folder = services.library_dir;
    } else if (name == "config") {
        folder = services.config_path.parent_path();
    } else if (name == "save") {
        folder = services.output_folder ? services.output_folder() : services.default_save_dir;
    } else if (name == "logs") {
        folder = services.log_dir;
    } else {
        return std::string("unknown folder");
    }
    // A failure to create is judged by what exists afterwards.
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return std::string("error.save");
    }
    auto opened = services.shell_execute("explore", path_text(folder));
    if (!opened) return opened.error().display();
    return null_answer();
}

}  // namespace

std::optional<CommandAnswer> Dispatcher::handle(const CommandCall& call) const {
    if (find_command(call.name) == nullptr) return std::nullopt;
    try {
        return run(call);
    } catch (const std::exception&) {
        return CommandAnswer(std::string("error.unknown"));
    } catch (...) {
        return CommandAnswer(std::string("error.unknown"));
    }
}

CommandAnswer Dispatcher::run(const CommandCall& call) const {
    const std::string_view name = call.name;
    if (name == "capture") return capture(services_, call);
    if (name == "capture_reveal") return capture_reveal(services_, call);
    if (name == "preview_file_name") return preview_file_name(services_, call);
    if (name == "onboarding") return onboarding(services_, call);
    if (name == "open_external") return open_external(services_, call);
    if (name == "get_bootstrap") return bootstrap::to_json(bootstrap::bootstrap(services_));
    if (name == "gif_info") return gif_info(services_, call);
    if (name == "diagnostics") {
        return OrderedTree(diagnostics::diagnostics_text(diagnostics::gather_facts(services_)));
    }
    if (name == "open_folder") return open_folder(services_, call);
    const auto body = services_.bodies.find(name);
    if (body != services_.bodies.end() && body->second) return body->second(call);
    return std::string(kUnavailableKey);
}

HostHandlers make_host_handlers(Services services) {
    auto dispatcher = std::make_shared<const Dispatcher>(std::move(services));
    HostHandlers handlers;
    handlers.handle_command = [dispatcher](const CommandCall& call) {
        return dispatcher->handle(call);
    };
    handlers.runs_on_main = [](std::string_view name) { return runs_on_main(name); };
    handlers.serve_image = [dispatcher](std::string_view path) {
        return scheme::serve_image_request(dispatcher->services(), path);
    };
    return handlers;
}

}  // namespace mirvane_lib::commands
