/*
 * Answers three page commands that change the settings or switch the global hot keys. Saving and
 * resetting each build a whole settings document, hand it to the apply hook and answer with the
 * payload built afterwards. Suspending goes straight to the hooks and leaves the document alone.
 * All three work from one shared context that is filled at registration.
 */
#include "app/src/settings/commands.h"

#include <memory>
#include <utility>

#include "app/src/bootstrap/bootstrap.h"
#include "app/src/commands/args.h"
#include "app/src/settings/save_config_args.h"

namespace mirvane_lib::settings {

namespace {

using shell::host::CommandAnswer;
using shell::host::CommandCall;

struct Context {
    commands::Services services;
    SettingsCommandHooks hooks;
};

CommandAnswer apply_and_answer(const Context& context, mv_core::config::Config settings) {
    // Calling an empty std::function would throw, so a hook left unset becomes an error text.
    if (!context.hooks.apply) return std::string("error.unavailable");
    if (auto applied = context.hooks.apply(std::move(settings)); !applied) {
        return std::move(applied).error();
    }
    // Built after apply has succeeded, so that the page gets the state that follows the change.
    return bootstrap::to_json(bootstrap::bootstrap(context.services));
}

CommandAnswer save_config(const Context& context, const CommandCall& call) {
    auto settings = read_save_config_args(call.args);
    if (!settings) return std::move(settings).error();
    return apply_and_answer(context, std::move(settings).value());
}

CommandAnswer reset_hotkeys(const Context& context, const CommandCall&) {
    // Starts from a snapshot so that the sections other than the hot keys keep their present
    // values.
    mv_core::config::Config settings = context.services.config_snapshot();
    settings.hotkeys = mv_core::config::Hotkeys::defaults();
    return apply_and_answer(context, std::move(settings));
}

CommandAnswer suspend_hotkeys(const Context& context, const CommandCall& call) {
    auto suspend = commands::read_command_arg<bool>(
        call.args, call.name, "suspend",
        [](mv_core::json::Source& source) { return source.read_bool(); });
    if (!suspend) return std::move(suspend).error();
    // True suspends and false registers again, so a page has to send both calls, one before and
    // one after.
    const auto& action = *suspend ? context.hooks.suspend_hotkeys : context.hooks.register_hotkeys;
    // An unset hook is skipped, and the command still answers as a success.
    if (action) action();
    return mv_core::json::OrderedTree();
}

}  // namespace

void add_settings_commands(commands::Services& services, SettingsCommandHooks hooks) {
    auto context = std::make_shared<Context>();
    context->services = services;
    context->services.commands.clear();  // the payload needs none of them
    context->hooks = std::move(hooks);
    const commands::SharedCommand<Context> table[] = {
        {{"save_config", commands::kTaskPool}, save_config},
        {{"reset_hotkeys", commands::kTaskPool}, reset_hotkeys},
        {{"suspend_hotkeys", commands::kTaskPool}, suspend_hotkeys},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::settings
