/*
 * Turns the words of a command line into the one thing a start does. The words are first reduced
 * to a mode and two flags; a shared helper then reduces those to an action, with a mode outranking
 * both flags. First and later starts differ only in the boolean that says whether the tray flag
 * may hold the window back. No state is kept and no error reported: a word that fits nothing
 * changes nothing.
 */
#include "app/src/app/cli.h"

#include <utility>

#include "mv-core/src/text/ascii.h"

namespace mirvane_lib::app {

std::optional<mv_core::capture_service::CaptureMode> parse_capture_mode(std::string_view name) {
    using Variant = mv_core::capture_service::CaptureMode::Variant;
    const std::string lower = mv_core::text::to_lower_ascii(name);
    static const std::pair<std::string_view, Variant> kNames[] = {
        {"region", Variant::Region},
        {"window", Variant::ActiveWindow},
        {"active-window", Variant::ActiveWindow},
        {"screen", Variant::Fullscreen},
        {"fullscreen", Variant::Fullscreen},
        {"monitor", Variant::Fullscreen},
        {"all", Variant::AllMonitors},
        {"all-monitors", Variant::AllMonitors},
        {"last", Variant::LastRegion},
        {"last-region", Variant::LastRegion},
        {"scroll", Variant::Scrolling},
        {"scrolling", Variant::Scrolling},
        {"scroll-h", Variant::ScrollingHorizontal},
        {"scrolling-horizontal", Variant::ScrollingHorizontal},
        {"text", Variant::Text},
        {"ocr", Variant::Text},
        {"gif", Variant::Gif},
    };
    for (const auto& [known, variant] : kNames) {
        if (lower == known) return mv_core::capture_service::CaptureMode(variant);
    }
    return std::nullopt;
}

CliArgs parse_cli_args(const std::vector<std::string>& args) {
    constexpr std::string_view kCaptureEquals = "--capture=";
    CliArgs parsed;
    // Begins at 1 to skip the program path; an empty list never enters the loop.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--tray" || arg == "--minimized") {
            parsed.tray = true;
        } else if (arg == "--settings") {
            parsed.settings = true;
        } else if (arg == "capture" || arg == "--capture") {
            // The next word is taken only when it names a mode; otherwise it
            // is read in its own right.
            if (i + 1 < args.size()) {
                // "capture gif" sets Gif and steps past "gif". In "capture --tray" the lookup
                // finds nothing, so the index stays, an earlier mode survives, and the next round
                // reads "--tray".
                if (auto mode = parse_capture_mode(args[i + 1])) {
                    parsed.mode = mode;
                    ++i;
                }
            }
        } else if (arg.starts_with(kCaptureEquals)) {
            // Assigned even when the name is unknown, so "--capture=gif --capture=x" ends without
            // a mode.
            parsed.mode = parse_capture_mode(std::string_view(arg).substr(kCaptureEquals.size()));
        }
    }
    return parsed;
}

namespace {

StartAction action_for(const CliArgs& args, bool tray_counts) {
    StartAction action;
    if (args.mode) {
        action.kind = StartAction::Kind::Capture;
        action.mode = *args.mode;
    } else if (!(tray_counts && args.tray)) {
        // "--tray --settings" on a first start skips this branch and stays Nothing without a
        // route; on a later start it shows "general".
        action.kind = StartAction::Kind::ShowMain;
        if (args.settings) action.route = "general";
    }
    return action;
}

}  // namespace

StartAction first_start_action(const CliArgs& args) { return action_for(args, true); }

StartAction second_start_action(const CliArgs& args) { return action_for(args, false); }

}  // namespace mirvane_lib::app
