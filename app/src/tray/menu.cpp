/*
 * Describes the tray menu as data and translates what the user picks back into actions.
 * menu_entries and menu_action are tied together only by the id strings: an entry whose id
 * menu_action does not know yields no action, so a new entry needs a change in both. Labels that
 * show a hot key go through label_with_hotkey, for the whole menu as well as for the single label
 * of menu_label. icon_action stands apart and handles clicks on the icon itself.
 */
#include "app/src/tray/menu.h"

#include "mv-core/src/text/white_space.h"

namespace mirvane_lib::tray {

namespace {

using mv_core::hotkey::HotkeyAction;
using shell::Enabled;
using shell::MenuEntry;
using Variant = mv_core::capture_service::CaptureMode::Variant;

// The tab makes a Win32 menu show the hot key in its own column: "Region" with " Ctrl+1 " gives
// "Region\tCtrl+1". A hot key that is missing or only white space leaves the text without a tab.
std::string label_with_hotkey(std::string text, const std::optional<std::string>& hotkey) {
    if (!hotkey) return text;
    const std::string_view trimmed = mv_core::text::trim_unicode_space(*hotkey);
    if (trimmed.empty()) return text;
    text += '\t';
    text += trimmed;
    return text;
}

}  // namespace

// The text is looked up before config_lock is taken, and the hot key is copied out under it, so
// the label is joined with the lock already released.
std::string menu_label(const state::AppState& state, std::string_view key, HotkeyAction action) {
    std::string text = state.t(key);
    std::optional<std::string> hotkey;
    {
        std::shared_lock lock(state.config_lock);
        hotkey = state.config.hotkeys.texts()[mv_core::hotkey::hotkey_action_index(action)];
    }
    return label_with_hotkey(std::move(text), hotkey);
}

std::vector<MenuEntry> menu_entries(const state::AppState& state, bool startup_on) {
    // One snapshot supplies the hot keys, the last region and the delay, so the entries agree with
    // each other even when the settings change meanwhile.
    const mv_core::config::Config settings = state.config_snapshot();
    const mv_core::hotkey::HotkeyTexts hotkeys = settings.hotkeys.texts();
    // Held until the entries are built, because `locale` is a reference into the state; it also
    // keeps a menu from mixing two languages.
    std::shared_lock lock(state.locale_lock);
    const auto& locale = state.locale;
    const auto with = [&](std::string_view key, HotkeyAction action) {
        return label_with_hotkey(locale.t(key),
                                 hotkeys[mv_core::hotkey::hotkey_action_index(action)]);
    };
    // The "last" entry stays disabled until a region has been stored.
    const Enabled last = settings.state.last_region ? Enabled::Yes : Enabled::No;
    const std::string delay =
        locale.t_with("tray.delay", {{"n", std::to_string(settings.capture.delay_seconds)}});
    return {
        MenuEntry::item("region", with("tray.region", HotkeyAction::Region)),
        MenuEntry::item("window", locale.t("tray.window")),
        MenuEntry::item("fullscreen", with("tray.fullscreen", HotkeyAction::Fullscreen)),
        MenuEntry::item("all", with("tray.all", HotkeyAction::AllMonitors)),
        MenuEntry::item("last", with("tray.lastRegion", HotkeyAction::LastRegion), last),
        MenuEntry::item("delay", delay),
        MenuEntry::item("fixed", locale.t("tray.fixed")),
        MenuEntry::item("scroll", with("tray.scroll", HotkeyAction::Scrolling)),
        MenuEntry::item("scroll-h", locale.t("tray.scrollH")),
        MenuEntry::item("text", with("tray.text", HotkeyAction::Text)),
        MenuEntry::item("gif", with("tray.gif", HotkeyAction::Gif)),
        MenuEntry::item("gif-stop", locale.t("tray.gifStop")),
        MenuEntry::item("steps", with("tray.steps", HotkeyAction::Steps)),
        MenuEntry::separator(),
        MenuEntry::item("history", locale.t("tray.history")),
        MenuEntry::item("close-pins", locale.t("tray.closePins")),
        MenuEntry::item("release-pins", locale.t("tray.releasePins")),
        MenuEntry::separator(),
        MenuEntry::item("open", locale.t("tray.open")),
        MenuEntry::item("settings", locale.t("tray.settings")),
        MenuEntry::check("startup", locale.t("tray.startup"),
                         startup_on ? shell::Checked::Yes : shell::Checked::No),
        MenuEntry::separator(),
        MenuEntry::item("exit", locale.t("tray.exit")),
    };
}

// Ids are compared exactly, so "Region" or an empty id gives no action. The three helpers fill
// only what their kind uses and leave the rest at its default; since MenuAction's equality
// compares kind, mode and route, two actions of the same plain kind compare equal.
std::optional<MenuAction> menu_action(std::string_view id) {
    using Kind = MenuAction::Kind;
    const auto capture = [](Variant variant) {
        return MenuAction{Kind::Capture, mv_core::capture_service::CaptureMode(variant),
                          std::nullopt};
    };
    const auto plain = [](Kind kind) { return MenuAction{kind, {}, std::nullopt}; };
    const auto show = [](std::optional<std::string> route) {
        return MenuAction{Kind::ShowMain, {}, std::move(route)};
    };
    // "window" opens the region overlay too: the window is picked there.
    if (id == "region" || id == "window") return capture(Variant::Region);
    if (id == "fullscreen") return capture(Variant::Fullscreen);
    if (id == "all") return capture(Variant::AllMonitors);
    if (id == "last") return capture(Variant::LastRegion);
    if (id == "fixed") return capture(Variant::FixedSize);
    if (id == "scroll") return capture(Variant::Scrolling);
    if (id == "scroll-h") return capture(Variant::ScrollingHorizontal);
    if (id == "text") return capture(Variant::Text);
    if (id == "gif") return capture(Variant::Gif);
    if (id == "delay") return plain(Kind::DelayedRegion);
    if (id == "steps") return plain(Kind::ToggleSteps);
    if (id == "gif-stop") return plain(Kind::StopGif);
    if (id == "close-pins") return plain(Kind::ClosePins);
    if (id == "release-pins") return plain(Kind::ReleasePins);
    if (id == "history") return show("history");
    // "settings" names the route "general", while "open" passes none and so leaves the view to the
    // default.
    if (id == "settings") return show("general");
    if (id == "open") return show(std::nullopt);
    if (id == "startup") return plain(Kind::ToggleStartup);
    if (id == "exit") return plain(Kind::Exit);
    return std::nullopt;
}

// A click reports a press and a release; answering only the release gives one action per click.
// For `tray_click`, anything other than "region", an empty text included, shows the main window.
IconAction icon_action(const shell::TrayEvent& event, std::string_view tray_click) {
    if (event.kind != shell::TrayEventKind::Click || event.button != shell::MouseButton::Left ||
        event.state != shell::ButtonState::Up) {
        return IconAction::None;
    }
    return tray_click == "region" ? IconAction::CaptureRegion : IconAction::ShowMain;
}

}  // namespace mirvane_lib::tray
