/*
 * Reads whole files under a size cap and replaces files by writing a temporary copy and renaming
 * it over the target. read_whole_file opens without blocking, accepts only regular files within
 * the cap, then reads into a buffer sized from fstat that grows if the file grew.
 * write_file_atomically resolves a symbolic link, keeps the existing permission bits, writes the
 * temporary file with write_all and syncs it before the rename. On any failure the temporary file
 * is unlinked.
 */
#include "common/file_io.h"

#include "common/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::common {

bool write_all(int descriptor, std::string_view data)
{
    while (!data.empty()) {
        ssize_t const written = ::write(descriptor, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::expected<std::string, ReadFailure> read_whole_file(std::filesystem::path const& path, std::size_t max_size)
{
    // Non-blocking: a named pipe in the file's place must not wait for a writer. A regular
    // file reads as ever; anything else is refused below.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.is_open())
        return std::unexpected(errno == ENOENT || errno == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unusable);
    struct stat status { };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<std::size_t>(status.st_size) > max_size)
        return std::unexpected(ReadFailure::Unusable);

    // Starts at the size fstat reported; a file that reports 0 grows to 4096 bytes on the first
    // pass.
    std::string contents(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size()) {
            // The file may have grown since fstat; read on up to the limit.
            if (contents.size() >= max_size)
                break;
            // With a size of 1000 the buffer grows to 6096 bytes, capped at max_size. Reading
            // stops once max_size bytes are held.
            contents.resize(std::min(max_size, contents.size() * 2 + 4096));
        }
        ssize_t const got = ::read(file.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(ReadFailure::Unusable);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    contents.resize(filled);
    return contents;
}

bool write_file_atomically(std::filesystem::path const& path, std::string_view contents)
{
    std::error_code error;
    std::filesystem::path target = path;
    // Resolving the link makes the rename replace the linked file rather than the link itself.
    if (std::filesystem::is_symlink(path, error)) {
        target = std::filesystem::weakly_canonical(path, error);
        if (error)
            return false;
    }

    // A new file gets 0644; an existing file's mode keeps all its permission bits, including
    // setuid, setgid and sticky.
    mode_t mode = 0644;
    struct stat status { };
    if (::stat(target.c_str(), &status) == 0)
        mode = status.st_mode & 07777;

    // Hidden, beside the target (a rename only replaces atomically within one file system).
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (target.parent_path() / name).string();
    // mkstemp rewrites the XXXXXX in temporary in place, so temporary then names the created file
    // for the later rename or unlink.
    UniqueFd file(::mkstemp(temporary.data()));
    if (!file.is_open())
        return false;
    // mkstemp creates the file with mode 0600, hence fchmod. fsync puts the contents on disk
    // before the name points to them.
    bool const written = ::fchmod(file.get(), mode) == 0 && write_all(file.get(), contents) && ::fsync(file.get()) == 0;
    // close is checked because it can report a write error that was deferred.
    if (!file.close() || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace velmora::common
