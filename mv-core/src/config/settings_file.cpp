#include "mv-core/src/config/settings_file.h"

#include <mutex>
#include <set>
#include <string>

#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/file_system.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/json/writer.h"
#include "mv-core/src/log/facade.h"

namespace mv_core::config {

namespace {

constexpr std::string_view kTarget = "mv_core::config";
constexpr int kNumberedBackups = 100;

// Saves of one file must not overlap: they share its temporary file.
std::mutex g_save_mutex;

// Settings files that existed but could not be read at load. Their content
// is unknown, so the first save keeps a copy before replacing them.
std::mutex g_unread_mutex;
std::set<std::filesystem::path> g_unread;

std::filesystem::path key_of(const std::filesystem::path& path) { return path.lexically_normal(); }

void remember_unread(const std::filesystem::path& path) {
    std::lock_guard lock(g_unread_mutex);
    g_unread.insert(key_of(path));
}

// UTF-8 whatever the code page: string() is the ANSI code page under MinGW.
std::string utf8_of(const std::filesystem::path& path) {
    return files::utf8_from_path(path).value_or(std::string());
}

// Keeps a copy of a file that load could not read, before it is replaced.
Status<Error> keep_unread_file(const std::filesystem::path& path) {
    {
        std::lock_guard lock(g_unread_mutex);
        if (g_unread.count(key_of(path)) == 0) return {};
    }
    const std::filesystem::path backup = backup_path(path);
    auto copied = files::copy_file(path, backup);
    if (!copied && copied.error().kind() != IoErrorKind::NotFound) return Error::io(copied.error());
    if (copied) {
        log::log_warn(kTarget, log::format_text("kept the unread settings file as {}",
                                                utf8_of(backup.filename())));
    }
    std::lock_guard lock(g_unread_mutex);
    g_unread.erase(key_of(path));
    return {};
}

}  // namespace

std::filesystem::path temp_path(const std::filesystem::path& settings) {
    std::filesystem::path temp = settings;
    return temp.replace_extension(".json.tmp");
}

std::filesystem::path backup_path(const std::filesystem::path& settings) {
    for (int n = 0; n < kNumberedBackups; ++n) {
        std::filesystem::path candidate = settings;
        candidate.replace_extension(".json.corrupt-" + std::to_string(n));
        std::error_code query;
        if (!std::filesystem::exists(candidate, query)) return candidate;
    }
    std::filesystem::path last = settings;
    return last.replace_extension(".json.corrupt");
}

SaveSteps SaveSteps::system() {
    return {files::write_file, files::flush_file, files::replace_file};
}

Config Config::load(const std::filesystem::path& path) {
    std::optional<std::filesystem::path> ignored;
    return load_reporting(path, ignored);
}

Config load_reporting(const std::filesystem::path& path,
                      std::optional<std::filesystem::path>& damaged_kept) {
    auto bytes = files::read_file(path);
    if (!bytes) {
        if (bytes.error().kind() == IoErrorKind::NotFound) return Config::defaults();
        log::log_warn(kTarget, log::format_text("config read error ({}); using defaults",
                                                bytes.error().display()));
        remember_unread(path);
        return Config::defaults();
    }
    auto read = Config::deserialize(std::string_view(*bytes));
    if (read) return Config::normalize(std::move(*read));
    log::log_warn(kTarget,
                  log::format_text("config parse error ({}); backing up and using defaults",
                                   read.error().display()));
    // Moved, else it is found damaged next time.
    const std::filesystem::path kept = backup_path(path);
    if (files::move_replacing(path, kept)) damaged_kept = kept;
    return Config::defaults();
}

Status<Error> Config::save(const std::filesystem::path& path, const Config& config) {
    return save_with(path, config, SaveSteps::system());
}

Status<Error> save_with(const std::filesystem::path& path, const Config& config,
                        const SaveSteps& steps) {
    std::lock_guard lock(g_save_mutex);
    if (path.has_parent_path()) {
        auto created = files::create_folders(utf8_of(path.parent_path()));
        if (!created) return Error::io(created.error());
    }
    std::string text;
    try {
        text = json::write_pretty(config.serialize());
    } catch (const std::exception& e) {
        return Error::config(e.what());
    }
    if (auto kept = keep_unread_file(path); !kept) return kept;
    const std::filesystem::path temp = temp_path(path);
    if (auto written = steps.write(temp, text); !written) return Error::io(written.error());
    // Flushed before the rename, so that a power loss cannot leave an empty file.
    if (auto flushed = steps.flush(temp); !flushed) return Error::io(flushed.error());
    if (auto replaced = steps.replace(temp, path); !replaced) return Error::io(replaced.error());
    return {};
}

}  // namespace mv_core::config
