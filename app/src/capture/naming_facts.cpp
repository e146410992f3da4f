/*
 * Translates a capture record and the configured conflict policy into the naming code's own types,
 * reading only record fields that need no lock.
 */
#include "app/src/capture/naming_facts.h"

namespace mirvane_lib::capture {

// These words differ from the pages' JSON: all monitors is "all" here but "allMonitors" in
// capture_source_json.
std::string_view source_word(const CaptureSource& source) {
    switch (source.kind) {
        case CaptureSource::Kind::Region:
            return "region";
        case CaptureSource::Kind::Window:
            return "window";
        case CaptureSource::Kind::Monitor:
            return "monitor";
        case CaptureSource::Kind::AllMonitors:
            return "all";
    }
    return "region";
}

mv_core::naming::NamingContext naming_context(const CaptureRecord& record) {
    mv_core::naming::NamingContext context;
    context.mode = std::string(source_word(record.source));
    if (record.source.kind == CaptureSource::Kind::Window &&
        !record.source.window.process.empty()) {
        context.app = record.source.window.process;
    }
    context.width = record.width;
    context.height = record.height;
    // The record's own time, so a capture saved later is still named by when it was taken.
    context.time = record.time;
    return context;
}

mv_core::naming::ConflictPolicy naming_policy(mv_core::config::ConflictPolicy policy) {
    // Any policy but Timestamp becomes Increment, including one added to the config later.
    return policy == mv_core::config::ConflictPolicy::Timestamp
               ? mv_core::naming::ConflictPolicy::Timestamp
               : mv_core::naming::ConflictPolicy::Increment;
}

}  // namespace mirvane_lib::capture
