#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "mv-core/src/base/panic.h"
#include "mv-core/src/files/file_io.h"
#include "mv-core/src/log/facade.h"

namespace mv_core::log {

inline constexpr std::string_view kFileName = "mirvane.log";
// A log larger than this is moved aside to "mirvane.log.1" when opened.
inline constexpr std::uintmax_t kRotateAbove = 0x200000;

// The logger behind the process-wide facade: one line per record in
// mirvane.log, written straight to the file (no buffering, no thread), so
// a line is on disk as soon as log() returns. Any thread may log; the file
// lock is held only to (re)open the file and write one line.
class Logger final : public Sink {
public:
    Logger(LevelFilter max_level, std::filesystem::path path,
           std::optional<files::AppendFile> file);

    bool enabled(Level level, std::string_view target) const override;
    void log(const Record& record) override;
    void flush() override;
    void log_without_waiting(const Record& record) override;

private:
    void write_locked(const std::string& line);

    LevelFilter max_level_;
    std::filesystem::path path_;
    std::mutex mutex_;
    std::atomic<std::thread::id> writer_{};  // the thread holding mutex_, if any
    std::optional<files::AppendFile> file_;  // empty after a failed open or write
};

// "1700000000123 INFO  [mirvane_lib::app] started\n"
std::string format_line(std::uint64_t unix_millis, Level level, std::string_view target,
                        std::string_view message);

// The current time in whole milliseconds since 1970; 0 before it.
std::uint64_t now_unix_millis();

// Moves a log larger than kRotateAbove aside to "log.1", then opens the
// path for appending. Failures are silent: none comes back.
std::optional<files::AppendFile> open_log_file(const std::filesystem::path& path);

// Starts logging to mirvane.log in `folder` (created when missing) and puts
// the panic hook in place. A second call keeps the first logger.
void init(const std::filesystem::path& folder, LevelFilter max_level);

// The panic hook: logs "panic: {}" unless logging is off, then hands the
// panic on to `previous`, the hook that was in place before init. Never
// waits on the file lock.
void log_panic(const panic::PanicInfo& info, const panic::Hook& previous);

}  // namespace mv_core::log
