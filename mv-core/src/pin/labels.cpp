/*
 * Supplies the built-in English menu texts, given in the struct's field order.
 */
#include "mv-core/src/pin/labels.h"

namespace mv_core::pin {

PinLabels PinLabels::defaults() {
    return {"Copy",  "Actual size (100%)", "Opacity", "Lock position", "Click-through",
            "Close", "Close all pins"};
}

}  // namespace mv_core::pin
