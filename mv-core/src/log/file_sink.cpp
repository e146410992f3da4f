/*
 * Writes each log record as one line appended to a file, and logs panics there too. init opens the
 * file, installs a Logger as the process-wide sink and puts log_panic in front of the earlier
 * panic hook. Logger formats a line before taking mutex_, then writes it under the lock with its
 * thread id in writer_, which log_without_waiting consults. write_locked opens the file again when
 * it was deleted or an earlier open or write failed.
 */
#include "mv-core/src/log/file_sink.h"

#include <chrono>
#include <system_error>

namespace mv_core::log {

namespace {

// The target the file logger has always logged under: log readers filter on it.
constexpr std::string_view kTarget = "mv_core::logger";

// Tries for a moment only: a panicking thread must not hang on a writer.
constexpr int kLockAttempts = 50;

}  // namespace

std::string format_line(std::uint64_t unix_millis, Level level, std::string_view target,
                        std::string_view message) {
    std::string line = std::to_string(unix_millis);
    line += ' ';
    std::string_view name = level_name(level);
    line += name;
    // Pads the level to five characters so the columns line up: "INFO" gets one space, "ERROR"
    // none. The test keeps the unsigned subtraction from wrapping on a longer name.
    line.append(name.size() < 5 ? 5 - name.size() : 0, ' ');
    line += " [";
    line += target;
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

std::uint64_t now_unix_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

std::optional<files::AppendFile> open_log_file(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A missing file sets the error and skips the move. Size is looked at only on opening, so a
    // file held open can grow past the limit; one of exactly kRotateAbove bytes stays.
    if (!error && size > kRotateAbove) {
        std::filesystem::path old = path;
        old.replace_extension(".log.1");
        (void)files::move_replacing(path, old);  // a failed move only means a longer log
    }
    auto file = files::AppendFile::open(path);
    if (!file) return std::nullopt;
    return std::optional<files::AppendFile>(std::move(*file));
}

Logger::Logger(LevelFilter max_level, std::filesystem::path path,
               std::optional<files::AppendFile> file)
    : max_level_(max_level), path_(std::move(path)), file_(std::move(file)) {}

bool Logger::enabled(Level level, std::string_view) const { return passes(level, max_level_); }

void Logger::log(const Record& record) {
    if (!enabled(record.level, record.target)) return;
    const std::string line =
        format_line(now_unix_millis(), record.level, record.target, record.message);
    std::lock_guard lock(mutex_);
    // If this thread panics inside write_locked, log_without_waiting finds its own id here and
    // returns; trying a std::mutex the thread already holds is undefined.
    writer_.store(std::this_thread::get_id());
    write_locked(line);
    writer_.store(std::thread::id());
}

void Logger::log_without_waiting(const Record& record) {
    if (!enabled(record.level, record.target)) return;
    // This thread may have died while writing; the lock is then its own.
    if (writer_.load() == std::this_thread::get_id()) return;
    const std::string line =
        format_line(now_unix_millis(), record.level, record.target, record.message);
    // Fifty tries with a sleep of at least one millisecond after each failure; after that the
    // record is dropped.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (lock.owns_lock()) {
            writer_.store(std::this_thread::get_id());
            write_locked(line);
            writer_.store(std::thread::id());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Lines go straight to the file, so there is nothing to push out; taking the lock waits for a
// write in progress to finish.
void Logger::flush() { std::lock_guard lock(mutex_); }

// The caller must hold mutex_. Each record gets at most one attempt to open the file, and a line
// that cannot be written is lost.
void Logger::write_locked(const std::string& line) {
    // A log deleted while open would swallow every later line; start a new one.
    if (file_ && file_->is_deleted()) file_.reset();
    if (!file_) file_ = open_log_file(path_);
    if (!file_) return;
    if (!file_->write_all(line)) file_.reset();  // the next record opens it again
}

void init(const std::filesystem::path& folder, LevelFilter max_level) {
    std::error_code ignored;
    // A failure here shows up as a failed open: the Logger then starts without a file and tries
    // again at the next record.
    std::filesystem::create_directories(folder, ignored);
    std::filesystem::path path = folder / std::filesystem::path(kFileName);
    auto file = open_log_file(path);
    // The filter changes only when this logger was installed, so a later call leaves the first
    // logger's level alone.
    if (set_logger(std::make_unique<Logger>(max_level, path, std::move(file)))) {
        set_max_level(max_level);
    }
    // take_hook runs while the lambda is being built, before set_hook, so `previous` is the hook
    // that was there before.
    panic::set_hook([previous = panic::take_hook()](const panic::PanicInfo& info) {
        log_panic(info, previous);
    });
    panic::install_terminate_handler();
}

void log_panic(const panic::PanicInfo& info, const panic::Hook& previous) {
    if (max_level() != LevelFilter::Off) {
        if (Sink* sink = logger()) {
            // Kept in a named string because the record holds only a view of it.
            const std::string message = "panic: " + info.description();
            sink->log_without_waiting({Level::Error, kTarget, message});
        }
    }
    if (previous) previous(info);
}

}  // namespace mv_core::log
