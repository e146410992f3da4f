#pragma once

#include <memory>

#include "app/src/shell/host/host.h"
#include "app/src/shell/identity.h"
#include "app/src/shell/page_view.h"
#include "app/src/state/app_state.h"
#include "app/src/win/shell/application.h"
#include "mv-core/src/base/threads/owned_threads.h"

namespace mirvane_lib::win::app {

class ServiceEvents;

// The running program as every handler reaches it: the native shell, the
// page host with the view that shows its pages, and, from the setup
// sequence on, the shared state. Handlers get it through an AppHandle; a
// thread that may outlive its caller keeps a clone of the handle.
class App {
public:
    App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    win::shell::Application& shell() { return *shell_; }
    bool has_shell() const noexcept { return shell_ != nullptr; }
    mirvane_lib::shell::host::PageHost* host() { return host_.get(); }
    const mirvane_lib::shell::ShellIdentity& identity() const { return shell_->identity(); }

    // Present from the setup sequence's hand-over on; no handler that needs
    // it can run before then.
    mirvane_lib::state::AppState& state() { return *state_; }
    bool has_state() const noexcept { return state_ != nullptr; }
    // Main thread, once, before the capture service starts.
    void set_state(std::unique_ptr<mirvane_lib::state::AppState> state) {
        state_ = std::move(state);
    }

    // The capture service's events and their ports, kept from the setup
    // sequence on. Main thread, once, after the state and before the
    // capture service starts.
    ServiceEvents* service_events() { return service_events_.get(); }
    void set_service_events(std::unique_ptr<ServiceEvents> events);

    // The handlers' work that must not hold up their caller (a capture
    // after the main window has left the screen, a late answer, the
    // history's retention, a step's label). Owned here, so that none of it
    // outlives the program: the exit finishes it within its bound.
    mv_core::base::threads::OwnedThreads& background() { return background_; }

    // Assembly by run(), in this order.
    void set_host(std::unique_ptr<mirvane_lib::shell::host::PageHost> host) {
        host_ = std::move(host);
    }
    void set_view(std::unique_ptr<mirvane_lib::shell::PageView> view) { view_ = std::move(view); }
    mirvane_lib::shell::PageView& view() { return *view_; }
    void set_shell(std::unique_ptr<win::shell::Application> shell) { shell_ = std::move(shell); }

private:
    std::unique_ptr<mirvane_lib::shell::host::PageHost> host_;
    std::unique_ptr<mirvane_lib::shell::PageView> view_;
    std::unique_ptr<win::shell::Application> shell_;
    std::unique_ptr<mirvane_lib::state::AppState> state_;
    std::unique_ptr<ServiceEvents> service_events_;  // uses the state
    mv_core::base::threads::OwnedThreads background_{"background work"};
};

using AppHandle = std::shared_ptr<App>;

}  // namespace mirvane_lib::win::app
