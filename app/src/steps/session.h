#pragma once

// The one step-recording session of the program, as AppState holds it
// under steps_lock: the guide's steps with their screenshots, its title and
// the recorder while it runs. Plain data; the lock is the holder's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mv-core/src/geometry/geometry.h"
#include "mv-core/src/json/tree.h"
#include "mv-core/src/steps/step_action.h"

namespace mirvane_lib::state {
struct AppState;
}

namespace mirvane_lib::steps {

using mv_core::steps::StepAction;

// One step of the guide. Its number is its position in the list.
struct StepRecord {
    std::uint64_t uid = 0;
    StepAction action{StepAction::Window{}};
    std::string text;
    bool edited = false;  // the user set the text; the recorder leaves it alone
    std::string app;      // the window's executable name, or empty
    std::string title;    // empty unless window titles are kept
    std::string time;     // "HH:MM:SS"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<mv_core::Point> point;  // a click, in screenshot pixels
    std::optional<std::string> label;     // the text read near the click
    std::vector<std::uint8_t> png;
};

// A running recorder as the session holds it. stop() ends it and waits for
// its threads (called from the recorder's own callback it waits for the
// hook thread only); destroying it stops it as well.
class RecorderControl {
public:
    RecorderControl() = default;
    virtual ~RecorderControl() = default;
    RecorderControl(const RecorderControl&) = delete;
    RecorderControl& operator=(const RecorderControl&) = delete;

    virtual void stop() = 0;
    // False once the hook thread has ended, also before stop() was called.
    virtual bool running() const = 0;
};

class StepsSession {
public:
    std::unique_ptr<RecorderControl> recorder;  // from a start until the recording ends
    std::vector<StepRecord> steps;
    std::string title;
    std::string started;  // "YYYY-MM-DD HH:MM"
    std::uint64_t generation = 0;

    // The first step with this uid; null when there is none.
    StepRecord* find(std::uint64_t uid);
};

// Draws from the process-wide sequence of session generations and step
// uids: the current value, then one more; the first draw gives 1.
std::uint64_t draw_step_sequence() noexcept;

// {"kind": "click", "button": "left", "double": false} and its kin.
mv_core::json::OrderedTree step_action_json(const StepAction& action);

// The session as the pages read it, without the screenshots; `running` is
// what is_recording says.
mv_core::json::OrderedTree steps_state_json(const StepsSession* session, bool running);

// A copy of the screenshot of the step with this uid in the current session.
std::optional<std::string> step_png(state::AppState& state, std::uint64_t uid);

}  // namespace mirvane_lib::steps
