#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace mv_core::log {

// How important a record is; a smaller value is more important.
enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };
// The most detailed level that still gets through; Off lets nothing through.
enum class LevelFilter : std::uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
const char* level_name(Level level);

inline bool passes(Level level, LevelFilter filter) {
    return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(filter);
}

// One log record. The target is the module path of the code that logs
// (`mv_core::config`, `mirvane_lib::app`).
struct Record {
    Level level = Level::Info;
    std::string_view target;
    std::string_view message;
};

// What the process-wide logger implements. Any thread may call it.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void log(const Record& record) = 0;
    virtual void flush() = 0;
    // As log(), but gives up instead of waiting for another writer; for
    // callers that must not block, such as a dying thread.
    virtual void log_without_waiting(const Record& record) { log(record); }
};

// Installs the process-wide logger once; answers false (and drops `sink`)
// when one is installed already.
bool set_logger(std::unique_ptr<Sink> sink);
// The installed logger, or null before one is installed.
Sink* logger();

// Records more detailed than this are dropped before they reach the logger.
// Off until the application sets it.
void set_max_level(LevelFilter filter);
LevelFilter max_level();

// True when a record of this level would be written.
bool enabled(Level level);

void log(Level level, std::string_view target, std::string_view message);
// As log(), for code that must not throw (window procedures, a thread's last
// words): a failing logger drops the record.
void log_or_drop(Level level, std::string_view target, std::string_view message) noexcept;
inline void log_error(std::string_view target, std::string_view message) {
    log(Level::Error, target, message);
}
inline void log_warn(std::string_view target, std::string_view message) {
    log(Level::Warn, target, message);
}
inline void log_info(std::string_view target, std::string_view message) {
    log(Level::Info, target, message);
}
inline void log_debug(std::string_view target, std::string_view message) {
    log(Level::Debug, target, message);
}
inline void log_trace(std::string_view target, std::string_view message) {
    log(Level::Trace, target, message);
}

namespace detail {
void format_next(std::string& out, std::string_view& pattern);
}  // namespace detail

// Fills each "{}" of `pattern` with the next argument as operator<< prints
// it ("{{" and "}}" give braces): format_text("pin: {}", error).
template <typename... Args>
std::string format_text(std::string_view pattern, const Args&... args) {
    std::string out;
    [[maybe_unused]] const auto append = [&](const auto& arg) {
        detail::format_next(out, pattern);
        std::ostringstream text;
        text << arg;
        out += text.str();
    };
    (append(args), ...);
    while (!pattern.empty()) detail::format_next(out, pattern);
    return out;
}

}  // namespace mv_core::log
