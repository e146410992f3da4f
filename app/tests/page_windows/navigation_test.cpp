#include "app/src/page_windows/navigation.h"

#include <gtest/gtest.h>

namespace mirvane_lib::page_windows {
namespace {

constexpr char kOrigin[] = "http://127.0.0.1:49152";

TEST(ParseAddress, ReadsSchemeHostAndPortAsABrowserDoes) {
    const struct {
        const char* text;
        std::optional<Address> parsed;
    } cases[] = {
        {"http://127.0.0.1:49152/index.html#general", Address{"http", "127.0.0.1", 49152}},
        {"HTTP://LocalHost:8080/", Address{"http", "localhost", 8080}},
        {"http://127.0.0.1/", Address{"http", "127.0.0.1", 80}},
        {"https://example.com", Address{"https", "example.com", 443}},
        {"http://127.0.0.1:/x", Address{"http", "127.0.0.1", 80}},
        {"http://127.0.0.1:049152", Address{"http", "127.0.0.1", 49152}},
        {"http:\\\\127.0.0.1:49152\\x", Address{"http", "127.0.0.1", 49152}},
        {"http:127.0.0.1:49152", Address{"http", "127.0.0.1", 49152}},
        {"  http://127.0.0.1:49152/\n", Address{"http", "127.0.0.1", 49152}},
        {"http://12\t7.0.0.1:4915\n2/", Address{"http", "127.0.0.1", 49152}},
        {"http://127.0.0.1:49152@evil.example:49152/", Address{"http", "evil.example", 49152}},
        {"http://user:pw@127.0.0.1:49152/", Address{"http", "127.0.0.1", 49152}},
        {"http://[::1]:49152/", Address{"http", "[::1]", 49152}},
        {"http://127.0.0.1:49152?q#f", Address{"http", "127.0.0.1", 49152}},
        // Every slash is skipped: the first name is the host.
        {"http:///index.html", Address{"http", "index.html", 80}},
        {"javascript:alert(1)", Address{"javascript", "", std::nullopt}},
        {"about:blank", Address{"about", "", std::nullopt}},
        {"file:///C:/Windows/win.ini", Address{"file", "", std::nullopt}},
        {"data:text/html,<b>x</b>", Address{"data", "", std::nullopt}},
        // Not addresses, or hosts no browser would make of them.
        {"", std::nullopt},
        {"index.html", std::nullopt},
        {"/index.html", std::nullopt},
        {"1http://127.0.0.1/", std::nullopt},
        {"http://", std::nullopt},
        {"http://127.0.0.1:65536/", std::nullopt},
        {"http://127.0.0.1:99999999999999999999/", std::nullopt},
        {"http://127.0.0.1:49a/", std::nullopt},
        {"http://127.0.0.1:-1/", std::nullopt},
        {"http://%31%32%37.0.0.1:49152/", std::nullopt},
        {"http://[::1/", std::nullopt},
        {"http://[::1]x:49152/", std::nullopt},
        {"http://ex ample.com/", std::nullopt},
        {"http://b\xC3\xBC"
         "cher.example/",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_address(c.text), c.parsed);
    }
}

TEST(NavigationFilter, AdmitsOnlyThePagesOwnOriginPortIncluded) {
    const auto allowed = navigation_filter(kOrigin);
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:49152/index.html#history", true},
        {"http://127.0.0.1:49152/editor.html?capture=3", true},
        {"http://127.0.0.1:49152/launch/preview?code=abc", true},
        {"HTTP://127.0.0.1:49152/preview.html?id=1", true},
        {"http:\\\\127.0.0.1:49152\\index.html", true},
        // Another program on the same loopback address is another site.
        {"http://127.0.0.1:49153/index.html", false},
        {"http://127.0.0.1/index.html", false},
        {"http://127.0.0.1:80/index.html", false},
        {"https://127.0.0.1:49152/index.html", false},
        {"http://localhost:49152/index.html", false},
        {"http://[::1]:49152/index.html", false},
        {"http://127.0.0.2:49152/index.html", false},
        {"http://127.0.0.1.example.com:49152/", false},
        {"http://127.0.0.1:49152@evil.example:49152/", false},
        {"https://example.com/", false},
        {"http://example.com:49152/", false},
        {"ws://127.0.0.1:49152/", false},
        {"file:///C:/Windows/win.ini", false},
        {"javascript:location='http://127.0.0.1:49152/'", false},
        {"data:text/html,hello", false},
        {"about:blank", false},
        {"index.html", false},
        {"http:///127.0.0.1:49152/", true},
        {"http:///index.html", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(allowed(c.address), c.allowed);
    }
}

TEST(NavigationFilter, RefusesEverythingWhenThePagesHaveNoOrigin) {
    for (const char* origin : {"", "127.0.0.1:49152", "about:blank", "http://"}) {
        SCOPED_TRACE(origin);
        const auto allowed = navigation_filter(origin);
        EXPECT_FALSE(allowed("http://127.0.0.1:49152/index.html"));
        EXPECT_FALSE(allowed(origin));
    }
    // Two pages hosts of one machine never admit each other's pages.
    EXPECT_FALSE(
        allow_navigation(Address{"http", "127.0.0.1", 5000}, Address{"http", "127.0.0.1", 5001}));
    EXPECT_TRUE(
        allow_navigation(Address{"http", "127.0.0.1", 5000}, Address{"http", "127.0.0.1", 5000}));
}

}  // namespace
}  // namespace mirvane_lib::page_windows
