#include "app/src/win/shell/single_instance.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>

#include "app/tests/win/support/failing_allocation.h"
#include "app/tests/win/support/import_hook.h"

namespace mirvane_lib::win::shell {
namespace {

// The SID texts the system handed out and not yet freed. A fixed table: the
// hooks must not allocate while allocations fail.
std::array<void*, 64> sid_texts{};
void* real_convert = nullptr;
void* real_local_free = nullptr;

BOOL WINAPI counting_convert(PSID sid, LPWSTR* text) {
    const BOOL done = reinterpret_cast<decltype(&ConvertSidToStringSidW)>(real_convert)(sid, text);
    if (!done || !*text) return done;
    if (auto free_entry = std::find(sid_texts.begin(), sid_texts.end(), nullptr);
        free_entry != sid_texts.end()) {
        *free_entry = *text;
    }
    return done;
}

HLOCAL WINAPI counting_local_free(HLOCAL memory) {
    if (auto found = std::find(sid_texts.begin(), sid_texts.end(), memory);
        memory && found != sid_texts.end()) {
        *found = nullptr;
    }
    return reinterpret_cast<decltype(&LocalFree)>(real_local_free)(memory);
}

TEST(InstanceListener, FreesTheUsersSidTextWhenAnAllocationFails) {
    const test::ImportHook convert("ConvertSidToStringSidW",
                                   reinterpret_cast<void*>(&counting_convert));
    const test::ImportHook local_free("LocalFree", reinterpret_cast<void*>(&counting_local_free));
    ASSERT_TRUE(convert.installed() && local_free.installed());
    real_convert = convert.original();
    real_local_free = local_free.original();
    const std::string identifier = "mirvane-guard-test-" + std::to_string(GetCurrentProcessId());

    // Each allocation of the claim fails in turn, until one claim needs no
    // more than were let through.
    bool claimed = false;
    for (int nth = 1; nth < 50 && !claimed; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        std::optional<mv_core::Result<std::unique_ptr<InstanceListener>>> guard;
        bool failed = false;
        {
            const test::FailingAllocation failing(nth);
            try {
                guard.emplace(InstanceListener::claim(identifier));
            } catch (const std::bad_alloc&) {
                // the clean end of a claim whose allocation failed
            }
            failed = failing.failed();
        }
        claimed = !failed;
        if (claimed) EXPECT_TRUE(guard && *guard && (**guard)->first());
        EXPECT_TRUE(std::all_of(sid_texts.begin(), sid_texts.end(),
                                [](void* text) { return text == nullptr; }));
        sid_texts.fill(nullptr);  // one report per leak
    }
    EXPECT_TRUE(claimed);
}

}  // namespace
}  // namespace mirvane_lib::win::shell
