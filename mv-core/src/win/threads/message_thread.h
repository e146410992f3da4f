#pragma once

// A thread with its own message loop that takes requests from any thread.
// Requests wait in a queue; the owner thread is woken by one thread message
// per batch and takes the whole batch. Modal loops on the owner thread
// (overlay, menus, message boxes) drop thread messages, so the owner takes
// the queue again whenever such a loop ends.

#include <atomic>
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "mv-core/src/base/error.h"
#include "mv-core/src/base/io_error.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/win/threads/wake_queue.h"

namespace mv_core::win::threads {

// The Win32 half, kept out of the header.
namespace message_thread {

// Names the calling thread for debuggers, makes it per-monitor DPI aware
// and creates its message queue; answers its id.
std::uint32_t prepare_current_thread(const wchar_t* name) noexcept;
// Names the calling thread for debuggers, where the system can.
void name_current_thread(const wchar_t* name) noexcept;
std::uint32_t current_thread_id() noexcept;
// PostThreadMessageW(thread, message, 0, 0); false when the post failed,
// with the system's error code in `error`.
bool post_thread_message(std::uint32_t thread, std::uint32_t message,
                         std::uint32_t& error) noexcept;
// Asks the thread's loops to end (WM_QUIT); the modal loops on the way out
// pass it on.
bool post_quit(std::uint32_t thread, std::uint32_t& error) noexcept;
void log_warning(std::string_view target, const std::string& message) noexcept;

}  // namespace message_thread

// The error every request still queued when the thread stops is answered with.
inline Error stopped_error() { return Error::other("thread stopped"); }

// Sets a one-shot reply unless it was set already; replies are set exactly
// once, and a second attempt must not throw on a thread entry.
template <typename T>
void answer(std::promise<Result<T>>& reply, Result<T> value) noexcept {
    try {
        reply.set_value(std::move(value));
    } catch (...) {
    }
}

// The thread and its queue. `Request` is any movable type; `refuse` answers
// one that will never run (the thread stopped) with an error.
//
// Contract: post() from any thread; take() only on the owner thread (debug
// builds assert it). stop() from any thread but the owner: it refuses new
// requests, wakes the owner (whose loop ends once it sees stopping()) and
// posts WM_QUIT, joins the thread and answers every request that was still
// queued with stopped_error(). Not movable: the
// thread refers to it; hold it by pointer.
template <typename Request>
class MessageThread {
public:
    using Refuse = std::function<void(Request&, const Error&)>;
    // The thread's loop; returns when the thread shall end.
    using Body = std::function<void(MessageThread&)>;

    struct Options {
        const wchar_t* name = L"";            // as debuggers show it
        std::uint32_t wake_message = 0x8001;  // a thread message, WM_APP + N
        std::string_view log_target;          // where failed posts are logged
        // The Other error's text when the thread ends before it is ready.
        std::string_view start_failure = "thread failed to start";
    };

    struct Private {};
    MessageThread(Private, Options options, Refuse refuse)
        : options_(options), refuse_(std::move(refuse)) {}

    // Starts the thread and waits until its message queue exists. Io when
    // the thread cannot be made; Other with `start_failure` when the thread
    // ended before it was ready (it is joined then).
    static Result<std::unique_ptr<MessageThread>> start(Options options, Body body, Refuse refuse) {
        auto self = std::make_unique<MessageThread>(Private{}, options, std::move(refuse));
        std::promise<std::uint32_t> ready;
        std::future<std::uint32_t> id = ready.get_future();
        try {
            self->thread_ =
                std::jthread([raw = self.get(), body = std::move(body),
                              ready = std::move(ready)]() mutable { raw->run(body, ready); });
        } catch (const std::system_error& e) {
            return Error::io(IoError::from_os(e.code().value()));
        }
        try {
            id.get();  // the thread has published its id by now
        } catch (const std::future_error&) {
            self->thread_.join();
            return Error::other(std::string(options.start_failure));
        }
        return self;
    }

    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;
    ~MessageThread() { stop(); }

    // Queues the request and wakes the owner unless a wake-up is on its way
    // already. False when the thread has stopped: the request was answered
    // with stopped_error() instead.
    bool post(Request request) {
        if (queue_.push(std::move(request))) return true;
        refuse_(request, stopped_error());
        return false;
    }

    // Owner thread: everything queued, oldest first. The wake-up flag is
    // cleared first, so a post that follows wakes the owner again.
    std::deque<Request> take() {
        assert_owner();
        return queue_.take();
    }

    void stop() noexcept {
        const bool closed_now = queue_.close();
        if (closed_now && thread_id_ != 0) {
            // The wake-up lets a loop that sees stopping() end even where a
            // nested loop took the quit message and did not pass it on.
            std::uint32_t error = 0;
            (void)message_thread::post_thread_message(thread_id_, options_.wake_message, error);
            if (!message_thread::post_quit(thread_id_, error)) {
                message_thread::log_warning(options_.log_target, "quit post failed (os error " +
                                                                     std::to_string(error) + ")");
            }
        }
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        refuse_queued();
    }

    // True once stop() has begun: the owner ends its loop.
    bool stopping() const noexcept { return queue_.closed(); }
    // True from a post until the owner's next take(): a wake-up is on its way
    // or was swallowed by a modal loop. Owners check it after dispatching.
    bool wake_pending() const noexcept { return queue_.wake_pending(); }
    std::uint32_t wake_message() const noexcept { return options_.wake_message; }
    std::uint32_t thread_id() const noexcept { return thread_id_; }
    bool on_owner_thread() const noexcept {
        return message_thread::current_thread_id() == thread_id_;
    }
    void assert_owner() const noexcept { assert(on_owner_thread()); }

private:
    // One post per batch; the queue clears its flag when it fails, so the
    // next request tries again.
    bool post_wake() {
        std::uint32_t error = 0;
        if (message_thread::post_thread_message(thread_id_, options_.wake_message, error)) {
            return true;
        }
        message_thread::log_warning(options_.log_target,
                                    "wake-up post failed (os error " + std::to_string(error) + ")");
        return false;
    }

    void run(Body& body, std::promise<std::uint32_t>& ready) noexcept {
        try {
            const std::uint32_t id = message_thread::prepare_current_thread(options_.name);
            thread_id_ = id;
            // Requests arrive only once start() has returned, after this.
            queue_.connect([this] { return post_wake(); });
            ready.set_value(id);
        } catch (...) {
            return;  // the broken promise tells start()
        }
        try {
            body(*this);
        } catch (const std::exception& e) {
            message_thread::log_warning(options_.log_target,
                                        std::string("thread ended by an exception: ") + e.what());
        } catch (...) {
            message_thread::log_warning(options_.log_target, "thread ended by an exception");
        }
        queue_.close();
        refuse_queued();
    }

    void refuse_queued() noexcept {
        std::deque<Request> left = queue_.take();
        const Error error = stopped_error();
        for (Request& request : left) {
            try {
                refuse_(request, error);
            } catch (...) {
            }
        }
    }

    const Options options_;
    const Refuse refuse_;
    WakeQueue<Request> queue_;
    // Set once by the thread before start() returns; read by posts and stop().
    std::atomic<std::uint32_t> thread_id_{0};
    std::jthread thread_;  // last: joined before the queue goes
};

}  // namespace mv_core::win::threads
