#include "app/src/shell/page_cursor.h"

#include <gtest/gtest.h>

namespace mirvane_lib::shell {
namespace {

TEST(PageCursor, MatchesEachCssKeywordWithASystemCursor) {
    const struct {
        const char* keyword;
        SystemCursor cursor;
    } cases[] = {
        {"default", SystemCursor::Arrow},
        {"auto", SystemCursor::Arrow},
        {"pointer", SystemCursor::Hand},
        {"text", SystemCursor::IBeam},
        {"vertical-text", SystemCursor::IBeam},
        {"move", SystemCursor::SizeAll},
        {"grab", SystemCursor::Hand},
        {"grabbing", SystemCursor::SizeAll},
        {"crosshair", SystemCursor::Cross},
        {"ew-resize", SystemCursor::SizeWestEast},
        {"col-resize", SystemCursor::SizeWestEast},
        {"ns-resize", SystemCursor::SizeNorthSouth},
        {"row-resize", SystemCursor::SizeNorthSouth},
        {"nwse-resize", SystemCursor::SizeNorthwestSoutheast},
        {"nesw-resize", SystemCursor::SizeNortheastSouthwest},
        {"not-allowed", SystemCursor::No},
        {"no-drop", SystemCursor::No},
        {"wait", SystemCursor::Wait},
        {"progress", SystemCursor::AppStarting},
        {"help", SystemCursor::Help},
        {"none", SystemCursor::None},
        // Anything else is the arrow.
        {"", SystemCursor::Arrow},
        {"zoom-in", SystemCursor::Arrow},
        {"Pointer", SystemCursor::Arrow},
        {"url(x.png), pointer", SystemCursor::Arrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(system_cursor_for(c.keyword), c.cursor);
    }
}

}  // namespace
}  // namespace mirvane_lib::shell
