#pragma once

// The application's side of the step recorder: starting and stopping the
// one session, turning the recorder's events into steps, reading a label
// near each click on a thread of its own, and telling the pages about every
// change ("steps:changed", "steps:stopped").
//
// Everything that touches Windows (the recorder, the windows, the pages,
// the text recognition, threads) comes through StepsPorts, so the session's
// rules run natively in tests. AppState::steps_lock is held only for short
// copies and updates, never across a port call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/src/steps/session.h"
#include "mv-core/src/base/local_time.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/image/image.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/naming/naming.h"
#include "mv-core/src/steps/describe.h"
#include "mv-core/src/steps/label.h"
#include "mv-core/src/steps/recorder_events.h"
#include "mv-ocr/src/engine/ocr_types.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::steps {

using mv_core::steps::RecorderEvent;
using mv_core::steps::RecorderOptions;

// Steps that end a recording by themselves.
inline constexpr std::uint32_t kStepLimit = 100;

using RecorderStart = mv_core::Result<std::unique_ptr<RecorderControl>, std::string>;
using RecognizedLines = mv_core::Result<std::vector<mv_ocr::engine::OcrLine>, std::string>;

// What the session needs of the running program. Each may be called on any
// thread; none waits for the main thread.
struct StepsPorts {
    // Starts the recorder; its events go to on_recorder_event with
    // `generation`. The error is the recorder's display text.
    std::function<RecorderStart(RecorderOptions options, std::uint64_t generation)> start_recorder;
    // An event to every page.
    std::function<void(std::string_view event, const mv_core::json::OrderedTree& payload)> emit =
        [](std::string_view, const mv_core::json::OrderedTree&) {};
    // Hides the main window when it is on screen; true when it did.
    std::function<bool()> hide_main = [] { return false; };
    // Shows the main window again where it was.
    std::function<void()> show_main = [] {};
    // Shows the main window on its steps view.
    std::function<void()> show_steps_view = [] {};
    std::function<void()> close_preview = [] {};
    // Runs read_step_label(generation, uid) on a new thread nobody waits for.
    std::function<void(std::uint64_t generation, std::uint64_t uid)> read_label_later =
        [](std::uint64_t, std::uint64_t) {};
    // Recognises the text of a picture in the preferred OCR language, under
    // the process-wide recognition lock.
    std::function<RecognizedLines(const mv_core::image::Image& picture)> recognize =
        [](const mv_core::image::Image&) -> RecognizedLines {
        return std::string("text recognition is not available");
    };
    std::function<mv_core::LocalTime()> local_now = [] { return mv_core::LocalTime{}; };
    // The canonical path to write when a save dialog granted `path` (the
    // grant is used up); none for a path no dialog gave.
    std::function<std::optional<std::string>(std::string_view path)> claim_write =
        [](std::string_view) { return std::optional<std::string>{}; };
    // A path picked in a save dialog with the extension given
    // (mv_core::naming::ensure_extension); none when it cannot be had.
    std::function<std::optional<std::string>(std::string_view path, std::string_view extension)>
        complete_path = [](std::string_view path, std::string_view extension) {
            return mv_core::naming::ensure_extension(path, extension);
        };
};

// The state and the ports, shared by every caller and the recorder's threads.
struct StepsContext {
    StepsContext(state::AppState& state, StepsPorts ports)
        : state(state), ports(std::move(ports)) {}
    state::AppState& state;
    StepsPorts ports;
};

// "YYYY-MM-DD HH:MM" and "HH:MM:SS", every field zero-padded.
std::pair<std::string, std::string> local_timestamps(const mv_core::LocalTime& time);

// The eight description templates of the current language.
mv_core::steps::StepPhrases step_phrases(const state::AppState& state);

// The recorder options the settings call for: the hot-key bubble when a
// steps hot key is set (blank counts as none), else the tray bubble.
RecorderOptions recorder_options(const state::AppState& state);

bool is_recording(state::AppState& state);

// Success, also while a recording runs already, or the start's error text.
// A failed start leaves the session as it was and shows the main window
// again when this call hid it.
mv_core::Status<std::string> start_recording(const StepsContext& context);
// Takes the recorder out of the session, then stops it with the lock free,
// so that its last events still reach the session.
void stop_recording(const StepsContext& context);
// Stops a recording, else starts one; a failed start is logged.
void toggle_recording(const StepsContext& context);

// The recorder's callback, on its worker thread.
void on_recorder_event(const StepsContext& context, std::uint64_t generation, RecorderEvent event);
// The body of one label thread.
void read_step_label(const StepsContext& context, std::uint64_t generation, std::uint64_t uid);

void emit_steps_changed(const StepsContext& context);

// The words of recognised lines with their boxes, borrowing the texts.
std::vector<mv_core::steps::LabelLine> line_word_boxes(
    const std::vector<mv_ocr::engine::OcrLine>& lines);

}  // namespace mirvane_lib::steps
