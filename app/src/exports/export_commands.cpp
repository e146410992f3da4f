/*
 * Connects five command names to the export functions. Each body reads its arguments in turn, runs
 * one export and turns the result into an answer: a JSON value on success, an error key on
 * failure. Each is wrapped by guarded, and they share one ExportSystem and the caller's AppState.
 */
#include "app/src/exports/export_commands.h"

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/src/commands/args.h"
#include "app/src/exports/bug_report.h"
#include "app/src/exports/collection_export.h"
#include "app/src/exports/selected_exports.h"
#include "mv-core/src/json/source.h"

namespace mirvane_lib::exports {

namespace {

using mv_core::json::OrderedTree;
using shell::host::CommandAnswer;
using shell::host::CommandCall;

// An error string passes through as it is, and a success becomes a JSON tree. A WrittenFile is
// reduced to its path, while the other result types go into the tree directly.
template <typename T>
CommandAnswer answer_of(mv_core::Result<T, std::string> result) {
    if (!result) return std::move(result).error();
    if constexpr (std::is_same_v<T, WrittenFile>) {
        return OrderedTree(std::move(result->path));
    } else {
        return OrderedTree(*result);
    }
}

// Runs a body; memory running out on a large export answers an error
// instead of ending the program.
template <typename Body>
commands::CommandBody guarded(Body body) {
    return [body = std::move(body)](const CommandCall& call) -> CommandAnswer {
        try {
            return body(call);
        } catch (const std::bad_alloc&) {
            // By now unwinding has destroyed the body's local buffers. Other exceptions are not
            // caught here and go on to the caller.
            return std::string("error.tooLarge");
        }
    };
}

}  // namespace

void add_export_commands(commands::Services& services, state::AppState& state,
                         ExportSystem system) {
    // Each body holds a share of this one const object, so it lives on after this function
    // returns, for as long as a body that uses it.
    auto shared = std::make_shared<const ExportSystem>(std::move(system));
    // Captured as a bare pointer, which keeps nothing alive; hence the rule that `state` outlives
    // the bodies.
    state::AppState* app = &state;

    commands::add(services, {"history_copy_files", commands::kTaskPool},
                  guarded([app, shared](const CommandCall& call) {
                      // The order of the checks decides the answer: with several bad arguments the
                      // first one's error is returned, and the export is not started.
                      auto ids = commands::ids_arg(call, "ids");
                      // CommandAnswer is spelled out because the lambda declares no return type,
                      // so its return statements must all have the same one; a bare error would be
                      // a std::string.
                      if (!ids) return CommandAnswer(std::move(ids).error());
                      return answer_of(copy_files(*app, *ids, *shared));
                  }));
    commands::add(services, {"history_export_folder", commands::kTaskPool},
                  guarded([app, shared](const CommandCall& call) {
                      auto ids = commands::ids_arg(call, "ids");
                      if (!ids) return CommandAnswer(std::move(ids).error());
                      auto dir = commands::text_arg(call, "dir");
                      if (!dir) return CommandAnswer(std::move(dir).error());
                      return answer_of(export_folder(*app, *ids, dir->value, *shared));
                  }));
    commands::add(services, {"history_export_pdf", commands::kTaskPool},
                  guarded([app, shared](const CommandCall& call) {
                      auto ids = commands::ids_arg(call, "ids");
                      if (!ids) return CommandAnswer(std::move(ids).error());
                      auto path = commands::text_arg(call, "path");
                      if (!path) return CommandAnswer(std::move(path).error());
                      return answer_of(export_pdf(*app, *ids, path->value, *shared));
                  }));
    commands::add(
        services, {"collection_export", commands::kTaskPool},
        guarded([app, shared](const CommandCall& call) {
            auto id = commands::i64_arg(call, "id");
            if (!id) return CommandAnswer(std::move(id).error());
            // Only read as text here; export_collection refuses an unknown format with
            // "error.unknown".
            auto format = commands::text_arg(call, "format");
            if (!format) return CommandAnswer(std::move(format).error());
            auto path = commands::text_arg(call, "path");
            if (!path) return CommandAnswer(std::move(path).error());
            return answer_of(export_collection(*app, *id, format->value, path->value, *shared));
        }));
    commands::add(services, {"history_bug_report", commands::kTaskPool},
                  guarded([app, shared](const CommandCall& call) {
                      auto ids = commands::ids_arg(call, "ids");
                      if (!ids) return CommandAnswer(std::move(ids).error());
                      auto path = commands::text_arg(call, "path");
                      if (!path) return CommandAnswer(std::move(path).error());
                      return answer_of(write_bug_report(*app, *ids, path->value, *shared));
                  }));
}

}  // namespace mirvane_lib::exports
