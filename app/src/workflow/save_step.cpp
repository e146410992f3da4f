// The save step: the rule's current image as a new PNG file.
#include <system_error>

#include "app/src/capture/naming_facts.h"
#include "app/src/capture/view_values.h"
#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "app/src/workflow/step_kinds.h"
#include "mv-core/src/files/utf8_path.h"
#include "mv-core/src/naming/naming.h"
#include "mv-core/src/naming/unique_file.h"
#include "mv-core/src/text/white_space.h"

namespace mirvane_lib::workflow {
namespace {

// Deletes the new file unless the save kept it: a half-written PNG would
// pass for the capture.
class NewFileGuard {
public:
    // Keeps a reference to the file, so the file must outlive the guard; in run_save() `created`
    // is declared first and therefore destroyed last.
    NewFileGuard(mv_core::files::OutputFile& file, std::filesystem::path path)
        : file_(file), path_(std::move(path)) {}
    NewFileGuard(const NewFileGuard&) = delete;
    NewFileGuard& operator=(const NewFileGuard&) = delete;
    // Closes the file in both cases, and before removing it, since Windows can refuse to delete a
    // file that is still open.
    ~NewFileGuard() {
        (void)file_.close();
        if (kept_) return;
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::filesystem::remove(path_, ignored);
    }
    void keep() { kept_ = true; }

private:
    mv_core::files::OutputFile& file_;
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace

StepResult run_save(WorkflowContext& context, const mv_core::config::Step::Save& step) {
    const mv_core::config::Config settings = context.state.config_snapshot();
    const std::string_view wanted = mv_core::text::trim_unicode_space(step.folder);
    const std::filesystem::path folder =
        wanted.empty() ? context.state.output_folder() : mv_core::files::path_from_utf8(wanted);
    // A relative folder would depend on the process's current directory, so it is refused before
    // any directory is created.
    if (!folder.is_absolute()) return std::string("error.save");
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    // A folder that already exists is no error and leaves `made` clear.
    if (made) return std::string("error.save");

    mv_core::naming::NamingContext naming = capture::naming_context(*context.record);
    // The pattern sees the size of the image being written: a 1920 by 1080 capture resized to 960
    // by 540 is named with the latter.
    naming.width = context.current_image().width();
    naming.height = context.current_image().height();
    const std::string stem = mv_core::naming::render_pattern(settings.output.file_pattern, naming);

    // Encoded before the file is created, so a failure here leaves no file to clean up.
    auto png = current_png(context);
    if (!png) return std::move(png).error();

    auto created = mv_core::naming::create_unique_file(
        capture::path_display_text(folder), stem, "png",
        capture::naming_policy(settings.output.conflict), context.record->time.millisecond);
    if (!created) return state::error_key(std::move(created).error());

    const std::filesystem::path path = mv_core::files::path_from_utf8(created->path);
    NewFileGuard guard(created->file, path);
    auto written = context.effects.file_steps.write(created->file, *png);
    // The flush runs only after a successful write; if either fails, the return below skips keep()
    // and the guard deletes the file.
    if (written) written = context.effects.file_steps.flush(path);
    if (!written) return std::string("error.save");
    guard.keep();

    context.effects.log(mv_core::log::Level::Info, kLogTarget,
                        mv_core::log::format_text("workflow saved {}", created->path));
    // Set last, so a failed save leaves the path of an earlier save in the same rule for the
    // copy-path step.
    context.saved_path = path;
    return {};
}

}  // namespace mirvane_lib::workflow
