#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "mv-core/src/win/steps/jobs.h"
#include "mv-core/src/win/steps/recorder.h"

namespace mv_core::win::steps {

// The monitor holding a screen point (else the nearest, else the first),
// grabbed whole without the cursor.
struct StepImage {
    image::Image image;
    Rect monitor;
    std::uint32_t dpi = 96;
};
std::optional<StepImage> grab_step_image(std::int32_t x, std::int32_t y);

// The worker thread's body: works off the jobs until the channel closes or
// the limit is reached, then delivers Stopped.
void worker_thread_main(std::shared_ptr<JobChannel> jobs, RecorderOptions options,
                        RecorderCallback callback, std::uint32_t hook_thread) noexcept;

}  // namespace mv_core::win::steps
