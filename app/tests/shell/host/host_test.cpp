#include "app/src/shell/host/host.h"

#include <gtest/gtest.h>

#define CPPHTTPLIB_USE_POLL
#include <httplib.h>

#include <atomic>
#include <thread>

namespace mirvane_lib::shell::host {
namespace {

using OrderedJson = mv_core::json::OrderedTree;
using Json = mv_core::json::Tree;

// A host with one window and a client holding that window's cookies.
class PageHostTest : public ::testing::Test {
protected:
    void start(PageHostOptions options) {
        auto started = PageHost::start(std::move(options));
        ASSERT_TRUE(started) << started.error();
        host_ = std::move(started).value();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
        client_->set_read_timeout(10, 0);
        const auto launch = host_->open_window("main", "index.html#general");
        ASSERT_TRUE(launch);
        const std::string path = launch->substr(host_->origin().size());
        EXPECT_EQ(path.find(host_->origin()), std::string::npos);
        auto answer = client_->Get(path.c_str(), {{"Sec-Fetch-Site", "none"}});
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 303);
        EXPECT_EQ(answer->get_header_value("Location"), "/index.html#general");
        for (std::size_t i = 0; i < answer->get_header_value_count("Set-Cookie"); ++i) {
            const std::string cookie = answer->get_header_value("Set-Cookie", i);
            EXPECT_NE(cookie.find("; HttpOnly; SameSite=Strict"), std::string::npos);
            cookies_ += (cookies_.empty() ? "" : "; ") + cookie.substr(0, cookie.find(';'));
        }
    }

    httplib::Result call(const std::string& command, const std::string& body = "{}") {
        return client_->Post(("/ipc/main/" + command).c_str(),
                             {{"Origin", host_->origin()}, {"Cookie", cookies_}}, body,
                             "application/json");
    }

    static Json answer_of(const httplib::Result& result) {
        EXPECT_TRUE(result);
        if (!result) return Json();
        EXPECT_EQ(result->status, 200);
        return Json::parse(result->body);
    }

    std::unique_ptr<PageHost> host_;
    std::unique_ptr<httplib::Client> client_;
    std::string cookies_;
};

const std::string kDeep(200, '[');

TEST_F(PageHostTest, RunsMainThreadCommandsThroughThePostAndOthersOnThePool) {
    std::atomic<int> posted{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> pool_ran_elsewhere{false};
    PageHostOptions options;
    options.post_to_main = [&](std::function<void()> task) {
        ++posted;
        std::thread(std::move(task)).detach();
        return true;
    };
    options.runs_on_main = [](std::string_view name) { return name == "short"; };
    options.handle_command = [&](const CommandCall& call) -> std::optional<CommandAnswer> {
        if (call.name == "short" || call.name == "long") {
            if (call.name == "long") pool_ran_elsewhere = std::this_thread::get_id() != caller;
            return CommandAnswer(OrderedJson(call.name));
        }
        if (call.name == "broken") throw std::runtime_error("boom");
        if (call.name == "refuses") return CommandAnswer(std::string("error.save"));
        return std::nullopt;
    };
    start(std::move(options));

    const struct {
        const char* command;
        const char* body;
        const char* answer;
    } cases[] = {
        {"short", "{}", R"({"ok":true,"value":"short"})"},
        {"long", "{}", R"({"ok":true,"value":"long"})"},
        {"refuses", "{}", R"({"ok":false,"error":"error.save"})"},
        {"missing", "{}", R"({"ok":false,"error":"command missing not found"})"},
        {"broken", "{}", R"({"ok":false,"error":"bridge: the command failed"})"},
        {"short", "[1]",
         R"({"ok":false,"error":"invalid args for command `short`: the arguments are not a JSON object"})"},
        {"short", kDeep.c_str(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::string(c.body).substr(0, 10));
        auto result = call(c.command, c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        if (c.answer) {
            EXPECT_EQ(result->body, c.answer);
        } else {
            EXPECT_NE(result->body.find("recursion limit exceeded"), std::string::npos)
                << result->body;
        }
    }
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(pool_ran_elsewhere);
}

TEST_F(PageHostTest, AMainThreadThatIsGoneAnswersAnErrorAndRunsNothing) {
    std::atomic<int> ran{0};
    PageHostOptions options;
    options.post_to_main = [](std::function<void()>) { return false; };
    options.runs_on_main = [](std::string_view) { return true; };
    options.handle_command = [&](const CommandCall&) -> std::optional<CommandAnswer> {
        ++ran;
        return CommandAnswer(OrderedJson(nullptr));
    };
    start(std::move(options));
    EXPECT_EQ(answer_of(call("anything"))["error"], "bridge: the program is closing");
    EXPECT_EQ(ran, 0);
}

TEST_F(PageHostTest, ShellOperationsFollowTheGrants) {
    std::vector<std::string> seen;
    PageHostOptions options;
    options.post_to_main = [](std::function<void()> task) {
        task();
        return true;
    };
    options.handle_shell = [&](const ShellCall& call) -> CommandAnswer {
        seen.push_back(call.label + " " + call.operation);
        return OrderedJson(true);
    };
    start(std::move(options));
    auto shell = [&](const std::string& operation) {
        return answer_of(client_->Post(("/shell/main/" + operation).c_str(),
                                       {{"Origin", host_->origin()}, {"Cookie", cookies_}}, "{}",
                                       "application/json"));
    };
    for (const char* operation :
         {"dialog.open", "dialog.save", "dialog.confirm", "window.startDragging",
          "window.toggleMaximize", "window.destroy"}) {
        EXPECT_EQ(shell(operation)["ok"], true) << operation;
    }
    for (const char* operation : {"window.show", "window.setFocus", "event.emit", "Dialog.open"}) {
        const Json answer = shell(operation);
        EXPECT_EQ(answer["ok"], false) << operation;
        EXPECT_EQ(answer["error"],
                  std::string("shell operation ") + operation + " is not allowed for window main");
    }
    EXPECT_EQ(seen.size(), 6u);
    // A window that is no page window of the program has none of them.
    const auto other = host_->open_window("pins", "index.html");
    ASSERT_TRUE(other);
    EXPECT_TRUE(host_->has_window("pins"));
}

TEST_F(PageHostTest, ImageAnswersCarryTheirHeadersAndTheCorsPairOnlyForThePageOrigin) {
    PageHostOptions options;
    options.serve_image = [](std::string_view path) {
        ImageAnswer answer;
        if (path == "/capture/3.png") answer = {200, "image/png", "no-store", "PNG"};
        return answer;
    };
    start(std::move(options));
    auto get = [&](const std::string& path, httplib::Headers extra) {
        extra.emplace("Cookie", cookies_);
        return client_->Get(path.c_str(), extra);
    };
    auto found = get("/mv/capture/3.png?t=1", {{"Sec-Fetch-Site", "same-origin"}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->body, "PNG");
    EXPECT_EQ(found->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(found->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(found->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_FALSE(found->has_header("Access-Control-Allow-Origin"));

    auto missing = get("/mv/capture/4.png", {{"Origin", host_->origin()}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(missing->body.empty());
    EXPECT_EQ(missing->get_header_value("Access-Control-Allow-Origin"), host_->origin());
    EXPECT_EQ(missing->get_header_value("Vary"), "Origin");
    EXPECT_FALSE(missing->has_header("Content-Type"));
}

TEST_F(PageHostTest, AClosedWindowLosesItsTokens) {
    PageHostOptions options;
    options.handle_command = [](const CommandCall&) -> std::optional<CommandAnswer> {
        return CommandAnswer(OrderedJson(1));
    };
    start(std::move(options));
    EXPECT_EQ(answer_of(call("x"))["ok"], true);
    host_->close_window("main");
    auto after = call("x");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 404);
    // Opened again, the old cookies are no good.
    ASSERT_TRUE(host_->open_window("main", "index.html"));
    auto stale = call("x");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 403);
}

TEST(PageHostWindows, RefusesLabelsAndAddressesThatCouldBreakOutOfTheLaunch) {
    auto started = PageHost::start(PageHostOptions{});
    ASSERT_TRUE(started);
    PageHost& host = *started.value();
    const struct {
        const char* label;
        const char* address;
        bool opens;
    } cases[] = {
        {"main", "index.html#general", true},
        {"editor", "/editor.html?capture=3", true},
        {"", "index.html", false},
        {"Main", "index.html", false},
        {"a/b", "index.html", false},
        {"main", "index.html//x", false},
        {"main", "index.html\r\nX: y", false},
        {"main", "", false},
        {"main", "a\\b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.address);
        EXPECT_EQ(host.open_window(c.label, c.address).has_value(), c.opens);
    }
}

}  // namespace
}  // namespace mirvane_lib::shell::host
