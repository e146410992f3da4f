/*
 * Exports collections through the registered command and checks the order and title of the PDF,
 * the error keys of refused requests and that no file is left behind. The helpers first build a
 * collection over stored captures; call then registers the commands anew and runs one with JSON
 * arguments. Its answer holds the written path or an error key. Target files are granted by the
 * base fixture until a test replaces claim_file.
 */
#include "app/src/exports/collection_export.h"

#include <gtest/gtest.h>

#include "app/src/exports/export_commands.h"
#include "app/tests/exports/export_library.h"
#include "mv-core/src/pdf/pdf_writer.h"

namespace mirvane_lib::exports {
namespace {

using mv_core::json::Tree;

class CollectionExport : public testing::ExportLibrary {
protected:
    shell::host::CommandAnswer call(Tree args) {
        commands::Services services;
        add_export_commands(services, state_, system_);
        shell::host::CommandCall command;
        command.name = "collection_export";
        command.args = std::move(args);
        return services.commands.at("collection_export").body(command);
    }

    // Creating and filling are two history calls, each with its own check. An empty list skips the
    // second, which leaves a collection without members.
    std::int64_t collection(const std::string& name, std::vector<std::int64_t> members) {
        auto made = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            return store.create_collection(name, 1);
        });
        EXPECT_TRUE(made);
        if (!members.empty()) {
            auto added = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
                return store.add_to_collection(*made, members, 2);
            });
            EXPECT_TRUE(added);
        }
        return *made;
    }

    void set_text(std::int64_t id, std::string_view text) {
        auto set = state::with_history(state_, [&](mv_history::store::HistoryStore& store) {
            return store.set_ocr_text(id, text);
        });
        EXPECT_TRUE(set);
    }
};

TEST_F(CollectionExport, PdfPagesFollowTheCollectionOrderAndCarryItsName) {
    const std::int64_t first = add({1000, "2024-03-05 14:07:01", "", "", 4, 2});
    const std::int64_t second = add({2000, "2024-03-05 14:07:02", "", "", 5, 2});
    const std::int64_t third = add({3000, "2024-03-05 14:07:03", "", "", 6, 2});
    // Positions 1, 2, 3 go to the second, third and first capture.
    const std::int64_t trip = collection("Trip", {second, third, first});
    std::ofstream(local("Holiday.pdf")) << "an older file";
    auto written = call(Tree{{"id", trip}, {"format", "pdf"}, {"path", page_path("Holiday.pdf")}});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->get<std::string>(), page_path("Holiday.pdf"));
    const std::string document = read_all(local("Holiday.pdf"));
    // The width tells the pages apart. At 96 pixels and 72 points to the inch a pixel is 0.75
    // points, so 5 pixels become 3.75, 6 become 4.50 and 4 become 3.00, each 2 pixels or 1.50
    // points high.
    const std::size_t five = document.find("/MediaBox [0 0 3.75 1.50]");
    const std::size_t six = document.find("/MediaBox [0 0 4.50 1.50]");
    const std::size_t four = document.find("/MediaBox [0 0 3.00 1.50]");
    // A missing page gives npos, the largest value. Once this one is known to be present, the two
    // comparisons below can hold only if the others were found as well.
    ASSERT_NE(four, std::string::npos);
    EXPECT_LT(five, six);
    EXPECT_LT(six, four);
    // The title is stored in hexadecimal, so the search goes through the writer's own encoding.
    // Collection and file have different names to show which of them was used.
    EXPECT_NE(document.find("/Title <" + mv_core::pdf::title_hex("Trip") + ">"), std::string::npos)
        << "titled by the collection, not the file";
}

TEST_F(CollectionExport, RefusalsAndEmptyCollectionsWriteNothing) {
    const std::int64_t one = add(testing::made_at(1000));
    const std::int64_t full = collection("Full", {one});
    const std::int64_t empty = collection("Nothing yet", {});
    const struct {
        const char* label;
        // The sum of both ids plus 10 is larger than either, so it matches no collection made
        // here.
        std::int64_t id;
        const char* format;
        const char* error;
    } cases[] = {{"format in capitals", full, "PDF", "error.unknown"},
                 {"unknown format", full, "docx", "error.unknown"},
                 {"no such collection", full + empty + 10, "md", "error.unknown"},
                 {"no members", empty, "html", "collections.empty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto answer = call(Tree{{"id", c.id}, {"format", c.format}, {"path", page_path("out")}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    // Counts what lies in the test's folder after all the refusals, which also catches files under
    // unexpected names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1)
        << "only the library";

    // Only the image goes; the row and the membership stay. The collection is therefore not empty,
    // and the failure comes from reading the capture.
    std::filesystem::remove(stored_file(one));
    auto gone = call(Tree{{"id", full}, {"format", "md"}, {"path", page_path("Trip_markdown")}});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "error.history");
    EXPECT_FALSE(std::filesystem::exists(local("Trip_markdown.zip")));

    // The image is still missing here, yet the answer is error.save and not error.history: the
    // claim on the target is settled before the captures are read.
    system_.claim_file = [](std::string_view) { return std::optional<std::string>{}; };
    auto ungranted = call(Tree{{"id", full}, {"format", "pdf"}, {"path", page_path("x.pdf")}});
    ASSERT_FALSE(ungranted);
    EXPECT_EQ(ungranted.error(), "error.save");
}

}  // namespace
}  // namespace mirvane_lib::exports
