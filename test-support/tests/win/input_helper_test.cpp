/*
 * Checks that the cursor is still at the requested pixel after move_mouse has succeeded and
 * further messages were dispatched.
 */
#include "test-support/src/win/input_helper.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace test_support::win {
namespace {

TEST(InputHelper, MovesTheRealCursor) {
    ASSERT_TRUE(move_mouse(321, 234));
    pump_messages_for(100);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 321);
    EXPECT_EQ(cursor.y, 234);
}

}  // namespace
}  // namespace test_support::win
