// The message thread under load and at its end: requests from many threads
// while its owner sits in a real modal loop, and requests left at stop.
#include "mv-core/src/win/threads/message_thread.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mv_core::win::threads {
namespace {

struct Job {
    int id = 0;
    std::promise<Result<int>> reply;
};

using JobThread = MessageThread<Job>;

void refuse(Job& job, const Error& error) { answer(job.reply, Result<int>(error)); }

// What the owner thread does with each job: counts it and answers its id.
struct Worker {
    std::vector<int> handled;  // owner thread only
    void run(std::deque<Job> jobs) {
        for (Job& job : jobs) {
            ++handled.at(job.id);
            answer(job.reply, Result<int>(job.id));
        }
    }
};

// A modal dialog as the system runs it: its loop dispatches thread
// messages to no window, so the wake-ups sent meanwhile are lost. Its timer
// still takes the queue now and then, as a capture's modal loop does with
// its own input, and ends the dialog once `senders_done` holds.
struct ModalDialog {
    JobThread* thread = nullptr;
    Worker* worker = nullptr;
    const std::atomic<bool>* senders_done = nullptr;
    std::atomic<bool>* entered = nullptr;

    static INT_PTR CALLBACK proc(HWND hwnd, UINT msg, WPARAM, LPARAM lparam) noexcept {
        auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
            SetTimer(hwnd, 1, 15, nullptr);
            reinterpret_cast<ModalDialog*>(lparam)->entered->store(true);
            return TRUE;
        }
        if (msg == WM_TIMER && self) {
            self->worker->run(self->thread->take());
            if (self->senders_done->load()) EndDialog(hwnd, 1);
            return TRUE;
        }
        return FALSE;
    }

    void run() {
        struct alignas(4) Template {
            DLGTEMPLATE dialog;
            WORD menu, window_class, title;
        } layout{};
        layout.dialog.style = WS_POPUP | WS_CAPTION;
        layout.dialog.cx = 80;
        layout.dialog.cy = 40;
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &layout.dialog, nullptr, proc,
                                reinterpret_cast<LPARAM>(this));
    }
};

TEST(MessageThread, AnswersEveryRequestOnceWhileTheOwnerRunsAModalLoop) {
    constexpr int kSenders = 8;
    constexpr int kPerSender = 1250;  // 10,000 in all
    Worker worker;
    worker.handled.assign(kSenders * kPerSender, 0);
    std::atomic<bool> senders_done{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> modal_over{false};

    auto started = JobThread::start(
        {L"mv-test", 0x8001, "mv_core::win::message_thread"},
        [&](JobThread& thread) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (msg.hwnd == nullptr && msg.message == thread.wake_message()) {
                    worker.run(thread.take());
                    if (!modal_over.exchange(true)) {
                        ModalDialog dialog{&thread, &worker, &senders_done, &entered};
                        dialog.run();
                        worker.run(thread.take());  // what the dialog's loop swallowed
                    }
                    continue;
                }
                DispatchMessageW(&msg);
            }
        },
        refuse);
    ASSERT_TRUE(started) << started.error().display();
    JobThread& thread = **started;

    // The first request opens the dialog; the rest arrive while it runs.
    std::promise<Result<int>> first;
    auto first_answer = first.get_future();
    std::vector<std::future<Result<int>>> answers(kSenders * kPerSender);
    {
        Job opener{0, std::move(first)};
        // Job 0 is counted like the rest; the senders start at 1.
        ASSERT_TRUE(thread.post(std::move(opener)));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!entered.load() && std::chrono::steady_clock::now() < deadline) Sleep(5);
    ASSERT_TRUE(entered.load()) << "the dialog never opened";

    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kPerSender; ++i) {
                const int id = s * kPerSender + i;
                if (id == 0) continue;
                std::promise<Result<int>> reply;
                answers[id] = reply.get_future();
                if (!thread.post({id, std::move(reply)})) ++refused;
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    senders_done.store(true);
    answers[0] = std::move(first_answer);

    int answered = 0;
    for (int id = 0; id < kSenders * kPerSender; ++id) {
        if (answers[id].wait_until(deadline) != std::future_status::ready) break;
        Result<int> got = answers[id].get();
        ASSERT_TRUE(got) << id << ": " << got.error().display();
        EXPECT_EQ(*got, id);
        ++answered;
    }
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(answered, kSenders * kPerSender) << "a wake-up was lost";
    thread.stop();
    for (int id = 0; id < kSenders * kPerSender; ++id) {
        ASSERT_EQ(worker.handled[id], 1) << "request " << id;
    }
}

TEST(MessageThread, StopAnswersQueuedAndLaterRequestsWithAnError) {
    // An owner that never takes its queue, as one stuck in a long capture.
    auto started = JobThread::start(
        {L"mv-test-stop", 0x8001, "mv_core::win::message_thread"},
        [](JobThread&) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            }
        },
        refuse);
    ASSERT_TRUE(started) << started.error().display();
    std::vector<std::future<Result<int>>> queued;
    for (int id = 0; id < 5; ++id) {
        std::promise<Result<int>> reply;
        queued.push_back(reply.get_future());
        EXPECT_TRUE((*started)->post({id, std::move(reply)}));
    }
    (*started)->stop();

    std::promise<Result<int>> late;
    auto late_answer = late.get_future();
    EXPECT_FALSE((*started)->post({99, std::move(late)}));
    queued.push_back(std::move(late_answer));

    for (auto& answer_of : queued) {
        ASSERT_EQ(answer_of.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        Result<int> got = answer_of.get();
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().display(), stopped_error().display());
    }
    (*started)->stop();  // a second stop does nothing
}

TEST(MessageThread, RefusesRequestsOnceItsLoopEndedByAnException) {
    std::promise<void> ended;
    auto ended_future = ended.get_future();
    auto started = JobThread::start(
        {L"mv-test-throw", 0x8001, "mv_core::win::message_thread"},
        [&](JobThread& thread) {
            EXPECT_TRUE(thread.on_owner_thread());
            ended.set_value();
            throw std::runtime_error("loop failed");
        },
        refuse);
    ASSERT_TRUE(started) << started.error().display();
    EXPECT_FALSE((*started)->on_owner_thread());
    ended_future.wait();
    // The loop is gone (or going): the request is answered, never left hanging.
    std::promise<Result<int>> reply;
    auto answer_of = reply.get_future();
    (void)(*started)->post({1, std::move(reply)});
    (*started)->stop();
    ASSERT_EQ(answer_of.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(answer_of.get());
}

}  // namespace
}  // namespace mv_core::win::threads
