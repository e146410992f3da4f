/*
 * Turns an ordered tree into text through nlohmann's dump, whose default error handler would throw
 * on invalid UTF-8.
 */
#include "mv-core/src/json/writer.h"

namespace mv_core::json {

std::string write_compact(const OrderedTree& value) {
    return value.dump(-1, ' ', false, OrderedTree::error_handler_t::replace);
}

std::string write_pretty(const OrderedTree& value) {
    return value.dump(2, ' ', false, OrderedTree::error_handler_t::replace);
}

}  // namespace mv_core::json
