/*
 * Routes log calls to one process-wide sink behind an atomic level filter. log() compares the
 * level first, then fetches the sink and asks its own enabled() before handing over the record.
 * Both set_logger and set_max_level must have run before a record gets through, since the filter
 * starts at Off and the sink at null.
 */
#include "mv-core/src/log/facade.h"

#include <atomic>
#include <mutex>

namespace mv_core::log {

namespace {

std::atomic<LevelFilter> g_max_level{LevelFilter::Off};
std::atomic<Sink*> g_logger{nullptr};

}  // namespace

const char* level_name(Level level) {
    switch (level) {
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    return "INFO";
}

bool set_logger(std::unique_ptr<Sink> sink) {
    // Makes the check and the store one step, so two threads racing to install cannot both
    // succeed.
    static std::mutex install;
    std::lock_guard lock(install);
    if (g_logger.load() != nullptr) return false;
    // Lives to the end of the process: threads may log until the very end.
    g_logger.store(sink.release());
    return true;
}

// Acquire pairs with the store in set_logger: a thread that sees the pointer also sees the
// finished sink behind it.
Sink* logger() { return g_logger.load(std::memory_order_acquire); }

// Relaxed order is enough, as the filter publishes no other data.
void set_max_level(LevelFilter filter) { g_max_level.store(filter, std::memory_order_relaxed); }

LevelFilter max_level() { return g_max_level.load(std::memory_order_relaxed); }

bool enabled(Level level) {
    if (!passes(level, max_level())) return false;
    Sink* sink = logger();
    return sink != nullptr;
}

void log(Level level, std::string_view target, std::string_view message) {
    if (!passes(level, max_level())) return;
    Sink* sink = logger();
    if (sink == nullptr || !sink->enabled(level, target)) return;
    // The record only views the caller's strings, so a sink must copy what it keeps after the
    // call.
    sink->log(Record{level, target, message});
}

void log_or_drop(Level level, std::string_view target, std::string_view message) noexcept {
    try {
        log(level, target, message);
    } catch (...) {
        // Nowhere left to report it.
    }
}

namespace detail {

// Copies `pattern` up to its first placeholder and steps past it; copies
// the rest when there is none.
void format_next(std::string& out, std::string_view& pattern) {
    while (!pattern.empty()) {
        const char c = pattern.front();
        if (c == '{' && pattern.size() > 1 && pattern[1] == '}') {
            pattern.remove_prefix(2);
            return;
        }
        // A doubled brace gives one literal brace: "{{}}" comes out as "{}" and takes no argument.
        if ((c == '{' || c == '}') && pattern.size() > 1 && pattern[1] == c) {
            out += c;
            pattern.remove_prefix(2);
            continue;
        }
        out += c;
        pattern.remove_prefix(1);
    }
}

}  // namespace detail

}  // namespace mv_core::log
