#pragma once

#include <string>
#include <variant>

#include "mv-core/src/steps/clicks.h"

namespace mv_core::steps {

// What one recorded step did.
struct StepAction {
    struct Click {
        ClickButton button = ClickButton::Left;
        bool double_click = false;  // set by a later double click
        friend bool operator==(const Click&, const Click&) = default;
    };
    struct Key {
        std::string combo;  // the combination's name, "Ctrl+C"
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Window {
        friend bool operator==(const Window&, const Window&) = default;
    };
    using Value = std::variant<Click, Key, Window>;

    Value value;

    friend bool operator==(const StepAction&, const StepAction&) = default;
};

}  // namespace mv_core::steps
