// Collections: the preview card's quick collect and the history view's
// collection bar.

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/src/capture/recent_captures.h"
#include "app/src/commands/args.h"
#include "app/src/history/context.h"
#include "app/src/state/history_access.h"

namespace mirvane_lib::history {
namespace {

using mv_core::json::OrderedTree;
using mv_history::store::HistoryCollection;
using mv_history::store::HistoryResult;
using mv_history::store::HistoryStore;
using mv_history::store::kMaxItemIds;
using shell::host::CommandCall;

// The library row of a recent capture: its own, else the earlier row with
// the same pixels; none when it was not stored.
std::optional<std::int64_t> stored_row(const capture::CaptureRecord& record) {
    // Both fields are read from one local copy, so a change to the record in between cannot mix
    // two states. With no history_id and a duplicate_of of 12, the row is 12.
    const capture::CaptureRecordChanges now = record.changes();
    return now.history_id ? now.history_id : now.duplicate_of;
}

// Finds the capture's library row first, then chooses or creates the collection, adds the row and
// reads back the name inside a single with_history call, so no other holder of the history lock
// can come between those steps.
CommandAnswer capture_to_collection(const Context& context, const CommandCall& call) {
    auto id = commands::u64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto chosen = commands::optional_i64_arg(call, "collection");
    if (!chosen) return std::move(chosen).error();

    const auto record = capture::find_capture(context.state, *id);
    if (!record) return std::string("error.unknown");
    const std::optional<std::int64_t> row = stored_row(*record);
    // Collections hold library rows, so a capture that has none cannot be added, even though it is
    // still among the recent ones.
    if (!row) return std::string("history.paused");
    // Looked up before with_history is entered, so the lambda needs nothing more from the state
    // while the history lock is held.
    const std::string default_name = context.state.t("collections.quickDefault");

    struct Target {
        std::int64_t id = 0;
        std::string name;
    };
    auto target =
        state::with_history(context.state, [&](HistoryStore& store) -> HistoryResult<Target> {
            Target out;
            // *chosen is the optional and **chosen the id in it. A given id is used as it is,
            // without a look-up first; if the store turns it down, the error comes from
            // add_to_collection.
            if (*chosen) {
                out.id = **chosen;
            } else {
                // The most recently used collection, whatever its name.
                auto listed = store.list_collections();
                if (!listed) return std::move(listed).error();
                if (!listed->empty()) {
                    // This rests on list_collections putting the most recently used collection
                    // first; another sort order there would change where a quick collect lands.
                    out.id = listed->front().id;
                } else {
                    // Reached only when there is no collection at all, so the default name is used
                    // for the first one and not for each quick collect.
                    auto created = store.create_collection(default_name, context.now_ms());
                    if (!created) return std::move(created).error();
                    out.id = *created;
                }
            }
            // The store takes a list of ids, so the single row is passed as an array of one.
            const std::int64_t one[] = {*row};
            auto added = store.add_to_collection(out.id, one, context.now_ms());
            if (!added) return std::move(added).error();
            // Listed again because neither a given id nor a newly created collection has its name
            // at hand here.
            auto listed = store.list_collections();
            if (!listed) return std::move(listed).error();
            const auto found =
                std::find_if(listed->begin(), listed->end(),
                             [&](const HistoryCollection& c) { return c.id == out.id; });
            // If the id is not in the list, the name stays empty and the command still succeeds,
            // since the row has been added by then.
            if (found != listed->end()) out.name = found->name;
            return out;
        });
    if (!target) return std::move(target).error();
    OrderedTree answer = OrderedTree::object();
    answer["collectionId"] = target->id;
    answer["name"] = target->name;
    return answer;
}

// Answers with the new collection's id. The ids are optional: without them, or with an empty list,
// the collection starts with no members.
CommandAnswer collection_create(const Context& context, const CommandCall& call) {
    auto name = commands::text_arg(call, "name");
    if (!name) return std::move(name).error();
    auto ids = commands::optional_ids_arg(call, "ids");
    if (!ids) return std::move(ids).error();
    std::span<const std::int64_t> members;
    // A list above kMaxItemIds is cut to its first kMaxItemIds ids, where collection_add refuses
    // the whole call. The span only borrows from ids, which has to stay alive until with_history
    // has returned.
    if (*ids)
        members = std::span<const std::int64_t>(**ids).first(std::min((*ids)->size(), kMaxItemIds));

    auto created =
        state::with_history(context.state, [&](HistoryStore& store) -> HistoryResult<std::int64_t> {
            // Creating and filling share one hold of the history lock, so no other command sees
            // the collection between the two steps.
            auto made = store.create_collection(name->value, context.now_ms());
            if (!made) return std::move(made).error();
            if (!members.empty()) {
                auto added = store.add_to_collection(*made, members, context.now_ms());
                if (!added) return std::move(added).error();
            }
            return *made;
        });
    if (!created) return std::move(created).error();
    return OrderedTree(*created);
}

// Both arguments are parsed before with_history, so a malformed call is answered without entering
// the library. The other commands here keep the same order.
CommandAnswer collection_rename(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto name = commands::text_arg(call, "name");
    if (!name) return std::move(name).error();
    auto renamed = state::with_history(context.state, [&](HistoryStore& store) {
        return store.rename_collection(*id, name->value);
    });
    if (!renamed) return std::move(renamed).error();
    return null_answer();
}

// Addresses the collection by id alone; the store's error is passed on, and success answers null.
CommandAnswer collection_delete(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto deleted = state::with_history(
        context.state, [&](HistoryStore& store) { return store.delete_collection(*id); });
    if (!deleted) return std::move(deleted).error();
    return null_answer();
}

CommandAnswer collection_add(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto ids = commands::ids_arg(call, "ids");
    if (!ids) return std::move(ids).error();
    // Refused before the library is opened.
    if (ids->size() > kMaxItemIds) return std::string("error.unknown");
    // The answer carries what the store returns and not the size of the list sent, so a caller
    // should not take the two as equal.
    auto added = state::with_history(context.state, [&](HistoryStore& store) {
        return store.add_to_collection(*id, *ids, context.now_ms());
    });
    if (!added) return std::move(added).error();
    return OrderedTree(*added);
}

// The counterpart of collection_add: the ids name items and id names the collection, and the
// answer is again the store's own result.
CommandAnswer collection_remove(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto ids = commands::ids_arg(call, "ids");
    if (!ids) return std::move(ids).error();
    auto removed = state::with_history(context.state, [&](HistoryStore& store) {
        return store.remove_from_collection(*id, *ids);
    });
    if (!removed) return std::move(removed).error();
    return OrderedTree(*removed);
}

// Here id is an item's id, not a collection's as in the other commands that take one.
CommandAnswer collections_of(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto holders = state::with_history(
        context.state, [&](HistoryStore& store) { return store.collections_of_item(*id); });
    if (!holders) return std::move(holders).error();
    // Sorted by id so that the answer does not depend on the store's order: 7, 2 is answered as 2,
    // 7.
    std::sort(holders->begin(), holders->end());
    return OrderedTree(*holders);
}

}  // namespace

void add_collection_commands(commands::Services& services,
                             const std::shared_ptr<const Context>& context) {
    // Ties each command name to its body. A new command needs a row here to be registered, and all
    // of the bodies share the one constant Context.
    const commands::SharedCommand<Context> table[] = {
        {{"capture_to_collection", commands::kTaskPool}, capture_to_collection},
        {{"collection_create", commands::kTaskPool}, collection_create},
        {{"collection_rename", commands::kTaskPool}, collection_rename},
        {{"collection_delete", commands::kTaskPool}, collection_delete},
        {{"collection_add", commands::kTaskPool}, collection_add},
        {{"collection_remove", commands::kTaskPool}, collection_remove},
        {{"collections_of", commands::kTaskPool}, collections_of},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::history
