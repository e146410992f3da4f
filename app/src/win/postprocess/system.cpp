/*
 * Builds the hook records that take a finished capture or GIF through its later steps, such as
 * copying, pinning, the preview, the editor and the workflow. windows_system sets what needs only
 * the state, pipeline_system adds what needs the app, and event_system bundles a pipeline, the GIF
 * branch and the window and recording actions. Hooks that open windows hold the app weakly and do
 * nothing once it is gone; those that use the state hold a plain reference, so the state must
 * outlive them.
 */
#include "app/src/win/postprocess/system.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/src/capture/view_values.h"
#include "app/src/state/app_state.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/capture/copy_capture.h"
#include "app/src/win/page_windows/window_tasks.h"
#include "app/src/win/state/pins.h"
#include "app/src/win/steps/toggle.h"
#include "app/src/win/workflow/step_effects.h"
#include "app/src/workflow/workflow_pass.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/pin/command.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/system.h"

namespace mirvane_lib::win::postprocess {

using mirvane_lib::postprocess::EventSystem;
using mirvane_lib::postprocess::GifBranchSystem;
using mirvane_lib::postprocess::PipelineSystem;

void pin_image(mirvane_lib::state::AppState& state, const mv_core::image::Image& image,
               const mv_core::Rect& rect) {
    using mv_core::pin::PinCommand;
    PinCommand::Show show;
    // The image is only lent to this function, so its pixels are copied into a buffer the command
    // owns.
    show.pixels.assign(image.pixels().begin(), image.pixels().end());
    show.width = image.width();
    show.height = image.height();
    // Only the corner of rect counts; the size comes from the image. A 300 by 200 image with a
    // rect at 40, 60 is pinned at 40, 60 in 300 by 200, whatever size the rect has.
    show.x = rect.x;
    show.y = rect.y;
    // A failure is logged there; the capture goes on without its pin.
    (void)win::state::show_pin(state, std::move(show));
}

PipelineSystem windows_system(mirvane_lib::state::AppState& state) {
    // The assignments below replace hooks of the same name that portable_system may have set.
    PipelineSystem system = mirvane_lib::postprocess::portable_system();
    system.pin = [&state](const mv_core::image::Image& image, const mv_core::Rect& rect) {
        pin_image(state, image, rect);
    };
    system.local_now = [] { return mv_core::win::system::local_now(); };
    system.copy = [](mirvane_lib::capture::CaptureRecord& record, bool copy_path,
                     mv_core::config::ClipboardMode mode,
                     std::shared_ptr<const mv_core::image::Image> pixels) {
        // The order of arguments differs from the hook's. Passing the pixels lets copy_capture
        // promise the formats; a null pointer makes it decode the stored PNG instead.
        return win::capture::copy_capture(copy_path, mode, record, std::move(pixels));
    };
    system.put_text = [](std::string_view text) { return mv_core::win::clipboard::put_text(text); };
    return system;
}

mirvane_lib::capture::EmitToAllPages page_emitter(const mirvane_lib::page_windows::Pages& pages) {
    // Copies just the emit callback, so the returned function does not depend on the lifetime of
    // pages.
    return [emit = pages.emit](std::string_view event,
                               const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
        // Without a callback the event is dropped, and the status is a success either way, so it
        // says nothing about delivery.
        if (emit) emit(event, payload, std::nullopt);
        return {};
    };
}

PipelineSystem pipeline_system(const app::AppHandle& app) {
    mirvane_lib::state::AppState& state = app->state();
    PipelineSystem system = windows_system(state);
    const mirvane_lib::page_windows::Pages pages = app::pages_of(app);
    // Weak: the app keeps these ports, and a reference would keep it alive.
    const std::weak_ptr<app::App> weak = app;
    system.emit = page_emitter(pages);
    system.show_preview = [weak, pages](std::string query, std::optional<std::uint64_t> monitor) {
        if (const app::AppHandle held = weak.lock())
            win::page_windows::show_preview(held->shell(), pages, std::move(query), monitor);
    };
    system.open_editor = [weak, pages](std::string query) {
        if (const app::AppHandle held = weak.lock())
            win::page_windows::open_editor(held->shell(), pages, held->state(), std::move(query));
    };
    // effects and events are built once, here, while app is held, and each pass reuses them.
    system.workflow_pass = [&state, effects = win::workflow::windows_step_effects(state),
                            events = win::workflow::app_pass_events(app)](
                               const std::shared_ptr<mirvane_lib::capture::CaptureRecord>& record,
                               const mv_core::image::Image& image,
                               mv_core::overlay::AfterCapture after) {
        mirvane_lib::workflow::run_workflow_pass(state, record, image, after, effects, events);
    };
    return system;
}

GifBranchSystem gif_system(const app::AppHandle& app) {
    GifBranchSystem system;
    system.local_now = [] { return mv_core::win::system::local_now(); };
    system.put_file = [](const std::filesystem::path& path) {
        // The path takes the same text form that copy_capture uses for its file list.
        const std::vector<std::string> files = {mirvane_lib::capture::path_display_text(path)};
        return mv_core::win::clipboard::put(std::nullopt, std::nullopt, files);
    };
    // The weak pointer is made in the capture list; capturing app itself would store a strong
    // reference in the hook.
    system.show_preview = [weak = std::weak_ptr<app::App>(app), pages = app::pages_of(app)](
                              std::string query, std::optional<std::uint64_t> monitor) {
        if (const app::AppHandle held = weak.lock())
            win::page_windows::show_preview(held->shell(), pages, std::move(query), monitor);
    };
    return system;
}

EventSystem event_system(const app::AppHandle& app) {
    EventSystem system;
    // The pipeline is built once and lives in this closure, so each capture runs through the same
    // hooks.
    system.process_capture = [&state = app->state(), pipeline = pipeline_system(app)](
                                 mv_core::capture_service::CaptureOutcome outcome) {
        return mirvane_lib::postprocess::process_capture(state, std::move(outcome), pipeline);
    };
    system.gif = gif_system(app);
    system.emit = page_emitter(app::pages_of(app));
    const std::weak_ptr<app::App> weak = app;
    system.toggle_steps = [weak] {
        // held keeps the app alive until toggle_recording returns, even if its last other owner
        // lets go meanwhile.
        if (const app::AppHandle held = weak.lock()) win::steps::toggle_recording(held);
    };
    system.show_main_window = [weak] {
        // This is the app's own function, which needs just the handle, not the one in page_windows
        // that also takes pages and a route.
        if (const app::AppHandle held = weak.lock()) app::show_main_window(held);
    };
    return system;
}

}  // namespace mirvane_lib::win::postprocess
