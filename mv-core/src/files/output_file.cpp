/*
 * Keeps one owner per open file: a move takes the handle and leaves kClosed in the source, and
 * assignment closes the old file first.
 */
#include "mv-core/src/files/output_file.h"

#include <utility>

namespace mv_core {

OutputFile::~OutputFile() { (void)close(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        (void)close();
        handle_ = std::exchange(other.handle_, kClosed);
    }
    return *this;
}

}  // namespace mv_core
