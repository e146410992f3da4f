#pragma once

// The in-memory records of finished captures and GIF recordings, shared
// through std::shared_ptr between the after-capture threads, the command
// tasks, the main thread and the image-request threads.
//
// The plain fields are filled before a record is shared and never change
// afterwards, so they are read without a lock. The fields that change later
// sit behind the record's one mutex, held only to copy them out or assign
// them, never across a call.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/base/local_time.h"
#include "mv-core/src/capture_service/capture_mode.h"
#include "mv-core/src/capture_service/records.h"
#include "mv-core/src/geometry/geometry.h"

namespace mv_ocr::recognition {
struct OcrResult;
}

namespace mirvane_lib::capture {

struct CaptureResult;

using mv_core::capture_service::CapturePerf;
using mv_core::capture_service::CaptureSource;

// What changes on a capture record once it is shared.
struct CaptureRecordChanges {
    std::optional<std::string> notice;  // a locale key, maybe ":" and a value
    std::optional<std::int64_t> history_id;
    std::optional<std::int64_t> duplicate_of;
    std::optional<std::filesystem::path> saved_path;
    std::shared_ptr<const mv_ocr::recognition::OcrResult> ocr_cache;  // null until recognised
};

struct CaptureRecord {
    std::uint64_t id = 0;                  // from 1, never reused
    std::optional<std::uint64_t> monitor;  // index into the service's monitor list
    mv_core::capture_service::CaptureMode mode;
    std::vector<std::uint8_t> png;  // the only copy of the pixels
    CaptureSource source;
    mv_core::Rect rect;  // physical screen pixels
    CapturePerf perf;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float encode_ms = 0;
    mv_core::LocalTime time;  // read once, when the record was built

    // Only ever goes from false to true.
    std::atomic<bool> copied{false};

    // Every changing field at one moment.
    CaptureRecordChanges changes() const;

    std::optional<std::string> notice_copy() const;
    void set_notice(std::optional<std::string> text);
    std::optional<std::int64_t> history_id_copy() const;
    void set_history_id(std::optional<std::int64_t> row);
    std::optional<std::int64_t> duplicate_of_copy() const;
    void set_duplicate_of(std::optional<std::int64_t> row);
    std::optional<std::filesystem::path> saved_path_copy() const;
    void set_saved_path(std::optional<std::filesystem::path> path);
    // Forgets the saved path if it is still `path`: a save under another
    // name meanwhile keeps its new file.
    void clear_saved_path_if(const std::filesystem::path& path);
    std::shared_ptr<const mv_ocr::recognition::OcrResult> ocr_cache_copy() const;
    void set_ocr_cache(std::shared_ptr<const mv_ocr::recognition::OcrResult> result);

    // The snapshot the pages see (capture_result.h).
    CaptureResult result() const;

private:
    mutable std::mutex lock_;
    CaptureRecordChanges changes_;  // guarded by lock_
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
    std::optional<std::filesystem::path> saved_path_copy() const;
    void set_saved_path(std::optional<std::filesystem::path> path);
    // Clears the saved path and answers what it was.
    std::optional<std::filesystem::path> take_saved_path();

private:
    mutable std::mutex lock_;
    std::optional<std::filesystem::path> saved_path_;  // guarded by lock_
};

}  // namespace mirvane_lib::capture
