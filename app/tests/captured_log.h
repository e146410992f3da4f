#pragma once

// The process's logger for the tests of this binary: it keeps every line as
// "<target> <message>". The logger can be installed only once per process,
// so every test that reads log lines shares this one.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mv-core/src/log/facade.h"

namespace mirvane_lib::testing_support {

class CapturedLog : public mv_core::log::Sink {
public:
    bool enabled(mv_core::log::Level, std::string_view) const override { return true; }
    void log(const mv_core::log::Record& record) override {
        std::lock_guard lock(mutex);
        lines.push_back(std::string(record.target) + " " + std::string(record.message));
    }
    void flush() override {}

    void clear() {
        std::lock_guard lock(mutex);
        lines.clear();
    }
    std::vector<std::string> copy() {
        std::lock_guard lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

// Installed on first use; null when another logger was there first.
inline CapturedLog* captured_log() {
    static CapturedLog* installed = [] {
        auto sink = std::make_unique<CapturedLog>();
        CapturedLog* raw = sink.get();
        if (!mv_core::log::set_logger(std::move(sink))) return static_cast<CapturedLog*>(nullptr);
        mv_core::log::set_max_level(mv_core::log::LevelFilter::Trace);
        return raw;
    }();
    return installed;
}

}  // namespace mirvane_lib::testing_support
