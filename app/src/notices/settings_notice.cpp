/*
 * Loads the settings and, when the loader reports in `kept` that a damaged file was put aside,
 * queues one notice carrying that path as text.
 */
#include "app/src/notices/settings_notice.h"

#include <optional>

#include "mv-core/src/config/settings_file.h"
#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::notices {

mv_core::config::Config load_settings(const std::filesystem::path& path, StartupNotices& notices) {
    std::optional<std::filesystem::path> kept;
    mv_core::config::Config config = mv_core::config::load_reporting(path, kept);
    if (kept) notices.add({kSettingsDamaged, mv_core::files::path_text(*kept)});
    return config;
}

}  // namespace mirvane_lib::notices
