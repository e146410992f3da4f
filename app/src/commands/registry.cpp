#include "app/src/commands/registry.h"

#include "app/src/commands/services.h"

namespace mirvane_lib::commands {

void add(Services& services, CommandSpec spec, CommandBody body) {
    services.commands.insert_or_assign(std::string(spec.name),
                                       RegisteredCommand{spec.runs_on, std::move(body)});
}

const RegisteredCommand* find_command(const Registry& registry, std::string_view name) {
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : &it->second;
}

bool runs_on_main(const Registry& registry, std::string_view name) {
    const RegisteredCommand* command = find_command(registry, name);
    return command != nullptr && command->runs_on == RunsOn::MainThread;
}

}  // namespace mirvane_lib::commands
