#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/src/capture/capture_record.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::capture {

// One capture as the pages see it: a snapshot that owns its values, taken by
// CaptureRecord::result. A later change to the record is not in it.
struct CaptureResult {
    std::uint64_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    mv_core::Rect rect;
    CaptureSource source;
    mv_core::capture_service::CaptureMode mode;
    std::optional<std::uint64_t> monitor;
    CapturePerf perf;
    float encode_ms = 0;
    std::uint64_t bytes = 0;                // of the PNG
    std::optional<std::string> saved_path;  // display text
    std::optional<std::string> saved_name;
    bool copied = false;
    std::optional<std::string> notice;
    std::string time;  // local_time_text
    std::optional<std::int64_t> history_id;
    std::optional<std::int64_t> duplicate_of;

    // The pages' object: every key, always in the same order.
    mv_core::json::OrderedTree serialize() const;
};

// {"kind":"window","title":…,"process":…,"class":…}, {"kind":"monitor","index":0} …
mv_core::json::OrderedTree capture_source_json(const CaptureSource& source);

}  // namespace mirvane_lib::capture
