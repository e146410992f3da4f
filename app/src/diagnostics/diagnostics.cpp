/*
 * Builds the diagnostics text in two steps: the facts are first copied out of the services, then
 * turned into lines. The formatting step reads nothing but those facts, so the same facts give the
 * same text and no service is called while it runs. Hot keys and the last capture add lines only
 * when there is something to report, while the other lines are present in each report.
 */
#include "app/src/diagnostics/diagnostics.h"

#include <cstdio>

#include "app/src/bootstrap/bootstrap.h"
#include "mv-core/src/hotkey/action.h"
#include "mv-core/src/hotkey/status.h"

namespace mirvane_lib::diagnostics {
namespace {

// Rounds to one decimal, so 16.66 becomes "16.7". A text too long for the buffer is cut, not
// written past its end.
std::string one_decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// 96 DPI is 100 %, rounded to the nearest percent.
std::uint64_t scale_percent(std::uint32_t dpi) { return (std::uint64_t{dpi} * 100 + 48) / 96; }

}  // namespace

DiagnosticsFacts gather_facts(const commands::Services& services) {
    DiagnosticsFacts facts;
    facts.os_version = services.os_version();
    facts.monitors = services.monitors();
    facts.virtual_screen = services.virtual_screen();
    facts.snipping_key = services.snipping_key();
    facts.hotkeys = services.hotkey_reports();
    facts.last_capture = services.last_capture_summary();
    return facts;
}

std::string diagnostics_text(const DiagnosticsFacts& facts) {
    using std::to_string;
    std::string out;
    out += std::string("Mirvane ") + bootstrap::kVersion + "\n";
    out += "Windows " + facts.os_version + "\n";
    out += "Monitors: " + to_string(facts.monitors.size()) + "\n";
    // Monitors are numbered from 1 in the order the service gave them. A primary 1920x1080 monitor
    // at the origin with 144 DPI gives "  #1 1920x1080 at (0,0) 150% primary", as (14400 + 48) /
    // 96 is 150 in whole numbers.
    for (std::size_t i = 0; i < facts.monitors.size(); ++i) {
        const auto& monitor = facts.monitors[i];
        out += "  #" + to_string(i + 1) + " " + to_string(monitor.rect.w) + "x" +
               to_string(monitor.rect.h) + " at (" + to_string(monitor.rect.x) + "," +
               to_string(monitor.rect.y) + ") " + to_string(scale_percent(monitor.dpi)) + "%" +
               (monitor.primary ? " primary" : "") + "\n";
    }
    const mv_core::Rect& desktop = facts.virtual_screen;
    out += "Virtual desktop: " + to_string(desktop.w) + "x" + to_string(desktop.h) + " at (" +
           to_string(desktop.x) + "," + to_string(desktop.y) + ")\n";
    out += "Snipping Tool PrintScreen setting: ";
    // Three outcomes stay apart: on, off, and no value at all. The first test asks whether a value
    // exists, and only then is the value itself read.
    if (facts.snipping_key) {
        out += *facts.snipping_key ? "Some(true)" : "Some(false)";
    } else {
        out += "None";
    }
    out += "\n";
    for (const auto& report : facts.hotkeys) {
        out += "Hotkey " + std::string(mv_core::hotkey::debug_text(report.action)) + ": " +
               mv_core::hotkey::debug_text(report.status) + "\n";
    }
    // Without a recent capture the line is left out, so zero timings are not mistaken for measured
    // ones.
    if (facts.last_capture) {
        const commands::CaptureSummary& last = *facts.last_capture;
        out += "Last capture: " + to_string(last.width) + "x" + to_string(last.height) + " grab " +
               one_decimal(last.grab_ms) + "ms overlay " + one_decimal(last.overlay_ms) +
               "ms to-overlay " + one_decimal(last.to_overlay_ms) + "ms encode " +
               one_decimal(last.encode_ms) + "ms\n";
    }
    return out;
}

}  // namespace mirvane_lib::diagnostics
