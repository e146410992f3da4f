#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/src/shell/host/assets.h"
#include "app/src/shell/page_view.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/json/tree.h"

namespace mirvane_lib::shell::host {

// A page's call of one of the program's named commands.
struct CommandCall {
    std::string name;
    std::string label;  // the calling window
    // The argument object, or for a raw call the body and the request's
    // headers (names in lower case; the cookie header is never passed on).
    bool raw = false;
    mv_core::json::Tree args;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// A command's answer: a JSON value, or the error text the page receives.
using CommandAnswer = mv_core::Result<mv_core::json::OrderedTree, std::string>;

// Where a command runs. The short ones run on the main thread, which
// delivers every call and also runs the event loop; everything that may
// take long (files, the clipboard, the library, recognition, exports) runs
// on the host's task pool and answers from there.
enum class RunsOn : bool { MainThread, TaskPool };

// A named command as the host runs it: its thread and its body.
struct CommandRoute {
    RunsOn runs_on = RunsOn::TaskPool;
    std::function<CommandAnswer(const CommandCall&)> body;
};

// The route of a command's name, looked up once per call on the
// connection's thread; null when the name is no command, which the host
// answers with its own not-found text, as it does a route without a body.
// A route found must stay valid while the host runs.
using CommandFinder = std::function<const CommandRoute*(std::string_view name)>;

// A page's call of one of the host's own operations ("dialog.open",
// "window.destroy", ...), after the grant check.
struct ShellCall {
    std::string operation;
    std::string label;
    mv_core::json::Tree args;
};
using ShellHandler = std::function<CommandAnswer(const ShellCall&)>;

// The answer of an image route ("/capture/3.png" and so on, the path
// without its query). Status 404 answers carry no body and no type.
struct ImageAnswer {
    int status = 404;
    std::string content_type;
    std::string cache_control;
    std::string body;
};
using ImageHandler = std::function<ImageAnswer(std::string_view path)>;

struct PageHostOptions {
    // Runs a task on the main thread; false when it can no longer do so.
    std::function<bool(std::function<void()>)> post_to_main;
    CommandFinder find_command;
    ShellHandler handle_shell;
    // Which shell operations run on the main thread (all, when unset); the
    // others go to the task pool.
    std::function<bool(std::string_view operation)> shell_runs_on_main;
    ImageHandler serve_image;

    std::span<const PageAsset> assets;
    std::span<const std::string_view> script_digests;

    // Offers the viewer's driver channel when set (from the environment).
    std::string driver_token;

    std::size_t task_threads = 4;
    std::size_t task_queue = 256;
    std::size_t max_connections = 48;                      // past their headers, each on a thread
    std::size_t max_waiting = 512;                         // still sending their headers
    std::size_t max_header_bytes = std::size_t(64) << 10;  // a request's line and headers
    std::size_t max_headers = 100;
    std::size_t max_body = std::size_t(256) << 20;
    int header_seconds = 5;    // to send a request's line and headers
    int body_seconds = 60;     // to send its body
    int idle_seconds = 5;      // between requests on one connection
    int launch_seconds = 120;  // a launch code's life
};

// The loopback page host: serves the built-in pages, carries commands,
// shell operations and events, and answers the image routes, on 127.0.0.1
// at a port of its own. Every request must come with this host's exact
// Host; page requests with the page origin (or, for a plain GET, a
// same-origin fetch) and the run's and the window's tokens, which the
// browser holds as HttpOnly cookies it got in exchange for a one-time code.
// Thread-safe; the server runs on threads of its own.
class PageHost {
public:
    static mv_core::Result<std::unique_ptr<PageHost>, std::string> start(PageHostOptions options);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>", the pages' origin.
    std::string origin() const;
    // The policy sent with every document.
    std::string content_security_policy() const;

    // Makes `label` a window, with fresh tokens, and gives the first address
    // to show it at (`address` is a document path with its query or route,
    // "index.html#general"). The address carries a one-time launch code,
    // never a token. Nothing when the random source fails.
    std::optional<std::string> open_window(const std::string& label, const std::string& address);
    // The label is no window any more: its tokens, streams and held events go.
    void close_window(const std::string& label);
    bool has_window(const std::string& label) const;

    // Pushes an event to every window, or to one window's pages.
    void emit(std::string_view event, const mv_core::json::OrderedTree& payload,
              std::optional<std::string> target = std::nullopt);

    // The viewer channel (only with a driver token): messages to the viewer,
    // and the viewer's close requests.
    void send_to_driver(const mv_core::json::OrderedTree& message);
    void set_driver_close_handler(std::function<void(const std::string& label)> handler);
    // Where the viewer's page pictures, cursors and clipboard texts go.
    void set_driver_surface_handlers(PageSurfaceHandlers handlers);

    void stop();

    struct State;

private:
    explicit PageHost(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace mirvane_lib::shell::host
