#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/config/config.h"

// Where the settings file's companions live, and the file steps of a save.
namespace mv_core::config {

// "config.json" gives "config.json.tmp".
std::filesystem::path temp_path(const std::filesystem::path& settings);
// The first of "config.json.corrupt-0" … "-99" that does not exist, else
// "config.json.corrupt".
std::filesystem::path backup_path(const std::filesystem::path& settings);

// Config::load, also telling where a damaged file was kept so that the user
// can be told; none for a sound, missing or unreadable file.
Config load_reporting(const std::filesystem::path& path,
                      std::optional<std::filesystem::path>& damaged_kept);

// The file steps a save takes, in order; tests put their own in to watch them.
struct SaveSteps {
    std::function<Status<IoError>(const std::filesystem::path&, std::string_view)> write;
    std::function<Status<IoError>(const std::filesystem::path&)> flush;
    std::function<Status<IoError>(const std::filesystem::path& from,
                                  const std::filesystem::path& to)>
        replace;

    // The real file system.
    static SaveSteps system();
};

// Config::save with the given steps.
Status<Error> save_with(const std::filesystem::path& path, const Config& config,
                        const SaveSteps& steps);

}  // namespace mv_core::config
