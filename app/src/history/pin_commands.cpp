// Pinning a stored capture on screen again, and copying it.

#include <memory>
#include <string>
#include <utility>

#include "app/src/commands/args.h"
#include "app/src/history/context.h"
#include "app/src/history/load_image.h"
#include "app/src/history/pin_place.h"
#include "app/src/state/error_key.h"
#include "app/src/state/history_access.h"
#include "mv-core/src/image/dib.h"

namespace mirvane_lib::history {
namespace {

using mv_history::store::Counter;
using mv_history::store::HistoryStore;
using shell::host::CommandCall;

// The shown pin or filled clipboard is the answer: a failed count is only
// logged by the frame.
void count_use(const Context& context, std::int64_t id, Counter counter) {
    (void)state::with_history(context.state,
                              [&](HistoryStore& store) { return store.bump_counter(id, counter); });
}

CommandAnswer history_pin(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto loaded = load_history_image(context.state, *id);
    if (!loaded) return std::move(loaded).error();
    mv_core::image::Image image = std::move(loaded->image);

    const mv_core::Point cursor = context.system.cursor().value_or(mv_core::Point{});
    const auto monitors = context.monitors();
    const mv_core::Rect area = pin_area(monitors, cursor, context.virtual_screen());
    const mv_core::Point at = pin_position(cursor, area, image.width(), image.height());

    // Nothing shown is no pin: it is neither counted nor remembered as the
    // user's first pin (the pin path logs why it failed).
    if (!context.system.show_pin(std::move(image), at)) return std::string("error.unknown");

    count_use(context, *id, Counter::Pinned);
    context.mark_onboarding(&mv_core::config::Onboarding::pinned);
    return null_answer();
}

CommandAnswer history_copy(const Context& context, const CommandCall& call) {
    auto id = commands::i64_arg(call, "id");
    if (!id) return std::move(id).error();
    auto loaded = load_history_image(context.state, *id);
    if (!loaded) return std::move(loaded).error();
    const std::vector<std::uint8_t> dib = mv_core::image::to_dib(loaded->image.view());
    auto put = context.system.put_clipboard(dib, loaded->png);
    if (!put) return state::error_key(std::move(put).error());
    count_use(context, *id, Counter::Copied);
    return null_answer();
}

}  // namespace

void add_pin_commands(commands::Services& services, const std::shared_ptr<const Context>& context) {
    const commands::SharedCommand<Context> table[] = {
        {{"history_pin", commands::kTaskPool}, history_pin},
        {{"history_copy", commands::kTaskPool}, history_copy},
    };
    commands::add_all<Context>(services, context, table);
}

}  // namespace mirvane_lib::history
