#include "app/src/capture/capture_commands.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "app/src/capture/capture_done.h"
#include "app/src/capture/capture_result.h"
#include "app/src/capture/command_values.h"
#include "app/src/capture/recent_captures.h"
#include "app/src/capture/save_capture.h"
#include "app/src/capture/view_values.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/naming/naming.h"

namespace mirvane_lib::capture {
namespace {

using mv_core::log::format_text;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

constexpr std::string_view kLogTarget = "mirvane_lib::commands";

struct Context {
    state::AppState& state;
    CaptureSystem system;
};
using ContextPtr = std::shared_ptr<const Context>;

// The record the command names; "error.unknown" when none of the recent
// captures has the id. The caller's reference keeps the record alive even
// when newer captures push it out of the list meanwhile.
mv_core::Result<std::shared_ptr<CaptureRecord>, std::string> named_record(state::AppState& state,
                                                                          const CommandCall& call) {
    auto id = id_arg(call);
    if (!id) return std::move(id).error();
    std::shared_ptr<CaptureRecord> record = find_capture(state, *id);
    if (!record) return std::string("error.unknown");
    return record;
}

CommandAnswer result_answer(const CaptureRecord& record) { return record.result().serialize(); }

CommandAnswer get_capture(const Context& context, const CommandCall& call) {
    auto id = id_arg(call);
    if (!id) return std::move(id).error();
    return capture_json_or_null(find_capture(context.state, *id));
}

CommandAnswer capture_copy(const Context& context, const CommandCall& call) {
    auto record = named_record(context.state, call);
    if (!record) return std::move(record).error();
    auto mode = context.state.config_snapshot().output.clipboard;
    // The button asks for a copy, so "none" cannot mean nothing here; and the
    // path-after-save option belongs to the automatic copy only.
    if (mode == mv_core::config::ClipboardMode::None) mode = mv_core::config::ClipboardMode::Image;
    auto copied = context.system.copy_capture(false, mode, **record);
    if (!copied) return state::error_key(std::move(copied).error());
    return result_answer(**record);
}

CommandAnswer capture_save(const Context& context, const CommandCall& call) {
    auto record = named_record(context.state, call);
    if (!record) return std::move(record).error();
    // Not held while saving: a capture keeps the one file it has.
    if (!(*record)->saved_path_copy()) {
        auto saved = save_capture(context.state, context.state.config_snapshot(), **record);
        if (!saved) {
            mv_core::log::log_warn(kLogTarget, format_text("save: {}", saved.error()));
            return state::error_key(std::move(saved).error());
        }
    }
    set_capture_saved_path(context.state, **record);
    return result_answer(**record);
}

CommandAnswer capture_save_as(const Context& context, const CommandCall& call) {
    auto record = named_record(context.state, call);
    if (!record) return std::move(record).error();
    auto path = commands::text_arg(call, "path");
    if (!path) return std::move(path).error();

    // Only a path the user picked in the save dialog may be written.
    auto granted = context.system.claim_write(path->value);
    if (!granted) {
        mv_core::log::log_warn(kLogTarget, format_text("save as {}: {}", path->value,
                                                       shell::refusal_text(granted.error())));
        return std::string("error.save");
    }
    const std::optional<std::string> target = mv_core::naming::ensure_extension(*granted, "png");
    if (!target) return std::string("error.save");

    auto written = context.system.write_replacing(*target, (*record)->png);
    if (!written) {
        mv_core::log::log_warn(kLogTarget,
                               format_text("save as {}: {}", *target, written.error().display()));
        return std::string("error.save");
    }
    (*record)->set_saved_path(mv_core::files::path_from_utf8(*target));
    set_capture_saved_path(context.state, **record);
    return result_answer(**record);
}

CommandAnswer capture_delete_file(const Context& context, const CommandCall& call) {
    auto record = named_record(context.state, call);
    if (!record) return std::move(record).error();
    const std::optional<std::filesystem::path> path = (*record)->saved_path_copy();
    if (path) {
        // The record lets go of the file only once it is gone: a locked or
        // read-only file keeps its name in the program and the library.
        auto deleted = context.system.delete_file(*path);
        if (deleted || deleted.error().kind() == mv_core::IoErrorKind::NotFound) {
            (*record)->clear_saved_path_if(*path);
        }
        if (!deleted) {
            // A file removed by hand is reported once; with nothing left on
            // the disk to track, the next delete succeeds.
            mv_core::log::log_warn(
                kLogTarget,
                format_text("delete {}: {}", path_display_text(*path), deleted.error().display()));
            return std::string("error.save");
        }
    }
    set_capture_saved_path(context.state, **record);
    return result_answer(**record);
}

CommandAnswer capture_pin(const Context& context, const CommandCall& call) {
    auto record = named_record(context.state, call);
    if (!record) return std::move(record).error();
    auto image = mv_core::image::png::decode_png((*record)->png, kPinPixelLimit);
    if (!image) return state::error_key(std::move(image).error());

    PinImage pin;
    pin.width = image->width();
    pin.height = image->height();
    pin.x = (*record)->rect.x;
    pin.y = (*record)->rect.y;
    pin.pixels = std::move(*image).take_pixels();
    // Nothing was pinned when the pin thread could not start (the hook logs
    // why): no count, no onboarding step, and the page learns it failed.
    if (auto shown = context.system.pin(std::move(pin)); !shown)
        return std::string("error.unknown");

    if (const auto row = (*record)->history_id_copy()) {
        (void)state::with_history(context.state, [row](mv_history::store::HistoryStore& store) {
            return store.bump_counter(*row, mv_history::store::Counter::Pinned);
        });
    }
    set_settings_flag_and_save(context.state);
    return null_answer();
}

CommandAnswer copy_text(const Context& context, const CommandCall& call) {
    auto text = commands::text_arg(call, "text");
    if (!text) return std::move(text).error();
    if (text->value.size() > kCopyTextLimit) return std::string("too long");
    auto put = context.system.put_text(text->value);
    if (!put) return state::error_key(std::move(put).error());
    return null_answer();
}

CommandAnswer capture_delayed(const Context& context, const CommandCall& call) {
    auto mode = commands::required_arg<mv_core::capture_service::CaptureMode>(
        call, "mode", mv_core::capture_service::CaptureMode::deserialize_arg);
    if (!mode) return std::move(mode).error();
    auto seconds = commands::optional_arg<std::uint32_t>(
        call, "seconds",
        [](mv_core::json::Source& source) { return mv_core::json::read_u32(source); });
    if (!seconds) return std::move(seconds).error();
    // The capture reports later through its own events.
    context.system.start_delayed_capture(*mode, *seconds);
    return null_answer();
}

}  // namespace

void set_capture_saved_path(state::AppState& state, const CaptureRecord& record) {
    const std::optional<std::int64_t> row = record.history_id_copy();
    if (!row) return;
    (void)state::with_history(state, [row, &record](mv_history::store::HistoryStore& store) {
        // Read under the library's lock: of two saves at once, the later
        // path is the one the row keeps.
        return store.set_saved_path(*row, saved_path_view(record.saved_path_copy()).path);
    });
}

void set_settings_flag_and_save(state::AppState& state) {
    std::unique_lock lock(state.config_lock);
    bool& pinned = state.config.state.onboarding.pinned;
    if (pinned) return;
    pinned = true;
    // Kept in memory when the file cannot be written; the next write saves it.
    (void)mv_core::config::Config::save(state.config_path, state.config);
}

void add_capture_commands(commands::Services& services, state::AppState& state,
                          CaptureSystem system) {
    auto context = std::make_shared<const Context>(Context{state, std::move(system)});
    const commands::SharedCommand<Context> table[] = {
        {{"get_capture", commands::kMainThread}, get_capture},
        {{"capture_copy", commands::kTaskPool}, capture_copy},
        {{"capture_save", commands::kTaskPool}, capture_save},
        {{"capture_save_as", commands::kTaskPool}, capture_save_as},
        {{"capture_delete_file", commands::kTaskPool}, capture_delete_file},
        {{"capture_pin", commands::kTaskPool}, capture_pin},
        {{"copy_text", commands::kTaskPool}, copy_text},
        {{"capture_delayed", commands::kMainThread}, capture_delayed},
        {{"pins_release", commands::kMainThread},
         [](const Context& c, const CommandCall&) {
             c.system.pins(PinsAction::ReleaseAll);
             return null_answer();
         }},
        {{"pins_close_all", commands::kMainThread},
         [](const Context& c, const CommandCall&) {
             c.system.pins(PinsAction::CloseAll);
             return null_answer();
         }},
        {{"close_preview", commands::kMainThread},
         [](const Context& c, const CommandCall&) {
             c.system.close_preview();
             return null_answer();
         }},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::capture
