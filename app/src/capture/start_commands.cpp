/*
 * Holds the bodies of two page commands and registers them. Each body reads its argument first and
 * answers an argument error before it calls a service. Registration copies three service functions
 * into a shared object handed over with the table, so they must be set before add_start_commands
 * runs; a later change to them does not reach these commands.
 */
#include "app/src/capture/start_commands.h"

#include <memory>
#include <string>
#include <utility>

#include "app/src/capture/command_values.h"
#include "app/src/commands/path_text.h"

namespace mirvane_lib::capture {
namespace {

using shell::host::CommandAnswer;
using shell::host::CommandCall;

CommandAnswer capture(const commands::Services& services, const CommandCall& call) {
    auto mode = commands::required_arg<mv_core::capture_service::CaptureMode>(
        call, "mode", mv_core::capture_service::CaptureMode::deserialize_arg);
    if (!mode) return std::move(mode).error();
    // The capture's outcome reaches the pages later as an event.
    services.start_capture(*mode);
    return null_answer();
}

CommandAnswer capture_reveal(const commands::Services& services, const CommandCall& call) {
    auto id = id_arg(call);
    if (!id) return std::move(id).error();
    const commands::SavedPathLookup saved = services.capture_saved_path(*id);
    // Two failures stay apart: an id with no record answers error.unknown, while a capture that is
    // found but has no saved path answers error.save, and Explorer is not called for either.
    if (!saved.found) return std::string("error.unknown");
    if (!saved.path) return std::string("error.save");
    auto shown = services.reveal_in_explorer(commands::path_text(*saved.path));
    if (!shown) return shown.error().display();
    return null_answer();
}

}  // namespace

void add_start_commands(commands::Services& services) {
    auto used = std::make_shared<commands::Services>();
    used->start_capture = services.start_capture;
    used->capture_saved_path = services.capture_saved_path;
    used->reveal_in_explorer = services.reveal_in_explorer;
    const commands::SharedCommand<commands::Services> table[] = {
        {{"capture", commands::kMainThread}, capture},
        {{"capture_reveal", commands::kMainThread}, capture_reveal},
    };
    commands::add_all<commands::Services>(services, used, table);
}

}  // namespace mirvane_lib::capture
