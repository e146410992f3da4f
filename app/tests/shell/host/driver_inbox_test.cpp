/*
 * Exercises the host's /driver/ routes, through which page pictures, cursors and clipboard texts
 * arrive over HTTP. The fixture starts a real host with a token and one window, "main", and its
 * surface handlers write what they get into Received. Each test posts with the client and then
 * looks at both the HTTP status and Received. The handlers run on server threads, so tests and
 * handlers share Received under its mutex.
 */
#include "app/src/shell/host/driver_inbox.h"

#include <gtest/gtest.h>

#define CPPHTTPLIB_USE_POLL
#include <httplib.h>

#include <mutex>
#include <vector>

#include "app/src/shell/host/host.h"
#include "mv-core/src/image/png/encode.h"

namespace mirvane_lib::shell::host {
namespace {

constexpr char kToken[] = "driver-token-for-tests";

// What the surface handlers got, from the server's threads.
struct Received {
    // Guards the vectors below. Handlers hold it while they append, and a test takes it before
    // reading, after its last request has been answered.
    std::mutex mutex;
    std::vector<std::string> labels;
    std::vector<mv_core::image::Image> frames;
    std::vector<SystemCursor> cursors;
    std::vector<std::string> texts;
};

// A host with a driver token and one window, and the viewer's client.
class DriverInboxTest : public ::testing::Test {
protected:
    // The window is opened and the handlers are set before the client exists, so no request can
    // come in ahead of them. A failed ASSERT here keeps the test body from running with a null
    // host_.
    void SetUp() override {
        PageHostOptions options;
        options.driver_token = kToken;
        auto started = PageHost::start(std::move(options));
        ASSERT_TRUE(started) << started.error();
        host_ = std::move(started).value();
        ASSERT_TRUE(host_->open_window("main", "index.html"));
        PageSurfaceHandlers handlers;
        handlers.frame = [this](const std::string& label, mv_core::image::Image frame) {
            std::lock_guard lock(received_.mutex);
            received_.labels.push_back(label);
            received_.frames.push_back(std::move(frame));
        };
        handlers.cursor = [this](const std::string& label, SystemCursor cursor) {
            std::lock_guard lock(received_.mutex);
            received_.labels.push_back(label);
            received_.cursors.push_back(cursor);
        };
        handlers.clipboard = [this](const std::string& text) {
            std::lock_guard lock(received_.mutex);
            received_.texts.push_back(text);
        };
        host_->set_driver_surface_handlers(std::move(handlers));
        // The options name no port, so it has to be asked from the running host.
        client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    }

    httplib::Result post(const std::string& path, const std::string& body, const std::string& type,
                         httplib::Headers extra = {}) {
        httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
        // Headers is a multimap: an extra header is added beside the token and does not replace
        // it. A request with a wrong token therefore has to use client_ directly.
        for (const auto& header : extra) headers.insert(header);
        return client_->Post(path.c_str(), headers, body, type.c_str());
    }

    static std::string png_of(const mv_core::image::Image& image) {
        // ASSERT needs a function that returns void, so a failed encoding is reported with EXPECT
        // and gives an empty string.
        auto encoded = mv_core::image::png::encode_png(image.view(), 1);
        EXPECT_TRUE(encoded);
        return encoded ? std::string(encoded->begin(), encoded->end()) : std::string();
    }

    std::unique_ptr<PageHost> host_;
    std::unique_ptr<httplib::Client> client_;
    Received received_;
};

TEST_F(DriverInboxTest, DecodesAPagePictureAndHandsItOn) {
    std::vector<std::uint8_t> pixels;
    // Six pixels of four bytes, each different: the first is {0, 200, 77, 255}, the last {50, 195,
    // 77, 255}. Swapped rows, columns or channels would show up in the comparison at the end.
    for (int i = 0; i < 3 * 2; ++i) {
        pixels.insert(pixels.end(), {std::uint8_t(10 * i), std::uint8_t(200 - i), 77, 255});
    }
    const auto image = mv_core::image::Image::from_raw(3, 2, pixels).value();
    auto answer = post("/driver/frame/main", png_of(image), "image/png");
    ASSERT_TRUE(answer);
    // The picture is looked for right after this answer, so the handler must have finished before
    // the 204 is sent. Handing frames on later would make the test fail.
    EXPECT_EQ(answer->status, 204);
    std::lock_guard lock(received_.mutex);
    ASSERT_EQ(received_.frames.size(), 1u);
    EXPECT_EQ(received_.labels[0], "main");
    EXPECT_EQ(received_.frames[0].width(), 3u);
    EXPECT_EQ(received_.frames[0].height(), 2u);
    const auto got = received_.frames[0].pixels();
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), pixels);
}

TEST_F(DriverInboxTest, RefusesWhatIsNoPictureOfAWindowAndHandsNothingOn) {
    const auto image = mv_core::image::Image::from_raw(1, 1, {1, 2, 3, 255}).value();
    const std::string png = png_of(image);
    // Apart from the one thing named, the requests are in order and carry the right token, so the
    // status points to a single cause. "From a page" shows that an Origin header is refused with
    // 403 even with that token. The huge cursor has a body of 11 + 5000 + 2 = 5013 bytes and gets
    // 413, not the 400 of a bad value.
    const struct {
        const char* what;
        std::string path;
        std::string body;
        std::string type;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"an unknown window", "/driver/frame/editor", png, "image/png", {}, 404},
        {"another type", "/driver/frame/main", png, "application/octet-stream", {}, 415},
        {"a broken PNG", "/driver/frame/main", png.substr(0, png.size() / 2), "image/png", {}, 400},
        {"no PNG at all", "/driver/frame/main", "hello", "image/png", {}, 400},
        {"from a page",
         "/driver/frame/main",
         png,
         "image/png",
         {{"Origin", "http://127.0.0.1"}},
         403},
        {"a cursor for an unknown window",
         "/driver/cursor/editor",
         R"({"cursor":"text"})",
         "application/json",
         {},
         404},
        {"a cursor that is no string",
         "/driver/cursor/main",
         R"({"cursor":3})",
         "application/json",
         {},
         400},
        {"a cursor that is no JSON", "/driver/cursor/main", "text", "application/json", {}, 400},
        {"a huge cursor",
         "/driver/cursor/main",
         R"({"cursor":")" + std::string(5000, 'a') + R"("})",
         "application/json",
         {},
         413},
        {"clipboard without text",
         "/driver/clipboard",
         R"({"txt":"a"})",
         "application/json",
         {},
         400},
        {"clipboard as an array", "/driver/clipboard", R"(["a"])", "application/json", {}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = post(c.path, c.body, c.type, c.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
    }
    // The wrong token, and none.
    auto wrong =
        client_->Post("/driver/frame/main", {{"Authorization", "Bearer nope"}}, png, "image/png");
    ASSERT_TRUE(wrong);
    // A wrong token and a missing one get the same 403, so the status does not tell them apart.
    EXPECT_EQ(wrong->status, 403);
    auto none = client_->Post("/driver/clipboard", R"({"text":"a"})", "application/json");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 403);

    std::lock_guard lock(received_.mutex);
    // The status alone would not show that a handler ran before the refusal. These empty vectors
    // do, for all the requests above.
    EXPECT_TRUE(received_.frames.empty());
    EXPECT_TRUE(received_.cursors.empty());
    EXPECT_TRUE(received_.texts.empty());
}

TEST_F(DriverInboxTest, PassesOnCursorsAndClipboardTexts) {
    // The posts run one after the other, so the cursors arrive in this order. "pointer" becomes
    // Hand, and "zoom-in" is also accepted with 204 but becomes Arrow.
    for (const char* body : {R"({"cursor":"pointer"})", R"({"cursor":"zoom-in"})"}) {
        auto answer = post("/driver/cursor/main", body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 204);
    }
    // In the raw string the backslashes are sent as they stand, so the JSON parser has to turn the
    // escapes into an accented letter and a line break. The expected text below holds the real
    // characters.
    auto copied = post("/driver/clipboard", R"({"text":"caf\u00e9\n2"})", "application/json");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->status, 204);
    std::lock_guard lock(received_.mutex);
    EXPECT_EQ(received_.cursors,
              (std::vector<SystemCursor>{SystemCursor::Hand, SystemCursor::Arrow}));
    EXPECT_EQ(received_.texts, std::vector<std::string>{"caf\u00e9\n2"});
}

}  // namespace
}  // namespace mirvane_lib::shell::host
