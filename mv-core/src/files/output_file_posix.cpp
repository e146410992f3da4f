/*
 * Creates files for writing under unused names; O_EXCL joins the existence check and the creation,
 * so two callers cannot both get one name.
 */
#include <fcntl.h>

#include "mv-core/src/files/output_file.h"

namespace mv_core::files {

Result<OutputFile, IoError> OutputFile::create_new(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return IoError::last_os_error();
    return OutputFile(FileHandle(fd));
}

}  // namespace mv_core::files
