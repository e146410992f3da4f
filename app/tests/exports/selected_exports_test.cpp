/*
 * Runs the history copy, folder and PDF export commands against a library of small captures and
 * checks both the answers and what reaches the clipboard or disk. A test adds captures, may damage
 * a stored file or replace a hook in system_, then goes through call(), which registers the
 * commands and invokes one by name. The loader is also tested directly, since the ordering,
 * repeats and missing-row rules it shows return in the commands. Success carries a count or a
 * path, and failure carries an error key or an argument message. Hooks stay replaced until the
 * fixture is set up again.
 */
#include "app/src/exports/selected_exports.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>

#include "app/src/exports/export_commands.h"
#include "app/src/exports/loaded_items.h"
#include "app/tests/exports/export_library.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace mirvane_lib::exports {
namespace {

using mv_core::json::Tree;
using testing::CaptureFacts;

class SelectedExports : public testing::ExportLibrary {
protected:
    // Runs a registered command as a page would call it.
    shell::host::CommandAnswer call(const std::string& name, Tree args) {
        // Registration is repeated for each call, so a hook in system_ that a test replaced
        // between two calls is in place for the next one.
        commands::Services services;
        add_export_commands(services, state_, system_);
        shell::host::CommandCall command;
        command.name = name;
        command.args = std::move(args);
        return services.commands.at(name).body(command);
    }

    // Three captures stored newest first: the export order is c, b, a's
    // reverse; b and c share a time, so the lower id (c) comes first.
    void add_three() {
        // The first number decides the export order: 1000, 2000, 3000 gives oldest_, tied_high_,
        // newest_, the opposite of the order they are added in. The middle and oldest captures
        // share the same time text, so a test can tell the number from the text.
        newest_ = add({3000, "2024-03-05 14:07:11", "Chrome.exe", "Newest", 6, 2});
        tied_high_ = add({2000, "2024-03-05 14:07:09", "Chrome.exe", "Tied", 5, 2});
        oldest_ = add({1000, "2024-03-05 14:07:09", "", "Oldest", 4, 2});
        tied_low_ = tied_high_;
    }

    // Row ids, 0 until add_three() has run.
    std::int64_t newest_ = 0, tied_high_ = 0, tied_low_ = 0, oldest_ = 0;
};

TEST_F(SelectedExports, LoadingTakesOneToFiveHundredIdsAndOrdersThemOldestFirst) {
    // 0 and 501 lie just outside the accepted range; 500 is accepted further down. This runs
    // before any capture is added, so the check on state_.history shows that the count is refused
    // before the library is opened.
    for (std::size_t count : {std::size_t{0}, std::size_t{501}}) {
        SCOPED_TRACE(count);
        const std::vector<std::int64_t> ids(count, 1);
        auto loaded = load_history_items(state_, ids);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), "error.unknown");
        EXPECT_FALSE(state_.history.has_value()) << "the library was not opened";
    }
    const std::int64_t late = add({5000, "2024-03-05 14:07:20", "a.exe", "", 4, 2});
    const std::int64_t tie_first = add({1000, "2024-03-05 14:07:00", "a.exe", "", 4, 2});
    const std::int64_t tie_second = add({1000, "2024-03-05 14:07:00", "a.exe", "", 4, 2});
    // Neither the request order nor the order of adding matches the expected result. Only sorting
    // by time, then by id, gives tie_first, tie_second, late, late. The repeated id stays as two
    // items.
    const std::vector<std::int64_t> ids = {late, tie_second, tie_first, late};
    auto loaded = load_history_items(state_, ids);
    ASSERT_TRUE(loaded) << loaded.error();
    std::vector<std::int64_t> order;
    for (const LoadedItem& item : *loaded) order.push_back(item.item.id);
    EXPECT_EQ(order, (std::vector<std::int64_t>{tie_first, tie_second, late, late}));
    EXPECT_EQ((*loaded)[0].file, stored_file(tie_first));

    EXPECT_TRUE(load_history_items(state_, std::vector<std::int64_t>(500, late)));
    // One id without a row fails the whole load; the row that does exist is not returned alone.
    auto missing = load_history_items(state_, std::vector<std::int64_t>{late, late + 100});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "error.unknown");
}

TEST_F(SelectedExports, CopyPutsTheStoredFilesOldestFirstAndCountsRepeats) {
    add_three();
    std::vector<std::string> placed;
    // The span only refers to the caller's strings, so the fake clipboard copies them for the
    // checks that follow the call.
    system_.put_files = [&](std::span<const std::string> files) -> mv_core::Status<> {
        placed.assign(files.begin(), files.end());
        return {};
    };
    auto copied =
        call("history_copy_files", Tree{{"ids", {newest_, oldest_, tied_high_, oldest_}}});
    ASSERT_TRUE(copied) << copied.error();
    // The answer counts files handed over, not distinct captures: three captures with one asked
    // for twice make 4.
    EXPECT_EQ(copied->get<std::uint64_t>(), 4u);
    const std::vector<std::string> expected = {
        stored_file(oldest_).string(), stored_file(oldest_).string(),
        stored_file(tied_high_).string(), stored_file(newest_).string()};
    EXPECT_EQ(placed, expected);

    // One id without a row: nothing reaches the clipboard.
    placed.clear();
    auto missing = call("history_copy_files", Tree{{"ids", {newest_, newest_ + 50, oldest_}}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "error.unknown");
    EXPECT_TRUE(placed.empty());

    // The hook's detailed text does not reach the page; the command answers with the key for
    // clipboard errors.
    system_.put_files = [](std::span<const std::string>) -> mv_core::Status<> {
        return mv_core::Error::clipboard("OpenClipboard failed (5)");
    };
    auto refused = call("history_copy_files", Tree{{"ids", {newest_}}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "error.clipboard");
}

TEST_F(SelectedExports, FolderExportNamesCopiesByApplicationAndTime) {
    add_three();
    // At 2500 this sorts after tied_high_ (2000), yet both have the time text 14:07:09 and the
    // same application, so their file names collide.
    const std::int64_t same_second = add({2500, "2024-03-05 14:07:09", "Chrome.exe", "", 4, 2});
    const std::string dir = page_path("new/exports");  // does not exist yet
    auto written =
        call("history_export_folder",
             Tree{{"ids", {newest_, same_second, tied_high_, oldest_, oldest_}}, {"dir", dir}});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->get<std::uint64_t>(), 5u);
    // Names are built from the application without .exe and the time text. On a collision the
    // later copy in export order gets the number: tied_high_ takes Chrome_20240305_140709.png and
    // same_second takes the _1 name. A repeated id collides with itself in the same way.
    const struct {
        const char* name;
        std::int64_t id;
    } files[] = {{"Mirvane_20240305_140709.png", oldest_},
                 {"Mirvane_20240305_140709_1.png", oldest_},
                 {"Chrome_20240305_140709.png", tied_high_},
                 {"Chrome_20240305_140709_1.png", same_second},
                 {"Chrome_20240305_140711.png", newest_}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(read_all(local("new/exports") / f.name), read_all(stored_file(f.id)))
            << "copied unchanged";
    }
    // A default-made directory_iterator is the end, so this counts the folder's entries. Exactly
    // five means that no temporary file was left beside the copies.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local("new/exports")), {}), 5);
}

TEST_F(SelectedExports, FolderExportRefusesAndStopsCleanly) {
    add_three();
    // The first three are not absolute on Windows: a plain relative name, one relative to the
    // current folder of drive C, and one relative to the current drive.
    const struct {
        const char* dir;
        const char* error;
    } refused[] = {{"exports", "error.save"},
                   {"C:exports", "error.save"},
                   {"\\exports", "error.save"},
                   {"", "error.save"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.dir);
        auto answer = call("history_export_folder", Tree{{"ids", {oldest_}}, {"dir", c.dir}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    // A folder no dialog handed out.
    system_.claim_folder = [](std::string_view) { return std::optional<std::string>{}; };
    auto ungranted =
        call("history_export_folder", Tree{{"ids", {oldest_}}, {"dir", page_path("out")}});
    ASSERT_FALSE(ungranted);
    EXPECT_EQ(ungranted.error(), "error.save");
    // The refusal comes before the folder is created.
    EXPECT_FALSE(std::filesystem::exists(local("out")));

    // The newest capture's file is gone: the older ones stay written.
    TearDown();
    // The refusing claim_folder hook is still set at this point. Without a fresh SetUp the next
    // export would answer error.save and never reach the missing file.
    SetUp();
    add_three();
    // The row stays and only its file goes, so loading the items succeeds and the copy fails. That
    // is why the answer is error.history and not the error.unknown of a missing row. The newest is
    // copied last, after the oldest has been written, and that copy is not taken back.
    std::filesystem::remove(stored_file(newest_));
    auto broken =
        call("history_export_folder", Tree{{"ids", {newest_, oldest_}}, {"dir", page_path("out")}});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "error.history");
    EXPECT_EQ(read_all(local("out/Mirvane_20240305_140709.png")), read_all(stored_file(oldest_)));

    // A number in text form is not converted; the ids must be JSON numbers. The message names both
    // the argument and the command.
    auto wrong = call("history_export_folder", Tree{{"ids", {"1"}}, {"dir", page_path("out")}});
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().find("invalid args `ids` for command `history_export_folder`"),
              std::string::npos)
        << wrong.error();
}

// The page sizes of a PDF in page order, and its title as written.
struct PdfFacts {
    std::vector<std::string> media_boxes;
    // Stays empty when no title is found.
    std::string title_hex;
};

// Searches the raw bytes of the file, so it depends on these entries being written uncompressed
// and with exactly this spacing. "/MediaBox [0 0 3.00 1.50]" becomes "3.00x1.50", and matches are
// collected in file order.
PdfFacts pdf_facts(const std::string& document) {
    PdfFacts facts;
    const std::regex box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    for (auto it = std::sregex_iterator(document.begin(), document.end(), box);
         it != std::sregex_iterator(); ++it) {
        facts.media_boxes.push_back((*it)[1].str() + "x" + (*it)[2].str());
    }
    std::smatch title;
    // Takes the first title only, and only if its hex digits are in capitals.
    if (std::regex_search(document, title, std::regex(R"(/Title <([0-9A-F]+)>)"))) {
        facts.title_hex = title[1].str();
    }
    return facts;
}

TEST_F(SelectedExports, PdfHasAPagePerCaptureOldestFirst) {
    add_three();
    auto written = call("history_export_pdf", Tree{{"ids", {newest_, tied_high_, oldest_, oldest_}},
                                                   {"path", page_path("report")}});
    ASSERT_TRUE(written) << written.error();
    // A path without the extension gets .pdf appended, and the answer is the path really written,
    // so the page can learn the final name.
    EXPECT_EQ(written->get<std::string>(), page_path("report.pdf"));
    const PdfFacts facts = pdf_facts(read_all(local("report.pdf")));
    // Widths 4, 4, 5, 6 pixels at 0.75 point each.
    EXPECT_EQ(facts.media_boxes,
              (std::vector<std::string>{"3.00x1.50", "3.00x1.50", "3.75x1.50", "4.50x1.50"}));
    EXPECT_EQ(facts.title_hex, mv_core::pdf::title_hex("report"));

    // The name exists now: the next one is numbered and titled so.
    auto numbered =
        call("history_export_pdf", Tree{{"ids", {oldest_}}, {"path", page_path("report")}});
    ASSERT_TRUE(numbered) << numbered.error();
    EXPECT_EQ(numbered->get<std::string>(), page_path("report_1.pdf"));
    EXPECT_EQ(pdf_facts(read_all(local("report_1.pdf"))).title_hex,
              mv_core::pdf::title_hex("report_1"));

    // A name that ends in .PDF replaces the file there.
    std::ofstream(local("Old.PDF")) << "old";
    auto replaced =
        call("history_export_pdf", Tree{{"ids", {oldest_}}, {"path", page_path("Old.PDF")}});
    ASSERT_TRUE(replaced) << replaced.error();
    // The file now starts with the PDF header where the text "old" stood.
    EXPECT_EQ(read_all(local("Old.PDF")).substr(0, 5), "%PDF-");
}

TEST_F(SelectedExports, PdfFailuresWriteNothing) {
    add_three();
    // Damage from one case remains for the next, so the order matters: the last case leaves out
    // tied_high_, whose file the second one removed. In each case the bad item sorts after
    // oldest_, so a good page comes first and still no file may appear.
    const struct {
        const char* label;
        std::function<void()> damage;
        Tree ids;
        const char* error;
    } cases[] = {
        {"no row", [] {}, Tree{oldest_, oldest_ + 77}, "error.unknown"},
        {"file gone", [&] { std::filesystem::remove(stored_file(tied_high_)); },
         Tree{oldest_, tied_high_}, "error.history"},
        {"not a png", [&] { std::ofstream(stored_file(newest_), std::ios::binary) << "junk"; },
         Tree{newest_, oldest_}, "error.invalidImage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.damage();
        auto answer =
            call("history_export_pdf", Tree{{"ids", c.ids}, {"path", page_path("r.pdf")}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
        EXPECT_FALSE(std::filesystem::exists(local("r.pdf")));
    }
    system_.claim_file = [](std::string_view) { return std::optional<std::string>{}; };
    auto ungranted =
        call("history_export_pdf", Tree{{"ids", {oldest_}}, {"path", page_path("r.pdf")}});
    ASSERT_FALSE(ungranted);
    EXPECT_EQ(ungranted.error(), "error.save");
}

TEST_F(SelectedExports, RunningOutOfMemoryAnswersTooLargeAndTheNextCallWorks) {
    add_three();
    // An exception thrown inside the hook must come back as an ordinary answer and not escape from
    // the command's body.
    system_.put_files = [](std::span<const std::string>) -> mv_core::Status<> {
        throw std::bad_alloc();
    };
    auto failed = call("history_copy_files", Tree{{"ids", {oldest_}}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "error.tooLarge");
    // Uses the same state_ and system_ as the failed call, to show that the exception left them
    // usable.
    auto pdf = call("history_export_pdf", Tree{{"ids", {oldest_}}, {"path", page_path("ok.pdf")}});
    EXPECT_TRUE(pdf) << pdf.error();
}

}  // namespace
}  // namespace mirvane_lib::exports
