/*
 * Checks and writes the files that commands produce. check_output is meant to run before the
 * costly work, so a refused target costs nothing. write_output then sends the bytes to standard
 * output for "-", or to a regular file that it opens, checks again, truncates and fills. Both
 * return failures as finished text: the path is made printable and the system's error message is
 * appended, so callers only print it.
 */
#include "tools/velmora-tool/output_file.h"

#include "common/file_io.h"
#include "common/printable_text.h"
#include "common/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::tool {
namespace {

// Both functions use this, so the refusal reads the same whether it is found by stat before the
// work or by fstat on the open descriptor.
std::string not_regular(char const* path)
{
    return common::printable(path) + " is no regular file (a FIFO, a device or a folder); name a file, or "
        + std::string(standard_output_name) + " for standard output";
}

// For example, failure("cannot create", "out.wav", EACCES) gives "cannot create out.wav:
// Permission denied".
std::string failure(char const* what, char const* path, int error)
{
    return std::string(what) + " " + common::printable(path) + ": " + std::strerror(error);
}

} // namespace

std::expected<void, std::string> check_output(char const* path)
{
    // The char pointer is turned into a string_view here, so the text is compared, not the
    // pointer; any argument spelled "-" matches.
    if (path == standard_output_name)
        return {};
    struct stat status { };
    if (::stat(path, &status) != 0)
        return {}; // missing: it will be created (or its folder's absence reported then)
    if (!S_ISREG(status.st_mode))
        return std::unexpected(not_regular(path));
    return {};
}

std::expected<void, std::string> write_output(char const* path, std::string_view bytes)
{
    if (path == standard_output_name) {
        bool const written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        // The flush makes an error held in stdio's buffer show up here instead of being lost at
        // exit.
        if (!written || std::fflush(stdout) != 0)
            return std::unexpected(failure("cannot write", "standard output", errno));
        return {};
    }
    // Non-blocking, so that a FIFO that appeared since the check fails at once instead of
    // waiting for a reader; the file's type is checked on the open descriptor.
    common::UniqueFd descriptor(::open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!descriptor.is_open())
        return std::unexpected(failure("cannot create", path, errno));
    struct stat status { };
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::unexpected(not_regular(path));
    // Truncation comes only after the regular-file check, so a refused target is never emptied.
    // errno is taken at once, before close can change it.
    bool written = ::ftruncate(descriptor.get(), 0) == 0 && common::write_all(descriptor.get(), bytes);
    int error = written ? 0 : errno;
    // A failing close is only reported when the writes succeeded, so the first error is the one
    // kept; close can report a write error that surfaced late.
    if (!descriptor.close() && written) {
        written = false;
        error = errno;
    }
    if (written)
        return {};
    ::unlink(path);
    // If no errno was recorded, EIO is reported instead of "Success".
    return std::unexpected(failure("cannot write", path, error != 0 ? error : EIO));
}

} // namespace velmora::tool
