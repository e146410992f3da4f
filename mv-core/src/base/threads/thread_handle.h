#pragma once

#include <functional>
#include <thread>

namespace mv_core::base::threads {

// Makes a thread running `body`. False when no thread can be made; `body`
// is then left to the caller.
using ThreadMaker = bool (*)(std::function<void()>& body, std::jthread& thread);
bool make_thread(std::function<void()>& body, std::jthread& thread);

// Joins the thread. Called on that thread itself (a job ended the life of
// the thread's owner) it lets the thread go instead, as it cannot wait for
// itself; it ends as soon as that call returns.
void finish_thread(std::jthread& thread) noexcept;

// Lets a thread that did not end within its owner's bound run on unowned.
// Only for shutdown, where the process is ended next: whatever the thread
// still touches must be kept alive by its own captures.
void abandon_thread(std::jthread& thread) noexcept;

}  // namespace mv_core::base::threads
