#pragma once

// The after-capture pipeline and the GIF branch on the running program:
// the Windows clipboard, the pin service, the local clock, the page
// windows and the workflow rules.

#include "app/src/page_windows/operations.h"
#include "app/src/postprocess/gif_branch.h"
#include "app/src/postprocess/pipeline.h"
#include "app/src/postprocess/service_event.h"
#include "app/src/win/app/app.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/capture_service/outcomes.h"

namespace mirvane_lib::win::postprocess {

// What Windows gives the pipeline without the page windows: encoding, the
// clocks, the clipboard, the pins of `state` and text recognition. Events,
// windows and the workflow rules are left empty for the caller.
mirvane_lib::postprocess::PipelineSystem windows_system(mirvane_lib::state::AppState& state);

// Events to every page; the page host reports no failure.
mirvane_lib::capture::EmitToAllPages page_emitter(const mirvane_lib::page_windows::Pages& pages);

// The same with the page windows, the events and the workflow rules of
// the running program. The ports hold no reference on `app`, so the app
// may keep them; once it is gone they do nothing.
mirvane_lib::postprocess::PipelineSystem pipeline_system(const app::AppHandle& app);

// The GIF branch's clock, clipboard and preview card.
mirvane_lib::postprocess::GifBranchSystem gif_system(const app::AppHandle& app);

// Everything the capture service's events reach: the pipeline, the GIF
// branch, the pages, the step recorder and the main window. Built once,
// after the state, and used by every event from any thread.
mirvane_lib::postprocess::EventSystem event_system(const app::AppHandle& app);

// Shows the image as a pin at (rect.x, rect.y), starting the pin service
// when none runs. A service that cannot start is logged and nothing is
// pinned.
void pin_image(mirvane_lib::state::AppState& state, const mv_core::image::Image& image,
               const mv_core::Rect& rect);

}  // namespace mirvane_lib::win::postprocess
