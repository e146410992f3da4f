// Naming against the Windows file system: names that differ only in case,
// device names and existence tests on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/naming/naming.h"
#include "mv-core/src/win/utf16.h"

namespace mv_core::naming {
namespace {

class NamingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(length, 0u);
        folder_ = win::to_utf8(std::wstring(temp, length)) + "mirvane-naming-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        remove_all();
        ASSERT_TRUE(CreateDirectoryW(wide(folder_).c_str(), nullptr));
    }
    void TearDown() override { remove_all(); }

    static std::wstring wide(const std::string& path) { return win::to_utf16(path); }
    std::string at(const std::string& name) const { return folder_ + "\\" + name; }

    void put(const std::string& name, const std::string& content) const {
        HANDLE file = CreateFileW(wide(at(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    std::string content(const std::string& name) const {
        HANDLE file = CreateFileW(wide(at(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "(missing)";
        char buffer[256];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        return std::string(buffer, read);
    }
    void remove_all() const {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(wide(at("*")).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = wide(folder_) + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveDirectoryW(path.c_str());
                } else {
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(wide(folder_).c_str());
    }

    std::string folder_;
};

TEST_F(NamingFiles, ANameTakenInAnotherCaseIsNotReplaced) {
    put("SHOT.PNG", "first");
    auto created = create_unique_file(folder_, "Shot", "png", ConflictPolicy::Increment, 0);
    ASSERT_TRUE(created) << created.error().display();
    EXPECT_EQ(created->path, at("Shot_1.png"));
    EXPECT_EQ(content("SHOT.PNG"), "first");
}

TEST_F(NamingFiles, AFileHeldOpenElsewhereIsNotReplaced) {
    put("Shot.png", "held");
    HANDLE held = CreateFileW(wide(at("Shot.png")).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto created = create_unique_file(folder_, "Shot", "png", ConflictPolicy::Timestamp, 45);
    CloseHandle(held);
    ASSERT_TRUE(created) << created.error().display();
    EXPECT_EQ(created->path, at("Shot_045.png"));
    EXPECT_EQ(content("Shot.png"), "held");
}

TEST_F(NamingFiles, ADeviceNameBecomesAPlainFile) {
    auto created = create_unique_file(folder_, "nul", "txt", ConflictPolicy::Increment, 0);
    ASSERT_TRUE(created) << created.error().display();
    EXPECT_EQ(created->path, at("_nul.txt"));
    const std::string text = "kept";
    ASSERT_TRUE(
        created->file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    ASSERT_TRUE(created->file.close());
    EXPECT_EQ(content("_nul.txt"), "kept");
}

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
