// The item commands of the history view's detail panel and the settings'
// clear button.

#include <filesystem>
#include <memory>
#include <string>

#include "app/src/commands/args.h"
#include "app/src/history/context.h"
#include "app/src/history/save_copy.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/files/file_system.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::history {
namespace {

using shell::host::CommandCall;
namespace fs = std::filesystem;
using mv_history::store::ClearScope;
using mv_history::store::HistoryError;
using mv_history::store::HistoryResult;
using mv_history::store::HistoryStatus;
using mv_history::store::HistoryStore;

// The flag is required, so a call that leaves it out is an error and never falls back to either
// scope.
CommandAnswer history_clear(const Context& context, const CommandCall& call) {
    auto everything = commands::bool_arg(call, "includeFavorites");
    if (!everything) return std::move(everything).error();
    // False selects the scope that spares members as well as favourites, which is more than the
    // argument's name tells.
    const ClearScope scope =
        *everything ? ClearScope::Everything : ClearScope::SpareFavoritesAndMembers;
    auto removed = state::with_history(context.state,
                                       [scope](HistoryStore& store) { return store.clear(scope); });
    if (!removed) return std::move(removed).error();
    return mv_core::json::OrderedTree(*removed);
}

// The library's own file of a row; NotFound for a row whose stored path
// would leave the library.
HistoryResult<fs::path> stored_file(HistoryStore& store, std::int64_t id) {
    // Needs the store, so it is called inside with_history. It returns a path of its own, which
    // the caller can go on using after the lock is released.
    auto item = store.get_item(id);
    if (!item) return std::move(item).error();
    auto path = store.item_file_path(*item);
    if (!path) return HistoryError::not_found();
    return std::move(*path);
}

// Settles the target completely before looking up the source, then copies, then records. The
// history lock is taken twice, for the look-up and for the record, and is free during the copy.
CommandAnswer history_save_as(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto chosen = commands::text_arg(call, "path");
    if (!chosen) return std::move(chosen).error();

    // The page names the target, so only a path that the save dialog (or
    // a picked folder) granted is written. Nor may it land in the library,
    // whose files the store owns.
    auto granted = context.system.claim_write(chosen->value);
    // A file grant is used up by the claim, so if a later step fails, the same path needs a new
    // grant before another try.
    if (!granted) return std::string("error.save");
    // Works on the granted path and not on the page's text. The extension is settled before the
    // library test so that the test sees the very name that will be written.
    auto final_text = mv_core::naming::ensure_extension(*granted, "png");
    if (!final_text) return std::string("error.save");
    const fs::path target = mv_core::files::path_from_utf8(*final_text);
    if (lies_within(target, context.state.library_dir)) return std::string("error.save");

    // Only the path is fetched under the lock; the file itself is read later by the copy.
    auto source = state::with_history(context.state,
                                      [&](HistoryStore& store) { return stored_file(store, *id); });
    if (!source) return std::move(source).error();
    // Runs outside with_history, so a slow target drive does not hold up other library commands.
    if (!copy_through_temporary(*source, target)) return std::string("error.save");

    // Recorded only after the copy has succeeded, so this command stores no path it failed to
    // write. history_reveal later prefers this path over the library's own file.
    auto recorded = state::with_history(
        context.state, [&](HistoryStore& store) { return store.set_saved_path(*id, *final_text); });
    if (!recorded) return std::move(recorded).error();
    return null_answer();
}

// Chooses between the user's saved copy and the library's file under the lock, and calls Explorer
// after the lock is released.
CommandAnswer history_reveal(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto target = state::with_history(context.state,
                                      [&](HistoryStore& store) -> HistoryResult<commands::TextArg> {
                                          auto item = store.get_item(*id);
                                          if (!item) return std::move(item).error();
                                          // The order matters: the optional must hold a value
                                          // before it is read, and the disk is asked last. A saved
                                          // copy that was since moved or deleted fails the third
                                          // test, and the library's file is shown instead.
                                          if (item->saved_path && !item->saved_path->empty() &&
                                              mv_core::files::entry_exists(*item->saved_path)) {
                                              return commands::TextArg{*item->saved_path};
                                          }
                                          // Only the path is worked out here; unlike the saved
                                          // copy, the library's file is not checked for existence.
                                          auto own = store.item_file_path(*item);
                                          if (!own) return HistoryError::not_found();
                                          return commands::TextArg{mv_core::files::path_text(*own)};
                                      });
    if (!target) return std::move(target).error();
    auto shown = context.reveal_in_explorer(target->value);
    // Explorer's failure is answered with the error's display text, not with a key such as
    // "error.save".
    if (!shown) return shown.error().display();
    return null_answer();
}

// Deletes one item and answers null; history_bulk calls the same store method for a list of ids.
CommandAnswer history_delete(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto deleted = state::with_history(context.state,
                                       [&](HistoryStore& store) { return store.delete_item(*id); });
    if (!deleted) return std::move(deleted).error();
    return null_answer();
}

// The tags travel as one text and are handed to the store whole. They are not split or trimmed
// here, and an empty text is passed on like any other.
CommandAnswer history_tags(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto tags = commands::text_arg(call, "tags");
    if (!tags) return std::move(tags).error();
    auto stored = state::with_history(
        context.state, [&](HistoryStore& store) { return store.set_tags(*id, tags->value); });
    if (!stored) return std::move(stored).error();
    return null_answer();
}

// Sets the flag to the value given and does not toggle it, so repeating a call asks for the same
// state again.
CommandAnswer history_favorite(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto favorite = commands::bool_arg(call, "favorite");
    if (!favorite) return std::move(favorite).error();
    auto stored = state::with_history(
        context.state, [&](HistoryStore& store) { return store.set_favorite(*id, *favorite); });
    if (!stored) return std::move(stored).error();
    return null_answer();
}

}  // namespace

void add_item_commands(commands::Services& services,
                       const std::shared_ptr<const Context>& context) {
    // Each row pairs the name a call uses with its body. stored_file has no row because it is only
    // a helper of history_save_as.
    const commands::SharedCommand<Context> table[] = {
        {{"history_clear", commands::kTaskPool}, history_clear},
        {{"history_save_as", commands::kTaskPool}, history_save_as},
        {{"history_reveal", commands::kTaskPool}, history_reveal},
        {{"history_delete", commands::kTaskPool}, history_delete},
        {{"history_tags", commands::kTaskPool}, history_tags},
        {{"history_favorite", commands::kTaskPool}, history_favorite},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::history
