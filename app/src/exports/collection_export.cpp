/*
 * Exports one collection as a PDF or a zipped gallery. export_collection checks the format,
 * settles the target path, then reads the name, rows, file paths and texts in a single history
 * operation; the image files themselves are read after it has ended. The PDF and gallery builders
 * return finished bytes, which are written last, so a failure before that leaves the target
 * untouched. Failures are HistoryError values inside the store callback and error keys from there
 * on.
 */
#include "app/src/exports/collection_export.h"

#include <algorithm>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "app/src/exports/export_files.h"
#include "app/src/exports/export_names.h"
#include "app/src/exports/selected_exports.h"
#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/exports/gallery.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace mirvane_lib::exports {

namespace {

using mv_history::store::HistoryError;
using mv_history::store::HistoryResult;
using mv_history::store::HistoryStore;

enum class CollectionFormat : std::uint8_t { Pdf, Markdown, Html };

// What leaves the store callback: owned values, so the export can go on without the store.
struct CollectionContents {
    std::string name;
    std::vector<CollectionEntry> entries;
};

// All or nothing: a path or text lookup that fails ends the read with an error instead of giving a
// shorter list. A member that has no text is kept, with its text as none.
HistoryResult<CollectionContents> read_collection(HistoryStore& store, std::int64_t id) {
    auto collections = store.list_collections();
    if (!collections) return std::move(collections).error();
    const auto found = std::find_if(collections->begin(), collections->end(),
                                    [&](const auto& collection) { return collection.id == id; });
    if (found == collections->end()) return HistoryError::not_found();
    CollectionContents contents{found->name, {}};

    mv_history::store::HistoryQuery query;
    query.collection = id;
    // Members past the limit are left out without an error: of 1200, the query asks for 1000.
    query.limit = kMaxCollectionMembers;
    auto members = store.list_items(query);
    if (!members) return std::move(members).error();
    contents.entries.reserve(members->size());
    for (mv_history::store::HistoryItem& item : *members) {
        auto file = store.item_file_path(item);
        // A stored path that would leave the library is no file of ours.
        if (!file) return HistoryError::not_found();
        auto text = store.get_ocr_text(item.id);
        if (!text) return std::move(text).error();
        // The item is moved only here, since the path and text lookups above still need it.
        contents.entries.push_back({std::move(item), std::move(*file), std::move(*text)});
    }
    return contents;
}

mv_core::Result<std::vector<std::uint8_t>, std::string> collection_pdf(
    const CollectionContents& contents) {
    // All images are in memory together. Declared before `pages`, so that it is destroyed after
    // it.
    std::vector<std::vector<std::uint8_t>> files;
    files.reserve(contents.entries.size());
    for (const CollectionEntry& entry : contents.entries) {
        std::optional<std::vector<std::uint8_t>> bytes = read_stored_file(entry.file);
        if (!bytes) return std::string("error.history");
        files.push_back(std::move(*bytes));
    }
    mv_core::pdf::PngPages pages(files, kExportMaxPixels);
    auto document = mv_core::pdf::write_pdf(pages, contents.name);
    // The PDF writer has its own error type, which state::error_key maps to the string that
    // callers pass on.
    if (!document) return state::error_key(std::move(document).error());
    return std::move(*document);
}

// Takes the contents by value because it moves texts and tags out of the entries; collection_pdf
// only reads them.
mv_core::Result<std::vector<std::uint8_t>, std::string> collection_gallery(
    state::AppState& state, CollectionContents contents, mv_core::exports::GalleryFormat format,
    const ExportSystem& system) {
    std::vector<mv_core::exports::GalleryItem> items;
    items.reserve(contents.entries.size());
    for (CollectionEntry& entry : contents.entries) {
        std::optional<std::vector<std::uint8_t>> bytes = read_stored_file(entry.file);
        if (!bytes) return std::string("error.history");
        mv_history::store::HistoryItem& item = entry.item;
        items.push_back({std::move(*bytes), std::move(item.local_time), std::move(item.app),
                         std::move(item.title), std::move(item.tags), std::move(entry.text),
                         item.width, item.height});
    }
    const mv_core::LocalTime now = system.local_now();
    std::string lang;
    {
        // The lock covers just the copy of the language code and is released before the texts are
        // fetched and the archive is built.
        std::shared_lock lock(state.locale_lock);
        lang = state.locale.code();
    }
    const mv_core::exports::GalleryTexts texts{
        state.t("collections.exportedAt"), state.t("collections.count"), state.t("report.text")};
    auto archive = mv_core::exports::export_gallery(contents.name, std::move(items), format,
                                                    minute_text(now), lang, texts, zip_time(now));
    if (!archive) return std::string("error.tooLarge");
    return std::move(*archive);
}

}  // namespace

mv_core::Result<WrittenFile, std::string> export_collection(state::AppState& state, std::int64_t id,
                                                            std::string_view format,
                                                            std::string_view path,
                                                            const ExportSystem& system) {
    // Set on each branch that goes on; an unknown format returns before the path is claimed. The
    // match is exact, so "PDF" is refused.
    CollectionFormat chosen;
    if (format == "pdf") {
        chosen = CollectionFormat::Pdf;
    } else if (format == "md") {
        chosen = CollectionFormat::Markdown;
    } else if (format == "html") {
        chosen = CollectionFormat::Html;
    } else {
        return std::string("error.unknown");
    }
    // Both gallery formats are packed, so "md" and "html" alike end in ".zip".
    auto target = export_target(system, path, chosen == CollectionFormat::Pdf ? "pdf" : "zip");
    if (!target) return std::move(target).error();

    auto contents =
        state::with_history(state, [&](HistoryStore& store) { return read_collection(store, id); });
    if (!contents) return std::move(contents).error();
    // Checked here so that neither builder is given an empty list.
    if (contents->entries.empty()) return std::string("collections.empty");

    // Only one branch is evaluated and nothing reads the contents afterwards, so the gallery may
    // take them by move.
    auto document = chosen == CollectionFormat::Pdf
                        ? collection_pdf(*contents)
                        : collection_gallery(state, std::move(*contents),
                                             chosen == CollectionFormat::Markdown
                                                 ? mv_core::exports::GalleryFormat::Markdown
                                                 : mv_core::exports::GalleryFormat::Html,
                                             system);
    if (!document) return std::move(document).error();
    return write_export(std::move(*target), *document);
}

}  // namespace mirvane_lib::exports
