/*
 * Turns the step-recording session into JSON for the pages and hands out single screenshots by
 * uid. steps_state_json walks the steps and calls step_action_json for each one's action; the PNG
 * bytes stay out of that JSON and are fetched one at a time through step_png. step_png takes
 * steps_lock itself, but steps_state_json takes no lock, so its caller must keep the session from
 * changing until it returns.
 */
#include "app/src/steps/session.h"

#include <atomic>
#include <mutex>
#include <type_traits>
#include <variant>

#include "app/src/state/app_state.h"

namespace mirvane_lib::steps {

using mv_core::json::OrderedTree;
using mv_core::steps::ClickButton;

namespace {

// Atomic, so two threads drawing at once get different numbers. It starts at 1, which sets drawn
// uids apart from StepRecord's default of 0.
std::atomic<std::uint64_t> step_sequence{1};

const char* button_name(ClickButton button) {
    switch (button) {
        case ClickButton::Right:
            return "right";
        case ClickButton::Middle:
            return "middle";
        case ClickButton::Left:
            break;
    }
    return "left";
}

}  // namespace

StepRecord* StepsSession::find(std::uint64_t uid) {
    for (StepRecord& step : steps) {
        if (step.uid == uid) return &step;
    }
    return nullptr;
}

std::uint64_t draw_step_sequence() noexcept { return step_sequence.fetch_add(1); }

OrderedTree step_action_json(const StepAction& action) {
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            OrderedTree json = OrderedTree::object();
            if constexpr (std::is_same_v<T, StepAction::Click>) {
                json["kind"] = "click";
                json["button"] = button_name(value.button);
                json["double"] = value.double_click;
            } else if constexpr (std::is_same_v<T, StepAction::Key>) {
                json["kind"] = "key";
                json["combo"] = value.combo;
            } else {
                // Reached by whatever is neither Click nor Key, so a new kind of action would also
                // be reported as "window" until it gets a branch of its own.
                json["kind"] = "window";
            }
            return json;
        },
        action.value);
}

OrderedTree steps_state_json(const StepsSession* session, bool running) {
    OrderedTree json = OrderedTree::object();
    json["running"] = running;
    json["session"] = session != nullptr;
    json["title"] = session ? session->title : std::string();
    json["started"] = session ? session->started : std::string();
    json["steps"] = OrderedTree::array();
    // Without a session the five keys are still there, with empty texts and an empty "steps"
    // array.
    if (!session) return json;
    std::size_t index = 0;
    for (const StepRecord& step : session->steps) {
        OrderedTree entry = OrderedTree::object();
        entry["index"] = index++;
        entry["uid"] = step.uid;
        entry["action"] = step_action_json(step.action);
        entry["text"] = step.text;
        entry["app"] = step.app;
        entry["title"] = step.title;
        entry["time"] = step.time;
        entry["width"] = step.width;
        entry["height"] = step.height;
        if (step.point) {
            entry["point"] = OrderedTree{{"x", step.point->x}, {"y", step.point->y}};
        } else {
            // Written as null, so that every entry has the same keys.
            entry["point"] = nullptr;
        }
        if (step.label) {
            entry["label"] = *step.label;
        } else {
            entry["label"] = nullptr;
        }
        json["steps"].push_back(std::move(entry));
    }
    return json;
}

std::optional<std::string> step_png(state::AppState& state, std::uint64_t uid) {
    // find returns a pointer into the steps vector, so the lock has to last until the bytes are
    // copied.
    std::lock_guard lock(state.steps_lock);
    if (!state.steps) return std::nullopt;
    const StepRecord* step = state.steps->find(uid);
    if (!step) return std::nullopt;
    return std::string(step->png.begin(), step->png.end());
}

}  // namespace mirvane_lib::steps
