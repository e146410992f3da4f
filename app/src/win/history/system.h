#pragma once

#include <memory>

#include "app/src/commands/services.h"
#include "app/src/history/commands.h"

namespace mirvane_lib::win::app {
class App;
}

namespace mirvane_lib::win::history {

// The Windows pieces of the history commands: the clipboard, the cursor,
// the pin thread kept in `state.pins`, and the dialogs' grants through
// `claim_write`. `state` outlives what is returned.
mirvane_lib::history::HistorySystem windows_history_system(
    mirvane_lib::state::AppState& state,
    decltype(mirvane_lib::history::HistorySystem::claim_write) claim_write);

// The Windows pieces over the application's state, writing a page's path
// only where the shell's dialogs granted it.
mirvane_lib::history::HistorySystem app_history_system(
    mirvane_lib::state::AppState& state, const std::weak_ptr<mirvane_lib::win::app::App>& app);

}  // namespace mirvane_lib::win::history
