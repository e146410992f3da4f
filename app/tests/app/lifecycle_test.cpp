/*
 * Checks two small decisions against tables: keeps_running holds the program open only for a
 * request without a code that comes before quitting, and is_main_window takes a label only when it
 * matches exactly.
 */
#include "app/src/app/lifecycle.h"

#include <gtest/gtest.h>

#include <optional>

namespace mirvane_lib::app {
namespace {

TEST(ExitVeto, OnlyACodelessRequestBeforeQuittingIsRefused) {
    const struct {
        std::optional<int> code;
        bool quitting;
        bool keeps;
    } cases[] = {{std::nullopt, false, true},
                 {std::nullopt, true, false},
                 {0, false, false},
                 {0, true, false},
                 {3, false, false}};
    for (const auto& c : cases) {
        // Folds both inputs into one number for the failure message: no code while quitting gives
        // -10 + 1 = -9.
        SCOPED_TRACE(c.code.value_or(-1) * 10 + c.quitting);
        EXPECT_EQ(keeps_running(c.code, c.quitting), c.keeps);
    }
}

TEST(MainWindowLabel, OnlyExactlyMainCounts) {
    EXPECT_TRUE(is_main_window("main"));
    for (const char* label : {"Main", "main2", "mainwindow", " main", "", "editor", "preview"}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(is_main_window(label));
    }
}

}  // namespace
}  // namespace mirvane_lib::app
