#include "app/src/image_routes/image_routes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mv-core/tests/temp_dir.h"

namespace mirvane_lib::image_routes {
namespace {

using Kind = ImageRoute::Kind;
using shell::host::ImageAnswer;

// The id has to be plain decimal digits, with one plus sign allowed in front and leading zeros
// ignored. Prefix and suffix are matched by exact case, and percent escapes are not decoded.
TEST(ImageRoute, ParsesIdsAndSuffixesExactly) {
    // The largest unsigned 64-bit value, 18446744073709551615, still parses; one more has to be
    // refused, not wrapped round to 0. A refused path also leaves the id at 0.
    const struct {
        const char* path;
        Kind kind;
        std::uint64_t id;
    } cases[] = {
        {"/capture/3.png", Kind::Capture, 3},
        {"/capture/+3.png", Kind::Capture, 3},
        {"/capture/0.png", Kind::Capture, 0},
        {"/capture/007.png", Kind::Capture, 7},
        {"/capture/18446744073709551615.png", Kind::Capture, 18446744073709551615ull},
        {"/capture/18446744073709551616.png", Kind::None, 0},
        {"/capture/99999999999999999999.png", Kind::None, 0},
        {"/capture/-3.png", Kind::None, 0},
        {"/capture/.png", Kind::None, 0},
        {"/capture/+.png", Kind::None, 0},
        {"/capture/-.png", Kind::None, 0},
        {"/capture/++3.png", Kind::None, 0},
        {"/capture/3.PNG", Kind::None, 0},
        {"/capture/3", Kind::None, 0},
        {"/capture/3.png/", Kind::None, 0},
        {"/capture/ 3.png", Kind::None, 0},
        {"/capture/%33.png", Kind::None, 0},
        {"/capture/3x.png", Kind::None, 0},
        {"/capture/", Kind::None, 0},
        {"/capture.png", Kind::None, 0},
        {"/Capture/3.png", Kind::None, 0},
        {"/capture/../3.png", Kind::None, 0},
        {"/gif/2.gif", Kind::Gif, 2},
        {"/gif/+2.gif", Kind::Gif, 2},
        {"/gif/2.png", Kind::None, 0},
        {"/gif/2.GIF", Kind::None, 0},
        {"/gif/", Kind::None, 0},
        {"/steps/7.png", Kind::Step, 7},
        {"/steps/7.gif", Kind::None, 0},
        {"/", Kind::None, 0},
        {"", Kind::None, 0},
        {"/other/1.png", Kind::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ImageRoute route = parse_image_route(c.path);
        EXPECT_EQ(route.kind, c.kind);
        EXPECT_EQ(route.id, c.id);
    }
}

// Row ids are signed here, unlike the ids of records in memory, so both ends of the 64-bit range
// parse and one step past either is refused.
TEST(ImageRoute, ReadsLibraryRowsWithSignedIds) {
    // The name is the one segment after the id, and what follows it is dropped: "thumb.png/x"
    // gives "thumb.png". Only that exact name selects the thumbnail; another name, even an empty
    // one, means the full picture, but the slash after the id is required. A ".." segment refuses
    // the path wherever it stands, while "..thumb.png" is an ordinary name.
    const struct {
        const char* path;
        Kind kind;
        std::int64_t id;
        const char* name;
    } cases[] = {
        {"/history/12/thumb.png", Kind::HistoryThumb, 12, "thumb.png"},
        {"/history/12/image.png", Kind::HistoryImage, 12, "image.png"},
        {"/history/12/other", Kind::HistoryImage, 12, "other"},
        {"/history/12/Thumb.png", Kind::HistoryImage, 12, "Thumb.png"},
        {"/history/12/thumb.png/x", Kind::HistoryThumb, 12, "thumb.png"},
        {"/history/12/", Kind::HistoryImage, 12, ""},
        {"/history/-5/thumb.png", Kind::HistoryThumb, -5, "thumb.png"},
        {"/history/+5/image.png", Kind::HistoryImage, 5, "image.png"},
        {"/history/9223372036854775807/image.png", Kind::HistoryImage, INT64_MAX, "image.png"},
        {"/history/-9223372036854775808/image.png", Kind::HistoryImage, INT64_MIN, "image.png"},
        {"/history/9223372036854775808/image.png", Kind::None, 0, ""},
        {"/history/-9223372036854775809/image.png", Kind::None, 0, ""},
        {"/history/12", Kind::None, 0, ""},
        {"/history/x/thumb.png", Kind::None, 0, ""},
        {"/history//thumb.png", Kind::None, 0, ""},
        {"/history/-/thumb.png", Kind::None, 0, ""},
        {"/history/../12/thumb.png", Kind::None, 0, ""},
        {"/history/12/../thumb.png", Kind::None, 0, ""},
        {"/history/12/..", Kind::None, 0, ""},
        {"/history/12/thumb.png/../..", Kind::None, 0, ""},
        {"/history/12/..thumb.png", Kind::HistoryImage, 12, "..thumb.png"},
        {"/history/", Kind::None, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ImageRoute route = parse_image_route(c.path);
        EXPECT_EQ(route.kind, c.kind);
        EXPECT_EQ(route.history_id, c.id);
        EXPECT_EQ(route.name, c.name);
    }
}

TEST(ImageRoute, KeepsLibraryFilesInsideTheLibrary) {
    // Absolute on every host ("/lib" has no drive on Windows).
    const std::filesystem::path lib = std::filesystem::temp_directory_path() / "lib";
    // The test creates none of these paths, so the answers have to come from the path text, not
    // from files on disk.
    const std::filesystem::path root = lib / "library";
    // Dots are resolved before comparing: "items/../items/a.png" stays inside, while "items/.."
    // comes back to the root, which is not inside itself. Whole path segments are compared, so
    // "library2" does not pass as a continuation of "library".
    const struct {
        std::filesystem::path file;
        bool inside;
    } cases[] = {
        {root / "items/2026-01/a.png", true},
        {root / "items/./a.png", true},
        {root / "items/../items/a.png", true},
        {root / "../library/items/a.png", true},
        {root / "../library2/items/a.png", false},
        {root / "items/../../secret.png", false},
        {root / "..", false},
        {root, false},
        {root / "", false},
        {root / ".", false},
        {root / "items/..", false},
        {root / "items/../", false},
        {root / "items/", true},
        {lib / "library-other/a.png", false},
        {lib / "librar/a.png", false},
        {std::filesystem::path("items/a.png"), false},
        {std::filesystem::path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(inside_folder(root, c.file), c.inside);
        // Joining an empty name adds a trailing separator to the root, which must not change the
        // answer.
        EXPECT_EQ(inside_folder(root / "", c.file), c.inside);
    }
    // An empty root contains nothing; treated as a prefix of no segments, it would match every
    // path.
    EXPECT_FALSE(inside_folder({}, root / "a.png"));
    // A relative root is refused even when the file's text lies under it, since its meaning would
    // depend on the current folder.
    EXPECT_FALSE(inside_folder("library", "library/a.png"));
}

// Compares the whole answer, so a refusal is also shown to carry no type, cache rule or body.
void expect_answer(const ImageAnswer& answer, int status, const char* type, const char* cache,
                   const std::string& body) {
    EXPECT_EQ(answer.status, status);
    EXPECT_EQ(answer.content_type, type);
    EXPECT_EQ(answer.cache_control, cache);
    EXPECT_EQ(answer.body, body);
}

// Each kind of record has its own service and content type, and the ids differ between them, so a
// request sent to the wrong service would find nothing.
TEST(ServeImage, AnswersRecordsInMemoryWithoutCaching) {
    commands::Services services;
    services.capture_png = [](std::uint64_t id) -> std::optional<std::string> {
        if (id == 3) return std::string("\x89PNG capture 3");
        return std::nullopt;
    };
    services.gif_bytes = [](std::uint64_t id) -> std::optional<std::string> {
        if (id == 2) return std::string("GIF89a two");
        return std::nullopt;
    };
    services.step_png = [](std::uint64_t uid) -> std::optional<std::string> {
        if (uid == 7) return std::string("\x89PNG step 7");
        return std::nullopt;
    };
    expect_answer(serve_image_request(services, "/capture/3.png"), 200, "image/png", "no-store",
                  "\x89PNG capture 3");
    // The plus sign is gone after parsing, so this reaches the same record as plain 3.
    expect_answer(serve_image_request(services, "/capture/+3.png"), 200, "image/png", "no-store",
                  "\x89PNG capture 3");
    expect_answer(serve_image_request(services, "/gif/2.gif"), 200, "image/gif", "no-store",
                  "GIF89a two");
    expect_answer(serve_image_request(services, "/steps/7.png"), 200, "image/png", "no-store",
                  "\x89PNG step 7");
    // Unknown ids and paths that do not parse are mixed here, because the answer must not tell
    // them apart.
    for (const char* missing : {"/capture/4.png", "/capture/-3.png", "/gif/2.png", "/gif/3.gif",
                                "/steps/8.png", "/nothing"}) {
        SCOPED_TRACE(missing);
        expect_answer(serve_image_request(services, missing), 404, "", "", "");
    }
    // No step session at all.
    expect_answer(serve_image_request(commands::Services{}, "/steps/7.png"), 404, "", "", "");
}

// The lookup is made to return paths outside the library as well, so the folder check has to hold
// whatever a row says.
TEST(ServeImage, ServesLibraryFilesOnlyFromInsideTheLibrary) {
    mv_core::test::TempDir temp;
    const auto library = temp / "library";
    std::filesystem::create_directories(library / "items");
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a request reads it.
    std::ofstream(library / "items/12.png", std::ios::binary) << "image twelve";
    std::ofstream(library / "items/12_thumb.png", std::ios::binary) << "thumb twelve";
    // A real file beside the library: when a request for it gets 404, the folder check refused it,
    // not a missing file.
    std::ofstream(temp / "secret.txt", std::ios::binary) << "not for pages";

    commands::Services services;
    services.library_dir = library;
    // Records each lookup, which shows afterwards which paths got past the parser.
    std::vector<std::string> lookups;
    services.history_file = [&](std::int64_t id,
                                std::string_view name) -> std::optional<std::filesystem::path> {
        lookups.push_back(std::to_string(id) + " " + std::string(name));
        if (id == 12)
            return library / (name == "thumb.png" ? "items/12_thumb.png" : "items/12.png");
        if (id == 13) return library / "items/13.png";  // the row's file was deleted
        // Starts with the library's path as text but resolves to the file beside it.
        if (id == 66) return library / "items/../../secret.txt";
        if (id == 67) return temp / "secret.txt";
        // Row 14 ends here, as an id that the library does not know.
        return std::nullopt;
    };
    // Library pictures may be kept for a day, 86,400 seconds, by the browser alone, while records
    // in memory are answered with no-store.
    const char* cache = "private, max-age=86400";
    expect_answer(serve_image_request(services, "/history/12/thumb.png"), 200, "image/png", cache,
                  "thumb twelve");
    expect_answer(serve_image_request(services, "/history/12/image.png"), 200, "image/png", cache,
                  "image twelve");
    expect_answer(serve_image_request(services, "/history/12/other"), 200, "image/png", cache,
                  "image twelve");
    expect_answer(serve_image_request(services, "/history/12/thumb.png/x"), 200, "image/png", cache,
                  "thumb twelve");
    // The first four get past the parser and fail later: a deleted file, two paths outside the
    // library and an unknown row. The last three are refused by the parser.
    for (const char* refused : {"/history/13/image.png", "/history/66/image.png",
                                "/history/67/image.png", "/history/14/image.png", "/history/12",
                                "/history/x/thumb.png", "/history/../../secret.txt"}) {
        SCOPED_TRACE(refused);
        expect_answer(serve_image_request(services, refused), 404, "", "", "");
    }
    // Eight lookups for eleven requests: the three paths that do not parse never reach the
    // library. The fourth entry shows the name already cut to "thumb.png".
    EXPECT_EQ(lookups, (std::vector<std::string>{"12 thumb.png", "12 image.png", "12 other",
                                                 "12 thumb.png", "13 image.png", "66 image.png",
                                                 "67 image.png", "14 image.png"}));
}

}  // namespace
}  // namespace mirvane_lib::image_routes
