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
#include "app/src/win/workflow/workflow_pass.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/pin/command.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/pin/service.h"
#include "mv-core/src/win/system.h"

namespace mirvane_lib::postprocess {

void pin_image(state::AppState& state, const mv_core::image::Image& image,
               const mv_core::Rect& rect) {
    using mv_core::pin::PinCommand;
    PinCommand::Show show;
    show.pixels.assign(image.pixels().begin(), image.pixels().end());
    show.width = image.width();
    show.height = image.height();
    show.x = rect.x;
    show.y = rect.y;
    // A failure is logged there; the capture goes on without its pin.
    (void)win::pins::show_pin(state, std::move(show));
}

PipelineSystem windows_system(state::AppState& state) {
    PipelineSystem system = portable_system();
    system.pin = [&state](const mv_core::image::Image& image, const mv_core::Rect& rect) {
        pin_image(state, image, rect);
    };
    system.local_now = [] { return mv_core::win::system::local_now(); };
    system.copy = [](capture::CaptureRecord& record, bool copy_path,
                     mv_core::config::ClipboardMode mode,
                     std::shared_ptr<const mv_core::image::Image> pixels) {
        return win::capture::copy_capture(copy_path, mode, record, std::move(pixels));
    };
    system.put_text = [](std::string_view text) { return mv_core::win::clipboard::put_text(text); };
    return system;
}

capture::EmitToAllPages page_emitter(const page_windows::Pages& pages) {
    return [emit = pages.emit](std::string_view event,
                               const mv_core::json::OrderedTree& payload) -> mv_core::Status<> {
        if (emit) emit(event, payload, std::nullopt);
        return {};
    };
}

PipelineSystem pipeline_system(const app::AppHandle& app) {
    PipelineSystem system = windows_system(app->state());
    const page_windows::Pages pages = app::pages_of(app);
    system.emit = page_emitter(pages);
    system.show_preview = [app, pages](std::string query, std::optional<std::uint64_t> monitor) {
        win::page_windows::show_preview(app->shell(), pages, std::move(query), monitor);
    };
    system.open_editor = [app, pages](std::string query) {
        win::page_windows::open_editor(app->shell(), pages, app->state(), std::move(query));
    };
    system.workflow_pass = [app](const std::shared_ptr<capture::CaptureRecord>& record,
                                 const mv_core::image::Image& image, AfterCapture after) {
        workflow::run_workflow_pass(app, record, image, after);
    };
    return system;
}

GifBranchSystem gif_system(const app::AppHandle& app) {
    GifBranchSystem system;
    system.local_now = [] { return mv_core::win::system::local_now(); };
    system.put_file = [](const std::filesystem::path& path) {
        const std::vector<std::string> files = {capture::path_display_text(path)};
        return mv_core::win::clipboard::put(std::nullopt, std::nullopt, files);
    };
    system.show_preview = [app](std::string query, std::optional<std::uint64_t> monitor) {
        win::page_windows::show_preview(app->shell(), app::pages_of(app), std::move(query),
                                        monitor);
    };
    return system;
}

mv_core::Status<> process_capture(const app::AppHandle& app,
                                  mv_core::service::CaptureOutcome outcome) {
    return process_capture(app->state(), std::move(outcome), pipeline_system(app));
}

}  // namespace mirvane_lib::postprocess
