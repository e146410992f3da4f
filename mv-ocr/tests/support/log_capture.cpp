/*
 * Collects the process's log records in one list that tests read back. Every capture shares that
 * list, so a new LogCapture also empties what an older one would return.
 */
#include "mv-ocr/tests/support/log_capture.h"

#include <memory>

namespace mv_ocr::testing {
namespace {

class RecordingSink : public mv_core::log::Sink {
public:
    bool enabled(mv_core::log::Level, std::string_view) const override { return true; }
    void log(const mv_core::log::Record& record) override {
        std::lock_guard lock(mutex);
        // The strings are copied, so a stored line does not depend on the record's text after the
        // call.
        lines.push_back({record.level, std::string(record.target), std::string(record.message)});
    }
    void flush() override {}

    std::mutex mutex;
    std::vector<LoggedLine> lines;
};

RecordingSink& sink() {
    // The raw pointer is taken before the move hands ownership to the logger. A static initialiser
    // runs once, even when threads race here.
    static RecordingSink* installed = [] {
        auto owned = std::make_unique<RecordingSink>();
        RecordingSink* raw = owned.get();
        mv_core::log::set_logger(std::move(owned));
        mv_core::log::set_max_level(mv_core::log::LevelFilter::Trace);
        return raw;
    }();
    return *installed;
}

}  // namespace

LogCapture::LogCapture() {
    std::lock_guard lock(sink().mutex);
    sink().lines.clear();
}

std::vector<LoggedLine> LogCapture::lines() const {
    std::lock_guard lock(sink().mutex);
    return sink().lines;
}

}  // namespace mv_ocr::testing
