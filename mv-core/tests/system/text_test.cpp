/*
 * Checks the text built for Windows: the autostart command, the test whether an autostart value
 * names a given executable, and the Explorer command line that selects a file. Paths are put in
 * double quotes so that spaces do not split them.
 */
#include "mv-core/src/system/text.h"

#include <gtest/gtest.h>

namespace mv_core::system {
namespace {

TEST(SystemText, AutostartCommandQuotesThePathAndAddsTray) {
    EXPECT_EQ(autostart_command("C:\\Apps\\tool.exe"), "\"C:\\Apps\\tool.exe\" --tray");
    EXPECT_EQ(autostart_command("C:\\Program Files\\Mirvane\\mirvane.exe"),
              "\"C:\\Program Files\\Mirvane\\mirvane.exe\" --tray");
}

// The path is found anywhere in the value, quoted or not, with arguments before or after it. It
// must match in full: tool2.exe or another drive does not count.
TEST(SystemText, AutostartValueNamesTheExecutableIgnoringAsciiCase) {
    const struct {
        const char* value;
        bool names;
    } cases[] = {
        {"\"C:\\Apps\\tool.exe\" --tray", true},
        {"\"c:\\apps\\TOOL.EXE\" --tray", true},
        {"C:\\Apps\\tool.exe", true},
        {"\"C:\\Apps\\tool.exe\" --tray --quiet", true},
        {"cmd /c \"C:\\APPS\\tool.exe\"", true},
        {"\"D:\\Apps\\tool.exe\" --tray", false},
        {"\"C:\\Apps\\tool2.exe\" --tray", false},
        {"\"C:\\Apps\\too\" --tray", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(autostart_names(c.value, "C:\\Apps\\tool.exe"), c.names);
    }
    // Only ASCII letters fold: É and é differ.
    EXPECT_TRUE(autostart_names("\"C:\\\u00c9t\u00e9\\t.exe\"", "c:\\\u00c9T\u00e9\\T.EXE"));
    EXPECT_FALSE(autostart_names("\"C:\\\u00c9t\u00e9\\t.exe\"", "C:\\\u00e9t\u00e9\\t.exe"));
}

TEST(SystemText, RevealCommandSelectsTheQuotedPath) {
    // Only the path is quoted after /select, and not the switch itself.
    auto command = reveal_command_line("C:\\Windows\\explorer.exe", "D:\\pics\\a b.png");
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, "\"C:\\Windows\\explorer.exe\" /select,\"D:\\pics\\a b.png\"");
    auto accented =
        reveal_command_line("C:\\Windows\\explorer.exe", "D:\\\u00e9t\u00e9\\\u65e5.png");
    ASSERT_TRUE(accented);
    EXPECT_EQ(*accented, "\"C:\\Windows\\explorer.exe\" /select,\"D:\\\u00e9t\u00e9\\\u65e5.png\"");
}

TEST(SystemText, RevealRefusesPathsThatCouldLeaveTheQuotes) {
    // A quote inside the path would end the quoted part early, and the rest would be read as
    // further switches. Control characters are refused as well, including DEL (0x7F) and U+0085,
    // which lie outside the range below 0x20.
    for (const char* path : {"D:\\a\" /e,\"C:\\", "D:\\a\"", "D:\\a\nb", "D:\\a\tb", "D:\\a\x7f",
                             "D:\\a\u0085b", "\""}) {
        SCOPED_TRACE(path);
        auto command = reveal_command_line("C:\\Windows\\explorer.exe", path);
        // Ends the test if a command came back, because error() is read next.
        ASSERT_FALSE(command);
        EXPECT_EQ(command.error().kind(), IoErrorKind::InvalidInput);
        EXPECT_EQ(command.error().display(), "path holds a double quote or a control character");
    }
}

}  // namespace
}  // namespace mv_core::system
