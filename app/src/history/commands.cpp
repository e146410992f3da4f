/*
 * Wires the history commands together: one constant Context is built from the state, the Windows
 * pieces and the services, and five registration calls each share it with their own group of
 * commands. The clock and the onboarding setter that those bodies use through the Context are
 * defined here as well.
 */
#include "app/src/history/commands.h"

#include <chrono>
#include <memory>
#include <utility>

#include "app/src/history/context.h"

namespace mirvane_lib::history {

std::int64_t system_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Context::now_ms() const {
    const std::int64_t now = system.clock_ms();
    // A clock set before 1970 gives a negative count, so -5 becomes 0.
    return now < 0 ? 0 : now;
}

void Context::mark_onboarding(bool mv_core::config::Onboarding::*flag) const {
    // Every call takes the write lock; only the first one writes the file.
    (void)update_config([flag](mv_core::config::Config& config) {
        bool& value = config.state.onboarding.*flag;
        // False reports that nothing changed, which is what spares the file on later calls.
        if (value) return false;
        value = true;
        return true;
    });
}

void add_history_commands(commands::Services& services, state::AppState& state,
                          HistorySystem system) {
    // The services' members are copied, so replacing one in services after this call has no effect
    // on these commands. The state is held by reference.
    auto context = std::make_shared<const Context>(
        Context{state, std::move(system), services.config_snapshot, services.update_config,
                services.local_now, services.monitors, services.virtual_screen,
                services.reveal_in_explorer});
    add_item_commands(services, context);
    add_view_commands(services, context);
    add_pin_commands(services, context);
    add_collection_commands(services, context);
    add_edit_commands(services, context);
}

}  // namespace mirvane_lib::history
