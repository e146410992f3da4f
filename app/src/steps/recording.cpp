/*
 * Runs a recording from start to stop and turns the recorder's events into steps. Each start draws
 * a generation number that is stored in the session and comes back with every event, so whatever
 * arrives for a replaced session is dropped. Encoding, decoding and text recognition happen
 * without steps_lock; the result is then stored in a short locked update, and the pages are told
 * after the lock is free. A recorded click also asks for a label thread, which later finds its
 * step by uid. locale_lock is not taken while steps_lock is held, so phrases are fetched first.
 */
#include "app/src/steps/recording.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <variant>

#include "app/src/state/app_state.h"
#include "mv-core/src/image/png/decode.h"
#include "mv-core/src/image/png/encode.h"
#include "mv-core/src/image/resize.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/steps/step_image.h"
#include "mv-core/src/text/white_space.h"

namespace mirvane_lib::steps {

namespace {

using mv_core::json::OrderedTree;
using mv_core::log::format_text;
using mv_core::steps::StepCapture;

constexpr char kTarget[] = "mirvane_lib::steps";
// Decoding a stored screenshot again never needs more.
constexpr std::uint64_t kMaxDecodePixels = 268'435'456;

// The remainder keeps the result at two digits whatever comes in: 7 gives "07", 123 gives "23".
std::string two_digits(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

// What a step's label reader needs, copied out of the session.
struct LabelSource {
    std::vector<std::uint8_t> png;
    mv_core::Point point;
};

// Copies the PNG so that decoding and recognition can run without the lock. None when the session
// was replaced or discarded, the step was deleted, or it has no click position.
std::optional<LabelSource> label_source(state::AppState& state, std::uint64_t generation,
                                        std::uint64_t uid) {
    std::lock_guard lock(state.steps_lock);
    if (!state.steps || state.steps->generation != generation) return std::nullopt;
    const StepRecord* step = state.steps->find(uid);
    if (!step || !step->point) return std::nullopt;
    return LabelSource{step->png, *step->point};
}

// The caller must hold steps_lock, and the pointer is good only while it does. Null means the
// session is gone or belongs to another recording.
StepsSession* session_of(state::AppState& state, std::uint64_t generation) {
    if (!state.steps || state.steps->generation != generation) return nullptr;
    return state.steps.get();
}

// The screenshot at most 2,560 pixels on each side, its click scaled along.
void fit_step_image(StepCapture& capture) {
    using mv_core::steps::kMaxStepImageSide;
    // Read before the image is replaced, because the factor below needs the old width.
    const std::uint32_t old_width = capture.image.width();
    if (std::max(old_width, capture.image.height()) <= kMaxStepImageSide) return;
    capture.image =
        mv_core::image::resize_to_fit(capture.image.view(), kMaxStepImageSide, kMaxStepImageSide);
    // Taken from the width the resize really produced, so the click follows the picture even after
    // rounding. For 3840 x 2160 shrunk to 2560 x 1440 the factor is about 0.667, and a click at
    // (1920, 1080) moves to (1280, 720).
    const float factor = static_cast<float>(capture.image.width()) / static_cast<float>(old_width);
    if (capture.point) capture.point = mv_core::steps::scale_point(*capture.point, factor);
}

// Prepares the whole record before locking, so steps_lock covers only the check of the generation
// and the append.
void add_step(const StepsContext& context, std::uint64_t generation, StepCapture capture) {
    fit_step_image(capture);
    auto png = mv_core::image::png::encode_png(capture.image.view());
    if (!png) return;  // the step is dropped without a word

    const bool keep_titles = context.state.config_snapshot().privacy.store_window_titles;
    StepRecord record;
    record.action = capture.action;
    record.app = capture.window.process;
    // With titles switched off the record holds an empty one, and since the sentence below is
    // built from the record, the title does not reach the text either.
    record.title = keep_titles ? capture.window.title : std::string();
    // No label is known yet; read_step_label writes the sentence again once it has found one.
    record.text = mv_core::steps::describe_step(step_phrases(context.state), record.action,
                                                std::nullopt, record.title, record.app);
    record.time = local_timestamps(context.ports.local_now()).second;
    record.uid = draw_step_sequence();
    record.width = capture.image.width();
    record.height = capture.image.height();
    record.point = capture.point;
    record.png = std::move(*png);

    // Worked out here because the record is moved into the session below and must not be read
    // afterwards.
    const bool wants_label =
        std::holds_alternative<StepAction::Click>(record.action.value) && record.point;
    const std::uint64_t uid = record.uid;
    {
        std::lock_guard lock(context.state.steps_lock);
        StepsSession* session = session_of(context.state, generation);
        // The recording was replaced or discarded meanwhile: the step is dropped, with no event
        // and no label thread.
        if (!session) return;
        session->steps.push_back(std::move(record));
    }
    emit_steps_changed(context);
    // Comes after the append, since the label thread looks the step up by uid and gives up when it
    // is not there.
    if (wants_label) context.ports.read_label_later(generation, uid);
}

void mark_double_click(const StepsContext& context, std::uint64_t generation, std::uint32_t index) {
    // Fetched before the lock, so that locale_lock is not taken inside steps_lock.
    const mv_core::steps::StepPhrases phrases = step_phrases(context.state);
    {
        std::lock_guard lock(context.state.steps_lock);
        StepsSession* session = session_of(context.state, generation);
        // An index past the end, or a step that is not a click, changes nothing.
        if (session && index < session->steps.size()) {
            StepRecord& step = session->steps[index];
            if (auto* click = std::get_if<StepAction::Click>(&step.action.value)) {
                click->double_click = true;
                // The click is flagged in any case, but a text the user edited stays. If the label
                // is already known it is used here; if it comes later, read_step_label builds its
                // sentence from the flagged action, so both orders end in the same text.
                if (!step.edited) {
                    step.text = mv_core::steps::describe_step(phrases, step.action, step.label,
                                                              step.title, step.app);
                }
            }
        }
    }
    emit_steps_changed(context);
}

void end_recording(const StepsContext& context, std::uint64_t generation, bool limit) {
    mv_core::log::log_info(kTarget, format_text("steps: recording stopped (limit={})", limit));
    {
        std::lock_guard lock(context.state.steps_lock);
        // Released on this, the worker, thread: that waits for the hook
        // thread only, which never takes this lock.
        if (StepsSession* session = session_of(context.state, generation)) {
            // Only the recorder goes; the steps stay for editing and export. After stop_recording
            // the pointer is already empty and this does nothing.
            session->recorder.reset();
        }
    }
    emit_steps_changed(context);
    // The payload tells the pages whether the step limit ended the recording (true) or something
    // else did.
    context.ports.emit("steps:stopped", OrderedTree(limit));
    context.ports.show_steps_view();
}

}  // namespace

// The first text dates the session and its default title, the second stamps a single step: 9
// hours, 5 minutes, 2 seconds give "09:05:02".
std::pair<std::string, std::string> local_timestamps(const mv_core::LocalTime& time) {
    char year[8];
    // The remainder holds the year to four digits, which fit the buffer.
    std::snprintf(year, sizeof year, "%04u", static_cast<unsigned>(time.year % 10000));
    const std::string hour = two_digits(time.hour);
    const std::string minute = two_digits(time.minute);
    return {std::string(year) + "-" + two_digits(time.month) + "-" + two_digits(time.day) + " " +
                hour + ":" + minute,
            hour + ":" + minute + ":" + two_digits(time.second)};
}

// All templates are read under one lock, so they come from one language even if it is switched
// meanwhile. Callers here hold no steps_lock.
mv_core::steps::StepPhrases step_phrases(const state::AppState& state) {
    std::shared_lock lock(state.locale_lock);
    const mv_core::locale::Locale& locale = state.locale;
    mv_core::steps::StepPhrases phrases;
    phrases.click_label = locale.t("steps.say.clickLabel");
    phrases.click_window = locale.t("steps.say.clickWindow");
    phrases.click = locale.t("steps.say.click");
    phrases.right_click_label = locale.t("steps.say.rightClickLabel");
    phrases.right_click = locale.t("steps.say.rightClick");
    phrases.double_click_label = locale.t("steps.say.doubleClickLabel");
    phrases.key = locale.t("steps.say.key");
    phrases.window = locale.t("steps.say.window");
    return phrases;
}

RecorderOptions recorder_options(const state::AppState& state) {
    const std::optional<std::string> setting = state.config_snapshot().hotkeys.steps;
    const std::string key = setting ? std::string(mv_core::text::trim_unicode_space(*setting)) : "";
    RecorderOptions options;
    options.limit = kStepLimit;
    std::shared_lock lock(state.locale_lock);
    if (key.empty()) {
        options.bubble = state.locale.t("steps.bubbleTray");
    } else {
        options.bubble = state.locale.t_with("steps.bubble", {{"key", key}});
        // Set only for a key that is not blank, so the bubble's wording and the key handed to the
        // recorder agree.
        options.hotkey = key;
    }
    return options;
}

// Takes steps_lock, so it must not be called with that lock held. A stopped session still has its
// steps but no recorder, and a recorder that has ended by itself may still be there, hence all
// three checks.
bool is_recording(state::AppState& state) {
    std::lock_guard lock(state.steps_lock);
    return state.steps && state.steps->recorder && state.steps->recorder->running();
}

mv_core::Status<std::string> start_recording(const StepsContext& context) {
    state::AppState& state = context.state;
    if (is_recording(state)) return {};
    // False when the window was not on screen; a failed start then does not bring up a window the
    // user had not open.
    const bool hid_main = context.ports.hide_main();
    context.ports.close_preview();

    // Drawn before the recorder starts, because its events carry this number and the session must
    // be stored with the same one.
    const std::uint64_t generation = draw_step_sequence();
    const std::string started = local_timestamps(context.ports.local_now()).first;
    auto recorder = context.ports.start_recorder(recorder_options(state), generation);
    if (!recorder) {
        // Nothing is recorded, so the window the user was working in comes back.
        if (hid_main) context.ports.show_main();
        return std::move(recorder).error();
    }
    std::string title;
    {
        std::shared_lock lock(state.locale_lock);
        title = state.locale.t_with("steps.defaultTitle", {{"date", started}});
    }

    // Built only once the recorder has started, which is why a failed start leaves the earlier
    // session in place.
    auto session = std::make_unique<StepsSession>();
    session->recorder = std::move(*recorder);
    session->title = std::move(title);
    session->started = started;
    session->generation = generation;
    std::unique_ptr<StepsSession> previous;
    {
        std::lock_guard lock(state.steps_lock);
        // The lock covers just the exchange of two pointers.
        previous = std::exchange(state.steps, std::move(session));
    }
    previous.reset();  // its steps go outside the lock
    mv_core::log::log_info(kTarget, "steps: recording started");
    emit_steps_changed(context);
    return {};
}

void stop_recording(const StepsContext& context) {
    std::unique_ptr<RecorderControl> recorder;
    {
        std::lock_guard lock(context.state.steps_lock);
        // With the pointer moved out, is_recording answers false at once. Of two callers stopping
        // together only one gets the recorder; the other finds none and returns.
        if (context.state.steps) recorder = std::move(context.state.steps->recorder);
    }
    if (!recorder) return;
    recorder->stop();
}

void toggle_recording(const StepsContext& context) {
    if (is_recording(context.state)) {
        stop_recording(context);
        return;
    }
    auto started = start_recording(context);
    // The error ends in the log because this function returns nothing to its caller.
    if (!started) mv_core::log::log_warn(kTarget, format_text("steps: {}", started.error()));
}

// The event is taken by value so that a step's capture, with its picture, can be moved on and not
// copied.
void on_recorder_event(const StepsContext& context, std::uint64_t generation, RecorderEvent event) {
    if (auto* step = std::get_if<RecorderEvent::Step>(&event.value)) {
        add_step(context, generation, std::move(step->capture));
    } else if (auto* twice = std::get_if<RecorderEvent::DoubleClick>(&event.value)) {
        mark_double_click(context, generation, twice->index);
    } else if (auto* stopped = std::get_if<RecorderEvent::Stopped>(&event.value)) {
        end_recording(context, generation, stopped->limit);
    }
}

// Cuts the area around the click out of the stored screenshot, recognises its text and picks the
// label at the click. Where a stage yields nothing, the step keeps the sentence it was recorded
// with.
void read_step_label(const StepsContext& context, std::uint64_t generation, std::uint64_t uid) {
    const std::optional<LabelSource> source = label_source(context.state, generation, uid);
    if (!source) return;
    auto picture = mv_core::image::png::decode_png(source->png, kMaxDecodePixels);
    if (!picture) return;
    const auto area =
        mv_core::steps::label_area(picture->width(), picture->height(), source->point);
    if (!area) return;
    auto crop = picture->view().crop(*area);
    if (!crop) return;

    // No lock of the session is held here, so recording and editing go on while the text is
    // recognised.
    const RecognizedLines lines = context.ports.recognize(*crop);
    if (!lines) {
        mv_core::log::log_info(kTarget, format_text("steps: no label ({})", lines.error()));
        return;
    }
    // The word boxes count from the crop's corner, so the click is shifted to match: a click at
    // (500, 300) in an area starting at (400, 250) becomes (100, 50).
    const std::optional<std::string> label = mv_core::steps::label_at_point(
        line_word_boxes(*lines), static_cast<float>(source->point.x - area->x),
        static_cast<float>(source->point.y - area->y));
    if (!label) return;

    const mv_core::steps::StepPhrases phrases = step_phrases(context.state);
    {
        std::lock_guard lock(context.state.steps_lock);
        StepsSession* session = session_of(context.state, generation);
        // Looked up again, as the step may have been deleted or the session replaced during
        // recognition.
        if (StepRecord* step = session ? session->find(uid) : nullptr) {
            if (!step->edited) {
                step->text = mv_core::steps::describe_step(phrases, step->action, label,
                                                           step->title, step->app);
            }
            // Stored even when the user's own text is kept.
            step->label = label;
        }
    }
    emit_steps_changed(context);
}

// Says only that something changed, not what; the steps_state command gives the content. Call it
// with steps_lock free, as it goes through a port.
void emit_steps_changed(const StepsContext& context) {
    context.ports.emit("steps:changed", OrderedTree());
}

// The result must not outlive `lines`, whose texts it points into. Words stay grouped by line and
// in their order.
std::vector<mv_core::steps::LabelLine> line_word_boxes(
    const std::vector<mv_ocr::engine::OcrLine>& lines) {
    std::vector<mv_core::steps::LabelLine> boxes;
    boxes.reserve(lines.size());
    for (const mv_ocr::engine::OcrLine& line : lines) {
        mv_core::steps::LabelLine words;
        words.reserve(line.words.size());
        for (const mv_ocr::engine::OcrWord& word : line.words) {
            words.push_back({word.text, word.x, word.y, word.w, word.h});
        }
        boxes.push_back(std::move(words));
    }
    return boxes;
}

}  // namespace mirvane_lib::steps
