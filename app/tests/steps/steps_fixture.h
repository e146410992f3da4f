/*
 * Runs the real session code against ports that write to a journal in place of windows, pages and
 * a recorder. Fixture builds the state, fills StepsPorts with lambdas and hands both to a
 * StepsContext, which the session functions take. Starting a session creates a FakeRecorder owned
 * by the state; it never produces events, so tests send them with on_recorder_event or add_step.
 * The public fields of Fixture, such as start_error, recognize and now, are read when a port is
 * called, so a test can change them at any point.
 */
#pragma once

// A steps session over a fake recorder and fake windows: what the session
// tells the pages and the windows is written down for the tests to read.

#include <atomic>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/src/state/app_state.h"
#include "app/src/steps/recording.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/locale/locale.h"

namespace mirvane_lib::steps::testing {

// What the session did outside itself, in order.
struct Journal {
    // Held by add and take while they touch the entries.
    std::mutex mutex;
    std::vector<std::string> entries;  // "steps:changed", "steps:stopped true", "show steps" ...
    std::vector<std::pair<std::uint64_t, std::uint64_t>> label_requests;
    // Filled on each attempt, before a failing start returns.
    std::vector<RecorderOptions> starts;
    // Set only when a recorder was created; start() hands it to the tests, which need it to tag
    // their events.
    std::uint64_t last_generation = 0;

    void add(std::string entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    // Returns the entries and leaves the list empty, so consecutive checks do not see the same
    // entry twice.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(entries, {});
    }
};

// Counts as running from construction until stop. Its journal entries tell the two ways of ending
// apart: "recorder stopped" for a stop call, "recorder released" for being destroyed while still
// running.
class FakeRecorder final : public RecorderControl {
public:
    explicit FakeRecorder(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    ~FakeRecorder() override {
        if (running_) journal_->add("recorder released");
    }
    void stop() override {
        running_ = false;
        journal_->add("recorder stopped");
    }
    bool running() const override { return running_; }

private:
    // Shared because the state outlives the fixture's own journal pointer: members are destroyed
    // in reverse order, and a recorder still held by the state writes its last entry then.
    std::shared_ptr<Journal> journal_;
    std::atomic<bool> running_{true};
};

struct Fixture {
    // Declared before the context, which is built on a reference to this object, so the state is
    // destroyed after it.
    std::unique_ptr<state::AppState> state = std::make_unique<state::AppState>();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    bool main_visible = true;
    std::string start_error;  // a failing recorder start when not empty
    mv_core::LocalTime now{2026, 3, 7, 9, 5, 4, 0};
    // Recognition fails unless a test supplies its own; a plain string converts to the error side
    // of the result.
    std::function<RecognizedLines(const mv_core::image::Image&)> recognize =
        [](const mv_core::image::Image&) -> RecognizedLines { return std::string("no engine"); };
    std::shared_ptr<const StepsContext> context;

    Fixture() {
        state->locale = mv_core::locale::Locale::load("en");
        StepsPorts ports;
        // The ports capture this fixture's address, so the fixture must stay where it was built.
        ports.start_recorder = [this](RecorderOptions options,
                                      std::uint64_t generation) -> RecorderStart {
            journal->starts.push_back(options);
            if (!start_error.empty()) return start_error;
            journal->last_generation = generation;
            return std::unique_ptr<RecorderControl>(std::make_unique<FakeRecorder>(journal));
        };
        ports.emit = [this](std::string_view event, const mv_core::json::OrderedTree& payload) {
            std::string entry(event);
            // The payload follows the name after a space, giving "steps:stopped true"; a null
            // payload leaves the bare name.
            if (!payload.is_null()) entry += " " + payload.dump();
            journal->add(entry);
        };
        ports.hide_main = [this] {
            journal->add("hide main");
            // Returns whether the window was visible before, which a failed start uses to decide
            // whether to show it again.
            return std::exchange(main_visible, false);
        };
        ports.show_main = [this] {
            journal->add("show main");
            main_visible = true;
        };
        ports.show_steps_view = [this] { journal->add("show steps"); };
        ports.close_preview = [this] { journal->add("close preview"); };
        // Only notes the request. Nothing is read until a test calls read_step_label.
        ports.read_label_later = [this](std::uint64_t generation, std::uint64_t uid) {
            journal->label_requests.emplace_back(generation, uid);
        };
        ports.recognize = [this](const mv_core::image::Image& picture) {
            return recognize(picture);
        };
        ports.local_now = [this] { return now; };
        // Every path counts as chosen in a save dialog, except the refused one.
        ports.claim_write = [](std::string_view path) -> std::optional<std::string> {
            if (path.find("not-granted") != std::string_view::npos) return std::nullopt;
            return std::string(path);
        };
#ifndef _WIN32
        // Save-dialog paths are Windows paths; here a POSIX path stands in.
        ports.complete_path = [](std::string_view path,
                                 std::string_view extension) -> std::optional<std::string> {
            // Empty and relative paths are refused, as "guide.pdf" is in the export tests.
            if (path.empty() || path.front() != '/') return std::nullopt;
            const std::string suffix = "." + std::string(extension);
            std::string lower(path);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Compared in lower case but returned as given: with "pdf", "/a/Guide.PDF" stays as it
            // is, while "/a/guide" becomes "/a/guide.pdf".
            if (lower.ends_with(suffix)) return std::string(path);
            return std::string(path) + suffix;
        };
#endif
        context = std::make_shared<const StepsContext>(*state, std::move(ports));
    }

    // Starts a session and forgets what the start announced.
    std::uint64_t start() {
        auto started = start_recording(*context);
        // Throwing ends a test whose setup failed, before it works with a session that does not
        // exist. Tests of failing starts call start_recording directly.
        if (!started) throw std::runtime_error(started.error());
        journal->take();
        return journal->last_generation;
    }

    static mv_core::image::Image plain(std::uint32_t width, std::uint32_t height,
                                       std::uint8_t grey = 200) {
        // Sets the four bytes of a pixel alike, the fourth included. Widening before the
        // multiplication keeps the size from overflowing 32 bits.
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, grey);
        return std::move(mv_core::image::Image::from_raw(width, height, std::move(pixels))).value();
    }

    // A step event as the recorder's worker delivers it.
    static RecorderEvent step_event(mv_core::image::Image image, StepAction action,
                                    std::optional<mv_core::Point> point,
                                    mv_core::window::WindowInfo window = {
                                        "Untitled - Notepad", "notepad.exe", "Notepad"}) {
        mv_core::steps::StepCapture capture{
            std::move(image), std::move(window), std::move(action), {}, point, 0, 96};
        return RecorderEvent{RecorderEvent::Step{std::move(capture)}};
    }
    static StepAction left_click() { return StepAction{StepAction::Click{}}; }
    static StepAction key(std::string combo) {
        return StepAction{StepAction::Key{std::move(combo)}};
    }

    // A recorded step, straight into the session.
    void add_step(std::uint64_t generation, mv_core::image::Image image, StepAction action,
                  std::optional<mv_core::Point> point) {
        // Goes through the real handler, so the step is scaled, encoded and worded as in a
        // recording. The event it announces is thrown away, while a label request stays in the
        // journal.
        on_recorder_event(*context, generation,
                          step_event(std::move(image), std::move(action), point));
        journal->take();
    }
};

}  // namespace mirvane_lib::steps::testing
