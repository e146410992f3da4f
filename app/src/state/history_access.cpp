/*
 * Opens the history library on demand, reopens it after damage, and looks up the files of its
 * rows. The with_history template drives the helpers: it opens the store, runs the operation, and
 * on failure tries recovery and a second run. The store lives in the shared state, so the open and
 * recover helpers need the history lock held throughout.
 */
#include "app/src/state/history_access.h"

#include "mv-core/src/files/utf8_path.h"

namespace mirvane_lib::state {

namespace {

using mv_history::store::LibraryNoticeKind;

const char* notice_key(LibraryNoticeKind kind) {
    switch (kind) {
        case LibraryNoticeKind::Recovered:
            return notices::kLibraryRecovered;
        case LibraryNoticeKind::Foreign:
            return notices::kLibraryForeign;
        case LibraryNoticeKind::Unlisted:
            return notices::kLibraryUnlisted;
        // Leaves the switch so that this kind and a value outside the enumeration share the final
        // return.
        case LibraryNoticeKind::Damaged:
            break;
    }
    return notices::kLibraryDamaged;
}

const char* notice_log_text(LibraryNoticeKind kind) {
    switch (kind) {
        case LibraryNoticeKind::Recovered:
            return "the damaged library was kept aside and its readable rows carried over";
        case LibraryNoticeKind::Foreign:
            return "a file that is no library of ours was kept aside; a new one was started";
        case LibraryNoticeKind::Unlisted:
            return "a new or empty library was opened beside images that no row names";
        case LibraryNoticeKind::Damaged:
            break;
    }
    return "the damaged library was kept aside; a new one was started";
}

}  // namespace

namespace detail {

mv_history::store::HistoryStore* open_history_locked(AppState& state) {
    // The pointer refers into the state's optional, so it stays good only until the store is reset
    // and must not be kept past the lock.
    if (state.history) return &*state.history;
    auto opened = mv_history::store::HistoryStore::open(state.library_dir);
    if (!opened) {
        mv_core::log::log_error(
            "mirvane_lib::state",
            mv_core::log::format_text("open library: {}", opened.error().display()));
        return nullptr;
    }
    state.history.emplace(std::move(opened).value());
    // Read only straight after an open; later calls return at the top, so one opening adds its
    // notice at most once.
    if (const auto& notice = state.history->notice()) {
        const std::string file = mv_core::files::path_text(notice->file);
        mv_core::log::log_warn("mirvane_lib::state",
                               mv_core::log::format_text("open library: {} ({})",
                                                         notice_log_text(notice->kind), file));
        // This takes the notices' own lock under the history lock, so code holding the notices'
        // lock must not go on to take the history lock.
        state.startup_notices.add({notice_key(notice->kind), file});
    }
    return &*state.history;
}

mv_history::store::HistoryStore* recover_history_locked(
    AppState& state, const mv_history::store::HistoryError& error) {
    // The store decides whether the error means damage. For other errors the null answer makes
    // with_history keep the original failure and skip the second run.
    if (!state.history || !state.history->report_damage(error)) return nullptr;
    mv_core::log::log_warn(
        "mirvane_lib::state",
        mv_core::log::format_text("history: the library file is damaged: {}", error.display()));
    // The old store must go first, or open_history_locked would return it unchanged. Earlier store
    // pointers are invalid from here, so callers go on with the returned one. If reopening fails,
    // the state is left without a store.
    state.history.reset();
    return open_history_locked(state);
}

void log_history_failure(const mv_history::store::HistoryError& error) {
    mv_core::log::log_warn("mirvane_lib::state",
                           mv_core::log::format_text("history: {}", error.display()));
}

// Serves the catch blocks of with_history, for exceptions; errors that an operation returns go
// through log_history_failure.
void log_history_fault(std::string_view what) {
    mv_core::log::log_or_drop(mv_core::log::Level::Error, "mirvane_lib::state",
                              mv_core::log::format_text("history: {}", what));
}

}  // namespace detail

mv_core::Result<std::filesystem::path, std::string> with_history_lookup(
    AppState& state, std::int64_t id, std::string_view file_name) {
    using mv_history::store::HistoryError;
    using mv_history::store::HistoryResult;
    using mv_history::store::HistoryStore;
    // This may run twice, the second time on a recovered store, so it only reads and changes no
    // captured value. The lock covers the lookup alone, and the caller uses the returned path
    // after its release.
    return with_history(state, [&](HistoryStore& store) -> HistoryResult<std::filesystem::path> {
        auto item = store.get_item(id);
        if (!item) return std::move(item).error();
        // The stored path is outside input: one that would leave the
        // library gives no file rather than a path outside it.
        auto path =
            file_name == "thumb.png" ? store.item_thumb_path(*item) : store.item_file_path(*item);
        if (!path) return HistoryError::not_found();
        return std::move(*path);
    });
}

}  // namespace mirvane_lib::state
