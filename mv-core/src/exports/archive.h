#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mv-core/src/exports/zip_writer.h"

namespace mv_core::exports {

// One file of an export archive. `owned`, when set, is the buffer `data`
// views; it is emptied once the data is in the archive.
struct ArchiveFile {
    std::string name;
    std::span<const std::uint8_t> data;
    std::vector<std::uint8_t>* owned = nullptr;
};

// A document of an export as an archive file.
inline ArchiveFile text_file(std::string name, std::string_view text) {
    return {std::move(name), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
}

// An owned buffer (a screenshot's PNG) as an archive file, released once packed.
inline ArchiveFile owned_file(std::string name, std::vector<std::uint8_t>& bytes) {
    return {std::move(name), bytes, &bytes};
}

// The archive of `files` in order, built in one buffer sized up front;
// each owned buffer is released as soon as it has been copied in, so the
// inputs and the archive are not both held whole. The first refused file
// ends it.
Result<std::vector<std::uint8_t>, ZipError> pack_archive(ZipTimestamp time,
                                                         std::span<const ArchiveFile> files);

}  // namespace mv_core::exports
