#pragma once

// What the steps of one capture's workflow rules share, and the effects
// they have beyond the capture's own data. The effects are handed in, so
// that the rules run the same against the Windows clipboard and pin thread
// as against a test's recorders.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/capture/capture_record.h"
#include "app/src/capture/save_capture.h"
#include "app/src/ocr/capture_text.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/pin/command.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::workflow {

inline constexpr std::string_view kLogTarget = "mirvane_lib::workflow";

using ocr::SharedOcrResult;

// Success, or the locale key (or recognition error text) of the failure.
using StepResult = mv_core::Status<std::string>;

// An area of sensitive text in pixels of the captured image.
struct SensitiveBox {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

// The pin thread's own command (a plain record, also away from Windows).
using PinRequest = mv_core::pin::PinCommand::Show;

struct StepEffects {
    // The capture's recognised text; ocr::capture_text in the program.
    std::function<mv_core::Result<SharedOcrResult, std::string>(
        state::AppState&, capture::CaptureRecord&, const mv_core::image::Image*)>
        recognize;
    // The areas of sensitive text among the recognised lines, each grown by
    // `margin` pixels on every side.
    std::function<std::vector<SensitiveBox>(const mv_ocr::recognition::OcrResult&, float margin)>
        sensitive_boxes;
    std::function<mv_core::Result<std::vector<std::uint8_t>>(const mv_core::image::ImageView&)>
        encode_png;
    // One clipboard transaction each.
    std::function<mv_core::Status<>(std::span<const std::uint8_t> dib,
                                    std::span<const std::uint8_t> png)>
        put_image;
    std::function<mv_core::Status<>(std::string_view text)> put_text;
    // Fails when no pin could be shown (the pin thread did not start).
    std::function<mv_core::Status<>(PinRequest)> pin;
    capture::SaveFileSteps file_steps;
    // Unix milliseconds.
    std::function<std::int64_t()> now_ms;
    std::function<void(mv_core::log::Level, std::string_view target, std::string_view message)> log;
};

// The effects that need no Windows: text recognition through the record's
// cache, the sensitive-text finder, the core PNG encoder, the real file
// steps, the system clock and the process log. The clipboard and pin
// effects are left unset for the caller.
StepEffects portable_effects();

// One capture's run of its workflow rules. `working_image` and
// `saved_path` belong to the rule that runs; start_rule() clears them.
// Used by one thread at a time.
struct WorkflowContext {
    WorkflowContext(state::AppState& state, std::shared_ptr<capture::CaptureRecord> record,
                    const mv_core::image::Image& image, const StepEffects& effects)
        : state(state), record(std::move(record)), image(image), effects(effects) {}

    std::optional<mv_core::image::Image> working_image;  // none: the captured image
    std::optional<std::filesystem::path> saved_path;     // this rule's latest save
    state::AppState& state;
    std::shared_ptr<capture::CaptureRecord> record;
    const mv_core::image::Image& image;  // as captured; never changed
    SharedOcrResult ocr;                 // kept for every rule once recognised
    const StepEffects& effects;

    // The image the next step works on.
    const mv_core::image::Image& current_image() const {
        return working_image ? *working_image : image;
    }
    // Replaces the working image; its PNG is encoded again when next needed.
    void set_working_image(mv_core::image::Image changed);
    void start_rule();

    // The PNG of the working image, once encoded; dropped with the image.
    std::optional<std::vector<std::uint8_t>> working_png;
};

// The recognised text of the capture, recognised at most once per capture
// (and at most once per record, through the record's cache). The captured
// pixels are recognised, whatever the rule has done to its working image.
// A failure keeps nothing, so the next call tries again.
mv_core::Result<SharedOcrResult, std::string> cached_ocr(WorkflowContext& context);

// The PNG of the current image: the record's own bytes while the rule has
// not changed the image, else the working image encoded once. The bytes
// stay valid until the working image changes. An encoding failure answers
// its error key.
mv_core::Result<std::span<const std::uint8_t>, std::string> current_png(WorkflowContext& context);

// The capture's history row: its own, else the row it duplicates.
std::optional<std::int64_t> capture_links(const capture::CaptureRecord& record);

}  // namespace mirvane_lib::workflow
