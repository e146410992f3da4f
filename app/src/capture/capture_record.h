#pragma once

// The in-memory records of finished captures and GIF recordings, shared
// through std::shared_ptr between the after-capture threads, the command
// tasks, the main thread and the image-request threads.
//
// The plain fields are filled before a record is shared and never change
// afterwards, so they are read without a lock. Every field that changes
// later has a mutex of its own, held only to copy or assign it. Where more
// than one of them is held at once, they are taken in this order: notice,
// history id, duplicate of; history id before saved path.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/base/local_time.h"
#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/service/capture_mode.h"
#include "mv-core/src/service/records.h"

namespace mv_ocr::recognition {
struct OcrResult;
}

namespace mirvane_lib::capture {

struct CaptureResult;

using mv_core::service::CapturePerf;
using mv_core::service::CaptureSource;

struct CaptureRecord {
    std::uint64_t id = 0;                  // from 1, never reused
    std::optional<std::uint64_t> monitor;  // index into the service's monitor list
    mv_core::CaptureMode mode;
    std::vector<std::uint8_t> png;  // the only copy of the pixels
    CaptureSource source;
    mv_core::Rect rect;  // physical screen pixels
    CapturePerf perf;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float encode_ms = 0;
    mv_core::LocalTime time;  // read once, when the record was built

    mutable std::mutex notice_lock;
    std::optional<std::string> notice;  // a locale key, maybe ":" and a value

    mutable std::mutex history_id_lock;
    std::optional<std::int64_t> history_id;

    mutable std::mutex duplicate_of_lock;
    std::optional<std::int64_t> duplicate_of;

    mutable std::mutex saved_path_lock;
    std::optional<std::filesystem::path> saved_path;

    mutable std::mutex ocr_cache_lock;
    std::shared_ptr<const mv_ocr::recognition::OcrResult> ocr_cache;  // null until recognised

    // Only ever goes from false to true.
    std::atomic<bool> copied{false};

    std::optional<std::filesystem::path> saved_path_copy() const {
        std::lock_guard lock(saved_path_lock);
        return saved_path;
    }
    void set_saved_path(std::optional<std::filesystem::path> path) {
        std::lock_guard lock(saved_path_lock);
        saved_path = std::move(path);
    }
    std::optional<std::string> notice_copy() const {
        std::lock_guard lock(notice_lock);
        return notice;
    }
    void set_notice(std::optional<std::string> text) {
        std::lock_guard lock(notice_lock);
        notice = std::move(text);
    }

    // The snapshot the pages see (capture_result.h).
    CaptureResult result() const;
};

struct GifRecord {
    std::uint64_t id = 0;  // from its own counter, from 1, never reused
    std::shared_ptr<const std::vector<std::uint8_t>> gif_bytes;  // the whole file
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 0;  // written to the file
    std::uint32_t duration_ms = 0;
    bool copied = false;                // put on the clipboard when it was recorded
    std::optional<std::string> notice;  // how the recording ended, when worth telling

    // The one field that changes: set when saved, replaced by a save under
    // another name, cleared when the file is deleted.
    mutable std::mutex saved_path_lock;
    std::optional<std::filesystem::path> saved_path;

    std::optional<std::filesystem::path> saved_path_copy() const {
        std::lock_guard lock(saved_path_lock);
        return saved_path;
    }
    void set_saved_path(std::optional<std::filesystem::path> path) {
        std::lock_guard lock(saved_path_lock);
        saved_path = std::move(path);
    }
};

}  // namespace mirvane_lib::capture
