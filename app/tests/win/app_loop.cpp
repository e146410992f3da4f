#include "app/tests/win/app_loop.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "app/src/win/app/shutdown.h"
#include "app/src/win/shell/application.h"

namespace mirvane_lib::test {

void give_shell(win::app::AppHandle& app, const std::string& name,
                shell::test::RecordingView& view) {
    shell::ShellIdentity identity;
    identity.identifier = name + "-" + std::to_string(GetCurrentProcessId());
    app->set_shell(std::make_unique<win::shell::Application>(identity, view));
}

std::optional<int> run_driven(win::app::AppHandle& app,
                              const std::function<mv_core::Status<>()>& start,
                              std::function<void()> drive) {
    auto ran = app->shell().run([&]() -> mv_core::Status<> {
        if (auto started = start(); !started) return started;
        // The thread holds no share of the app: the caller's handle outlives
        // the loop, and the app must end with its caller.
        std::thread([&app, drive = std::move(drive)] {
            drive();
            app->shell().run_on_main([&app] { win::app::quit(app); });
        }).detach();
        return {};
    });
    if (!ran) return std::nullopt;
    return *ran;
}

}  // namespace mirvane_lib::test
