#pragma once

// The after-capture pipeline: one fixed sequence that turns a finished
// capture into a kept, encoded, saved and/or copied capture, adds it to the
// history, recognises its text when asked, records the last region and the
// onboarding progress, announces it with "capture:done", shows it and runs
// the workflow rules. Only a failed PNG encoding stops it; every later
// failure is logged or becomes the capture's notice.
//
// Runs on the service-event thread of its capture, so two captures are
// processed side by side. The system around the sequence (clipboard, pins,
// windows, events, the rules) comes in as PipelineSystem, which the Windows
// side fills and the tests fake.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/capture/capture_done.h"
#include "app/src/capture/capture_record.h"
#include "app/src/ocr/capture_text.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/capture_service/outcomes.h"
#include "mv-core/src/config/config.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/overlay/outcome.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::postprocess {

using mv_core::overlay::AfterCapture;

inline constexpr char kLogTarget[] = "mirvane_lib::postprocess";

struct PipelineSystem {
    std::function<mv_core::Result<std::vector<std::uint8_t>>(const mv_core::image::ImageView&)>
        encode_png;
    std::function<mv_core::LocalTime()> local_now;
    std::function<std::chrono::steady_clock::time_point()> monotonic_now = [] {
        return std::chrono::steady_clock::now();
    };
    std::function<std::int64_t()> unix_ms_now;
    // copy_capture: the record's path, bitmap, PNG or file as the mode says;
    // the bitmap comes from the capture's own pixels, shared so that the
    // clipboard can make it when a program pastes it.
    std::function<mv_core::Status<>(capture::CaptureRecord& record, bool copy_path,
                                    mv_core::config::ClipboardMode mode,
                                    std::shared_ptr<const mv_core::image::Image> pixels)>
        copy;
    std::function<mv_core::Status<>(std::string_view text)> put_text;
    // Shows the pixels as a pin at the rectangle's top-left corner, starting
    // the pin service when none runs; logs its own failure.
    std::function<void(const mv_core::image::Image& image, const mv_core::Rect& rect)> pin;
    std::function<mv_core::Result<ocr::SharedOcrResult, std::string>(
        state::AppState&, capture::CaptureRecord&, const mv_core::image::Image*)>
        recognise;
    capture::EmitToAllPages emit;
    std::function<void(std::string query, std::optional<std::uint64_t> monitor)> show_preview;
    std::function<void(std::string query)> open_editor;
    std::function<void(const std::shared_ptr<capture::CaptureRecord>& record,
                       const mv_core::image::Image& image, AfterCapture after)>
        workflow_pass;
};

// The parts that need no Windows: PNG encoding, the clocks and the text
// recognition of the capture.
PipelineSystem portable_system();

// Whether the output settings want a file before the clipboard sees the
// capture: automatic saving, a clipboard mode that carries the file, or the
// path copied as text.
bool needs_file(const mv_core::config::Output& output);

// The window a finished capture opens.
enum class Card { TextView, Editor, Preview, Nothing };
Card card_after(AfterCapture after, const mv_core::config::CaptureOptions& options);

// The whole sequence for one capture. Answers the error of a failed PNG
// encoding, which took no id and left no trace; success otherwise.
mv_core::Status<> process_capture(state::AppState& state,
                                  mv_core::capture_service::CaptureOutcome outcome,
                                  const PipelineSystem& system);

}  // namespace mirvane_lib::postprocess
