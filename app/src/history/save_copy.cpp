/*
 * Copies a file by way of a temporary neighbour and tests by path text whether one path sits under
 * another. The copy reads the whole source into memory, writes and closes the temporary file, and
 * only then swaps it in, so the order of those steps is what protects the target. The folder test
 * shares nothing with the copy and works on normalised components.
 */
#include "app/src/history/save_copy.h"

#include <string>
#include <system_error>

#include "mv-core/src/files/file_io.h"
#include "mv-core/src/files/output_file.h"

namespace mirvane_lib::history {
namespace {

namespace fs = std::filesystem;

bool same_component(const fs::path& a, const fs::path& b) {
    const auto left = a.native();
    const auto right = b.native();
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Adding 32 maps 'A' (65) to 'a' (97). Other characters, accented letters included, must
        // match exactly.
        auto fold = [](auto c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<decltype(c)>(c + 32) : c;
        };
        if (fold(left[i]) != fold(right[i])) return false;
    }
    return true;
}

fs::path normalised(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    // When no absolute form can be made, the path is compared as it was given.
    if (error) absolute = path;
    fs::path out;
    // Drop the empty piece a trailing separator leaves.
    for (const fs::path& piece : absolute.lexically_normal()) {
        if (!piece.empty()) out /= piece;
    }
    return out;
}

}  // namespace

bool lies_within(const fs::path& path, const fs::path& folder) {
    const fs::path inner = normalised(path);
    const fs::path outer = normalised(folder);
    auto at = inner.begin();
    // Walks the folder's pieces along the path's: "D:/Lib" holds "d:/lib/a.png", but not
    // "D:/Library", because whole components are compared and not a text prefix.
    for (const fs::path& piece : outer) {
        if (at == inner.end() || !same_component(*at, piece)) return false;
        ++at;
    }
    return true;
}

mv_core::Status<mv_core::IoError> copy_through_temporary(const fs::path& from, const fs::path& to) {
    auto bytes = mv_core::files::read_file(from);
    if (!bytes) return std::move(bytes).error();

    // A name of our own beside the target, taken exclusively so that no
    // file of the user's is ever overwritten by the temporary one.
    fs::path temporary;
    mv_core::files::OutputFile file;
    for (int attempt = 0;; ++attempt) {
        temporary = to;
        temporary += ".mvtmp" + std::to_string(attempt);
        auto created = mv_core::files::OutputFile::create_new(temporary);
        if (created) {
            file = std::move(created).value();
            break;
        }
        // Only a name already in use is worth another try; other errors end the copy at once.
        // Attempts 0 to 99 give at most 100 names.
        if (created.error().kind() != mv_core::IoErrorKind::AlreadyExists || attempt >= 99) {
            return std::move(created).error();
        }
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    auto written = file.write({data, bytes->size()});
    auto closed = file.close();
    // The earliest failure wins, and the rename runs only after both the write and the close
    // succeeded.
    mv_core::Status<mv_core::IoError> done = !written ? std::move(written)
                                             : !closed
                                                 ? std::move(closed)
                                                 : mv_core::files::replace_file(temporary, to);
    if (!done) {
        // A failed removal is ignored so that the caller still gets the error that stopped the
        // copy.
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return done;
}

}  // namespace mirvane_lib::history
