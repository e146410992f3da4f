#pragma once

// What the thread tests ask of a runner: a maker that fails, and the
// thread a job ran on.
#include <functional>
#include <optional>
#include <thread>

namespace mv_core::base::threads {

// A maker that cannot make threads, as when the process has run out.
inline bool no_thread(std::function<void()>&, std::jthread&) { return false; }

// The thread that a job handed to `submit` had run on by the time
// `submit` returned; none while it has not run.
template <class Submit>
std::optional<std::thread::id> thread_of(Submit submit) {
    std::optional<std::thread::id> id;
    submit([&id] { id = std::this_thread::get_id(); });
    return id;
}

}  // namespace mv_core::base::threads
