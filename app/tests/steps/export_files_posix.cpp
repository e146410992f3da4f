// The exported files as the usual tools read them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "app/tests/steps/export_fixture.h"

namespace mirvane_lib::steps {
namespace {

using testing::ExportFixture;
namespace fs = std::filesystem;

// Collects what the command prints to standard output. If the pipe cannot be opened the result is
// empty, so the searches below fail with a message instead of crashing.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    // A read takes at most 511 characters plus the terminator; a longer line arrives in pieces
    // that the append joins again.
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
    return out;
}

TEST(StepsExport, ArchivesHoldTheirDocumentAndEveryImage) {
    const struct {
        const char* format;
        const char* document;
    } cases[] = {{"html", "index.html"}, {"md", "steps.md"}, {"images", "steps.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ExportFixture f;
        f.record_guide();
        // The path has no extension: the fixture's complete_path adds the one the export asks for,
        // so "guide" becomes "guide.zip" for these three formats.
        auto answer = f.export_as(c.format, f.folder / "guide");
        ASSERT_TRUE(answer) << answer.error();
        const fs::path written = f.folder / "guide.zip";
        EXPECT_EQ(answer->get<std::string>(), written.string());
        const std::string listing = run("unzip -l '" + written.string() + "'");
        for (const std::string& name :
             {std::string(c.document), std::string("images/step-01.png"),
              std::string("images/step-02.png"), std::string("images/step-03.png")}) {
            EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
        }
        EXPECT_EQ(f.files_in_folder(), 1u);  // no temporary file left
    }
}

TEST(StepsExport, PdfHasAPagePerStepAndTheGuideTitle) {
    ExportFixture f;
    f.record_guide();
    const std::vector<std::uint8_t> before = f.state->steps->steps[0].png;
    // The extension check ignores case, so "Guide.PDF" is kept as typed and does not become
    // "Guide.PDF.pdf".
    auto answer = f.export_as("pdf", f.folder / "Guide.PDF");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->get<std::string>(), (f.folder / "Guide.PDF").string());
    const std::string info = run("pdfinfo '" + (f.folder / "Guide.PDF").string() + "'");
    // pdfinfo pads its labels into a column, so the spaces belong to the match. The 3 pages are
    // the three steps of record_guide.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Saving a file"), std::string::npos) << info;
    // The session's screenshots stay unmarked.
    EXPECT_EQ(f.state->steps->steps[0].png, before);
}

}  // namespace
}  // namespace mirvane_lib::steps
