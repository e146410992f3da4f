#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/image.h"
#include "mv-history/src/sqlite/connection.h"
#include "mv-history/src/store/history_error.h"
#include "mv-history/src/store/history_item.h"

namespace mv_history::store {

// The facts of a capture handed in when it is stored.
struct NewCapture {
    std::int64_t created_ms = 0;
    std::string local_time;  // begins with the date YYYY-MM-DD
    std::string source;      // "region", "window", "monitor", "all" or "edited"
    std::string app;
    std::string title;
    std::optional<std::int64_t> monitor;
    std::optional<std::string> saved_path;
};

struct AddCaptureResult {
    // The newest row that held the same pixels before this call.
    std::optional<std::int64_t> duplicate_of;
    HistoryItem item;
};

// What storing a capture computes from its pixels alone: the digest and the
// thumbnail. Made before the store is locked, so the lock is held only for
// the lookup, the file writes and the insert.
struct PreparedCapture {
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> thumbnail_png;
};

// Thumbnails fit this box.
inline constexpr std::uint32_t kThumbnailWidth = 360;
inline constexpr std::uint32_t kThumbnailHeight = 240;

// The digest of the pixels and the PNG of the thumbnail; Image when the
// thumbnail cannot be encoded.
HistoryResult<PreparedCapture> prepare_capture(const mv_core::image::ImageView& image);

// One open capture library: the root folder with `library.db` and the
// `items` folder of images and thumbnails. It has no lock of its own: it
// may move between threads but is used by one thread at a time.
class HistoryStore {
public:
    // Opens the library in `root`, creating what is missing and bringing an
    // older database up to date.
    static HistoryResult<HistoryStore> open(const std::filesystem::path& root);

    const std::filesystem::path& root() const noexcept { return root_; }
    sqlite::Connection& connection() noexcept { return conn_; }

    // Stores a finished capture: its PNG (written as given) and thumbnail
    // under `items`, and a row pointing to both.
    HistoryResult<AddCaptureResult> add_capture(const mv_core::image::ImageView& image,
                                                std::span<const std::uint8_t> png,
                                                const NewCapture& capture);
    // The same, with the digest and thumbnail made beforehand.
    HistoryResult<AddCaptureResult> add_prepared_capture(const PreparedCapture& prepared,
                                                         std::span<const std::uint8_t> png,
                                                         const NewCapture& capture);

    // The row with this id; NotFound when there is none.
    HistoryResult<HistoryItem> get_item(std::int64_t id);

    // The root joined with the item's stored relative path; none when that
    // path would not stay inside the root (the database is outside input to
    // whoever deletes or serves the file).
    std::optional<std::filesystem::path> item_file_path(const HistoryItem& item) const;
    std::optional<std::filesystem::path> item_thumb_path(const HistoryItem& item) const;

private:
    HistoryStore(std::filesystem::path root, sqlite::Connection conn)
        : root_(std::move(root)), conn_(std::move(conn)) {}

    std::filesystem::path root_;
    sqlite::Connection conn_;
};

}  // namespace mv_history::store
