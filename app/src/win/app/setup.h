#pragma once

#include "app/src/app/cli.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/base/result.h"

namespace mirvane_lib::win::app {

inline constexpr char kVersion[] = "0.1.0";

// The setup hook, run once on the main thread before any other event: the
// folders, the log, the settings, the state, the capture service, the hot
// keys, the tray, the first-start flag and the command line's action. An
// error means the program cannot run.
mv_core::Status<> setup(const AppHandle& app, mirvane_lib::app::CliArgs args);

}  // namespace mirvane_lib::win::app
