/*
 * Guards the fields of a shared record that may still change. Each method holds the record's mutex
 * for one read, assignment or exchange and returns values, not references, so callers never hold
 * the lock. Two calls may see two different moments; fields that must agree have to come from a
 * single changes().
 */
#include "app/src/capture/capture_record.h"

#include <utility>

namespace mirvane_lib::capture {

CaptureRecordChanges CaptureRecord::changes() const {
    std::lock_guard lock(lock_);
    return changes_;
}

std::optional<std::string> CaptureRecord::notice_copy() const {
    std::lock_guard lock(lock_);
    return changes_.notice;
}

void CaptureRecord::set_notice(std::optional<std::string> text) {
    std::lock_guard lock(lock_);
    changes_.notice = std::move(text);
}

std::optional<std::int64_t> CaptureRecord::history_id_copy() const {
    std::lock_guard lock(lock_);
    return changes_.history_id;
}

void CaptureRecord::set_history_id(std::optional<std::int64_t> row) {
    std::lock_guard lock(lock_);
    changes_.history_id = row;
}

std::optional<std::int64_t> CaptureRecord::duplicate_of_copy() const {
    std::lock_guard lock(lock_);
    return changes_.duplicate_of;
}

void CaptureRecord::set_duplicate_of(std::optional<std::int64_t> row) {
    std::lock_guard lock(lock_);
    changes_.duplicate_of = row;
}

std::optional<std::filesystem::path> CaptureRecord::saved_path_copy() const {
    std::lock_guard lock(lock_);
    return changes_.saved_path;
}

void CaptureRecord::set_saved_path(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(lock_);
    changes_.saved_path = std::move(path);
}

void CaptureRecord::clear_saved_path_if(const std::filesystem::path& path) {
    std::lock_guard lock(lock_);
    // Compares and clears under one lock, since a save landing between a separate read and write
    // would lose its path. With b.png stored, a call for a.png changes nothing.
    if (changes_.saved_path == path) changes_.saved_path.reset();
}

std::shared_ptr<const mv_ocr::recognition::OcrResult> CaptureRecord::ocr_cache_copy() const {
    std::lock_guard lock(lock_);
    // Copies only the pointer: a reader keeps its result alive even after set_ocr_cache replaces
    // it.
    return changes_.ocr_cache;
}

void CaptureRecord::set_ocr_cache(std::shared_ptr<const mv_ocr::recognition::OcrResult> result) {
    std::lock_guard lock(lock_);
    changes_.ocr_cache = std::move(result);
}

std::optional<std::filesystem::path> GifRecord::saved_path_copy() const {
    std::lock_guard lock(lock_);
    return saved_path_;
}

void GifRecord::set_saved_path(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(lock_);
    saved_path_ = std::move(path);
}

std::optional<std::filesystem::path> GifRecord::take_saved_path() {
    std::lock_guard lock(lock_);
    // Of two callers at once, only one gets the path. A plain move would leave the optional set,
    // holding a moved-from path.
    return std::exchange(saved_path_, std::nullopt);
}

}  // namespace mirvane_lib::capture
