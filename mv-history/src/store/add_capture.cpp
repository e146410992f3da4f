/*
 * Stores one capture as a full PNG, a thumbnail PNG and a row in captures, in an order that
 * accounts for the files if the process dies midway. Preparation works out digest, size and
 * thumbnail without touching disk or database. Adding then looks for an earlier row with the same
 * digest, makes the folder, reserves two new files behind a pending record, fills them, and swaps
 * that record for the row in one transaction. When filling or inserting fails, both files are
 * removed and the record is dropped, so the steps depend on this order.
 */
#include "mv-core/src/files/file_system.h"
#include "mv-core/src/files/output_file.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/resize.h"
#include "mv-history/src/digest/sha256.h"
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/item_names.h"
#include "mv-history/src/store/paths.h"
#include "mv-history/src/store/pending_files.h"

namespace mv_history::store {
namespace {

// Same-millisecond captures of one picture take the names _1, _2, … after
// the plain one; far more than a real library ever needs.
constexpr unsigned kNameAttempts = 1000;

// One reserved pair of files, handed from create_item_files through write_item_files to the
// insert. The relative names go into the pending record and the row; the joined paths serve the
// file calls.
struct ItemFiles {
    std::string file_rel;
    std::string thumb_rel;
    std::filesystem::path image_path;
    std::filesystem::path thumb_path;
    std::int64_t pending = 0;  // the record of the unfinished add
    mv_core::files::OutputFile image;
    mv_core::files::OutputFile thumb;
};

// Removes the files of an add that failed; nothing else names them.
void remove_files(const std::filesystem::path& image, const std::filesystem::path& thumb) {
    // Errors are dropped because the callers already hold the failure they will return, and a file
    // that is not there counts as no error.
    std::error_code ignored;
    std::filesystem::remove(image, ignored);
    std::filesystem::remove(thumb, ignored);
}

// The close is checked like the write, since some errors surface only then. After a failed write
// the file is still open, and write_item_files closes it.
HistoryStatus write_all(mv_core::files::OutputFile& file, std::span<const std::uint8_t> bytes) {
    if (auto written = file.write(bytes); !written) return HistoryError::io(written.error());
    if (auto closed = file.close(); !closed) return HistoryError::io(closed.error());
    return {};
}

// Creates both files empty under the first stem whose two names are both
// free, and records them as pending first, so that a killed add leaves only
// files the sweep knows. A file is never replaced: another row may point to
// it. Names taken already are passed over before anything is recorded.
HistoryResult<ItemFiles> create_item_files(sqlite::Connection& db,
                                           const std::filesystem::path& root,
                                           const std::string& folder, const NewCapture& capture,
                                           const PreparedCapture& prepared) {
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string stem = item_stem(capture.created_ms, prepared.sha256, attempt);
        // Both names share one stem: folder "f" and stem "s" give "f/s.png" and "f/s.thumb.png".
        ItemFiles files{folder + "/" + stem + ".png", folder + "/" + stem + ".thumb.png"};
        files.image_path = join_relative(root, files.file_rel);
        files.thumb_path = join_relative(root, files.thumb_rel);
        std::error_code query;
        // Only a shortcut that spares a pending record: a failed query counts as free here, and
        // create_new below has the final say.
        if (std::filesystem::exists(files.image_path, query) ||
            std::filesystem::exists(files.thumb_path, query)) {
            continue;
        }
        auto pending = record_pending_files(db, capture.created_ms, files.file_rel, files.thumb_rel,
                                            now_unix_ms());
        if (!pending) return pending.error();
        files.pending = *pending;
        auto image = mv_core::files::OutputFile::create_new(files.image_path);
        // Takes the error of whichever create failed, so that it can be judged once, after the
        // pending record is dropped.
        std::optional<mv_core::IoError> error;
        if (image) {
            auto thumb = mv_core::files::OutputFile::create_new(files.thumb_path);
            if (thumb) {
                files.image = std::move(*image);
                files.thumb = std::move(*thumb);
                return files;
            }
            // The image was created but the thumbnail was not, so the image is closed and deleted
            // before another stem is tried.
            error = thumb.error();
            (void)image->close();
            std::error_code ignored;
            std::filesystem::remove(files.image_path, ignored);  // empty, and ours
        } else {
            error = image.error();
        }
        (void)drop_pending_files(db, files.pending);
        // Another writer can take a name between the check and the create; only that leads on to
        // the next stem. Any other error ends the add.
        if (error->kind() != mv_core::IoErrorKind::AlreadyExists) return HistoryError::io(*error);
    }
    // Reached when attempts 0 to 999 have each met a taken name.
    return HistoryError::io(mv_core::IoError::custom(mv_core::IoErrorKind::AlreadyExists,
                                                     "no free file name for the capture"));
}

// Fills both files. A half-written image (a full disk) is no use to anyone:
// on a failure both go, with their record.
HistoryStatus write_item_files(sqlite::Connection& db, ItemFiles& files,
                               const PreparedCapture& prepared, std::span<const std::uint8_t> png) {
    // Holds the first failure: the thumbnail is written only after the image succeeded, and the
    // results of the cleanup below never replace the error returned.
    auto written = write_all(files.image, png);
    if (written) written = write_all(files.thumb, prepared.thumbnail_png);
    if (written) return {};
    (void)files.image.close();
    (void)files.thumb.close();
    // Comes after both closes, because some platforms refuse to delete an open file.
    remove_files(files.image_path, files.thumb_path);
    (void)drop_pending_files(db, files.pending);
    return written;
}

// Gives the newest capture with this digest: if ids 4 and 9 share it, the answer is 9. No match is
// an empty optional, not an error.
sqlite::DbResult<std::optional<std::int64_t>> find_duplicate(sqlite::Connection& db,
                                                             const std::string& sha256) {
    auto query = db.prepare("SELECT id FROM captures WHERE sha256 = ?1 ORDER BY id DESC LIMIT 1");
    if (!query) return query.error();
    if (auto bound = query->bind(1, std::string_view(sha256)); !bound) return bound.error();
    auto row = query->step();
    if (!row) return row.error();
    if (!*row) return std::optional<std::int64_t>();
    return query->optional_integer(0);
}

sqlite::DbResult<std::int64_t> insert_row(sqlite::Connection& db, const NewCapture& capture,
                                          const PreparedCapture& prepared, std::int64_t png_bytes,
                                          const ItemFiles& files) {
    auto insert = db.prepare(
        "INSERT INTO captures (created_ms, local_time, width, height, source, app, title, "
        "monitor, bytes, sha256, saved_path, file_rel, thumb_rel) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    if (!insert) return insert.error();
    sqlite::Statement& s = *insert;
    // All thirteen binds run while the list is built, before the first result is looked at. The
    // loop then returns the first failure, so the insert never runs with a parameter that failed
    // to bind.
    for (auto bound :
         {s.bind(1, capture.created_ms), s.bind(2, capture.local_time),
          s.bind(3, std::int64_t{prepared.width}), s.bind(4, std::int64_t{prepared.height}),
          s.bind(5, capture.source), s.bind(6, capture.app), s.bind(7, capture.title),
          s.bind(8, capture.monitor), s.bind(9, png_bytes), s.bind(10, prepared.sha256),
          s.bind(11, capture.saved_path), s.bind(12, files.file_rel),
          s.bind(13, files.thumb_rel)}) {
        if (!bound) return bound.error();
    }
    if (auto ran = s.run(); !ran) return ran.error();
    // Must be read before another insert on this connection replaces it.
    return db.last_insert_rowid();
}

// The row goes in and the pending record out in one transaction.
HistoryResult<std::int64_t> insert_finished_row(sqlite::Connection& db, const NewCapture& capture,
                                                const PreparedCapture& prepared,
                                                std::int64_t png_bytes, const ItemFiles& files) {
    // Each early return below leaves the transaction uncommitted, so it rolls back: no row stays,
    // and the pending record is still there for the caller to drop.
    auto transaction = sqlite::Transaction::begin(db);
    if (!transaction) return HistoryError::database(transaction.error());
    auto id = insert_row(db, capture, prepared, png_bytes, files);
    if (!id) return HistoryError::database(id.error());
    if (auto dropped = drop_pending_files(db, files.pending); !dropped) return dropped.error();
    if (auto committed = transaction->commit(); !committed) {
        return HistoryError::database(committed.error());
    }
    return *id;
}

}  // namespace

// Needs no store, so this work can be done ahead of the add. The digest comes from the pixels
// rather than the PNG bytes, so one picture encoded in two ways still counts as the same.
HistoryResult<PreparedCapture> prepare_capture(const mv_core::image::ImageView& image) {
    PreparedCapture prepared;
    prepared.sha256 = digest::pixel_digest(image);
    prepared.width = image.width();
    prepared.height = image.height();
    const mv_core::image::Image thumbnail =
        mv_core::image::resize_to_fit(image, kThumbnailWidth, kThumbnailHeight);
    auto encoded = mv_core::image::png::encode_png(thumbnail.view());
    if (!encoded) return HistoryError::image(encoded.error());
    prepared.thumbnail_png = std::move(*encoded);
    return prepared;
}

// The digest, size and thumbnail come from `image` while the stored file is `png`, so both must
// show the same picture.
HistoryResult<AddCaptureResult> HistoryStore::add_capture(const mv_core::image::ImageView& image,
                                                          std::span<const std::uint8_t> png,
                                                          const NewCapture& capture) {
    auto prepared = prepare_capture(image);
    if (!prepared) return prepared.error();
    return add_prepared_capture(*prepared, png, capture);
}

HistoryResult<AddCaptureResult> HistoryStore::add_prepared_capture(
    const PreparedCapture& prepared, std::span<const std::uint8_t> png, const NewCapture& capture) {
    // Looked up before the insert, or the search would find the new row itself. A match does not
    // stop the add; its id is passed back in the result.
    auto duplicate = find_duplicate(conn_, prepared.sha256);
    if (!duplicate) return HistoryError::database(duplicate.error());

    const std::string folder = item_folder(capture.local_time);
    // create_folders takes UTF-8 text, so a path that cannot be converted ends the add before
    // anything is created.
    const std::optional<std::string> folder_path = utf8_from_path(join_relative(root_, folder));
    if (!folder_path) {
        return HistoryError::io(mv_core::IoError::custom(mv_core::IoErrorKind::InvalidInput,
                                                         "path is not valid Unicode"));
    }
    if (auto made = mv_core::files::create_folders(*folder_path); !made) {
        return HistoryError::io(made.error());
    }
    auto files = create_item_files(conn_, root_, folder, capture, prepared);
    if (!files) return files.error();
    if (auto written = write_item_files(conn_, *files, prepared, png); !written) {
        return written.error();
    }

    auto id = insert_finished_row(conn_, capture, prepared, static_cast<std::int64_t>(png.size()),
                                  *files);
    if (!id) {
        // No row names these files now, so they go together with their record.
        remove_files(files->image_path, files->thumb_path);
        (void)drop_pending_files(conn_, files->pending);
        return id.error();
    }
    // Read back so that the result shows the row as stored, with the columns the insert does not
    // set. The capture is already committed here, so an error means only that reading it failed.
    auto item = get_item(*id);
    if (!item) return item.error();
    return AddCaptureResult{*duplicate, std::move(*item)};
}

}  // namespace mv_history::store
