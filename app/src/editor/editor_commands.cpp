/*
 * Opens the editor page for a capture or a library row, and exports the PNG that the page sends
 * back. An export runs in a fixed order: the body is checked and decoded, one action copies, saves
 * or pins it, the history step follows, and the answer is built last. The decoded image supplies
 * the size and pixels, while saved files receive the page's own PNG bytes without another
 * encoding. A failed action ends the export with an error key before the history is touched.
 */
#include "app/src/editor/editor_commands.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/src/capture/capture_commands.h"
#include "app/src/capture/command_values.h"
#include "app/src/capture/naming_facts.h"
#include "app/src/capture/view_values.h"
#include "app/src/editor/editor_history.h"
#include "app/src/editor/export_headers.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/image/dib.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/naming/naming.h"
#include "mv-core/src/naming/unique_file.h"

namespace mirvane_lib::editor {
namespace {

using capture::CaptureSystem;
using mv_core::json::OrderedTree;
using mv_core::log::format_text;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

constexpr std::string_view kLogTarget = "mirvane_lib::commands";

// Shared by both commands and kept alive by their registered bodies. The state is held by
// reference, so it must outlive them.
struct Context {
    state::AppState& state;
    CaptureSystem system;
};

CommandAnswer editor_open(const Context& context, const CommandCall& call) {
    auto capture_id = commands::optional_arg<std::uint64_t>(
        call, "capture",
        [](mv_core::json::Source& source) { return mv_core::json::read_u64(source); });
    // An argument that cannot be read ends the command here; one that is absent comes through as
    // an empty optional and is handled below.
    if (!capture_id) return std::move(capture_id).error();
    auto history_id = commands::optional_arg<std::int64_t>(
        call, "history",
        [](mv_core::json::Source& source) { return mv_core::json::read_i64(source); });
    if (!history_id) return std::move(history_id).error();
    // Neither id is looked up: the editor page loads what it names.
    std::string query;
    // The capture wins when both are given: capture 7 with history 3 opens "capture=7". The first
    // star opens the result, the second the optional inside it.
    if (*capture_id) {
        query = "capture=" + std::to_string(**capture_id);
    } else if (*history_id) {
        query = "history=" + std::to_string(**history_id);
    } else {
        return std::string("error.unknown");
    }
    context.system.open_editor(std::move(query));
    return capture::null_answer();
}

// What the export did that its answer reports.
struct Exported {
    // Stays empty for a copy or a pin, and is set only after a save has succeeded.
    std::optional<std::string> saved_path;
};

// A view, not a copy: it is valid only while the body string lives unchanged.
std::span<const std::uint8_t> bytes_of(const std::string& body) {
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

// Hands over two forms of the same picture: a DIB made from the decoded pixels and the PNG as the
// page sent it.
mv_core::Status<std::string> copy_image(const Context& context, const mv_core::image::Image& image,
                                        const std::string& body) {
    const std::vector<std::uint8_t> dib = mv_core::image::to_dib(image.view());
    auto put = context.system.put_image(dib, bytes_of(body));
    if (!put) return state::error_key(std::move(put).error());
    return {};
}

mv_core::Status<std::string> save_image(const Context& context, const mv_core::image::Image& image,
                                        const std::string& body, Exported& exported) {
    // One snapshot serves both the file pattern and the conflict rule, so a settings change during
    // the save cannot mix old and new values of the two.
    const mv_core::config::Config config = context.state.config_snapshot();
    mv_core::naming::NamingContext naming;
    naming.mode = "edited";
    naming.width = image.width();
    naming.height = image.height();
    naming.time = context.system.local_now();
    const std::string stem = mv_core::naming::render_pattern(config.output.file_pattern, naming);
    const std::filesystem::path folder = context.state.output_folder();
    // This creates the file as well as choosing its name, so every failure from here on has a file
    // to clear away.
    auto created = mv_core::naming::create_unique_file(
        capture::path_display_text(folder), stem, "png",
        capture::naming_policy(config.output.conflict), naming.time.millisecond);
    if (!created) {
        mv_core::log::log_warn(kLogTarget, format_text("editor save: {}", created.error()));
        return state::error_key(std::move(created).error());
    }
    const std::filesystem::path path = mv_core::files::path_from_utf8(created->path);
    // Each step runs only if the one before it succeeded. The file is closed before the flush,
    // which works from the path, and a failed close counts as a failed save.
    auto written = context.system.save_steps.write(created->file, bytes_of(body));
    if (written) written = created->file.close();
    if (written) written = context.system.save_steps.flush(path);
    if (!written) {
        // A partial PNG would pass for the edited image: it goes again.
        (void)created->file.close();
        // The error-code form of remove does not throw on a file system error, so a failed
        // clean-up cannot hide the write error that is logged and answered.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        mv_core::log::log_warn(kLogTarget, format_text("editor save {}: {}", created->path,
                                                       written.error().display()));
        return std::string("error.save");
    }
    exported.saved_path = created->path;
    return {};
}

// The path arrives percent-encoded in a header, because the body holds the image. It is decoded
// before the grant is claimed, and no file is written until the claim succeeds.
mv_core::Status<std::string> save_image_as(const Context& context, const CommandCall& call,
                                           Exported& exported) {
    const std::optional<std::string> header = header_text(call.headers, "x-mv-path");
    if (!header) return std::string("error.save");
    const std::optional<std::string> decoded = percent_decode(*header);
    if (!decoded) {
        mv_core::log::log_warn(kLogTarget, "editor save as: control character in the path");
        return std::string("error.save");
    }
    // Only a path the user picked in the save dialog may be written.
    auto granted = context.system.claim_write(*decoded);
    if (!granted) {
        mv_core::log::log_warn(kLogTarget, format_text("editor save as {}: {}", *decoded,
                                                       shell::refusal_text(granted.error())));
        return std::string("error.save");
    }
    // From here on the name with its extension is the one written and reported, and it may differ
    // from what the header held.
    const std::optional<std::string> target = mv_core::naming::ensure_extension(*granted, "png");
    if (!target) return std::string("error.save");
    auto written = context.system.write_replacing(*target, bytes_of(call.body));
    if (!written) {
        mv_core::log::log_warn(
            kLogTarget, format_text("editor save as {}: {}", *target, written.error().display()));
        return std::string("error.save");
    }
    exported.saved_path = *target;
    return {};
}

// The pin centred on the cursor, moved and cut to fit the work area of the
// monitor under it (the whole desktop when no monitor is known).
mv_core::Rect pin_rect(const Context& context, std::uint32_t width, std::uint32_t height) {
    const mv_core::Point cursor = context.system.cursor_position();
    const std::vector<mv_core::screen::MonitorInfo> monitors = context.system.monitors();
    const mv_core::screen::MonitorInfo* monitor =
        mv_core::screen::monitor_at(monitors, cursor.x, cursor.y);
    const mv_core::Rect bounds = monitor ? monitor->work : context.system.virtual_screen();
    // Signed before the halves are subtracted, since the corner may be negative: a pin 400 wide
    // with the cursor at x 100 starts at 100 - 200 = -100, and the clamp then moves it into
    // bounds. An odd width such as 401 is halved to 200.
    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    return mv_core::Rect{cursor.x - w / 2, cursor.y - h / 2, w, h}.clamp_into(bounds);
}

mv_core::Status<std::string> pin_image(const Context& context, const mv_core::image::Image& image) {
    const mv_core::Rect rect = pin_rect(context, image.width(), image.height());
    capture::PinImage pin;
    // The pixels are copied because the history step still needs the image after the pin has taken
    // its own.
    pin.pixels.assign(image.pixels().begin(), image.pixels().end());
    pin.width = image.width();
    pin.height = image.height();
    pin.x = rect.x;
    pin.y = rect.y;
    // The hook logs why no pin thread runs; the page must hear it failed.
    if (auto shown = context.system.pin(std::move(pin)); !shown)
        return std::string("error.unknown");
    capture::set_settings_flag_and_save(context.state);
    return {};
}

// Stores the edited image as a new library row when the page asks for it
// and the library is on; else records a save on the row being edited.
mv_core::Result<std::optional<std::int64_t>, std::string> history_step(
    const Context& context, const CommandCall& call, const mv_core::image::Image& image,
    const Exported& exported) {
    // Only the exact text "1" asks for a new row; a missing header compares as unequal.
    const bool store = header_text(call.headers, "x-mv-history") == std::optional<std::string>("1");
    // When the page asks for a row but the library is off, control falls through to the update
    // below.
    if (store && context.state.config_snapshot().history.enabled) {
        mv_history::store::NewCapture row;
        row.local_time = capture::local_time_text(context.system.local_now());
        row.created_ms = context.system.unix_ms();
        row.source = "edited";
        // Empty after a copy or a pin, so the new row then names no saved file.
        row.saved_path = exported.saved_path;
        const std::uint32_t keep = context.state.config_snapshot().history.keep;
        return with_history_insert_edited(context.state, image.view(), bytes_of(call.body), row,
                                          keep);
    }
    if (exported.saved_path) {
        const std::optional<std::string> header = header_text(call.headers, "x-mv-history-id");
        const std::optional<std::int64_t> row = header ? parse_row_id(*header) : std::nullopt;
        // The result is dropped on purpose: the file is already saved, and a row that could not be
        // updated does not turn the export into an error. A missing or unreadable id skips the
        // update.
        if (row) (void)with_history_update_saved_path(context.state, *row, *exported.saved_path);
    }
    return std::optional<std::int64_t>{};
}

CommandAnswer editor_export(const Context& context, const CommandCall& call) {
    if (!call.raw) return std::string("error.invalidImage");
    // The size is tested before decoding, so an oversized body costs no decoding work. The pixel
    // limit passed to the decoder is separate, since a small PNG can unpack to a very large image.
    if (call.body.size() > kExportBodyLimit) return std::string("error.tooLarge");
    auto image = mv_core::image::png::decode_png(bytes_of(call.body), kExportPixelLimit);
    if (!image) return state::error_key(std::move(image).error());

    const std::optional<std::string> action = header_text(call.headers, "x-mv-action");
    Exported exported;
    // This starting value is the answer for an action that matches none of the branches; a missing
    // action header means copy.
    mv_core::Status<std::string> done = std::string("error.unknown");
    if (!action || *action == "copy") {
        done = copy_image(context, *image, call.body);
    } else if (*action == "save") {
        done = save_image(context, *image, call.body, exported);
    } else if (*action == "saveAs") {
        done = save_image_as(context, call, exported);
    } else if (*action == "pin") {
        done = pin_image(context, *image);
    }
    if (!done) return std::move(done).error();

    // Runs after the action because it needs the saved path. If storing the row fails, that error
    // becomes the whole answer, and the page is not told the path.
    auto history = history_step(context, call, *image, exported);
    if (!history) return std::move(history).error();

    const capture::SavedPathView saved = capture::saved_path_view(
        exported.saved_path ? std::optional(mv_core::files::path_from_utf8(*exported.saved_path))
                            : std::nullopt);
    OrderedTree answer = OrderedTree::object();
    answer["savedPath"] = capture::optional_text_json(saved.path);
    answer["savedName"] = capture::optional_text_json(saved.name);
    // Null unless a new row was stored; updating the saved path of an existing row gives no id
    // here.
    answer["historyId"] = *history ? OrderedTree(**history) : OrderedTree();
    return answer;
}

}  // namespace

void add_editor_commands(commands::Services& services, state::AppState& state,
                         capture::CaptureSystem system) {
    auto context = std::make_shared<const Context>(Context{state, std::move(system)});
    const commands::SharedCommand<Context> table[] = {
        {{"editor_open", commands::kMainThread}, editor_open},
        {{"editor_export", commands::kTaskPool}, editor_export},
    };
    // The table may be a local array: registration copies each name, thread and function pointer
    // out of it.
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::editor
