/*
 * Gives each library failure its log text: a prefix for the kind, then the held cause's own text
 * where there is one.
 */
#include "mv-history/src/store/history_error.h"

namespace mv_history::store {

std::string HistoryError::display() const {
    switch (kind_) {
        case HistoryErrorKind::Database:
            // The constructors set kind and cause together, so this pointer is not null here.
            return "database: " + database_error()->display();
        case HistoryErrorKind::Io:
            return "io: " + io_error()->display();
        case HistoryErrorKind::Image:
            return "image: " + image_error()->display();
        case HistoryErrorKind::NotFound:
            return "not found";
        case HistoryErrorKind::TooLarge:
            return "too large";
    }
    return "unknown";
}

}  // namespace mv_history::store
