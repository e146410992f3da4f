/*
 * Changes single fields of stored captures and reads back the recognised text and the edit state.
 * The setters each run one UPDATE by id and reduce its change count to plain success or failure.
 * Clearing all recognised text goes further and also purges the search index and the write-ahead
 * log. Saving an edit builds on reading one, because the base it is given may itself be an edited
 * capture.
 */
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/search_index.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {
namespace {

// The count is dropped, so an UPDATE that matches no row is reported as success: the setters do
// not tell a caller that the id is unknown.
HistoryStatus done(const HistoryResult<std::int64_t>& changed) {
    if (!changed) return changed.error();
    return {};
}

}  // namespace

HistoryStatus HistoryStore::set_favorite(std::int64_t id, bool favorite) {
    return done(run_statement(conn_, "UPDATE captures SET favorite = ?2 WHERE id = ?1", id,
                              std::int64_t{favorite ? 1 : 0}));
}

// The text is stored as clean_tags returns it, so a later read can differ from what was passed in.
HistoryStatus HistoryStore::set_tags(std::int64_t id, std::string_view tags) {
    return done(
        run_statement(conn_, "UPDATE captures SET tags = ?2 WHERE id = ?1", id, clean_tags(tags)));
}

HistoryStatus HistoryStore::set_saved_path(std::int64_t id,
                                           const std::optional<std::string>& path) {
    return done(
        run_statement(conn_, "UPDATE captures SET saved_path = ?2 WHERE id = ?1", id, path));
}

HistoryStatus HistoryStore::bump_counter(std::int64_t id, Counter counter) {
    // The column name comes from the enum, never from outside.
    const char* sql = counter == Counter::Copied
                          ? "UPDATE captures SET copied = copied + 1 WHERE id = ?1"
                          : "UPDATE captures SET pinned = pinned + 1 WHERE id = ?1";
    return done(run_statement(conn_, sql, id));
}

// Text beyond kMaxOcrChars is cut off rather than refused, unlike an oversized edit in save_edit.
HistoryStatus HistoryStore::set_ocr_text(std::int64_t id, std::string_view text) {
    return done(run_statement(conn_, "UPDATE captures SET ocr_text = ?2 WHERE id = ?1", id,
                              cut_chars(text, kMaxOcrChars)));
}

HistoryResult<std::optional<std::string>> HistoryStore::get_ocr_text(std::int64_t id) {
    auto statement = bound_statement(conn_, "SELECT ocr_text FROM captures WHERE id = ?1", id);
    if (!statement) return HistoryError(statement.error());
    auto row = statement->step();
    if (!row) return HistoryError(row.error());
    // A missing capture is an error, whereas a capture whose text is NULL gives an empty optional.
    if (!*row) return HistoryError::database({101, "query returned no rows"});
    auto text = statement->optional_text(0);
    if (!text) return HistoryError(text.error());
    return std::move(*text);
}

// The three steps depend on their order: the index can only shed texts that the update has
// removed, and the log is cut back last because the first two steps write to it as well.
HistoryResult<std::uint64_t> HistoryStore::clear_all_ocr_text() {
    // The WHERE keeps rows without text out of the returned count and spares them a needless
    // write.
    auto changed =
        run_statement(conn_, "UPDATE captures SET ocr_text = NULL WHERE ocr_text IS NOT NULL");
    if (!changed) return changed.error();
    // The search index keeps pieces of deleted texts until its segments are
    // merged; merged, the freed pages are overwritten (secure_delete).
    if (auto compacted = compact_search_index(conn_); !compacted) {
        // The update has already run by now, so an error here does not mean that the texts are
        // still in their rows. A repeated call compacts and checkpoints again even when it finds
        // no text left to clear.
        return HistoryError(compacted.error());
    }
    // The old pages stay in the write-ahead log until it is checkpointed and
    // cut back: the wiped text must not stay readable there.
    if (auto checkpoint = conn_.execute("PRAGMA wal_checkpoint(TRUNCATE)"); !checkpoint) {
        return HistoryError(checkpoint.error());
    }
    return static_cast<std::uint64_t>(*changed);
}

// An edit counts only while its base capture still exists.
HistoryResult<std::optional<EditState>> HistoryStore::get_edit(std::int64_t id) {
    auto statement = bound_statement(
        conn_,
        "SELECT c.edit_base, c.edit_json FROM captures c WHERE c.id = ?1 AND c.edit_json IS NOT "
        "NULL AND c.edit_base IN (SELECT id FROM captures)",
        id);
    if (!statement) return HistoryError(statement.error());
    auto row = statement->step();
    if (!row) return HistoryError(row.error());
    // An unknown id, a capture without an edit and an edit whose base was deleted all end here as
    // "no edit".
    if (!*row) return std::optional<EditState>();
    auto base = statement->integer(0);
    if (!base) return HistoryError(base.error());
    auto doc = statement->text(1);
    if (!doc) return HistoryError(doc.error());
    return std::optional<EditState>(EditState{*base, std::move(*doc)});
}

// Links to the base's own base where there is one. If capture 7 is an edit of 3, saving 9 with
// base 7 stores 3 as its base.
HistoryStatus HistoryStore::save_edit(std::int64_t id, std::int64_t base, std::string_view doc) {
    // The limit is in bytes, and a document of exactly kMaxEditBytes still passes.
    if (doc.size() > kMaxEditBytes) return HistoryError::too_large();
    auto base_edit = get_edit(base);
    if (!base_edit) return base_edit.error();
    // A base whose own base is gone has no edit by get_edit's rule, so it is used itself.
    const std::int64_t resolved = *base_edit ? (*base_edit)->base : base;
    // Looked up only for its error, which ends the save before anything is written.
    auto base_item = get_item(resolved);
    if (!base_item) return base_item.error();
    return done(run_statement(conn_,
                              "UPDATE captures SET edit_base = ?2, edit_json = ?3 WHERE id = ?1",
                              id, resolved, doc));
}

}  // namespace mv_history::store
