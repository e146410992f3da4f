#include "mv-core/src/base/threads/thread_handle.h"

#include <memory>
#include <system_error>

namespace mv_core::base::threads {
namespace {

// The one place a thread of the program is let go, for the two cases that
// cannot join. On the thread itself a join would wait for itself (the
// library throws instead), and nothing is left to wait for: the caller is
// that thread, past its work, ending as the call returns up its stack and
// holding by shared ownership whatever it still touches. Past a shutdown's
// bound a join would hang the exit, which ends the process right after.
void let_go(std::jthread& thread) noexcept { thread.detach(); }

}  // namespace

bool make_thread(std::function<void()>& body, std::jthread& thread) {
    // std::jthread moves its arguments in before it makes the thread, so
    // the body is held apart and handed back when no thread can be made.
    auto held = std::make_shared<std::function<void()>>(std::move(body));
    try {
        thread = std::jthread([held]() noexcept { (*held)(); });
        return true;
    } catch (const std::system_error&) {
        body = std::move(*held);
        return false;
    }
}

void finish_thread(std::jthread& thread) noexcept {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        let_go(thread);
    } else {
        thread.join();
    }
}

void abandon_thread(std::jthread& thread) noexcept {
    if (thread.joinable()) let_go(thread);
}

}  // namespace mv_core::base::threads
