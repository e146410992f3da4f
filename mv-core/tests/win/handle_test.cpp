#include "mv-core/src/win/handle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace mv_core::win {
namespace {

// Handles are small numbers here; each close is written down.
std::vector<int> closed;

struct CountedTraits {
    using Handle = int;
    static Handle invalid() noexcept { return 0; }
    static void close(Handle h) noexcept { closed.push_back(h); }
};
using Counted = UniqueHandle<CountedTraits>;

static_assert(!std::is_copy_constructible_v<Counted> && !std::is_copy_assignable_v<Counted>);
static_assert(std::is_nothrow_move_constructible_v<Counted>);

TEST(UniqueHandle, ClosesEachHandleOnceWhateverPassesItOn) {
    closed.clear();
    {
        Counted first(1);
        Counted moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.get(), 1);

        Counted target(2);
        target = std::move(moved);  // the old target goes now
        EXPECT_EQ(closed, std::vector<int>{2});
        auto& same = target;
        target = std::move(same);  // onto itself: keeps it
        EXPECT_EQ(target.get(), 1);

        target.reset(3);
        EXPECT_EQ(closed, (std::vector<int>{2, 1}));
        *target.put() = 4;  // a call writing a new one closed the old first
        EXPECT_EQ(closed, (std::vector<int>{2, 1, 3}));
        EXPECT_EQ(target.release(), 4);
        EXPECT_FALSE(target);
        Counted never;
    }
    // Neither the released handle nor the empty ones were closed.
    EXPECT_EQ(closed, (std::vector<int>{2, 1, 3}));
}

TEST(UniqueHandle, ClosesRealHandlesByTheirOwnFunction) {
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(menu);
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    HICON icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    ASSERT_TRUE(icon);
    {
        UniqueMenu owned_menu(menu);
        UniqueWindow owned_window(window);
        UniqueIcon owned_icon(icon);
    }
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsWindow(window));
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(icon, &info));
}

}  // namespace
}  // namespace mv_core::win
