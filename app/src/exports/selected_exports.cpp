/*
 * Carries out three exports of picked captures: a clipboard file list, copies in a folder and a
 * PDF. Each turns ids into loaded items first and works from that list, so one bad id stops the
 * export before any output is made. The two that write to a path also check that path before they
 * touch the history. Errors from the core library are turned into keys for the page, while loading
 * errors pass through as they are.
 */
#include "app/src/exports/selected_exports.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/src/exports/export_files.h"
#include "app/src/exports/export_names.h"
#include "app/src/exports/loaded_items.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/windows_path.h"
#include "mv-core/src/naming/unique_file.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace mirvane_lib::exports {

mv_core::Result<std::uint64_t, std::string> copy_files(state::AppState& state,
                                                       std::span<const std::int64_t> ids,
                                                       const ExportSystem& system) {
    auto loaded = load_history_items(state, ids);
    if (!loaded) return std::move(loaded).error();
    std::vector<std::string> paths;
    paths.reserve(loaded->size());
    // Only paths are gathered; the files themselves are not read here.
    for (const LoadedItem& item : *loaded) paths.push_back(mv_core::files::path_text(item.file));
    // The whole list goes over in one call, after every id has loaded, so a failed load leaves the
    // clipboard alone.
    if (auto put = system.put_files(paths); !put) return state::error_key(std::move(put).error());
    return static_cast<std::uint64_t>(paths.size());
}

mv_core::Result<std::uint64_t, std::string> export_folder(state::AppState& state,
                                                          std::span<const std::int64_t> ids,
                                                          std::string_view dir,
                                                          const ExportSystem& system) {
    // A relative path is turned down before it is claimed.
    if (!mv_core::files::is_absolute(dir)) return std::string("error.save");
    // From here on the claimed folder is used, not the text the page sent.
    const std::optional<std::string> folder = system.claim_folder(dir);
    if (!folder) return std::string("error.save");
    auto loaded = load_history_items(state, ids);
    if (!loaded) return std::move(loaded).error();
    // Files are created in the loaded order, so when captures share a name the older one takes it
    // first.
    for (const LoadedItem& item : *loaded) {
        // Two captures of one application in the same second have the same stem, for example
        // "Chrome_20240305_140709". The Increment policy gives the second a name of its own
        // instead of failing or replacing the first.
        auto created = mv_core::naming::create_unique_file(
            *folder, export_stem(item.item), "png", mv_core::naming::ConflictPolicy::Increment, 0);
        if (!created) return state::error_key(std::move(created).error());
        // One stored file in memory at a time.
        const std::optional<std::vector<std::uint8_t>> bytes = read_stored_file(item.file);
        if (!bytes) return std::string("error.history");
        // The close runs only after a good write, and its own failure counts as a failed save too.
        if (!created->file.write(*bytes) || !created->file.close())
            return std::string("error.save");
    }
    return static_cast<std::uint64_t>(loaded->size());
}

mv_core::Result<WrittenFile, std::string> export_pdf(state::AppState& state,
                                                     std::span<const std::int64_t> ids,
                                                     std::string_view path,
                                                     const ExportSystem& system) {
    // Settled first, so a refused path costs no history read and no file reads.
    auto target = export_target(system, path, "pdf");
    if (!target) return std::move(target).error();
    auto loaded = load_history_items(state, ids);
    if (!loaded) return std::move(loaded).error();
    // Holds every stored file in its encoded form at once, unlike the folder export. It is
    // declared before the page source built from it and so outlives it.
    std::vector<std::vector<std::uint8_t>> files;
    files.reserve(loaded->size());
    for (const LoadedItem& item : *loaded) {
        std::optional<std::vector<std::uint8_t>> bytes = read_stored_file(item.file);
        if (!bytes) return std::string("error.history");
        files.push_back(std::move(*bytes));
    }
    // The pages are decoded one at a time as the document is written, so
    // a document of many screenshots never holds them all decoded.
    mv_core::pdf::PngPages pages(files, kExportMaxPixels);
    // The title comes from the final path, so a target ending in "report.pdf" gives "report". The
    // target may be moved away only after this line.
    auto document = mv_core::pdf::write_pdf(pages, document_title(target->path));
    if (!document) return state::error_key(std::move(document).error());
    return write_export(std::move(*target), *document);
}

}  // namespace mirvane_lib::exports
