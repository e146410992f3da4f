/*
 * Gives each test an empty folder named after its suite and test, made in SetUp and removed in
 * TearDown. SetUp also clears the folder first, so files left by a run that broke off do not
 * disturb the next. The helpers take UTF-8 names relative to the folder and turn them into UTF-16
 * just before the Win32 call.
 */
#pragma once

// A fresh folder per test under the Windows temporary folder, with helpers
// that reach the files through the Win32 calls themselves, not through the
// code under test.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mv-core/src/win/utf16.h"

namespace mv_core::test {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(length, 0u);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // GetTempPathW ends its path with a backslash, so the name follows directly.
        folder_ = win::to_utf8(std::wstring(temp, length)) + "mirvane-" + info->test_suite_name() +
                  "-" + info->name();
        remove_all();
        ASSERT_TRUE(CreateDirectoryW(wide(folder_).c_str(), nullptr));
    }
    void TearDown() override { remove_all(); }

    static std::wstring wide(const std::string& path) { return win::to_utf16(path); }
    std::string at(const std::string& name) const { return folder_ + "\\" + name; }

    void put(const std::string& name, const std::string& content) const {
        // CREATE_NEW fails when the name is taken, also in another case, so put cannot overwrite a
        // file.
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
        // Any failed open ends here, a sharing conflict as well as an absent file.
        if (file == INVALID_HANDLE_VALUE) return "(missing)";
        char buffer[256];
        DWORD read = 0;
        // Reads at most 256 bytes; longer content comes back cut.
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
                // In a do-while loop, continue still evaluates the condition, so the search moves
                // on.
                if (name == L"." || name == L"..") continue;
                const std::wstring path = wide(folder_) + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // Removes empty folders only, so a test must empty any subfolder it fills.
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

}  // namespace mv_core::test
