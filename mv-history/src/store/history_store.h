#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mv-core/src/image/image.h"
#include "mv-history/src/sqlite/connection.h"
#include "mv-history/src/store/history_error.h"
#include "mv-history/src/store/history_item.h"
#include "mv-history/src/store/history_query.h"
#include "mv-history/src/store/library_records.h"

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

// The longest search text the listing takes (the pages send at most 200
// characters); longer ones would exceed the database's pattern limit.
inline constexpr std::size_t kMaxSearchBytes = 4096;

// Thumbnails fit this box.
inline constexpr std::uint32_t kThumbnailWidth = 360;
inline constexpr std::uint32_t kThumbnailHeight = 240;

// The digest of the pixels and the PNG of the thumbnail; Image when the
// thumbnail cannot be encoded.
HistoryResult<PreparedCapture> prepare_capture(const mv_core::image::ImageView& image);

// What opening the library found that the user is told of once.
enum class LibraryNoticeKind : std::uint8_t {
    Damaged,    // kept aside; a new, empty library was started
    Recovered,  // kept aside; the rows that could be read were carried over
    Foreign,    // not a library this program reads; kept aside
    Unlisted,   // a new or empty library beside images that no row names
};

struct LibraryNotice {
    LibraryNoticeKind kind = LibraryNoticeKind::Damaged;
    std::filesystem::path file;  // the kept file; the items folder for Unlisted

    friend bool operator==(const LibraryNotice&, const LibraryNotice&) = default;
};

// One open capture library: the root folder with `library.db` and the
// `items` folder of images and thumbnails. It has no lock of its own: it
// may move between threads but is used by one thread at a time.
class HistoryStore {
public:
    // Opens the library in `root`, creating what is missing and bringing an
    // older database up to date. A database that cannot be used (damaged,
    // marked damaged in use, emptied while images remain, or not a library
    // of this program) is kept under a new name, byte for byte, and a fresh
    // one started with the rows that can still be read. Image files are
    // never removed here but those of adds that never finished.
    static HistoryResult<HistoryStore> open(const std::filesystem::path& root);

    const std::filesystem::path& root() const noexcept { return root_; }
    // What the user must be told of this open; none when all was well.
    const std::optional<LibraryNotice>& notice() const noexcept { return notice_; }
    // Where open kept an unusable database; none when it opened as it was.
    std::optional<std::filesystem::path> damaged_file_kept() const {
        if (!notice_ || notice_->kind == LibraryNoticeKind::Unlisted) return std::nullopt;
        return notice_->file;
    }
    // Called with a failure of any operation: for a sign of a damaged file
    // it marks the library so that the next open keeps the file aside and
    // recovers. True when it did; the store should then be closed.
    bool report_damage(const HistoryError& error);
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

    // Listing and search (newest first, or a collection in its order).
    // TooLarge for a search text of more than kMaxSearchBytes.
    HistoryResult<std::vector<HistoryItem>> list_items(const HistoryQuery& query);
    // The 30 applications with the most captures, most first.
    HistoryResult<std::vector<AppCount>> top_apps();

    // Single-column updates; an id without a row changes nothing.
    HistoryStatus set_favorite(std::int64_t id, bool favorite);
    HistoryStatus set_tags(std::int64_t id, std::string_view tags);
    HistoryStatus set_saved_path(std::int64_t id, const std::optional<std::string>& path);
    HistoryStatus bump_counter(std::int64_t id, Counter counter);
    HistoryStatus set_ocr_text(std::int64_t id, std::string_view text);
    // Absent when no text is stored; Database for an id without a row.
    HistoryResult<std::optional<std::string>> get_ocr_text(std::int64_t id);
    // Wipes every recognised text, also from the write-ahead log; the
    // number of rows that had one.
    HistoryResult<std::uint64_t> clear_all_ocr_text();
    HistoryResult<std::optional<EditState>> get_edit(std::int64_t id);
    // TooLarge over kMaxEditBytes; NotFound when the base capture is gone.
    HistoryStatus save_edit(std::int64_t id, std::int64_t base, std::string_view doc);

    // Removes the row and its memberships, then its files (those that no
    // other row uses). NotFound when there is no such row.
    HistoryStatus delete_item(std::int64_t id);
    // Keeps the newest `keep` ordinary captures (0: all); favourites and
    // collection members are spared. The number deleted.
    HistoryResult<std::uint64_t> enforce_retention(std::uint32_t keep);
    HistoryResult<std::uint64_t> clear(ClearScope scope);

    HistoryResult<std::vector<HistoryCollection>> list_collections();
    HistoryResult<std::int64_t> create_collection(std::string_view name, std::int64_t now_ms);
    HistoryStatus rename_collection(std::int64_t id, std::string_view name);
    HistoryStatus delete_collection(std::int64_t id);
    // NotFound when no collection has the id; ids without a capture are skipped.
    HistoryResult<std::uint64_t> add_to_collection(std::int64_t id,
                                                   std::span<const std::int64_t> capture_ids,
                                                   std::int64_t now_ms);
    // NotFound, with nothing removed, for more than kMaxItemIds ids.
    HistoryResult<std::uint64_t> remove_from_collection(std::int64_t id,
                                                        std::span<const std::int64_t> capture_ids);
    HistoryResult<std::vector<std::int64_t>> collections_of_item(std::int64_t capture_id);

    // `today` is the local date YYYY-MM-DD; the week starts at `week_start_ms`.
    HistoryResult<HistoryStats> stats(std::string_view today, std::int64_t week_start_ms);

    // Removes the files of adds started before `started_before_ms` (Unix
    // milliseconds) that never finished: those an add recorded before
    // writing them, and only while no row names them. The number removed;
    // a file that cannot be removed keeps its record for the next sweep.
    HistoryResult<std::uint64_t> sweep_pending_files(std::int64_t started_before_ms);

private:
    HistoryStore(std::filesystem::path root, sqlite::Connection conn)
        : root_(std::move(root)), conn_(std::move(conn)) {}

    std::filesystem::path root_;
    sqlite::Connection conn_;
    std::optional<LibraryNotice> notice_;
};

}  // namespace mv_history::store
