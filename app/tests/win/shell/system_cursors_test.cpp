/*
 * Tests system_cursor by what its handles show: whether they are distinct and non-null, and where
 * their hot spots lie relative to the arrow's.
 */
#include "app/src/win/shell/system_cursors.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

namespace mirvane_lib::win::shell {
namespace {

using mirvane_lib::shell::SystemCursor;

// An unreadable cursor gives {-1, -1}, a point no real hot spot has.
POINT hot_spot(HCURSOR cursor) {
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info)) return {-1, -1};
    // GetIconInfo hands over copies of the cursor's bitmaps.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return {static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
}

TEST(SystemCursors, GiveEachPageCursorAShapeOfItsOwnAndNoneHidesThePointer) {
    std::set<HCURSOR> seen;
    // Covers the values below None, so a cursor declared after None would go untested.
    for (int i = 0; i < static_cast<int>(SystemCursor::None); ++i) {
        SCOPED_TRACE(i);
        const HCURSOR cursor = system_cursor(static_cast<SystemCursor>(i));
        ASSERT_NE(cursor, nullptr);
        EXPECT_TRUE(seen.insert(cursor).second) << "a shape shown for two page cursors";
    }
    EXPECT_EQ(system_cursor(SystemCursor::None), nullptr);
}

TEST(SystemCursors, PickTheTextCursorAtItsMiddleAndTheArrowAtItsTip) {
    const POINT arrow = hot_spot(system_cursor(SystemCursor::Arrow));
    const POINT text = hot_spot(system_cursor(SystemCursor::IBeam));
    const POINT cross = hot_spot(system_cursor(SystemCursor::Cross));
    // A failed reading of the other two gives -1, which fails the comparisons below by itself.
    ASSERT_GE(arrow.y, 0);
    EXPECT_GT(text.y, arrow.y + 2);
    EXPECT_GT(cross.x, arrow.x + 2);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
