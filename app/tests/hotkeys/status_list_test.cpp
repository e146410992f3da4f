/*
 * Checks how hotkey bindings and registration results are joined into the list that is sent as
 * JSON, and how a single status is written as diagnostic text. The list is built from the action
 * table, with binding texts matched by position and reports matched by action, so its length and
 * order do not depend on what was reported. The tests compare the exact JSON, then the entries
 * themselves, then the text forms.
 */
#include "app/src/hotkeys/status_list.h"

#include <gtest/gtest.h>

#include "mv-core/src/json/writer.h"

namespace mirvane_lib::hotkeys {
namespace {

using mv_core::hotkey::HotkeyAction;
using mv_core::hotkey::HotkeyStatus;

// The serializer adds its own `hotkeys` field to an object it is given, so an empty object is made
// for it first.
std::string written(const std::vector<HotkeyStatusEntry>& entries) {
    mv_core::json::OrderedTree payload = mv_core::json::OrderedTree::object();
    serialize_hotkey_statuses_field(payload, entries);
    return mv_core::json::write_compact(payload);
}

// What the capture service reports for one binding.
struct Report {
    // Reports carry their action, which lets them come in another order or be absent for some
    // actions.
    HotkeyAction action;
    HotkeyStatus status;
};

// Binding and status are worked out separately. Fullscreen has no binding text yet keeps its
// reported `inUse`, while an action without a report reads as disabled. The text " PrintScreen\t"
// loses its outer blanks, and one of blanks alone becomes null.
TEST(HotkeyStatusList, NineEntriesWithTrimmedBindingsAndReportedStatuses) {
    mv_core::hotkey::HotkeyTexts texts;
    texts[0] = " PrintScreen\t";
    texts[1] = "   ";
    texts[6] = "Shift+Win+T";
    texts[8] = "Ctrl+Foo";
    // Out of table order on purpose: Text comes first here but seventh in the answer.
    const std::vector<Report> reports = {
        {HotkeyAction::Text, HotkeyStatus::invalid("duplicate")},
        {HotkeyAction::Region, HotkeyStatus::registered()},
        {HotkeyAction::Fullscreen, HotkeyStatus::in_use()},
        {HotkeyAction::Gif, HotkeyStatus::invalid("invalid hotkey: Ctrl+Foo: unknown key 'Foo'")},
        {HotkeyAction::Steps, HotkeyStatus::failed("error 1409")},
    };
    EXPECT_EQ(
        written(hotkey_status_list(texts, reports)),
        R"({"hotkeys":[)"
        R"({"action":"region","binding":"PrintScreen","status":{"state":"registered"}},)"
        R"({"action":"activeWindow","binding":null,"status":{"state":"disabled"}},)"
        R"({"action":"fullscreen","binding":null,"status":{"state":"inUse"}},)"
        R"({"action":"allMonitors","binding":null,"status":{"state":"disabled"}},)"
        R"({"action":"lastRegion","binding":null,"status":{"state":"disabled"}},)"
        R"({"action":"scrolling","binding":null,"status":{"state":"disabled"}},)"
        R"({"action":"text","binding":"Shift+Win+T","status":{"state":"invalid","detail":"duplicate"}},)"
        R"({"action":"steps","binding":null,"status":{"state":"failed","detail":"error 1409"}},)"
        R"({"action":"gif","binding":"Ctrl+Foo","status":{"state":"invalid","detail":)"
        R"("invalid hotkey: Ctrl+Foo: unknown key 'Foo'"}}]})");
}

// A binding that was never answered for keeps its text but must not look registered.
TEST(HotkeyStatusList, NoRegistrationAnswerReadsAllDisabled) {
    mv_core::hotkey::HotkeyTexts texts;
    texts.fill(std::string("Ctrl+PrintScreen"));
    const auto entries = hotkey_status_list(texts, std::vector<Report>());
    ASSERT_EQ(entries.size(), mv_core::hotkey::kHotkeyActionCount);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].action, mv_core::hotkey::kHotkeyActions[i]);
        EXPECT_EQ(entries[i].binding, "Ctrl+PrintScreen");
        EXPECT_EQ(entries[i].status, HotkeyStatus::disabled());
    }
    // An empty list still writes the field, as an empty array.
    EXPECT_EQ(written({}), R"({"hotkeys":[]})");
}

// The detail is quoted with its quotes, backslashes and line breaks escaped, so one status stays
// on one line of the report.
TEST(DebugHotkeyStatus, PrintsTheDiagnosticsForms) {
    const struct {
        HotkeyStatus status;
        const char* text;
    } cases[] = {
        {HotkeyStatus::registered(), "Registered"},
        {HotkeyStatus::disabled(), "Disabled"},
        {HotkeyStatus::in_use(), "InUse"},
        {HotkeyStatus::invalid("duplicate"), "Invalid(\"duplicate\")"},
        {HotkeyStatus::failed("error 5"), "Failed(\"error 5\")"},
        {HotkeyStatus::invalid("a\"b\\c\n"), "Invalid(\"a\\\"b\\\\c\\n\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The function appends, so the text already on the line has to survive.
        std::string line = "Hotkey Text: ";
        debug_hotkey_status(line, c.status);
        EXPECT_EQ(line, std::string("Hotkey Text: ") + c.text);
    }
}

}  // namespace
}  // namespace mirvane_lib::hotkeys
