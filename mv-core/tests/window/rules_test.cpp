/*
 * Tests the window rules on plain data, without live windows: which windows are candidates and
 * with what rectangle, which facts are asked and in what order, how edges become a frame, and how
 * a path yields a process name. The fake window starts out as an ordinary candidate and each case
 * changes just the facts it is about, so a different result comes from that change. Its getters
 * log their names as they answer, which turns the order of the queries into a list that can be
 * compared.
 */
#include "mv-core/src/window/rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mv_core::window {
namespace {

// Differs from the fake's default process id of 200, so a fake is foreign unless a case says
// otherwise.
constexpr std::uint32_t kOwnPid = 100;
constexpr Rect kBounds{0, 0, 1920, 1080};

// A window made of plain facts that records which of them were asked.
struct FakeWindow : WindowProbe {
    bool is_visible = true;
    bool is_minimised = false;
    std::uint32_t pid = 200;
    // Three states: cloaked, not cloaked, or empty when the answer could not be had.
    std::optional<bool> is_cloaked = false;
    ExStyle style;
    std::optional<LayeredAlpha> alpha;
    std::string class_name_text = "Notepad";
    std::optional<Rect> frame_rect = Rect{100, 100, 400, 300};
    std::vector<std::string> asked;

    // The comma operator logs the query first and then returns the value after it; the getters
    // below work the same way.
    bool visible() override { return note("visible"), is_visible; }
    bool minimised() override { return note("minimised"), is_minimised; }
    std::uint32_t process_id() override { return note("process_id"), pid; }
    std::optional<bool> cloaked() override { return note("cloaked"), is_cloaked; }
    ExStyle ex_style() override { return note("ex_style"), style; }
    std::optional<LayeredAlpha> layered_alpha() override { return note("layered_alpha"), alpha; }
    std::string class_name() override { return note("class_name"), class_name_text; }
    std::optional<Rect> frame() override { return note("frame"), frame_rect; }

    void note(const char* what) { asked.emplace_back(what); }
};

// An expected nullopt means the window is rejected; otherwise the rectangle is the frame clipped
// to kBounds.
TEST(WindowRules, CandidateFilterTable) {
    const Rect whole{100, 100, 400, 300};
    const struct {
        const char* name;
        std::function<void(FakeWindow&)> change;
        std::optional<Rect> expected;
    } cases[] = {
        {"an ordinary window", [](FakeWindow&) {}, whole},
        {"hidden", [](FakeWindow& w) { w.is_visible = false; }, std::nullopt},
        {"minimised", [](FakeWindow& w) { w.is_minimised = true; }, std::nullopt},
        {"our own", [](FakeWindow& w) { w.pid = kOwnPid; }, std::nullopt},
        {"cloaked", [](FakeWindow& w) { w.is_cloaked = true; }, std::nullopt},
        {"cloaking unknown counts as shown", [](FakeWindow& w) { w.is_cloaked.reset(); }, whole},
        {"click-through", [](FakeWindow& w) { w.style.transparent = true; }, std::nullopt},
        {"layered, alpha 0",
         [](FakeWindow& w) {
             w.style.layered = true;
             // The second member says whether the alpha is in use; together with a value of 0 it
             // makes the window invisible.
             w.alpha = LayeredAlpha{0, true};
         },
         std::nullopt},
        {"layered, alpha 1",
         [](FakeWindow& w) {
             w.style.layered = true;
             // Barely visible still counts: the rule rejects an alpha of exactly 0, not a low one.
             w.alpha = LayeredAlpha{1, true};
         },
         whole},
        {"layered, alpha 0 not in use (colour key only)",
         [](FakeWindow& w) {
             w.style.layered = true;
             // The same 0 must be ignored when the alpha is not in use.
             w.alpha = LayeredAlpha{0, false};
         },
         whole},
        {"layered, attributes unreadable",
         [](FakeWindow& w) {
             w.style.layered = true;
             // An unreadable alpha is not taken for 0, so the window stays a candidate.
             w.alpha.reset();
         },
         whole},
        {"desktop Progman", [](FakeWindow& w) { w.class_name_text = "Progman"; }, std::nullopt},
        {"desktop WorkerW", [](FakeWindow& w) { w.class_name_text = "WorkerW"; }, std::nullopt},
        {"class case matters", [](FakeWindow& w) { w.class_name_text = "progman"; }, whole},
        {"no frame", [](FakeWindow& w) { w.frame_rect.reset(); }, std::nullopt},
        {"reaches beyond the bounds: clipped",
         [](FakeWindow& w) {
             // Spans -50 to 150 across and 1000 to 1200 down; within the bounds that leaves 0 to
             // 150 and 1000 to 1080, hence 150 by 80.
             w.frame_rect = Rect{-50, 1000, 200, 200};
         },
         Rect{0, 1000, 150, 80}},
        {"covers exactly 4 x 4",
         [](FakeWindow& w) {
             // 1920 - 1916 and 1080 - 1076 both leave 4, the smallest size accepted.
             w.frame_rect = Rect{1916, 1076, 100, 100};
         },
         Rect{1916, 1076, 4, 4}},
        {"covers 3 pixels wide",
         [](FakeWindow& w) {
             // 1920 - 1917 leaves 3 columns. All 100 rows are inside, so the limit holds for each
             // side and not for the area.
             w.frame_rect = Rect{1917, 0, 100, 100};
         },
         std::nullopt},
        {"covers 3 pixels high",
         [](FakeWindow& w) {
             // The bottom edge is at -97 + 100 = 3, which leaves 3 rows.
             w.frame_rect = Rect{0, -97, 100, 100};
         },
         std::nullopt},
        {"only touches the bounds",
         [](FakeWindow& w) {
             // Right edges are exclusive: a window starting at 1920 shares no pixel with bounds
             // that end there.
             w.frame_rect = Rect{1920, 0, 100, 100};
         },
         std::nullopt},
        {"entirely outside",
         [](FakeWindow& w) {
             w.frame_rect = Rect{-500, -500, 100, 100};
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case keeps one case's changes and log out of the next.
        FakeWindow window;
        c.change(window);
        EXPECT_EQ(candidate_rect(window, kBounds, kOwnPid), c.expected);
    }
}

// The lists are compared whole, so asking the same facts in another order fails here even if the
// resulting rectangle is unchanged.
TEST(WindowRules, AsksOnlyUntilATestFails) {
    const struct {
        const char* name;
        std::function<void(FakeWindow&)> change;
        std::vector<std::string> asked;
    } cases[] = {
        {"hidden", [](FakeWindow& w) { w.is_visible = false; }, {"visible"}},
        {"ours", [](FakeWindow& w) { w.pid = kOwnPid; }, {"visible", "minimised", "process_id"}},
        {"not layered: no alpha query",
         [](FakeWindow&) {},
         {"visible", "minimised", "process_id", "cloaked", "ex_style", "class_name", "frame"}},
        {"desktop: no frame query",
         [](FakeWindow& w) {
             // The alpha is left empty, which lets the window pass that test and be stopped by its
             // class name, before the frame is asked.
             w.class_name_text = "WorkerW";
             w.style.layered = true;
         },
         {"visible", "minimised", "process_id", "cloaked", "ex_style", "layered_alpha",
          "class_name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        c.change(window);
        (void)candidate_rect(window, kBounds, kOwnPid);
        EXPECT_EQ(window.asked, c.asked);
    }
}

TEST(WindowRules, FrameFromEdgesNeedsAPositiveSize) {
    const struct {
        // Sizes are right - left and bottom - top, so -8 to 1928 is 1936 wide. Equal or reversed
        // edges give no frame. INT32_MIN to INT32_MAX is 4294967295 wide, too much for a signed
        // 32-bit number, and must be refused rather than wrap.
        std::int32_t left, top, right, bottom;
        std::optional<Rect> expected;
    } cases[] = {
        {10, 20, 110, 70, Rect{10, 20, 100, 50}},
        {-8, -8, 1928, 1048, Rect{-8, -8, 1936, 1056}},
        {10, 20, 11, 21, Rect{10, 20, 1, 1}},
        {10, 20, 10, 70, std::nullopt},
        {10, 20, 110, 20, std::nullopt},
        {10, 20, 5, 70, std::nullopt},
        {INT32_MIN, 0, INT32_MAX, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        EXPECT_EQ(frame_from_edges(c.left, c.top, c.right, c.bottom), c.expected);
    }
}

TEST(WindowRules, ProcessNameIsTheTextAfterTheLastBackslash) {
    // Without a backslash the whole text is the name; with one at the end the name is empty.
    // Non-ASCII bytes pass through unchanged.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Windows\\System32\\notepad.exe", "notepad.exe"},
        {"notepad.exe", "notepad.exe"},
        {"\\\\?\\D:\\Apps\\caf\xc3\xa9.exe", "caf\xc3\xa9.exe"},
        {"C:\\odd\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(process_name_from_path(c.path), c.name);
    }
}

}  // namespace
}  // namespace mv_core::window
