/*
 * Turns a start action into at most one call, a capture in its mode or the main window on its
 * route. Setup and forwarded starts both come through here.
 */
#include "app/src/win/app/start_action.h"

#include "app/src/win/app/capture_requests.h"
#include "app/src/win/app/main_window.h"

namespace mirvane_lib::win::app {

using mirvane_lib::app::StartAction;

void carry_out(const AppHandle& app, const StartAction& action) {
    switch (action.kind) {
        case StartAction::Kind::Capture:
            start_capture(app, action.mode, HideMain::No);
            break;
        case StartAction::Kind::ShowMain:
            show_main_window(app, action.route);
            break;
        case StartAction::Kind::Nothing:
            break;
    }
}

}  // namespace mirvane_lib::win::app
