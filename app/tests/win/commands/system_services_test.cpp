/*
 * Checks the Windows services against the live desktop: one set of services feeds the gathered
 * facts, the diagnostics text and the bootstrap JSON, and these must agree with the system metrics
 * and with each other. A second test covers turning wide Windows paths into UTF-8 and needs no
 * services.
 */
#include "app/src/win/commands/system_services.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/src/bootstrap/bootstrap.h"
#include "app/src/commands/path_text.h"
#include "app/src/diagnostics/diagnostics.h"

namespace mirvane_lib::win::commands {
namespace {

TEST(SystemServices, ReportTheDesktopAsWindowsSeesIt) {
    mirvane_lib::commands::Services services;
    add_system_services(services);
    const auto facts = diagnostics::gather_facts(services);
    ASSERT_FALSE(facts.monitors.empty());
    EXPECT_EQ(facts.virtual_screen.x, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(facts.virtual_screen.w, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(facts.virtual_screen.h, GetSystemMetrics(SM_CYVIRTUALSCREEN));

    const std::string text = diagnostics::diagnostics_text(facts);
    // With two monitors the head ends in "Monitors: 2", a line break and "  #1 ". Comparing only
    // that prefix leaves the first monitor's own description free.
    const std::string head = "Mirvane 0.1.0\nWindows " + facts.os_version +
                             "\nMonitors: " + std::to_string(facts.monitors.size()) + "\n  #1 ";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_NE(text.find("\nVirtual desktop: " + std::to_string(facts.virtual_screen.w) + "x"),
              std::string::npos)
        << text;

    const auto payload = bootstrap::to_json(bootstrap::bootstrap(services));
    EXPECT_EQ(payload["os"], facts.os_version);
    // Wine activates no Windows Runtime engine: the bundled one reads.
    EXPECT_EQ(payload["ocrEngine"], "tesseract");
    EXPECT_EQ(payload["monitors"].size(), facts.monitors.size());
}

TEST(PathText, WritesWindowsPathsAsUtf8AndReplacesLoneSurrogates) {
    // U+1F600 is a surrogate pair in UTF-16 and becomes one four-byte sequence. A lone D800 or
    // DC00 has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD. The literals are split before
    // "b" because the hex escape would otherwise take it as another digit.
    const struct {
        const wchar_t* path;
        const char* text;
    } cases[] = {
        {L"C:\\Users\\J\u00fcrgen\\\u30c9\u30ad",
         "C:\\Users\\J\xc3\xbcrgen\\\xe3\x83\x89\xe3\x82\xad"},
        {L"C:\\a\U0001F600", "C:\\a\xf0\x9f\x98\x80"},
        {L"C:\\a\xd800"
         L"b",
         "C:\\a\xef\xbf\xbd"
         "b"},
        {L"C:\\a\xdc00", "C:\\a\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mirvane_lib::commands::path_text(std::filesystem::path(std::wstring(c.path))),
                  c.text);
    }
}

}  // namespace
}  // namespace mirvane_lib::win::commands
