/*
 * Adds a private temporary folder and the registered steps commands to the basic steps fixture, so
 * tests can export through the command layer. A test calls record_guide first, then export_as, and
 * looks at the folder afterwards.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/src/steps/commands.h"
#include "app/tests/commands/run_command.h"
#include "app/tests/steps/steps_fixture.h"

namespace mirvane_lib::steps::testing {

namespace fs = std::filesystem;

// A guide of a click, a shortcut and another click, and a folder to write to.
struct ExportFixture : Fixture {
    fs::path folder;
    commands::Services services;

    ExportFixture() {
        // The object's address keeps fixtures that are alive together in separate folders. A later
        // run may get the same address, hence the removal before the folder is created.
        folder = fs::temp_directory_path() /
                 ("mv-steps-export-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(folder);
        fs::create_directories(folder);
        add_steps_commands(services, context);
    }
    ~ExportFixture() { fs::remove_all(folder); }

    void record_guide() {
        const std::uint64_t generation = start();
        add_step(generation, plain(320, 200), left_click(), mv_core::Point{160, 100});
        add_step(generation, plain(320, 200), key("Ctrl+S"), std::nullopt);
        add_step(generation, plain(320, 200), left_click(), mv_core::Point{0, 0});
        state->steps->title = "Saving a file";
        // Stopping leaves the steps in the state, which is where the tests and the export find
        // them.
        stop_recording(*context);
    }

    shell::host::CommandAnswer call(std::string name, mv_core::json::Tree args) {
        shell::host::CommandCall call;
        call.name = std::move(name);
        call.args = std::move(args);
        return *commands::test::run_command(services, call);
    }

    shell::host::CommandAnswer export_as(const std::string& format, const fs::path& path) {
        shell::host::CommandCall call;
        call.name = "steps_export";
        call.args = mv_core::json::Tree{{"format", format}, {"path", path.string()}};
        return *commands::test::run_command(services, call);
    }

    // Counts direct entries, folders included, without descending: a folder holding another folder
    // counts as one.
    std::size_t files_in_folder() const {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    }
};

}  // namespace mirvane_lib::steps::testing
