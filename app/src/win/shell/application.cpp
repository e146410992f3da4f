/*
 * Runs the main thread's message loop and carries work from other threads over to it. A caller's
 * function goes into tasks_, a message to a hidden window wakes the loop, and drain() runs what is
 * waiting; call_on_main adds a reply the caller waits for. The per-label window and tray calls are
 * thin wrappers that look up their target on the main thread, so frames_ and trays_ need no lock
 * there. Handlers are set first, then run() starts the parts, runs setup and loops, and end_loop()
 * takes everything down in a fixed order. Dialogs run on a thread of their own while this loop
 * keeps pumping.
 */
#include "app/src/win/shell/application.h"

#include <windows.h>

#include <deque>

#include "app/src/shell/early_log.h"
#include "app/src/win/shell/dialog_thread.h"
#include "app/src/win/shell/frames.h"
#include "app/src/win/shell/single_instance.h"
#include "app/src/win/shell/tray.h"
#include "mv-core/src/log/facade.h"
#include "mv-core/src/win/clipboard.h"
#include "mv-core/src/win/window_class.h"

namespace mirvane_lib::win::shell {
// Application's friend: it lets the free window procedure below reach the private drain() without
// making that public.
struct WakeAccess {
    static void drain(Application& app) noexcept { app.drain(); }
};

namespace {

using mv_core::Error;
using mv_core::Result;
using mv_core::Status;
namespace sh = mirvane_lib::shell;

constexpr wchar_t kWakeClass[] = L"MirvaneShellWake";
// Messages from WM_APP up are left to applications, so this one cannot collide with a system
// message.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr char kTarget[] = "mirvane_lib::shell";

// The calling thread shares the input state of another thread for the
// scope's life.
class SharedInput {
public:
    // Attaching can fail, for instance when both ids name the same thread; shared_ remembers the
    // outcome so that the destructor detaches only what was attached.
    explicit SharedInput(DWORD other) noexcept
        : other_(other), shared_(AttachThreadInput(GetCurrentThreadId(), other, TRUE) != FALSE) {}
    ~SharedInput() {
        if (shared_) AttachThreadInput(GetCurrentThreadId(), other_, FALSE);
    }
    SharedInput(const SharedInput&) = delete;
    SharedInput& operator=(const SharedInput&) = delete;

private:
    DWORD other_;
    bool shared_;
};

// The message carries no data: one wake-up stands for however many tasks are waiting.
LRESULT CALLBACK wake_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
    if (msg == kWakeMessage) {
        // Null until run() has stored the pointer, so messages sent while the window is being
        // created do nothing.
        auto* app = reinterpret_cast<Application*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (app) WakeAccess::drain(*app);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

bool register_wake_class() { return mv_core::win::register_window_class({kWakeClass, wake_proc}); }

}  // namespace

Application::Application(sh::ShellIdentity identity, sh::PageView& page_view)
    : identity_(std::move(identity)), page_view_(page_view) {
    // Both are built here but started only by run(), on the thread that will own their windows.
    frames_ = std::make_unique<Frames>(*this, page_view_);
    trays_ = std::make_unique<TrayIcons>(*this);
    page_view_.set_close_request_handler([this](const std::string& label) {
        // From any thread: the frame decides on the main thread.
        run_on_main([this, label] { frames_->request_close(label); });
    });
    if (page_view_.draws_in_frame()) take_page_surfaces();
}

// Routes what the viewer draws to the frames. Pictures and cursors cross to the main thread and
// look their frame up by label there, since it may have gone in the meantime.
void Application::take_page_surfaces() {
    sh::PageSurfaceHandlers handlers;
    handlers.frame = [this](const std::string& label, mv_core::image::Image frame) {
        // One task per label at a time; a newer picture replaces a waiting one.
        if (!page_frames_.put(label, std::move(frame))) return;
        run_on_main([this, label] {
            // If pictures 1, 2 and 3 arrive before this task runs, only the first queued a task,
            // and that task shows picture 3. The picture is taken out before the frame is checked,
            // so one for a vanished frame is dropped instead of waiting on.
            auto newest = page_frames_.take(label);
            Frame* target = frames_->find(label);
            if (newest && target) target->show_page_frame(*newest);
        });
    };
    handlers.cursor = [this](const std::string& label, sh::SystemCursor cursor) {
        run_on_main([this, label, cursor] {
            if (Frame* target = frames_->find(label)) target->set_page_cursor(cursor);
        });
    };
    handlers.clipboard = [](const std::string& text) {
        // A transaction of its own, on the calling thread.
        const auto put = mv_core::win::clipboard::put_text(text);
        if (!put) {
            mv_core::log::log_error(kTarget,
                                    "shell: the page's text did not reach the "
                                    "clipboard: " +
                                        put.error().display());
        }
    };
    page_view_.set_surface_handlers(std::move(handlers));
}

// The handlers capture `this`, so they go before the queue and the window they would use. After a
// finished run() the queue is already closed and the window gone, and these steps change nothing
// more.
Application::~Application() {
    // The viewer must not call into a dead shell.
    page_view_.set_close_request_handler({});
    page_view_.set_surface_handlers({});
    tasks_.close();
    wake_window_.reset();
}

// Stored without a lock and read on the main thread, which is why it has to be set before the loop
// starts.
void Application::set_exit_handler(std::function<ExitDecision(std::optional<int>)> handler) {
    exit_handler_ = std::move(handler);
}

void Application::set_frame_event_handler(std::function<CloseDecision(const FrameEvent&)> handler) {
    frame_event_handler_ = std::move(handler);
}

bool Application::on_main_thread() const noexcept {
    // The id is 0 until run() stores it, so the answer is false even on the thread that will call
    // run(). A call_on_main made there before run() queues its work and waits for up to its limit.
    const std::uint32_t id = main_thread_id_.load();
    return id != 0 && id == GetCurrentThreadId();
}

bool Application::run_on_main(std::function<void()> task) {
    // Before run() the task only waits: run() takes the queue once it starts.
    // When a wake-up post fails (the queue is full), the task stays queued
    // for the next one, or for the loop's end, which answers it.
    return tasks_.push(std::move(task));
}

void Application::drain() noexcept {
    // A wake-up can be dispatched during setup if setup pumps messages. Clearing the wake mark
    // without taking tasks leaves them queued and lets a later push post again.
    if (!setup_done_) {  // run() drains once setup has returned
        tasks_.clear_wake();
        return;
    }
    // The whole batch is taken at once, so a task pushed by a running task goes into the next
    // batch. If a task pumps messages itself, a nested drain may run those newer tasks before the
    // rest of this batch.
    std::deque<std::function<void()>> tasks = tasks_.take();
    for (auto& task : tasks) {
        // Nothing may escape into the window procedure, and one failed task must not cost the
        // others their turn. If the work of a call_on_main threw, its reply is destroyed
        // unanswered with the batch, and the caller then gets an error.
        try {
            task();
        } catch (const std::exception& error) {
            sh::early_log(mv_core::log::Level::Error, kTarget,
                          std::string("shell: task failed: ") + error.what());
        } catch (...) {
            sh::early_log(mv_core::log::Level::Error, kTarget, "shell: task failed");
        }
    }
}

Result<int> Application::run(std::function<Status<>()> setup) {
    if (ran_ || main_thread_id_.load() != 0) return Error::other("the loop runs only once");
    // Set before anything can fail: a run() that could not create its window cannot be tried again
    // on this object.
    ran_ = true;
    // From here on_main_thread() is true on this thread, so setup may use the window and tray
    // calls, which then run at once instead of waiting for a loop that has not started.
    main_thread_id_ = GetCurrentThreadId();
    if (!register_wake_class()) return Error::io(mv_core::IoError::last_os_error());
    // A message-only window: it is never shown and receives no broadcasts, only what is sent or
    // posted to it.
    HWND wake = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!wake) return Error::io(mv_core::IoError::last_os_error());
    // Stored before the queue learns of the window, so the first wake-up already finds its
    // application.
    SetWindowLongPtrW(wake, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    wake_window_.reset(wake);
    tasks_.connect([wake] { return PostMessageW(wake, kWakeMessage, 0, 0) != 0; });
    frames_->start();
    trays_->start();
    // A missing dialog thread is not fatal: the loop runs without it and run_dialog answers with
    // an error.
    if (auto dialogs = DialogThread::start()) {
        dialogs_ = std::move(*dialogs);
    } else {
        sh::early_log(mv_core::log::Level::Error, kTarget,
                      "shell: no dialog thread: " + dialogs.error().display());
    }

    if (setup) {
        Status<> done = setup();
        if (!done) {
            // Parts already started are stopped again, and callers waiting on queued tasks are
            // released, before the error goes back.
            end_loop();
            return std::move(done).error();
        }
    }
    // Must come before drain(), which would otherwise leave every task in the queue.
    setup_done_ = true;
    drain();  // whatever was queued before and during setup

    MSG msg;
    // An exit granted during setup or the first drain has already set the code, so the loop is not
    // entered at all. Later, a task calling request_exit(3) makes this test fail after its
    // dispatch, and run() returns 3.
    while (!exit_code_) {
        // 0 means WM_QUIT and -1 a failure of the call. Either ends the loop, and without a
        // recorded code the result is 0.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    end_loop();
    return exit_code_.value_or(0);
}

// The order matters. The queue closes first, so no new caller can start waiting, and dropping its
// tasks frees those that already wait, the dialog thread among them. Dialogs close while their
// owner frames still exist, and the frames stop after that.
void Application::end_loop() {
    tasks_.close();
    tasks_.take().clear();  // answers every waiting caller with an error
    close_dialogs();
    mv_core::win::UniqueWindow wake = std::move(wake_window_);
    trays_->stop();
    frames_->stop();
    instance_.reset();  // releases the single-instance guard
    wake.reset();
    // Quit messages and wake-ups for the gone window die with the queue.
    MSG msg;
    // Only WM_QUIT is filtered out. Left in the queue, it would end the next message loop on this
    // thread at once, such as that of a message box shown after run().
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void Application::close_dialogs() noexcept {
    if (!dialogs_) return;
    // The dialog still sends messages to its frame on the way out: pump
    // until it has gone, then end its thread.
    dialogs_->cancel();
    // A dialog that does not close holds up the shutdown for about five seconds at most before
    // stop() is called anyway.
    const ULONGLONG end = GetTickCount64() + 5000;
    while (dialogs_->busy() && GetTickCount64() < end) {
        // Returns on new input or after 50 ms, so busy() is checked again even when no message
        // arrives, about 100 times over the whole wait.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        // Empties the queue completely, because the wait above wakes only for input that arrived
        // since the queue was last looked at.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    dialogs_->stop();
}

Status<> Application::run_dialog(const std::string& label,
                                 const std::function<void(std::uintptr_t)>& dialog) {
    // The main thread would block here while the dialog's messages to its owner wait for that same
    // thread.
    if (on_main_thread()) return Error::other("a dialog cannot wait on the main thread");
    if (!dialogs_) return Error::other("dialogs are not available");
    // The captured references stay valid because the call returns only after the dialog has
    // finished.
    return dialogs_->run([this, &label, &dialog] {
        // Windows shares one input state between the thread of an owned
        // window and its owner's; Wine does not, and there the dialog would
        // open without the keyboard, which stayed with its disabled frame.
        const SharedInput input(main_thread_id_.load());
        // Declared after the shared input and so destroyed before it: the frame is enabled and
        // brought forward while both threads still share their input state.
        const OwnerHold hold(*this, label);
        dialog(hold.owner());
    });
}

Application::OwnerHold::OwnerHold(Application& app, const std::string& label)
    : app_(app), label_(label), owner_(app.hold_owner(label)) {}

// Runs when the dialog throws as well. An exception leaving a destructor would end the process,
// hence the catch.
Application::OwnerHold::~OwnerHold() {
    try {
        app_.release_owner(label_);  // queued after the hold, even one that timed out
    } catch (...) {
        sh::early_log(mv_core::log::Level::Error, kTarget,
                      "shell: a dialog's frame could not be enabled again");
    }
}

// Answers 0 both for a missing frame and for a main thread that did not answer in time; the dialog
// then opens without an owner. After a timeout the queued task may still disable the frame later.
std::uintptr_t Application::hold_owner(const std::string& label) {
    auto owner = call_on_main<std::uintptr_t>([this, label]() -> Result<std::uintptr_t> {
        Frame* frame = frames_->find(label);
        if (!frame) return std::uintptr_t{0};
        EnableWindow(frame->hwnd(), FALSE);
        return reinterpret_cast<std::uintptr_t>(frame->hwnd());
    });
    return owner ? *owner : 0;
}

// Looks the frame up again by its label instead of keeping the handle, since the frame may have
// been destroyed while the dialog was open.
void Application::release_owner(const std::string& label) {
    (void)call_on_main<bool>([this, label]() -> Result<bool> {
        Frame* frame = frames_->find(label);
        if (!frame) return false;
        // Enabled first, because a disabled window cannot take the keyboard.
        EnableWindow(frame->hwnd(), TRUE);
        // The system found the frame disabled when the dialog went and gave
        // the activation to another window. The dialog ends only by the
        // user's answer in it (or with the run), so the user is here: the
        // frame takes the keyboard back.
        SetForegroundWindow(frame->hwnd());
        return true;
    });
}

void Application::request_exit(std::optional<int> code) {
    if (!on_main_thread()) {
        // Carried over as a new task, so the exit handler and exit_code_ are touched only on the
        // main thread.
        run_on_main([this, code] { request_exit(code); });
        return;
    }
    // The first granted exit wins: request_exit(2) followed by request_exit(5) ends with 2, and
    // the handler is not asked a second time.
    if (exit_code_) return;
    // A prevented request leaves no trace, so the next one asks the handler again.
    if (exit_handler_ && exit_handler_(code) == ExitDecision::Prevent) return;
    exit_code_ = code.value_or(0);
    // Wakes a loop that is blocked in GetMessageW and also ends a nested message loop; the value
    // run() returns comes from exit_code_.
    PostQuitMessage(*exit_code_);
}

void Application::on_frame_event(const FrameEvent& event, CloseDecision& decision) {
    if (!frame_event_handler_) return;
    // The handler hears of every event, but its answer counts only for a close request. For other
    // kinds, or with no handler set, the caller's `decision` stays as it was.
    const CloseDecision answer = frame_event_handler_(event);
    if (event.kind == sh::FrameEventKind::CloseRequested) decision = answer;
}

void Application::on_last_frame_gone() {
    // After the destroying message has returned.
    run_on_main([this] {
        // Asked again when the task runs, because a new frame may have been created since the last
        // one went.
        if (!frames_->any()) request_exit(std::nullopt);
    });
}

// An error from claiming, forwarding or listening is passed on without a role. In those cases and
// for a forwarded start, the local guard is given up on return, and instance_ stays empty.
Result<Application::InstanceRole> Application::claim_single_instance(
    const sh::ForwardedStart& this_start, std::function<void(sh::ForwardedStart)> on_forwarded) {
    auto guard = InstanceListener::claim(identity_.identifier);
    if (!guard) return std::move(guard).error();
    if (!(*guard)->first()) {
        auto sent = (*guard)->forward(this_start);
        if (!sent) return std::move(sent).error();
        return InstanceRole::Forwarded;
    }
    auto listening =
        (*guard)->listen([this, on_forwarded = std::move(on_forwarded)](sh::ForwardedStart start) {
            // WM_COPYDATA holds the sender until we return: answer it first.
            run_on_main([on_forwarded, start = std::move(start)]() mutable {
                if (on_forwarded) on_forwarded(std::move(start));
            });
        });
    if (!listening) return std::move(listening).error();
    // Kept only once listening works, so that a first instance that holds the guard can also hear
    // later starts.
    instance_ = std::move(*guard);
    return InstanceRole::First;
}

// Carries a bare Status through call_on_main, which needs a value: success travels as true and
// errors pass unchanged. A timeout is an error too, although the work may still run afterwards.
Status<> Application::on_main(std::function<Status<>()> fn) {
    auto done = call_on_main<bool>([fn = std::move(fn)]() -> Result<bool> {
        Status<> status = fn();
        if (!status) return std::move(status).error();
        return true;
    });
    if (!done) return std::move(done).error();
    return {};
}

Result<sh::FrameShow> Application::show_or_create(const sh::FrameOptions& options,
                                                  std::function<void()> when_existing) {
    // Lookup and creation share one task, so of two threads asking for the same new label one gets
    // Created and the other Existing. The options are captured by copy, because a caller that
    // timed out may be gone when the task runs.
    return call_on_main<sh::FrameShow>(
        [this, options, when_existing = std::move(when_existing)]() -> Result<sh::FrameShow> {
            if (frames_->find(options.label)) {
                if (when_existing) when_existing();
                return sh::FrameShow::Existing;
            }
            Status<> created = frames_->create(options);
            if (!created) return std::move(created).error();
            return sh::FrameShow::Created;
        });
}

bool Application::has_frame(const std::string& label) {
    auto found = call_on_main<bool>(
        [this, label]() -> Result<bool> { return frames_->find(label) != nullptr; });
    // A main thread that did not answer reads as no frame.
    return found && *found;
}

// Expects a parameter called `label` where it is used. The by-value capture copies the label and
// the arguments named in `call`, so the task may outlive a caller that gave up waiting.
#define MV_FRAME_STATUS(call)                                           \
    on_main([=, this]() -> Status<> {                                   \
        Frame* frame = frames_->find(label);                            \
        if (!frame) return Error::other("no window labelled " + label); \
        return frame->call;                                             \
    })

// The same for frame calls that answer a value of type T.
#define MV_FRAME_RESULT(T, call)                                        \
    call_on_main<T>([=, this]() -> Result<T> {                          \
        Frame* frame = frames_->find(label);                            \
        if (!frame) return Error::other("no window labelled " + label); \
        return frame->call;                                             \
    })

Status<> Application::unminimize(const std::string& label) { return MV_FRAME_STATUS(unminimize()); }
Status<> Application::show(const std::string& label) { return MV_FRAME_STATUS(show()); }
Status<> Application::hide(const std::string& label) { return MV_FRAME_STATUS(hide()); }
Status<> Application::focus(const std::string& label) { return MV_FRAME_STATUS(focus()); }
Status<> Application::destroy(const std::string& label) { return MV_FRAME_STATUS(destroy()); }
Status<> Application::park(const std::string& label) { return MV_FRAME_STATUS(park()); }
bool Application::is_parked(const std::string& label) {
    const auto parked = MV_FRAME_RESULT(bool, is_parked());
    // A missing frame and a timeout both count as not parked.
    return parked && *parked;
}
Status<> Application::renew(const std::string& label, const std::string& address) {
    return MV_FRAME_STATUS(renew(address));
}
Result<bool> Application::is_visible(const std::string& label) {
    return MV_FRAME_RESULT(bool, is_visible());
}
Result<bool> Application::is_minimized(const std::string& label) {
    return MV_FRAME_RESULT(bool, is_minimized());
}
Result<sh::PhysicalSize> Application::inner_size(const std::string& label) {
    return MV_FRAME_RESULT(sh::PhysicalSize, inner_size());
}
Result<sh::PhysicalPosition> Application::outer_position(const std::string& label) {
    return MV_FRAME_RESULT(sh::PhysicalPosition, outer_position());
}
Status<> Application::set_inner_size(const std::string& label, sh::PhysicalSize size) {
    return MV_FRAME_STATUS(set_inner_size(size));
}
Status<> Application::set_outer_position(const std::string& label, sh::PhysicalPosition position) {
    return MV_FRAME_STATUS(set_outer_position(position));
}
Result<std::uintptr_t> Application::native_handle(const std::string& label) {
    return MV_FRAME_RESULT(std::uintptr_t, native_handle());
}
Status<> Application::set_taskbar_button(const std::string& label, bool shown) {
    return MV_FRAME_STATUS(set_taskbar_button(shown));
}
Status<> Application::set_always_on_top(const std::string& label, bool on_top) {
    return MV_FRAME_STATUS(set_always_on_top(on_top));
}
Status<> Application::set_theme(const std::string& label, sh::Theme theme) {
    return MV_FRAME_STATUS(set_theme(theme));
}
Status<> Application::start_dragging(const std::string& label) {
    return MV_FRAME_STATUS(start_dragging());
}
Status<> Application::toggle_maximize(const std::string& label) {
    return MV_FRAME_STATUS(toggle_maximize());
}
Status<> Application::set_drag_regions(const std::string& label, sh::DragRegions regions) {
    return MV_FRAME_STATUS(set_drag_regions(regions));
}

#undef MV_FRAME_STATUS
#undef MV_FRAME_RESULT

Status<> Application::create_tray(sh::TrayOptions options) {
    // A tray without pixels of its own takes the program's icon.
    if (options.icon.rgba.empty()) options.icon = identity_.icon;
    // std::function needs a copyable callable and the lambda's captures are const; the shared
    // pointer lets the single run move the options out instead of copying them.
    auto shared = std::make_shared<sh::TrayOptions>(std::move(options));
    return on_main([this, shared]() -> Status<> { return trays_->create(std::move(*shared)); });
}

bool Application::has_tray(const std::string& id) {
    auto found =
        call_on_main<bool>([this, id]() -> Result<bool> { return trays_->find(id) != nullptr; });
    return found && *found;
}

Status<> Application::set_tray_menu(const std::string& id, sh::TrayMenu menu) {
    return on_main([this, id, menu = std::move(menu)]() -> Status<> {
        TrayIcon* icon = trays_->find(id);
        // The icon is looked up in the same task that changes it, so it cannot disappear between
        // the two.
        if (!icon) return Error::other("no tray icon " + id);
        icon->set_menu(menu);
        return {};
    });
}

Status<> Application::set_tray_tooltip(const std::string& id, const std::string& text) {
    return on_main([this, id, text]() -> Status<> {
        TrayIcon* icon = trays_->find(id);
        if (!icon) return Error::other("no tray icon " + id);
        return icon->set_tooltip(text);
    });
}

}  // namespace mirvane_lib::win::shell

namespace mirvane_lib::win::shell {

bool Application::allows_navigation(const std::string& label, const std::string& address) {
    auto allowed = call_on_main<bool>([this, label, address]() -> Result<bool> {
        Frame* frame = frames_->find(label);
        return frame != nullptr && frame->allows_navigation(address);
    });
    // Refuses when in doubt: a main thread that did not answer in time counts as a no.
    return allowed && *allowed;
}

}  // namespace mirvane_lib::win::shell
