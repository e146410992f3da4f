/*
 * Connects the step recording logic to the running Windows program. steps_context fills a set of
 * ports, small functions for the recorder, windows, page events, text recognition, clock and write
 * grants, and builds the context around them. Recorder events travel back through the callback
 * made in start_system_recorder, tagged with the generation they were started for. Ports that need
 * the app lock a weak pointer on each call and fall back to doing nothing or answering a failure
 * once it is gone.
 */
#include "app/src/win/steps/context.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/src/win/app/app.h"
#include "app/src/win/app/main_window.h"
#include "app/src/win/page_windows/window_tasks.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/steps/recorder.h"
#include "mv-core/src/win/system.h"

namespace mirvane_lib::win::steps {

namespace {

using mirvane_lib::steps::RecognizedLines;
using mirvane_lib::steps::RecorderControl;
using mirvane_lib::steps::RecorderEvent;
using mirvane_lib::steps::RecorderOptions;
using mirvane_lib::steps::RecorderStart;
using mirvane_lib::steps::StepsContext;
using mirvane_lib::steps::StepsPorts;
using WeakApp = std::weak_ptr<app::App>;

class RunningRecorder final : public RecorderControl {
public:
    explicit RunningRecorder(mv_core::win::steps::StepRecorder recorder)
        : recorder_(std::move(recorder)) {}

    void stop() override { mv_core::win::steps::stop(recorder_); }
    bool running() const override { return recorder_.running(); }

private:
    mv_core::win::steps::StepRecorder recorder_;
};

// What the ports know of their own context. A port runs while its context
// is in use, so the context can be had from here and given to a recorder or
// a label thread, which keep it as long as they run.
struct Shared {
    WeakApp app;
    // Weak, because the context owns the ports and the ports own this struct; a strong pointer
    // would close the circle and nothing would be freed.
    std::weak_ptr<const StepsContext> context;
};

// Each call of the returned function locks anew, so it gives null as soon as the app is gone.
Hold hold_of(const WeakApp& app) {
    return [app]() -> std::shared_ptr<const void> { return app.lock(); };
}

void read_label_later(const std::shared_ptr<Shared>& shared, std::uint64_t generation,
                      std::uint64_t uid) {
    auto context = shared->context.lock();
    const app::AppHandle owner = shared->app.lock();
    if (!context || !owner) return;
    // Text recognition takes long: without a thread the label is not read,
    // rather than holding up the steps.
    owner->background().run(
        [app = shared->app, context, generation, uid] {
            // The app may end between queueing and running. The task carries only a weak pointer
            // to it, and this lock keeps the app in place while the label is read.
            const app::AppHandle held = app.lock();
            if (!held) return;
            mirvane_lib::steps::read_step_label(*context, generation, uid);
        },
        mv_core::base::threads::WithoutThread::Drop);
}

}  // namespace

RecorderStart start_system_recorder(std::shared_ptr<const StepsContext> context, Hold hold,
                                    RecorderOptions options, std::uint64_t generation) {
    // The callback owns the context, so the context lives as long as the callback does.
    auto callback = std::make_shared<const std::function<void(RecorderEvent)>>(
        [context = std::move(context), hold = std::move(hold), generation](RecorderEvent event) {
            const auto held = hold();
            // The hold is taken per event and kept until the event is handled; without it the
            // event is dropped.
            if (!held) return;
            mirvane_lib::steps::on_recorder_event(*context, generation, std::move(event));
        });
    auto started = mv_core::win::steps::start(std::move(options), std::move(callback));
    // RecorderStart carries either an error text or the running recorder.
    if (!started) return started.error().display();
    return std::unique_ptr<RecorderControl>(std::make_unique<RunningRecorder>(std::move(*started)));
}

std::shared_ptr<const StepsContext> steps_context(const app::AppHandle& app) {
    // Made empty first, since the ports must capture it before the context they belong to exists.
    auto shared = std::make_shared<Shared>();
    shared->app = app;
    const WeakApp weak = app;
    StepsPorts ports;
    ports.start_recorder = [shared](RecorderOptions options,
                                    std::uint64_t generation) -> RecorderStart {
        auto context = shared->context.lock();
        if (!context) return std::string("step recorder failed to start");
        return start_system_recorder(std::move(context), hold_of(shared->app), std::move(options),
                                     generation);
    };
    ports.emit = [weak](std::string_view event, const mv_core::json::OrderedTree& payload) {
        if (const auto held = weak.lock()) {
            // The page host may be absent, in which case emit is empty and the event is dropped.
            if (auto pages = app::pages_of(held); pages.emit)
                pages.emit(event, payload, std::nullopt);
        }
    };
    ports.hide_main = [weak] {
        const auto held = weak.lock();
        // Answers false when the app is gone, as when the window was not hidden.
        return held && app::hide_main_window(held);
    };
    ports.show_main = [weak] {
        if (const auto held = weak.lock()) app::show_main_window(held);
    };
    ports.show_steps_view = [weak] {
        if (const auto held = weak.lock()) app::show_main_window(held, std::string("steps"));
    };
    ports.close_preview = [weak] {
        if (const auto held = weak.lock()) win::page_windows::close_preview(held->shell());
    };
    ports.read_label_later = [shared](std::uint64_t generation, std::uint64_t uid) {
        read_label_later(shared, generation, uid);
    };
    ports.recognize = [weak](const mv_core::image::Image& picture) -> RecognizedLines {
        const auto held = weak.lock();
        if (!held) return std::string("the program is ending");
        return recognize_label_text(held->state(), picture);
    };
    ports.local_now = [] { return mv_core::win::system::local_now(); };
    ports.claim_write = [weak](std::string_view path) -> std::optional<std::string> {
        const auto held = weak.lock();
        // No app, no shell and a refused grant all give the same empty answer.
        if (!held || !held->has_shell()) return std::nullopt;
        auto granted = held->shell().grants().claim_write(path);
        if (!granted) return std::nullopt;
        return std::move(*granted);
    };
    auto context = std::make_shared<const StepsContext>(app->state(), std::move(ports));
    // Must be set before the context is handed out: until then start_recorder answers its error
    // text and read_label_later does nothing.
    shared->context = context;
    return context;
}

}  // namespace mirvane_lib::win::steps
