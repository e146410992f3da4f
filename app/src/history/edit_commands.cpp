// The editor's document of an edited capture, the privacy view's clearing
// of recognised text, and the history view's bulk bar.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/src/commands/args.h"
#include "app/src/history/context.h"
#include "app/src/state/history_access.h"

namespace mirvane_lib::history {
namespace {

using mv_core::json::OrderedTree;
using mv_history::store::EditState;
using mv_history::store::HistoryError;
using mv_history::store::HistoryResult;
using mv_history::store::HistoryStatus;
using mv_history::store::HistoryStore;
using mv_history::store::kMaxItemIds;
using shell::host::CommandCall;

// Has three outcomes: an error when the look-up fails, null when the item has no stored edit, and
// otherwise an object with base and doc.
CommandAnswer history_edit_state(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto edit = state::with_history(context.state,
                                    [&](HistoryStore& store) { return store.get_edit(*id); });
    if (!edit) return std::move(edit).error();
    // The outer result was tested above; this tests the optional inside it. Reading base without
    // this test would dereference an empty optional.
    if (!*edit) return null_answer();
    OrderedTree answer = OrderedTree::object();
    answer["base"] = (*edit)->base;
    // The document is moved out because edit is not used again and the text may be long.
    answer["doc"] = std::move((*edit)->doc);
    return answer;
}

// Parses id, base and doc in turn and stops at the first bad one, so nothing is saved from an
// incomplete call.
CommandAnswer history_set_edit(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto base = commands::i64_arg(call, "base");
    if (!base) return std::move(base).error();
    auto doc = commands::text_arg(call, "doc");
    if (!doc) return std::move(doc).error();
    // This helper enters with_history itself, so it is called with no hold of the history lock in
    // progress.
    auto saved = save_history_edit(context.state, *id, *base, doc->value);
    if (!saved) return std::move(saved).error();
    return null_answer();
}

// Takes no arguments and works on the whole library, not on one item; the answer is the store's
// own result.
CommandAnswer privacy_clear_text(const Context& context, const CommandCall&) {
    auto cleared = state::with_history(
        context.state, [](HistoryStore& store) { return store.clear_all_ocr_text(); });
    if (!cleared) return std::move(cleared).error();
    return OrderedTree(*cleared);
}

// Applies one action to a list of ids under a single hold of the history lock, so other library
// commands wait until the whole list is done.
CommandAnswer history_bulk(const Context& context, const CommandCall& call) {
    auto ids = commands::ids_arg(call, "ids");
    if (!ids) return std::move(ids).error();
    auto action = commands::text_arg(call, "action");
    if (!action) return std::move(action).error();
    // A longer list is refused before the library is touched.
    if (ids->size() > kMaxItemIds) return std::string("error.unknown");

    // A view into action's string; it stays valid because action lives until the command returns.
    const std::string_view name = action->value;
    auto done = state::with_history(context.state, [&](HistoryStore& store) -> HistoryStatus {
        // Tested before the action's name, so an empty list with the action "archive" succeeds and
        // answers 0, while the list [4] with "archive" fails as not found.
        if (ids->empty()) return {};
        // Unknown names have to stop here, before any row is touched: the choice in the loop
        // treats whatever is not "delete" as a favourite change, so "archive" would clear the
        // flag.
        if (name != "favorite" && name != "unfavorite" && name != "delete") {
            return HistoryError::not_found();
        }
        // One id at a time; the first failure ends the loop and keeps what
        // was done before it.
        for (const std::int64_t id : *ids) {
            // "favorite" passes true and "unfavorite" passes false. With ids 3, 4, 5 and a failure
            // at 4, item 3 stays changed and 5 is not reached.
            HistoryStatus step = name == "delete" ? store.delete_item(id)
                                                  : store.set_favorite(id, name == "favorite");
            if (!step) return step;
        }
        return {};
    });
    if (!done) return std::move(done).error();
    // Counts the ids sent, not distinct items: favouriting [3, 3] answers 2 when both steps
    // succeed.
    return OrderedTree(static_cast<std::uint64_t>(ids->size()));
}

}  // namespace

// Passes base and doc to the store unchanged. It enters with_history itself, so it must not be
// called from inside another with_history body.
mv_core::Status<std::string> save_history_edit(state::AppState& state, std::int64_t id,
                                               std::int64_t base, std::string_view doc) {
    return state::with_history(state,
                               [&](HistoryStore& store) { return store.save_edit(id, base, doc); });
}

void add_edit_commands(commands::Services& services,
                       const std::shared_ptr<const Context>& context) {
    // Links the names to the bodies above; save_history_edit is absent because it is called
    // directly as a function, not by name.
    const commands::SharedCommand<Context> table[] = {
        {{"history_edit_state", commands::kTaskPool}, history_edit_state},
        {{"history_set_edit", commands::kTaskPool}, history_set_edit},
        {{"privacy_clear_text", commands::kTaskPool}, privacy_clear_text},
        {{"history_bulk", commands::kTaskPool}, history_bulk},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::history
