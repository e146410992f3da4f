#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/src/shell/forwarded_start.h"
#include "app/src/shell/identity.h"
#include "app/src/shell/latest_frames.h"
#include "app/src/shell/page_view.h"
#include "app/src/shell/path_grants.h"
#include "app/src/shell/shell.h"
#include "mv-core/src/base/error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/win/handle.h"
#include "mv-core/src/win/threads/wake_queue.h"

namespace mirvane_lib::win::shell {

using mirvane_lib::shell::CloseDecision;
using mirvane_lib::shell::FrameEvent;

// Whether an exit request goes through.
enum class ExitDecision : std::uint8_t { Allow, Prevent };

class DialogThread;
class Frames;
class TrayIcons;
struct WakeAccess;
class InstanceListener;

// The process's native shell: the main thread's message loop, work carried
// over to it from other threads, the page-window frames and the tray icons.
// Construct it, set its handlers and call run() on one thread: that thread
// is the main thread from then on. Every other member may be called from
// any thread, before, during and after run().
class Application final : public mirvane_lib::shell::Shell {
public:
    static constexpr std::chrono::milliseconds kMainThreadWait{5000};

    Application(mirvane_lib::shell::ShellIdentity identity,
                mirvane_lib::shell::PageView& page_view);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Handlers; set them before run(). All are called on the main thread.
    void set_exit_handler(std::function<ExitDecision(std::optional<int> code)> handler);
    void set_frame_event_handler(std::function<CloseDecision(const FrameEvent&)> handler);

    // Takes the per-user, per-session guard. The first instance then hears
    // every later start through `on_forwarded`, on the main thread. A later
    // start hands its command line and working folder to the first and is
    // told so; the guard is released when the loop ends.
    enum class InstanceRole : std::uint8_t { First, Forwarded };
    mv_core::Result<InstanceRole> claim_single_instance(
        const mirvane_lib::shell::ForwardedStart& this_start,
        std::function<void(mirvane_lib::shell::ForwardedStart)> on_forwarded);

    // Runs the loop on the calling thread until an exit goes through. The
    // setup hook runs first, once, before any other task or event; when it
    // fails, the loop does not run and its error is the result.
    mv_core::Result<int> run(std::function<mv_core::Status<>()> setup);

    bool run_on_main(std::function<void()> task) override;
    // Runs `fn` on the main thread and waits at most `limit` for its value;
    // on the main thread itself it runs at once.
    template <typename T>
    mv_core::Result<T> call_on_main(std::function<mv_core::Result<T>()> fn,
                                    std::chrono::milliseconds limit = kMainThreadWait);
    bool on_main_thread() const noexcept;

    // Runs `dialog` on the dialog thread, modal to the label's frame (no
    // owner for a label without one): the frame is disabled while it is
    // open, then enabled and given the keyboard back. Waits for the dialog.
    // Refused on the main thread, which must keep pumping for the dialog,
    // and while another dialog is open.
    mv_core::Status<> run_dialog(const std::string& label,
                                 const std::function<void(std::uintptr_t owner)>& dialog);

    // Paths the dialogs handed out.
    mirvane_lib::shell::PathGrants& grants() noexcept { return grants_; }
    const mirvane_lib::shell::ShellIdentity& identity() const noexcept { return identity_; }

    mv_core::Result<mirvane_lib::shell::FrameShow> show_or_create(
        const mirvane_lib::shell::FrameOptions& options,
        std::function<void()> when_existing) override;
    bool has_frame(const std::string& label) override;
    mv_core::Status<> unminimize(const std::string& label) override;
    mv_core::Status<> show(const std::string& label) override;
    mv_core::Status<> hide(const std::string& label) override;
    mv_core::Status<> focus(const std::string& label) override;
    mv_core::Status<> destroy(const std::string& label) override;
    mv_core::Status<> park(const std::string& label) override;
    bool is_parked(const std::string& label) override;
    mv_core::Status<> renew(const std::string& label, const std::string& address) override;
    mv_core::Result<bool> is_visible(const std::string& label) override;
    mv_core::Result<bool> is_minimized(const std::string& label) override;
    mv_core::Result<mirvane_lib::shell::PhysicalSize> inner_size(const std::string& label) override;
    mv_core::Result<mirvane_lib::shell::PhysicalPosition> outer_position(
        const std::string& label) override;
    mv_core::Status<> set_inner_size(const std::string& label,
                                     mirvane_lib::shell::PhysicalSize size) override;
    mv_core::Status<> set_outer_position(const std::string& label,
                                         mirvane_lib::shell::PhysicalPosition position) override;
    mv_core::Result<std::uintptr_t> native_handle(const std::string& label) override;
    mv_core::Status<> set_taskbar_button(const std::string& label, bool shown) override;
    mv_core::Status<> set_always_on_top(const std::string& label, bool on_top) override;
    mv_core::Status<> set_theme(const std::string& label, mirvane_lib::shell::Theme theme) override;
    mv_core::Status<> start_dragging(const std::string& label) override;
    mv_core::Status<> toggle_maximize(const std::string& label) override;
    mv_core::Status<> set_drag_regions(const std::string& label,
                                       mirvane_lib::shell::DragRegions regions) override;

    mv_core::Status<> create_tray(mirvane_lib::shell::TrayOptions options) override;
    bool has_tray(const std::string& id) override;
    mv_core::Status<> set_tray_menu(const std::string& id,
                                    mirvane_lib::shell::TrayMenu menu) override;
    mv_core::Status<> set_tray_tooltip(const std::string& id, const std::string& text) override;

    void request_exit(std::optional<int> code) override;

    // The frames' own calls (main thread).
    void on_frame_event(const FrameEvent& event, CloseDecision& decision);
    void on_last_frame_gone();

    // The frame's navigation filter; false for a label without a frame.
    bool allows_navigation(const std::string& label, const std::string& address);

private:
    friend struct WakeAccess;
    void drain() noexcept;
    void end_loop();
    // The viewer's pictures, cursors and clipboard texts (from any thread).
    void take_page_surfaces();
    // The label's frame disabled for a dialog while it lives, enabled again
    // however the dialog ends. The dialog's thread.
    class OwnerHold {
    public:
        OwnerHold(Application& app, const std::string& label);
        ~OwnerHold();
        OwnerHold(const OwnerHold&) = delete;
        OwnerHold& operator=(const OwnerHold&) = delete;
        // The frame's handle, or 0.
        std::uintptr_t owner() const noexcept { return owner_; }

    private:
        Application& app_;
        const std::string& label_;
        std::uintptr_t owner_;
    };
    std::uintptr_t hold_owner(const std::string& label);
    void release_owner(const std::string& label);
    // Closes an open dialog while the loop still answers its frames.
    void close_dialogs() noexcept;
    // `fn` on the main thread, answering its Status.
    mv_core::Status<> on_main(std::function<mv_core::Status<>()> fn);

    mirvane_lib::shell::ShellIdentity identity_;
    mirvane_lib::shell::PageView& page_view_;
    mirvane_lib::shell::PathGrants grants_;
    std::function<ExitDecision(std::optional<int>)> exit_handler_;
    std::function<CloseDecision(const FrameEvent&)> frame_event_handler_;

    // Closed once the loop ended; its wake-up is a message to wake_window_.
    mv_core::win::threads::WakeQueue<std::function<void()>> tasks_;
    mv_core::win::UniqueWindow wake_window_;  // main thread
    std::atomic<std::uint32_t> main_thread_id_{0};
    bool setup_done_ = false;  // main thread
    bool ran_ = false;         // main thread
    std::optional<int> exit_code_;

    mirvane_lib::shell::LatestFrames page_frames_;  // pictures on their way to the frames
    std::unique_ptr<DialogThread> dialogs_;         // set by run() before setup
    std::unique_ptr<Frames> frames_;
    std::unique_ptr<TrayIcons> trays_;
    std::unique_ptr<InstanceListener> instance_;
};

namespace detail {

// A reply that is answered exactly once: by the task, or with an error when
// the task is dropped unrun at shutdown.
template <typename T>
class Reply {
public:
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() {
        if (!answered_) promise_.set_value(mv_core::Error::other("main thread loop has ended"));
    }
    void answer(mv_core::Result<T> value) {
        answered_ = true;
        promise_.set_value(std::move(value));
    }
    std::future<mv_core::Result<T>> future() { return promise_.get_future(); }

private:
    std::promise<mv_core::Result<T>> promise_;
    bool answered_ = false;
};

}  // namespace detail

template <typename T>
mv_core::Result<T> Application::call_on_main(std::function<mv_core::Result<T>()> fn,
                                             std::chrono::milliseconds limit) {
    if (on_main_thread()) return fn();
    auto reply = std::make_shared<detail::Reply<T>>();
    auto future = reply->future();
    if (!run_on_main([reply, fn = std::move(fn)]() mutable { reply->answer(fn()); })) {
        return mv_core::Error::other("main thread loop has ended");
    }
    reply.reset();  // the queued task holds the only reference now
    if (future.wait_for(limit) != std::future_status::ready) {
        return mv_core::Error::other("main thread did not answer in time");
    }
    return future.get();
}

}  // namespace mirvane_lib::win::shell
