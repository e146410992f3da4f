#include <string>

#include "app/src/shell/drag_regions.h"
#include "app/src/win/app/command_handler.h"
#include "app/src/win/shell/dialogs.h"

namespace mirvane_lib::win::app {

namespace {

using mirvane_lib::shell::host::CommandAnswer;
using mirvane_lib::shell::host::ShellCall;

std::string text_arg(const mv_core::json::Tree& args, const char* key) {
    const auto found = args.find(key);
    return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The calling window's frame, so that the dialog is modal to it; 0 when it
// has none.
std::uintptr_t owner_of(App& app, const std::string& label) {
    auto handle = app.shell().native_handle(label);
    return handle ? *handle : 0;
}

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

template <typename T>
CommandAnswer answer_of(mv_core::Result<std::optional<T>> picked) {
    if (!picked) return CommandAnswer(picked.error().display());
    if (!*picked) return mv_core::json::OrderedTree(nullptr);
    return mv_core::json::OrderedTree(**picked);
}

CommandAnswer run_operation(App& app, const ShellCall& call) {
    const std::uintptr_t owner = owner_of(app, call.label);
    if (call.operation == "dialog.confirm") {
        std::string title = text_arg(call.args, "title");
        if (title.empty()) title = app.shell().identity().name;
        auto yes = win::shell::confirm(text_arg(call.args, "message"), title, owner);
        if (!yes) return CommandAnswer(yes.error().display());
        return mv_core::json::OrderedTree(*yes);
    }
    if (call.operation == "dialog.open") {
        // The pages only ever pick folders.
        if (!call.args.value("directory", false))
            return CommandAnswer(std::string("only folders can be picked"));
        return answer_of(
            win::shell::pick_folder(app.shell().grants(), {text_arg(call.args, "title")}, owner));
    }
    if (call.operation == "dialog.save") {
        mirvane_lib::shell::SaveDialogOptions options{text_arg(call.args, "title"),
                                                      text_arg(call.args, "defaultPath"),
                                                      filters_of(call.args)};
        return answer_of(win::shell::save_file(app.shell().grants(), options, owner));
    }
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
        return mv_core::json::OrderedTree(nullptr);
    }
    return CommandAnswer("unknown operation " + call.operation);
}

}  // namespace

mirvane_lib::shell::host::ShellHandler make_shell_handler(const AppHandle& app) {
    return [weak = std::weak_ptr<App>(app)](const ShellCall& call) -> CommandAnswer {
        auto held = weak.lock();
        if (!held || !held->has_shell())
            return CommandAnswer(std::string("the program is closing"));
        return run_operation(*held, call);
    };
}

}  // namespace mirvane_lib::win::app
