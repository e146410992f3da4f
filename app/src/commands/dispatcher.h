#pragma once

#include <optional>
#include <string_view>

#include "app/src/commands/services.h"
#include "app/src/shell/host/host.h"

namespace mirvane_lib::commands {

// The answer of a command registered without a body.
inline constexpr const char* kUnavailableKey = "error.unavailable";

// Routes the pages' named commands to the bodies the features registered in
// the services. The host picks the thread (runs_on_main, from the same
// registry) and then calls handle on it: the main thread for the short
// commands, a pool thread for the others. Const and thread-safe; the
// services take their own locks.
class Dispatcher {
public:
    explicit Dispatcher(Services services) : services_(std::move(services)) {}

    // Nothing for a name that is no command (the host answers "not found");
    // otherwise the body's answer, or the argument error without running it.
    std::optional<shell::host::CommandAnswer> handle(const shell::host::CommandCall& call) const;

    const Services& services() const noexcept { return services_; }

private:
    Services services_;
};

// The handlers the page host takes.
struct HostHandlers {
    shell::host::CommandHandler handle_command;
    std::function<bool(std::string_view name)> runs_on_main;
    shell::host::ImageHandler serve_image;
};

HostHandlers make_host_handlers(Services services);

}  // namespace mirvane_lib::commands
