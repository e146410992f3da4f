/*
 * Sends fatal faults to one replaceable hook. They arrive two ways: run_guarded catches what
 * escapes a thread's body and lets the thread end, while the terminate handler reports and then
 * lets the process die. Both fill a PanicInfo and pass it to report(), which picks the installed
 * hook or the default one.
 */
#include "mv-core/src/base/panic.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace mv_core::panic {

namespace {

std::mutex g_hook_mutex;
Hook g_hook;  // empty: the default hook

// Null until installation has stored the old handler; on_terminate then goes straight to abort.
std::atomic<std::terminate_handler> g_previous_terminate{nullptr};

std::string location_text(const std::source_location& where) {
    return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
           std::to_string(where.column());
}

[[noreturn]] void on_terminate() noexcept {
    PanicInfo info;
    // The location is left empty because the throwing place is unknown here, so description()
    // gives the message alone.
    info.message = std::current_exception() ? describe_current_exception()
                                            : "terminate called without an active exception";
    report(info);
    const std::terminate_handler previous = g_previous_terminate.load();
    if (previous != nullptr) previous();
    // A terminate handler must not return, so this also covers a previous handler that does.
    std::abort();
}

}  // namespace

std::string PanicInfo::description() const {
    if (location.empty()) return message;
    std::string text = "panicked at " + location + ":";
    if (!message.empty()) text += "\n" + message;
    return text;
}

void set_hook(Hook hook) {
    std::lock_guard lock(g_hook_mutex);
    g_hook = std::move(hook);
}

Hook take_hook() {
    std::lock_guard lock(g_hook_mutex);
    Hook taken = g_hook ? std::move(g_hook) : Hook(default_hook);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly to mean the
    // default hook.
    g_hook = nullptr;
    return taken;
}

void report(const PanicInfo& info) noexcept {
    try {
        Hook hook;
        {
            // A panic inside set_hook on this thread must not deadlock.
            std::unique_lock lock(g_hook_mutex, std::try_to_lock);
            // The hook is copied and the lock released before the call, so a hook may itself call
            // set_hook or take_hook. If the mutex is busy, the copy stays empty and the default
            // hook reports.
            if (lock.owns_lock()) hook = g_hook;
        }
        if (hook) {
            hook(info);
        } else {
            default_hook(info);
        }
    } catch (...) {
        // A hook that throws while reporting has nowhere else to go.
    }
}

void default_hook(const PanicInfo& info) {
    const std::string text = "thread " + info.description() + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void install_terminate_handler() {
    static std::once_flag once;
    // A second installation would store on_terminate as its own predecessor, and it would then
    // call itself without end.
    std::call_once(once, [] { g_previous_terminate.store(std::set_terminate(on_terminate)); });
}

void run_guarded(const std::function<void()>& body, std::source_location where) noexcept {
    try {
        body();
    } catch (...) {
        report(PanicInfo{location_text(where), describe_current_exception()});
    }
}

std::string describe_current_exception() {
    try {
        std::exception_ptr current = std::current_exception();
        if (!current) return {};
        // Rethrowing is how the type of the exception is found: the handlers below sort it into
        // one with a what() and all others.
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
    return {};
}

}  // namespace mv_core::panic
