// Runs against the real registry of the Wine prefix; every test puts back
// the values it touched.
#include "mv-core/src/win/system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "mv-core/src/win/utf16.h"

namespace mv_core::win::system {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* kName = L"Mirvane";
constexpr const wchar_t* kKeyboardKey = L"Control Panel\\Keyboard";
constexpr const wchar_t* kPrintScreen = L"PrintScreenKeyForSnippingEnabled";

// The type is kept with the bytes, so a value can be put back exactly as it was.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Asks for the size first, then for the data. RRF_NOEXPAND keeps the variables in a REG_EXPAND_SZ
// as they are written, or a restore would store the expanded text. A missing value and a failed
// read both give nullopt.
std::optional<RawValue> read_raw(const wchar_t* key, const wchar_t* name) {
    DWORD size = 0;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RawValue value{type, std::vector<BYTE>(size)};
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                     value.data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The first call may ask for more room than the data needs, and the second sets size to the
    // bytes really written.
    value.data.resize(size);
    return value;
}

// A failed ASSERT leaves only this helper: the test is marked as failed but runs on.
void write_raw(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, size), ERROR_SUCCESS);
}

void write_string(const wchar_t* key, const wchar_t* name, const std::wstring& text) {
    // The size is in bytes and includes the terminating null: "1" takes (1 + 1) * 2 = 4.
    write_raw(key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}

void write_dword(const wchar_t* key, const wchar_t* name, DWORD number) {
    write_raw(key, name, REG_DWORD, &number, sizeof number);
}

// The result is ignored, because a value that is already absent is a normal case for the callers.
void remove(const wchar_t* key, const wchar_t* name) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
}

// Saves a registry value on construction and restores it on destruction.
class SavedValue {
public:
    // Keeps the two pointers without copying the text, so the strings must outlive the object, as
    // the constants above do.
    SavedValue(const wchar_t* key, const wchar_t* name)
        : key_(key), name_(name), saved_(read_raw(key, name)) {}
    ~SavedValue() {
        // Removing first also covers a value that did not exist before the test: it is then left
        // absent.
        remove(key_, name_);
        if (saved_) {
            RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, saved_->type, saved_->data.data(),
                            static_cast<DWORD>(saved_->data.size()));
        }
    }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

private:
    const wchar_t* key_;
    const wchar_t* name_;
    std::optional<RawValue> saved_;
};

// GoogleTest builds a new fixture for each test, so both values are saved before the body and
// restored after it, even when an ASSERT returns early.
class Autostart : public ::testing::Test {
protected:
    SavedValue run_{kRunKey, kName};
    SavedValue approved_{kApprovedKey, kName};
};

TEST_F(Autostart, EnableWritesTheQuotedPathAndClearsTheOffSwitch) {
    // Enabling has to delete this value, so it must exist beforehand. It is written once, and the
    // first path in the loop is the one that meets it.
    const BYTE switched_off[12] = {3};
    write_raw(kApprovedKey, kName, REG_BINARY, switched_off, sizeof switched_off);

    for (const char* exe : {"C:\\Apps\\tool.exe", "C:\\Program Files\\\u00c9t\u00e9\\\u65e5.exe"}) {
        SCOPED_TRACE(exe);
        ASSERT_TRUE(set_autostart(true, exe));
        const auto value = read_raw(kRunKey, kName);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
        // For the first path this is 16 characters, two quotes and the 7 of the option, 25 in all,
        // so the stored size is 26 * 2 = 52 bytes.
        const std::wstring expected = L"\"" + to_utf16(exe) + L"\" --tray";
        // Must be an ASSERT: the next statement reads expected.size() characters from the buffer.
        ASSERT_EQ(value->data.size(), (expected.size() + 1) * 2);  // with its null
        const std::wstring stored(reinterpret_cast<const wchar_t*>(value->data.data()),
                                  expected.size());
        EXPECT_EQ(stored, expected);
        EXPECT_FALSE(read_raw(kApprovedKey, kName));
        EXPECT_TRUE(autostart_enabled(exe));
    }
}

TEST_F(Autostart, DisableRemovesTheRunValueOnly) {
    ASSERT_TRUE(set_autostart(true, "C:\\Apps\\tool.exe"));
    // Written after enabling, since enabling would delete it. Disabling must then leave it in
    // place.
    const BYTE switched_on[12] = {2};
    write_raw(kApprovedKey, kName, REG_BINARY, switched_on, sizeof switched_on);

    ASSERT_TRUE(set_autostart(false, "C:\\Apps\\tool.exe"));
    EXPECT_FALSE(read_raw(kRunKey, kName));
    EXPECT_TRUE(read_raw(kApprovedKey, kName));  // not touched when disabling
    EXPECT_FALSE(autostart_enabled("C:\\Apps\\tool.exe"));

    ASSERT_TRUE(set_autostart(false, "C:\\Apps\\tool.exe"));  // nothing there: still fine
}

TEST_F(Autostart, EnabledWhenTheValueNamesThePathInAnyAsciiCase) {
    // Starts with the right quoted path, so only its length of 2119 characters can make the answer
    // false.
    const std::wstring long_value = L"\"C:\\Apps\\tool.exe\" " + std::wstring(2100, L'x');
    // 0xD800 opens a surrogate pair but an x follows, so the text is not valid UTF-16. The right
    // path comes after it, and a plain search for the path would wrongly answer true.
    const wchar_t lone_surrogate[] = {L'C', L':', 0xD800, L'x', 0};
    // The whole path decides, not the file name: quotes are optional, options after it do not
    // matter, and ASCII case is ignored.
    const struct {
        const char* label;
        std::optional<std::wstring> value;
        bool enabled;
    } cases[] = {
        {"same", L"\"C:\\Apps\\tool.exe\" --tray", true},
        {"case", L"\"c:\\APPS\\Tool.EXE\" --tray", true},
        {"options", L"\"C:\\Apps\\tool.exe\" --tray --quiet", true},
        {"unquoted", L"C:\\Apps\\tool.exe", true},
        {"other folder", L"\"D:\\Old\\tool.exe\" --tray", false},
        {"missing", std::nullopt, false},
        {"too long", long_value, false},
        {"lone surrogate", std::wstring(lone_surrogate) + L"C:\\Apps\\tool.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the value of the case before, or "missing" would still find one.
        remove(kRunKey, kName);
        if (c.value) write_string(kRunKey, kName, *c.value);
        EXPECT_EQ(autostart_enabled("C:\\Apps\\tool.exe"), c.enabled);
    }
    remove(kRunKey, kName);
    write_dword(kRunKey, kName, 1);
    EXPECT_FALSE(autostart_enabled("C:\\Apps\\tool.exe"));  // a number is no command
}

TEST(PrintScreenSetting, NoneFalseOrTrue) {
    SavedValue saved(kKeyboardKey, kPrintScreen);
    remove(kKeyboardKey, kPrintScreen);
    EXPECT_EQ(printscreen_opens_snipping(), std::nullopt);
    // Any number but 0 counts as true. 7 and 0xFFFFFFFF would catch a comparison with 1 or a
    // signed test for greater than 0.
    const struct {
        DWORD number;
        bool opens;
    } cases[] = {{0, false}, {1, true}, {7, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        write_dword(kKeyboardKey, kPrintScreen, c.number);
        EXPECT_EQ(printscreen_opens_snipping(), std::optional<bool>(c.opens));
    }
    // Replaces the number by a string under the same name, so the type alone makes the difference.
    write_string(kKeyboardKey, kPrintScreen, L"1");
    EXPECT_EQ(printscreen_opens_snipping(), std::nullopt);  // not a number
}

TEST(OsVersion, AnswersMajorMinorAndBuild) {
    const std::string version = os_version();
    EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
    // rfind with position 0 looks only at the start, so this rejects a major version of 0 but
    // accepts "10.0.1".
    EXPECT_NE(version.rfind("0.", 0), 0u) << version;
}

// Joins the two halves into one count of 100 ns units, so times compare as plain numbers: one
// millisecond is 10000.
ULONGLONG ticks_of(const SYSTEMTIME& time) {
    FILETIME file;
    SystemTimeToFileTime(&time, &file);
    return (ULONGLONG(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

TEST(LocalNow, IsTheSystemsLocalTime) {
    SYSTEMTIME before;
    GetLocalTime(&before);
    const LocalTime now = local_now();
    SYSTEMTIME after;
    GetLocalTime(&after);
    // The third field is the weekday, which SystemTimeToFileTime ignores, so 0 will do. The time
    // must lie between the two readings, both ends included, as all three may fall in the same
    // millisecond.
    SYSTEMTIME taken{now.year, now.month,  0,          now.day,
                     now.hour, now.minute, now.second, now.millisecond};
    EXPECT_LE(ticks_of(before), ticks_of(taken));
    EXPECT_LE(ticks_of(taken), ticks_of(after));
}

TEST(ShellExecute, AMissingFolderFailsWithTheLastError) {
    auto opened = shell_execute("explore", "C:\\mirvane-no-such-folder\\inner");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), ErrorKind::Other);
    // Checks only the start of the text, as the error number after the bracket is left open.
    EXPECT_EQ(opened.error().text().rfind("ShellExecute failed (", 0), 0u) << opened.error().text();
}

TEST(RevealInExplorer, RefusesAPathThatCouldLeaveItsQuotes) {
    // The first path holds a quote that would end the quoted argument and add another option, the
    // second a line break. Both must fail as InvalidInput beneath an Io error.
    for (const char* path : {"C:\\a\" /root,\"C:\\", "C:\\a\r\nb"}) {
        SCOPED_TRACE(path);
        auto revealed = reveal_in_explorer(path);
        ASSERT_FALSE(revealed);
        EXPECT_EQ(revealed.error().kind(), ErrorKind::Io);
        // An ASSERT, because the next line dereferences the cause.
        ASSERT_NE(revealed.error().cause(), nullptr);
        EXPECT_EQ(revealed.error().cause()->kind(), IoErrorKind::InvalidInput);
    }
}

}  // namespace
}  // namespace mv_core::win::system
