/*
 * Tables of Windows path texts pin down how a path splits into root, last component and parent.
 * root_length and is_absolute are checked side by side because having a root does not make a path
 * absolute, and the parent cases build on the same kinds of root.
 */
#include "mv-core/src/files/windows_path.h"

#include <gtest/gtest.h>

namespace mv_core::files {
namespace {

TEST(WindowsPath, RootsOfEveryForm) {
    const struct {
        const char* path;
        std::size_t root;
        bool absolute;
    } cases[] = {
        {"C:\\x", 3, true},
        {"c:/x", 3, true},
        {"C:\\", 3, true},
        {"C:x", 2, false},
        {"C:", 2, false},
        {"1:\\x", 0, false},
        {"\\x", 1, false},
        {"/x", 1, false},
        {"x\\y", 0, false},
        {"", 0, false},
        {"\\\\server\\share\\x", 15, true},
        {"//server/share/x", 15, true},
        {"\\\\server\\share", 14, true},
        {"\\\\server\\", 9, false},
        {"\\\\server", 8, false},
        {"\\\\\\share", 2, false},
        {"\\\\?\\C:\\x", 7, true},
        {"\\\\?\\UNC\\server\\share\\x", 21, true},
        {"\\\\?\\Volume{1}\\x", 14, true},
        {"\\\\.\\pipe\\x", 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(root_length(c.path), c.root);
        EXPECT_EQ(is_absolute(c.path), c.absolute);
    }
}

TEST(WindowsPath, FinalComponentAndParent) {
    // A trailing separator gives an empty final component, yet the parent still drops b and not
    // just the separator. A bare root has no parent, nor has a single name without a root.
    const struct {
        const char* path;
        const char* final;
        std::optional<std::string_view> parent;
    } cases[] = {
        {"C:\\a\\b.png", "b.png", "C:\\a"},
        {"C:\\a/b", "b", "C:\\a"},
        {"C:\\a\\\\b", "b", "C:\\a"},
        {"C:\\a\\b\\", "", "C:\\a"},
        {"C:\\a", "a", "C:\\"},
        {"C:\\", "", std::nullopt},
        {"C:a", "a", "C:"},
        {"a\\b", "b", "a"},
        {"a", "a", std::nullopt},
        {"\\a", "a", "\\"},
        {"\\\\server\\share\\a", "a", "\\\\server\\share\\"},
        {"\\\\server\\share", "", std::nullopt},
        {"\\\\?\\C:\\a", "a", "\\\\?\\C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(final_component(c.path), c.final);
        EXPECT_EQ(parent_folder(c.path), c.parent);
    }
}

}  // namespace
}  // namespace mv_core::files
