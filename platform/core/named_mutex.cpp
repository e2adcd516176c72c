#include "platform/core/object_name.h"
#include "platform/core/shared_memory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace velmora::platform {

// The lock file is never removed: a process that opened it just before the holder removed it
// could then lock the orphaned file while a third locks a new one, and both would own the
// mutex. The files are tiny and live in the per-user runtime directory.
std::expected<NamedMutex, std::string> NamedMutex::create(std::string_view name)
{
    auto file_name = detail::object_file_name(name);
    if (!file_name)
        return std::unexpected(file_name.error());
    auto directory = detail::runtime_directory();
    if (!directory)
        return std::unexpected(directory.error());

    NamedMutex mutex;
    mutex.m_path = (*directory / (*file_name + ".lock")).string();
    common::UniqueFd fd(open(mutex.m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.is_open())
        return std::unexpected("cannot open " + mutex.m_path + ": " + std::strerror(errno));
    // The kernel drops the lock when the holder's descriptor closes, also when it dies.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        int const error = errno;
        if (error != EWOULDBLOCK)
            return std::unexpected("cannot lock " + mutex.m_path + ": " + std::strerror(error));
        mutex.m_existed_before = true;
        return mutex;
    }
    mutex.m_fd = std::move(fd);
    return mutex;
}

} // namespace velmora::platform
