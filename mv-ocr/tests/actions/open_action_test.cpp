/*
 * Checks that open_text_action hands a target to the shell only when both kind and value are
 * accepted. A recorder passed in as a function takes the shell's place, so a refusal, which leaves
 * it empty, can be told from a shell failure, which leaves the target recorded. One table feeds
 * two tests: the first compares exact targets, the other looks only at the schemes that came
 * through. The last test covers action_matches, which compares a whole value with one action.
 */
#include "mv-ocr/src/actions/open_action.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mv_ocr::actions {
namespace {

// Starts nothing: with failure unset the call succeeds, with it set the call answers that text as
// its error.
struct RecordingShell {
    std::vector<std::string> targets;
    std::optional<std::string> failure;

    // The returned function keeps a pointer to this object, so the recorder must outlive it and
    // stay where it is.
    ShellOpen seam() {
        return [this](std::string_view target) -> mv_core::Status<std::string> {
            // Recorded before the failure is answered, so a failing open still shows what was
            // asked for. The view is copied because the list is read after the call has returned.
            targets.emplace_back(target);
            if (failure) return *failure;
            return {};
        };
    }
};

struct OpenCase {
    std::string kind;
    std::string value;
    std::optional<std::string> target;  // none: refused
};

std::vector<OpenCase> open_cases() {
    // The prefix has 12 bytes, so 12 + 2036 gives exactly 2048, the longest link accepted; the
    // case with one more byte is refused.
    const std::string long_link = "https://a.b/" + std::string(2048 - 12, 'a');
    return {
        // Links: trimmed, any case of scheme, only http and https.
        {"url", "  https://example.com/a \t", "https://example.com/a"},
        {"url", "HTTPS://EXAMPLE.COM/", "HTTPS://EXAMPLE.COM/"},
        {"url", "http://user@host:8080/p?q#f", "http://user@host:8080/p?q#f"},
        {"url", "https://[::1]/", "https://[::1]/"},
        {"url", "https://exa mple.com", std::nullopt},
        {"url", "https://a.b/\u00a0x", std::nullopt},
        {"url", "https://a.b/\x01", std::nullopt},
        {"url", "https://a.b/\xc2\x85x", std::nullopt},
        {"url", "www.example.com", std::nullopt},
        {"url", "ftp://example.com", std::nullopt},
        {"url", "javascript:alert(1)", std::nullopt},
        // Length in bytes after trimming.
        {"url", long_link, long_link},
        {"url", long_link + "a", std::nullopt},
        {"url", "   ", std::nullopt},
        {"url", "", std::nullopt},
        // Kinds compare exactly; the copy-only kinds never open.
        {"URL", "https://example.com", std::nullopt},
        {"date", "2024-03-01", std::nullopt},
        {"price", "$1234", std::nullopt},
        {"code", "E-1234", std::nullopt},
        {"qr", "https://example.com", std::nullopt},
        {"", "https://example.com", std::nullopt},
        // E-mail: the whole value must be one address; its case is kept.
        {"email", "JOHN.DOE@EXAMPLE.COM", "mailto:JOHN.DOE@EXAMPLE.COM"},
        {"email", " 김@x.kr ", std::nullopt},
        {"email", "a@b.com", "mailto:a@b.com"},
        {"email", "a@b.com,c@d.com", std::nullopt},
        {"email", "www.john@example.com", std::nullopt},
        {"email", "2024-03-01", std::nullopt},
        {"email", "$100", std::nullopt},
        {"email", "a@b.com?subject=x", std::nullopt},
        // Phone: digits, a plus sign only first, at least 8 bytes.
        {"phone", "+821012345678", "tel:+821012345678"},
        {"phone", "+1234567", "tel:+1234567"},
        {"phone", "1234567", std::nullopt},
        {"phone", "010 1234 5678", std::nullopt},
        {"phone", "010-1234-5678", std::nullopt},
        {"phone", "12+3456789", std::nullopt},
        {"phone", "０１０１２３４５６７８", std::nullopt},
    };
}

TEST(OpenTextAction, ChecksKindAndValueBeforeOpening) {
    for (const OpenCase& c : open_cases()) {
        // Cut to 60 bytes so that a failure on the 2048-byte link does not flood the output.
        SCOPED_TRACE(c.kind + " " + c.value.substr(0, 60));
        RecordingShell shell;
        const mv_core::Status<std::string> opened = open_text_action(c.kind, c.value, shell.seam());
        if (c.target) {
            EXPECT_TRUE(opened);
            EXPECT_EQ(shell.targets, std::vector<std::string>{*c.target});
        } else {
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), "not allowed");
            EXPECT_TRUE(shell.targets.empty());
        }
    }
}

// A QR payload can be anything: a double quote could close the quoted
// argument a browser is started with, and a link without a host or with
// another scheme could start some other program.
TEST(OpenTextAction, QrLinksCannotHideTheirTarget) {
    const struct {
        const char* kind;
        const char* value;
    } refused[] = {
        {"url", "https://example.com/\"--new-window"},
        {"url", "https://\"example.com"},
        {"url", "https://"},
        {"url", "http:///etc/passwd"},
        {"url", "https://@/x"},
        {"url", "https://user@:80/"},
        {"url", "https://[]/"},
        {"url", "https://?q=1"},
        {"url", "file:///C:/Windows/System32/calc.exe"},
        {"url", "ms-settings:privacy"},
        {"url", "search-ms:query=secret"},
        {"qr", "file:///C:/x"},
        {"qr", "ms-settings:privacy"},
        {"qr", "search-ms:query=x"},
        {"email", "mailto:a@b.com"},
        {"phone", "tel:12345678"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.value);
        RecordingShell shell;
        const mv_core::Status<std::string> opened = open_text_action(c.kind, c.value, shell.seam());
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), "not allowed");
        EXPECT_TRUE(shell.targets.empty());
    }
}

TEST(OpenTextAction, OnlyWebMailAndPhoneSchemesReachTheShell) {
    RecordingShell shell;
    for (const OpenCase& c : open_cases()) (void)open_text_action(c.kind, c.value, shell.seam());
    // With no targets at all the loop below would pass without checking anything.
    ASSERT_FALSE(shell.targets.empty());
    for (const std::string& target : shell.targets) {
        // A target without a colon is taken whole, since find gives npos, and then fails the
        // comparison.
        std::string scheme = target.substr(0, target.find(':'));
        for (char& ch : scheme)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel")
            << target;
    }
}

TEST(OpenTextAction, AnswersTheShellFailure) {
    RecordingShell shell;
    shell.failure = "ShellExecute failed (1155)";
    const mv_core::Status<std::string> opened =
        open_text_action("phone", "+821012345678", shell.seam());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "ShellExecute failed (1155)");
    EXPECT_EQ(shell.targets, std::vector<std::string>{"tel:+821012345678"});
}

// The actions are written as text, value, kind. The second case fails on the extra comma, the
// third on the kind, and the fourth because the action's value is not the lower-cased address.
TEST(ActionMatches, WholeValueAsOneEmailAction) {
    EXPECT_TRUE(action_matches("A@B.com", {"A@B.com", "a@b.com", ActionKind::Email}));
    EXPECT_FALSE(action_matches("A@B.com,", {"A@B.com", "a@b.com", ActionKind::Email}));
    EXPECT_FALSE(action_matches("a@b.com", {"a@b.com", "a@b.com", ActionKind::Url}));
    EXPECT_FALSE(action_matches("a@b.com", {"a@b.com", "A@b.com", ActionKind::Email}));
}

}  // namespace
}  // namespace mv_ocr::actions
