/*
 * Pins down how the tray behaves without running the program: which entries a state yields, how
 * their texts are put together, and what an entry id or an icon click leads to. Each case builds
 * its own state, loads a language into it and passes it to menu_entries, so nothing is shared but
 * the table of ids. That table ties the halves together, since an id found on an entry must also
 * be known to menu_action. Clicks on the icon take a separate path through icon_action, which gets
 * the click setting as text.
 */
#include "app/src/tray/menu.h"

#include <gtest/gtest.h>

namespace mirvane_lib::tray {
namespace {

using shell::Checked;
using shell::Enabled;
using shell::MenuEntryKind;
using Variant = mv_core::capture_service::CaptureMode::Variant;

// Position matters here: the tests below address entries by number, such as 4 for "last" and 20
// for "startup". The program tests click by the same positions, with separators at 13, 17 and 21,
// so moving an entry means changing the fixture's constants too.
const char* const kIds[] = {
    "region",       "window", "fullscreen", "all",      "last",    "delay", "fixed",   "scroll",
    "scroll-h",     "text",   "gif",        "gif-stop", "steps",   "",      "history", "close-pins",
    "release-pins", "",       "open",       "settings", "startup", "",      "exit"};

TEST(TrayMenu, HasTheTwentyThreeEntriesInOrder) {
    state::AppState state;
    state.locale = mv_core::locale::Locale::load("en");
    const auto entries = menu_entries(state, false);
    // Asserted, not expected: the loop indexes kIds by the entry count, so a longer list would
    // read past the table.
    ASSERT_EQ(entries.size(), 23u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].id, kIds[i]);
        // Compares two truths, so it fails both for a separator where an id belongs and for a real
        // entry in a separator's place.
        EXPECT_EQ(entries[i].kind == MenuEntryKind::Separator, *kIds[i] == '\0');
        if (entries[i].kind != MenuEntryKind::Separator) {
            // Every entry has an action.
            EXPECT_TRUE(menu_action(entries[i].id).has_value());
        }
    }
    EXPECT_EQ(entries[20].kind, MenuEntryKind::Check);
    // The list must also be accepted by the code that turns it into a menu, not just look right as
    // data.
    EXPECT_TRUE(shell::TrayMenu::build(entries));
}

TEST(TrayMenu, LabelsFollowLanguageHotKeysLastRegionAndStartup) {
    const struct {
        const char* language;
        bool defaults;  // the default hot keys, else none set
        bool last_region;
        bool startup;
        std::uint32_t delay;
    } cases[] = {{"en", true, false, false, 3},
                 {"en", false, true, true, 5},
                 {"de", true, true, false, 10},
                 {"de", false, false, true, 1}};
    // The rows vary language, hot keys, last region, startup and delay together, so each of the
    // first four is seen both ways without trying every combination.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.defaults ? " keys" : " none"));
        state::AppState state;
        state.locale = mv_core::locale::Locale::load(c.language);
        // Nine empty slots, one per hot key; they replace the defaults that a fresh state carries.
        if (!c.defaults) state.config.hotkeys = {{}, {}, {}, {}, {}, {}, {}, {}, {}};
        // Just the presence of a region counts; its numbers are not compared.
        if (c.last_region) state.config.state.last_region = mv_core::Rect{1, 2, 3, 4};
        state.config.capture.delay_seconds = c.delay;
        const auto entries = menu_entries(state, c.startup);
        // Builds the expected text: the translation, then a tab and the key when defaults are on,
        // as in "Capture region\tPrintScreen". Menus show what follows the tab in a column of its
        // own.
        const auto label = [&](const char* key, const char* hotkey) {
            std::string text = state.t(key);
            return c.defaults ? text + "\t" + hotkey : text;
        };
        EXPECT_EQ(entries[0].text, label("tray.region", "PrintScreen"));
        // No key is expected here even with the defaults on, though this entry starts the same
        // capture as entry 0.
        EXPECT_EQ(entries[1].text, state.t("tray.window"));
        EXPECT_EQ(entries[2].text, label("tray.fullscreen", "Ctrl+PrintScreen"));
        EXPECT_EQ(entries[3].text, label("tray.all", "Ctrl+Shift+PrintScreen"));
        EXPECT_EQ(entries[4].text, label("tray.lastRegion", "Shift+PrintScreen"));
        EXPECT_EQ(entries[7].text, label("tray.scroll", "Ctrl+Alt+PrintScreen"));
        EXPECT_EQ(entries[9].text, label("tray.text", "Shift+Win+T"));
        EXPECT_EQ(entries[10].text, label("tray.gif", "Ctrl+Alt+Shift+PrintScreen"));
        EXPECT_EQ(entries[12].text, label("tray.steps", "Alt+Shift+PrintScreen"));
        // The delay names its seconds and has no hot key.
        const std::string delay = state.t("tray.delay");
        EXPECT_EQ(entries[5].text,
                  mv_core::locale::replace_all(delay, "{n}", std::to_string(c.delay)));
        // The comparison above would also hold if a translation had no {n}, as both sides would
        // stay unreplaced. Looking for the number itself catches that.
        EXPECT_NE(entries[5].text.find(std::to_string(c.delay)), std::string::npos);
        EXPECT_EQ(entries[4].enabled, c.last_region ? Enabled::Yes : Enabled::No);
        EXPECT_EQ(entries[20].checked, c.startup ? Checked::Yes : Checked::No);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Entry 4 depends on the last region and was checked above; the rest, separators
            // included, stay enabled in each row.
            if (i != 4) {
                EXPECT_EQ(entries[i].enabled, Enabled::Yes) << i;
            }
        }
    }
    // The German texts are not the English ones.
    state::AppState en, de;
    // The loop takes its expected texts from the same locale as the menu, so it would pass even if
    // both languages loaded alike. These checks would not.
    en.locale = mv_core::locale::Locale::load("en");
    de.locale = mv_core::locale::Locale::load("de");
    EXPECT_NE(menu_entries(en, false)[0].text, menu_entries(de, false)[0].text);
    EXPECT_EQ(menu_entries(en, false)[0].text, "Capture region\tPrintScreen");
}

TEST(MenuLabel, TrimsTheHotKeyAndDropsABlankOne) {
    // The third row wraps the key in a no-break space (c2 a0) and an ideographic space (e3 80 80),
    // so trimming has to know more than ASCII blanks. Its literal is split because the C of Ctrl
    // is a hex digit and would otherwise join the escape before it. An empty, blank or absent key
    // leaves no tab behind.
    const struct {
        std::optional<std::string> hotkey;
        const char* label;
    } cases[] = {
        {"PrintScreen", "Capture region\tPrintScreen"},
        {"  PrintScreen \t", "Capture region\tPrintScreen"},
        {"\xc2\xa0"
         "Ctrl+PrintScreen"
         "\xe3\x80\x80",
         "Capture region\tCtrl+PrintScreen"},
        {"", "Capture region"},
        {" \t ", "Capture region"},
        {std::nullopt, "Capture region"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotkey.value_or("(none)"));
        state::AppState state;
        state.locale = mv_core::locale::Locale::load("en");
        state.config.hotkeys.region = c.hotkey;
        EXPECT_EQ(menu_label(state, "tray.region", mv_core::hotkey::HotkeyAction::Region), c.label);
        // The same rule must reach the finished menu, not just the helper.
        EXPECT_EQ(menu_entries(state, false)[0].text, c.label);
    }
}

TEST(MenuAction, MapsEveryIdExactly) {
    using Kind = MenuAction::Kind;
    // Captures carry a mode and no page; the third field is used by the entries that open the main
    // window.
    const auto capture = [](Variant v) {
        return MenuAction{Kind::Capture, mv_core::capture_service::CaptureMode(v), {}};
    };
    // "window" starts the same Region mode as "region". "history" and "settings" open the main
    // window on a page, "general" for the latter, while "open" names none. The last rows show that
    // ids match exactly: "Exit" and "exit " give no action.
    const struct {
        const char* id;
        std::optional<MenuAction> action;
    } cases[] = {
        {"region", capture(Variant::Region)},
        {"window", capture(Variant::Region)},
        {"fullscreen", capture(Variant::Fullscreen)},
        {"all", capture(Variant::AllMonitors)},
        {"last", capture(Variant::LastRegion)},
        {"fixed", capture(Variant::FixedSize)},
        {"scroll", capture(Variant::Scrolling)},
        {"scroll-h", capture(Variant::ScrollingHorizontal)},
        {"text", capture(Variant::Text)},
        {"gif", capture(Variant::Gif)},
        {"delay", MenuAction{Kind::DelayedRegion, {}, {}}},
        {"gif-stop", MenuAction{Kind::StopGif, {}, {}}},
        {"steps", MenuAction{Kind::ToggleSteps, {}, {}}},
        {"history", MenuAction{Kind::ShowMain, {}, "history"}},
        {"close-pins", MenuAction{Kind::ClosePins, {}, {}}},
        {"release-pins", MenuAction{Kind::ReleasePins, {}, {}}},
        {"open", MenuAction{Kind::ShowMain, {}, std::nullopt}},
        {"settings", MenuAction{Kind::ShowMain, {}, "general"}},
        {"startup", MenuAction{Kind::ToggleStartup, {}, {}}},
        {"exit", MenuAction{Kind::Exit, {}, {}}},
        {"Exit", std::nullopt},
        {"exit ", std::nullopt},
        {"", std::nullopt},
        {"quit", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(menu_action(c.id), c.action);
    }
}

TEST(IconAction, OnlyALeftReleaseActsAndOnlyRegionCaptures) {
    using shell::ButtonState;
    using shell::MouseButton;
    using shell::TrayEventKind;
    const auto event = [](TrayEventKind kind, MouseButton button, ButtonState state) {
        shell::TrayEvent e;
        e.id = "mv-tray";
        e.kind = kind;
        e.button = button;
        e.state = state;
        return e;
    };
    // The setting is matched exactly: "region" captures, while "Region", "open" and an empty text
    // all show the main window. A press, another button, a double click or mere movement does
    // nothing, whatever the setting.
    const struct {
        shell::TrayEvent event;
        const char* tray_click;
        IconAction action;
    } cases[] = {
        {event(TrayEventKind::Click, MouseButton::Left, ButtonState::Up), "region",
         IconAction::CaptureRegion},
        {event(TrayEventKind::Click, MouseButton::Left, ButtonState::Up), "open",
         IconAction::ShowMain},
        {event(TrayEventKind::Click, MouseButton::Left, ButtonState::Up), "Region",
         IconAction::ShowMain},
        {event(TrayEventKind::Click, MouseButton::Left, ButtonState::Up), "", IconAction::ShowMain},
        {event(TrayEventKind::Click, MouseButton::Left, ButtonState::Down), "region",
         IconAction::None},
        {event(TrayEventKind::Click, MouseButton::Right, ButtonState::Up), "region",
         IconAction::None},
        {event(TrayEventKind::Click, MouseButton::Middle, ButtonState::Up), "open",
         IconAction::None},
        {event(TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up), "region",
         IconAction::None},
        {event(TrayEventKind::Enter, MouseButton::Left, ButtonState::Up), "open", IconAction::None},
        {event(TrayEventKind::Move, MouseButton::Left, ButtonState::Up), "open", IconAction::None},
        {event(TrayEventKind::Leave, MouseButton::Left, ButtonState::Up), "open", IconAction::None},
    };
    // Several rows differ in one field, so the index is what identifies a failing one.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(icon_action(cases[i].event, cases[i].tray_click), cases[i].action);
    }
}

}  // namespace
}  // namespace mirvane_lib::tray
