/*
 * Implements the page commands on finished GIF recordings and the stop signal for a running one.
 * Registration builds one shared command object from the application state and the outside
 * functions, and the command bodies keep it alive. A call has its arguments parsed, then its
 * record looked up, and only then reaches the clipboard, the disk or Explorer. The saved path on
 * the record links the commands: saving sets it, deleting takes it, and copying and revealing need
 * it.
 */
#include "app/src/gif/gif_commands.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "app/src/commands/args.h"
#include "app/src/gif/gif_result.h"
#include "app/src/gif/recent_gifs.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/write_replacing.h"
#include "mv-core/src/json/source.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::gif {

namespace {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

constexpr const char* kUnknown = "error.unknown";
constexpr const char* kSave = "error.save";

// Taken after a command has changed the record, so the page gets the new state in the same answer.
CommandAnswer view_of(const GifRecord& record) { return gif_result(record).serialize(); }

// Shared by several commands that may run on different threads, so it is const and keeps nothing
// between calls. The state is only pointed to, not owned.
struct Commands {
    state::AppState* state;
    GifCommandSystem system;

    // Places the saved file on the clipboard, not the GIF bytes in memory, so a recording without
    // a saved path answers "error.save".
    CommandAnswer copy(std::uint64_t id) const {
        auto record = find_gif(*state, id);
        if (!record) return std::string(kUnknown);
        // Works on its own copy of the path, as a save or a delete may change the record
        // meanwhile.
        const auto saved = record->saved_path_copy();
        if (!saved) return std::string(kSave);
        const std::string files[] = {mv_core::files::path_text(*saved)};
        auto put = system.put_files(files);
        if (!put) return state::error_key(std::move(put).error());
        return OrderedTree();
    }

    // Claims the path, ensures the extension, writes the file and then records the path. The
    // record's earlier file, if it has one, stays on the disk, but the record no longer points to
    // it.
    CommandAnswer save_as(std::uint64_t id, std::string_view path) const {
        auto record = find_gif(*state, id);
        if (!record) return std::string(kUnknown);
        // The claim uses up the dialog's grant, and no later step here gives it back.
        const std::optional<std::string> claimed = system.claim_file(path);
        if (!claimed) return std::string(kSave);
        const std::optional<std::string> target =
            mv_core::naming::ensure_extension(*claimed, "gif");
        if (!target) return std::string(kSave);
        const std::filesystem::path file = mv_core::files::path_from_utf8(*target);
        // Static so that both branches below name a lasting vector. The reference can then bind to
        // either one without copying the whole GIF.
        static const std::vector<std::uint8_t> kNoBytes;
        const std::vector<std::uint8_t>& bytes = record->gif_bytes ? *record->gif_bytes : kNoBytes;
        if (!system.write_file(file, bytes)) return std::string(kSave);
        // Reached only after a good write, so a failed save leaves the earlier path in place.
        record->set_saved_path(file);
        return view_of(*record);
    }

    // Deletes the saved file but keeps the record in the recent list, so the recording can still
    // be saved again. With no saved path there is nothing to delete, and the command succeeds.
    CommandAnswer remove(std::uint64_t id) const {
        auto record = find_gif(*state, id);
        if (!record) return std::string(kUnknown);
        // Cleared before the removal: a save-as on this record meanwhile
        // keeps its new path, and only the old file goes.
        const std::optional<std::filesystem::path> saved = record->take_saved_path();
        if (saved && !system.remove_file(*saved)) return std::string(kSave);
        return view_of(*record);
    }

    CommandAnswer reveal(std::uint64_t id) const {
        auto record = find_gif(*state, id);
        if (!record) return std::string(kUnknown);
        const auto saved = record->saved_path_copy();
        if (!saved) return std::string(kSave);
        auto shown = system.reveal(mv_core::files::path_text(*saved));
        if (!shown) return shown.error().display();
        return OrderedTree();
    }
};

// Makes a command body from a member function that takes just the id. The captured pointer keeps
// the command object alive as long as the body, and a bad id is answered before the step runs.
template <typename Step>
commands::CommandBody with_id(std::shared_ptr<const Commands> commands, Step step) {
    return [commands = std::move(commands), step](const CommandCall& call) -> CommandAnswer {
        auto id = commands::u64_arg(call, "id");
        if (!id) return std::move(id).error();
        return ((*commands).*step)(*id);
    };
}

}  // namespace

// Fills in the two members that have no default of their own; the claim, clipboard and Explorer
// members keep their refusing ones.
GifCommandSystem file_gif_system() {
    GifCommandSystem system;
    system.write_file = [](const std::filesystem::path& target,
                           std::span<const std::uint8_t> bytes) {
        return mv_core::files::write_replacing(target, bytes);
    };
    system.remove_file = [](const std::filesystem::path& file) {
        std::error_code error;
        std::filesystem::remove(file, error);
        // Tests the error and not the return value, because removing a missing file returns false
        // without setting an error.
        return !error;
    };
    return system;
}

void add_gif_commands(commands::Services& services, state::AppState& state,
                      GifCommandSystem system) {
    const GifCommandSystem files = file_gif_system();
    // Fills only what the caller left empty, so functions passed in win. Calling an empty
    // std::function would throw.
    if (!system.write_file) system.write_file = files.write_file;
    if (!system.remove_file) system.remove_file = files.remove_file;
    auto gif = std::make_shared<const Commands>(Commands{&state, std::move(system)});

    commands::add(services, {"gif_copy", commands::kTaskPool}, with_id(gif, &Commands::copy));
    commands::add(services, {"gif_delete", commands::kTaskPool}, with_id(gif, &Commands::remove));
    commands::add(services, {"gif_reveal", commands::kMainThread}, with_id(gif, &Commands::reveal));
    // Registered with its own body because it needs a path as well as the id, which the shared
    // wrapper does not pass.
    commands::add(services, {"gif_save_as", commands::kTaskPool},
                  [gif](const CommandCall& call) -> CommandAnswer {
                      auto id = commands::u64_arg(call, "id");
                      if (!id) return std::move(id).error();
                      auto path = commands::text_arg(call, "path");
                      if (!path) return std::move(path).error();
                      return gif->save_as(*id, path->value);
                  });
    // The recording loop reads the flag between frames; the service clears
    // it before each recording, so a stop sent while nothing records is lost.
    std::shared_ptr<std::atomic<bool>> stop = state.gif_stop;
    // The body holds its own share of the flag and does not go through the state when called.
    commands::add(services, {"gif_stop", commands::kMainThread},
                  [stop](const CommandCall&) -> CommandAnswer {
                      stop->store(true);
                      return OrderedTree();
                  });
}

}  // namespace mirvane_lib::gif
