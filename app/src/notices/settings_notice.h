#pragma once

#include <filesystem>

#include "app/src/notices/startup_notices.h"
#include "mv-core/src/config/config.h"

namespace mirvane_lib::notices {

// The settings file at `path`, as Config::load reads it; a damaged file,
// kept under a new name, also leaves a notice naming that file.
mv_core::config::Config load_settings(const std::filesystem::path& path, StartupNotices& notices);

}  // namespace mirvane_lib::notices
