/*
 * Answers the shell operations that pages ask for. The handler locks the app, then run_operation
 * either carries out a window operation at once or passes the three dialog operations to
 * run_dialog, which shows them over the calling frame. The host is given the same test,
 * shell_operation_runs_on_main, so thread choice and dispatch here agree. Each answer is either a
 * JSON value or an error text.
 */
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/shell/drag_regions.h"
#include "app/src/win/app/command_handler.h"
#include "app/src/win/shell/dialogs.h"

namespace mirvane_lib::win::app {

namespace {

using mirvane_lib::shell::host::CommandAnswer;
using mirvane_lib::shell::host::ShellCall;

// A missing key and a value that is not a string both give an empty text, so callers need no check
// of their own.
std::string text_arg(const mv_core::json::Tree& args, const char* key) {
    const auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Reads the file filters leniently: entries that are not objects and extensions that are not
// strings are skipped. From [{"name":"Image","extensions":["png",5]},7] comes one filter, Image
// with png. A filter without extensions is still kept.
std::vector<mirvane_lib::shell::FileFilter> filters_of(const mv_core::json::Tree& args) {
    std::vector<mirvane_lib::shell::FileFilter> filters;
    const auto found = args.find("filters");
    if (found == args.end() || !found->is_array()) return filters;
    for (const auto& item : *found) {
        if (!item.is_object()) continue;
        mirvane_lib::shell::FileFilter filter{text_arg(item, "name"), {}};
        const auto extensions = item.find("extensions");
        if (extensions != item.end() && extensions->is_array()) {
            for (const auto& extension : *extensions) {
                if (extension.is_string())
                    filter.extensions.push_back(extension.get<std::string>());
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Keeps three outcomes apart for the page: a failure becomes an error text, a dialog that ended
// without a choice becomes null, and a choice becomes its value.
template <typename T>
CommandAnswer answer_of(mv_core::Result<std::optional<T>> picked) {
    if (!picked) return CommandAnswer(picked.error().display());
    if (!*picked) return mv_core::json::OrderedTree(nullptr);
    return mv_core::json::OrderedTree(**picked);
}

// Runs a dialog modal to the caller's frame, on the dialog thread.
template <typename T>
mv_core::Result<T> in_dialog(App& app, const std::string& label,
                             const std::function<mv_core::Result<T>(std::uintptr_t)>& dialog) {
    std::optional<mv_core::Result<T>> answer;
    // The lambda writes to the local answer by reference, so run_dialog has to be finished with it
    // when it returns.
    auto ran = app.shell().run_dialog(label, [&](std::uintptr_t owner) { answer = dialog(owner); });
    if (!ran) return std::move(ran).error();
    // The call succeeded but the dialog's function never ran, so there is no result to hand on.
    if (!answer) return mv_core::Error::other("dialog failed");
    return std::move(*answer);
}

CommandAnswer run_dialog(App& app, const ShellCall& call) {
    using Picked = std::optional<std::string>;
    auto& grants = app.shell().grants();
    if (call.operation == "dialog.confirm") {
        std::string title = text_arg(call.args, "title");
        // A confirmation without a title carries the program's name.
        if (title.empty()) title = app.shell().identity().name;
        const std::string message = text_arg(call.args, "message");
        auto yes = in_dialog<bool>(app, call.label, [&](std::uintptr_t owner) {
            return win::shell::confirm(message, title, owner);
        });
        if (!yes) return CommandAnswer(yes.error().display());
        return mv_core::json::OrderedTree(*yes);
    }
    if (call.operation == "dialog.open") {
        // The pages only ever pick folders.
        if (!call.args.value("directory", false))
            return CommandAnswer(std::string("only folders can be picked"));
        const mirvane_lib::shell::FolderDialogOptions options{text_arg(call.args, "title")};
        return answer_of(in_dialog<Picked>(app, call.label, [&](std::uintptr_t owner) {
            return win::shell::pick_folder(grants, options, owner);
        }));
    }
    // Only dialog.save can get here: run_operation sends on just the three dialog names, and the
    // other two have returned above.
    const mirvane_lib::shell::SaveDialogOptions options{
        text_arg(call.args, "title"), text_arg(call.args, "defaultPath"), filters_of(call.args)};
    return answer_of(in_dialog<Picked>(app, call.label, [&](std::uintptr_t owner) {
        return win::shell::save_file(grants, options, owner);
    }));
}

CommandAnswer run_operation(App& app, const ShellCall& call) {
    if (!shell_operation_runs_on_main(call.operation)) return run_dialog(app, call);
    if (call.operation == "window.destroy") {
        auto destroyed = app.shell().destroy(call.label);
        if (!destroyed) return CommandAnswer(destroyed.error().display());
        return mv_core::json::OrderedTree(nullptr);
    }
    if (call.operation == "window.setDragRegions") {
        auto regions = mirvane_lib::shell::read_drag_regions(call.args);
        if (!regions) return CommandAnswer(regions.error().display());
        auto set = app.shell().set_drag_regions(call.label, std::move(*regions));
        if (!set) return CommandAnswer(set.error().display());
        return mv_core::json::OrderedTree(nullptr);
    }
    // A frame that draws its page moves and maximises by its drag regions,
    // a browser window by its own title bar.
    if (call.operation == "window.startDragging" || call.operation == "window.toggleMaximize") {
        // Nothing is left to do, but the answer is a success, so a page that asks does not get an
        // error.
        return mv_core::json::OrderedTree(nullptr);
    }
    return CommandAnswer("unknown operation " + call.operation);
}

}  // namespace

// Names the dialogs and lets everything else count as main-thread work, unknown names included;
// those end in the error at the bottom of run_operation. A new operation that blocks on the user
// has to be added here and handled in run_dialog.
bool shell_operation_runs_on_main(std::string_view operation) {
    return operation != "dialog.confirm" && operation != "dialog.open" &&
           operation != "dialog.save";
}

mirvane_lib::shell::host::ShellHandler make_shell_handler(const AppHandle& app) {
    return [weak = std::weak_ptr<App>(app)](const ShellCall& call) -> CommandAnswer {
        // The shared pointer keeps the app alive until the operation has been answered, even while
        // a dialog stays open.
        auto held = weak.lock();
        if (!held || !held->has_shell())
            return CommandAnswer(std::string("the program is closing"));
        return run_operation(*held, call);
    };
}

}  // namespace mirvane_lib::win::app
