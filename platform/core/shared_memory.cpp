/*
 * Opens or creates a named POSIX shared memory object, sizes it and maps it read-write. It then
 * closes the descriptor, since the mapping stays valid without it. Only a process that created the
 * object unlinks the name, both on a failure during create and in the destructor. Moves transfer
 * the mapping and leave the source with null data, so its destructor does nothing.
 */
#include "platform/core/shared_memory.h"

#include "platform/core/object_name.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velmora::platform {

namespace {

// A descriptor plus whether the object already existed when it was opened.
struct Opened {
    int fd { -1 };
    bool existed_before { false };
};

// Creates the object, or opens the one that exists. Retried because an existing object can
// be removed by its creator between our two attempts.
std::expected<Opened, std::string> open_object(std::string const& name)
{
    // O_EXCL tells creating apart from opening. EEXIST followed by ENOENT means the object
    // vanished between the two calls, so up to 8 rounds are tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0)
            return Opened { fd, false };
        if (errno != EEXIST)
            break;
        fd = shm_open(name.c_str(), O_RDWR, 0);
        if (fd >= 0)
            return Opened { fd, true };
        if (errno != ENOENT)
            break;
    }
    return std::unexpected("cannot open shared memory " + name + ": " + std::strerror(errno));
}

} // namespace

std::expected<SharedMemory, std::string> SharedMemory::create(std::string_view name, std::size_t size)
{
    if (size == 0)
        return std::unexpected("shared memory " + std::string(name) + " of 0 bytes");
    auto file_name = detail::object_file_name(name);
    if (!file_name)
        return std::unexpected(file_name.error());
    std::string const object_name = "/" + *file_name;
    auto opened = open_object(object_name);
    if (!opened)
        return std::unexpected(opened.error());

    auto fail = [&](char const* what) {
        // The message is built before close and shm_unlink, which could change errno.
        std::string message = std::string(what) + " shared memory " + object_name + ": " + std::strerror(errno);
        close(opened->fd);
        if (!opened->existed_before)
            shm_unlink(object_name.c_str());
        return std::unexpected(std::move(message));
    };
    // A new object is zero-filled by the kernel; one made smaller by somebody else grows.
    struct stat status { };
    if (fstat(opened->fd, &status) != 0)
        return fail("cannot read");
    // The object is only grown. A larger existing object keeps its size, and only size bytes are
    // mapped: a 4096-byte object opened with size 1024 stays 4096.
    if (static_cast<std::size_t>(status.st_size) < size && ftruncate(opened->fd, static_cast<off_t>(size)) != 0)
        return fail("cannot size");
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, opened->fd, 0);
    if (view == MAP_FAILED)
        return fail("cannot map");
    close(opened->fd);

    SharedMemory memory;
    memory.m_data = static_cast<std::byte*>(view);
    memory.m_size = size;
    memory.m_existed_before = opened->existed_before;
    memory.m_name = object_name;
    return memory;
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_existed_before(other.m_existed_before)
    , m_name(std::move(other.m_name))
{ }

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept
{
    if (this != &other) {
        // Moving the current contents into old lets its destructor unmap them, and unlink if
        // created here, before the other's are taken.
        SharedMemory old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_existed_before = other.m_existed_before;
        m_name = std::move(other.m_name);
    }
    return *this;
}

SharedMemory::~SharedMemory()
{
    if (!m_data)
        return;
    munmap(m_data, m_size);
    // Openers that found the object leave the name in place. The creator's unlink removes the name
    // while existing mappings stay usable.
    if (!m_existed_before)
        shm_unlink(m_name.c_str());
}

} // namespace velmora::platform
