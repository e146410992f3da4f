/*
 * Packs files into one ZIP buffer: a first pass adds up the entry sizes for the reservation, a
 * second adds the entries.
 */
#include "mv-core/src/exports/archive.h"

namespace mv_core::exports {

Result<std::vector<std::uint8_t>, ZipError> pack_archive(ZipTimestamp time,
                                                         std::span<const ArchiveFile> files) {
    ZipWriter zip(time);
    std::uint64_t total = kZipEndRecordSize;
    for (const ArchiveFile& file : files)
        total += zip_entry_size(file.name.size(), file.data.size());
    zip.reserve(total);

    for (const ArchiveFile& file : files) {
        if (auto added = zip.add_entry(file.name, file.data); !added) {
            return std::move(added).error();
        }
        // data views this same buffer, so it may be emptied only after add_entry has succeeded.
        if (file.owned) *file.owned = {};
    }
    return std::move(zip).finish();
}

}  // namespace mv_core::exports
