/*
 * Checks the two pure helpers of the log facade, text formatting and level filtering, without a
 * log file.
 */
#include "mv-core/src/log/facade.h"

#include <gtest/gtest.h>

#include "mv-core/src/base/error.h"

namespace mv_core::log {
namespace {

// Doubled braces print as one, and a {} with no argument left prints nothing.
TEST(FormatText, FillsPlaceholdersInOrder) {
    EXPECT_EQ(format_text("pin: {}", Error::window_gone()),
              "pin: " + Error::window_gone().display());
    EXPECT_EQ(format_text("{} of {}", 3, "five"), "3 of five");
    EXPECT_EQ(format_text("{{literal}} {}", 'x'), "{literal} x");
    EXPECT_EQ(format_text("no args {}"), "no args ");
    EXPECT_EQ(format_text("plain"), "plain");
}

// A filter lets its own level and the more severe ones through.
TEST(LevelFilter, OrdersFromOffToTrace) {
    EXPECT_FALSE(passes(Level::Error, LevelFilter::Off));
    EXPECT_TRUE(passes(Level::Error, LevelFilter::Error));
    EXPECT_TRUE(passes(Level::Info, LevelFilter::Info));
    EXPECT_FALSE(passes(Level::Debug, LevelFilter::Info));
    EXPECT_TRUE(passes(Level::Trace, LevelFilter::Trace));
}

}  // namespace
}  // namespace mv_core::log
