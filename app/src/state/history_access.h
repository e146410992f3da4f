#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/src/state/app_state.h"
#include "app/src/state/error_key.h"
#include "mv-core/src/base/result.h"
#include "mv-core/src/log/facade.h"
#include "mv-history/src/store/history_store.h"

namespace mirvane_lib::state {

namespace detail {
template <typename R>
struct HistoryValue;
template <typename T>
struct HistoryValue<mv_core::Result<T, mv_history::store::HistoryError>> {
    using type = T;
};

// The open store, opening the library first when no store is open yet; the
// caller holds history_lock. Null after a failed open (logged), which the
// next call tries again.
mv_history::store::HistoryStore* open_history_locked(AppState& state);
// After a failure that shows the library file damaged: closes the store and
// opens it again, which keeps the file aside and carries its readable rows
// over. The reopened store, or null.
mv_history::store::HistoryStore* recover_history_locked(
    AppState& state, const mv_history::store::HistoryError& error);
void log_history_failure(const mv_history::store::HistoryError& error);
void log_history_fault(std::string_view what);
}  // namespace detail

// Runs `operation` on the capture library while holding the history lock,
// so history operations run one at a time. The library is opened on first
// use. An operation that meets a damaged file runs once more on the
// recovered library. A failure answers its error key: "error.history" when
// the library cannot be opened, else that of history_error_key. An
// operation that throws answers "error.history" and leaves the store open.
template <typename Operation>
auto with_history(AppState& state, Operation&& operation)
    -> mv_core::Result<typename detail::HistoryValue<
                           std::invoke_result_t<Operation, mv_history::store::HistoryStore&>>::type,
                       std::string> {
    std::lock_guard lock(state.history_lock);
    mv_history::store::HistoryStore* store = detail::open_history_locked(state);
    if (!store) return std::string("error.history");
    try {
        auto result = operation(*store);
        if (!result) {
            if (auto* recovered = detail::recover_history_locked(state, result.error())) {
                result = operation(*recovered);
            }
        }
        if (!result) {
            detail::log_history_failure(result.error());
            return history_error_key(result.error());
        }
        if constexpr (std::is_void_v<typename detail::HistoryValue<decltype(result)>::type>) {
            return {};
        } else {
            return std::move(result).value();
        }
    } catch (const std::exception& fault) {
        detail::log_history_fault(fault.what());
    } catch (...) {
        detail::log_history_fault("unknown exception");
    }
    return std::string("error.history");
}

// The file of a library row that the image routes serve: its thumbnail for
// exactly "thumb.png", else its image. "error.unknown" for a row whose
// stored path would leave the library.
mv_core::Result<std::filesystem::path, std::string> with_history_lookup(AppState& state,
                                                                        std::int64_t id,
                                                                        std::string_view file_name);

}  // namespace mirvane_lib::state
