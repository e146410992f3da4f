/*
 * Tests the lookup, typing, compression and script digests of the embedded pages, and the secrets
 * that are made and compared beside them. Small tables written here pin down the lookup rules, and
 * a local gzip helper makes input for gunzip. A further test walks the real embedded table, so it
 * checks the built-in data as well as the code. The tests share no state.
 */
#include "app/src/shell/host/assets.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "app/src/shell/host/secret.h"

namespace mirvane_lib::shell::host {
namespace {

std::vector<std::uint8_t> gzip(const std::string& text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // A single deflate call with Z_FINISH has to fit the whole output, so the buffer is sized from
    // deflateBound, with some room to spare, and cut to total_out afterwards.
    std::vector<std::uint8_t> out(deflateBound(&stream, text.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(FindPageAsset, FollowsTheFallbacksToTheMainDocument) {
    const PageAsset table[] = {{"/index.html", {}, {}, 0},
                               {"/editor.html", {}, {}, 0},
                               {"/assets/main-1.js", {}, {}, 0},
                               {"/docs/index.html", {}, {}, 0}};
    // An exact path wins. Otherwise "/editor" finds "/editor.html" and "/docs" finds
    // "/docs/index.html", and what still has no match gets "/index.html". Matching is
    // case-sensitive, so "/EDITOR.html" falls through to the main document.
    const struct {
        const char* path;
        const char* found;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/editor", "/editor.html"},
        {"/editor.html", "/editor.html"},
        {"/assets/main-1.js", "/assets/main-1.js"},
        {"/assets/missing.js", "/index.html"},
        {"/docs", "/docs/index.html"},
        {"/EDITOR.html", "/index.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const PageAsset* asset = find_page_asset(table, c.path);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->path, c.found);
    }
    // These two entries are the editor page and the script. With no "/index.html" among them the
    // last fallback has nothing to give, so the result is null and callers must check for it.
    EXPECT_EQ(find_page_asset(std::span<const PageAsset>(table + 1, 2), "/nothing"), nullptr);
}

TEST(PageContentType, FollowsTheExtension) {
    // The last extension decides: "a.js.map" is not served as a script.
    const struct {
        const char* path;
        const char* type;
    } cases[] = {{"/index.html", "text/html"},
                 {"/assets/a.js", "text/javascript"},
                 {"/assets/a.css", "text/css"},
                 {"/assets/logo.svg", "image/svg+xml"},
                 {"/assets/x.bin", "application/octet-stream"},
                 {"/assets/a.js.map", "application/octet-stream"}};
    for (const auto& c : cases) EXPECT_EQ(page_content_type(c.path), c.type) << c.path;
}

TEST(ChooseEncoding, PrefersBrotliThenGzipAndHonoursZeroWeights) {
    // Names match as whole words in either case, so "BR" counts but "brotli" and "xgzip" do not. A
    // weight of 0 or 0.0 rules an encoding out, while 0.5 leaves it usable.
    const struct {
        const char* header;
        Encoding encoding;
    } cases[] = {
        {"gzip, deflate, br, zstd", Encoding::Brotli},
        {"gzip", Encoding::Gzip},
        {"", Encoding::Identity},
        {"br;q=0, gzip", Encoding::Gzip},
        {"BR", Encoding::Brotli},
        {"br;q=0.0, gzip;q=0", Encoding::Identity},
        {"br;q=0.5", Encoding::Brotli},
        {"brotli, xgzip", Encoding::Identity},
        {"identity", Encoding::Identity},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_encoding(c.header), c.encoding) << c.header;
}

TEST(Gunzip, GivesThePlainBytesOrNothing) {
    const std::string text = "<!DOCTYPE html><title>Mirvane</title>" + std::string(5000, 'x');
    const auto packed = gzip(text);
    // The second argument is the exact plain size, here 37 + 5000 = 5037 bytes. One byte less or
    // more is a failure, not a cut or padded result.
    EXPECT_EQ(gunzip(packed, text.size()), text);
    EXPECT_EQ(gunzip(gzip(""), 0), "");
    EXPECT_FALSE(gunzip(packed, text.size() - 1));  // a table that lies about the size
    EXPECT_FALSE(gunzip(packed, text.size() + 1));
    auto damaged = packed;
    damaged[damaged.size() / 2] ^= 0xFF;
    EXPECT_FALSE(gunzip(damaged, text.size()));
    // The first 10 bytes are just the gzip header, so the stream ends before any compressed data.
    EXPECT_FALSE(gunzip(std::span<const std::uint8_t>(packed).first(10), text.size()));
}

TEST(EmbeddedPages, EveryAssetInflatesToItsSizeAndScriptsHaveDigests) {
    std::size_t scripts = 0;
    for (const PageAsset& asset : page_assets()) {
        SCOPED_TRACE(std::string(asset.path));
        EXPECT_EQ(asset.path.front(), '/');
        EXPECT_FALSE(asset.brotli.empty());
        // The size from the table goes in as the expected size, so a wrong entry fails here too.
        const auto plain = gunzip(asset.gzip, asset.size);
        ASSERT_TRUE(plain);
        if (asset.path.ends_with(".js")) ++scripts;
    }
    // Adding a script without its digest, or leaving a digest behind, breaks this equality.
    EXPECT_EQ(page_script_digests().size(), scripts);
    for (std::string_view digest : page_script_digests()) {
        // This is the quoted form of a hash source in a content security policy. A SHA-256 hash
        // has 32 bytes, which base64 writes as 44 characters with one "=" at the end.
        EXPECT_TRUE(digest.starts_with("'sha256-") && digest.ends_with("='")) << digest;
    }
}

TEST(Secret, IsFreshHexOfTheRightLengthAndComparesExactly) {
    const auto a = new_secret();
    const auto b = new_secret();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 2 * kSecretBytes);
    EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*a, *b);
    // The near misses are one character short and one too long, so neither a matching prefix nor a
    // matching tail is enough.
    const struct {
        std::string presented;
        bool same;
    } cases[] = {{*a, true},        {*b, false}, {a->substr(1), false},
                 {*a + "0", false}, {"", false}, {std::string(a->size(), '0'), false}};
    for (const auto& c : cases) EXPECT_EQ(same_secret(c.presented, *a), c.same) << c.presented;
    EXPECT_FALSE(same_secret("", ""));  // no secret is never matched
}

}  // namespace
}  // namespace mirvane_lib::shell::host
