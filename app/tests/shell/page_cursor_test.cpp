#include "app/src/shell/page_cursor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace mirvane_lib::shell {
namespace {

// Keywords that mean the same pointer to a user share one system cursor, and
// no two groups share one: a page that asks for a resize edge never shows a
// hand, and "none" alone hides the pointer.
TEST(PageCursor, KeywordsOfOneMeaningShareACursorAndMeaningsNeverMix) {
    const std::vector<std::vector<const char*>> groups = {
        {"default", "auto"},
        {"pointer", "grab"},  // Windows has no open hand: the pointing hand offers a grab
        {"text", "vertical-text"},
        {"move", "grabbing"},
        {"crosshair"},
        {"ew-resize", "col-resize"},
        {"ns-resize", "row-resize"},
        {"nwse-resize"},
        {"nesw-resize"},
        {"not-allowed", "no-drop"},
        {"wait"},
        {"progress"},
        {"help"},
        {"none"},
    };
    std::set<SystemCursor> seen;
    for (const auto& group : groups) {
        SCOPED_TRACE(group.front());
        const SystemCursor first = system_cursor_for(group.front());
        for (const char* keyword : group) EXPECT_EQ(system_cursor_for(keyword), first) << keyword;
        EXPECT_TRUE(seen.insert(first).second) << "shared with another meaning";
    }
    EXPECT_EQ(system_cursor_for("default"), SystemCursor::Arrow);
    EXPECT_EQ(system_cursor_for("none"), SystemCursor::None);
}

// CSS keywords are matched exactly; anything not known, including a cursor
// image with a fallback, is the arrow rather than no pointer at all.
TEST(PageCursor, AnythingElseIsTheArrow) {
    for (const char* keyword :
         {"", "zoom-in", "copy", "Pointer", "pointer ", "url(x.png), pointer"}) {
        EXPECT_EQ(system_cursor_for(keyword), SystemCursor::Arrow) << keyword;
    }
}

}  // namespace
}  // namespace mirvane_lib::shell
