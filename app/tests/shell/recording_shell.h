/*
 * In-memory doubles for the shell and the page viewer: code under test calls them, and the test
 * then reads back what was asked for. In RecordingShell the operations on a frame go through act,
 * which logs and then changes the record, while reads go through query, which logs nothing and so
 * leaves the expected list undisturbed. RecordingView keeps its log private and hands out copies.
 * Neither calls a task or handler while holding its mutex, so these may call back into the same
 * object.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/shell/page_view.h"
#include "app/src/shell/shell.h"

namespace mirvane_lib::shell::test {

// A shell for the tests of its callers: it keeps frames and tray icons as
// plain records, runs main-thread tasks at once, and writes every call into
// `calls` ("show main", "create preview", "exit 0", "exit none").
class RecordingShell : public Shell {
public:
    // What the operations leave behind for a test to read. The taskbar, topmost and theme setters
    // write into options, so it doesn't stay as it was at creation.
    struct FrameState {
        FrameOptions options;
        // Starts as options.visible and then follows show and hide; options.visible keeps the
        // value asked for at creation.
        bool visible = false;
        // The methods here only clear it. A test that needs a minimized frame sets it through
        // `frames`.
        bool minimized = false;
        PhysicalSize size;
        PhysicalPosition position;
        DragRegions drag_regions;
    };

    std::vector<std::string> calls;
    // Keyed by label. An entry made by show_or_create stays until a destroy succeeds.
    std::map<std::string, FrameState> frames;
    std::map<std::string, TrayOptions> trays;
    // Labels whose operations fail, as a shell whose window went away would.
    std::vector<std::string> failing;

    // The task has finished when this returns, so callers see its effects at once. It runs without
    // the lock, because its own calls end in record, which takes the same non-recursive mutex.
    bool run_on_main(std::function<void()> task) override {
        record("run_on_main");
        task();
        return true;
    }

    // An existing frame adds no log entry of its own; what when_existing does is the only trace,
    // and the options passed in are ignored.
    mv_core::Result<FrameShow> show_or_create(const FrameOptions& options,
                                              std::function<void()> when_existing) override {
        if (frames.count(options.label)) {
            if (when_existing) when_existing();
            return FrameShow::Existing;
        }
        record("create " + options.label + " " + options.address);
        // The values follow the order of FrameState's members, so moving a member there changes
        // what lands where.
        frames[options.label] = FrameState{options, options.visible, false, {}, {}, {}};
        return FrameShow::Created;
    }
    // Doesn't look at `failing`: a label listed there still counts as present while its operations
    // report it missing.
    bool has_frame(const std::string& label) override { return frames.count(label) != 0; }
    mv_core::Status<> unminimize(const std::string& label) override {
        return act("unminimize", label, [](FrameState& f) { f.minimized = false; });
    }
    mv_core::Status<> show(const std::string& label) override {
        return act("show", label, [](FrameState& f) { f.visible = true; });
    }
    mv_core::Status<> hide(const std::string& label) override {
        return act("hide", label, [](FrameState& f) { f.visible = false; });
    }
    // Focus has no field in FrameState, so the log entry is its only trace. start_dragging and
    // toggle_maximize work the same way.
    mv_core::Status<> focus(const std::string& label) override {
        return act("focus", label, [](FrameState&) {});
    }
    mv_core::Status<> destroy(const std::string& label) override {
        auto done = act("destroy", label, [](FrameState&) {});
        // Erased only after act succeeded, so a label in `failing` keeps its frame.
        if (done) frames.erase(label);
        return done;
    }
    mv_core::Result<bool> is_visible(const std::string& label) override {
        return query<bool>(label, [](FrameState& f) { return f.visible; });
    }
    mv_core::Result<bool> is_minimized(const std::string& label) override {
        return query<bool>(label, [](FrameState& f) { return f.minimized; });
    }
    // A new frame reports a default PhysicalSize, not one taken from its options, until
    // set_inner_size runs.
    mv_core::Result<PhysicalSize> inner_size(const std::string& label) override {
        return query<PhysicalSize>(label, [](FrameState& f) { return f.size; });
    }
    mv_core::Result<PhysicalPosition> outer_position(const std::string& label) override {
        return query<PhysicalPosition>(label, [](FrameState& f) { return f.position; });
    }
    // Logged as "size main" without the numbers; a test reads those from the frame record.
    mv_core::Status<> set_inner_size(const std::string& label, PhysicalSize size) override {
        return act("size", label, [&](FrameState& f) { f.size = size; });
    }
    mv_core::Status<> set_outer_position(const std::string& label,
                                         PhysicalPosition position) override {
        return act("position", label, [&](FrameState& f) { f.position = position; });
    }
    mv_core::Result<std::uintptr_t> native_handle(const std::string& label) override {
        // No native window stands behind a record, hence the zero.
        return query<std::uintptr_t>(label, [](FrameState&) { return std::uintptr_t{0}; });
    }
    // The flag goes into the logged name, "taskbar-on main" or "taskbar-off main", so the log
    // alone shows the direction.
    mv_core::Status<> set_taskbar_button(const std::string& label, bool shown) override {
        return act(shown ? "taskbar-on" : "taskbar-off", label,
                   [&](FrameState& f) { f.options.taskbar_button = shown; });
    }
    mv_core::Status<> set_always_on_top(const std::string& label, bool on_top) override {
        return act(on_top ? "topmost-on" : "topmost-off", label,
                   [&](FrameState& f) { f.options.always_on_top = on_top; });
    }
    mv_core::Status<> set_theme(const std::string& label, Theme theme) override {
        return act("theme", label, [&](FrameState& f) { f.options.theme = theme; });
    }
    mv_core::Status<> start_dragging(const std::string& label) override {
        return act("drag", label, [](FrameState&) {});
    }
    mv_core::Status<> toggle_maximize(const std::string& label) override {
        return act("maximize", label, [](FrameState&) {});
    }
    mv_core::Status<> set_drag_regions(const std::string& label, DragRegions regions) override {
        return act("drag-regions", label,
                   [&](FrameState& f) { f.drag_regions = std::move(regions); });
    }

    mv_core::Status<> create_tray(TrayOptions options) override {
        // Logged before the id is checked, so a refused second tray shows up too, while the first
        // one keeps its options.
        record("tray " + options.id);
        if (trays.count(options.id)) return mv_core::Error::other("tray exists");
        // Both arguments are passed on as references, and a pair builds its first member before
        // its second, so the key is copied from options.id before options is moved from.
        trays.emplace(options.id, std::move(options));
        return {};
    }
    bool has_tray(const std::string& id) override { return trays.count(id) != 0; }
    // The log names only the tray; the new entries are found in `trays`. A tooltip, in contrast,
    // is logged with its text.
    mv_core::Status<> set_tray_menu(const std::string& id, TrayMenu menu) override {
        record("tray-menu " + id);
        const auto at = trays.find(id);
        if (at == trays.end()) return mv_core::Error::other("no tray icon " + id);
        at->second.menu = std::move(menu);
        return {};
    }
    mv_core::Status<> set_tray_tooltip(const std::string& id, const std::string& text) override {
        record("tray-tooltip " + id + " " + text);
        const auto at = trays.find(id);
        if (at == trays.end()) return mv_core::Error::other("no tray icon " + id);
        at->second.tooltip = text;
        return {};
    }

    // Only noted, so a test can go on after it. A missing code stays distinct from code 0.
    void request_exit(std::optional<int> code) override {
        record(code ? "exit " + std::to_string(*code) : std::string("exit none"));
    }

private:
    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls.push_back(std::move(call));
    }
    // Logs before the lookup, so a failed operation appears in `calls` as well. The change runs
    // only for a frame that exists and isn't listed in `failing`.
    template <typename F>
    mv_core::Status<> act(const std::string& name, const std::string& label, F change) {
        record(name + " " + label);
        const auto at = frames.find(label);
        // Both cases give the same error, so a caller can't tell a failing window from one that
        // never existed.
        if (at == frames.end() || is_failing(label)) {
            return mv_core::Error::other("no window labelled " + label);
        }
        change(at->second);
        return {};
    }
    // Same lookup and error as act, without the log entry. T is named by the caller because it
    // can't be deduced from the arguments.
    template <typename T, typename F>
    mv_core::Result<T> query(const std::string& label, F read) {
        const auto at = frames.find(label);
        if (at == frames.end() || is_failing(label)) {
            return mv_core::Error::other("no window labelled " + label);
        }
        return read(at->second);
    }
    bool is_failing(const std::string& label) const {
        for (const auto& f : failing) {
            if (f == label) return true;
        }
        return false;
    }

    // Guards the appends to `calls`; frames and trays are meant for one thread at a time.
    std::mutex mutex_;
};

// A viewer that writes down what its frames tell it.
class RecordingView : public PageView {
public:
    void open(const std::string& label, const std::string& address) override {
        record("open " + label + " " + address);
    }
    // Leaves no log entry. Only the latest bounds of a label are kept, for bounds() to return.
    void set_bounds(const std::string& label, ViewBounds b) override {
        std::lock_guard lock(mutex_);
        bounds_[label] = b;
    }
    void set_visibility(const std::string& label, Visibility visibility) override {
        record((visibility == Visibility::Shown ? "shown " : "hidden ") + label);
    }
    // The stored bounds stay, so bounds() still answers for a closed label.
    void close(const std::string& label) override { record("close " + label); }
    void renew(const std::string& label, const std::string& address) override {
        record("renew " + label + " " + address);
    }
    void set_close_request_handler(std::function<void(const std::string&)> handler) override {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    // A copy made under the lock, so a test can compare it while another thread goes on logging.
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // nullopt means the label was never given bounds, which differs from bounds that are all zero.
    std::optional<ViewBounds> bounds(const std::string& label) {
        std::lock_guard lock(mutex_);
        const auto at = bounds_.find(label);
        if (at == bounds_.end()) return std::nullopt;
        return at->second;
    }
    // As the viewer does when the user closes a page from its side.
    void ask_to_close(const std::string& label) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock and called after its release: a handler that answers with
            // close would otherwise wait for a mutex its own thread holds.
            handler = handler_;
        }
        if (handler) handler(label);
    }

private:
    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::map<std::string, ViewBounds> bounds_;
    std::function<void(const std::string&)> handler_;
};

}  // namespace mirvane_lib::shell::test
