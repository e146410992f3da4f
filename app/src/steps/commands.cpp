/*
 * Handles the pages' requests about the recorded session. Handlers with arguments check them
 * before touching the session and answer with the first error. The edits share one helper that
 * locks the session, applies the change and announces it once the lock is free; starting, stopping
 * and exporting are passed on to the recording and export code. The table at the end ties each
 * command name to its handler and the thread it runs on.
 */
#include "app/src/steps/commands.h"

#include <mutex>
#include <string>
#include <utility>

#include "app/src/commands/args.h"
#include "app/src/commands/path_text.h"
#include "app/src/state/app_state.h"
#include "app/src/steps/edits.h"
#include "app/src/steps/export.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/files/write_replacing.h"
#include "mv-core/src/json/source.h"

namespace mirvane_lib::steps {

namespace {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;
using Context = std::shared_ptr<const StepsContext>;

// The same key the export answers with, there also for a session that has no steps yet.
constexpr char kNoSteps[] = "steps.none";

// The success answer of handlers with no value to give back; what changed is learnt from the
// change event and steps_state.
CommandAnswer null_answer() { return OrderedTree(); }

// Runs `edit` on the session under its lock and announces the change;
// "steps.none", with nothing announced, when there is no session.
template <typename Edit>
CommandAnswer edit_session(const StepsContext& context, Edit&& edit) {
    {
        std::lock_guard lock(context.state.steps_lock);
        if (!context.state.steps) return std::string(kNoSteps);
        edit(*context.state.steps);
    }
    // Reached after the inner block has freed the lock. It is sent even when the edit changed
    // nothing, such as for an unknown uid, because the edits report no result.
    emit_steps_changed(context);
    return null_answer();
}

CommandAnswer steps_start(const StepsContext& context, const CommandCall&) {
    auto started = start_recording(context);
    if (!started) return std::move(started).error();
    return null_answer();
}

CommandAnswer steps_stop(const StepsContext& context, const CommandCall&) {
    stop_recording(context);
    return null_answer();
}

// Succeeds without a session too: there is then nothing to stop or remove, and the change is still
// announced.
CommandAnswer steps_discard(const StepsContext& context, const CommandCall&) {
    stop_recording(context);
    std::unique_ptr<StepsSession> removed;
    {
        // Moving the pointer out leaves AppState::steps null, which the other handlers read as "no
        // session". Recorder events that arrive later are dropped, since session_of then finds
        // nothing for their generation.
        std::lock_guard lock(context.state.steps_lock);
        removed = std::move(context.state.steps);
    }
    removed.reset();  // the steps go outside the lock
    emit_steps_changed(context);
    return null_answer();
}

CommandAnswer steps_state(const StepsContext& context, const CommandCall&) {
    // is_recording takes steps_lock itself, so it must be asked before the lock below; nested, one
    // thread would lock it twice.
    const bool running = is_recording(context.state);
    std::lock_guard lock(context.state.steps_lock);
    // The pointer is null when there is no session, so reading the state is not answered with
    // "steps.none" as an edit is.
    return steps_state_json(context.state.steps.get(), running);
}

CommandAnswer steps_move(const StepsContext& context, const CommandCall& call) {
    auto uid = commands::u64_arg(call, "uid");
    if (!uid) return std::move(uid).error();
    auto up = commands::bool_arg(call, "up");
    if (!up) return std::move(up).error();
    const Direction direction = *up ? Direction::Up : Direction::Down;
    // The lambda runs before edit_session returns, so it may capture the locals by reference.
    return edit_session(context,
                        [&](StepsSession& session) { move_step(session, *uid, direction); });
}

CommandAnswer steps_delete(const StepsContext& context, const CommandCall& call) {
    auto uid = commands::u64_arg(call, "uid");
    if (!uid) return std::move(uid).error();
    return edit_session(context, [&](StepsSession& session) { delete_step(session, *uid); });
}

CommandAnswer steps_set_title(const StepsContext& context, const CommandCall& call) {
    auto title = commands::text_arg(call, "title");
    if (!title) return std::move(title).error();
    // Cleaned before the lock is taken, so the session is held only for the assignment. A title of
    // blanks alone cleans to nothing; the old title then stays and the command still succeeds.
    const std::string cleaned = clean_title(title->value);
    return edit_session(context, [&](StepsSession& session) { set_title(session, cleaned); });
}

CommandAnswer steps_set_text(const StepsContext& context, const CommandCall& call) {
    auto uid = commands::u64_arg(call, "uid");
    if (!uid) return std::move(uid).error();
    auto text = commands::text_arg(call, "text");
    if (!text) return std::move(text).error();
    const std::string cleaned = clean_text(text->value);
    return edit_session(context, [&](StepsSession& session) { set_text(session, *uid, cleaned); });
}

// Works in a fixed order: arguments, format, write grant, full path, bytes, file. Each stage
// returns its own error key and stops the ones after it.
CommandAnswer steps_export(const StepsContext& context, const CommandCall& call) {
    auto format_text = commands::text_arg(call, "format");
    if (!format_text) return std::move(format_text).error();
    auto path = commands::text_arg(call, "path");
    if (!path) return std::move(path).error();
    // Parsed before the path is claimed, so an unknown format does not use up the save dialog's
    // grant.
    const std::optional<ExportFormat> format = parse_export_format(format_text->value);
    if (!format) return std::string("error.unknown");
    // Only where the user chose to save: the page's text alone never names a file.
    const std::optional<std::string> granted = context.ports.claim_write(path->value);
    if (!granted) return std::string("error.save");
    // The format decides the extension: "md" gives "zip", because only the PDF is not an archive.
    const std::optional<std::string> target =
        context.ports.complete_path(*granted, export_extension(*format));
    if (!target) return std::string("error.save");

    // The whole file is built in memory before the target is touched, so a failed build leaves an
    // existing file as it was. The session lock is held inside this call only and is free again
    // during the write.
    auto bytes = build_steps_export(context.state, *format, context.ports.local_now());
    if (!bytes) return std::move(bytes).error();
    const std::filesystem::path file = mv_core::files::path_from_utf8(*target);
    if (!mv_core::files::write_replacing(file, *bytes)) return std::string("error.save");
    // The path really written, which can differ from the one the page sent once it is canonical
    // and has its extension.
    return OrderedTree(commands::path_text(file));
}

}  // namespace

void add_steps_commands(commands::Services& services, Context context) {
    // Exporting decodes the picture of each step, so its row names the task pool and keeps that
    // work off the main thread.
    const commands::SharedCommand<StepsContext> table[] = {
        {{"steps_start", commands::kMainThread}, steps_start},
        {{"steps_stop", commands::kTaskPool}, steps_stop},
        {{"steps_discard", commands::kMainThread}, steps_discard},
        {{"steps_state", commands::kMainThread}, steps_state},
        {{"steps_move", commands::kMainThread}, steps_move},
        {{"steps_delete", commands::kMainThread}, steps_delete},
        {{"steps_set_title", commands::kMainThread}, steps_set_title},
        {{"steps_set_text", commands::kMainThread}, steps_set_text},
        {{"steps_export", commands::kTaskPool}, steps_export},
    };
    commands::add_all<StepsContext>(services, context, table);
}

}  // namespace mirvane_lib::steps
