/*
 * Keeps named collections of captures: collections holds the names and times, and collection_items
 * links a collection to a capture with a position that orders the members. The methods open no
 * transaction of their own, so unless the caller holds one, finished statements stay when a later
 * one fails. Creating and renaming pass the name through the same cleaning, and the times come
 * from the caller.
 */
#include "mv-history/src/store/history_store.h"
#include "mv-history/src/store/statements.h"

namespace mv_history::store {

// Lists the most recently used first, with the higher id first on equal times. The cover is the
// member with the highest position, so the one added last; an empty collection has none, which is
// why that column is read as optional.
HistoryResult<std::vector<HistoryCollection>> HistoryStore::list_collections() {
    auto statement = conn_.prepare(
        "SELECT c.id, c.name, c.created_ms, c.used_ms,\n"
        "(SELECT COUNT(*) FROM collection_items i WHERE i.collection_id = c.id),\n"
        "(SELECT i.capture_id FROM collection_items i WHERE i.collection_id = c.id ORDER BY "
        "i.position DESC LIMIT 1)\n"
        "FROM collections c ORDER BY c.used_ms DESC, c.id DESC");
    if (!statement) return HistoryError(statement.error());
    std::vector<HistoryCollection> collections;
    for (;;) {
        auto row = statement->step();
        if (!row) return HistoryError(row.error());
        if (!*row) return collections;
        HistoryCollection collection;
        auto id = statement->integer(0);
        auto name = statement->text(1);
        auto created = statement->integer(2);
        auto used = statement->integer(3);
        auto count = statement->integer(4);
        auto cover = statement->optional_integer(5);
        // Collects a pointer to the error of each failed reader, and the first one ends the whole
        // listing. The values may be dereferenced only after this loop.
        for (const sqlite::DbError* error :
             {id ? nullptr : &id.error(), name ? nullptr : &name.error(),
              created ? nullptr : &created.error(), used ? nullptr : &used.error(),
              count ? nullptr : &count.error(), cover ? nullptr : &cover.error()}) {
            if (error) return HistoryError(*error);
        }
        collections.push_back({*id, std::move(*name), *created, *used, *count, *cover});
    }
}

HistoryResult<std::int64_t> HistoryStore::create_collection(std::string_view name,
                                                            std::int64_t now_ms) {
    auto cleaned = clean_collection_name(name);
    if (!cleaned) return cleaned.error();
    // ?2 is used twice, so a new collection starts with used_ms equal to created_ms.
    auto inserted = run_statement(
        conn_, "INSERT INTO collections(name, created_ms, used_ms) VALUES (?1, ?2, ?2)", *cleaned,
        now_ms);
    if (!inserted) return inserted.error();
    return conn_.last_insert_rowid();
}

HistoryStatus HistoryStore::rename_collection(std::int64_t id, std::string_view name) {
    auto cleaned = clean_collection_name(name);
    if (!cleaned) return cleaned.error();
    auto changed =
        run_statement(conn_, "UPDATE collections SET name = ?2 WHERE id = ?1", id, *cleaned);
    if (!changed) return changed.error();
    // SQLite counts a matched row as changed even if the name stays the same, so 0 means there is
    // no such id.
    if (*changed == 0) return HistoryError::not_found();
    return {};
}

// Members go first, so a failure in between leaves an empty collection rather than links to a
// missing one. An unknown id deletes nothing and still succeeds; the captures themselves stay.
HistoryStatus HistoryStore::delete_collection(std::int64_t id) {
    if (auto gone =
            run_statement(conn_, "DELETE FROM collection_items WHERE collection_id = ?1", id);
        !gone) {
        return gone.error();
    }
    if (auto gone = run_statement(conn_, "DELETE FROM collections WHERE id = ?1", id); !gone) {
        return gone.error();
    }
    return {};
}

HistoryResult<std::uint64_t> HistoryStore::add_to_collection(
    std::int64_t id, std::span<const std::int64_t> capture_ids, std::int64_t now_ms) {
    auto exists = query_ids(conn_, "SELECT 1 FROM collections WHERE id = ?1", id);
    if (!exists) return exists.error();
    if (exists->empty()) return HistoryError::not_found();
    // New members go after the highest position, and an empty collection starts from 0, so its
    // first member gets 1.
    auto highest = query_number(
        conn_, "SELECT IFNULL(MAX(position), 0) FROM collection_items WHERE collection_id = ?1",
        id);
    if (!highest) return highest.error();
    std::int64_t position = *highest;
    std::uint64_t added = 0;
    for (const std::int64_t capture : capture_ids) {
        auto found = query_ids(conn_, "SELECT 1 FROM captures WHERE id = ?1", capture);
        if (!found) return found.error();
        // Unknown captures are passed over before the position moves. With highest 7 and ids 3,
        // 99, 5, where 99 does not exist, 3 gets 8 and 5 gets 9.
        if (found->empty()) continue;
        ++position;
        auto inserted = run_statement(conn_,
                                      "INSERT OR IGNORE INTO collection_items(collection_id, "
                                      "capture_id, position) VALUES (?1, ?2, ?3)",
                                      id, capture, position);
        if (!inserted) return inserted.error();
        // An ignored insert adds 0 here but has used up its position; gaps do no harm, as
        // positions are only compared.
        added += static_cast<std::uint64_t>(*inserted);
    }
    // Runs even when nothing was added, so the attempt alone counts as a use and affects the order
    // of list_collections.
    if (auto used =
            run_statement(conn_, "UPDATE collections SET used_ms = ?2 WHERE id = ?1", id, now_ms);
        !used) {
        return used.error();
    }
    return added;
}

HistoryResult<std::uint64_t> HistoryStore::remove_from_collection(
    std::int64_t id, std::span<const std::int64_t> capture_ids) {
    // The same cap as every other list of item ids.
    if (capture_ids.size() > kMaxItemIds) return HistoryError::not_found();
    std::uint64_t removed = 0;
    for (const std::int64_t capture : capture_ids) {
        auto gone = run_statement(
            conn_, "DELETE FROM collection_items WHERE collection_id = ?1 AND capture_id = ?2", id,
            capture);
        if (!gone) return gone.error();
        // An id that is no member counts 0. The remaining members keep their positions, and
        // used_ms is left alone.
        removed += static_cast<std::uint64_t>(*gone);
    }
    return removed;
}

HistoryResult<std::vector<std::int64_t>> HistoryStore::collections_of_item(
    std::int64_t capture_id) {
    return query_ids(conn_,
                     "SELECT collection_id FROM collection_items WHERE capture_id = ?1 ORDER BY "
                     "collection_id",
                     capture_id);
}

}  // namespace mv_history::store
