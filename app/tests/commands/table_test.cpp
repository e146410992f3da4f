/*
 * Holds the command table against two handwritten lists of names, one for each thread. The walk
 * over the table checks that each entry is known, unique, on the right thread and found by its
 * name, and a second test checks that lookups accept no near match.
 */
#include "app/src/commands/table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace mirvane_lib::commands {
namespace {

// Splits at whitespace into a set, so a name written twice in a list counts once and makes the
// size checks fail.
std::set<std::string> words(const char* text) {
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string word; in >> word;) out.insert(word);
    return out;
}

// The pages' contract, written out independently of the table.
const char* const kMainThread =
    "capture capture_reveal preview_file_name onboarding open_external get_bootstrap gif_info "
    "diagnostics open_folder get_capture capture_delayed close_preview pins_close_all "
    "pins_release editor_open open_text_action gif_reveal gif_stop steps_start steps_discard "
    "steps_state steps_move steps_delete steps_set_text steps_set_title";
const char* const kTaskPool =
    "save_config reset_hotkeys suspend_hotkeys capture_copy capture_save capture_save_as "
    "capture_delete_file capture_pin copy_text editor_export history_list history_stats "
    "history_copy history_pin history_favorite history_tags history_delete history_reveal "
    "history_save_as history_clear history_bulk history_export_pdf history_export_folder "
    "history_copy_files history_bug_report history_edit_state history_set_edit "
    "privacy_clear_text collection_create collection_rename collection_delete collection_add "
    "collection_remove collections_of collection_export capture_to_collection ocr_capture "
    "ocr_history ocr_languages gif_copy gif_save_as gif_delete steps_stop steps_export";

TEST(CommandTable, HoldsEachOfTheSixtyNineNamesOnceOnItsThread) {
    const auto main = words(kMainThread);
    const auto pool = words(kTaskPool);
    // These two check the lists themselves before they are used as the measure: 25 + 44 = 69
    // names.
    ASSERT_EQ(main.size(), 25u);
    ASSERT_EQ(pool.size(), 44u);

    std::set<std::string> seen;
    for (const CommandEntry& entry : command_table()) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(seen.insert(std::string(entry.name)).second) << "listed twice";
        const bool on_main = main.count(std::string(entry.name)) == 1;
        EXPECT_TRUE(on_main || pool.count(std::string(entry.name)) == 1) << "not a command";
        EXPECT_EQ(entry.runs_on, on_main ? RunsOn::MainThread : RunsOn::TaskPool);
        // Compares addresses: the lookup must return the table's own entry, not an equal one
        // elsewhere.
        EXPECT_EQ(find_command(entry.name), &entry);
        EXPECT_EQ(runs_on_main(entry.name), on_main);
    }
    // Repeats were ruled out above, so the size of the set is the number of table entries.
    EXPECT_EQ(seen.size(), kCommandCount);
}

TEST(CommandTable, MatchesNamesExactly) {
    // Covers case, spaces and a newline at the ends, a bare prefix, an extra underscore and other
    // word separators.
    for (const char* name : {"Capture", "capture ", " capture", "CAPTURE", "capture\n", "",
                             "history", "history_list_", "get-bootstrap", "getBootstrap"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find_command(name), nullptr);
        EXPECT_FALSE(runs_on_main(name));
    }
    // A name with an embedded NUL is not the name before it.
    EXPECT_EQ(find_command(std::string_view("capture\0x", 9)), nullptr);
}

}  // namespace
}  // namespace mirvane_lib::commands
