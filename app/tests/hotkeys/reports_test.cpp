#include "app/src/hotkeys/reports.h"

#include <gtest/gtest.h>

namespace mirvane_lib::hotkeys {
namespace {

using mv_core::capture_service::HotkeyReport;
using mv_core::hotkey::HotkeyAction;
using mv_core::hotkey::HotkeyStatus;

std::vector<HotkeyReport> all(HotkeyStatus status) {
    std::vector<HotkeyReport> reports;
    for (HotkeyAction action : mv_core::hotkey::kHotkeyActions) reports.push_back({action, status});
    return reports;
}

TEST(HotkeyReports, ALateReplyCountsOnlyWhileNoNewerRegistrationStarted) {
    state::AppState state;
    // The first registration timed out and kept nothing.
    const auto first = begin_hotkey_registration(state);
    EXPECT_TRUE(keep_hotkey_reports(state, first, {}));
    EXPECT_TRUE(state.hotkey_status.empty());
    // Its answer comes late, before anything newer: it is kept.
    EXPECT_TRUE(keep_hotkey_reports(state, first, all(HotkeyStatus::registered())));
    EXPECT_EQ(state.hotkey_status, all(HotkeyStatus::registered()));

    // A newer registration started; the older one's late reply is dropped,
    // before and after the newer one's own answer.
    const auto second = begin_hotkey_registration(state);
    EXPECT_GT(second, first);
    EXPECT_FALSE(keep_hotkey_reports(state, first, all(HotkeyStatus::in_use())));
    EXPECT_TRUE(keep_hotkey_reports(state, second, all(HotkeyStatus::failed("error 5"))));
    EXPECT_FALSE(keep_hotkey_reports(state, first, all(HotkeyStatus::in_use())));
    EXPECT_EQ(state.hotkey_status, all(HotkeyStatus::failed("error 5")));
}

}  // namespace
}  // namespace mirvane_lib::hotkeys
