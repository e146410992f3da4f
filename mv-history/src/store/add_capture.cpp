#include "mv-core/src/files/file_system.h"
#include "mv-core/src/files/output_file.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/resize.h"
#include "mv-history/src/digest/sha256.h"
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/item_names.h"
#include "mv-history/src/store/paths.h"

namespace mv_history::store {
namespace {

// Same-millisecond captures of one picture take the names _1, _2, … after
// the plain one; far more than a real library ever needs.
constexpr unsigned kNameAttempts = 1000;

struct ItemFiles {
    std::string file_rel;
    std::string thumb_rel;
};

// Removes the files of an add that failed; nothing else names them.
void remove_files(const std::filesystem::path& image, const std::filesystem::path& thumb) {
    std::error_code ignored;
    std::filesystem::remove(image, ignored);
    std::filesystem::remove(thumb, ignored);
}

HistoryStatus write_all(mv_core::files::OutputFile& file, std::span<const std::uint8_t> bytes) {
    if (auto written = file.write(bytes); !written) return HistoryError::io(written.error());
    if (auto closed = file.close(); !closed) return HistoryError::io(closed.error());
    return {};
}

// Writes the image and the thumbnail under the first stem whose two names
// are both free. A file is never replaced: another row may point to it.
HistoryResult<ItemFiles> write_item_files(const std::filesystem::path& root,
                                          const std::string& folder, const NewCapture& capture,
                                          const PreparedCapture& prepared,
                                          std::span<const std::uint8_t> png) {
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string stem = item_stem(capture.created_ms, prepared.sha256, attempt);
        ItemFiles files{folder + "/" + stem + ".png", folder + "/" + stem + ".thumb.png"};
        const std::filesystem::path image_path = join_relative(root, files.file_rel);
        const std::filesystem::path thumb_path = join_relative(root, files.thumb_rel);
        auto image = mv_core::files::OutputFile::create_new(image_path);
        if (!image) {
            if (image.error().kind() == mv_core::IoErrorKind::AlreadyExists) continue;
            return HistoryError::io(image.error());
        }
        auto thumb = mv_core::files::OutputFile::create_new(thumb_path);
        if (!thumb) {
            (void)image->close();
            std::error_code ignored;
            std::filesystem::remove(image_path, ignored);  // empty, and ours
            if (thumb.error().kind() == mv_core::IoErrorKind::AlreadyExists) continue;
            return HistoryError::io(thumb.error());
        }
        // A half-written image (a full disk) is no use to anyone: both go.
        auto written = write_all(*image, png);
        if (written) written = write_all(*thumb, prepared.thumbnail_png);
        if (!written) {
            (void)image->close();
            (void)thumb->close();
            remove_files(image_path, thumb_path);
            return written.error();
        }
        return files;
    }
    return HistoryError::io(mv_core::IoError::custom(mv_core::IoErrorKind::AlreadyExists,
                                                     "no free file name for the capture"));
}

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
    return db.last_insert_rowid();
}

}  // namespace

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

HistoryResult<AddCaptureResult> HistoryStore::add_capture(const mv_core::image::ImageView& image,
                                                          std::span<const std::uint8_t> png,
                                                          const NewCapture& capture) {
    auto prepared = prepare_capture(image);
    if (!prepared) return prepared.error();
    return add_prepared_capture(*prepared, png, capture);
}

HistoryResult<AddCaptureResult> HistoryStore::add_prepared_capture(
    const PreparedCapture& prepared, std::span<const std::uint8_t> png, const NewCapture& capture) {
    auto duplicate = find_duplicate(conn_, prepared.sha256);
    if (!duplicate) return HistoryError::database(duplicate.error());

    const std::string folder = item_folder(capture.local_time);
    const std::optional<std::string> folder_path = utf8_from_path(join_relative(root_, folder));
    if (!folder_path) {
        return HistoryError::io(mv_core::IoError::custom(mv_core::IoErrorKind::InvalidInput,
                                                         "path is not valid Unicode"));
    }
    if (auto made = mv_core::files::create_folders(*folder_path); !made) {
        return HistoryError::io(made.error());
    }
    auto files = write_item_files(root_, folder, capture, prepared, png);
    if (!files) return files.error();

    auto id = insert_row(conn_, capture, prepared, static_cast<std::int64_t>(png.size()), *files);
    if (!id) {
        remove_files(join_relative(root_, files->file_rel), join_relative(root_, files->thumb_rel));
        return HistoryError::database(id.error());
    }
    auto item = get_item(*id);
    if (!item) return item.error();
    return AddCaptureResult{*duplicate, std::move(*item)};
}

}  // namespace mv_history::store
