// Apart from the rest of the save, so that the save itself can be used
// without the application state.
#include "app/src/capture/save_capture.h"
#include "app/src/state/app_state.h"

namespace mirvane_lib::capture {

mv_core::Result<std::filesystem::path> save_capture(state::AppState& state,
                                                    const mv_core::config::Config& config,
                                                    CaptureRecord& record) {
    return save_capture_in(state.output_folder(), config.output, record);
}

}  // namespace mirvane_lib::capture
