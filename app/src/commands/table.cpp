/*
 * Lists the pages' commands with the thread each runs on, and answers questions about them from
 * that one constant list. A lookup walks the rows and compares whole names, and the thread test is
 * built on the lookup. Nothing here changes at run time, so the functions need no lock and may be
 * called from several threads at once.
 */
#include "app/src/commands/table.h"

#include <algorithm>
#include <array>

namespace mirvane_lib::commands {
namespace {

constexpr RunsOn kMain = RunsOn::MainThread;
constexpr RunsOn kPool = RunsOn::TaskPool;

// The array's size is fixed by kCommandCount, so the count must change along with the rows. One
// row too many fails to compile, but one too few leaves an entry with an empty name, which a
// lookup of "" would then find on the main thread.
constexpr std::array<CommandEntry, kCommandCount> kTable = {{
    // Small commands answered by the dispatcher itself.
    {"capture", kMain},
    {"capture_reveal", kMain},
    {"preview_file_name", kMain},
    {"onboarding", kMain},
    {"open_external", kMain},
    {"get_bootstrap", kMain},
    {"gif_info", kMain},
    {"diagnostics", kMain},
    {"open_folder", kMain},
    // Settings and hot keys.
    {"save_config", kPool},
    {"reset_hotkeys", kPool},
    {"suspend_hotkeys", kPool},
    // The preview card's capture commands.
    {"get_capture", kMain},
    {"capture_delayed", kMain},
    {"close_preview", kMain},
    {"pins_close_all", kMain},
    {"pins_release", kMain},
    {"capture_copy", kPool},
    {"capture_save", kPool},
    {"capture_save_as", kPool},
    {"capture_delete_file", kPool},
    {"capture_pin", kPool},
    {"copy_text", kPool},
    // The editor.
    {"editor_open", kMain},
    {"editor_export", kPool},
    // The history library.
    {"history_list", kPool},
    {"history_stats", kPool},
    {"history_copy", kPool},
    {"history_pin", kPool},
    {"history_favorite", kPool},
    {"history_tags", kPool},
    {"history_delete", kPool},
    {"history_reveal", kPool},
    {"history_save_as", kPool},
    {"history_clear", kPool},
    {"history_bulk", kPool},
    {"history_export_pdf", kPool},
    {"history_export_folder", kPool},
    {"history_copy_files", kPool},
    {"history_bug_report", kPool},
    {"history_edit_state", kPool},
    {"history_set_edit", kPool},
    {"privacy_clear_text", kPool},
    {"collection_create", kPool},
    {"collection_rename", kPool},
    {"collection_delete", kPool},
    {"collection_add", kPool},
    {"collection_remove", kPool},
    {"collections_of", kPool},
    {"collection_export", kPool},
    {"capture_to_collection", kPool},
    // Text recognition.
    {"open_text_action", kMain},
    {"ocr_capture", kPool},
    {"ocr_history", kPool},
    {"ocr_languages", kPool},
    // GIF recordings.
    {"gif_reveal", kMain},
    {"gif_stop", kMain},
    {"gif_copy", kPool},
    {"gif_save_as", kPool},
    {"gif_delete", kPool},
    // The step recorder.
    {"steps_start", kMain},
    {"steps_discard", kMain},
    {"steps_state", kMain},
    {"steps_move", kMain},
    {"steps_delete", kMain},
    {"steps_set_text", kMain},
    {"steps_set_title", kMain},
    {"steps_stop", kPool},
    {"steps_export", kPool},
}};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const CommandEntry> command_table() { return kTable; }

// The order of the rows does not matter to the search, so they can be grouped by feature. Were a
// name listed twice, the first row would win.
const CommandEntry* find_command(std::string_view name) {
    const auto it = std::find_if(kTable.begin(), kTable.end(),
                                 [name](const CommandEntry& entry) { return entry.name == name; });
    return it == kTable.end() ? nullptr : &*it;
}

// The null test comes first because an unknown name has no entry to read. For example, "gif_info"
// gives true, while "gif_copy" (a pool command) and "GIF_INFO" (no match) both give false.
bool runs_on_main(std::string_view name) {
    const CommandEntry* entry = find_command(name);
    return entry != nullptr && entry->runs_on == RunsOn::MainThread;
}

}  // namespace mirvane_lib::commands
