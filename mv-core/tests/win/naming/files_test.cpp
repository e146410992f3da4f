// Naming against the Windows file system: existence tests on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/naming/naming.h"
#include "mv-core/tests/win/files/temp_folder.h"

namespace mv_core::naming {
namespace {

class NamingFiles : public test::TempFolderTest {};

TEST_F(NamingFiles, EnsureExtensionSkipsNamesThatExist) {
    EXPECT_EQ(ensure_extension(at("a"), "png"), at("a.png"));
    put("a.png", "");
    EXPECT_EQ(ensure_extension(at("a"), "png"), at("a_1.png"));
    ASSERT_TRUE(CreateDirectoryW(wide(at("a_1.png")).c_str(), nullptr));  // a folder counts too
    EXPECT_EQ(ensure_extension(at("a"), "png"), at("a_2.png"));
    EXPECT_EQ(ensure_extension(at("a.PNG"), "png"), at("a.PNG"));
}

}  // namespace
}  // namespace mv_core::naming
