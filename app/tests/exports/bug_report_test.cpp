/*
 * Drives the bug report through its registered command and checks which screenshots reach text
 * recognition and that failures leave no archive. The fixture's recogniser records each id it is
 * asked for and answers with a text made from that id. Every call registers the commands anew, so
 * a test changes system_ first and calls afterwards. The answer is either the written path or an
 * error key.
 */
#include "app/src/exports/bug_report.h"

#include <gtest/gtest.h>

#include "app/src/exports/export_commands.h"
#include "app/tests/exports/export_library.h"

namespace mirvane_lib::exports {
namespace {

using mv_core::json::Tree;

class BugReport : public testing::ExportLibrary {
protected:
    void SetUp() override {
        // This override hides the base version, which sets the library folder and the claim
        // functions, so it has to be called here.
        ExportLibrary::SetUp();
        system_.recognise_text = [this](std::int64_t id) {
            asked_.push_back(id);
            return std::optional<std::string>("Error: E" + std::to_string(1000 + id));
        };
    }

    shell::host::CommandAnswer call(Tree args) {
        commands::Services services;
        add_export_commands(services, state_, system_);
        shell::host::CommandCall command;
        command.name = "history_bug_report";
        command.args = std::move(args);
        return services.commands.at("history_bug_report").body(command);
    }

    void store_text(std::int64_t id, std::string_view text) {
        EXPECT_TRUE(state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            return store.set_ocr_text(id, text);
        }));
    }

    // Twelve captures, ids in creation order.
    std::vector<std::int64_t> add_twelve() {
        std::vector<std::int64_t> ids;
        // The creation times rise from 1000 to 1011, so an index into the result is also the rank
        // by age.
        for (int i = 0; i < 12; ++i) ids.push_back(add(testing::made_at(1000 + i)));
        return ids;
    }

    // Ids passed to the recogniser, in the order of the calls.
    std::vector<std::int64_t> asked_;
};

TEST_F(BugReport, RecognisesTextForTheFirstTenScreenshotsWithoutAStoredOne) {
    const std::vector<std::int64_t> ids = add_twelve();
    // Asked newest first: the report, and so the recognition, goes oldest first.
    const std::vector<std::int64_t> reversed(ids.rbegin(), ids.rend());
    auto written = call(Tree{{"ids", reversed}, {"path", page_path("bug")}});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->get<std::string>(), page_path("bug.zip"));
    // Sorting by age comes before the limit of ten: the ten oldest are asked, although the request
    // named the two youngest first.
    EXPECT_EQ(asked_, std::vector<std::int64_t>(ids.begin(), ids.begin() + 10));
}

TEST_F(BugReport, StoredTextsSpareTheRecogniser) {
    const std::vector<std::int64_t> ids = add_twelve();
    // Blanks count as a stored text too: the screenshot at index 3 is not recognised again.
    for (int i = 0; i < 10; ++i) store_text(ids[i], i == 3 ? "  " : "stored");
    store_text(ids[0], "");  // an empty stored text is still a stored one
    auto written = call(Tree{{"ids", ids}, {"path", page_path("bug.zip")}});
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(asked_.empty()) << "screenshots 11 and 12 are past the first ten";
}

TEST_F(BugReport, FailuresWriteNoArchive) {
    const std::vector<std::int64_t> ids = add_twelve();
    const struct {
        const char* label;
        // Damage is not undone between cases, so the one that removes an image comes last.
        std::function<void()> damage;
        Tree ids;
        const char* error;
    } cases[] = {
        {"no ids", [] {}, Tree::array(), "error.unknown"},
        {"an id without a row", [] {}, Tree{ids[0], ids[11] + 5}, "error.unknown"},
        {"a removed image", [&] { std::filesystem::remove(stored_file(ids[2])); },
         Tree{ids[1], ids[2]}, "error.history"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.damage();
        auto answer = call(Tree{{"ids", c.ids}, {"path", page_path("bug.zip")}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
        EXPECT_FALSE(std::filesystem::exists(local("bug.zip")));
    }
    // The cases above may have used the recogniser. Clearing the record lets the final check show
    // that a refused path stops the command before any recognition.
    asked_.clear();
    system_.claim_file = [](std::string_view) { return std::optional<std::string>{}; };
    auto ungranted = call(Tree{{"ids", {ids[0]}}, {"path", page_path("bug.zip")}});
    ASSERT_FALSE(ungranted);
    EXPECT_EQ(ungranted.error(), "error.save");
    EXPECT_TRUE(asked_.empty());
}

TEST_F(BugReport, RunningOutOfMemoryAnswersTooLarge) {
    const std::int64_t id = add(testing::made_at(1000));
    system_.recognise_text = [](std::int64_t) -> std::optional<std::string> {
        // The exception starts deep inside the export, and the command has to turn it into an
        // error answer instead of letting it escape.
        throw std::bad_alloc();
    };
    auto answer = call(Tree{{"ids", {id}}, {"path", page_path("bug.zip")}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "error.tooLarge");
    EXPECT_FALSE(std::filesystem::exists(local("bug.zip")));
}

}  // namespace
}  // namespace mirvane_lib::exports
