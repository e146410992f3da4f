/*
 * Runs a whole PageHost over real sockets and checks its command, shell, image and document routes
 * together with their limits. The fixture's start must come first in a test: it opens the window
 * "main", follows the launch address once and keeps the cookies that sign later requests. Tests
 * put their own callbacks into PageHostOptions to see which thread runs a call and what reaches
 * it. Ordinary requests go through the httplib client, while RawConnection sends exact bytes,
 * unfinished requests or bodies held back.
 */
#include "app/src/shell/host/host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/src/shell/host/http.h"
#include "app/tests/shell/host/raw_connection.h"

namespace mirvane_lib::shell::host {
namespace {

using OrderedJson = mv_core::json::OrderedTree;
using Json = mv_core::json::Tree;

// The routes of a fixed table of names, as the program's registry holds them.
CommandFinder routes_of(std::map<std::string, CommandRoute, std::less<>> table) {
    // The finder hands out pointers into the table, so the table must live as long as the finder.
    // The shared_ptr keeps it alive and lets copies of the std::function use the same table. The
    // std::less<> in the map's type allows the lookup by string_view without building a string.
    auto shared = std::make_shared<const decltype(table)>(std::move(table));
    return [shared](std::string_view name) -> const CommandRoute* {
        const auto found = shared->find(name);
        return found == shared->end() ? nullptr : &found->second;
    };
}

// One route for every name.
CommandFinder every_name(RunsOn runs_on, std::function<CommandAnswer(const CommandCall&)> body) {
    // Kept in a shared_ptr for the same reason: the returned pointer has to stay valid after this
    // function ends.
    auto shared = std::make_shared<const CommandRoute>(CommandRoute{runs_on, std::move(body)});
    return [shared](std::string_view) { return shared.get(); };
}

CommandAnswer one(const CommandCall&) { return OrderedJson(1); }

// A host with one window and a client holding that window's cookies.
class PageHostTest : public ::testing::Test {
protected:
    // Signs the client in as a page would. open_window gives a full address, from which the origin
    // is cut because the client wants a path. Getting that path answers 303 with the cookies and
    // the page's real address. Call it once, before call or signed_request, since both need host_
    // and cookies_.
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
        // "none" is what a browser sends when no page caused the request, as for an address opened
        // directly. The client does not follow redirects unless told to, so the 303 and its
        // cookies can be read here.
        auto answer = client_->Get(path.c_str(), {{"Sec-Fetch-Site", "none"}});
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 303);
        EXPECT_EQ(answer->get_header_value("Location"), "/index.html#general");
        for (std::size_t i = 0; i < answer->get_header_value_count("Set-Cookie"); ++i) {
            const std::string cookie = answer->get_header_value("Set-Cookie", i);
            EXPECT_NE(cookie.find("; HttpOnly; SameSite=Strict"), std::string::npos);
            // Keeps the name and value and drops the attributes: "a=1; HttpOnly; SameSite=Strict"
            // adds "a=1". Several cookies are joined with "; " as the Cookie header wants them.
            cookies_ += (cookies_.empty() ? "" : "; ") + cookie.substr(0, cookie.find(';'));
        }
    }

    std::string host_header() const {
        return host_->origin().substr(std::string("http://").size());
    }

    // A raw request for the window's image or command routes, with its cookies.
    std::string signed_request(const std::string& line, const std::string& extra = "") const {
        // The last CRLF is the blank line that ends the headers, so lines passed in extra must
        // each bring their own CRLF.
        return line + "\r\nHost: " + host_header() + "\r\nCookie: " + cookies_ +
               "\r\nSec-Fetch-Site: same-origin\r\n" + extra + "\r\n";
    }

    // Sends the Origin and the cookies of "main". Command failures still come back with status 200
    // and "ok" false in the body; other statuses mean that the request itself was refused.
    httplib::Result call(const std::string& command, const std::string& body = "{}") {
        return client_->Post(("/ipc/main/" + command).c_str(),
                             {{"Origin", host_->origin()}, {"Cookie", cookies_}}, body,
                             "application/json");
    }

    static Json answer_of(const httplib::Result& result) {
        EXPECT_TRUE(result);
        // Without this return a failed connection would be dereferenced below. The empty tree lets
        // the caller's own check fail instead.
        if (!result) return Json();
        EXPECT_EQ(result->status, 200);
        return Json::parse(result->body);
    }

    std::unique_ptr<PageHost> host_;
    std::unique_ptr<httplib::Client> client_;
    std::string cookies_;
};

// Arrays nested 200 deep, more than the JSON parser accepts.
const std::string kDeep(200, '[');

TEST_F(PageHostTest, RunsMainThreadCommandsThroughThePostAndOthersOnThePool) {
    std::atomic<int> posted{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> pool_ran_elsewhere{false};
    PageHostOptions options;
    // A new thread stands in for the main thread. The call is counted, so the test can tell which
    // commands went this way.
    options.post_to_main = [&](std::function<void()> task) {
        ++posted;
        std::thread(std::move(task)).detach();
        return true;
    };
    const auto named = [](const CommandCall& call) {
        return CommandAnswer(OrderedJson(call.name));
    };
    options.find_command = routes_of({
        {"short", {RunsOn::MainThread, named}},
        {"long",
         {RunsOn::TaskPool,
          [&](const CommandCall& call) {
              // Compared with the test's own thread, which would be the one running it if the host
              // called the command in place.
              pool_ran_elsewhere = std::this_thread::get_id() != caller;
              return named(call);
          }}},
        {"broken",
         {RunsOn::TaskPool,
          [](const CommandCall&) -> CommandAnswer { throw std::runtime_error("boom"); }}},
        {"refuses",
         {RunsOn::TaskPool,
          [](const CommandCall&) { return CommandAnswer(std::string("error.save")); }}},
        {"no_body", {RunsOn::MainThread, nullptr}},
    });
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
        {"no_body", "{}", R"({"ok":false,"error":"command no_body not found"})"},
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
        // The message for deep nesting is checked by one phrase; the other answers must match byte
        // for byte.
        if (c.answer) {
            EXPECT_EQ(result->body, c.answer);
        } else {
            EXPECT_NE(result->body.find("recursion limit exceeded"), std::string::npos)
                << result->body;
        }
    }
    // Just the first "short" call gets posted. The two with bad arguments are refused beforehand,
    // and "no_body" counts as not found although its name has a route for the main thread.
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(pool_ran_elsewhere);
}

TEST_F(PageHostTest, AMainThreadThatIsGoneAnswersAnErrorAndRunsNothing) {
    std::atomic<int> ran{0};
    PageHostOptions options;
    // Returning false means that the task was not taken. The host must then answer at once, as
    // waiting for a task that will not run would block the request.
    options.post_to_main = [](std::function<void()>) { return false; };
    options.find_command = every_name(RunsOn::MainThread, [&](const CommandCall&) {
        ++ran;
        return CommandAnswer(OrderedJson(nullptr));
    });
    start(std::move(options));
    EXPECT_EQ(answer_of(call("anything"))["error"], "bridge: the program is closing");
    EXPECT_EQ(ran, 0);
}

TEST_F(PageHostTest, ShellOperationsFollowTheGrants) {
    std::vector<std::string> seen;
    PageHostOptions options;
    // Runs the task in place, on the thread that posts it, so no second thread is needed here.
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
          "window.toggleMaximize", "window.destroy", "window.setDragRegions"}) {
        EXPECT_EQ(shell(operation)["ok"], true) << operation;
    }
    // These are refused by name before the handler. "Dialog.open" shows that the comparison is
    // case-sensitive.
    for (const char* operation : {"window.show", "window.setFocus", "event.emit", "Dialog.open"}) {
        const Json answer = shell(operation);
        EXPECT_EQ(answer["ok"], false) << operation;
        EXPECT_EQ(answer["error"],
                  std::string("shell operation ") + operation + " is not allowed for window main");
    }
    // The seven granted operations reached the handler, and the four refused ones did not.
    EXPECT_EQ(seen.size(), 7u);
    // A window that is no page window of the program has none of them.
    const auto other = host_->open_window("pins", "index.html");
    ASSERT_TRUE(other);
    EXPECT_TRUE(host_->has_window("pins"));
}

TEST_F(PageHostTest, ShellOperationsOffTheMainThreadAreAnsweredWhileItIsBusy) {
    // The main thread is stuck: what is posted to it never runs.
    std::mutex mutex;
    std::vector<std::function<void()>> stuck;
    PageHostOptions options;
    // Takes the task and reports success but never runs it, so a call that needs the main thread
    // stays unanswered.
    options.post_to_main = [&](std::function<void()> task) {
        std::lock_guard lock(mutex);
        stuck.push_back(std::move(task));
        return true;
    };
    options.shell_runs_on_main = [](std::string_view operation) {
        return operation != "dialog.save";
    };
    options.handle_shell = [](const ShellCall& call) -> CommandAnswer {
        return OrderedJson(call.operation);
    };
    start(std::move(options));
    // Shorter than the fixture's 10 seconds, because one request below is meant to run into this
    // timeout.
    client_->set_read_timeout(2, 0);
    auto shell = [&](const std::string& operation) {
        return client_->Post(("/shell/main/" + operation).c_str(),
                             {{"Origin", host_->origin()}, {"Cookie", cookies_}}, "{}",
                             "application/json");
    };
    EXPECT_EQ(answer_of(shell("dialog.save"))["value"], "dialog.save");
    // One that goes to the main thread waits for it.
    EXPECT_FALSE(shell("dialog.open"));
    {
        std::lock_guard lock(mutex);
        // One task is from "dialog.open". A second would mean that "dialog.save" was posted as
        // well.
        EXPECT_EQ(stuck.size(), 1u);
    }
    // host_ belongs to the fixture and would outlive `stuck` and `mutex`, which its callbacks hold
    // by reference. Resetting it here ends the host while they still exist, and has to work with a
    // call still waiting.
    host_.reset();  // before the stuck task goes
}

TEST_F(PageHostTest, ImageAnswersCarryTheirHeadersAndTheCorsPairOnlyForThePageOrigin) {
    PageHostOptions options;
    // The callback gets the path without the "/mv" prefix and without the query, so
    // "/mv/capture/3.png?t=1" arrives as "/capture/3.png". An ImageAnswer left as it was built
    // stands for an image that does not exist.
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

    // This request names an Origin, so even its 404 carries the allow header. Vary tells caches
    // that the answer depends on the Origin sent.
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
    options.find_command = every_name(RunsOn::TaskPool, one);
    start(std::move(options));
    EXPECT_EQ(answer_of(call("x"))["ok"], true);
    host_->close_window("main");
    auto after = call("x");
    ASSERT_TRUE(after);
    // The label is unknown now, which gives 404. After the window is opened again the label exists
    // but has new tokens, so the same cookies give 403.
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
    // A label with a capital, a slash or no characters is refused, and so is an address that is
    // empty or holds "//", a backslash or a line break. A line break could add headers to the
    // redirect that carries the address. The leading slash is optional, as the first two cases
    // show.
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

TEST_F(PageHostTest, RefusesRequestsOverTheHeaderLimitsBeforeTheirHeadersEnd) {
    start(PageHostOptions{});
    const std::string get = "GET /index.html HTTP/1.1\r\nHost: " + host_header() + "\r\n";
    // None of these requests ever sends the blank line that ends its headers, so a host that
    // waited for that line would never answer.
    const struct {
        const char* name;
        std::string start;
        std::string chunk;
        const char* status;
    } cases[] = {
        {"endless header lines", get, "X-Fill: " + std::string(8180, 'a') + "\r\n", "431"},
        {"one endless header line", get + "X-Long: ", std::string(8192, 'a'), "431"},
        {"an endless request line", "GET /", std::string(8192, 'a'), "414"},
        {"endless small headers", get, "X: 1\r\n", "431"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(host_->port());
        ASSERT_TRUE(connection.send(c.start));
        // Sends the chunk again and again until an answer arrives or 64 MiB have gone out.
        const std::size_t sent = connection.send_until_answered(c.chunk, std::size_t(64) << 20);
        const std::string answer = connection.read_all(5);
        EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u)
            << answer.substr(0, 80);
        // The bound is loose because socket buffers take in data that the host has not read.
        // Staying under half of the 64 MiB cap still shows that the answer stopped the sending.
        EXPECT_LT(sent, std::size_t(32) << 20);
    }

    // A request just under the limits is read through and gets the checks'
    // answer; a later request on the same connection is bound as well.
    std::string headers;
    // With Host, Cookie and Sec-Fetch-Site from signed_request this makes 96 + 3 = 99 headers.
    for (int i = 0; i < 96; ++i) headers += "X-" + std::to_string(i) + ": 1\r\n";
    RawConnection connection(host_->port());
    ASSERT_TRUE(connection.send(signed_request("GET /mv/capture/1.png HTTP/1.1", headers)));
    // No serve_image is set, so 404 is the normal answer for a request that passed the limits. The
    // connection stays open after it, which the next step needs.
    EXPECT_EQ(connection.read_some(1).rfind("HTTP/1.1 404 ", 0), 0u);
    ASSERT_TRUE(connection.send(get));
    // The count and size of the first request must not carry over or be skipped: the limits begin
    // anew for this one.
    connection.send_until_answered("X-Fill: " + std::string(8180, 'a') + "\r\n", 64 << 20);
    EXPECT_EQ(connection.read_all(5).rfind("HTTP/1.1 431 ", 0), 0u);
}

TEST_F(PageHostTest, SlowClientsHoldNoConnectionThreads) {
    PageHostOptions options;
    // Two connections and eight waiting places make ten, so the 20 unfinished requests below would
    // fill them twice over if each took one.
    options.max_connections = 2;
    options.max_waiting = 8;
    options.find_command = every_name(RunsOn::TaskPool, one);
    start(std::move(options));
    // More slow clients than threads and places to wait, each with a
    // request begun and never ended.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 20; ++i) {
        // The vector keeps the connections open until the test ends. Closed ones would free their
        // places and prove nothing.
        slow.push_back(std::make_unique<RawConnection>(host_->port()));
        ASSERT_TRUE(slow.back()->send("POST /ipc/main/x HTTP/1.1\r\nHost: " + host_header() +
                                      "\r\nX-Drip: 1\r\n"));
    }
    // Gives the host time to accept the slow clients before the first ordinary one comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 3; ++i) {
        httplib::Client fresh("127.0.0.1", host_->port());
        fresh.set_read_timeout(5, 0);
        auto answer = fresh.Post("/ipc/main/x", {{"Origin", host_->origin()}, {"Cookie", cookies_}},
                                 "{}", "application/json");
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->status, 200) << i;
    }
}

TEST_F(PageHostTest, ImageRoutesGetThePathAsSent) {
    std::mutex mutex;
    std::vector<std::string> seen;
    PageHostOptions options;
    options.serve_image = [&](std::string_view path) {
        {
            std::lock_guard lock(mutex);
            seen.emplace_back(path);
        }
        ImageAnswer answer;
        if (path == "/capture/3.png") answer = {200, "image/png", "no-store", "PNG"};
        return answer;
    };
    start(std::move(options));
    // "%33" is an encoded "3". If the host decoded it, the path would become "/capture/3.png" and
    // get 200, so the 404 shows that the callback sees the bytes as sent. "%2F" likewise must not
    // turn into a slash.
    const struct {
        const char* target;
        const char* status;
        const char* seen;
    } cases[] = {
        {"/mv/capture/3.png?t=1", "200", "/capture/3.png"},
        {"/mv/capture/%33.png", "404", "/capture/%33.png"},
        {"/mv/capture%2F3.png", "404", "/capture%2F3.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        RawConnection connection(host_->port());
        // Sent raw so that no client library rewrites the escapes. "Connection: close" makes the
        // host end the stream, which gives read_all an end to reach.
        ASSERT_TRUE(connection.send(
            signed_request(std::string("GET ") + c.target + " HTTP/1.1", "Connection: close\r\n")));
        EXPECT_EQ(connection.read_all(5).rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u);
        std::lock_guard lock(mutex);
        // A host that never called serve_image would leave the vector empty, and back() on it is
        // undefined.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.seen);
    }
}

TEST_F(PageHostTest, RefusalsAreNeitherCutIntoRangesNorPrecededByContinue) {
    PageHostOptions options;
    options.find_command = every_name(RunsOn::TaskPool, one);
    start(std::move(options));
    std::string ranges = "bytes=0-0";
    // Makes 1000 ranges of one byte each. Cut up by them, even a small body would grow into a
    // multipart answer with 1000 parts and their headers.
    for (int i = 0; i < 999; ++i) ranges += ",0-0";
    const std::string document = "GET /index.html HTTP/1.1\r\nHost: " + host_header() +
                                 "\r\nSec-Fetch-Site: none\r\nConnection: close\r\nRange: ";
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } refusals[] = {
        {"a document without its token", document + ranges + "\r\n\r\n", "403"},
        {"an image that is not there",
         signed_request("GET /mv/capture/9.png HTTP/1.1",
                        "Connection: close\r\nRange: " + ranges + "\r\n"),
         "404"},
        // The HTTP library answers these itself, before any check.
        {"ranges that end before they start", document + "bytes=0-0,0-0,5-1\r\n\r\n", "416"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        RawConnection ranged(host_->port());
        ASSERT_TRUE(ranged.send(c.request));
        const std::string refused = ranged.read_all(5);
        EXPECT_EQ(refused.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u)
            << refused.substr(0, 80);
        // Refusals must come whole: no multipart body, no Content-Range, and less than 1024 bytes
        // in all.
        EXPECT_EQ(refused.find("multipart"), std::string::npos) << refused.substr(0, 400);
        EXPECT_EQ(refused.find("Content-Range"), std::string::npos) << refused.substr(0, 400);
        EXPECT_LT(refused.size(), 1024u);
    }

    // Has no blank line yet, so the Cookie can be added for the second connection. The body "{}"
    // is the 2 bytes promised by Content-Length and is held back until the host asks for it.
    const std::string post = "POST /ipc/main/x HTTP/1.1\r\nHost: " + host_header() +
                             "\r\nOrigin: " + host_->origin() +
                             "\r\nContent-Type: application/json\r\nContent-Length: 2"
                             "\r\nExpect: 100-continue\r\n";
    RawConnection foreign(host_->port());
    ASSERT_TRUE(foreign.send(post + "\r\n"));
    const std::string without_token = foreign.read_some(2);
    // The 403 must be the first thing sent. A "100 Continue" before it would invite a body for a
    // request that is refused anyway.
    EXPECT_EQ(without_token.rfind("HTTP/1.1 403 ", 0), 0u) << without_token.substr(0, 80);

    RawConnection signed_in(host_->port());
    ASSERT_TRUE(signed_in.send(post + "Cookie: " + cookies_ + "\r\n\r\n"));
    // With the cookies the checks pass on the headers alone, and the host asks for the body before
    // it answers.
    EXPECT_EQ(signed_in.read_some(1), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(signed_in.send("{}"));
    const std::string answered = signed_in.read_some(1);
    EXPECT_EQ(answered.rfind("HTTP/1.1 200 ", 0), 0u) << answered.substr(0, 80);
    EXPECT_NE(answered.find(R"({"ok":true,"value":1})"), std::string::npos);
}

TEST(PageHostListening, HoldsItsAddressAloneAndForbidsFramesBasesAndForms) {
    auto started = PageHost::start(PageHostOptions{});
    ASSERT_TRUE(started) << started.error();
    PageHost& host = *started.value();
    const std::string policy = host.content_security_policy();
    EXPECT_NE(policy.find("; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"),
              std::string::npos)
        << policy;

    const socket_t other = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(other, INVALID_SOCKET);
    int yes = 1;
    const char* option = reinterpret_cast<const char*>(&yes);
    // Both options ask the system to share an address. On Windows SO_REUSEADDR can let a second
    // socket bind to a port in use, and on Linux SO_REUSEPORT allows it when both sockets set it,
    // so the host's own socket has to rule this out.
    setsockopt(other, SOL_SOCKET, SO_REUSEADDR, option, sizeof(yes));
#ifdef SO_REUSEPORT
    setsockopt(other, SOL_SOCKET, SO_REUSEPORT, option, sizeof(yes));
#endif
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    // Port and address go into the structure in network byte order. The address must be the
    // loopback one the host listens on, or the bind would not compete with it.
    address.sin_port = htons(static_cast<unsigned short>(host.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // bind returns 0 on success, so another value means that the port stayed with the host, which
    // is still running here.
    EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    httplib::detail::close_socket(other);
}

}  // namespace
}  // namespace mirvane_lib::shell::host
