// The log lines of the library accessor. The logger is installed once per
// process, so these run in a child process of their own, where no other
// test's logger can be in the way.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "app/tests/history/support.h"
#include "mv-core/src/log/facade.h"

namespace mirvane_lib::history::test {
namespace {

namespace log = mv_core::log;

// Keeps each record in memory as "LEVEL target message", the form the expected lines are written
// in. The mutex guards both adding and taking, so records may arrive from any thread.
class Lines : public log::Sink {
public:
    // Accepts every level and target, so that an unexpected line shows up as a failure.
    bool enabled(log::Level, std::string_view) const override { return true; }
    void log(const log::Record& record) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(log::level_name(record.level)) + " " +
                         std::string(record.target) + " " + std::string(record.message));
    }
    void flush() override {}
    // Hands the lines over and leaves the list empty, so each step sees only what it caused
    // itself.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Exits 0 when every command left exactly its line, else 1 with the
// difference on the error stream.
[[noreturn]] void run_and_compare() {
    auto sink = std::make_unique<Lines>();
    // Taken before the move, because set_logger takes over the sink; it is read until the process
    // exits.
    Lines* lines = sink.get();
    // Code 2 sets a refused logger apart from a mismatch, which exits with 1.
    if (!log::set_logger(std::move(sink))) std::exit(2);
    // Lets every level through to the sink, so a stray debug or trace line also fails its step.
    log::set_max_level(log::LevelFilter::Trace);

    Library library;
    // The library cannot be opened until the step "opened" removes this file, so the order of the
    // steps matters.
    std::ofstream(library.state.library_dir) << "not a folder";
    const struct {
        const char* name;
        std::function<void()> act;
        std::string line;  // the start of the one line expected, or "" for none
    } steps[] = {
        {"unopenable", [&] { library.call("history_delete", R"({"id": 1})"); },
         "ERROR mirvane_lib::state open library: "},
        {"opened",
         [&] {
             std::filesystem::remove(library.state.library_dir);
             library.add_many(2);
         },
         ""},
        {"missing row", [&] { library.call("history_delete", R"({"id": 42})"); },
         "WARN mirvane_lib::state history: not found"},
        {"too large",
         [&] {
             // One byte more than the 4,194,304 a document may hold.
             library.call("history_set_edit",
                          R"({"id": 2, "base": 1, "doc": ")" + std::string(4'194'305, 'a') + "\"}");
         },
         "WARN mirvane_lib::state history: too large"},
        {"fault",
         [&] {
             (void)state::with_history(library.state,
                                       [](HistoryStore&) -> mv_history::store::HistoryStatus {
                                           // The accessor catches this, and the exception's text
                                           // ends the expected line.
                                           throw std::runtime_error("broken");
                                       });
         },
         "ERROR mirvane_lib::state history: broken"},
        {"own checks",
         [&] {
             // None of these is a failure of the store: the empty list is answered at once, the
             // capture without a row is refused by the command, and a missing row is no error for
             // the last two.
             library.call("history_bulk", R"({"ids": [], "action": "x"})");
             library.call("capture_to_collection",
                          R"({"id": )" + std::to_string(library.remember(std::nullopt)) + "}");
             library.call("history_edit_state", R"({"id": 9})");
             library.call("history_tags", R"({"id": 9, "tags": "x"})");
         },
         ""},
    };
    // A mismatch is noted but does not end the loop, so the error stream lists every step that
    // differs.
    bool same = true;
    for (const auto& step : steps) {
        step.act();
        const std::vector<std::string> got = lines->take();
        // An empty expectation demands silence. Otherwise exactly one line must have come, and
        // only its start is compared.
        const bool ok =
            step.line.empty() ? got.empty() : got.size() == 1 && got[0].rfind(step.line, 0) == 0;
        if (!ok) {
            same = false;
            std::fprintf(stderr, "%s: expected \"%s\", got %zu line(s)%s%s\n", step.name,
                         step.line.c_str(), got.size(), got.empty() ? "" : ": ",
                         got.empty() ? "" : got[0].c_str());
        }
    }
    std::exit(same ? 0 : 1);
}

TEST(HistoryFrameLog, EachFailureLeavesItsOneLineAndTheCommandsOwnChecksNone) {
    // In this style the child runs the test binary anew instead of just forking, so it does not
    // inherit a logger that an earlier test installed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_and_compare(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mirvane_lib::history::test
