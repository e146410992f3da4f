#pragma once

// Records the log lines of a test. The process has one logger, installed
// on first use; each capture clears what earlier tests left.

#include <mutex>
#include <string>
#include <vector>

#include "mv-core/src/log/facade.h"

namespace mv_ocr::testing {

struct LoggedLine {
    mv_core::log::Level level;
    std::string target;
    std::string message;
};

class LogCapture {
public:
    LogCapture();
    std::vector<LoggedLine> lines() const;
};

}  // namespace mv_ocr::testing
