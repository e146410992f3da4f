#pragma once

// What every history command body shares: the state, the Windows pieces
// and the services it reads, copied once at registration.

#include <cstdint>
#include <memory>
#include <string>

#include "app/src/commands/services.h"
#include "app/src/history/commands.h"
#include "app/src/shell/host/host.h"
#include "app/src/state/app_state.h"

namespace mirvane_lib::history {

using shell::host::CommandAnswer;

struct Context {
    state::AppState& state;
    HistorySystem system;
    decltype(commands::Services::config_snapshot) config_snapshot;
    decltype(commands::Services::update_config) update_config;
    decltype(commands::Services::local_now) local_now;
    decltype(commands::Services::monitors) monitors;
    decltype(commands::Services::virtual_screen) virtual_screen;
    decltype(commands::Services::reveal_in_explorer) reveal_in_explorer;

    // The clock for the library's time stamps: 0 before 1970.
    std::int64_t now_ms() const;
    // Sets one onboarding flag once, writing the settings file at that
    // moment only; a failed write keeps the flag in memory.
    void mark_onboarding(bool mv_core::config::Onboarding::*flag) const;
};

inline CommandAnswer null_answer() { return mv_core::json::OrderedTree(); }

// Each file's share of the commands.
void add_item_commands(commands::Services& services, const std::shared_ptr<const Context>& context);
void add_view_commands(commands::Services& services, const std::shared_ptr<const Context>& context);
void add_pin_commands(commands::Services& services, const std::shared_ptr<const Context>& context);
void add_collection_commands(commands::Services& services,
                             const std::shared_ptr<const Context>& context);
void add_edit_commands(commands::Services& services, const std::shared_ptr<const Context>& context);

}  // namespace mirvane_lib::history
