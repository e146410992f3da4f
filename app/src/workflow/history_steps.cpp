// The steps that change the capture's history row: tag, favorite and
// collection. Each holds the history lock for its whole operation.
#include <algorithm>

#include "app/src/state/history_access.h"
#include "app/src/workflow/step_kinds.h"
#include "mv-core/src/text/ascii.h"
#include "mv-core/src/text/white_space.h"

namespace mirvane_lib::workflow {
namespace {

using mv_history::store::HistoryStore;

// The row's tags, trimmed and without empty pieces, with `tag` appended
// unless one of them is the same tag in another case; ", " between them.
std::string with_tag(std::string_view tags, std::string_view tag) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t comma = tags.find(',');
        const std::string_view piece = mv_core::text::trim_unicode_space(tags.substr(0, comma));
        if (!piece.empty()) pieces.push_back(piece);
        if (comma == std::string_view::npos) break;
        tags.remove_prefix(comma + 1);
    }
    const bool present = std::any_of(pieces.begin(), pieces.end(), [&](std::string_view piece) {
        return mv_core::text::equals_ignoring_case(piece, tag);
    });
    if (!present) pieces.push_back(tag);
    std::string joined;
    for (std::string_view piece : pieces) {
        if (!joined.empty()) joined += ", ";
        joined += piece;
    }
    return joined;
}

}  // namespace

StepResult run_tag(WorkflowContext& context, const mv_core::config::Step::Tag& step) {
    const std::optional<std::int64_t> row = capture_links(*context.record);
    if (!row) return std::string("history.paused");
    auto tagged = state::with_history(context.state, [&](HistoryStore& store) {
        auto item = store.get_item(*row);
        if (!item) return mv_history::store::HistoryStatus(std::move(item).error());
        // Written back also when the tag was there, so the text comes back clean.
        return store.set_tags(*row, with_tag(item->tags, step.tag));
    });
    if (!tagged) return std::move(tagged).error();
    return {};
}

StepResult run_favorite(WorkflowContext& context) {
    const std::optional<std::int64_t> row = capture_links(*context.record);
    if (!row) return std::string("history.paused");
    auto marked = state::with_history(
        context.state, [&](HistoryStore& store) { return store.set_favorite(*row, true); });
    if (!marked) return std::move(marked).error();
    return {};
}

StepResult run_collection(WorkflowContext& context, const mv_core::config::Step::Collection& step) {
    const std::optional<std::int64_t> row = capture_links(*context.record);
    if (!row) return std::string("history.paused");
    const std::int64_t now = context.effects.now_ms();
    auto added = state::with_history(
        context.state, [&](HistoryStore& store) -> mv_history::store::HistoryResult<std::uint64_t> {
            auto collections = store.list_collections();  // most recently used first
            if (!collections) return std::move(collections).error();
            std::optional<std::int64_t> id;
            for (const auto& collection : *collections) {
                if (mv_core::text::equals_ignoring_case(collection.name, step.name)) {
                    id = collection.id;
                    break;
                }
            }
            if (!id) {
                auto created = store.create_collection(step.name, now);
                if (!created) return std::move(created).error();
                id = *created;
            }
            const std::int64_t members[] = {*row};
            return store.add_to_collection(*id, members, now);
        });
    if (!added) return std::move(added).error();
    return {};
}

}  // namespace mirvane_lib::workflow
