/*
 * Registers command bodies in a Services value and calls them through run_command, which looks the
 * name up and runs the body on the calling thread. Because of that, the thread a command is
 * registered for is checked on the found route and not by where the body runs.
 */
#include "app/src/commands/registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/src/commands/services.h"
#include "app/tests/commands/run_command.h"

namespace mirvane_lib::commands {
namespace {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;
using test::answer_text;
using test::call_of;

struct Counter {
    int count = 0;
};

// Leaves the counter as it is. The answer repeats the called name and the current count, so it
// shows both which entry ran and which context it saw.
CommandAnswer bump(const Counter& counter, const CommandCall& call) {
    return OrderedTree{{"name", call.name}, {"count", counter.count}};
}

TEST(Registry, RunsTheBodyRegisteredUnderTheExactName) {
    Services services;
    std::vector<std::string> ran;
    add(services, {"history_list", kTaskPool}, [&ran](const CommandCall& call) -> CommandAnswer {
        ran.push_back(call.name + " " + call.args.dump());
        return OrderedTree{{"items", OrderedTree::array()}};
    });
    // A command with a null body is still known: it answers error.unavailable, whereas an unknown
    // name is unhandled.
    add(services, {"history_stats", kMainThread}, nullptr);
    // run_command has no try block, so the exception must already be turned into error.unknown
    // inside the registered route.
    add(services, {"history_tags", kTaskPool},
        [](const CommandCall&) -> CommandAnswer { throw std::runtime_error("disk on fire"); });
    const struct {
        const char* name;
        const char* answer;
    } cases[] = {
        {"history_list", R"({"items":[]})"},
        {"history_stats", "error: error.unavailable"},
        {"history_tags", "error: error.unknown"},
        {"history_lis", "unhandled"},
        {"History_list", "unhandled"},
        {"history_list ", "unhandled"},
        {"", "unhandled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer_text(test::run_command(services, call_of(c.name))), c.answer);
    }
    // One entry proves that the near misses, a shortened name, another case and a trailing space,
    // did not reach the body. The "{}" is the default argument text of call_of.
    EXPECT_EQ(ran, std::vector<std::string>{"history_list {}"});
    EXPECT_EQ(find_command(services.commands, "history_stats")->runs_on, kMainThread);
    EXPECT_EQ(find_command(services.commands, "history_list")->runs_on, kTaskPool);
}

// The second registration must replace the thread as well as the body, so both are checked.
TEST(Registry, ALaterRegistrationReplacesTheFirst) {
    Services services;
    add(services, {"gif_stop", kTaskPool},
        [](const CommandCall&) { return CommandAnswer(OrderedTree("first")); });
    add(services, {"gif_stop", kMainThread},
        [](const CommandCall&) { return CommandAnswer(OrderedTree("second")); });
    EXPECT_EQ(answer_text(test::run_command(services, call_of("gif_stop"))), R"("second")");
    EXPECT_EQ(find_command(services.commands, "gif_stop")->runs_on, kMainThread);
}

TEST(Registry, AddsATableOverOneSharedContext) {
    Services services;
    auto counter = std::make_shared<Counter>();
    // Both entries use the same function, so only the name in the answer tells them apart.
    const SharedCommand<Counter> table[] = {
        {{"steps_state", kMainThread}, bump},
        {{"steps_export", kTaskPool}, bump},
    };
    add_all<Counter>(services, counter, table);
    counter->count = 7;  // the bodies share the context, not a copy of it
    EXPECT_EQ(answer_text(test::run_command(services, call_of("steps_state"))),
              R"({"name":"steps_state","count":7})");
    EXPECT_EQ(answer_text(test::run_command(services, call_of("steps_export"))),
              R"({"name":"steps_export","count":7})");
    EXPECT_EQ(find_command(services.commands, "steps_state")->runs_on, kMainThread);
    EXPECT_EQ(find_command(services.commands, "steps_export")->runs_on, kTaskPool);
}

}  // namespace
}  // namespace mirvane_lib::commands
