/*
 * Runs page encoding in parallel while keeping the writes in page order. Every participant takes
 * the next index, encodes it unlocked and parks the result in a ring of slots; whoever finds no
 * writer active then writes the consecutive pages that are ready. One mutex guards the counters,
 * slots and failure, and the condition variable holds participants back when they get too far
 * ahead.
 */
#include "mv-core/src/pdf/page_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "mv-core/src/base/threads/worker_pool.h"

namespace mv_core::pdf {
namespace {

// One thread fewer than the maximum, because the calling thread takes part too.
base::threads::WorkerPool& page_pool() {
    static base::threads::WorkerPool pool(kMaxPageWorkers - 1);
    return pool;
}

// The pages between the next one to write and the last one handed out.
class Run {
public:
    Run(std::size_t count, unsigned workers, const EncodePage& encode, const WritePage& write)
        : count_(count), window_(workers + 1), encode_(encode), write_(write), slots_(window_) {}

    // One participant: takes pages while there are any, writing those that
    // are next in order when no one else is.
    void take_part() noexcept {
        std::unique_lock lock(mutex_);
        for (;;) {
            // With 4 workers the window is 5: page 5 waits until page 0 is written, which also
            // guarantees that slot 0 is free for it.
            room_.wait(lock, [&] { return stopped() || taken_ < written_ + window_; });
            if (stopped() || taken_ == count_) return;
            const std::size_t index = taken_++;
            lock.unlock();
            std::optional<Result<ImageStream>> page;
            try {
                page.emplace(encode_(index));
            } catch (...) {
                page.emplace(Error::other("pdf: a page could not be made"));
            }
            lock.lock();
            // An encoding error is parked like a page, so it counts only when its turn comes and
            // earlier pages are still written.
            slots_[index % window_] = std::move(page);
            // An active writer rechecks the slots under the lock before it stops, so this page is
            // not left behind.
            if (!writing_) write_ready(lock);
        }
    }

    Status<Error> outcome() {
        if (failure_) return *failure_;
        return {};
    }

private:
    bool stopped() const { return failure_.has_value() || taken_ == count_; }

    // Writes the pages that are ready in order, without the lock.
    void write_ready(std::unique_lock<std::mutex>& lock) {
        writing_ = true;
        while (!failure_ && written_ < count_ && slots_[written_ % window_]) {
            std::optional<Result<ImageStream>> page = std::move(slots_[written_ % window_]);
            slots_[written_ % window_].reset();
            // `written_` stays at the failed page, and setting `failure_` stops everyone from
            // taking more.
            if (!*page) {
                failure_ = std::move(*page).error();
                break;
            }
            const std::size_t index = written_;
            lock.unlock();
            bool wrote = true;
            try {
                write_(index, std::move(**page));
            } catch (...) {
                wrote = false;  // out of memory for the document
            }
            page.reset();
            lock.lock();
            if (!wrote) {
                failure_ = Error::other("pdf: the document could not be written");
                break;
            }
            // Advanced only after the write, so the window covers the page being written as well.
            ++written_;
            room_.notify_all();
        }
        writing_ = false;
        room_.notify_all();
    }

    const std::size_t count_;
    const std::size_t window_;
    const EncodePage& encode_;
    const WritePage& write_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::size_t taken_ = 0;
    std::size_t written_ = 0;
    bool writing_ = false;
    std::optional<Error> failure_;
    std::vector<std::optional<Result<ImageStream>>> slots_;
};

}  // namespace

unsigned default_page_workers() {
    // hardware_concurrency may return 0 when the count is unknown; that becomes 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxPageWorkers);
}

unsigned workers_within_budget(std::uint64_t page_bytes) {
    // A 1920 × 1080 page of 8,294,400 bytes gives 3 workers; a page above the budget gives 0,
    // raised to 1.
    const std::uint64_t fit = kPixelBudgetBytes / std::max<std::uint64_t>(page_bytes, 1);
    return static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, kMaxPageWorkers));
}

Status<Error> encode_pages(std::size_t count, unsigned workers, const EncodePage& encode,
                           const WritePage& write) {
    if (count == 0) return {};
    workers = std::clamp(workers, 1u, kMaxPageWorkers);
    Run run(count, workers, encode, write);
    // The participants borrow `run` from this stack frame, so all must have left before it goes.
    page_pool().run(workers - 1, [&run] { run.take_part(); });
    return run.outcome();
}

}  // namespace mv_core::pdf
