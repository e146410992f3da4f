#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace mv_core::panic {

// A fatal fault of a thread: where it was caught and what it said.
struct PanicInfo {
    std::string location;  // "mv-core/src/win/service.cpp:120:5", or empty
    std::string message;   // the exception's what(), or empty

    // "panicked at <location>:" then the message on the next line; the
    // message alone when the place is unknown (std::terminate).
    std::string description() const;
};

// The process-wide panic hook, called on the faulting thread for every
// thread that ends through an escaped exception and from the terminate
// handler. A hook must not throw.
using Hook = std::function<void(const PanicInfo&)>;

// Puts `hook` in place of the current one.
void set_hook(Hook hook);
// Takes the current hook out and leaves the default one (which writes the
// description to standard error) in its place.
Hook take_hook();
// Calls the current hook.
void report(const PanicInfo& info) noexcept;

// The default hook: the description on standard error.
void default_hook(const PanicInfo& info);

// Routes std::terminate through the current hook before the terminate
// handler that was in place runs. Installed once; later calls do nothing.
void install_terminate_handler();

// Runs a thread's body; an exception that escapes it is reported as a
// panic at the call site and swallowed, so the thread ends cleanly.
void run_guarded(const std::function<void()>& body,
                 std::source_location where = std::source_location::current()) noexcept;

// What the exception in flight says: its what(), or a note for others.
std::string describe_current_exception();

}  // namespace mv_core::panic
